// Object movement on generated maps, tic by tic: running speed and friction,
// steps and drops, gravity and landing, sliding along walls, tipping off
// ledges, and the compatibility levels' differences.

#include <gtest/gtest.h>

#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "m_bbox.h"
#include "p_heights.h"
#include "p_map.h"
#include "p_move.h"
#include <cstdint>
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "vtypes.h"
#include "p_setup.h"
#include "sim_support.h"
#include "tables.h"
#include "r_main.h"

namespace {

// A lane along x: a 24-unit step up, then a 25-unit one.
const char *kSteps =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=200\n"
    "  rect 0,0 256,128\n"
    "sector floor=24 ceil=200\n"
    "  rect 256,0 384,128\n"
    "sector floor=49 ceil=200\n"
    "  rect 384,0 512,128\n"
    "thing 1 128,64 angle=0\n";

// A ledge 128 units above a pit.
const char *kLedge =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector floor=128 ceil=400\n"
    "  rect 0,0 256,256\n"
    "sector floor=0 ceil=400\n"
    "  rect 256,0 768,256\n"
    "thing 1 128,128 angle=0\n";

// A room whose north-east corner is cut by a diagonal wall.
const char *kDiagonal =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  poly 0,0 1024,0 1024,512 512,1024 0,1024\n"
    "thing 1 512,800 angle=0\n";

// The horizontal move as the mover takes it: when either axis is fast both
// go in two halves, the second one shifted.
void Move(fixed_t *x, fixed_t *y, fixed_t mx, fixed_t my)
{
  if (mx > MAXMOVE / 2 || my > MAXMOVE / 2 || mx < -MAXMOVE / 2 || my < -MAXMOVE / 2) {
    *x += mx / 2 + (mx >> 1);
    *y += my / 2 + (my >> 1);
  } else {
    *x += mx;
    *y += my;
  }
}

TEST(Movement, RunningAcceleratesToItsTopSpeedAndFrictionStopsIt)
{
  for (int level : {(int)zell_201_compatibility, (int)best_compatibility}) {
    SCOPED_TRACE(level);
    SimStart(kSimHall, level);
    mobj_t *mo = SimBody();
    // The thrust of a running forward move on a normal floor.
    const fixed_t tx = FixedMul(50 * ORIG_FRICTION_FACTOR, finecosine[0]);
    const fixed_t ty = FixedMul(50 * ORIG_FRICTION_FACTOR, finesine[0]);
    fixed_t x = mo->x, y = mo->y, mx = 0, my = 0;
    for (int tic = 0; tic < 40; tic++) {
      SimTic(SimCmd(50));
      mx += tx;
      my += ty;
      Move(&x, &y, mx, my);
      mx = FixedMul(mx, ORIG_FRICTION);
      my = FixedMul(my, ORIG_FRICTION);
      ASSERT_EQ(mo->x, x) << "tic " << tic;
      ASSERT_EQ(mo->y, y) << "tic " << tic;
      ASSERT_EQ(mo->momx, mx) << "tic " << tic;
      ASSERT_EQ(mo->momy, my) << "tic " << tic;
    }
    EXPECT_TRUE(mo->state >= &states[S_PLAY_RUN1] && mo->state <= &states[S_PLAY_RUN4]);
    // Close to the top speed of a run, a little over 15 units after friction.
    EXPECT_GT(mo->momx, 14 * FRACUNIT);
    EXPECT_LT(mo->momx, 15 * FRACUNIT);

    // Released, it slides on friction until both axes are below the stop
    // speed, then stops dead and stands.
    int tics = 0;
    while (mx || my) {
      SimTic(SimCmd(0));
      Move(&x, &y, mx, my);
      if (mx > -STOPSPEED && mx < STOPSPEED && my > -STOPSPEED && my < STOPSPEED)
        mx = my = 0;
      else
        mx = FixedMul(mx, ORIG_FRICTION), my = FixedMul(my, ORIG_FRICTION);
      ASSERT_EQ(mo->x, x) << "release tic " << tics;
      ASSERT_EQ(mo->momx, mx) << "release tic " << tics;
      ASSERT_LT(++tics, 100);
    }
    EXPECT_EQ(mo->momx, 0);
    EXPECT_EQ(mo->state, &states[S_PLAY]);
  }
}

TEST(Movement, HugeMomentumIsClampedAndTriedInHalfSteps)
{
  SimStart(kSimRoom, best_compatibility);
  mobj_t *mo = SimBody();
  fixed_t x0 = mo->x;
  mo->momx = 40 * FRACUNIT;  // clamped to 30 and tried as two steps of 15
  P_MapStart();
  P_XYMovement(mo);
  P_MapEnd();
  EXPECT_EQ(mo->x, x0 + 30 * FRACUNIT);

  // With comp_moveblock a large negative move is tried in one step.
  for (int moveblock : {0, 1}) {
    SimStart(kSimRoom, best_compatibility);
    comp[comp_moveblock] = moveblock;
    mo = SimBody();
    x0 = mo->x;
    mo->momx = -20 * FRACUNIT;
    int before = validcount;
    P_MapStart();
    P_XYMovement(mo);
    P_MapEnd();
    EXPECT_EQ(mo->x, x0 - 20 * FRACUNIT);
    // One position check per step (each bumps the search stamp at least once).
    EXPECT_EQ(validcount - before > 2, moveblock == 0) << moveblock;
  }
}

TEST(Movement, StepsUpTo24UnitsAndNoHigher)
{
  SimStart(kSteps, best_compatibility);
  mobj_t *mo = SimBody();
  SimTics(60, SimCmd(50));
  // Up the 24-unit step; the 25-unit one stops the body at its edge.
  EXPECT_EQ(mo->z, 24 * FRACUNIT);
  EXPECT_EQ(mo->floorz, 24 * FRACUNIT);
  EXPECT_LE(mo->x, (384 - 16) * FRACUNIT);
  EXPECT_GT(mo->x, (384 - 17) * FRACUNIT);

  // One fraction more and the first step is already too high.
  SimStart(kSteps, best_compatibility);
  mo = SimBody();
  sectors[1].floorheight = 24 * FRACUNIT + 1;
  SimTics(60, SimCmd(50));
  EXPECT_EQ(mo->z, 0);
  EXPECT_LE(mo->x, (256 - 16) * FRACUNIT);
}

TEST(Movement, ClimbingAStepSmoothsTheView)
{
  SimStart(kSteps, best_compatibility);
  player_t *p = SimPlayer();
  mobj_t *mo = SimBody();
  player_bobbing = 0;
  while (mo->z == 0)
    SimTic(SimCmd(25));
  // The body stands on the step at once; the view climbs behind it.
  EXPECT_EQ(mo->z, 24 * FRACUNIT);
  EXPECT_LT(p->viewz, mo->z + VIEWHEIGHT);
  fixed_t last = p->viewz;
  for (int i = 0; i < 20 && p->viewz != mo->z + VIEWHEIGHT; i++) {
    SimTic(SimCmd(0));
    EXPECT_GE(p->viewz, last);
    last = p->viewz;
  }
  EXPECT_EQ(p->viewz, mo->z + VIEWHEIGHT);
  EXPECT_EQ(p->deltaviewheight, 0);
}

TEST(Movement, MonstersDoNotStepOffLedgesButFallersDo)
{
  SimStart(kLedge, best_compatibility);
  mobj_t *guy = SimSpawn(MT_POSSESSED, 200, 64);
  ASSERT_EQ(guy->z, 128 * FRACUNIT);
  P_MapStart();
  // A step that would leave the box over the 128-unit drop.
  EXPECT_FALSE(P_TryMove(guy, 240 * FRACUNIT, guy->y, 0));
  EXPECT_EQ(guy->x, 200 * FRACUNIT);
  // Allowed to drop, it stands on the ledge half over the drop, then falls.
  EXPECT_TRUE(P_TryMove(guy, 240 * FRACUNIT, guy->y, 1));
  EXPECT_FALSE(felldown);
  EXPECT_EQ(guy->floorz, 128 * FRACUNIT);
  EXPECT_EQ(guy->dropoffz, 0);
  EXPECT_TRUE(P_TryMove(guy, 280 * FRACUNIT, guy->y, 1));
  EXPECT_TRUE(felldown);
  EXPECT_EQ(guy->floorz, 0);
  P_MapEnd();
}

TEST(Movement, AFallGainsTwoUnitsThenOnePerTicAndTheLandingSquats)
{
  SimStart(kLedge, best_compatibility);
  player_t *p = SimPlayer();
  mobj_t *mo = SimBody();
  player_bobbing = 0;
  while (mo->z == mo->floorz)
    SimTic(SimCmd(50));
  // The first airborne tic starts the fall at twice the gravity step.
  EXPECT_EQ(mo->momz, -2 * FRACUNIT);
  fixed_t z = mo->z, momz = mo->momz;
  while (mo->z > 0) {
    SimTic(SimCmd(0));
    if (mo->z > 0) {
      EXPECT_EQ(mo->z, z + momz);
      EXPECT_EQ(mo->momz, momz - FRACUNIT);
      z = mo->z;
      momz = mo->momz;
    }
  }
  // Landing faster than 8 units per tic squats the view by an eighth of the
  // speed; it then climbs back by a quarter unit more each tic.
  ASSERT_LT(momz, -8 * FRACUNIT);
  EXPECT_EQ(mo->momz, 0);
  fixed_t vh = VIEWHEIGHT, delta = momz >> 3;
  EXPECT_EQ(p->viewheight, vh);
  EXPECT_EQ(p->deltaviewheight, delta);
  int tics = 0;
  while (p->deltaviewheight) {
    SimTic(SimCmd(0));
    vh += delta;
    if (vh > VIEWHEIGHT) {
      vh = VIEWHEIGHT;
      delta = 0;
    }
    if (vh < VIEWHEIGHT / 2) {
      vh = VIEWHEIGHT / 2;
      if (delta <= 0)
        delta = 1;
    }
    if (delta && !(delta += FRACUNIT / 4))
      delta = 1;
    ASSERT_EQ(p->viewheight, vh) << tics;
    ASSERT_EQ(p->deltaviewheight, delta) << tics;
    ASSERT_EQ(p->viewz, mo->z + vh) << tics;
    ASSERT_LT(++tics, 40);
  }
  EXPECT_GT(tics, 4);
  EXPECT_EQ(p->viewheight, VIEWHEIGHT);
}

TEST(Movement, APlayerSlidesAlongADiagonalWall)
{
  SimStart(kDiagonal, best_compatibility);
  mobj_t *mo = SimBody();
  const line_t *wall = nullptr;
  for (int i = 0; i < numlines; i++)
    if (lines[i].slopetype == ST_NEGATIVE || lines[i].slopetype == ST_POSITIVE)
      wall = &lines[i];
  ASSERT_NE(wall, nullptr);

  // Run east into the wall, then keep pressing: the body follows the wall
  // toward the south-east and never crosses it.
  SimTics(18, SimCmd(50));
  fixed_t x = mo->x, y = mo->y;
  SimTics(6, SimCmd(50));
  EXPECT_GT(mo->x, x);
  EXPECT_LT(mo->y, y);
  // Its momentum runs along the wall: x and y of opposite signs, equal
  // within the tables' precision.
  EXPECT_GT(mo->momx, 0);
  EXPECT_LT(mo->momy, 0);
  EXPECT_NEAR((double)mo->momx / -mo->momy, 1.0, 0.02);
  // The box's north-east corner stays inside the wall x + y = 1536.
  EXPECT_LE((int64_t)mo->x + mo->y + 32 * FRACUNIT, (int64_t)1536 * FRACUNIT);
}

TEST(Movement, ACorpseHalfOverALedgeTipsOff)
{
  for (int falloff : {0, 1}) {
    SimStart(kLedge, best_compatibility);
    comp[comp_falloff] = falloff;
    // A dead body whose centre is just past the ledge's edge: it rests on
    // the ledge, more than half over the drop.
    mobj_t *body = SimSpawn(MT_POSSESSED, 262, 128);
    body->health = 0;
    body->flags = (body->flags & ~(MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL)) | MF_CORPSE;
    P_MapStart();
    P_ThingHeightClip(body);
    P_MapEnd();
    ASSERT_EQ(body->z, 128 * FRACUNIT);
    ASSERT_EQ(body->dropoffz, 0);
    SimTics(40, SimCmd(0));
    if (falloff) {
      EXPECT_EQ(body->x, 262 * FRACUNIT);
      EXPECT_EQ(body->z, 128 * FRACUNIT);
    } else {
      // Pushed off the ledge, it lands on the pit's floor.
      EXPECT_GT(body->x, (256 + 20) * FRACUNIT);
      EXPECT_EQ(body->z, 0);
    }
  }
}

TEST(Movement, TippingIgnoresALedgeLineOfNoLength)
{
  // The ledge's line shrunk to one point under the body: no slope to tip
  // along, so the body stays put instead of reading past the angle table.
  SimStart(kLedge, best_compatibility);
  line_t *ledge = nullptr;
  for (int i = 0; i < numlines; i++)
    if (lines[i].backsector)
      ledge = &lines[i];
  ASSERT_NE(ledge, nullptr);
  static vertex_t point = {256 * FRACUNIT, 128 * FRACUNIT, 0, 0};
  line_t saved = *ledge;
  ledge->v1 = ledge->v2 = &point;
  ledge->dx = ledge->dy = 0;
  ledge->slopetype = ST_VERTICAL;
  ledge->bbox[BOXTOP] = ledge->bbox[BOXBOTTOM] = point.y;
  ledge->bbox[BOXLEFT] = ledge->bbox[BOXRIGHT] = point.x;

  mobj_t *body = SimSpawn(MT_POSSESSED, 262, 128);
  body->health = 0;
  body->flags = (body->flags & ~(MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL)) | MF_CORPSE;
  body->z = 128 * FRACUNIT;
  body->floorz = 128 * FRACUNIT;
  body->dropoffz = 0;
  P_MapStart();
  P_ApplyTorque(body);
  P_MapEnd();
  EXPECT_EQ(body->momx, 0);
  EXPECT_EQ(body->momy, 0);
  *ledge = saved;
}

TEST(Movement, BouncingThingsOnAZeroLengthWallStop)
{
  // A line shorter than a unit both ways has no direction to bounce along.
  SimStart(kSimRoom, best_compatibility);
  mobj_t *ball = SimSpawn(MT_BARREL, 30, 100);
  ball->flags |= MF_BOUNCES;
  line_t *west = nullptr;
  for (int i = 0; i < numlines; i++)
    if (lines[i].v1->x == 0 && lines[i].v2->x == 0)
      west = &lines[i];
  ASSERT_NE(west, nullptr);
  fixed_t dx = west->dx, dy = west->dy;
  west->dx = west->dy = FRACUNIT / 2;
  ball->momx = -25 * FRACUNIT;  // into the wall
  P_MapStart();
  P_XYMovement(ball);
  P_MapEnd();
  EXPECT_EQ(ball->momx, 0);
  EXPECT_EQ(ball->momy, 0);
  west->dx = dx;
  west->dy = dy;
}

TEST(Movement, IceAndMudActOnTheLevelsThatReadTheSector)
{
  // The sector itself is marked; only the newer rules read it (the older
  // ones wait for the friction thinker to set the thing's own friction).
  const int ice = 0xF500, mud = 0xD000;
  for (int level : {(int)zell_201_compatibility, (int)jov_compatibility}) {
    for (int f : {ice, mud}) {
      SimStart(kSimRoom, level);
      sectors[0].special |= FRICTION_MASK;
      sectors[0].friction = f;
      sectors[0].movefactor = 0x300;
      mobj_t *mo = SimBody();
      mo->momx = 10 * FRACUNIT;
      SimTic(SimCmd(0));
      int expect = level >= jov_compatibility ? f : ORIG_FRICTION;
      EXPECT_EQ(mo->momx, FixedMul(10 * FRACUNIT, expect)) << level << " " << f;
    }
  }
}

TEST(Movement, MudThrustGrowsWithMomentum)
{
  SimStart(kSimRoom, best_compatibility);
  sectors[0].special |= FRICTION_MASK;
  sectors[0].friction = 0xD000;
  sectors[0].movefactor = 0x300;
  mobj_t *mo = SimBody();
  struct {
    fixed_t momentum;
    int factor;
  } cases[] = {{15000, 0x300}, {15001, 0x600}, {30001, 0xC00}, {60000, 0xC00}, {60001, 0x1800}};
  for (auto c : cases) {
    mo->momx = c.momentum;
    mo->momy = 0;
    int friction = ORIG_FRICTION;
    EXPECT_EQ(P_GetMoveFactor(mo, &friction), c.factor) << c.momentum;
    EXPECT_EQ(friction, 0xD000);
  }
  mo->momx = 0;
}

TEST(Movement, ARocketVanishesIntoASkyWallAboveItsBackCeiling)
{
  // A room, then a yard whose sky ceiling is lower than the room's.
  const char *sky =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256\n"
      "  rect 0,0 256,256\n"
      "sector ceil=100 ceilflat=F_SKY1\n"
      "  rect 256,0 512,256\n"
      "thing 1 64,64 angle=0\n";
  struct {
    int level, z;
    bool removed;
  } cases[] = {{best_compatibility, 110, true}, {best_compatibility, 95, false},
               {wirplan_compatibility, 95, true}};
  for (auto c : cases) {
    SimStart(sky, c.level);
    mobj_t *rocket = SimSpawn(MT_ROCKET, 240, 128, c.z * FRACUNIT);
    rocket->momx = 20 * FRACUNIT;
    P_MapStart();
    P_XYMovement(rocket);
    P_MapEnd();
    EXPECT_EQ(rocket->thinker.function == P_RemoveThinkerDelayed, c.removed) << c.level << " " << c.z;
    if (!c.removed) {
      EXPECT_EQ(rocket->state, &states[rocket->info->deathstate]);
      EXPECT_FALSE(rocket->flags & MF_MISSILE);
    }
  }
}

TEST(Movement, ABounceSlowerThanTheMassAllowsComesToRest)
{
  SimStart(kSimRoom, best_compatibility);
  mobj_t *ball = SimSpawn(MT_BARREL, 300, 300, 4 * FRACUNIT);
  ball->flags |= MF_BOUNCES;
  const fixed_t rest = ball->info->mass << 10;
  // Falling at a speed whose damped rebound is just above the rest limit,
  // then just below it.
  fixed_t fast = FixedDiv(rest, 0x7333) + 2 * FRACUNIT;
  ball->momz = -fast;
  P_MapStart();
  P_ZMovement(ball);
  EXPECT_EQ(ball->z, ball->floorz);
  EXPECT_EQ(ball->momz, FixedMul(fast, 0x7333));
  ball->z = FRACUNIT;
  ball->momz = -FixedDiv(rest, 0x7333) + FRACUNIT;
  P_ZMovement(ball);
  P_MapEnd();
  EXPECT_EQ(ball->momz, 0);
}

TEST(Movement, TwoRunsOfTheSameCommandsGiveTheSameWorld)
{
  auto run = [](std::vector<std::string> *dumps) {
    SimStart(kDiagonal, best_compatibility);
    SimSpawn(MT_POSSESSED, 300, 300);
    SimSpawn(MT_BARREL, 700, 600);
    for (int tic = 0; tic < 120; tic++) {
      SimTic(SimCmd(tic % 40 < 30 ? 50 : -25, (tic / 10) % 3 - 1, tic % 7 == 0 ? 300 : 0));
      dumps->push_back(SimDump());
    }
  };
  std::vector<std::string> a, b;
  run(&a);
  run(&b);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++)
    ASSERT_EQ(a[i], b[i]) << "tic " << i;
  EXPECT_NE(a.front(), a.back());
}

TEST(Movement, StandingStillRunsOnlyAtTheLevelsThatThrustEveryCommand)
{
  // Levels 7 to 10 run the whole move for an empty command: a standing
  // body enters its running state; the other levels leave it standing.
  for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
    SimStart(kSimRoom, level);
    mobj_t *mo = SimBody();
    ASSERT_EQ(mo->state, &states[S_PLAY]);
    SimTic(SimCmd(0));
    bool runs = mo->state != &states[S_PLAY];
    EXPECT_EQ(runs, level >= 7 && level <= 10) << "level " << level;
  }
}

TEST(Movement, AFailedSlideStopsThePlayerOnlyAtLevel8)
{
  // Things block both axes, so the slide finds no wall and both stair
  // steps fail.
  for (int level : {(int)zell_202_compatibility, (int)zell_201_compatibility}) {
    SimStart(kSimRoom, level);
    mobj_t *mo = SimBody();
    SimSpawn(MT_BARREL, 512 + 30, 512);
    SimSpawn(MT_BARREL, 512, 512 + 30);
    mo->momx = mo->momy = 10 * FRACUNIT;
    P_MapStart();
    P_SlideMove(mo);
    P_MapEnd();
    EXPECT_EQ(mo->x, 512 * FRACUNIT);
    EXPECT_EQ(mo->y, 512 * FRACUNIT);
    fixed_t left = level == zell_201_compatibility ? 0 : 10 * FRACUNIT;
    EXPECT_EQ(mo->momx, left) << level;
    EXPECT_EQ(mo->momy, left) << level;
  }
}

}  // namespace
