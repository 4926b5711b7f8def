// Monster behaviour: how noise wakes monsters, when they may strike or fire,
// how they step through the map and choose directions and targets; and the
// action functions of the state table for monsters, dying things, the
// bosses, the boss brain, and the parameterised actions of patched states.
//
// Sections:
//   1. Noise
//   2. Range checks
//   3. Stepping
//   4. Choosing a direction
//   5. Target searches
//   6. Looking and chasing
//   7. Attacks
//   8. Arch-vile, lost souls and pain elemental
//   9. Dying
//  10. Bosses and the boss brain
//  11. Parameterised actions
//  12. The super shotgun's sounds
//
// Every random draw below is made in its own statement, in the order the
// demo format fixes, from the class it names; the searches walk the thinker
// class rings in ring order and move what they find exactly as written,
// because which target a monster picks depends on that order. Comparisons
// and level ranges are those of the engines whose demos must replay here:
// do not "simplify" them.

#include "p_enemy.h"

#include <climits>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "i_sound.h"
#include "lprintf.h"
#include "m_bbox.h"
#include "m_random.h"
#include "p_attack.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_floor.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_missile.h"
#include "p_move.h"
#include "p_plats.h"
#include "p_pspr.h"
#include "p_setup.h"
#include "p_sight.h"
#include "p_spec.h"
#include "p_things.h"
#include "r_main.h"
#include "s_sound.h"
#include "sounds.h"
#include "z_zone.h"

const fixed_t xspeed[8] = {FRACUNIT, 47000, 0, -47000, -FRACUNIT, -47000, 0, 47000};
const fixed_t yspeed[8] = {0, 47000, FRACUNIT, 47000, 0, -47000, -FRACUNIT, -47000};

#define BASETHRESHOLD 100  // tics a monster keeps a target it turned on
#define SKULLSPEED (20 * FRACUNIT)
#define TRACEANGLE 0x0C000000u
#define FATSPREAD (ANG90 / 8)

// The level ranges the rules below tell apart.
static bool demo_compatible(void) { return compatibility_level <= wirplan_compatibility; }
static bool jov_features(void) { return compatibility_level >= jov_compatibility; }

// A direction outside the table (only from damaged saved data) is none.
static int chase_dir(const mobj_t *actor)
{
  return actor->movedir >= 0 && actor->movedir < DI_NODIR ? actor->movedir : (int)DI_NODIR;
}

// a / b where b is not 0; the one quotient that does not fit wraps.
static int safe_div(int a, int b)
{
  return b == -1 ? (int)(0u - (unsigned)a) : a / b;
}

static bool friends(const mobj_t *a, const mobj_t *b) { return a->flags & b->flags & MF_FRIEND; }
static bool other_side(const mobj_t *a, const mobj_t *b) { return (a->flags ^ b->flags) & MF_FRIEND; }

// ---------------------------------------------------------------------------
// 1. Noise
// ---------------------------------------------------------------------------

// The flood through the sectors, in the order of a depth-first walk of each
// sector's lines. It keeps its own stack: a map of many thousand sectors in a
// chain would exhaust the process stack as plain recursion.
struct sound_frame_t {
  sector_t *sec;
  int soundblocks;
  int line;  // the next of its lines to follow
};

static bool enter_sound_sector(sector_t *sec, int soundblocks, mobj_t *soundtarget)
{
  // Reached before in this flood, and not by a freer way now.
  if (sec->validcount == validcount && sec->soundtraversed <= soundblocks + 1)
    return false;
  sec->validcount = validcount;
  sec->soundtraversed = soundblocks + 1;
  P_SetTarget(&sec->soundtarget, soundtarget);
  return true;
}

static void P_RecursiveSound(sector_t *start, mobj_t *soundtarget)
{
  static std::vector<sound_frame_t> stack;
  stack.clear();
  if (enter_sound_sector(start, 0, soundtarget))
    stack.push_back({start, 0, 0});

  while (!stack.empty()) {
    sound_frame_t *f = &stack.back();
    if (f->line >= f->sec->linecount) {
      stack.pop_back();
      continue;
    }
    line_t *check = f->sec->lines[f->line++];
    if (!(check->flags & ML_TWOSIDED))
      continue;
    P_LineOpening(check);
    if (openrange <= 0)
      continue;  // a closed door
    sector_t *other = check->frontsector == f->sec ? check->backsector : check->frontsector;
    int blocks;
    if (!(check->flags & ML_SOUNDBLOCK))
      blocks = f->soundblocks;
    else if (!f->soundblocks)
      blocks = 1;
    else
      continue;  // a second sound-blocking line stops the noise
    if (enter_sound_sector(other, blocks, soundtarget))
      stack.push_back({other, blocks, 0});
  }
}

void P_NoiseAlert(mobj_t *target, mobj_t *emitter)
{
  if (target && target->player && (target->player->cheats & CF_NOTARGET))
    return;
  validcount++;
  P_RecursiveSound(emitter->subsector->sector, target);
}

// ---------------------------------------------------------------------------
// 2. Range checks
// ---------------------------------------------------------------------------

vboolean P_CheckMeleeRange(mobj_t *actor)
{
  mobj_t *pl = actor->target;
  if (!pl || friends(actor, pl))
    return vfalse;
  fixed_t range = compatibility_level == vorn_12_compatibility
                      ? MELEERANGE
                      : MELEERANGE - 20 * FRACUNIT + pl->info->radius;
  return P_AproxDistance(pl->x - actor->x, pl->y - actor->y) < range && P_CheckSight(actor, pl);
}

vboolean P_HitFriend(mobj_t *actor)
{
  mobj_t *target = actor->target;
  if (!(actor->flags & MF_FRIEND) || !target)
    return vfalse;
  P_AimLineAttack(actor, R_PointToAngle2(actor->x, actor->y, target->x, target->y),
                  P_AproxDistance(actor->x - target->x, actor->y - target->y), 0);
  return linetarget && linetarget != target && !other_side(linetarget, actor);
}

vboolean P_CheckMissileRange(mobj_t *actor)
{
  mobj_t *target = actor->target;
  if (!P_CheckSight(actor, target))
    return vfalse;

  if (actor->flags & MF_JUSTHIT) {
    // It was just hurt: it fires back, a friend only at a live enemy or,
    // now and then, at the friend that hurt it.
    actor->flags &= ~MF_JUSTHIT;
    if (!(actor->flags & MF_FRIEND))
      return vtrue;
    if (target->health <= 0)
      return vfalse;
    if (!(target->flags & MF_FRIEND))
      return vtrue;
    if (target->player)
      return monster_infighting || P_Random(pr_defect) > 128;
    return !(target->flags & MF_JUSTHIT) && P_Random(pr_defect) > 128;
  }

  if (friends(actor, target))
    return vfalse;
  if (actor->reactiontime)
    return vfalse;  // it does not fire at once

  fixed_t dist = P_AproxDistance(actor->x - target->x, actor->y - target->y) - 64 * FRACUNIT;
  if (!actor->info->meleestate)
    dist -= 128 * FRACUNIT;  // no melee attack: it fires more often
  dist >>= FRACBITS;

  if (actor->type == MT_VILE && dist > 14 * 64)
    return vfalse;  // too far for its fire
  if (actor->type == MT_UNDEAD) {
    if (dist < 196)
      return vfalse;  // close enough for its fists
    dist >>= 1;
  }
  if (actor->type == MT_CYBORG || actor->type == MT_SPIDER || actor->type == MT_SKULL)
    dist >>= 1;
  if (dist > 200)
    dist = 200;
  if (actor->type == MT_CYBORG && dist > 160)
    dist = 160;

  if (P_Random(pr_missrange) < dist)
    return vfalse;
  return !P_HitFriend(actor);
}

// The lift specials a monster may stand by.
static bool is_lift_special(int special)
{
  switch (special) {
  case 10: case 14: case 15: case 20: case 21: case 22: case 47: case 53: case 62:
  case 66: case 67: case 68: case 87: case 88: case 95: case 120: case 121: case 122:
  case 123: case 143: case 144: case 148: case 149: case 162: case 163: case 181:
  case 182: case 211: case 227: case 228: case 231: case 232: case 235: case 236:
    return true;
  default:
    return false;
  }
}

static bool P_IsOnLift(const mobj_t *actor)
{
  const sector_t *sec = actor->subsector->sector;
  if (sec->floordata && ((const thinker_t *)sec->floordata)->function == T_PlatRaise)
    return true;
  if (sec->tag) {
    line_t junk = {};
    junk.tag = sec->tag;
    for (int l = -1; (l = P_FindLineFromLineTag(&junk, l)) >= 0;)
      if (is_lift_special(lines[l].special))
        return true;
  }
  return false;
}

// Negative when a ceiling over any part of the actor is coming down.
static int P_IsUnderDamage(const mobj_t *actor)
{
  int dir = 0;
  for (const msecnode_t *seclist = actor->touching_sectorlist; seclist;
       seclist = seclist->m_tnext) {
    const ceiling_t *cl = (const ceiling_t *)seclist->m_sector->ceilingdata;
    if (cl && cl->thinker.function == T_MoveCeiling)
      dir |= cl->direction;
  }
  return dir;
}

// ---------------------------------------------------------------------------
// 3. Stepping
// ---------------------------------------------------------------------------

vboolean P_Move(mobj_t *actor, int dropoff)
{
  int dir = chase_dir(actor);
  if (dir == DI_NODIR)
    return vfalse;

  int movefactor = ORIG_FRICTION_FACTOR;
  int friction = ORIG_FRICTION;
  if (monster_friction)
    movefactor = P_GetMoveFactor(actor, &friction);

  int speed = actor->info->speed;
  if (friction < ORIG_FRICTION) {
    // Sludge slows the step, but never to a stop.
    speed = (ORIG_FRICTION_FACTOR - (ORIG_FRICTION_FACTOR - movefactor) / 2) * speed /
            ORIG_FRICTION_FACTOR;
    if (speed < 1)
      speed = 1;
  }

  fixed_t deltax = speed * xspeed[dir];
  fixed_t deltay = speed * yspeed[dir];
  fixed_t tryx = actor->x + deltax;
  fixed_t tryy = actor->y + deltay;

  vboolean try_ok;
  if (friction <= ORIG_FRICTION) {
    try_ok = P_TryMove(actor, tryx, tryy, dropoff);
  } else {
    // On ice the step becomes momentum: the monster slides instead.
    fixed_t x = actor->x, y = actor->y;
    fixed_t floorz = actor->floorz, ceilingz = actor->ceilingz, dropoffz = actor->dropoffz;
    try_ok = P_TryMove(actor, tryx, tryy, dropoff);
    if (try_ok) {
      P_UnsetThingPosition(actor);
      actor->x = x;
      actor->y = y;
      actor->floorz = floorz;
      actor->ceilingz = ceilingz;
      actor->dropoffz = dropoffz;
      P_SetThingPosition(actor);
      movefactor *= FRACUNIT / ORIG_FRICTION_FACTOR / 4;
      actor->momx += FixedMul(deltax, movefactor);
      actor->momy += FixedMul(deltay, movefactor);
    }
  }

  if (!try_ok) {
    // A floater that only has to change height does so.
    if ((actor->flags & MF_FLOAT) && floatok) {
      if (actor->z < tmfloorz)
        actor->z += FLOATSPEED;
      else
        actor->z -= FLOATSPEED;
      actor->flags |= MF_INFLOAT;
      return vtrue;
    }
    if (numspechit <= 0)
      return vfalse;

    // Blocked by lines with specials: try to open them, last crossed first.
    actor->movedir = DI_NODIR;
    int good = 0;
    while (numspechit-- > 0) {
      line_t *ld = spechit[numspechit];
      if (P_UseSpecialLine(actor, ld, 0))
        good |= ld == blockline ? 1 : 2;
    }
    numspechit = 0;
    if (!good || comp[comp_doorstuck])
      return good != 0;
    // The monster may wait for the door it opened.
    if (!jov_features())
      return (P_Random(pr_trywalk) & 3) != 0;
    return (P_Random(pr_opendoor) >= 230) ^ (good & 1);
  }

  actor->flags &= ~MF_INFLOAT;
  // Off a ledge it falls under gravity instead of dropping at once.
  if (!(actor->flags & MF_FLOAT) && (!felldown || !jov_features()))
    actor->z = actor->floorz;
  return vtrue;
}

vboolean P_SmartMove(mobj_t *actor)
{
  mobj_t *target = actor->target;
  bool avoid_hazards = turvel_comp[ZC_MONSTER_AVOID_HAZARDS].state
                           ? true
                           : demo_compatible() ? false : monster_avoid_hazards != 0;

  // A monster on a lift with its target stays on it.
  bool on_lift = !comp[comp_staylift] && target && target->health > 0 &&
                 target->subsector->sector->tag == actor->subsector->sector->tag &&
                 P_IsOnLift(actor);

  int under_damage = avoid_hazards ? P_IsUnderDamage(actor) : 0;

  // Dogs (and the friends of the helper type) jump down after a target
  // close below.
  int dropoff = 0;
  if ((actor->type == MT_DOGS || (actor->type == HelperThing - 1 && (actor->flags & MF_FRIEND))) &&
      dog_jumping && target && !other_side(target, actor) &&
      P_AproxDistance(actor->x - target->x, actor->y - target->y) < FRACUNIT * 144 &&
      P_Random(pr_dropoff) < 235)
    dropoff = 2;

  if (!P_Move(actor, dropoff))
    return vfalse;

  if (on_lift && P_Random(pr_stayonlift) < 230 && !P_IsOnLift(actor)) {
    actor->movedir = DI_NODIR;
  } else if (avoid_hazards && !under_damage && (under_damage = P_IsUnderDamage(actor)) != 0) {
    // Away from a crusher, most of the time.
    if (under_damage < 0 || P_Random(pr_avoidcrush) < 200)
      actor->movedir = DI_NODIR;
  }
  return vtrue;
}

vboolean P_TryWalk(mobj_t *actor)
{
  if (!P_SmartMove(actor))
    return vfalse;
  actor->movecount = (int16_t)(P_Random(pr_trywalk) & 15);
  return vtrue;
}

// ---------------------------------------------------------------------------
// 4. Choosing a direction
// ---------------------------------------------------------------------------

static void P_DoNewChaseDir(mobj_t *actor, fixed_t deltax, fixed_t deltay)
{
  int olddir = chase_dir(actor);
  int turnaround = olddir == DI_NODIR ? DI_NODIR : olddir ^ 4;

  int xdir = deltax > 10 * FRACUNIT ? DI_EAST : deltax < -10 * FRACUNIT ? DI_WEST : DI_NODIR;
  int ydir = deltay < -10 * FRACUNIT ? DI_SOUTH : deltay > 10 * FRACUNIT ? DI_NORTH : DI_NODIR;

  // Straight at the target, on the diagonal.
  if (xdir != DI_NODIR && ydir != DI_NODIR) {
    actor->movedir = (int16_t)(deltay < 0 ? (deltax > 0 ? DI_SOUTHEAST : DI_SOUTHWEST)
                                          : (deltax > 0 ? DI_NORTHEAST : DI_NORTHWEST));
    if (actor->movedir != turnaround && P_TryWalk(actor))
      return;
  }

  // Along the axes, the longer one first most of the time.
  int r = P_Random(pr_newchase);
  if (r > 200 || D_abs(deltay) > D_abs(deltax)) {
    int tdir = xdir;
    xdir = ydir;
    ydir = tdir;
  }
  if (xdir == turnaround)
    xdir = DI_NODIR;
  if (xdir != DI_NODIR) {
    actor->movedir = (int16_t)xdir;
    if (P_TryWalk(actor))
      return;
  }
  if (ydir == turnaround)
    ydir = DI_NODIR;
  if (ydir != DI_NODIR) {
    actor->movedir = (int16_t)ydir;
    if (P_TryWalk(actor))
      return;
  }

  // No direct way: on as before, then any way but back.
  if (olddir != DI_NODIR) {
    actor->movedir = (int16_t)olddir;
    if (P_TryWalk(actor))
      return;
  }
  if (P_Random(pr_newchasedir) & 1) {
    for (int tdir = DI_EAST; tdir <= DI_SOUTHEAST; tdir++) {
      if (tdir != turnaround) {
        actor->movedir = (int16_t)tdir;
        if (P_TryWalk(actor))
          return;
      }
    }
  } else {
    for (int tdir = DI_SOUTHEAST; tdir >= DI_EAST; tdir--) {
      if (tdir != turnaround) {
        actor->movedir = (int16_t)tdir;
        if (P_TryWalk(actor))
          return;
      }
    }
  }

  actor->movedir = (int16_t)turnaround;
  if (turnaround != DI_NODIR && !P_TryWalk(actor))
    actor->movedir = DI_NODIR;
}

// The ledge search: the push away from every drop of more than 24 units that
// the actor's box hangs over.
static fixed_t dropoff_deltax, dropoff_deltay, floorz;

static vboolean PIT_AvoidDropoff(line_t *line)
{
  if (line->backsector && tmbbox[BOXRIGHT] > line->bbox[BOXLEFT] &&
      tmbbox[BOXLEFT] < line->bbox[BOXRIGHT] && tmbbox[BOXTOP] > line->bbox[BOXBOTTOM] &&
      tmbbox[BOXBOTTOM] < line->bbox[BOXTOP] && P_BoxOnLineSide(tmbbox, line) == -1) {
    fixed_t front = line->frontsector->floorheight;
    fixed_t back = line->backsector->floorheight;
    angle_t angle;
    if (back == floorz && front < floorz - FRACUNIT * 24)
      angle = R_PointToAngle2(0, 0, line->dx, line->dy);  // the drop is in front
    else if (front == floorz && back < floorz - FRACUNIT * 24)
      angle = R_PointToAngle2(line->dx, line->dy, 0, 0);  // the drop is behind
    else
      return vtrue;
    // Several ledges (a corner) add up.
    dropoff_deltax -= finesine[angle >> ANGLETOFINESHIFT] * 32;
    dropoff_deltay += finecosine[angle >> ANGLETOFINESHIFT] * 32;
  }
  return vtrue;
}

static fixed_t P_AvoidDropoff(mobj_t *actor)
{
  int yh = P_GetSafeBlockY((tmbbox[BOXTOP] = actor->y + actor->radius) - bmaporgy);
  int yl = P_GetSafeBlockY((tmbbox[BOXBOTTOM] = actor->y - actor->radius) - bmaporgy);
  int xh = P_GetSafeBlockX((tmbbox[BOXRIGHT] = actor->x + actor->radius) - bmaporgx);
  int xl = P_GetSafeBlockX((tmbbox[BOXLEFT] = actor->x - actor->radius) - bmaporgx);

  floorz = actor->z;
  dropoff_deltax = dropoff_deltay = 0;
  validcount++;
  for (int bx = xl; bx <= xh; bx++)
    for (int by = yl; by <= yh; by++)
      P_BlockLinesIterator(bx, by, PIT_AvoidDropoff);
  return dropoff_deltax | dropoff_deltay;
}

void P_NewChaseDir(mobj_t *actor)
{
  mobj_t *target = actor->target;
  fixed_t deltax = target->x - actor->x;
  fixed_t deltay = target->y - actor->y;
  actor->strafecount = 0;

  if (jov_features()) {
    if (actor->floorz - actor->dropoffz > FRACUNIT * 24 && actor->z <= actor->floorz &&
        !(actor->flags & (MF_DROPOFF | MF_FLOAT)) && !comp[comp_dropoff] &&
        P_AvoidDropoff(actor)) {
      // Small steps away from the ledge.
      P_DoNewChaseDir(actor, dropoff_deltax, dropoff_deltay);
      actor->movecount = 1;
      return;
    }
    fixed_t dist = P_AproxDistance(deltax, deltay);
    if (friends(actor, target) && distfriend << FRACBITS > dist && !P_IsOnLift(target) &&
        !P_IsUnderDamage(actor)) {
      // Keep out of a friend's way.
      deltax = -deltax;
      deltay = -deltay;
    } else if (target->health > 0 && other_side(actor, target)) {
      // Back away from an enemy that can only strike close.
      if (monster_backing && actor->info->missilestate && actor->type != MT_SKULL &&
          ((!target->info->missilestate && dist < MELEERANGE * 2) ||
           (target->player && dist < MELEERANGE * 3 &&
            (target->player->readyweapon == wp_fist ||
             target->player->readyweapon == wp_chainsaw)))) {
        actor->strafecount = (int16_t)(P_Random(pr_enemystrafe) & 15);
        deltax = -deltax;
        deltay = -deltay;
      }
    }
  }

  P_DoNewChaseDir(actor, deltax, deltay);
  if (actor->strafecount)
    actor->movecount = actor->strafecount;
}

// ---------------------------------------------------------------------------
// 5. Target searches
// ---------------------------------------------------------------------------

static mobj_t *current_actor;
static int current_allaround;

static vboolean P_IsVisible(mobj_t *actor, mobj_t *mo, int allaround)
{
  if (!allaround) {
    angle_t an = R_PointToAngle2(actor->x, actor->y, mo->x, mo->y) - actor->angle;
    // Behind its back it notices only what is close.
    if (an > ANG90 && an < ANG270 &&
        P_AproxDistance(mo->x - actor->x, mo->y - actor->y) > MELEERANGE)
      return vfalse;
  }
  return P_CheckSight(actor, mo);
}

static vboolean PIT_FindTarget(mobj_t *mo)
{
  mobj_t *actor = current_actor;
  if (!(other_side(mo, actor) && mo->health > 0 &&
        ((mo->flags & MF_COUNTKILL) || mo->type == MT_SKULL)))
    return vtrue;

  // One fighting a healthy enemy of its own is left alone most of the time.
  const mobj_t *targ = mo->target;
  if (targ && targ->target == mo && P_Random(pr_skiptarget) > 100 && other_side(targ, mo) &&
      targ->health * 2 >= targ->info->spawnhealth)
    return vtrue;

  if (!P_IsVisible(actor, mo, current_allaround))
    return vtrue;

  P_SetTarget(&actor->lastenemy, actor->target);
  P_SetTarget(&actor->target, mo);

  // The find goes to the tail of its class ring: searched last next time.
  thinker_t *th = &mo->thinker;
  thinker_t *cap = &thinkerclasscap[(mo->flags & MF_FRIEND) ? th_friends : th_enemies];
  (th->cprev->cnext = th->cnext)->cprev = th->cprev;
  (th->cprev = cap->cprev)->cnext = th;
  (th->cnext = cap)->cprev = th;
  return vfalse;
}

vboolean P_LookForPlayers(mobj_t *actor, int allaround)
{
  if (actor->flags & MF_FRIEND) {
    // A friend goes back to a player, seen or not.
    for (int anyone = 0; anyone <= 1; anyone++) {
      for (int c = 0; c < MAXPLAYERS; c++) {
        if (!playeringame[c] || players[c].playerstate != PST_LIVE ||
            (!anyone && !P_IsVisible(actor, players[c].mo, allaround)))
          continue;
        P_SetTarget(&actor->target, players[c].mo);
        // Out of a refiring loop, that might hit the player.
        if (actor->info->missilestate) {
          P_SetMobjState(actor, (statenum_t)actor->info->seestate);
          actor->flags &= ~MF_JUSTHIT;
        }
        return vtrue;
      }
    }
    return vfalse;
  }

  bool anyone_in_game = false;
  for (int c = 0; c < MAXPLAYERS; c++)
    anyone_in_game |= playeringame[c] != 0;
  if (!anyone_in_game)
    return vfalse;  // the walk below would never end

  int stop = (actor->lastlook - 1) & (MAXPLAYERS - 1);
  int c = 0;
  bool remembers = !jov_features() && !demo_compatible() && monsters_remember;
  int stopc = remembers ? MAXPLAYERS : 2;

  for (;; actor->lastlook = (int16_t)((actor->lastlook + 1) & (MAXPLAYERS - 1))) {
    if (!playeringame[actor->lastlook])
      continue;
    if (c++ == stopc || actor->lastlook == stop) {
      // Nobody seen: back to the last enemy, if it lives.
      if (remembers && actor->lastenemy && actor->lastenemy->health > 0) {
        actor->target = actor->lastenemy;  // a plain copy, as these levels did
        actor->lastenemy = NULL;
        return vtrue;
      }
      return vfalse;
    }
    player_t *player = &players[actor->lastlook];
    if (player->cheats & CF_NOTARGET)
      continue;
    if (player->health <= 0)
      continue;
    if (!P_IsVisible(actor, player->mo, allaround))
      continue;
    P_SetTarget(&actor->target, player->mo);
    // A player with friends at its side is not shaken off at once.
    if (!comp[comp_pursuit])
      actor->threshold = 60;
    return vtrue;
  }
}

static vboolean P_LookForMonsters(mobj_t *actor, int allaround)
{
  if (demo_compatible())
    return vfalse;

  if (actor->lastenemy && actor->lastenemy->health > 0 && monsters_remember &&
      !friends(actor->lastenemy, actor)) {
    P_SetTarget(&actor->target, actor->lastenemy);
    P_SetTarget(&actor->lastenemy, NULL);
    return vtrue;
  }

  if (!jov_features())
    return vfalse;

  thinker_t *cap = &thinkerclasscap[(actor->flags & MF_FRIEND) ? th_enemies : th_friends];
  if (cap->cnext == cap)
    return vfalse;

  int x = P_GetSafeBlockX(actor->x - bmaporgx);
  int y = P_GetSafeBlockY(actor->y - bmaporgy);
  current_actor = actor;
  current_allaround = allaround;

  // The immediate vicinity first, then rings of blocks outward.
  if (!P_BlockThingsIterator(x, y, PIT_FindTarget))
    return vtrue;
  for (int d = 1; d < 5; d++) {
    int i = 1 - d;
    do {
      if (!P_BlockThingsIterator(x + i, y - d, PIT_FindTarget) ||
          !P_BlockThingsIterator(x + i, y + d, PIT_FindTarget))
        return vtrue;
    } while (++i < d);
    do {
      if (!P_BlockThingsIterator(x - d, y + i, PIT_FindTarget) ||
          !P_BlockThingsIterator(x + d, y + i, PIT_FindTarget))
        return vtrue;
    } while (--i + d >= 0);
  }

  // Then a random number of the ring, so that no pattern forms; the ones
  // tried go to the tail.
  int n = (P_Random(pr_friends) & 31) + 15;
  for (thinker_t *th = cap->cnext; th != cap; th = th->cnext) {
    if (--n < 0) {
      (cap->cnext->cprev = cap->cprev)->cnext = cap->cnext;
      (cap->cprev = th->cprev)->cnext = cap;
      (th->cprev = cap)->cnext = th;
      break;
    }
    if (!PIT_FindTarget((mobj_t *)th))
      return vtrue;
  }
  return vfalse;
}

vboolean P_LookForTargets(mobj_t *actor, int allaround)
{
  if (actor->flags & MF_FRIEND)
    return P_LookForMonsters(actor, allaround) || P_LookForPlayers(actor, allaround);
  return P_LookForPlayers(actor, allaround) || P_LookForMonsters(actor, allaround);
}

vboolean P_HelpFriend(mobj_t *actor)
{
  // Below a third of its health it looks after itself.
  if (actor->health * 3 < actor->info->spawnhealth)
    return vfalse;

  current_actor = actor;
  current_allaround = vtrue;
  thinker_t *cap = &thinkerclasscap[(actor->flags & MF_FRIEND) ? th_friends : th_enemies];
  for (thinker_t *th = cap->cnext; th != cap; th = th->cnext) {
    mobj_t *mo = (mobj_t *)th;
    if (mo->health * 2 >= mo->info->spawnhealth) {
      if (P_Random(pr_helpfriend) < 180)
        break;
    } else if ((mo->flags & MF_JUSTHIT) && mo->target && mo->target != actor->target &&
               !PIT_FindTarget(mo->target)) {
      actor->threshold = BASETHRESHOLD;
      return vtrue;
    }
  }
  return vfalse;
}

// ---------------------------------------------------------------------------
// 6. Looking and chasing
// ---------------------------------------------------------------------------

// A wake or death cry: the soldiers' three and the imps' two of a kind stand
// in for each other, one drawn at random; the two bosses are heard at full
// volume wherever they are.
static void play_cry(mobj_t *actor, int sound, int first_of_three, int first_of_two, pr_class_t cls)
{
  if (sound == sfx_None)
    return;
  if (sound >= first_of_three && sound <= first_of_three + 2)
    sound = first_of_three + P_Random(cls) % 3;
  else if (sound == first_of_two || sound == first_of_two + 1)
    sound = first_of_two + P_Random(cls) % 2;
  if (actor->type == MT_SPIDER || actor->type == MT_CYBORG)
    S_StartSound(NULL, sound);
  else
    S_StartSound(actor, sound);
}

void A_Look(mobj_t *actor)
{
  mobj_t *targ = actor->subsector->sector->soundtarget;
  actor->threshold = 0;  // any shot wakes it
  if (targ && targ->player && (targ->player->cheats & CF_NOTARGET))
    return;
  actor->pursuecount = 0;

  // A friend looks for monsters first; then what the sector heard, which a
  // deaf monster must also see; then a monster looks about it.
  bool wake = (actor->flags & MF_FRIEND) && P_LookForTargets(actor, vfalse);
  if (!wake && targ && (targ->flags & MF_SHOOTABLE)) {
    P_SetTarget(&actor->target, targ);
    wake = !(actor->flags & MF_AMBUSH) || P_CheckSight(actor, targ);
  }
  if (!wake && !(actor->flags & MF_FRIEND))
    wake = P_LookForTargets(actor, vfalse);
  if (!wake)
    return;

  play_cry(actor, actor->info->seesound, sfx_posit1, sfx_bgsit1, pr_see);
  P_SetMobjState(actor, (statenum_t)actor->info->seestate);
}

// Re-targeting while the threshold is 0; true when the call ends there.
static bool chase_retarget(mobj_t *actor)
{
  if (!jov_features()) {
    return netgame && !P_CheckSight(actor, actor->target) && P_LookForPlayers(actor, vtrue);
  }
  if (help_friends && P_HelpFriend(actor))
    return true;
  if (actor->pursuecount) {
    actor->pursuecount--;
    return false;
  }

  // Time to think again about the target: a live one of the other side (or
  // any, for an infighting enemy) that it can see is kept.
  actor->pursuecount = BASETHRESHOLD;
  mobj_t *target = actor->target;
  if (!(target && target->health > 0 &&
        ((comp[comp_pursuit] && !netgame) ||
         ((other_side(target, actor) || (!(actor->flags & MF_FRIEND) && monster_infighting)) &&
          P_CheckSight(actor, target)))) &&
      P_LookForTargets(actor, vtrue))
    return true;

  // A friend without a missile goes back to the players when nothing
  // happened lately.
  if (!actor->info->missilestate && (actor->flags & MF_FRIEND)) {
    if (actor->flags & MF_JUSTHIT)
      actor->flags &= ~MF_JUSTHIT;
    else if (P_LookForPlayers(actor, vtrue))
      return true;
  }
  return false;
}

void A_Chase(mobj_t *actor)
{
  if (actor->reactiontime)
    actor->reactiontime--;

  if (actor->threshold) {
    if (compatibility_level != vorn_12_compatibility &&
        (!actor->target || actor->target->health <= 0))
      actor->threshold = 0;
    else
      actor->threshold--;
  }

  // Turn toward the direction of the step, or keep facing the target while
  // backing off.
  if (actor->strafecount) {
    A_FaceTarget(actor);
  } else if (chase_dir(actor) != DI_NODIR) {
    actor->angle &= 0xE0000000u;
    int32_t delta = (int32_t)(actor->angle - ((angle_t)actor->movedir << 29));
    if (delta > 0)
      actor->angle -= ANG90 / 2;
    else if (delta < 0)
      actor->angle += ANG90 / 2;
  }

  if (!actor->target || !(actor->target->flags & MF_SHOOTABLE)) {
    if (!P_LookForTargets(actor, vtrue))
      P_SetMobjState(actor, (statenum_t)actor->info->spawnstate);
    return;
  }

  // Never two attacks in a row.
  if (actor->flags & MF_JUSTATTACKED) {
    actor->flags &= ~MF_JUSTATTACKED;
    if (gameskill != sk_nightmare && !fastparm)
      P_NewChaseDir(actor);
    return;
  }

  if (actor->info->meleestate && P_CheckMeleeRange(actor)) {
    if (actor->info->attacksound)
      S_StartSound(actor, actor->info->attacksound);
    P_SetMobjState(actor, (statenum_t)actor->info->meleestate);
    // A melee-only monster remembers that it struck.
    if (!actor->info->missilestate)
      actor->flags |= MF_JUSTHIT;
    return;
  }

  if (actor->info->missilestate &&
      !(gameskill < sk_nightmare && !fastparm && actor->movecount) && P_CheckMissileRange(actor)) {
    P_SetMobjState(actor, (statenum_t)actor->info->missilestate);
    actor->flags |= MF_JUSTATTACKED;
    return;
  }

  if (!actor->threshold && chase_retarget(actor))
    return;

  if (actor->strafecount)
    actor->strafecount--;

  if (--actor->movecount < 0 || !P_SmartMove(actor))
    P_NewChaseDir(actor);

  if (actor->info->activesound && P_Random(pr_see) < 3)
    S_StartSound(actor, actor->info->activesound);
}

void A_FaceTarget(mobj_t *actor)
{
  if (!actor->target)
    return;
  actor->flags &= ~MF_AMBUSH;
  actor->angle = R_PointToAngle2(actor->x, actor->y, actor->target->x, actor->target->y);
  if (actor->target->flags & MF_SHADOW) {
    // The aim wavers at what it can hardly see.
    int t = P_Random(pr_facetarget);
    int u = P_Random(pr_facetarget);
    actor->angle += (angle_t)((t - u) << 21);
  }
}

void A_Hoof(mobj_t *actor)
{
  S_StartSound(actor, sfx_hoof);
  A_Chase(actor);
}

void A_Metal(mobj_t *actor)
{
  S_StartSound(actor, sfx_metal);
  A_Chase(actor);
}

void A_BabyMetal(mobj_t *actor)
{
  S_StartSound(actor, sfx_bspwlk);
  A_Chase(actor);
}

// ---------------------------------------------------------------------------
// 7. Attacks
// ---------------------------------------------------------------------------

// One bullet from the aimed angle: spread r1 - r2, then the damage r3.
static void monster_bullet(mobj_t *actor, angle_t bangle, fixed_t slope, pr_class_t cls)
{
  int t = P_Random(cls);
  int u = P_Random(cls);
  angle_t angle = bangle + (angle_t)((t - u) << 20);
  int damage = (P_Random(cls) % 5 + 1) * 3;
  P_LineAttack(actor, angle, MISSILERANGE, slope, damage);
}

// Faces the target and aims along the facing: the slope of every bullet of
// the attack.
static fixed_t aim_at_target(mobj_t *actor)
{
  A_FaceTarget(actor);
  return P_AimLineAttack(actor, actor->angle, MISSILERANGE, 0);
}

void A_PosAttack(mobj_t *actor)
{
  if (!actor->target)
    return;
  fixed_t slope = aim_at_target(actor);
  S_StartSound(actor, sfx_pistol);
  monster_bullet(actor, actor->angle, slope, pr_posattack);
}

// The shotgun guard's three pellets share one aim.
void A_SPosAttack(mobj_t *actor)
{
  if (!actor->target)
    return;
  S_StartSound(actor, sfx_shotgn);
  fixed_t slope = aim_at_target(actor);
  for (int i = 0; i < 3; i++)
    monster_bullet(actor, actor->angle, slope, pr_sposattack);
}

void A_CPosAttack(mobj_t *actor)
{
  if (!actor->target)
    return;
  S_StartSound(actor, sfx_shotgn);
  fixed_t slope = aim_at_target(actor);
  monster_bullet(actor, actor->angle, slope, pr_cposattack);
}

void A_CPosRefire(mobj_t *actor)
{
  A_FaceTarget(actor);
  if (!P_HitFriend(actor)) {
    if (P_Random(pr_cposrefire) < 40) {
      if (!actor->target || !friends(actor, actor->target))
        return;  // keeps firing
    } else if (actor->target && actor->target->health > 0 &&
               P_CheckSight(actor, actor->target)) {
      return;
    }
  }
  P_SetMobjState(actor, (statenum_t)actor->info->seestate);
}

void A_SpidRefire(mobj_t *actor)
{
  A_FaceTarget(actor);
  if (!P_HitFriend(actor)) {
    if (P_Random(pr_spidrefire) < 10)
      return;
    if (actor->target && actor->target->health > 0 && !friends(actor, actor->target) &&
        P_CheckSight(actor, actor->target))
      return;
  }
  P_SetMobjState(actor, (statenum_t)actor->info->seestate);
}

static void face_and_fire(mobj_t *actor, mobjtype_t missile)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  P_SpawnMissile(actor, actor->target, missile);
}

void A_BspiAttack(mobj_t *actor)
{
  face_and_fire(actor, MT_ARACHPLAZ);
}

// In melee range a blow of (r mod sides + 1) x scale, else a missile.
static void strike_or_fire(mobj_t *actor, bool face, int sound, pr_class_t cls, int sides,
                           int scale, mobjtype_t missile)
{
  if (!actor->target)
    return;
  if (face)
    A_FaceTarget(actor);
  if (P_CheckMeleeRange(actor)) {
    if (sound)
      S_StartSound(actor, sound);
    int damage = (P_Random(cls) % sides + 1) * scale;
    P_DamageMobj(actor->target, actor, actor, damage);
    return;
  }
  P_SpawnMissile(actor, actor->target, missile);
}

void A_TroopAttack(mobj_t *actor)
{
  strike_or_fire(actor, true, sfx_claw, pr_troopattack, 8, 3, MT_TROOPSHOT);
}

void A_SargAttack(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  if (compatibility_level == vorn_12_compatibility) {
    // The first engine's bite: a short shot, whether in reach or not.
    int damage = (P_Random(pr_sargattack) % 10 + 1) * 4;
    P_LineAttack(actor, actor->angle, MELEERANGE, 0, damage);
  } else if (P_CheckMeleeRange(actor)) {
    int damage = (P_Random(pr_sargattack) % 10 + 1) * 4;
    P_DamageMobj(actor->target, actor, actor, damage);
  }
}

void A_HeadAttack(mobj_t *actor)
{
  strike_or_fire(actor, true, sfx_None, pr_headattack, 6, 10, MT_HEADSHOT);
}

void A_CyberAttack(mobj_t *actor)
{
  face_and_fire(actor, MT_ROCKET);
}

// The baron does not turn to strike.
void A_BruisAttack(mobj_t *actor)
{
  strike_or_fire(actor, false, sfx_claw, pr_bruisattack, 8, 10, MT_BRUISERSHOT);
}

void A_SkelMissile(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  actor->z += 16 * FRACUNIT;  // launched from the shoulders
  mobj_t *mo = P_SpawnMissile(actor, actor->target, MT_TRACER);
  actor->z -= 16 * FRACUNIT;
  // One step ahead at once, left unlinked until its next move as it always was.
  mo->x += mo->momx;
  mo->y += mo->momy;
  P_SetTarget(&mo->tracer, actor->target);
}

void A_Tracer(mobj_t *actor)
{
  // Every fourth world tic, counted so that pauses and demos agree.
  if ((gametic - basetic) & 3)
    return;

  P_SpawnPuff(actor->x, actor->y, actor->z);
  mobj_t *th = P_SpawnMobj(actor->x - actor->momx, actor->y - actor->momy, actor->z, MT_SMOKE);
  th->momz = FRACUNIT;
  th->tics -= P_Random(pr_tracer) & 3;
  if (th->tics < 1)
    th->tics = 1;

  mobj_t *dest = actor->tracer;
  if (!dest || dest->health <= 0)
    return;

  angle_t exact = R_PointToAngle2(actor->x, actor->y, dest->x, dest->y);
  if (exact != actor->angle) {
    if (exact - actor->angle > 0x80000000u) {
      actor->angle -= TRACEANGLE;
      if (exact - actor->angle < 0x80000000u)
        actor->angle = exact;
    } else {
      actor->angle += TRACEANGLE;
      if (exact - actor->angle > 0x80000000u)
        actor->angle = exact;
    }
  }
  unsigned an = actor->angle >> ANGLETOFINESHIFT;
  actor->momx = FixedMul(actor->info->speed, finecosine[an]);
  actor->momy = FixedMul(actor->info->speed, finesine[an]);

  // Climb or sink toward the target's chest; a patched speed of 0 flies one tic.
  fixed_t dist = P_AproxDistance(dest->x - actor->x, dest->y - actor->y);
  dist = actor->info->speed ? safe_div(dist, actor->info->speed) : 1;
  if (dist < 1)
    dist = 1;
  fixed_t slope = (dest->z + 40 * FRACUNIT - actor->z) / dist;
  if (slope < actor->momz)
    actor->momz -= FRACUNIT / 8;
  else
    actor->momz += FRACUNIT / 8;
}

void A_SkelWhoosh(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  S_StartSound(actor, sfx_skeswg);
}

void A_SkelFist(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  if (P_CheckMeleeRange(actor)) {
    int damage = (P_Random(pr_skelfist) % 10 + 1) * 6;
    S_StartSound(actor, sfx_skepch);
    P_DamageMobj(actor->target, actor, actor, damage);
  }
}

void A_FatRaise(mobj_t *actor)
{
  A_FaceTarget(actor);
  S_StartSound(actor, sfx_manatk);
}

// A mancubus shot turned off its aim.
static void turn_missile(mobj_t *mo, angle_t turn)
{
  mo->angle += turn;
  unsigned an = mo->angle >> ANGLETOFINESHIFT;
  mo->momx = FixedMul(mo->info->speed, finecosine[an]);
  mo->momy = FixedMul(mo->info->speed, finesine[an]);
}

void A_FatAttack1(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  actor->angle += FATSPREAD;
  P_SpawnMissile(actor, actor->target, MT_FATSHOT);
  turn_missile(P_SpawnMissile(actor, actor->target, MT_FATSHOT), FATSPREAD);
}

void A_FatAttack2(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  actor->angle -= FATSPREAD;
  P_SpawnMissile(actor, actor->target, MT_FATSHOT);
  turn_missile(P_SpawnMissile(actor, actor->target, MT_FATSHOT), 0u - FATSPREAD * 2);
}

void A_FatAttack3(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  turn_missile(P_SpawnMissile(actor, actor->target, MT_FATSHOT), 0u - FATSPREAD / 2);
  turn_missile(P_SpawnMissile(actor, actor->target, MT_FATSHOT), FATSPREAD / 2);
}

// ---------------------------------------------------------------------------
// 8. Arch-vile, lost souls and pain elemental
// ---------------------------------------------------------------------------

static mobj_t *vileobj;
static mobj_t *corpsehit;
static fixed_t viletryx, viletryy;

static vboolean PIT_VileCheck(mobj_t *thing)
{
  if (!(thing->flags & MF_CORPSE))
    return vtrue;
  if (thing->tics != -1)
    return vtrue;  // still falling
  if (thing->info->raisestate == S_NULL)
    return vtrue;

  fixed_t maxdist = thing->info->radius + mobjinfo[MT_VILE].radius;
  if (D_abs(thing->x - viletryx) > maxdist || D_abs(thing->y - viletryy) > maxdist)
    return vtrue;

  corpsehit = thing;
  corpsehit->momx = corpsehit->momy = 0;
  vboolean check;
  if (comp[comp_vile]) {
    // The old check, a quarter of the height too short: raised corpses may
    // stand in walls and ceilings.
    corpsehit->height <<= 2;
    check = P_CheckPosition(corpsehit, corpsehit->x, corpsehit->y);
    corpsehit->height >>= 2;
  } else {
    fixed_t height = corpsehit->height, radius = corpsehit->radius;
    uint64_t flags = corpsehit->flags;
    corpsehit->height = corpsehit->info->height;
    corpsehit->radius = corpsehit->info->radius;
    corpsehit->flags |= MF_SOLID;
    check = P_CheckPosition(corpsehit, corpsehit->x, corpsehit->y);
    corpsehit->height = height;
    corpsehit->radius = radius;
    corpsehit->flags = flags;
  }
  return !check;
}

static void raise_corpse(mobj_t *actor, mobj_t *corpse)
{
  // Face the corpse for the spell, then turn back to the target.
  mobj_t *temp = actor->target;
  actor->target = corpse;
  A_FaceTarget(actor);
  actor->target = temp;

  P_SetMobjState(actor, S_VILE_HEAL1);
  S_StartSound(corpse, sfx_slop);
  mobjinfo_t *info = corpse->info;
  P_SetMobjState(corpse, (statenum_t)info->raisestate);
  if (comp[comp_vile]) {
    corpse->height <<= 2;
  } else {
    corpse->height = info->height;
    corpse->radius = info->radius;
  }
  // It comes back on the arch-vile's side.
  corpse->flags = (info->flags & ~MF_FRIEND) | (actor->flags & MF_FRIEND);
  corpse->flags |= MF_RESURRECTED;
  if ((corpse->flags & (MF_COUNTKILL | MF_FRIEND)) == MF_COUNTKILL)
    totallive++;
  corpse->health = info->spawnhealth;
  P_SetTarget(&corpse->target, NULL);
  if (jov_features()) {
    P_SetTarget(&corpse->lastenemy, NULL);
    corpse->flags &= ~MF_JUSTHIT;
  }
  P_UpdateThinker(&corpse->thinker);
}

void A_VileChase(mobj_t *actor)
{
  int dir = chase_dir(actor);
  if (dir != DI_NODIR) {
    // Corpses about the spot of its next step.
    viletryx = actor->x + actor->info->speed * xspeed[dir];
    viletryy = actor->y + actor->info->speed * yspeed[dir];
    int xl = P_GetSafeBlockX(viletryx - bmaporgx - MAXRADIUS * 2);
    int xh = P_GetSafeBlockX(viletryx - bmaporgx + MAXRADIUS * 2);
    int yl = P_GetSafeBlockY(viletryy - bmaporgy - MAXRADIUS * 2);
    int yh = P_GetSafeBlockY(viletryy - bmaporgy + MAXRADIUS * 2);
    vileobj = actor;
    for (int bx = xl; bx <= xh; bx++) {
      for (int by = yl; by <= yh; by++) {
        if (!P_BlockThingsIterator(bx, by, PIT_VileCheck)) {
          raise_corpse(actor, corpsehit);
          return;
        }
      }
    }
  }
  A_Chase(actor);
}

void A_VileStart(mobj_t *actor)
{
  S_StartSound(actor, sfx_vilatk);
}

// The fire stays in front of its victim while the arch-vile sees it.
void A_Fire(mobj_t *actor)
{
  mobj_t *dest = actor->tracer;
  if (!dest)
    return;
  // A vile that is gone sees nothing (the placeholder stands nowhere).
  if (!P_CheckSight(P_SubstNullMobj(actor->target), dest))
    return;
  unsigned an = dest->angle >> ANGLETOFINESHIFT;
  P_UnsetThingPosition(actor);
  actor->x = dest->x + FixedMul(24 * FRACUNIT, finecosine[an]);
  actor->y = dest->y + FixedMul(24 * FRACUNIT, finesine[an]);
  actor->z = dest->z;
  P_SetThingPosition(actor);
}

void A_StartFire(mobj_t *actor)
{
  S_StartSound(actor, sfx_flamst);
  A_Fire(actor);
}

void A_FireCrackle(mobj_t *actor)
{
  S_StartSound(actor, sfx_flame);
  A_Fire(actor);
}

void A_VileTarget(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  // The older engines put the fire at (x, x) before it moves to the victim.
  mobj_t *fog = P_SpawnMobj(actor->target->x,
                            compatibility_level < parnix_1_compatibility ? actor->target->x
                                                                         : actor->target->y,
                            actor->target->z, MT_FIRE);
  P_SetTarget(&actor->tracer, fog);
  P_SetTarget(&fog->target, actor);
  P_SetTarget(&fog->tracer, actor->target);
  A_Fire(fog);
}

void A_VileAttack(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  if (!P_CheckSight(actor, actor->target))
    return;

  S_StartSound(actor, sfx_barexp);
  P_DamageMobj(actor->target, actor, actor, 20);
  // Thrown up by 1000 units over its mass; a patched mass of 0 weighs as 1.
  int mass = actor->target->info->mass ? actor->target->info->mass : 1;
  actor->target->momz = safe_div(1000 * FRACUNIT, mass);

  mobj_t *fire = actor->tracer;
  if (!fire)
    return;
  // The blast goes off between the vile and its victim.
  unsigned an = actor->angle >> ANGLETOFINESHIFT;
  fire->x = actor->target->x - FixedMul(24 * FRACUNIT, finecosine[an]);
  fire->y = actor->target->y - FixedMul(24 * FRACUNIT, finesine[an]);
  P_RadiusAttack(fire, actor, 70);
}

void A_SkullAttack(mobj_t *actor)
{
  if (!actor->target)
    return;
  mobj_t *dest = actor->target;
  actor->flags |= MF_SKULLFLY;
  if (actor->info->attacksound)
    S_StartSound(actor, actor->info->attacksound);
  A_FaceTarget(actor);
  unsigned an = actor->angle >> ANGLETOFINESHIFT;
  actor->momx = FixedMul(SKULLSPEED, finecosine[an]);
  actor->momy = FixedMul(SKULLSPEED, finesine[an]);
  int dist = P_AproxDistance(dest->x - actor->x, dest->y - actor->y) / SKULLSPEED;
  if (dist < 1)
    dist = 1;
  actor->momz = (dest->z + (dest->height >> 1) - actor->z) / dist;
}

void A_BetaSkullAttack(mobj_t *actor)
{
  if (!jov_features())
    return;
  if (!actor->target || actor->target->type == MT_SKULL)
    return;
  if (actor->info->attacksound)
    S_StartSound(actor, actor->info->attacksound);
  A_FaceTarget(actor);
  int damage = (P_Random(pr_skullfly) % 8 + 1) * actor->info->damage;
  P_DamageMobj(actor->target, actor, actor, damage);
}

void A_Stop(mobj_t *actor)
{
  if (!jov_features())
    return;
  actor->momx = actor->momy = actor->momz = 0;
}

void A_PainShootSkull(mobj_t *actor, angle_t angle)
{
  if (comp[comp_pain]) {
    // The old limit: no more than 20 lost souls, the dead ones counted.
    int count = 0;
    for (thinker_t *th = NULL; (th = P_NextThinker(th, th_all)) != NULL;)
      if (th->function == P_MobjThinker && ((mobj_t *)th)->type == MT_SKULL)
        count++;
    if (count > 20)
      return;
  }

  unsigned an = angle >> ANGLETOFINESHIFT;
  int prestep = 4 * FRACUNIT + 3 * (actor->info->radius + mobjinfo[MT_SKULL].radius) / 2;
  fixed_t x = actor->x + FixedMul(prestep, finecosine[an]);
  fixed_t y = actor->y + FixedMul(prestep, finesine[an]);
  fixed_t z = actor->z + 8 * FRACUNIT;

  mobj_t *newmobj;
  if (comp[comp_skull]) {
    newmobj = P_SpawnMobj(x, y, z, MT_SKULL);
  } else {
    // Never spat through a wall or a line that blocks it.
    if (Check_Sides(actor, x, y))
      return;
    newmobj = P_SpawnMobj(x, y, z, MT_SKULL);
    const sector_t *sec = newmobj->subsector->sector;
    if (newmobj->z > sec->ceilingheight - newmobj->height || newmobj->z < sec->floorheight) {
      P_DamageMobj(newmobj, actor, actor, 10000);  // out of its sector's room
      return;
    }
  }

  newmobj->flags = (newmobj->flags & ~MF_FRIEND) | (actor->flags & MF_FRIEND);
  P_UpdateThinker(&newmobj->thinker);

  if (!P_TryMove(newmobj, newmobj->x, newmobj->y, vfalse)) {
    P_DamageMobj(newmobj, actor, actor, 10000);  // stuck where it was spat
    return;
  }
  P_SetTarget(&newmobj->target, actor->target);
  A_SkullAttack(newmobj);
}

void A_PainAttack(mobj_t *actor)
{
  if (!actor->target)
    return;
  A_FaceTarget(actor);
  A_PainShootSkull(actor, actor->angle);
}

void A_PainDie(mobj_t *actor)
{
  A_Fall(actor);
  A_PainShootSkull(actor, actor->angle + ANG90);
  A_PainShootSkull(actor, actor->angle + ANG180);
  A_PainShootSkull(actor, actor->angle + ANG270);
}

// ---------------------------------------------------------------------------
// 9. Dying
// ---------------------------------------------------------------------------

void A_Scream(mobj_t *actor)
{
  play_cry(actor, actor->info->deathsound, sfx_podth1, sfx_bgdth1, pr_scream);
}

void A_XScream(mobj_t *actor)
{
  S_StartSound(actor, sfx_slop);
}

void A_Pain(mobj_t *actor)
{
  if (actor->info->painsound)
    S_StartSound(actor, actor->info->painsound);
}

void A_Fall(mobj_t *actor)
{
  // A corpse no longer blocks.
  actor->flags &= ~MF_SOLID;
}

void A_Explode(mobj_t *thing)
{
  P_RadiusAttack(thing, thing->target, 128);
}

void A_PlayerScream(mobj_t *mo)
{
  int sound = sfx_pldeth;
  if (gamemode != shareware && mo->health < -50)
    sound = sfx_pdiehi;  // the louder death of a gibbed player
  S_StartSound(mo, sound);
}

// The head of a player blown apart flies off and takes over the view. Only
// outside demos: the draws below are not part of any recording.
void A_SkullPop(mobj_t *actor)
{
  if (demorecording || demoplayback)
    return;

  S_StartSound(actor, I_GetSfxLumpNum(&S_sfx[sfx_gibdth]) < 0 ? sfx_pldeth : sfx_gibdth);
  actor->flags &= ~MF_SOLID;

  mobj_t *mo = P_SpawnMobj(actor->x, actor->y, actor->z + 48 * FRACUNIT, MT_GIBDTH);
  int r1 = P_Random(pr_misc);
  int r2 = P_Random(pr_misc);
  mo->momx = (r1 - r2) << 9;
  int r3 = P_Random(pr_misc);
  int r4 = P_Random(pr_misc);
  mo->momy = (r3 - r4) << 9;
  mo->momz = 2 * FRACUNIT + (P_Random(pr_misc) << 6);

  player_t *player = actor->player;
  actor->player = NULL;
  mo->player = player;
  mo->health = actor->health;
  mo->angle = actor->angle;
  mo->pitch = 0;
  if (player) {
    player->mo = mo;
    player->damagecount = 32;
  }
}

// ---------------------------------------------------------------------------
// 10. Bosses and the boss brain
// ---------------------------------------------------------------------------

brain_t brain;
mobj_t **braintargets;
int numbraintargets, numbraintargets_alloc;

// Whether another thing of the type still lives.
static bool another_alive(const mobj_t *mo)
{
  for (thinker_t *th = NULL; (th = P_NextThinker(th, th_all)) != NULL;) {
    if (th->function != P_MobjThinker)
      continue;
    const mobj_t *mo2 = (const mobj_t *)th;
    if (mo2 != mo && mo2->type == mo->type && mo2->health > 0)
      return true;
  }
  return false;
}

// Whether the death of this type on this level is one that ends it.
static bool boss_death_matters(const mobj_t *mo)
{
  if (gamemode == commercial)
    return gamemap == 7 && (mo->type == MT_FATSO || mo->type == MT_BABY);
  if (comp[comp_666] && gameepisode >= 1 && gameepisode <= 3)
    return gamemap == 8 && (mo->type != MT_BRUISER || gameepisode == 1);
  switch (gameepisode) {
  case 1:
    return gamemap == 8 && mo->type == MT_BRUISER;
  case 2:
    return gamemap == 8 && mo->type == MT_CYBORG;
  case 3:
    return gamemap == 8 && mo->type == MT_SPIDER;
  case 4:
    return (gamemap == 6 && mo->type == MT_CYBORG) || (gamemap == 8 && mo->type == MT_SPIDER);
  default:
    return gamemap == 8;
  }
}

void A_BossDeath(mobj_t *mo)
{
  if (!boss_death_matters(mo))
    return;

  // Victory needs a player alive.
  int i;
  for (i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i] && players[i].health > 0)
      break;
  if (i == MAXPLAYERS)
    return;

  if (another_alive(mo))
    return;

  line_t junk = {};
  if (gamemode == commercial) {
    if (mo->type == MT_FATSO) {
      junk.tag = 666;
      EV_DoFloor(&junk, lowerFloorToLowest);
      return;
    }
    if (mo->type == MT_BABY) {
      junk.tag = 667;
      EV_DoFloor(&junk, raiseToTexture);
      return;
    }
  } else if (gameepisode == 1) {
    junk.tag = 666;
    EV_DoFloor(&junk, lowerFloorToLowest);
    return;
  } else if (gameepisode == 4 && gamemap == 6) {
    junk.tag = 666;
    EV_DoDoor(&junk, blazeOpen);
    return;
  } else if (gameepisode == 4 && gamemap == 8) {
    junk.tag = 666;
    EV_DoFloor(&junk, lowerFloorToLowest);
    return;
  }
  G_ExitLevel();
}

void A_GorbDie(mobj_t *mo)
{
  A_Fall(mo);
  if (another_alive(mo))
    return;
  line_t junk = {};
  junk.tag = 666;
  EV_DoDoor(&junk, openDoor);
}

void P_SpawnBrainTargets(void)
{
  numbraintargets = 0;
  brain.targeton = 0;
  brain.easy = 0;
  for (thinker_t *th = NULL; (th = P_NextThinker(th, th_all)) != NULL;) {
    if (th->function != P_MobjThinker || ((mobj_t *)th)->type != MT_BOSSTARGET)
      continue;
    if (numbraintargets >= numbraintargets_alloc) {
      numbraintargets_alloc = numbraintargets_alloc ? numbraintargets_alloc * 2 : 32;
      braintargets = (mobj_t **)Z_Realloc(braintargets, numbraintargets_alloc * sizeof(*braintargets),
                                          PU_STATIC, NULL);
    }
    // Held like a target: a spot that a patched state removes stays where
    // it was for the spitter's aim instead of being freed under it.
    th->references++;
    braintargets[numbraintargets++] = (mobj_t *)th;
  }
}

void A_BrainAwake(mobj_t *)
{
  if (demo_compatible() && !turvel_comp[ZC_ZELL_BRAINAWAKE].state) {
    brain.targeton = 0;
    brain.easy = 0;
  }
  S_StartSound(NULL, sfx_bossit);
}

void A_BrainPain(mobj_t *)
{
  S_StartSound(NULL, sfx_bospn);
}

// One rocket of the brain's death, its height, rise and length drawn from
// the class in that order.
static void brain_explosion(fixed_t x, fixed_t y, pr_class_t cls)
{
  int z = 128 + P_Random(cls) * 2 * FRACUNIT;
  mobj_t *th = P_SpawnMobj(x, y, z, MT_ROCKET);
  th->momz = P_Random(cls) * 512;
  P_SetMobjState(th, S_BRAINEXPLODE1);
  th->tics -= P_Random(cls) & 7;
  if (th->tics < 1)
    th->tics = 1;
}

void A_BrainScream(mobj_t *mo)
{
  for (fixed_t x = mo->x - 196 * FRACUNIT; x < mo->x + 320 * FRACUNIT; x += FRACUNIT * 8)
    brain_explosion(x, mo->y - 320 * FRACUNIT, pr_brainscream);
  S_StartSound(NULL, sfx_bosdth);
}

void A_BrainExplode(mobj_t *mo)
{
  int t = P_Random(pr_brainexp);
  int u = P_Random(pr_brainexp);
  brain_explosion(mo->x + (t - u) * 2048, mo->y, pr_brainexp);
}

void A_BrainDie(mobj_t *)
{
  G_ExitLevel();
}

void A_BrainSpit(mobj_t *mo)
{
  if (!numbraintargets)
    return;

  brain.easy ^= 1;
  if (gameskill <= sk_easy && !brain.easy)
    return;

  // A spot index beyond the list (only from damaged saved data) starts over.
  if (brain.targeton < 0 || brain.targeton >= numbraintargets)
    brain.targeton = 0;
  mobj_t *targ = braintargets[brain.targeton++];
  brain.targeton %= numbraintargets;

  mobj_t *newmobj = P_SpawnMissile(mo, targ, MT_SPAWNSHOT);
  // The flight time below divides by these.
  if (!newmobj || !newmobj->state || newmobj->momy == 0 || newmobj->state->tics == 0)
    I_Error("A_BrainSpit: can't spawn brain missile (incorrect DEH)");

  P_SetTarget(&newmobj->target, targ);
  newmobj->reactiontime =
      (int16_t)safe_div(safe_div(targ->y - mo->y, newmobj->momy), newmobj->state->tics);
  newmobj->flags = (newmobj->flags & ~MF_FRIEND) | (mo->flags & MF_FRIEND);
  P_UpdateThinker(&newmobj->thinker);
  S_StartSound(NULL, sfx_bospit);
}

void A_SpawnSound(mobj_t *mo)
{
  S_StartSound(mo, sfx_boscub);
  A_SpawnFly(mo);
}

// The monster a cube brings: the first whose bound the draw out of 256 is
// below, the baron when it is below none.
static mobjtype_t spawnfly_type(int r)
{
  static const struct {
    int below;
    mobjtype_t type;
  } kinds[] = {{50, MT_TROOP},  {90, MT_SERGEANT}, {120, MT_SHADOWS}, {130, MT_PAIN},
               {160, MT_HEAD},  {162, MT_VILE},    {172, MT_UNDEAD},  {192, MT_BABY},
               {222, MT_FATSO}, {246, MT_KNIGHT}};
  for (const auto &k : kinds)
    if (r < k.below)
      return k.type;
  return MT_BRUISER;
}

void A_SpawnFly(mobj_t *mo)
{
  if (--mo->reactiontime)
    return;  // still flying

  mobj_t *targ = P_SubstNullMobj(mo->target);
  mobj_t *fog = P_SpawnMobj(targ->x, targ->y, targ->z, MT_SPAWNFIRE);
  S_StartSound(fog, sfx_telept);

  int r = P_Random(pr_spawnfly);
  mobj_t *newmobj = P_SpawnMobj(targ->x, targ->y, targ->z, spawnfly_type(r));
  newmobj->flags = (newmobj->flags & ~MF_FRIEND) | (mo->flags & MF_FRIEND);
  newmobj->flags |= MF_RESURRECTED;  // its kill counts apart from the level's
  P_UpdateThinker(&newmobj->thinker);
  if (P_LookForTargets(newmobj, vtrue))
    P_SetMobjState(newmobj, (statenum_t)newmobj->info->seestate);
  // Whatever stands on the spot is telefragged.
  P_TeleportMove(newmobj, newmobj->x, newmobj->y, vtrue);
  P_RemoveMobj(mo);
}

// ---------------------------------------------------------------------------
// 11. Parameterised actions
// ---------------------------------------------------------------------------

// The parameterised actions act from level 10 up, or at any level with the
// emulation switch on.
static bool codepointers_apply(void)
{
  return compatibility_level >= parnix_1_compatibility ||
         turvel_comp[ZC_APPLY_JOV_CODEPOINTERS_TO_ANY_COMPLEVEL].state;
}

// Degrees as an angle, in the unsigned arithmetic the patch format meant: a
// negative value is not the negative angle.
static angle_t degrees_to_angle(int32_t degrees)
{
  return (angle_t)(((uint64_t)(uint32_t)degrees << 32) / 360);
}

void A_Die(mobj_t *actor)
{
  if (!codepointers_apply())
    return;
  P_DamageMobj(actor, NULL, NULL, actor->health);
}

void A_Detonate(mobj_t *mo)
{
  if (!codepointers_apply())
    return;
  P_RadiusAttack(mo, mo->target, mo->info->damage);
}

#define MAX_MUSHROOM 1024  // a grid of 257 by 257 shots

void A_Mushroom(mobj_t *actor)
{
  int n = actor->info->damage;
  bool params = compatibility_level == jov_compatibility &&
                !turvel_comp[ZC_DO_NOT_USE_MISC12_FRAME_PARAMETERS_IN_A_MUSHROOM].state &&
                actor->state;
  fixed_t misc1 = params && actor->state->misc1 ? actor->state->misc1 : FRACUNIT * 4;
  fixed_t misc2 = params && actor->state->misc2 ? actor->state->misc2 : FRACUNIT / 2;

  if (!codepointers_apply())
    return;

  A_Explode(actor);
  // A cloud of fireballs aimed all about and high. A patched damage beyond
  // MAX_MUSHROOM makes it no wider: without a bound the grid grows with the
  // square of the damage, past any memory, and never ends near the limit.
  if (n > MAX_MUSHROOM)
    n = MAX_MUSHROOM;
  for (int i = -n; i <= n; i += 8) {
    for (int j = -n; j <= n; j += 8) {
      mobj_t target = *actor;
      target.x += i << FRACBITS;
      target.y += j << FRACBITS;
      target.z += P_AproxDistance(i, j) * misc1;
      mobj_t *mo = P_SpawnMissile(actor, &target, MT_FATSHOT);
      mo->momx = FixedMul(mo->momx, misc2);
      mo->momy = FixedMul(mo->momy, misc2);
      mo->momz = FixedMul(mo->momz, misc2);
      mo->flags &= ~MF_NOGRAVITY;  // the debris falls
    }
  }
}

void A_Spawn(mobj_t *mo)
{
  if (!codepointers_apply())
    return;
  // Types are 0 to NUMMOBJTYPES - 1, given plus one; other values spawn nothing.
  int32_t type = mo->state->misc1;
  if (type < 1 || type > NUMMOBJTYPES)
    return;
  mobj_t *newmobj = P_SpawnMobj(mo->x, mo->y, (fixed_t)((uint32_t)mo->state->misc2 << FRACBITS) + mo->z,
                                (mobjtype_t)(type - 1));
  if (compatibility_level == jov_compatibility &&
      !turvel_comp[ZC_DO_NOT_INHERIT_FRIENDLYNESS_FLAG_ON_SPAWN].state)
    newmobj->flags = (newmobj->flags & ~MF_FRIEND) | (mo->flags & MF_FRIEND);
}

void A_Turn(mobj_t *mo)
{
  if (!codepointers_apply())
    return;
  mo->angle += degrees_to_angle(mo->state->misc1);
}

void A_Face(mobj_t *mo)
{
  if (!codepointers_apply())
    return;
  mo->angle = degrees_to_angle(mo->state->misc1);
}

void A_Scratch(mobj_t *mo)
{
  if (!codepointers_apply())
    return;
  if (!mo->target)
    return;
  state_t *st = mo->state;
  A_FaceTarget(mo);
  if (!P_CheckMeleeRange(mo))
    return;
  if (st->misc2)
    S_StartSound(mo, st->misc2);
  P_DamageMobj(mo->target, mo, mo, st->misc1);
}

void A_PlaySound(mobj_t *mo)
{
  if (!codepointers_apply())
    return;
  S_StartSound(mo->state->misc2 ? NULL : mo, mo->state->misc1);
}

void A_RandomJump(mobj_t *mo)
{
  if (!codepointers_apply())
    return;
  // The draw is made whatever the chance; a state outside the table is no jump.
  state_t *st = mo->state;
  if (P_Random(pr_randomjump) < st->misc2 && (uint32_t)st->misc1 < NUMSTATES)
    P_SetMobjState(mo, (statenum_t)st->misc1);
}

void A_LineEffect(mobj_t *mo)
{
  static line_t junk;

  if (!codepointers_apply())
    return;
  if (!numlines)
    return;
  junk = lines[0];
  // The state that called it, even if the special changes the thing's state.
  state_t *st = mo->state;
  if (!st->misc1)
    return;

  // A player for the special's checks; it is in no slot of players[].
  player_t player = {};
  player.health = 100;
  player_t *oldplayer = mo->player;
  mo->player = &player;
  junk.special = (short)st->misc1;
  junk.tag = (short)st->misc2;
  if (!P_UseSpecialLine(mo, &junk, 0))
    P_CrossSpecialLine(&junk, 0, mo);
  // A once-only special clears itself: the state does nothing more.
  st->misc1 = junk.special;
  mo->player = oldplayer;
}

// ---------------------------------------------------------------------------
// 12. The super shotgun's sounds
// ---------------------------------------------------------------------------

void A_OpenShotgun2(player_t *player, pspdef_t *)
{
  S_StartSound(player->mo, sfx_dbopn);
}

void A_LoadShotgun2(player_t *player, pspdef_t *)
{
  S_StartSound(player->mo, sfx_dbload);
}

void A_CloseShotgun2(player_t *player, pspdef_t *psp)
{
  S_StartSound(player->mo, sfx_dbcls);
  A_ReFire(player, psp);
}
