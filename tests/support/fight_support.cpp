// Duels between the player and one monster at a time.

#include "fight_support.h"

#include <algorithm>
#include <cstdio>

#include "d_player.h"
#include "g_state.h"
#include "m_md5.h"
#include "g_level.h"
#include "p_action.h"
#include "p_attack.h"
#include "p_enemy.h"
#include "p_ident.h"
#include "p_blockmap.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_mobj.h"
#include "p_tick.h"
#include "r_main.h"
#include "sim_support.h"
#include "tables.h"

// The east wall stands where the blocks suit the melee duels of the widest
// monsters (below), each against it in a pen of lines that monsters cannot
// cross and players can, just wider than the monster: the cyberdemon, the
// mancubus, the spider mastermind and the arachnotron, their centres 4 units
// into block rows 376, 632, 1016 and 1272 (the blockmap starts at -8, -8).
// East of the arena, walled off from it, the boss-brain room.
const char *const kFightArena =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=512 light=200\n"
    "  rect 0,0 2012,2048\n"
    "  holerect 128,128 256,256\n"
    "  holerect 1756,128 1884,256\n"
    "  holerect 128,1792 256,1920\n"
    "  holerect 1756,1792 1884,1920\n"
    "line 1931,339 1931,421 flags=blockmonsters\n"
    "line 1931,421 2012,421 flags=blockmonsters\n"
    "line 1931,339 2012,339 flags=blockmonsters\n"
    "line 1915,587 1915,685 flags=blockmonsters\n"
    "line 1915,685 2012,685 flags=blockmonsters\n"
    "line 1915,587 2012,587 flags=blockmonsters\n"
    "line 1755,891 1755,1149 flags=blockmonsters\n"
    "line 1755,1149 2012,1149 flags=blockmonsters\n"
    "line 1755,891 2012,891 flags=blockmonsters\n"
    "line 1883,1211 1883,1341 flags=blockmonsters\n"
    "line 1883,1341 2012,1341 flags=blockmonsters\n"
    "line 1883,1211 2012,1211 flags=blockmonsters\n"
    "sector ceil=256 light=200\n"
    "  rect 2100,0 3124,1024\n"
    "thing 1 1006,1024 angle=0\n";

namespace {

const int kCentreX = 1006, kCentreY = 1024;  // where the player starts a duel
const int kDistance = 384;                   // how far away the monster appears
const int kEastWall = 2012;
// The melee duels' monster stands with its centre this far into a block row.
const int kMeleeRowOffset = 4;

std::vector<weapontype_t> AllWeapons(void)
{
  std::vector<weapontype_t> all;
  for (int w = 0; w < NUMWEAPONS; w++)
    all.push_back((weapontype_t)w);
  return all;
}

// The attacks of the weapons, each the action of a state that makes one.
bool IsAttack(const state_t *st)
{
  actionf_p2 a = st->action.acp2;
  return a == A_Punch || a == A_Saw || a == A_FirePistol || a == A_FireShotgun ||
         a == A_FireShotgun2 || a == A_FireCGun || a == A_FireMissile || a == A_FirePlasma ||
         a == A_FireBFG;
}

bool Melee(weapontype_t w)
{
  return w == wp_fist || w == wp_chainsaw;
}

// The block row of the pen of a kind whose melee duel needs one, else 0:
// the widest monsters, whose centres a strike from their side cannot reach,
// and the cyberdemon, whose rockets would blow the fighter away from it as
// it walks.
int PenRow(mobjtype_t kind)
{
  switch (kind) {
  case MT_CYBORG:
    return 376;
  case MT_FATSO:
    return 632;
  case MT_SPIDER:
    return 1016;
  case MT_BABY:
    return 1272;
  default:
    return 0;
  }
}

// Everything but the player goes.
void ClearRoom(void)
{
  std::vector<mobj_t *> gone;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    if (th->function == P_MobjThinker && (mobj_t *)th != SimBody())
      gone.push_back((mobj_t *)th);
  for (mobj_t *mo : gone)
    P_RemoveMobj(mo);
}

mobj_t *SetUpDuel(int index, weapontype_t weapon, mobjtype_t kind)
{
  player_t *p = SimPlayer();
  mobj_t *body = SimBody();
  P_MapStart();
  ClearRoom();
  body->momx = body->momy = body->momz = 0;
  P_TeleportMove(body, Units(kCentreX), Units(kCentreY), vfalse);
  P_MapEnd();
  p->health = body->health = 100;
  p->cheats |= CF_GODMODE;  // once monsters fight back the duels still end
  body->flags &= ~MF_PICKUP;  // what a monster drops stays where it fell
  p->weaponowned[weapon] = vtrue;

  int pen_row = PenRow(kind);
  if (Melee(weapon) && pen_row) {
    // In its pen against the east wall, which keeps the monster in its
    // place in the blocks: a trace finds a thing only in the block of its
    // centre, and a melee trace of a wide monster passes far from it (see
    // MeleeSpot). The wall's and the rows' places in the blocks let the
    // trace from the west side reach the centre's block.
    int r = mobjinfo[kind].radius >> FRACBITS;
    return SimSpawn(kind, kEastWall - r, pen_row + kMeleeRowOffset);
  }
  // A direction that turns by 37 degrees from duel to duel.
  angle_t an = (angle_t)((uint64_t)(index * 37 % 360) * ANG1) >> ANGLETOFINESHIFT;
  int x = kCentreX + (int)(((int64_t)kDistance * finecosine[an]) >> FRACBITS);
  int y = kCentreY + (int)(((int64_t)kDistance * finesine[an]) >> FRACBITS);
  return SimSpawn(kind, x, y);
}

void TopUpAmmo(weapontype_t weapon)
{
  player_t *p = SimPlayer();
  ammotype_t ammo = weaponinfo[weapon].ammo;
  if (ammo != am_noammo)
    p->ammo[ammo] = p->maxammo[ammo];
}

// A turn toward the angle, at most about 7 degrees a tic; *off is what is left.
int16_t TurnToward(angle_t want, int32_t *off)
{
  int turn = (int32_t)(want - SimBody()->angle) >> 16;
  if (turn > 1280)
    turn = 1280;
  if (turn < -1280)
    turn = -1280;
  *off = (int32_t)(want - (SimBody()->angle + ((angle_t)turn << 16)));
  return (int16_t)turn;
}

bool Within(int32_t off, angle_t limit)
{
  return off > -(int32_t)limit && off < (int32_t)limit;
}

// Where a melee attacker stands and which way it strikes. A trace meets a
// thing where it crosses the diagonal of its box that lies across the trace,
// and the melee reach of 64 units counts from the attacker's centre: so the
// attacker stands west of the box, off its centre to the north, where that
// diagonal comes within reach even of the widest monsters. The facing leans
// a little north of east, which keeps the same diagonal across the trace.
void MeleeSpot(const mobj_t *target, fixed_t *x, fixed_t *y, angle_t *face)
{
  fixed_t r = target->radius;
  *x = target->x - r - 20 * FRACUNIT;
  *y = target->y + r - 12 * FRACUNIT;
  *face = ANG1 / 2;
}

// The built-in fighter: take the weapon, face the monster (or, for the fist
// and the chainsaw, close in on it, or walk up beside a penned one), and fire
// when aimed. The rocket launcher and the BFG want a fresh press each time
// they are back at the ready.
ticcmd_t Fighter(weapontype_t weapon, const mobj_t *target)
{
  const player_t *p = SimPlayer();
  const mobj_t *body = SimBody();
  ticcmd_t cmd = {};
  int32_t off;

  if (Melee(weapon) && !PenRow(target->type)) {
    // Straight at the monster's centre, which a strike from close enough
    // reaches: it comes to meet the fighter and moves on, so the fighter
    // follows it.
    cmd.angleturn = TurnToward(R_PointToAngle2(body->x, body->y, target->x, target->y), &off);
    fixed_t dist = P_AproxDistance(target->x - body->x, target->y - body->y);
    fixed_t contact = target->radius + body->radius + 4 * FRACUNIT;
    if (dist > contact && Within(off, 20 * ANG1))
      cmd.forwardmove = dist > 192 * FRACUNIT ? 50 : 25;
    if (dist > MELEERANGE) {
      if (p->readyweapon != weapon && p->pendingweapon == wp_nochange)
        cmd.buttons = BT_CHANGE | weapon << BT_WEAPONSHIFT;
      return cmd;
    }
  } else if (Melee(weapon)) {
    fixed_t gx, gy;
    angle_t face;
    MeleeSpot(target, &gx, &gy, &face);
    fixed_t dist = P_AproxDistance(gx - body->x, gy - body->y);
    if (dist > 6 * FRACUNIT) {
      cmd.angleturn = TurnToward(R_PointToAngle2(body->x, body->y, gx, gy), &off);
      if (Within(off, 10 * ANG1))
        cmd.forwardmove = (int8_t)std::min(25, 2 + (dist >> FRACBITS) / 4);
      return cmd;
    }
    cmd.angleturn = TurnToward(face, &off);
  } else {
    cmd.angleturn = TurnToward(R_PointToAngle2(body->x, body->y, target->x, target->y), &off);
    // Knock-back carries light monsters away; beyond the reach of auto-aim
    // (1024 units) the shots of a gun fly level over short ones.
    fixed_t dist = P_AproxDistance(target->x - body->x, target->y - body->y);
    if (dist > 640 * FRACUNIT && Within(off, 10 * ANG1))
      cmd.forwardmove = 25;
  }

  if (p->readyweapon != weapon) {
    if (p->pendingweapon == wp_nochange)
      cmd.buttons = BT_CHANGE | weapon << BT_WEAPONSHIFT;
    return cmd;
  }
  bool penned = Melee(weapon) && PenRow(target->type);
  if (!Within(off, penned ? ANG1 / 4 : 2 * ANG1))
    return cmd;
  bool fresh_press = weapon == wp_missile || weapon == wp_bfg;
  if (fresh_press && p->attackdown &&
      p->psprites[ps_weapon].state == &states[weaponinfo[weapon].readystate])
    return cmd;  // let go for a tic
  cmd.buttons |= BT_ATTACK;
  return cmd;
}

mobjtype_t Dropped(void)
{
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    if (th->function == P_MobjThinker && (((mobj_t *)th)->flags & MF_DROPPED))
      return ((mobj_t *)th)->type;
  return NUMMOBJTYPES;
}

}  // namespace

// The boss-brain room: the brain at its east end, the spitter north of the
// player, two spots to the south; the player in its west part.
const int kBrainX = 3000, kBrainY = 512;
const int kSpitX = 2700, kSpitY = 900;
const int kSpotX[2] = {2500, 2800}, kSpotY[2] = {150, 260};
const int kBrainPlayerX = 2300, kBrainPlayerY = 512;
const int kBrainTicLimit = 6000;
// The monsters the cubes must have brought before the fighter shoots.
const int kBrainMonstersFirst = 2;

mobj_t *SetUpBrainRoom(void)
{
  mobj_t *body = SimBody();
  P_MapStart();
  ClearRoom();
  body->momx = body->momy = body->momz = 0;
  P_TeleportMove(body, Units(kBrainPlayerX), Units(kBrainPlayerY), vfalse);
  body->angle = 0;
  P_MapEnd();
  SimPlayer()->health = body->health = 100;
  SimPlayer()->weaponowned[wp_plasma] = vtrue;
  mobj_t *brain = SimSpawn(MT_BOSSBRAIN, kBrainX, kBrainY);
  // The spitter wakes when it sees the player: it faces the player's side.
  mobj_t *spit = SimSpawn(MT_BOSSSPIT, kSpitX, kSpitY);
  spit->angle = R_PointToAngle2(spit->x, spit->y, body->x, body->y);
  for (int i = 0; i < 2; i++)
    SimSpawn(MT_BOSSTARGET, kSpotX[i], kSpotY[i]);
  // As the level's set-up does.
  P_SpawnBrainTargets();
  return brain;
}

// The monsters the cubes brought, dead or alive.
int Brought(void)
{
  int n = 0;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    if (th->function == P_MobjThinker && (((mobj_t *)th)->flags & MF_RESURRECTED) &&
        (((mobj_t *)th)->flags & MF_COUNTKILL))
      n++;
  return n;
}

// The fighter in the brain room: the plasma gun, at the brain once the
// cubes have brought their first monsters.
ticcmd_t BrainFighter(const mobj_t *brain)
{
  const player_t *p = SimPlayer();
  const mobj_t *body = SimBody();
  ticcmd_t cmd = {};
  int32_t off;
  cmd.angleturn = TurnToward(R_PointToAngle2(body->x, body->y, brain->x, brain->y), &off);
  if (p->readyweapon != wp_plasma) {
    if (p->pendingweapon == wp_nochange)
      cmd.buttons = BT_CHANGE | wp_plasma << BT_WEAPONSHIFT;
    return cmd;
  }
  if (Brought() >= kBrainMonstersFirst && Within(off, 2 * ANG1))
    cmd.buttons |= BT_ATTACK;
  return cmd;
}

bool LevelEnded(void)
{
  return gameaction == ga_completed || gamestate != GS_LEVEL;
}

std::vector<mobjtype_t> Fight_Kinds(void)
{
  std::vector<mobjtype_t> kinds;
  for (int t = 0; t < NUMMOBJTYPES; t++) {
    const mobjinfo_t *info = &mobjinfo[t];
    if (t != MT_PLAYER && info->vornednum > 0 && info->spawnhealth > 0 &&
        ((info->flags & MF_COUNTKILL) || t == MT_SKULL))
      kinds.push_back((mobjtype_t)t);
  }
  return kinds;
}

std::string Fight_WorldMD5(void)
{
  std::string dump = SimDump();
  MD5Context ctx;
  unsigned char digest[16];
  MD5Init(&ctx);
  MD5Update(&ctx, dump.data(), (unsigned)dump.size());
  MD5Final(digest, &ctx);
  char hex[33];
  for (int i = 0; i < 16; i++)
    snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

std::vector<fight_duel_t> Fight_Run(const fight_options_t &options)
{
  std::vector<weapontype_t> weapons = options.weapons.empty() ? AllWeapons() : options.weapons;
  std::vector<mobjtype_t> kinds = options.kinds.empty() ? Fight_Kinds() : options.kinds;
  std::vector<fight_duel_t> duels;
  size_t next_command = 0;

  // One tic of the given commands, or else of the fighter's; false when the
  // given ones ran out.
  auto run_tic = [&](const std::function<ticcmd_t()> &fighter) {
    ticcmd_t cmd;
    if (options.commands) {
      if (next_command >= options.commands->size())
        return false;
      cmd = (*options.commands)[next_command++];
    } else {
      cmd = fighter();
    }
    if (options.record)
      options.record->push_back(cmd);
    SimTic(cmd);
    if (options.on_tic)
      options.on_tic(gametic, Fight_WorldMD5());
    return true;
  };

  SimStart(kFightArena, options.complevel);
  if (options.on_start)
    options.on_start();
  for (weapontype_t weapon : weapons) {
    for (mobjtype_t kind : kinds) {
      fight_duel_t duel = {weapon, kind, 0, 0, false, NUMMOBJTYPES};
      // The monster stays, dead or alive, until the next duel clears the room.
      mobj_t *target = SetUpDuel((int)duels.size(), weapon, kind);
      const uint32_t target_id = target->id;

      while (duel.tics < options.tic_limit && target && target->health > 0) {
        TopUpAmmo(weapon);
        if (!run_tic([&] { return Fighter(weapon, target); }))
          break;
        // A tic's hook may have loaded the world again.
        target = (mobj_t *)P_IdentLookup(target_id);
        duel.tics++;
        const pspdef_t *psp = &SimPlayer()->psprites[ps_weapon];
        if (psp->state && IsAttack(psp->state) && psp->tics == psp->state->tics)
          duel.shots++;
      }
      duel.killed = !target || target->health <= 0;
      duel.drop = Dropped();
      duels.push_back(duel);
      if (options.commands && next_command >= options.commands->size() && !duel.killed)
        return duels;
    }
  }

  if (options.brain) {
    fight_brain_t *b = options.brain;
    *b = {};
    b->ran = true;
    mobj_t *brain = SetUpBrainRoom();
    const uint32_t brain_id = brain->id;
    while (b->tics < kBrainTicLimit && !LevelEnded() && brain) {
      TopUpAmmo(wp_plasma);
      if (!run_tic([&] { return BrainFighter(brain); }))
        break;
      brain = (mobj_t *)P_IdentLookup(brain_id);
      b->tics++;
      if (brain && brain->health <= 0 && !b->killed_tic)
        b->killed_tic = b->tics;
    }
    b->brought = Brought();
    b->ended = LevelEnded();
  }
  return duels;
}
