// Doors on a generated map, tic by tic: the manual door opening at 2 units a
// tic to the lowest neighbouring ceiling less 4, waiting 150 tics and
// closing; reversal by a player and by a monster; the level-15 rule for the
// other manual numbers; blazing doors bouncing off a thing with and without
// comp_blazing; a closing door pressing on; door lights by level; key
// doors; and the timed doors of the sector specials.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_floor.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_spec.h"
#include "demo_support.h"
#include "level_support.h"
#include "r_main.h"
#include "sim_support.h"
#include "test_support.h"

namespace {

// Room A (ceiling 128) and room B (ceiling 160) joined by a closed door D
// (tag 9) whose two lines are manual doors with tag 5; inside A a dark
// sector L (tag 5) whose light follows the door. The player stands in A 56
// units from the door, facing it.
const char *const kDoors =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1 light=200\n"
    "sector ceil=128\n"
    "  rect 0,0 256,256\n"
    "  holerect 64,160 128,224\n"
    "sector light=100 tag=5\n"
    "  rect 64,160 128,224\n"
    "sector ceil=0 wall=DOORTRAK outerupper=DOOR1 edgespecial=1 edgetag=5 tag=9\n"
    "  rect 256,64 288,192\n"
    "sector ceil=160\n"
    "  rect 288,0 544,256\n"
    "thing 1 200,128 angle=0\n";

sector_t *Door(void)
{
  return SimTaggedSector(9);
}

// The door line facing room A (west) or room B (east).
line_t *DoorLine(bool east)
{
  for (int i = 0; i < numlines; i++)
    if (lines[i].backsector == Door() && lines[i].v1->x == Units(east ? 288 : 256))
      return &lines[i];
  return nullptr;
}

vldoor_t *DoorMover(void)
{
  return (vldoor_t *)Door()->ceilingdata;
}

const ticcmd_t kUse = SimCmd(0, 0, 0, BT_USE);
const ticcmd_t kStand = SimCmd(0);

// A body just spawned holds use down until a tic lets it go.
void Start(int level)
{
  SimStart(kDoors, level);
  SimTic(kStand);
}

TEST(Doors, AUsedDoorOpensToTheLowestCeilingLessFourWaitsAndCloses)
{
  Start(best_compatibility);
  SimHearSounds();
  sector_t *door = Door();
  // The door thinks in the tic of the use: 2 units a tic up to 124, a wait
  // of 150 tics, 2 units a tic down, and it is gone at the bottom.
  int closed_at = 0;
  for (int tic = 1; tic <= 300 && !closed_at; tic++) {
    SCOPED_TRACE(tic);
    SimTic(tic == 1 ? kUse : kStand);
    fixed_t want = tic <= 62 ? Units(2 * tic) : tic <= 213 ? Units(124) : Units(124 - 2 * (tic - 213));
    if (want < 0)
      want = 0;
    ASSERT_EQ(door->ceilingheight, want);
    if (!door->ceilingdata)
      closed_at = tic;
  }
  EXPECT_EQ(closed_at, 276);  // the tic after it reached the floor
  std::vector<sim_sound_t> heard = SimSoundsSince();
  EXPECT_EQ(SimSoundsFrom(heard, door->soundorg.id), (std::vector<std::string>{"doropn", "dorcls"}));
}

TEST(Doors, APlayerReversesItsDoorAMonsterOnlyReopensIt)
{
  Start(best_compatibility);
  mobj_t *monster = SimSpawn(MT_POSSESSED, 320, 128);
  line_t *east = DoorLine(true);
  SimTic(kUse);
  SimTics(9, kStand);
  ASSERT_EQ(DoorMover()->direction, 1);
  // A monster neither stops nor closes a rising door, nor a waiting one.
  P_MapStart();
  P_UseSpecialLine(monster, east, 0);
  P_MapEnd();
  EXPECT_EQ(DoorMover()->direction, 1);
  // The player sends it back down...
  SimTic(kUse);
  EXPECT_EQ(DoorMover()->direction, -1);
  fixed_t top = Door()->ceilingheight;
  SimTics(3, kStand);
  EXPECT_EQ(Door()->ceilingheight, top - Units(6));
  // ...and up again.
  SimTic(kUse);
  EXPECT_EQ(DoorMover()->direction, 1);
  // A monster reopens a closing door.
  DoorMover()->direction = -1;
  P_MapStart();
  EXPECT_TRUE(P_UseSpecialLine(monster, east, 0));
  P_MapEnd();
  EXPECT_EQ(DoorMover()->direction, 1);
  // Waiting open: the monster's use changes nothing.
  SimTics(80, kStand);
  ASSERT_EQ(DoorMover()->direction, 0);
  P_MapStart();
  P_UseSpecialLine(monster, east, 0);
  P_MapEnd();
  EXPECT_EQ(DoorMover()->direction, 0);
  // Keyed doors never open for monsters.
  SimTics(300, kStand);
  ASSERT_EQ(Door()->ceilingdata, nullptr);
  east->special = 26;
  P_MapStart();
  EXPECT_FALSE(P_UseSpecialLine(monster, east, 0));
  P_MapEnd();
  EXPECT_EQ(Door()->ceilingdata, nullptr);
}

TEST(Doors, AHuntingMonsterOpensTheDoorInItsWay)
{
  // A zombieman in room B hunting the player in room A, the door shut
  // between them: the player never uses it.
  Start(best_compatibility);
  SimPlayer()->cheats |= CF_GODMODE;
  mobj_t *monster = SimSpawn(MT_POSSESSED, 420, 128);
  monster->angle = ANG180;
  P_SetTarget(&monster->target, SimBody());
  P_MapStart();
  P_SetMobjState(monster, (statenum_t)monster->info->seestate);
  P_MapEnd();
  int opened_at = 0;
  for (int tic = 1; tic <= 350 && !opened_at; tic++) {
    SimTic(kStand);
    if (Door()->ceilingdata)
      opened_at = tic;
  }
  ASSERT_NE(opened_at, 0);
  EXPECT_EQ(DoorMover()->type, normal);
  EXPECT_EQ(DoorMover()->direction, 1);
  // It goes on as a normal door: open, wait, close.
  SimTics(62, kStand);
  EXPECT_EQ(Door()->ceilingheight, Units(124));
}

int DoorsOn(const sector_t *sec)
{
  int n = 0;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    n += th->function == (think_t)T_VerticalDoor && ((vldoor_t *)th)->sector == sec;
  return n;
}

TEST(Doors, AtLevelFifteenEveryManualNumberReversesAMovingDoor)
{
  for (int level : {turvel_3_compatibility, turvel_4_compatibility}) {
    SCOPED_TRACE(level);
    Start(level);
    line_t *east = DoorLine(true);
    east->special = 31;  // D1 open
    SimTic(kUse);
    SimTics(4, kStand);
    ASSERT_EQ(DoorMover()->direction, 1);
    P_MapStart();
    EXPECT_TRUE(P_UseSpecialLine(SimBody(), east, 0));
    P_MapEnd();
    if (level == turvel_4_compatibility) {
      EXPECT_EQ(DoorMover()->direction, -1);
      EXPECT_EQ(DoorsOn(Door()), 1);
      EXPECT_EQ(east->special, 31);
    } else {
      // A second door on the same sector, as the older engines made.
      EXPECT_EQ(DoorsOn(Door()), 2);
      EXPECT_EQ(east->special, 0);
    }
  }
  // Above level 14 a mover that is not a door refuses the use.
  Start(turvel_4_compatibility);
  line_t probe = {};
  probe.tag = 9;
  P_MapStart();
  ASSERT_EQ(EV_DoCeiling(&probe, raiseToHighest), 1);
  EXPECT_FALSE(EV_VerticalDoor(DoorLine(false), SimBody()));
  P_MapEnd();
}

TEST(Doors, BlazingDoorsBounceOffAThingWithTheirOwnSoundOrCompBlazings)
{
  for (int blazing : {0, 1}) {
    SCOPED_TRACE(blazing);
    Start(best_compatibility);
    comp[comp_blazing] = blazing;
    SimHearSounds();
    DoorLine(false)->special = 117;
    SimTic(kUse);
    SimTics(14, kStand);
    EXPECT_EQ(Door()->ceilingheight, Units(120));  // 8 units a tic
    SimTic(kStand);
    EXPECT_EQ(Door()->ceilingheight, Units(124));
    mobj_t *barrel = SimSpawn(MT_BARREL, 272, 128);
    // Open 150 tics, then down at 8 until the barrel (42 high) is in the way.
    SimTics(150 + 11, kStand);
    EXPECT_EQ(DoorMover()->direction, 1);
    P_RemoveMobj(barrel);
    SimTics(400, kStand);
    EXPECT_EQ(Door()->ceilingheight, 0);
    EXPECT_EQ(Door()->ceilingdata, nullptr);
    std::vector<std::string> want =
        blazing ? std::vector<std::string>{"bdopn", "bdcls", "doropn", "bdcls", "bdcls"}
                : std::vector<std::string>{"bdopn", "bdcls", "bdopn", "bdcls"};
    EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), Door()->soundorg.id), want);
  }
}

TEST(Doors, AClosingDoorPressesOnAThingOthersBounce)
{
  for (vldoor_e type : {closeDoor, normal}) {
    SCOPED_TRACE(type);
    Start(best_compatibility);
    line_t probe = {};
    probe.tag = 9;
    Door()->ceilingheight = Units(100);
    SimSpawn(MT_BARREL, 272, 128);
    P_MapStart();
    ASSERT_EQ(EV_DoDoor(&probe, type), 1);
    P_MapEnd();
    if (type == normal) {
      // Up first: make it come down now.
      DoorMover()->direction = -1;
    }
    SimTics(60, kStand);
    if (type == closeDoor) {
      EXPECT_EQ(DoorMover()->direction, -1);
      EXPECT_GE(Door()->ceilingheight, Units(42));
      EXPECT_LT(Door()->ceilingheight, Units(44));
    } else {
      EXPECT_NE(DoorMover()->direction, -1);
    }
  }
}

TEST(Doors, DoorLightsFollowTheDoorByLevel)
{
  struct {
    int level, doorlight;
    bool midway_lit;  // brighter than 100 while the door is half open
    int open_light;
  } cases[] = {
      {best_compatibility, 0, true, 200},
      {parnix_1_compatibility, 0, false, 200},
      {best_compatibility, 1, false, 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    Start(c.level);
    comp[comp_doorlight] = c.doorlight;
    sector_t *lit = SimTaggedSector(5);
    SimTic(kUse);
    SimTics(30, kStand);
    ASSERT_EQ(Door()->ceilingheight, Units(62));
    EXPECT_EQ(lit->lightlevel > 100 && lit->lightlevel < 200, c.midway_lit) << lit->lightlevel;
    SimTics(32, kStand);
    EXPECT_EQ(Door()->ceilingheight, Units(124));
    EXPECT_EQ(lit->lightlevel, c.open_light);
  }
}

TEST(Doors, KeyDoorsTellThePlayerWhatIsMissing)
{
  struct {
    int special;
    card_t card;  // given, or NUMCARDS for none
    const char *message;
  } cases[] = {
      {26, NUMCARDS, "You need a blue key to open this door"},
      {26, it_blueskull, nullptr},
      {27, it_bluecard, "You need a yellow key to open this door"},
      {27, it_yellowcard, nullptr},
      {28, NUMCARDS, "You need a red key to open this door"},
      {33, it_redskull, nullptr},
      {34, NUMCARDS, "You need a yellow key to open this door"},
      {133, NUMCARDS, "You need a blue key to activate this object"},
      {135, it_bluecard, "You need a red key to activate this object"},
      {136, NUMCARDS, "You need a yellow key to activate this object"},
      {137, it_yellowskull, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.special);
    Start(best_compatibility);
    SimHearSounds();
    line_t *line = DoorLine(false);
    line->special = (short)c.special;
    line->tag = 9;  // the switches open the tagged door
    if (c.card != NUMCARDS)
      SimPlayer()->cards[c.card] = vtrue;
    testing::internal::CaptureStdout();
    SimTic(kUse);
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> oof = SimSoundsFrom(SimSoundsSince(), SimBody()->id);
    if (c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
      EXPECT_EQ(oof, std::vector<std::string>{"oof"});
      EXPECT_EQ(Door()->ceilingdata, nullptr);
    } else {
      EXPECT_TRUE(oof.empty());
      EXPECT_NE(Door()->ceilingdata, nullptr);
    }
  }
}

TEST(Doors, TimedDoorsOfTheSectorSpecials)
{
  Start(best_compatibility);
  SimHearSounds();
  sector_t *room = R_PointInSubsector(Units(400), Units(128))->sector;  // B, no one in it
  room->special = 10;
  P_SpawnDoorCloseIn30(room);
  EXPECT_EQ(room->special, 0);
  SimTics(1049, kStand);
  EXPECT_EQ(room->ceilingheight, Units(160));
  SimTic(kStand);  // 30 seconds: it starts to close, at 2 a tic from the next tic
  EXPECT_EQ(room->ceilingheight, Units(160));
  SimTics(80, kStand);
  EXPECT_EQ(room->ceilingheight, 0);
  SimTic(kStand);
  EXPECT_EQ(room->ceilingdata, nullptr);
  EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), room->soundorg.id), std::vector<std::string>{"dorcls"});

  Start(best_compatibility);
  sector_t *door = Door();
  door->special = 14;
  P_SpawnDoorRaiseIn5Mins(door, (int)(door - sectors));
  EXPECT_EQ(door->special, 0);
  SimTics(10499, kStand);
  EXPECT_EQ(door->ceilingheight, 0);
  SimTic(kStand);  // five minutes: it opens as a normal door
  EXPECT_EQ(DoorMover()->direction, 1);
  SimTics(63, kStand);
  EXPECT_EQ(door->ceilingheight, Units(124));
  EXPECT_EQ(DoorMover()->type, normal);
  EXPECT_EQ(DoorMover()->direction, 0);
  EXPECT_EQ(DoorMover()->topcountdown, 150);
}

TEST(Doors, TheEngineTellsAPlayerWithoutTheBlueKey)
{
  // The same map with a blue door, played from a demo by the engine itself
  // with nothing drawn: one tic standing, one using the door.
  std::string dir = MakeTempDir();
  std::string map = kDoors;
  map.replace(map.find("edgespecial=1"), 13, "edgespecial=26");
  std::string wad = WriteMapWad(dir + "/blue.wad", {{"MAP01", map}});
  std::string demo = WriteDemoScript(dir + "/blue.lmp",
                                     "complevel 17\nmap 1\nskill 3\nwait\ntic 0 0 0 2\nwait x5\n");
  RunResult r = RunProgram({OSTREL_BINARY, "-iwad", SampleWadPath(), "-file", wad, "-playdemo", demo,
                            "-nodraw", "-nosound", "-config", dir + "/x.cfg"},
                           {}, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("You need a blue key to open this door\n"), std::string::npos) << r.out;
}

}  // namespace
