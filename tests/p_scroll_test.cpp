// Scrollers, pushers and friction on generated maps, tic by tic: wall
// scrollers by level, displacement and accelerative flats, carrying floors
// and deep water, a wall scroller of no length, the friction values of line
// lengths by level with a player sliding on ice, wind and current, and a
// point pusher that only reaches what sees it.

#include <gtest/gtest.h>

#include <cstring>

#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "info.h"
#include "level_support.h"
#include "p_map.h"
#include "p_mobj.h"
#include "p_move.h"
#include "p_scroll.h"
#include "p_setup.h"
#include "sim_support.h"
#include "tables.h"
#include "test_support.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

template <typename T>
std::vector<T *> Thinkers(think_t think)
{
  std::vector<T *> out;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    if (th->function == think)
      out.push_back((T *)th);
  return out;
}

line_t *LineWith(int special, int tag = -1)
{
  for (int i = 0; i < numlines; i++)
    if (lines[i].special == special && (tag < 0 || lines[i].tag == tag))
      return &lines[i];
  return nullptr;
}

side_t *Front(const line_t *line)
{
  return &sides[line->sidenum[0]];
}

// A PWAD of the map with the linedef of `special` and `tag` shrunk to a
// point (its second vertex moved onto its first).
std::string WadWithPointLine(const std::string &text, int special, int tag)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  AddMaps(&wad, {{"MAP01", text}});
  std::vector<uint8_t> &ld = MapLump(&wad, "MAP01", 2);
  for (size_t at = 0; at + 14 <= ld.size(); at += 14)
    if ((ld[at + 6] | ld[at + 7] << 8) == special && (ld[at + 8] | ld[at + 9] << 8) == tag) {
      ld[at + 2] = ld[at];
      ld[at + 3] = ld[at + 1];
    }
  return WriteWad(MakeTempDir() + "/point.wad", wad);
}

// ---------------------------------------------------------------------------
// Scrollers
// ---------------------------------------------------------------------------

// A room whose west wall scrolls left (48) and east wall right (85).
const char *kWalls =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 512,512\n"
    "line 0,128 0,384 special=48\n"
    "line 512,384 512,128 special=85\n"
    "thing 1 256,256\n";

TEST(Scrollers, WallsScrollAUnitATicAndOnlyTheLeftOneInTheFirstEngine)
{
  for (int level : {(int)vorn2_19_compatibility, (int)best_compatibility}) {
    SCOPED_TRACE(level);
    SimStart(kWalls, level);
    side_t *left = Front(LineWith(48)), *right = Front(LineWith(85));
    for (int tic = 1; tic <= 5; tic++) {
      SimTic(SimCmd(0));
      EXPECT_EQ(left->textureoffset, Units(tic));
      EXPECT_EQ(right->textureoffset, level > wirplan_compatibility ? -Units(tic) : 0);
      EXPECT_EQ(left->rowoffset, 0);
    }
  }
}

// The floor of room B scrolls by the height changes of room A, whose west
// wall carries a displacement line (246, tag 1) and an accelerative one
// (215, tag 2) 64 units long running north; B is tagged 1, C 2.
const char *kControlled =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 512,512\n"
    "line 0,64 0,128 special=246 tag=1\n"
    "line 0,192 0,256 special=215 tag=2\n"
    "sector ceil=256 tag=1\n"
    "  rect 1024,0 1280,256\n"
    "sector ceil=256 tag=2\n"
    "  rect 1536,0 1792,256\n"
    "thing 1 256,256\n";

TEST(Scrollers, DisplacementFollowsTheControlSectorAndAccelerationKeepsItsSpeed)
{
  SimStart(kControlled, best_compatibility);
  sector_t *control = &sectors[0];
  sector_t *moved = SimTaggedSector(1), *accel = SimTaggedSector(2);
  // The one-sided west wall faces east, so it runs north: the line vector is
  // (0, 64) and the rate (0, 2) units for each unit of height change.
  const fixed_t rate = Units(64) >> 5;
  fixed_t speed = 0;
  for (int tic = 1; tic <= 8; tic++) {
    fixed_t was = moved->floor_yoffs, accelwas = accel->floor_yoffs;
    fixed_t delta = tic <= 4 ? Units(1) : 0;  // the floor rises 4 units, then stops
    control->floorheight += delta;
    SimTic(SimCmd(0));
    EXPECT_EQ(moved->floor_yoffs - was, FixedMul(rate, delta)) << tic;
    speed += FixedMul(rate, delta);
    EXPECT_EQ(accel->floor_yoffs - accelwas, speed) << tic;
    EXPECT_EQ(moved->floor_xoffs, 0);
  }
  EXPECT_NE(speed, 0);
}

// Rooms B (tag 1) and C (tag 2) carry things east (252, from lines 256
// long); C is deep water to the height of room D's floor (242), 64 above
// its own. Each holds an item on the floor and one to fly over it.
const char *kCarry =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 512,512\n"
    "line 128,448 384,448 special=252 tag=1\n"
    "line 128,400 384,400 special=252 tag=2\n"
    "sector ceil=256 tag=1\n"
    "  rect 1024,0 1536,512\n"
    "sector ceil=256 tag=2\n"
    "  rect 2048,0 2560,512\n"
    "sector floor=64 ceil=256\n"
    "  rect 3072,0 3328,256\n"
    "line 3100,100 3200,100 special=242 tag=2\n"
    "thing 1 256,256\n"
    "thing 2014 1280,100\n"
    "thing 2014 1280,300\n"
    "thing 2014 2300,100\n"
    "thing 2014 2300,300\n";

TEST(Scrollers, CarryingFloorsMoveWhatStandsOnThemOrIsUnderTheirWater)
{
  SimStart(kCarry, best_compatibility);
  std::vector<mobj_t *> items = SimFind(MT_MISC2);
  ASSERT_EQ(items.size(), 4u);
  for (int i : {1, 3}) {
    items[i]->flags |= MF_NOGRAVITY;
    items[i]->z = Units(32);
  }
  SimTic(SimCmd(0));
  // 3/32 of the line's rate of 256 / 32 units east; the items think before
  // the scrollers, so nothing has slowed it yet.
  const fixed_t push = FixedMul(Units(256) >> 5, 0x1800);
  EXPECT_EQ(items[0]->momx, push);
  EXPECT_EQ(items[0]->momy, 0);
  EXPECT_EQ(items[1]->momx, 0);     // flying over a dry floor
  EXPECT_EQ(items[2]->momx, push);
  EXPECT_EQ(items[3]->momx, push);  // under the water's surface
}

TEST(Scrollers, AWallScrollerOfALineOfNoLengthIsNotMade)
{
  const char *text =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256\n"
      "  rect 0,0 512,512\n"
      "line 100,100 200,100 special=254 tag=3\n"
      "line 100,200 200,200 tag=3\n"
      "line 100,300 200,300 special=99 tag=3\n"
      "thing 1 256,400\n";
  SimStart(text, best_compatibility);
  EXPECT_EQ(Thinkers<scroll_t>(T_Scroll).size(), 2u);
  SimStartWad(WadWithPointLine(text, 99, 3), best_compatibility);
  std::vector<scroll_t *> scrollers = Thinkers<scroll_t>(T_Scroll);
  ASSERT_EQ(scrollers.size(), 1u);
  EXPECT_EQ(scrollers[0]->affectee, LineWith(0, 3)->sidenum[0]);
  SimTics(3, SimCmd(0));
}

// A line reaching across the whole coordinate range on an axis has a delta
// of -32768 units there, whose magnitude does not fit 32 bits: its scroller is
// still made at about the line's own rate (a thirty-second of it per tic),
// and the line's slope stays inside the arctangent table.
TEST(Scrollers, AWallScrollerOfALineAcrossTheWholeRangeScrollsAtItsRate)
{
  SimStart("defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
           "sector ceil=256\n"
           "  rect 0,0 512,512\n"
           "line 100,100 200,100 tag=3\n"
           "thing 1 256,400\n",
           best_compatibility);
  const line_t *wall = LineWith(0, 3);
  const struct {
    fixed_t dx, dy;
    int units;  // the scroll along the wall per tic, 0: not checked
  } cases[] = {
      {INT32_MIN, FRACUNIT, -1024},
      {FRACUNIT, INT32_MIN, -1024},
      {INT32_MIN, INT32_MIN, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    line_t l = *wall;
    l.dx = c.dx;
    l.dy = c.dy;
    Add_WallScroller(l.dx >> 5, l.dy >> 5, &l, -1, 0);
    std::vector<scroll_t *> made = Thinkers<scroll_t>(T_Scroll);
    ASSERT_FALSE(made.empty());
    scroll_t *s = made.back();
    EXPECT_EQ(s->affectee, wall->sidenum[0]);
    EXPECT_LT(s->dx, 0);
    if (c.units) {
      EXPECT_NEAR(s->dx / (double)FRACUNIT, c.units, 1.0);
      EXPECT_NEAR(s->dy / (double)FRACUNIT, 0, 1.0);
    }
    P_RemoveThinker(&s->thinker);
  }
  SimTics(3, SimCmd(0));
}

// ---------------------------------------------------------------------------
// Friction
// ---------------------------------------------------------------------------

// Three friction sectors (special 256), tagged 1 to 3 by friction lines of
// 200 and 256 units and one to be shrunk to nothing; and an ice rink (tag 4,
// 200 long) east of the start.
const char *kFriction =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 1024,512\n"
    "line 100,100 300,100 special=223 tag=1\n"
    "line 100,200 356,200 special=223 tag=2\n"
    "line 100,300 200,300 special=223 tag=3\n"
    "line 400,100 600,100 special=223 tag=4\n"
    "sector ceil=256 special=256 tag=1\n"
    "  rect 2048,0 2304,256\n"
    "sector ceil=256 special=256 tag=2\n"
    "  rect 2560,0 2816,256\n"
    "sector ceil=256 special=256 tag=3\n"
    "  rect 3072,0 3328,256\n"
    "sector ceil=256 special=256 tag=4\n"
    "  rect 1024,0 3000,-1024\n"
    "thing 1 64,448 angle=0\n";

TEST(Friction, LineLengthsGiveTheirFrictionAndMoveFactorByLevel)
{
  struct {
    int level;
    int friction[3], movefactor[3];
    size_t thinkers;
  } cases[] = {
      {zell_201_compatibility, {0xFFFF, 0x10D70, 0xD000}, {47, -1072, -224}, 4},
      {jov_compatibility, {0xFFFF, 0x10000, 0xD000}, {47, 32, 32}, 0},
  };
  std::string wad = WadWithPointLine(kFriction, 223, 3);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    SimStartWad(wad, c.level);
    for (int t = 0; t < 3; t++) {
      EXPECT_EQ(SimTaggedSector(t + 1)->friction, c.friction[t]) << t;
      EXPECT_EQ(SimTaggedSector(t + 1)->movefactor, c.movefactor[t]) << t;
    }
    EXPECT_EQ(sectors[0].friction, ORIG_FRICTION);
    EXPECT_EQ(sectors[0].movefactor, ORIG_FRICTION_FACTOR);
    EXPECT_EQ(Thinkers<friction_t>(T_Friction).size(), c.thinkers);
  }
  // The option of the current engine's releases does without the thinkers.
  turvel_comp[ZC_TURVEL_FRICTION].state = vtrue;
  SimStartWad(wad, zell_201_compatibility);
  EXPECT_TRUE(Thinkers<friction_t>(T_Friction).empty());
  EXPECT_EQ(SimTaggedSector(1)->friction, 0xFFFF);
  turvel_comp[ZC_TURVEL_FRICTION].state = vfalse;
}

// How far the player slides in 30 tics from 10 units a tic east, on the
// rink or on the floor.
fixed_t Slide(int level, bool ice, bool variable = true)
{
  SimStart(kFriction, level);
  variable_friction = variable;
  mobj_t *mo = SimBody();
  P_MapStart();
  EXPECT_TRUE(P_TeleportMove(mo, Units(ice ? 1100 : 100), Units(ice ? -500 : 448), vfalse));
  P_MapEnd();
  mo->z = mo->floorz;
  SimTic(SimCmd(0));
  fixed_t x = mo->x;
  mo->momx = Units(10);
  SimTics(30, SimCmd(0));
  if (ice && variable_friction) {
    EXPECT_EQ(mo->friction, 0xFFFF);
  }
  return mo->x - x;
}

TEST(Friction, APlayerSlidesOnIceAtLevel9)
{
  fixed_t floor = Slide(zell_202_compatibility, false), ice = Slide(zell_202_compatibility, true);
  EXPECT_GT(floor, 0);
  EXPECT_GT(ice, 2 * floor);
  // Without variable friction the rink is a floor like any other.
  EXPECT_EQ(Slide(zell_202_compatibility, true, false), floor);
}

// ---------------------------------------------------------------------------
// Pushers
// ---------------------------------------------------------------------------

// Room B (tag 1, special 512) has wind east, room C (tag 2) a current east,
// both from lines 128 long; room D (tag 3) a point pusher of a line 128 long
// whose push thing stands at (2816,128), a pillar north of it.
const char *kPush =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 512,512\n"
    "line 100,100 228,100 special=224 tag=1\n"
    "line 100,200 228,200 special=225 tag=2\n"
    "line 100,300 228,300 special=226 tag=3\n"
    "sector ceil=256 special=512 tag=1\n"
    "  rect 1024,0 1280,256\n"
    "sector ceil=256 special=512 tag=2\n"
    "  rect 1536,0 1792,256\n"
    "sector ceil=256 special=512 tag=3\n"
    "  rect 2560,0 3072,512\n"
    "  holerect 2800,200 2832,240\n"
    "thing 1 256,256\n"
    "thing 5001 2816,128\n";

mobj_t *PlaceBody(int x, int y)
{
  mobj_t *mo = SimBody();
  P_MapStart();
  EXPECT_TRUE(P_TeleportMove(mo, Units(x), Units(y), vfalse));
  P_MapEnd();
  mo->z = mo->floorz;
  mo->momx = mo->momy = 0;
  return mo;
}

TEST(Pushers, WindPushesHalfOnTheGroundAndCurrentFullOnTheFloorOnly)
{
  SimStart(kPush, best_compatibility);
  // 128 whole units, pushed as 128 / 128 units a tic.
  mobj_t *mo = PlaceBody(1100, 128);
  SimTic(SimCmd(0));
  EXPECT_EQ(mo->momx, (128 >> 1) << 9);
  EXPECT_EQ(mo->momy, 0);
  mo = PlaceBody(1100, 128);
  mo->z += Units(20);
  SimTic(SimCmd(0));
  EXPECT_EQ(mo->momx, 128 << 9);

  mo = PlaceBody(1600, 128);
  SimTic(SimCmd(0));
  EXPECT_EQ(mo->momx, 128 << 9);
  mo = PlaceBody(1600, 128);
  mo->z += Units(20);
  SimTic(SimCmd(0));
  EXPECT_EQ(mo->momx, 0);

  // The setting turns every pusher off.
  allow_pushers = 0;
  mo = PlaceBody(1600, 128);
  SimTic(SimCmd(0));
  EXPECT_EQ(mo->momx, 0);
  allow_pushers = 1;
}

TEST(Pushers, APointPusherPushesWhatSeesItAwayByItsLevelsLaw)
{
  struct {
    int level;
    int speed;  // at 100 units
  } cases[] = {
      {parnix_1_compatibility, (128 - (100 >> 1)) << 8},
      {best_compatibility, (int)(((uint64_t)128 << 23) / (100 * 100 + 1))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    SimStart(kPush, c.level);
    ASSERT_EQ(Thinkers<pusher_t>(T_Pusher).size(), 3u);
    // West of the push thing, in sight: pushed west.
    mobj_t *mo = PlaceBody(2716, 128);
    SimTic(SimCmd(0));
    EXPECT_EQ(mo->momx, FixedMul(c.speed, finecosine[ANG180 >> ANGLETOFINESHIFT]));
    EXPECT_LT(mo->momx, 0);
    // North of it behind the pillar: nothing.
    mo = PlaceBody(2816, 300);
    SimTic(SimCmd(0));
    EXPECT_EQ(mo->momx, 0);
    EXPECT_EQ(mo->momy, 0);
    // Monsters only from level 11 on.
    mobj_t *monster = SimSpawn(MT_POSSESSED, 2916, 128);
    monster->flags |= MF_AMBUSH;
    SimTic(SimCmd(0));
    if (c.level > parnix_1_compatibility)
      EXPECT_GT(monster->momx, 0);
    else
      EXPECT_EQ(monster->momx, 0);
  }
}

// ---------------------------------------------------------------------------
// All of them at once
// ---------------------------------------------------------------------------

// One room (an animated flat, wind, friction and carry at once) with
// scrolling walls, an ice line, a point pusher, a switch and a monster.
const char *kAll =
    "defaults wall=STONE1 floorflat=NUKAGE1 ceilflat=CEIL1\n"
    "sector ceil=256 special=768 tag=1\n"
    "  rect 0,0 1024,1024\n"
    "line 0,100 0,300 special=48\n"
    "line 1024,300 1024,100 special=85\n"
    "line 100,100 300,100 special=224 tag=1\n"
    "line 100,200 300,200 special=223 tag=1\n"
    "line 100,300 356,300 special=253 tag=1\n"
    "line 100,400 228,400 special=226 tag=1\n"
    "line 0,512 0,640 special=138 tag=1 front.mid=SW1METAL\n"
    "thing 1 64,576 angle=180\n"
    "thing 5001 700,700\n"
    "thing 3004 800,300 angle=180\n";

std::vector<std::string> RunAll(int level)
{
  SimStart(kAll, level);
  std::vector<std::string> dumps;
  for (int tic = 0; tic < 120; tic++) {
    int buttons = tic % 40 == 1 ? BT_USE : 0;
    SimTic(SimCmd(tic < 60 ? 25 : -25, tic % 7 - 3, tic % 13 * 64, buttons));
    dumps.push_back(SimDump());
  }
  return dumps;
}

TEST(Effects, TwoRunsOfTheSameCommandsGiveTheSameWorld)
{
  for (int level : {(int)zell_202_compatibility, (int)best_compatibility}) {
    SCOPED_TRACE(level);
    std::vector<std::string> first = RunAll(level), second = RunAll(level);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); i++)
      ASSERT_EQ(first[i], second[i]) << "tic " << i;
    // The dump shows what the effects are doing.
    const std::string &last = first.back();
    for (const char *kind : {"scroll type 0", "scroll type 3", "pusher type 2", "pusher type 0",
                             "translation flat"})
      EXPECT_NE(last.find(kind), std::string::npos) << kind;
    EXPECT_EQ(last.find("friction affectee") != std::string::npos, level <= parnix_1_compatibility);
    EXPECT_NE(first[1].find("button 0"), std::string::npos);
  }
}

}  // namespace
