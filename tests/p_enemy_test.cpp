// Monsters on generated maps, tic by tic: noise through open lines, one
// sound-blocking line but not two nor a closed door; deaf monsters that wake
// only on sight; melee range by level; no attack right after an attack; the
// shotgun guard's pellets on one aim; the revenant missile's turns; the
// missile range by type and distance; the threshold's end with its target;
// the axis order of a new chase direction; friends and enemies fighting,
// and the order of the class rings the searches leave; how many players one
// look checks; the arch-vile's raise with and without comp_vile and its
// fire; the pain elemental's spit limit and its souls in walls; the boss
// deaths that end a level or move its tagged floors; the boss brain, and the
// fight command's brain room; monsters opening doors; the parameterised
// actions' level gate and parameters, the line effect once for its state;
// the chains of the built-in tables; and the engine on a sample map whose
// monsters find the idle player.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "d_player.h"
#include "fight_support.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "level_support.h"
#include "m_random.h"
#include "p_attack.h"
#include "p_enemy.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_setup.h"
#include "p_tick.h"
#include "r_main.h"
#include "run_until.h"
#include "sim_support.h"
#include "tables.h"
#include "test_support.h"

namespace {

// Rooms in a row west to east, 256 units each: the player's (A), B behind a
// sound-blocking line with a pillar that hides its far side from A, C behind
// a second such line; north of A, a closed door and a room E behind it.
const char *const kRooms =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 256,256\n"
    "sector ceil=128\n"
    "  rect 256,0 512,256\n"
    "  holerect 320,96 352,160\n"
    "sector ceil=128\n"
    "  rect 512,0 768,256\n"
    "sector ceil=0\n"
    "  rect 96,256 160,272\n"
    "sector ceil=128\n"
    "  rect 0,272 256,528\n"
    "line 256,0 256,256 flags=blocksound\n"
    "line 512,0 512,256 flags=blocksound\n"
    "thing 1 128,128 angle=180\n"
    "thing 3001 450,112 angle=0\n"
    "thing 3001 450,144 angle=0 flags=ambush\n"
    "thing 3001 700,128 angle=0\n"
    "thing 3001 128,450 angle=90\n";

mobj_t *Spawn(mobjtype_t type, int x, int y, angle_t angle = 0)
{
  mobj_t *mo = SimSpawn(type, x, y);
  mo->angle = angle;
  return mo;
}

bool InChain(const mobj_t *mo, statenum_t first)
{
  // Whether the state is one of the chain from first (followed for a while).
  statenum_t st = first;
  for (int i = 0; i < 64 && st != S_NULL; i++, st = states[st].nextstate)
    if (mo->state == &states[st])
      return true;
  return false;
}

bool Awake(const mobj_t *mo)
{
  return mo->state != &states[mo->info->spawnstate] &&
         mo->state != &states[states[mo->info->spawnstate].nextstate];
}

void Kill(mobj_t *mo)
{
  P_MapStart();
  P_DamageMobj(mo, NULL, NULL, 10000);
  P_MapEnd();
}

// The next game random number of any class will be `value` (above level 6,
// without demo insurance, where every class shares one seed).
void NextRandom(int value)
{
  demo_insurance = 0;
  rng.seed[pr_all_in_one] = (uint32_t)value << 20;
}

// ---------------------------------------------------------------------------
// Noise and waking
// ---------------------------------------------------------------------------

TEST(Noise, AShotIsHeardThroughOneSoundBlockingLineButNotTwoNorAClosedDoor)
{
  SimStart(kRooms, best_compatibility);
  SimPlayer()->cheats |= CF_GODMODE;
  SimReadyWeapon(wp_pistol);
  std::vector<mobj_t *> imps = SimFind(MT_TROOP);
  ASSERT_EQ(imps.size(), 4u);
  SimTics(15, SimCmd(0));
  for (mobj_t *imp : imps)
    ASSERT_FALSE(Awake(imp)) << "nobody heard anything yet";

  SimTic(SimCmd(0, 0, 0, BT_ATTACK));
  const sector_t *a = SimBody()->subsector->sector;
  EXPECT_EQ(a->soundtarget, SimBody());
  EXPECT_EQ(a->soundtraversed, 1);
  const sector_t *b = imps[0]->subsector->sector;
  EXPECT_EQ(b->soundtarget, SimBody());
  EXPECT_EQ(b->soundtraversed, 2);
  EXPECT_EQ(imps[2]->subsector->sector->soundtarget, nullptr);  // behind the second line
  EXPECT_EQ(imps[3]->subsector->sector->soundtarget, nullptr);  // behind the closed door

  SimTics(25, SimCmd(0));
  EXPECT_TRUE(Awake(imps[0]));
  // The deaf one took the target but waits until it sees it.
  EXPECT_FALSE(Awake(imps[1]));
  EXPECT_EQ(imps[1]->target, SimBody());
  EXPECT_FALSE(Awake(imps[2]));
  EXPECT_FALSE(Awake(imps[3]));

  P_MapStart();
  P_TeleportMove(SimBody(), Units(400), Units(220), vfalse);
  P_MapEnd();
  SimTics(25, SimCmd(0));
  EXPECT_TRUE(Awake(imps[1]));
}

TEST(Noise, APlayerNobodyTargetsMakesNoNoise)
{
  SimStart(kRooms, best_compatibility);
  SimReadyWeapon(wp_pistol);
  SimPlayer()->cheats |= CF_NOTARGET;
  SimTics(2, SimCmd(0, 0, 0, BT_ATTACK));
  for (int i = 0; i < numsectors; i++)
    EXPECT_EQ(sectors[i].soundtarget, nullptr) << i;
}

// ---------------------------------------------------------------------------
// Range checks
// ---------------------------------------------------------------------------

TEST(Melee, TheRangeIsFlatAtTheFirstLevelAndGrowsWithTheTargetAbove)
{
  // The player's radius is 16: above level 0 the range is 44 + 16 = 60.
  struct {
    int level, distance;
    bool in_range;
  } cases[] = {{0, 58, true},  {0, 62, true},  {0, 64, false},
               {17, 58, true}, {17, 62, false}, {17, 64, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.distance);
    SimStart(kSimRoom, c.level);
    mobj_t *imp = Spawn(MT_TROOP, 512 + c.distance, 512);
    P_SetTarget(&imp->target, SimBody());
    EXPECT_EQ(P_CheckMeleeRange(imp) != 0, c.in_range);
  }

  // Two friends never strike each other.
  SimStart(kSimRoom, best_compatibility);
  mobj_t *a = Spawn(MT_TROOP, 600, 512);
  mobj_t *b = Spawn(MT_TROOP, 640, 512);
  a->flags |= MF_FRIEND;
  b->flags |= MF_FRIEND;
  P_SetTarget(&a->target, b);
  EXPECT_FALSE(P_CheckMeleeRange(a));
  b->flags &= ~MF_FRIEND;
  EXPECT_TRUE(P_CheckMeleeRange(a));
}

// Whether a monster fires from a distance: the distance less 64 units, less
// 128 more without a melee attack, in whole units; halved for the revenant,
// the cyberdemon, the spider and the lost soul; at most 200, 160 for the
// cyberdemon; then a random number below it says no. Each row pins the
// distance with the numbers just below it and at it; 0 marks one it never
// fires from.
TEST(Missile, TheRangeByTypeAndDistance)
{
  struct {
    mobjtype_t type;
    int distance, dist;
  } cases[] = {
      {MT_TROOP, 200, 136},   {MT_TROOP, 300, 200},   {MT_POSSESSED, 300, 108},
      {MT_CYBORG, 400, 104},  {MT_CYBORG, 514, 160},  {MT_CYBORG, 1000, 160},
      {MT_SPIDER, 400, 104},  {MT_SKULL, 400, 104},   {MT_UNDEAD, 259, 0},
      {MT_UNDEAD, 260, 98},   {MT_UNDEAD, 500, 200},  {MT_VILE, 1000, 200},
      {MT_VILE, 1100, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(mobjinfo[c.type].vornednum);
    SCOPED_TRACE(c.distance);
    SimStart(kSimHall, best_compatibility);  // the player at (64, 128)
    mobj_t *mo = Spawn(c.type, 64 + c.distance, 128, ANG180);
    P_SetTarget(&mo->target, SimBody());
    mo->reactiontime = 0;
    for (int r : {c.dist - 1, c.dist}) {
      if (r < 0)
        r = 255;
      NextRandom(r);
      EXPECT_EQ(P_CheckMissileRange(mo) != 0, c.dist && r == c.dist) << "random " << r;
    }
  }
}

// A zombieman hunting the god-mode player: after each attack the next chase
// step does not attack; below nightmare it picks a new direction, on
// nightmare it neither turns nor steps.
TEST(Chase, NoAttackRightAfterAnAttack)
{
  for (int skill : {(int)sk_medium, (int)sk_nightmare}) {
    SCOPED_TRACE(skill);
    SimStart(kSimRoom, best_compatibility);
    gameskill = skill;
    SimPlayer()->cheats |= CF_GODMODE;
    mobj_t *zombie = Spawn(MT_POSSESSED, 800, 512, ANG180);
    int attacks = 0, checked = 0;
    bool after_attack = false;
    for (int tic = 0; tic < 700; tic++) {
      const state_t *before = zombie->state;
      fixed_t x = zombie->x, y = zombie->y;
      int dir = zombie->movedir;
      SimTic(SimCmd(0));
      if (zombie->state == before)
        continue;
      if (zombie->state == &states[S_POSS_ATK1]) {
        EXPECT_FALSE(after_attack) << "tic " << tic;
        EXPECT_TRUE(zombie->flags & MF_JUSTATTACKED);
        attacks++;
        after_attack = true;
      } else if (after_attack && InChain(zombie, S_POSS_RUN1)) {
        // The first chase step after the attack.
        EXPECT_FALSE(zombie->flags & MF_JUSTATTACKED);
        if (skill == sk_nightmare) {
          EXPECT_EQ(zombie->movedir, dir);
          EXPECT_EQ(zombie->x, x);
          EXPECT_EQ(zombie->y, y);
        }
        after_attack = false;
        checked++;
      }
    }
    EXPECT_GE(attacks, 3);
    EXPECT_GE(checked, 3);
  }
}

// A chasing monster's threshold runs down by one a step; above the first
// level it ends at once when the target has died. (The target keeps
// MF_SHOOTABLE here, so that the chase goes on with it rather than looking
// about and falling asleep, which starts the threshold afresh.)
TEST(Chase, TheThresholdEndsWithItsTargetButAtTheFirstLevel)
{
  struct {
    int level;
    bool alive;
    int after;
  } cases[] = {{0, false, 4}, {1, false, 0}, {17, false, 0}, {0, true, 4}, {17, true, 4}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.alive);
    SimStart(kSimRoom, c.level);
    SimPlayer()->cheats |= CF_NOTARGET;
    mobj_t *imp = Spawn(MT_TROOP, 800, 512, ANG180);
    mobj_t *target = Spawn(MT_POSSESSED, 700, 700);
    if (!c.alive)
      target->health = 0;
    P_SetTarget(&imp->target, target);
    imp->threshold = 5;
    P_MapStart();
    A_Chase(imp);
    P_MapEnd();
    EXPECT_EQ(imp->threshold, c.after);
  }
}

// A new chase direction toward a target up and to the right whose diagonal
// is the way back: the axes are tried in turn, the x axis first only when
// it is at least as long as the y axis and the random number is at most 200.
TEST(Chase, TheXAxisFirstWhenAtLeastAsLongAndTheRandomNumberAtMost200)
{
  struct {
    int dx, dy, random;
    dirtype_t first;
  } cases[] = {{100, 50, 200, DI_EAST}, {100, 50, 201, DI_NORTH}, {50, 100, 0, DI_NORTH},
               {100, 100, 0, DI_EAST},  {100, 100, 201, DI_NORTH}, {50, 100, 201, DI_NORTH}};
  for (int level : {10, 17})
    for (auto c : cases) {
      SCOPED_TRACE(level);
      SCOPED_TRACE(c.dx);
      SCOPED_TRACE(c.dy);
      SCOPED_TRACE(c.random);
      SimStart(kSimHall, level);
      SimPlayer()->cheats |= CF_NOTARGET;
      mobj_t *zombie = Spawn(MT_POSSESSED, 1000, 100);
      P_SetTarget(&zombie->target, Spawn(MT_POSSESSED, 1000 + c.dx, 100 + c.dy));
      zombie->movedir = DI_SOUTHWEST;
      NextRandom(c.random);
      P_MapStart();
      P_NewChaseDir(zombie);
      P_MapEnd();
      EXPECT_EQ(zombie->movedir, c.first);
    }
}

TEST(Attacks, AShotgunGuardsPelletsShareOneAimEachWithItsOwnSpreadAndDamage)
{
  // Against a shadow the facing wavers: two more draws of its own class.
  for (bool shadow : {false, true}) {
    SimStart(kSimRoom, best_compatibility);
    demo_insurance = 1;
    SimPlayer()->cheats |= CF_GODMODE;
    mobj_t *guard = Spawn(MT_SHOTGUY, 700, 512);
    P_SetTarget(&guard->target, SimBody());
    if (shadow)
      SimBody()->flags |= MF_SHADOW;
    uint32_t spos = rng.seed[pr_sposattack], face = rng.seed[pr_facetarget];
    P_MapStart();
    A_SPosAttack(guard);
    P_MapEnd();
    EXPECT_EQ(SimDrawsSince(pr_sposattack, spos), 9);
    EXPECT_EQ(SimDrawsSince(pr_facetarget, face), shadow ? 2 : 0);
  }
}

// The homing missile turns toward its tracer only on every fourth world
// tic, and by 0x0C000000 at most. Its two states call the turn every second
// tic, so a missile launched on an even world tic never turns at all.
TEST(Attacks, ARevenantMissileTurnsEveryFourthWorldTicAndAtMostItsLimit)
{
  for (int parity : {1, 0}) {
    SCOPED_TRACE(parity);
    SimStart(kSimRoom, best_compatibility);
    SimPlayer()->cheats |= CF_GODMODE | CF_NOTARGET;
    mobj_t *target = Spawn(MT_TROOP, 300, 900);
    while (((gametic - basetic) & 1) != parity)
      SimTic(SimCmd(0));
    P_MapStart();
    mobj_t *mo = P_SpawnMobj(Units(300), Units(200), Units(20), MT_TRACER);
    P_MapEnd();
    mo->angle = 0;
    mo->momx = mo->info->speed;
    P_SetTarget(&mo->tracer, target);
    angle_t last = mo->angle;
    int turns = 0;
    for (int tic = 0; tic < 24; tic++) {
      int world = gametic - basetic;
      SimTic(SimCmd(0));
      int32_t turn = (int32_t)(mo->angle - last);
      last = mo->angle;
      if (turn) {
        EXPECT_EQ(world & 3, 0) << "tic " << tic;
        EXPECT_GT(turn, 0);
        EXPECT_LE(turn, 0x0C000000);
        turns++;
      }
    }
    EXPECT_EQ(turns, parity ? 6 : 0);
  }
}

// ---------------------------------------------------------------------------
// Targets: friends and enemies
// ---------------------------------------------------------------------------

TEST(Targets, FriendsAndEnemiesFightEachOtherAndTheFindGoesToTheTailOfItsRing)
{
  SimStart(kSimRoom, best_compatibility);
  SimPlayer()->cheats |= CF_GODMODE | CF_NOTARGET;
  mobj_t *friend_imp = Spawn(MT_TROOP, 300, 300);
  friend_imp->flags |= MF_FRIEND;
  P_UpdateThinker(&friend_imp->thinker);
  mobj_t *e1 = Spawn(MT_POSSESSED, 700, 300, ANG180);
  mobj_t *e2 = Spawn(MT_POSSESSED, 700, 1000, ANG180);  // beyond the block rings
  ASSERT_EQ(thinkerclasscap[th_enemies].cnext, &e1->thinker);

  // The friend looks about, finds the nearer enemy in the class ring, and
  // that one goes to the tail.
  friend_imp->angle = 0;
  P_MapStart();
  ASSERT_TRUE(P_LookForTargets(friend_imp, vtrue));
  P_MapEnd();
  EXPECT_EQ(friend_imp->target, e1);
  EXPECT_EQ(thinkerclasscap[th_enemies].cprev, &e1->thinker);
  EXPECT_EQ(thinkerclasscap[th_enemies].cnext, &e2->thinker);

  // In play they fight it out.
  SimTics(600, SimCmd(0));
  EXPECT_TRUE(e1->health <= 0 || e2->health <= 0 || friend_imp->health <= 0);
  EXPECT_TRUE(e1->target == friend_imp || e2->target == friend_imp);
}

// The second pass of a friend's player search takes a player it cannot see.
TEST(Targets, AFriendGoesBackToAPlayerItCannotSee)
{
  SimStart(kSimRoom, best_compatibility);
  mobj_t *friend_imp = Spawn(MT_TROOP, 900, 900, 0);  // facing away, far off
  friend_imp->flags |= MF_FRIEND;
  P_UpdateThinker(&friend_imp->thinker);
  P_MapStart();
  EXPECT_TRUE(P_LookForPlayers(friend_imp, vfalse));
  P_MapEnd();
  EXPECT_EQ(friend_imp->target, SimBody());
}

// Four players stand behind a monster: one look checks two of them, or three
// at levels 7 to 10 where monsters remember their enemies.
TEST(Targets, OneLookChecksTwoPlayersOrThreeWhereMonstersRemember)
{
  static const char *kFour =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256\n"
      "  rect 0,0 1024,1024\n"
      "thing 1 100,100 angle=0\n"
      "thing 2 100,300 angle=0\n"
      "thing 3 100,500 angle=0\n"
      "thing 4 100,700 angle=0\n";
  struct {
    int level, remember, advance;
  } cases[] = {{17, 1, 2}, {9, 1, 3}, {9, 0, 2}, {3, 1, 2}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.remember);
    SimStart(kFour, c.level);
    for (int i = 1; i < MAXPLAYERS; i++)
      playeringame[i] = vtrue;
    G_InitNew(sk_medium, 1, 1);
    for (int i = 0; i < MAXPLAYERS; i++)
      ASSERT_TRUE(players[i].mo);
    monsters_remember = c.remember;
    mobj_t *imp = Spawn(MT_TROOP, 900, 400, 0);  // its back to them all
    imp->lastlook = 1;
    P_MapStart();
    EXPECT_FALSE(P_LookForPlayers(imp, vfalse));
    P_MapEnd();
    EXPECT_EQ(imp->lastlook, (1 + c.advance) & 3);
    EXPECT_EQ(imp->target, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Arch-vile, lost souls and pain elemental
// ---------------------------------------------------------------------------

// A dead imp east of an arch-vile about to step east; the corpse may have
// been crushed to gibs (no height) or have a live imp standing over it.
TEST(Vile, ARaiseRestoresTheCorpseOrWithCompVileLeavesAGhost)
{
  struct {
    bool comp_vile, crushed, blocked, raised;
    fixed_t height;
  } cases[] = {
      {false, false, false, true, 56 * FRACUNIT},
      {false, true, false, true, 56 * FRACUNIT},
      {false, false, true, false, 0},
      {true, false, false, true, 56 * FRACUNIT},
      {true, true, false, true, 0},  // the ghost
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.comp_vile);
    SCOPED_TRACE(c.crushed);
    SCOPED_TRACE(c.blocked);
    SimStart(kSimRoom, best_compatibility);
    SimPlayer()->cheats |= CF_NOTARGET;  // the vile sleeps until it is called
    comp[comp_vile] = c.comp_vile;
    mobj_t *vile = Spawn(MT_VILE, 300, 512, 0);
    mobj_t *imp = Spawn(MT_TROOP, 340, 512);
    Kill(imp);
    SimTics(80, SimCmd(0));
    ASSERT_EQ(imp->tics, -1);
    if (c.crushed)
      imp->height = imp->radius = 0;
    if (c.blocked)
      Spawn(MT_TROOP, 345, 512);
    int live = totallive;
    vile->movedir = DI_EAST;
    P_MapStart();
    A_VileChase(vile);
    P_MapEnd();
    EXPECT_EQ(InChain(imp, (statenum_t)imp->info->raisestate), c.raised);
    if (!c.raised)
      continue;
    EXPECT_EQ(vile->state, &states[S_VILE_HEAL1]);
    EXPECT_EQ(imp->height, c.height);
    EXPECT_EQ(imp->health, imp->info->spawnhealth);
    EXPECT_TRUE(imp->flags & MF_RESURRECTED);
    EXPECT_TRUE(imp->flags & MF_SHOOTABLE);
    EXPECT_EQ(totallive, live + 1);
    EXPECT_EQ(thinkerclasscap[th_enemies].cprev, &imp->thinker);
  }
}

// Below level 10 the fire is spawned at (x, x) of its victim; the vile
// behind the pillar does not see the player, so the fire stays there.
TEST(Vile, ItsFireStartsAtTheVictimsXXBelowLevel10)
{
  for (int level : {9, 10}) {
    SCOPED_TRACE(level);
    SimStart(kRooms, level);
    P_MapStart();
    P_TeleportMove(SimBody(), Units(100), Units(150), vfalse);
    P_MapEnd();
    mobj_t *vile = Spawn(MT_VILE, 450, 128);
    P_SetTarget(&vile->target, SimBody());
    P_MapStart();
    A_VileTarget(vile);
    P_MapEnd();
    mobj_t *fire = vile->tracer;
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->tracer, SimBody());
    EXPECT_EQ(fire->target, vile);
    EXPECT_EQ(fire->x, Units(100));
    EXPECT_EQ(fire->y, Units(level < 10 ? 100 : 150));

    // Once the vile sees its victim the fire keeps 24 units in front of it.
    P_MapStart();
    P_TeleportMove(vile, Units(400), Units(200), vfalse);
    A_Fire(fire);
    P_MapEnd();
    unsigned an = SimBody()->angle >> ANGLETOFINESHIFT;
    EXPECT_EQ(fire->x, SimBody()->x + FixedMul(24 * FRACUNIT, finecosine[an]));
    EXPECT_EQ(fire->y, SimBody()->y + FixedMul(24 * FRACUNIT, finesine[an]));
  }
}

TEST(Pain, WithCompPainNoSpitOnce21SoulsExistTheDeadCounted)
{
  struct {
    bool comp_pain;
    int souls;
    bool spits;
  } cases[] = {{true, 20, true}, {true, 21, false}, {false, 21, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.comp_pain);
    SCOPED_TRACE(c.souls);
    SimStart(kSimRoom, best_compatibility);
    comp[comp_pain] = c.comp_pain;
    mobj_t *pain = Spawn(MT_PAIN, 300, 300, 0);
    P_SetTarget(&pain->target, SimBody());
    for (int i = 0; i < c.souls; i++) {
      mobj_t *soul = Spawn(MT_SKULL, 100 + 40 * (i % 20), 900 - 50 * (i / 20));
      if (i % 3 == 0)
        Kill(soul);
    }
    size_t before = SimFind(MT_SKULL).size();
    P_MapStart();
    A_PainAttack(pain);
    P_MapEnd();
    EXPECT_EQ(SimFind(MT_SKULL).size(), before + (c.spits ? 1 : 0));
  }
}

// A pain elemental with its face to a wall: without comp_skull the soul is
// not spat through it; with it, it is spawned in the wall and dies at once.
TEST(Pain, ASoulSpatIntoAWallIsNotSpawnedOrDiesAtOnce)
{
  for (bool old_rule : {false, true}) {
    SimStart(kSimRoom, best_compatibility);
    comp[comp_skull] = old_rule;
    // The soul's spot, 74 units ahead, straddles the wall.
    mobj_t *pain = Spawn(MT_PAIN, 960, 512, 0);
    size_t before = SimFind(MT_SKULL).size();
    P_MapStart();
    A_PainShootSkull(pain, 0);
    P_MapEnd();
    std::vector<mobj_t *> souls = SimFind(MT_SKULL);
    if (!old_rule) {
      EXPECT_EQ(souls.size(), before);
    } else {
      ASSERT_EQ(souls.size(), before + 1);
      EXPECT_LE(souls.back()->health, 0);
    }
  }
}

// ---------------------------------------------------------------------------
// Bosses
// ---------------------------------------------------------------------------

bool LevelEnded(void)
{
  return gameaction == ga_completed || gamestate != GS_LEVEL;
}

// Runs until the corpse lies still or the level ends.
void RunDeath(const mobj_t *mo)
{
  for (int i = 0; i < 300 && mo->tics != -1 && !LevelEnded(); i++)
    SimTic(SimCmd(0));
}

TEST(Bosses, OnEpisode2Map8OnlyTheLastCyberdemonsDeathEndsTheLevel)
{
  for (bool players_dead : {false, true}) {
    SCOPED_TRACE(players_dead);
    SimStart(kSimRoom, best_compatibility);
    // The episode game's second episode, map 8.
    gamemode = retail;
    gameepisode = 2;
    gamemap = 8;
    SimPlayer()->cheats |= CF_GODMODE;
    mobj_t *c1 = Spawn(MT_CYBORG, 200, 200);
    mobj_t *c2 = Spawn(MT_CYBORG, 800, 800);
    mobj_t *baron = Spawn(MT_BRUISER, 200, 800);
    Kill(baron);
    RunDeath(baron);
    Kill(c1);
    RunDeath(c1);
    ASSERT_EQ(c1->tics, -1);
    EXPECT_FALSE(LevelEnded());
    if (players_dead)
      SimPlayer()->health = 0;
    Kill(c2);
    RunDeath(c2);
    EXPECT_EQ(LevelEnded(), !players_dead);
  }
}

// With comp_666 the death of any boss type but the baron (in episode 2) may
// end the level.
TEST(Bosses, WithComp666TheLastOfAnyBossTypeButTheBaronEndsTheSecondEpisodesMap8)
{
  struct {
    mobjtype_t type;
    int comp666;
    bool ends;
  } cases[] = {{MT_SPIDER, 0, false}, {MT_SPIDER, 1, true}, {MT_BRUISER, 1, false},
               {MT_CYBORG, 0, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.comp666);
    SimStart(kSimRoom, best_compatibility);
    SimPlayer()->cheats |= CF_GODMODE | CF_NOTARGET;
    gamemode = retail;
    gameepisode = 2;
    gamemap = 8;
    comp[comp_666] = c.comp666;
    mobj_t *boss = Spawn(c.type, 300, 300);
    Kill(boss);
    RunDeath(boss);
    EXPECT_EQ(LevelEnded(), c.ends);
  }
}

// The brain on a room's east side, a spitter and two spots: on the easiest
// skill it spits every second time; cubes bring monsters to the spots in
// turn; its death rains rockets and ends the level.
TEST(Bosses, TheBrainSpitsCubesThatBringMonstersAndItsDeathEndsTheLevel)
{
  for (int skill : {(int)sk_baby, (int)sk_medium}) {
    SCOPED_TRACE(skill);
    SimStart(kSimRoom, best_compatibility);
    gameskill = skill;
    SimPlayer()->cheats |= CF_GODMODE | CF_NOTARGET;
    mobj_t *spit = Spawn(MT_BOSSSPIT, 900, 512);
    mobj_t *spot1 = Spawn(MT_BOSSTARGET, 900, 200);
    mobj_t *spot2 = Spawn(MT_BOSSTARGET, 900, 824);
    P_SpawnBrainTargets();
    ASSERT_EQ(numbraintargets, 2);
    EXPECT_EQ(braintargets[0], spot1);
    EXPECT_EQ(braintargets[1], spot2);

    int spits = 0;
    for (int i = 0; i < 4; i++) {
      size_t cubes = SimFind(MT_SPAWNSHOT).size();
      P_MapStart();
      A_BrainSpit(spit);
      P_MapEnd();
      spits += SimFind(MT_SPAWNSHOT).size() > cubes;
    }
    EXPECT_EQ(spits, skill == sk_baby ? 2 : 4);
    // A spot index past the list (damaged saved data) starts over at the first.
    brain.targeton = 7;
    brain.easy = 0;
    P_MapStart();
    A_BrainSpit(spit);
    P_MapEnd();
    EXPECT_EQ(SimFind(MT_SPAWNSHOT).back()->target, spot1);
    EXPECT_EQ(brain.targeton, 1);
    spits++;
    std::vector<mobj_t *> cubes = SimFind(MT_SPAWNSHOT);
    ASSERT_FALSE(cubes.empty());
    EXPECT_EQ(cubes[0]->target, spot1);

    // The cubes land and bring a monster each, then vanish; a monster
    // brought to a spot where another stands telefrags it.
    SimTics(200, SimCmd(0));
    EXPECT_TRUE(SimFind(MT_SPAWNSHOT).empty());
    int brought = 0;
    for (thinker_t *th = NULL; (th = P_NextThinker(th, th_all)) != NULL;) {
      const mobj_t *mo = (const mobj_t *)th;
      if (th->function == P_MobjThinker && (mo->flags & MF_COUNTKILL)) {
        EXPECT_TRUE(mo->flags & MF_RESURRECTED);
        EXPECT_TRUE(mo->x == spot1->x || mo->x == spot2->x);
        brought++;
      }
    }
    EXPECT_EQ(brought, spits);
  }

  SimStart(kSimRoom, best_compatibility);
  mobj_t *brain_mo = Spawn(MT_BOSSBRAIN, 900, 512);
  size_t rockets = SimFind(MT_ROCKET).size();
  P_MapStart();
  A_BrainScream(brain_mo);
  P_MapEnd();
  // One rocket every 8 units from 196 west to 320 east.
  EXPECT_EQ(SimFind(MT_ROCKET).size(), rockets + 65);
  EXPECT_FALSE(LevelEnded());
  P_MapStart();
  A_BrainDie(brain_mo);
  P_MapEnd();
  EXPECT_TRUE(LevelEnded());
}

// ---------------------------------------------------------------------------
// Parameterised actions
// ---------------------------------------------------------------------------

// A thing in a state of the test's own, with the parameters given.
struct Patched {
  state_t st = {};
  mobj_t *mo;
  Patched(mobjtype_t type, actionf_p1 action, int misc1, int misc2)
  {
    mo = Spawn(type, 512, 700, 0);
    st = *mo->state;
    st.action = action;
    st.misc1 = misc1;
    st.misc2 = misc2;
    mo->state = &st;
  }
  void Run()
  {
    P_MapStart();
    st.action.acp1(mo);
    P_MapEnd();
  }
};

TEST(Parameterised, TheGateOpensAtLevel10AndTurnsTakeDegrees)
{
  struct {
    int level, degrees;
    angle_t turn;
  } cases[] = {{9, 90, 0},           {10, 90, ANG90},         {17, 90, ANG90},
               {17, 360, 0},         {17, -90, 0x760B60B6u},  {17, 45, ANG45}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.degrees);
    SimStart(kSimRoom, c.level);
    Patched p(MT_MISC2, A_Turn, c.degrees, 0);
    p.mo->angle = ANG45;
    p.Run();
    EXPECT_EQ(p.mo->angle, ANG45 + c.turn);
    Patched f(MT_MISC2, A_Face, c.degrees, 0);
    f.mo->angle = ANG45;
    f.Run();
    EXPECT_EQ(f.mo->angle, c.level < 10 ? ANG45 : c.turn);
  }

  // The emulation switch opens the gate at any level.
  SimStart(kSimRoom, 9);
  turvel_comp[ZC_APPLY_JOV_CODEPOINTERS_TO_ANY_COMPLEVEL].state = vtrue;
  Patched p(MT_MISC2, A_Turn, 90, 0);
  p.mo->angle = 0;
  p.Run();
  turvel_comp[ZC_APPLY_JOV_CODEPOINTERS_TO_ANY_COMPLEVEL].state = vfalse;
  EXPECT_EQ(p.mo->angle, ANG90);
}

TEST(Parameterised, AMushroomOfDamage16Fires25Shots)
{
  for (int level : {9, 17}) {
    SimStart(kSimRoom, level);
    int damage = mobjinfo[MT_BARREL].damage;
    mobjinfo[MT_BARREL].damage = 16;
    Patched p(MT_BARREL, A_Mushroom, 0, 0);
    p.Run();
    mobjinfo[MT_BARREL].damage = damage;
    std::vector<mobj_t *> shots = SimFind(MT_FATSHOT);
    EXPECT_EQ(shots.size(), level < 10 ? 0u : 25u);
    for (mobj_t *shot : shots)
      EXPECT_FALSE(shot->flags & MF_NOGRAVITY);
  }
}

TEST(Parameterised, RandomJumpsSpawnsAndScratches)
{
  SimStart(kSimRoom, best_compatibility);
  demo_insurance = 1;
  // A chance of 0 never jumps but still draws; 256 always jumps; a state
  // outside the table is no jump.
  struct {
    int state, chance;
    bool jumps;
  } jumps[] = {{S_PLAY_RUN1, 0, false}, {S_PLAY_RUN1, 256, true}, {NUMSTATES, 256, false},
               {-5, 256, false}};
  for (auto j : jumps) {
    Patched p(MT_MISC2, A_RandomJump, j.state, j.chance);
    uint32_t seed = rng.seed[pr_randomjump];
    p.Run();
    EXPECT_EQ(SimDrawsSince(pr_randomjump, seed), 1);
    EXPECT_EQ(p.mo->state == &states[S_PLAY_RUN1], j.jumps);
  }

  // Types are given plus one; 0 and values past the table spawn nothing.
  for (int misc1 : {0, -1, NUMMOBJTYPES + 1, 1000000})
    Patched(MT_MISC2, A_Spawn, misc1, 0).Run();
  size_t imps = SimFind(MT_TROOP).size();
  Patched(MT_MISC2, A_Spawn, MT_TROOP + 1, 32).Run();
  std::vector<mobj_t *> found = SimFind(MT_TROOP);
  ASSERT_EQ(found.size(), imps + 1);
  EXPECT_EQ(found.back()->z, Units(32));

  // A scratch hurts only what is within reach.
  SimPlayer()->health = SimBody()->health = 100;
  Patched near(MT_TROOP, A_Scratch, 7, 0);
  P_MapStart();
  P_TeleportMove(near.mo, SimBody()->x + Units(50), SimBody()->y, vfalse);
  P_MapEnd();
  P_SetTarget(&near.mo->target, SimBody());
  near.Run();
  EXPECT_EQ(SimPlayer()->health, 93);
  Patched far(MT_TROOP, A_Scratch, 7, 0);
  P_SetTarget(&far.mo->target, SimBody());
  far.Run();
  EXPECT_EQ(SimPlayer()->health, 93);

  // A line effect on a map without its special does nothing, and the thing's
  // player link comes back.
  Patched line(MT_TROOP, A_LineEffect, 9999, 3);
  line.Run();
  EXPECT_EQ(line.mo->player, nullptr);
}

// ---------------------------------------------------------------------------
// The built-in tables
// ---------------------------------------------------------------------------

std::set<actionf_p1> ChainActions(int first)
{
  std::set<actionf_p1> found;
  int st = first;
  for (int i = 0; i < 40 && st > 0 && st < NUMSTATES; i++, st = states[st].nextstate)
    if (states[st].action.acp1)
      found.insert(states[st].action.acp1);
  return found;
}

// Each kind's chains reach the actions its behaviour needs.
TEST(Tables, EveryMonstersChainsReachTheirActions)
{
  struct {
    mobjtype_t type;
    actionf_p1 see, melee, missile, death;
  } kinds[] = {
      {MT_POSSESSED, A_Chase, nullptr, A_PosAttack, A_Fall},
      {MT_SHOTGUY, A_Chase, nullptr, A_SPosAttack, A_Fall},
      {MT_VILE, A_VileChase, nullptr, A_VileAttack, A_Fall},
      {MT_UNDEAD, A_Chase, A_SkelFist, A_SkelMissile, A_Fall},
      {MT_FATSO, A_Chase, nullptr, A_FatAttack3, A_BossDeath},
      {MT_CHAINGUY, A_Chase, nullptr, A_CPosRefire, A_Fall},
      {MT_TROOP, A_Chase, A_TroopAttack, A_TroopAttack, A_Fall},
      {MT_SERGEANT, A_Chase, A_SargAttack, nullptr, A_Fall},
      {MT_SHADOWS, A_Chase, A_SargAttack, nullptr, A_Fall},
      {MT_HEAD, A_Chase, nullptr, A_HeadAttack, A_Fall},
      {MT_BRUISER, A_Chase, A_BruisAttack, A_BruisAttack, A_BossDeath},
      {MT_KNIGHT, A_Chase, A_BruisAttack, A_BruisAttack, A_Fall},
      {MT_SKULL, A_Chase, nullptr, A_SkullAttack, A_Fall},
      {MT_SPIDER, A_Metal, nullptr, A_SpidRefire, A_BossDeath},
      {MT_BABY, A_BabyMetal, nullptr, A_BspiAttack, A_BossDeath},
      {MT_CYBORG, A_Hoof, nullptr, A_CyberAttack, A_BossDeath},
      {MT_PAIN, A_Chase, nullptr, A_PainAttack, A_PainDie},
      {MT_HASKSS, A_Chase, nullptr, A_CPosRefire, A_Fall},
      {MT_DOGS, A_Chase, A_SargAttack, nullptr, A_Fall},
  };
  for (auto k : kinds) {
    SCOPED_TRACE(k.type);
    const mobjinfo_t *info = &mobjinfo[k.type];
    EXPECT_TRUE(ChainActions(info->spawnstate).count(A_Look));
    std::set<actionf_p1> see = ChainActions(info->seestate);
    EXPECT_TRUE(see.count(k.see));
    if (k.see != A_VileChase) {
      EXPECT_TRUE(see.count(A_Chase) || see.count(A_Hoof) || see.count(A_Metal));
    }
    if (k.melee)
      EXPECT_TRUE(ChainActions(info->meleestate).count(k.melee));
    else
      EXPECT_EQ(info->meleestate, S_NULL);
    if (k.missile)
      EXPECT_TRUE(ChainActions(info->missilestate).count(k.missile));
    else
      EXPECT_EQ(info->missilestate, S_NULL);
    EXPECT_TRUE(ChainActions(info->painstate).count(A_Pain));
    std::set<actionf_p1> death = ChainActions(info->deathstate);
    EXPECT_TRUE(death.count(k.death));
    EXPECT_TRUE(death.count(A_Scream) || k.type == MT_SKULL);
    // A raised monster walks its run again.
    if (info->raisestate) {
      std::set<int> run;
      for (int st = info->seestate, i = 0; i < 40; i++, st = states[st].nextstate)
        run.insert(st);
      int st = info->raisestate;
      for (int i = 0; i < 20 && !run.count(st); i++)
        st = states[st].nextstate;
      EXPECT_TRUE(run.count(st));
    }
  }

  // The brain, its spitter and cubes, the vile's fire, the revenant's
  // missile, the commander's death.
  struct {
    int first;
    std::vector<actionf_p1> actions;
  } chains[] = {
      {mobjinfo[MT_BOSSSPIT].spawnstate, {A_Look}},
      {mobjinfo[MT_BOSSSPIT].seestate, {A_BrainAwake, A_BrainSpit}},
      {mobjinfo[MT_SPAWNSHOT].spawnstate, {A_SpawnSound, A_SpawnFly}},
      {mobjinfo[MT_BOSSBRAIN].painstate, {A_BrainPain}},
      {mobjinfo[MT_BOSSBRAIN].deathstate, {A_BrainScream, A_BrainDie}},
      {S_BRAINEXPLODE1, {A_BrainExplode}},
      {mobjinfo[MT_FIRE].spawnstate, {A_StartFire, A_Fire, A_FireCrackle}},
      {mobjinfo[MT_TRACER].spawnstate, {A_Tracer}},
      {mobjinfo[MT_GORB].deathstate, {A_GorbDie}},
  };
  for (const auto &c : chains) {
    SCOPED_TRACE(c.first);
    std::set<actionf_p1> found = ChainActions(c.first);
    for (actionf_p1 a : c.actions)
      EXPECT_TRUE(found.count(a));
  }
}

}  // namespace

namespace {

// The fight command's boss-brain room after a duel: the cubes bring monsters,
// the fighter kills the brain and its death ends the level; a second run and
// a run from the recorded commands repeat it tic by tic.
TEST(Fight, TheBrainRoomBringsMonstersAndItsDeathEndsTheLevel)
{
  fight_options_t options;
  options.weapons = {wp_shotgun};
  options.kinds = {MT_TROOP};
  std::vector<std::string> runs[3];
  std::vector<ticcmd_t> commands;
  for (int run = 0; run < 3; run++) {
    fight_brain_t brain;
    options.brain = &brain;
    options.record = run == 0 ? &commands : nullptr;
    options.commands = run == 2 ? &commands : nullptr;
    options.on_tic = [&](int tic, const std::string &md5) {
      runs[run].push_back(std::to_string(tic) + " " + md5);
    };
    std::vector<fight_duel_t> duels = Fight_Run(options);
    ASSERT_EQ(duels.size(), 1u);
    EXPECT_TRUE(duels[0].killed);
    EXPECT_TRUE(brain.ran);
    EXPECT_GE(brain.brought, 2);
    EXPECT_GT(brain.killed_tic, 0);
    EXPECT_TRUE(brain.ended);
  }
  EXPECT_TRUE(runs[0] == runs[1]);
  EXPECT_TRUE(runs[0] == runs[2]);
}

}  // namespace

namespace {

// The per-tic checksum lines of a run: tic, digest of the players' health.
std::map<int, std::string> ChecksumLines(const std::string &out)
{
  std::map<int, std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    int tic;
    char digest[64];
    if (sscanf(line.c_str(), " %d, %63s", &tic, digest) == 2)
      lines[tic] = digest;
  }
  return lines;
}

// The engine on the sample's third map, whose monsters see the start: with
// no input the player is found and hurt. A new game's random numbers start
// from the clock, except at the first engine's levels, whose numbers come
// from the table: there two runs agree tic by tic.
TEST(EngineBinary, TheMonstersOfASampleMapFindAndHurtTheIdlePlayer)
{
  std::string dir = MakeTempDir();
  // Ten times the speed of play.
  WriteFileText(dir + "/x.cfg", "realtic_clock_rate 1000\n");
  std::map<int, std::string> runs[3];
  // The clock's seed may keep the monsters off a while longer.
  const char *levels[3] = {"2", "2", "17"}, *until[3] = {"   200, ", "   200, ", "  1200, "};
  for (int i = 0; i < 3; i++) {
    RunResult r = RunProgramUntil({OSTREL_BINARY, "-iwad", SampleWadPath(), "-warp", "3",
                                   "-complevel", levels[i], "-nodraw", "-nosound", "-config",
                                   dir + "/x.cfg", "-checksum", "-"},
                                  until[i], {}, "", 60);
    runs[i] = ChecksumLines(r.out);
    ASSERT_GT(runs[i].size(), 200u) << r.out.substr(0, 2000);
    // The digest of the start's full health changes once the monsters hit.
    const std::string &full = runs[i].begin()->second;
    int hurt = -1;
    for (const auto &[tic, digest] : runs[i]) {
      if (digest != full) {
        hurt = tic;
        break;
      }
    }
    EXPECT_GT(hurt, 0) << "level " << levels[i];
  }
  for (const auto &[tic, digest] : runs[1]) {
    if (runs[0].count(tic)) {
      EXPECT_EQ(digest, runs[0][tic]) << "tic " << tic;
    }
  }
}

}  // namespace

namespace {

// A room, a door (special 1, closed) in its east wall, a room beyond; a
// platform tagged 666 and one tagged 667 in the first room's south part.
const char *const kDoorRooms =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 256,256\n"
    "sector ceil=0 edgespecial=1 outerupper=STONE1 tag=5\n"
    "  rect 256,96 272,160\n"
    "sector ceil=128\n"
    "  rect 272,0 528,256\n"
    "sector floor=64 ceil=128 tag=666 outerlower=STONE1\n"
    "  rect 0,-128 128,0\n"
    "sector floor=0 ceil=128 tag=667 lower=STONE1\n"
    "  rect 128,-128 256,0\n"
    "thing 1 128,128 angle=0\n";

// A monster hunting the player behind a closed door opens it.
TEST(Doors, AMonsterOpensTheDoorInItsWay)
{
  for (int level : {9, 17}) {
    SCOPED_TRACE(level);
    SimStart(kDoorRooms, level);
    SimPlayer()->cheats |= CF_GODMODE;
    mobj_t *imp = Spawn(MT_TROOP, 400, 128, ANG180);
    P_SetTarget(&imp->target, SimBody());
    P_MapStart();
    P_SetMobjState(imp, (statenum_t)imp->info->seestate);
    P_MapEnd();
    const sector_t *door = R_PointInSubsector(Units(264), Units(128))->sector;
    ASSERT_EQ(door->ceilingheight, door->floorheight);
    int tic = 0;
    for (; tic < 200 && door->ceilingheight == door->floorheight; tic++)
      SimTic(SimCmd(0));
    EXPECT_LT(tic, 200);
  }
}

// A line effect runs the special of its state's first parameter on the
// sectors tagged by the second, as if the thing used a line (or crossed it,
// when the use refuses): a once-only switch (103, open a door to stay)
// clears the parameter, so the next thing in that state does nothing.
TEST(Doors, ALineEffectOpensTheTaggedDoorOnceForItsState)
{
  SimStart(kDoorRooms, best_compatibility);
  sector_t *door = SimTaggedSector(5);
  state_t st = states[S_TROO_STND];
  st.action = A_LineEffect;
  st.misc1 = 103;
  st.misc2 = 5;
  mobj_t *imp = Spawn(MT_TROOP, 400, 60);
  imp->state = &st;
  P_MapStart();
  A_LineEffect(imp);
  P_MapEnd();
  EXPECT_NE(door->ceilingdata, nullptr);
  EXPECT_EQ(st.misc1, 0);
  EXPECT_EQ(imp->player, nullptr);
  SimTics(120, SimCmd(0));
  EXPECT_GT(door->ceilingheight, door->floorheight);
  EXPECT_EQ(door->ceilingdata, nullptr);  // open, it stays

  // The next thing in the state triggers nothing.
  mobj_t *other = Spawn(MT_TROOP, 400, 200);
  other->state = &st;
  door->ceilingheight = door->floorheight;
  P_MapStart();
  A_LineEffect(other);
  P_MapEnd();
  EXPECT_EQ(door->ceilingdata, nullptr);
}

// The bosses whose deaths move tagged floors: the barons of the first
// episode's map 8 (floors 666 to the lowest around), the mancubi and
// arachnotrons of map 7 of the second game (666 down, 667 up to its
// texture), only once the last of the type dies.
TEST(Bosses, TheLastBossOfItsTypeMovesTheTaggedFloors)
{
  struct {
    GameMode_t mode;
    int episode, map;
    mobjtype_t type;
    int tag;
  } cases[] = {{retail, 1, 8, MT_BRUISER, 666}, {commercial, 1, 7, MT_FATSO, 666},
               {commercial, 1, 7, MT_BABY, 667}};
  for (auto c : cases) {
    SCOPED_TRACE(c.type);
    SimStart(kDoorRooms, best_compatibility);
    SimPlayer()->cheats |= CF_GODMODE | CF_NOTARGET;
    gamemode = c.mode;
    gameepisode = c.episode;
    gamemap = c.map;
    sector_t *tagged = SimTaggedSector(c.tag);
    fixed_t before = tagged->floorheight;
    mobj_t *first = Spawn(c.type, 400, 60);
    mobj_t *second = Spawn(c.type, 400, 200);
    Kill(first);
    RunDeath(first);
    EXPECT_EQ(tagged->floordata, nullptr);
    Kill(second);
    RunDeath(second);
    SimTics(10, SimCmd(0));
    EXPECT_NE(tagged->floorheight, before);
    EXPECT_FALSE(LevelEnded());
  }
}

}  // namespace
