// Line specials on generated maps: the tag chains (negative tags too), the
// neighbour queries' start values under comp_model, the next-higher floor
// search of the first engine with its 20-entry list at levels 2 and 5, which
// movers make a sector busy at which level; and the three dispatchers: who
// may set off which number, tag-0 lines, once-only lines by level, back-side
// use, the dead player at an exit, and two lines crossed in one move. Then
// the sector specials: the level start's lights in sector order with their
// draws, the transfers by level, damage on the floor only and every 32 tics,
// the suit's draw, secrets and their announcement, the exit sector, and the
// deathmatch limits.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_k7n.h"
#include "g_level.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "level_support.h"
#include "m_configvars.h"
#include "m_random.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_floor.h"
#include "p_genlin.h"
#include "p_lights.h"
#include "p_map.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_spec.h"
#include "r_main.h"
#include "sim_support.h"
#include "sounds.h"
#include "test_support.h"
#include "v_palette.h"
#include "wad_fixtures.h"

#include <unistd.h>

namespace {

// A room with three sectors inside it (tags -1, -1 and 7) and a free line
// across it, and apart from it a closed cell with no neighbour.
const char *const kQueries =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128 light=160\n"
    "  rect 0,0 512,512\n"
    "  holerect 64,64 128,128\n"
    "  holerect 192,64 256,128\n"
    "  holerect 320,64 384,128\n"
    "sector floor=16 ceil=96 light=100 tag=-1\n"
    "  rect 64,64 128,128\n"
    "sector floor=32 ceil=200 light=200 tag=-1\n"
    "  rect 192,64 256,128\n"
    "sector floor=8 ceil=120 light=120 tag=7\n"
    "  rect 320,64 384,128\n"
    "sector floor=40 ceil=80 tag=-32768\n"
    "  rect 1000,0 1100,100\n"
    "line 100,300 400,300 tag=-1\n"
    "thing 1 256,256\n";

sector_t *SectorAt(int x, int y)
{
  return R_PointInSubsector(Units(x), Units(y))->sector;
}

line_t *LineWithTag(int tag)
{
  for (int i = 0; i < numlines; i++)
    if (lines[i].tag == tag)
      return &lines[i];
  return nullptr;
}

TEST(TagChains, EveryTagFindsItsSectorsAndLinesInAscendingOrderNegativeOnesToo)
{
  SimStart(kQueries, best_compatibility);
  // Tags of every kind, some lines given the sectors' tags.
  lines[0].tag = -1;
  lines[3].tag = 7;
  lines[5].tag = -32768;
  P_InitTagLists();
  for (int tag : {-1, 7, -32768, 0, 5}) {
    SCOPED_TRACE(tag);
    line_t probe = {};
    probe.tag = (short)tag;
    std::vector<int> want, got;
    for (int i = 0; i < numsectors; i++)
      if (sectors[i].tag == tag)
        want.push_back(i);
    for (int s = -1; (s = P_FindSectorFromLineTag(&probe, s)) >= 0;)
      got.push_back(s);
    EXPECT_EQ(got, want);
    want.clear();
    got.clear();
    for (int i = 0; i < numlines; i++)
      if (lines[i].tag == tag)
        want.push_back(i);
    for (int l = -1; (l = P_FindLineFromLineTag(&probe, l)) >= 0;)
      got.push_back(l);
    EXPECT_EQ(got, want);
  }
}

TEST(SectorQueries, StartValuesAndTheSameSectorOnBothSidesFollowCompModel)
{
  SimStart(kQueries, best_compatibility);
  sector_t *alone = SectorAt(1050, 50);
  ASSERT_EQ(alone->tag, -32768);
  line_t *free_line = LineWithTag(-1);
  ASSERT_EQ(free_line->frontsector, free_line->backsector);
  struct {
    int model;
    fixed_t highest_floor, lowest_ceiling, highest_ceiling;
    bool across_itself;
  } cases[] = {
      {0, -32000 * FRACUNIT, 32000 * FRACUNIT, -32000 * FRACUNIT, false},
      {1, -500 * FRACUNIT, INT_MAX, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.model);
    comp[comp_model] = c.model;
    EXPECT_EQ(P_FindHighestFloorSurrounding(alone), c.highest_floor);
    EXPECT_EQ(P_FindLowestCeilingSurrounding(alone), c.lowest_ceiling);
    EXPECT_EQ(P_FindHighestCeilingSurrounding(alone), c.highest_ceiling);
    EXPECT_EQ(P_FindLowestFloorSurrounding(alone), Units(40));
    EXPECT_EQ(P_FindMinSurroundingLight(alone, 300), 300);
    EXPECT_EQ(getNextSector(free_line, free_line->frontsector) != nullptr, c.across_itself);
    EXPECT_EQ(P_FindShortestTextureAround((int)(alone - sectors)),
              c.model ? INT_MAX : 32000 * FRACUNIT);
  }
  comp[comp_model] = 0;

  // The room among its three inner sectors (floors 16, 32, 8; ceilings 96,
  // 200, 120; lights 100, 200, 120).
  sector_t *room = SectorAt(256, 256);
  EXPECT_EQ(P_FindHighestFloorSurrounding(room), Units(32));
  EXPECT_EQ(P_FindLowestFloorSurrounding(room), 0);
  EXPECT_EQ(P_FindNextHighestFloor(room, Units(8)), Units(16));
  EXPECT_EQ(P_FindNextHighestFloor(room, Units(32)), Units(32));  // none higher
  EXPECT_EQ(P_FindNextLowestFloor(room, Units(20)), Units(16));
  EXPECT_EQ(P_FindNextLowestFloor(room, Units(8)), Units(8));      // none lower
  EXPECT_EQ(P_FindNextHighestCeiling(room, Units(100)), Units(120));
  EXPECT_EQ(P_FindNextLowestCeiling(room, Units(100)), Units(96));
  EXPECT_EQ(P_FindLowestCeilingSurrounding(room), Units(96));
  EXPECT_EQ(P_FindMinSurroundingLight(room, 255), 100);
  // A model sector: the first neighbour at the height.
  EXPECT_EQ(P_FindModelFloorSector(Units(32), (int)(room - sectors)), SectorAt(224, 96));
  EXPECT_EQ(P_FindModelCeilingSector(Units(120), (int)(room - sectors)), SectorAt(352, 96));
  EXPECT_EQ(P_FindModelFloorSector(Units(99), (int)(room - sectors)), nullptr);

  // Nothing higher: the first version answers 0.
  sector_t *high = SectorAt(224, 96);
  for (int level : {0, 1, 6, 17}) {
    compatibility_level = level;
    EXPECT_EQ(P_FindNextHighestFloor(high, high->floorheight), level ? Units(32) : 0) << level;
  }
  compatibility_level = best_compatibility;
}

// A long sector with 24 neighbours along its north side.
std::string CrowdMap(void)
{
  std::string map = "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
                    "sector floor=0 ceil=300\n"
                    "  rect 0,0 2304,128\n";
  for (int i = 0; i < 24; i++)
    map += "sector floor=8 ceil=300\n  rect " + std::to_string(96 * i) + ",128 " +
           std::to_string(96 * i + 96) + ",256\n";
  map += "thing 1 64,64\n";
  return map;
}

TEST(SectorQueries, TwentyTwoHigherNeighboursOverflowTheFirstEnginesList)
{
  const std::string map = CrowdMap();
  struct {
    int level;
    fixed_t result;
    bool warns, stops;
  } cases[] = {
      {vorn2_19_compatibility, Units(100), true, false},
      {frelmot_compatibility, Units(100), false, true},
      {best_compatibility, Units(50), false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    SimStart(map, c.level);
    sector_t *sec = &sectors[0];
    ASSERT_EQ(sec->linecount, 27);
    // In line order the neighbours stand at 100, 101, ... 121, then 50 and
    // 130: the 22nd overwrites the start height, so 50 is no longer higher.
    std::vector<const line_t *> around;
    for (int i = 0; i < sec->linecount; i++) {
      sector_t *other = getNextSector(sec->lines[i], sec);
      if (!other)
        continue;
      int k = (int)around.size();
      other->floorheight = Units(k < 22 ? 100 + k : k == 22 ? 50 : 130);
      around.push_back(sec->lines[i]);
    }
    ASSERT_EQ(around.size(), 24u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(P_FindNextHighestFloor(sec, 0), c.result);
    std::string log = testing::internal::GetCapturedStdout();
    std::string want;
    if (c.warns) {
      const char *ends[] = {"successfully emulated.\n", "successfully emulated.\n",
                            "cannot be emulated - unpredictable behaviour.\n"};
      int index[] = {20, 21, 22};
      int at[] = {20, 21, 23};
      for (int w = 0; w < 3; w++)
        want += "P_FindNextHighestFloor: Overflow of heightlist[20] array is detected.\n"
                " Sector 0, line " + std::to_string(around[at[w]]->iLineID) +
                ", heightlist index " + std::to_string(index[w]) + ": " + ends[w];
    }
    if (c.stops)
      want = "Sector with more than 20 adjoining sectors\n";
    EXPECT_EQ(log, want);
  }
}

TEST(SectorQueries, TheFirstEnginesCountAnyMoverAsBusy)
{
  SimStart(kQueries, best_compatibility);
  sector_t *sec = SectorAt(96, 96);
  static int mover;
  const special_e kinds[] = {floor_special, ceiling_special, lighting_special};
  void **slots[] = {&sec->floordata, &sec->ceilingdata, &sec->lightingdata};
  for (int level : {0, 6, 7, 17}) {
    compatibility_level = level;
    for (int slot = 0; slot < 3; slot++) {
      *slots[slot] = &mover;
      for (int kind = 0; kind < 3; kind++)
        EXPECT_EQ(P_SectorActive(kinds[kind], sec), level <= 6 || kind == slot)
            << "level " << level << " slot " << slot << " kind " << kind;
      *slots[slot] = nullptr;
    }
    EXPECT_FALSE(P_SectorActive(floor_special, sec));
  }
  compatibility_level = best_compatibility;
}

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

// A room with a closed door (tag 1), a raised lift (tag 2) and a low floor
// under a low ceiling (tag 3) at its east end, and a free trigger line
// across it at x = 300 whose special and tag each case sets. The line's
// front faces east.
const char *const kDispatch =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 1024,512\n"
    "  holerect 600,100 664,164\n"
    "  holerect 800,100 864,164\n"
    "  holerect 800,300 864,364\n"
    "sector ceil=0 tag=1\n"
    "  rect 600,100 664,164\n"
    "sector floor=64 ceil=256 tag=2\n"
    "  rect 800,100 864,164\n"
    "sector floor=0 ceil=128 tag=3\n"
    "  rect 800,300 864,364\n"
    "line 300,0 300,512\n"
    "thing 1 100,256\n";

line_t *TriggerLine(void)
{
  for (int i = 0; i < numlines; i++)
    if (lines[i].v1->x == Units(300) && lines[i].v2->x == Units(300))
      return &lines[i];
  return nullptr;
}

enum how_e { WALK, USE, USE_BACK, SHOOT };

// Sets the trigger off the way a case says, with a thing of the type (the
// console player's body for MT_PLAYER).
void Trigger(how_e how, mobjtype_t who, line_t *line)
{
  mobj_t *mo = who == MT_PLAYER ? SimBody() : SimSpawn(who, 280, 256, who == MT_ROCKET ? Units(32) : INT32_MIN);
  if (who == MT_PLAYER) {
    P_MapStart();
    P_TeleportMove(mo, Units(280), Units(256), vfalse);
    P_MapEnd();
  }
  P_MapStart();
  switch (how) {
  case WALK:
    P_TryMove(mo, Units(305), Units(256), 0);  // west to east: from the back
    break;
  case USE:
    P_UseSpecialLine(mo, line, 0);
    break;
  case USE_BACK:
    P_UseSpecialLine(mo, line, 1);
    break;
  case SHOOT:
    P_ShootSpecialLine(mo, line);
    break;
  }
  P_MapEnd();
}

struct DispatchCase {
  const char *what;
  int level;
  int special, tag;
  how_e how;
  mobjtype_t who;
  int target;     // the tag of the sector that should start moving, -1 none
  bool cleared;
  int zerotags = 0, tolerance = 0, demo_version = 0;
};

TEST(Dispatch, WhoMaySetOffWhatAtWhichLevel)
{
  const int crusher_walk = (int)GenCrusherBase | (int)WalkOnce;
  const DispatchCase cases[] = {
      {"rocket W1 door, first version", 0, 4, 1, WALK, MT_ROCKET, 1, true},
      {"rocket W1 door", 1, 4, 1, WALK, MT_ROCKET, -1, false},
      {"rocket W1 door, latest", 17, 4, 1, WALK, MT_ROCKET, -1, false},
      {"imp shot W1 door", 0, 4, 1, WALK, MT_TROOPSHOT, 1, true},
      {"monster W1 door", 17, 4, 1, WALK, MT_POSSESSED, 1, true},
      {"monster WR lift", 17, 88, 2, WALK, MT_POSSESSED, 2, false},
      {"monster WR door", 17, 90, 1, WALK, MT_POSSESSED, -1, false},
      {"player WR door", 17, 90, 1, WALK, MT_PLAYER, 1, false},
      {"first version ignores above 98", 0, 105, 1, WALK, MT_PLAYER, -1, false},
      {"first version lights-off line", 0, 104, 1, WALK, MT_PLAYER, -1, true},
      {"extended number at level 6", 6, 142, 3, WALK, MT_PLAYER, -1, false},
      {"extended number at level 7", 7, 142, 3, WALK, MT_PLAYER, 3, true},
      {"tag-0 floor", 17, 5, 0, WALK, MT_PLAYER, -1, false},
      {"tag-0 floor, comp_zerotags", 17, 5, 0, WALK, MT_PLAYER, 0, true, 1},
      {"tag-0 floor, tolerated", 17, 5, 0, WALK, MT_PLAYER, 0, true, 0, 1},
      {"tag-0 floor in a demo", 17, 5, 0, WALK, MT_PLAYER, -1, false, 0, 1, 203},
      {"negative number", 17, -2, 1, WALK, MT_PLAYER, -1, false},
      {"generalised crusher walked", 17, crusher_walk, 1, WALK, MT_PLAYER, -1, false},
      {"player uses SR door", 17, 63, 1, USE, MT_PLAYER, 1, false},
      {"monster uses SR door", 17, 63, 1, USE, MT_POSSESSED, -1, false},
      {"back side at level 8", 8, 63, 1, USE_BACK, MT_PLAYER, 1, false},
      {"back side at level 9", 9, 63, 1, USE_BACK, MT_PLAYER, -1, false},
      {"back side in a version-201 demo", 9, 63, 1, USE_BACK, MT_PLAYER, 1, false, 0, 0, 201},
      {"back side at level 8 in a demo", 8, 63, 1, USE_BACK, MT_PLAYER, -1, false, 0, 0, 203},
      {"monster shoots GR door", 17, 46, 1, SHOOT, MT_POSSESSED, 1, false},
      {"monster shoots G1 floor", 17, 24, 3, SHOOT, MT_POSSESSED, -1, false},
      {"player shoots G1 floor", 17, 24, 3, SHOOT, MT_PLAYER, 3, true},
      {"player shoots G1 platform", 2, 47, 3, SHOOT, MT_PLAYER, 3, true},
  };
  for (const DispatchCase &c : cases) {
    SCOPED_TRACE(c.what);
    SimStart(kDispatch, c.level);
    line_t *line = TriggerLine();
    ASSERT_NE(line, nullptr);
    line->special = (short)c.special;
    line->tag = (short)c.tag;
    comp[comp_zerotags] = c.zerotags;
    default_comperr[comperr_zerotag] = c.tolerance;
    demoplayback = c.demo_version != 0;
    demover = c.demo_version;
    Trigger(c.how, c.who, line);
    demoplayback = vfalse;
    default_comperr[comperr_zerotag] = 0;
    for (int i = 0; i < numsectors; i++) {
      bool moving = sectors[i].floordata || sectors[i].ceilingdata;
      EXPECT_EQ(moving, sectors[i].tag == c.target) << "sector " << i;
    }
    EXPECT_EQ(line->special == 0, c.cleared);
  }
}

TEST(Dispatch, GeneralisedRangesRefuseAUseByTheirRules)
{
  // The actions are not built yet; what shows is whether the use was taken.
  struct {
    const char *what;
    int special, tag;
    bool monster;
    vboolean taken;
  } cases[] = {
      {"floor S1", 0x6000 | SwitchOnce, 1, false, vtrue},
      {"floor S1 tag 0", 0x6000 | SwitchOnce, 0, false, vfalse},
      {"floor S1, monster", 0x6000 | SwitchOnce, 1, true, vfalse},
      {"floor S1 model, monster", 0x6000 | 0x20 | SwitchOnce, 1, true, vtrue},
      {"floor S1 model and change, monster", 0x6000 | 0x20 | 0x400 | SwitchOnce, 1, true, vfalse},
      {"floor walked, used", 0x6000 | WalkOnce, 1, false, vfalse},
      {"door pushed tag 0", 0x3C00 | PushMany, 0, false, vtrue},
      {"door pushed, monster", 0x3C00 | PushMany, 0, true, vfalse},
      {"door pushed, monster bit", 0x3C00 | 0x80 | PushMany, 0, true, vtrue},
      {"locked door, monster", 0x3800 | PushOnce, 0, true, vfalse},
      {"lift SR, monster", 0x3400 | SwitchMany, 1, true, vfalse},
      {"lift SR, monster bit", 0x3400 | 0x20 | SwitchMany, 1, true, vtrue},
      {"crusher S1, monster", 0x2F80 | SwitchOnce, 1, true, vfalse},
      {"crusher S1, monster bit", 0x2F80 | 0x20 | SwitchOnce, 1, true, vtrue},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SimStart(kDispatch, best_compatibility);
    mobj_t *who = c.monster ? SimSpawn(MT_POSSESSED, 280, 256) : SimBody();
    EXPECT_EQ(SimTriggerLine(c.special, c.tag, who, true), c.taken);
  }
  // At levels 0-6 they are no specials at all: a use is taken and does
  // nothing.
  SimStart(kDispatch, wirplan_compatibility);
  EXPECT_EQ(SimTriggerLine(0x6000 | WalkOnce, 1, SimBody(), true), vtrue);
}

TEST(Dispatch, AOnceOnlyLineOnABusySectorStaysArmedAboveLevelSix)
{
  for (int level : {0, 6, 7, 17}) {
    SCOPED_TRACE(level);
    SimStart(kDispatch, level);
    sector_t *door = SimTaggedSector(1);
    line_t *line = TriggerLine();
    line->special = 2;  // W1 open
    line->tag = 1;
    // The door sector's ceiling is busy rising to the room's.
    P_MapStart();
    ASSERT_EQ(EV_DoCeiling(line, raiseToHighest), 1);
    P_MapEnd();
    Trigger(WALK, MT_PLAYER, line);
    ASSERT_NE(door->ceilingdata, nullptr);
    EXPECT_EQ(((thinker_t *)door->ceilingdata)->function, (think_t)T_MoveCeiling);
    EXPECT_EQ(line->special, level <= 6 ? 0 : 2);
    if (level <= 6)
      continue;
    // Once the sector is free, crossing again starts the door and uses the
    // line up.
    SimTics(300, SimCmd(0));
    ASSERT_EQ(door->ceilingdata, nullptr);
    Trigger(WALK, MT_PLAYER, line);
    ASSERT_NE(door->ceilingdata, nullptr);
    EXPECT_EQ(((thinker_t *)door->ceilingdata)->function, (think_t)T_VerticalDoor);
    EXPECT_EQ(line->special, 0);
  }
}

TEST(Dispatch, ADeadPlayerCannotLeaveByTheExitSwitchUnlessCompZombie)
{
  for (int zombie : {0, 1}) {
    SCOPED_TRACE(zombie);
    SimStart(kDispatch, best_compatibility);
    SimHearSounds();
    line_t *line = TriggerLine();
    line->special = 11;
    comp[comp_zombie] = zombie;
    SimPlayer()->health = 0;
    SimBody()->health = 0;
    gameaction = ga_nothing;
    P_MapStart();
    vboolean used = P_UseSpecialLine(SimBody(), line, 0);
    P_MapEnd();
    std::vector<std::string> heard = SimSoundsFrom(SimSoundsSince(), SimBody()->id);
    EXPECT_EQ(used, zombie ? vtrue : vfalse);
    EXPECT_EQ(heard, zombie ? std::vector<std::string>{} : std::vector<std::string>{"noway"});
    EXPECT_EQ(line->special, zombie ? 0 : 11);
    EXPECT_EQ(gameaction, zombie ? ga_completed : ga_nothing);
    gameaction = ga_nothing;
    comp[comp_zombie] = 0;
  }
}

TEST(Dispatch, TwoLinesCrossedInOneMoveTriggerTheLastTouchedFirst)
{
  // Two free lines 10 units apart, both crossed by one step east: one sets
  // the door sector's light to 255, the other to 35, so the light left is
  // that of the line triggered last.
  const char *map =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256\n"
      "  rect 0,0 1024,512\n"
      "  holerect 600,100 664,164\n"
      "sector ceil=0 tag=1\n"
      "  rect 600,100 664,164\n"
      "line 305,0 305,512 tag=1\n"
      "line 315,0 315,512 tag=1\n"
      "thing 1 100,256\n";
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    SimStart(map, best_compatibility);
    line_t *at305 = nullptr, *at315 = nullptr;
    for (int i = 0; i < numlines; i++) {
      if (lines[i].v1->x == Units(305))
        at305 = &lines[i];
      if (lines[i].v1->x == Units(315))
        at315 = &lines[i];
    }
    ASSERT_TRUE(at305 && at315);
    at305->special = swap ? 35 : 13;
    at315->special = swap ? 13 : 35;
    P_MapStart();
    P_TeleportMove(SimBody(), Units(290), Units(256), vfalse);
    ASSERT_TRUE(P_TryMove(SimBody(), Units(320), Units(256), 0));
    P_MapEnd();
    EXPECT_EQ(at305->special, 0);
    EXPECT_EQ(at315->special, 0);
    // The first line the move touched is triggered last.
    const line_t *first = spechit[0];
    ASSERT_TRUE(first == at305 || first == at315);
    ASSERT_TRUE(spechit[1] == at305 || spechit[1] == at315);
    ASSERT_NE(spechit[1], first);
    int first_light = (first == at305) == !swap ? 255 : 35;
    EXPECT_EQ(SimTaggedSector(1)->lightlevel, first_light);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The sample data's own maps
// ---------------------------------------------------------------------------

namespace {

// A scripted walker: tic commands that take the console player to a
// coordinate along its facing, running most of the way and creeping the
// last part so that it stops close to the mark. Every command given is kept.
struct Walker {
  std::vector<ticcmd_t> commands;
  const std::vector<ticcmd_t> *replay = nullptr;
  size_t at = 0;

  void Tic(const ticcmd_t &cmd)
  {
    ticcmd_t c = replay ? (*replay)[at++] : cmd;
    commands.push_back(c);
    SimTic(c);
  }
  void Stand(int tics)
  {
    for (int i = 0; i < tics; i++)
      Tic(SimCmd(0));
  }
  // Until the body's x (axis 0) or y (axis 1) passes target.
  void To(int axis, int target)
  {
    auto pos = [&] { return (axis ? SimBody()->y : SimBody()->x) >> FRACBITS; };
    for (int i = 0; i < 600 && pos() < target - 64; i++)
      Tic(SimCmd(25));
    Stand(30);
    for (int i = 0; i < 600 && pos() < target; i++)
      Tic(SimCmd(5));
    Stand(30);
  }
  void Turn(int quarter_turns)
  {
    Tic(SimCmd(0, 0, 16384 * quarter_turns));
  }
};

// MAP01: east to the door, open it by use, across the yard, north up the
// steps into the metal hall, east onto the lift, down with it and up again.
void Map01Run(Walker *w, std::vector<std::string> *dumps, bool *opened, bool *rode)
{
  SimStartSample(1, best_compatibility, false);
  sector_t *door = R_PointInSubsector(Units(528), Units(128))->sector;
  sector_t *lift = R_PointInSubsector(Units(1088), Units(832))->sector;
  w->Stand(1);
  w->To(0, 480);
  w->Tic(SimCmd(0, 0, 0, BT_USE));
  w->Stand(40);
  *opened = door->ceilingheight == Units(82) && door->ceilingdata;  // 2 a tic from the use
  w->To(0, 800);
  w->Turn(1);
  w->To(1, 832);
  w->Turn(-1);
  w->To(0, 1084);
  dumps->push_back(SimDump());
  bool down = false;
  for (int i = 0; i < 300; i++) {
    w->Stand(1);
    down |= lift->floorheight == Units(-64) && SimBody()->z == Units(-64);
    if (i % 50 == 0)
      dumps->push_back(SimDump());
  }
  *rode = down && lift->floorheight == Units(64) && SimBody()->z == Units(64) && !lift->floordata;
  dumps->push_back(SimDump());
}

TEST(SampleMaps, Map01sDoorOpensByUseAndItsLiftCarriesThePlayerDownAndBack)
{
  Walker first;
  std::vector<std::string> dumps1, dumps2;
  bool opened, rode;
  Map01Run(&first, &dumps1, &opened, &rode);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(rode);
  // The same commands again: the same world, tic for tic.
  Walker second;
  second.replay = &first.commands;
  Map01Run(&second, &dumps2, &opened, &rode);
  EXPECT_TRUE(dumps1 == dumps2);
}

TEST(SampleMaps, WalkingOverMap03sTriggerOpensTheFarDoor)
{
  SimStartSample(3, best_compatibility, false);
  sector_t *door = SimTaggedSector(40);
  ASSERT_NE(door, nullptr);
  Walker w;
  w.To(1, -240);
  w.Stand(70);
  EXPECT_EQ(door->ceilingheight, Units(124));  // the room below it, 128, less 4
  EXPECT_EQ(door->ceilingdata, nullptr);       // an open door stays open
  for (int i = 0; i < numlines; i++)
    EXPECT_NE(lines[i].special, 2) << "line " << i;
}

// ---------------------------------------------------------------------------
// Sector specials
// ---------------------------------------------------------------------------

// A row of light sectors (flash, strobes, glow, synchronised strobes,
// flicker) north of the start room, which has the transfer lines (tagged
// 9) and, east of the start, the damaging and secret floors under test
// (tag 5, set by each test) and a ledge one unit up beside it.
const char *const kSectors =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 512,512\n"
    "  holerect 256,192 384,320\n"
    "line 50,50 100,50 special=213 tag=9\n"
    "line 50,70 100,70 special=261 tag=9\n"
    "line 50,90 100,90 special=242 tag=9\n"
    "line 50,110 100,110 special=271 tag=9\n"
    "sector ceil=256 tag=5\n"
    "  rect 256,192 384,320\n"
    "sector special=1 light=200 tag=9\n  rect 0,1024 64,1088\n"
    "sector special=2 light=200\n  rect 128,1024 192,1088\n"
    "sector special=3 light=200\n  rect 256,1024 320,1088\n"
    "sector special=8 light=200\n  rect 384,1024 448,1088\n"
    "sector special=12 light=200\n  rect 512,1024 576,1088\n"
    "sector special=13 light=200\n  rect 640,1024 704,1088\n"
    "sector special=17 light=200\n  rect 768,1024 832,1088\n"
    "sector special=1 light=200\n  rect 896,1024 960,1088\n"
    "thing 1 100,256 angle=0\n";

TEST(SectorSpecials, LightsStartInSectorOrderWithTheirDraws)
{
  // In the first engine's levels each draw is the next entry of the table;
  // the lights make the last draws of the level's set-up.
  SimStart(kSectors, vorn2_19_compatibility);
  struct {
    think_t think;
    int draws;  // 0 none; else the mask of the first count
  } want[] = {{(think_t)T_LightFlash, 64}, {(think_t)T_StrobeFlash, 7}, {(think_t)T_StrobeFlash, 7},
              {(think_t)T_Glow, 0},       {(think_t)T_StrobeFlash, 0}, {(think_t)T_StrobeFlash, 0},
              {(think_t)T_FireFlicker, 0}, {(think_t)T_LightFlash, 64}};
  std::vector<thinker_t *> lights;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    if (th->function == (think_t)T_LightFlash || th->function == (think_t)T_StrobeFlash ||
        th->function == (think_t)T_Glow || th->function == (think_t)T_FireFlicker)
      lights.push_back(th);
  ASSERT_EQ(lights.size(), 8u);
  int index = rng.rndindex - 4;
  for (size_t i = 0; i < lights.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lights[i]->function, want[i].think);
    // Each names the sector after the last one's.
    EXPECT_EQ(((strobe_t *)lights[i])->sector, &sectors[2 + i]);
    if (want[i].draws) {
      index++;
      int count = lights[i]->function == (think_t)T_LightFlash ? ((lightflash_t *)lights[i])->count
                                                                 : ((strobe_t *)lights[i])->count;
      EXPECT_EQ(count, (rndtable[index] & want[i].draws) + 1);
    }
  }
  EXPECT_EQ(rng.rndindex, index);
}

TEST(SectorSpecials, TransferLinesActAboveLevelSix)
{
  for (int level : {(int)wirplan_compatibility, (int)zell_compatibility_compatibility}) {
    SCOPED_TRACE(level);
    SimStart(kSectors, level);
    sector_t *target = SimTaggedSector(9);
    bool on = level > wirplan_compatibility;
    EXPECT_EQ(target->floorlightsec, on ? 0 : -1);
    EXPECT_EQ(target->ceilinglightsec, on ? 0 : -1);
    EXPECT_EQ(target->heightsec, on ? 0 : -1);
    int sky = 0;
    for (int i = 0; i < numlines; i++)
      if (lines[i].special == 271)
        sky = i | (int)0x80000000u;
    EXPECT_EQ(target->sky, on ? sky : 0);
  }
}

// Starts kSectors with the test floor's special; the player stands on it.
sector_t *OnTestFloor(int level, int special)
{
  SimStart(kSectors, level);
  SimTic(SimCmd(0));
  sector_t *floor = SimTaggedSector(5);
  floor->special = (short)special;
  P_MapStart();
  EXPECT_TRUE(P_TeleportMove(SimBody(), Units(320), Units(256), vfalse));
  P_MapEnd();
  SimBody()->z = floor->floorheight;
  return floor;
}

// The health lost on each of the next n tics.
std::vector<int> Hurt(int n)
{
  std::vector<int> lost;
  for (int i = 0; i < n; i++) {
    int before = SimPlayer()->health;
    SimTic(SimCmd(0));
    lost.push_back(before - SimPlayer()->health);
  }
  return lost;
}

TEST(SectorSpecials, FloorsHurtEvery32TicsOnlyWhoStandsOnThem)
{
  struct {
    int level, special;
    int damage;
  } cases[] = {
      {17, 5, 10}, {17, 7, 5}, {17, 16, 20}, {17, 4, 20},
      {17, 0x20, 5}, {17, 0x40, 10}, {17, 0x60, 20},
      {2, 41, 5}, {17, 41, 5},  // class 1, never a secret
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " special " << c.special);
    OnTestFloor(c.level, c.special);
    SimPlayer()->cheats = 0;
    // The next tic whose level time is a multiple of 32 hurts.
    std::vector<int> lost = Hurt(64);
    for (int i = 0; i < 64; i++) {
      int t = 1 + i;  // the level time during that tic
      ASSERT_EQ(lost[(size_t)i], t % 32 == 0 ? c.damage : 0) << "tic " << i;
    }
    EXPECT_EQ(totalsecret, 0);
    EXPECT_EQ(SimPlayer()->secretcount, 0);
  }

  // One unit above the floor: nothing.
  OnTestFloor(best_compatibility, 5);
  SimBody()->z += FRACUNIT;
  SimBody()->flags |= MF_NOGRAVITY;
  for (int lost : Hurt(64))
    EXPECT_EQ(lost, 0);
}

TEST(SectorSpecials, TheSuitsDrawIsMadeEveryTicAndLetsTheStrongestDamageThrough)
{
  for (int special : {16, 0x60, 5}) {
    SCOPED_TRACE(special);
    OnTestFloor(best_compatibility, special);
    demo_insurance = 1;
    SimPlayer()->powers[pw_ironfeet] = 1000;
    uint32_t before = rng.seed[pr_slimehurt];
    std::vector<int> lost = Hurt(64);
    EXPECT_EQ(SimDrawsSince(pr_slimehurt, before), special == 5 ? 0 : 64);
    if (special == 5) {
      for (int l : lost)
        EXPECT_EQ(l, 0);
    }
    demo_insurance = 0;
  }
}

TEST(SectorSpecials, ASpecial4SectorGainsDamageClass3AtTheLevelStart)
{
  std::string map = kSectors;
  map.replace(map.find("sector ceil=256 tag=5"), 21, "sector ceil=256 tag=5 special=4");
  SimStart(map, vorn2_19_compatibility);
  // The strobe takes the classic value away; the damage class stays.
  EXPECT_EQ(SimTaggedSector(5)->special, 0x60);
  int strobes = 0;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    strobes += th->function == (think_t)T_StrobeFlash && ((strobe_t *)th)->sector == SimTaggedSector(5);
  EXPECT_EQ(strobes, 1);
  P_MapStart();
  ASSERT_TRUE(P_TeleportMove(SimBody(), Units(320), Units(256), vfalse));
  P_MapEnd();
  SimTic(SimCmd(0));
  std::vector<int> lost = Hurt(32);
  int total = 0;
  for (int l : lost)
    total += l;
  EXPECT_EQ(total, 20);
}

TEST(SectorSpecials, SecretsAreCountedFoundAndAnnounced)
{
  struct {
    int level, special;
    int after;  // the special once found
  } cases[] = {{17, 9, 0}, {2, 9, 0}, {17, 0x80, 0}, {17, 0x80 | 0x20, 0x20}, {17, 0x80 | 9, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " special " << c.special);
    std::string map = kSectors;
    map.replace(map.find("sector ceil=256 tag=5"), 21,
                "sector ceil=256 tag=5 special=" + std::to_string(c.special));
    SimStart(map, c.level);
    hudadd_secretarea = 1;
    memset(custom_message, 0, sizeof(custom_message));
    EXPECT_EQ(totalsecret, 1);
    SimTic(SimCmd(0));
    sector_t *floor = SimTaggedSector(5);
    EXPECT_TRUE(P_IsSecret(floor));
    P_MapStart();
    ASSERT_TRUE(P_TeleportMove(SimBody(), Units(320), Units(256), vfalse));
    P_MapEnd();
    SimTic(SimCmd(0));
    EXPECT_EQ(SimPlayer()->secretcount, 1);
    EXPECT_EQ(floor->special, c.after);
    EXPECT_FALSE(P_IsSecret(floor));
    EXPECT_TRUE(P_WasSecret(floor));
    EXPECT_STREQ(custom_message[0].msg, "A secret is revealed!");
    // Shown for 70 tics, which the HUD may have begun to count.
    EXPECT_LE(custom_message[0].ticks, 70);
    EXPECT_GE(custom_message[0].ticks, 68);
    EXPECT_EQ(custom_message[0].cm, CR_GOLD);
    EXPECT_EQ(custom_message[0].sfx, sfx_secret);
    // Found once; a damaging secret goes on hurting.
    SimPlayer()->cheats = 0;
    int damage = 0;
    for (int lost : Hurt(32))
      damage += lost;
    EXPECT_EQ(SimPlayer()->secretcount, 1);
    EXPECT_EQ(damage, c.after ? 5 : 0);
  }
  // Without the setting nothing is shown.
  std::string map = kSectors;
  map.replace(map.find("sector ceil=256 tag=5"), 21, "sector ceil=256 tag=5 special=9");
  SimStart(map, best_compatibility);
  hudadd_secretarea = 0;
  memset(custom_message, 0, sizeof(custom_message));
  P_MapStart();
  ASSERT_TRUE(P_TeleportMove(SimBody(), Units(320), Units(256), vfalse));
  P_MapEnd();
  SimTic(SimCmd(0));
  EXPECT_EQ(SimPlayer()->secretcount, 1);
  EXPECT_EQ(custom_message[0].msg, nullptr);
}

TEST(SectorSpecials, CustomMessagesRefuseWhatIsOutOfRange)
{
  memset(custom_message, 0, sizeof(custom_message));
  EXPECT_FALSE(SetCustomMessage(0, "x", 0, 70, CR_GOLD, NUMSFX));
  EXPECT_FALSE(SetCustomMessage(0, "x", 0, 70, CR_LIMIT, sfx_secret));
  EXPECT_FALSE(SetCustomMessage(4, "x", 0, 70, CR_GOLD, sfx_secret));
  EXPECT_FALSE(SetCustomMessage(0, nullptr, 0, 70, CR_GOLD, sfx_secret));
  EXPECT_FALSE(SetCustomMessage(0, "x", 0, -1, CR_GOLD, sfx_secret));
  EXPECT_EQ(custom_message[0].msg, nullptr);
  EXPECT_TRUE(SetCustomMessage(3, "x", 0, 0, 10, 0));
  EXPECT_STREQ(custom_message[3].msg, "x");
}

TEST(SectorSpecials, TheExitSectorHurtsAndEndsTheLevelAtTenHealth)
{
  for (int god : {0, 1}) {
    SCOPED_TRACE(god);
    OnTestFloor(best_compatibility, 11);
    comp[comp_god] = god;
    SimPlayer()->cheats |= CF_GODMODE;
    SimPlayer()->health = SimBody()->health = 30;
    Hurt(31);
    EXPECT_EQ(gameaction, ga_nothing);
    // comp_god takes god mode away: the exit sector then hurts.
    Hurt(1);
    EXPECT_EQ(!!(SimPlayer()->cheats & CF_GODMODE), !god);
    EXPECT_EQ(SimPlayer()->health, god ? 10 : 30);
    EXPECT_EQ(gameaction, god ? ga_completed : ga_nothing);
  }
}

TEST(SectorSpecials, DeathmatchLimitsEndTheLevel)
{
  // "-timer 1": 2100 tics, and the level's time then shows 1:00.
  LoadLevelWads();
  std::string dir = MakeTempDir();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  SetCommandLine({"ostrel", "-levelstat", "-timer", "1"});
  k7n_InitCommandLine();
  PrepareGame(best_compatibility);
  deathmatch = 1;
  G_InitNew(sk_medium, 1, 1);
  EXPECT_TRUE(levelTimer);
  int tics = 0;
  while (gameaction != ga_completed && tics < 3000) {
    SimTic(SimCmd(0));
    tics++;
  }
  EXPECT_EQ(tics, 2100);
  SimTic(SimCmd(0));
  std::string stats = ReadFileText(dir + "/levelstat.txt");
  stats_level = 0;
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(stats.substr(0, 18), "MAP01 - 1:00.00 (1") << stats;

  // "-frags": kills of the others less suicides; no number gives 10.
  struct {
    const char *frags;
    bool ends;
  } cases[] = {{"2", true}, {"3", false}, {nullptr, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.frags ? c.frags : "none");
    if (c.frags)
      SetCommandLine({"ostrel", "-frags", c.frags});
    else
      SetCommandLine({"ostrel", "-frags"});
    PrepareGame(best_compatibility);
    playeringame[1] = vtrue;
    deathmatch = 1;
    G_InitNew(sk_medium, 1, 1);
    EXPECT_TRUE(levelFragLimit);
    EXPECT_EQ(levelFragLimitCount, c.frags ? atoi(c.frags) : 10);
    players[0].frags[1] = 3;
    players[0].frags[0] = 1;
    SimTic(SimCmd(0));
    EXPECT_EQ(gameaction == ga_completed, c.ends);
  }
  SetCommandLine({"ostrel"});
}

}  // namespace
