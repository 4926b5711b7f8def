// Tracers: the identifiers read from the command line, the start indexes,
// and real tics on a fixture map giving each tracer's text (health after a
// shot, damage per tic and in total, a line's first crossing kept until a
// check meets no line); and a demo whose checksums do not care about them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_player.h"
#include "demo_support.h"
#include "g_state.h"
#include "level_support.h"
#include "mapbuilder.h"
#include "p_setup.h"
#include "p_tracers.h"
#include "sim_support.h"
#include "test_support.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

std::vector<int> Ids(int n)
{
  std::vector<int> ids;
  for (int i = 0; i < traces[n].count; i++)
    ids.push_back(traces[n].items[i].index);
  return ids;
}

TEST(TracerOptions, IdentifiersUntilTheFirstThatIsNoNumberAndAtMostThree)
{
  SetCommandLine({"ostrel", "-trace_thingshealth", "12", "0x1F", "abc", "7", "-trace_linescross", "1", "2", "3",
                  "4", "-trace_givendamage", "010", "-trace_thingspickup"});
  InitTracers();
  EXPECT_TRUE(traces_present);
  EXPECT_EQ(Ids(TRACE_HEALTH), (std::vector<int>{12, 31}));
  EXPECT_EQ(Ids(TRACE_CROSS), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Ids(TRACE_DAMAGE), (std::vector<int>{8}));
  EXPECT_EQ(Ids(TRACE_PICKUP), (std::vector<int>{}));  // the last argument: nothing after it
  EXPECT_STREQ(traces[TRACE_HEALTH].hudstr, "health \0333\0336" "12\0333 0 \0333\0336" "31\0333 0 ");
  EXPECT_STREQ(traces[TRACE_DAMAGE].hudstr, "damage \0333\0336" "8 \0333" "0/\0333" "0 ");

  SetCommandLine({"ostrel", "-trace_thingshealth", "x"});
  InitTracers();
  EXPECT_FALSE(traces_present);
  EXPECT_EQ(traces[TRACE_HEALTH].count, 0);
}

// Without tracers the player starts are not recorded; the deathmatch
// starts always are. Numbers outside what was recorded stop the engine.
TEST(TracerStarts, RecordedStartsAndTheirBounds)
{
  SetCommandLine({"ostrel"});
  InitTracers();
  TracerClearStarts();
  gametic = 0;
  TracerAddPlayerStart(1, 7);
  EXPECT_EQ(TracerGetPlayerStart(1), 0);
  TracerAddDeathmatchStart(2, 9);
  EXPECT_EQ(TracerGetDeathmatchStart(2), 9);
  EXPECT_EQ(TracerGetDeathmatchStart(0), 0);

  SetCommandLine({"ostrel", "-trace_thingshealth", "5"});
  InitTracers();
  TracerAddPlayerStart(1, 7);
  EXPECT_EQ(TracerGetPlayerStart(1), 7);
  gametic = 100;  // later levels go back to the first tic's index
  TracerClearStarts();
  EXPECT_EQ(TracerGetPlayerStart(1), 0);
  TracerAddPlayerStart(1, 3);
  EXPECT_EQ(TracerGetPlayerStart(1), 7);
  gametic = 0;

  EXPECT_EXIT(
      {
        StdoutToStderr();
        TracerGetPlayerStart(4);
      },
      testing::ExitedWithCode(255), "TracerGetPlayerStart: index out of bounds");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        TracerGetPlayerStart(-1);
      },
      testing::ExitedWithCode(255), "TracerGetPlayerStart: index out of bounds");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        TracerGetDeathmatchStart(-1);
      },
      testing::ExitedWithCode(255), "TracerGetDeathmatchStart: index out of bounds");
  TracerClearStarts();
  EXPECT_EXIT(
      {
        StdoutToStderr();
        TracerGetDeathmatchStart(0);
      },
      testing::ExitedWithCode(255), "TracerGetDeathmatchStart: index out of bounds");
}

// A long room with a free line across it at x 512 and a monster at its far
// end: map things 0 (the player) and 1 (the monster).
const char *kTraceRoom =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n  rect 0,0 1536,512\n"
    "line 512,0 512,512\n"
    "thing 1 128,256 angle=0\n"
    "thing 3004 1400,256 angle=180 flags=ambush\n";

int FreeLineId(void)
{
  for (int i = 0; i < numlines; i++)
    if (lines[i].v1->x == 512 * FRACUNIT && lines[i].v2->x == 512 * FRACUNIT)
      return lines[i].iLineID;
  return -1;
}

// The text of a tracer's first item.
std::string Value(int n)
{
  return traces[n].items[0].value;
}

std::string Formatted(const char *fmt, int a, double b)
{
  char buf[64];
  snprintf(buf, sizeof(buf), fmt, a, b);
  return buf;
}

TEST(TracerTics, HealthDamageAndLineCrossingsOverRealTics)
{
  SimStart(kTraceRoom, 17);
  const int line = FreeLineId();
  ASSERT_GE(line, 0);
  SetCommandLine({"ostrel", "-trace_thingshealth", "1", "-trace_givendamage", "0", "-trace_linescross",
                  std::to_string(line)});
  InitTracers();
  std::vector<mobj_t *> monsters = SimFind(MT_POSSESSED);
  ASSERT_EQ(monsters.size(), 1u);
  mobj_t *monster = monsters[0];
  ASSERT_EQ(monster->index, 1);
  ASSERT_EQ(SimBody()->index, 0);

  // The shots: a display frame after every tic applies and resets.
  SimReadyWeapon(wp_pistol);
  int total = 0, last_hurt = 0;
  for (int t = 0; t < 70 && monster->health > 0; t++) {
    int before = monster->health;
    SimTic(SimCmd(0, 0, 0, BT_ATTACK));
    int hurt = before - monster->health;
    total += hurt;
    if (hurt)
      last_hurt = hurt;
    GivenDamageApply(TRACE_DAMAGE);
    GivenDamageReset(TRACE_DAMAGE);
    if (monster->health > 0) {
      ASSERT_EQ(Value(TRACE_HEALTH), "\0336" "1 \0333" + std::to_string(monster->health)) << t;
    }
    ASSERT_EQ(Value(TRACE_DAMAGE), "\0336" "0 \0333" + std::to_string(last_hurt) + "/\0333" + std::to_string(total))
        << t;
  }
  EXPECT_GT(total, 0);

  // Walking over the line: the time of the first check that met it, kept
  // while the checks go on meeting lines.
  std::string first;
  for (int t = 0; t < 100 && SimBody()->x < 540 * FRACUNIT; t++) {
    SimTic(SimCmd(25));
    if (first.empty() && traces[TRACE_CROSS].items[0].data1)
      first = Value(TRACE_CROSS);
    if (!first.empty()) {
      ASSERT_EQ(Value(TRACE_CROSS), first) << t;
    }
  }
  ASSERT_FALSE(first.empty());
  // Out in the open no check meets a line, and the next crossing (back
  // over it) records its own time.
  SimTics(40, SimCmd(0));
  EXPECT_EQ(traces[TRACE_CROSS].items[0].data1, 0);
  int when = -1;
  for (int t = 0; t < 100 && when < 0; t++) {
    const int before = leveltime;  // the time the tic's checks see
    SimTic(SimCmd(-25));
    if (traces[TRACE_CROSS].items[0].data1)
      when = before;
  }
  ASSERT_GE(when, 0);
  EXPECT_EQ(Value(TRACE_CROSS), Formatted("\0336%d \0333%05.2f", line, when / 35.0));
  EXPECT_NE(Value(TRACE_CROSS), first);

  SetCommandLine({"ostrel"});
  InitTracers();
}

// A demo of the sample's first map: the per-tic checksums are the same
// with every tracer on.
TEST(TracerDemo, ChecksumsDoNotCareAboutTracers)
{
  const std::string dir = MakeTempDir();
  const std::string demo = WriteDemoScript(dir + "/walk.lmp", "complevel 17\nmap 1\n"
                                                              "tic 50 0 0 0 x20\ntic 25 0 300 1 x20\n"
                                                              "tic 50 10 0 0 x40\ntic 0 0 0 2 x2\nwait x20\n");
  std::string sums[2];
  for (int run = 0; run < 2; run++) {
    const std::string file = dir + "/sums" + std::to_string(run) + ".txt";
    std::vector<std::string> argv = {OSTREL_BINARY, "-iwad",     SampleWadPath(), "-nosound", "-nodraw",
                                     "-timedemo",   demo,        "-checksum",     file};
    if (run)
      for (const char *a : {"-trace_thingshealth", "0", "1", "2", "-trace_thingspickup", "3", "4",
                            "-trace_linescross", "0", "1", "5", "-trace_givendamage", "0", "1"})
        argv.push_back(a);
    RunResult r = RunProgram(argv, {"SDL_VIDEODRIVER=dummy", "HOME=" + dir}, dir, 120);
    EXPECT_EQ(r.status, 0) << r.out;
    sums[run] = ReadFileText(file);
  }
  EXPECT_GE(SplitLines(sums[0]).size(), 100u);
  EXPECT_EQ(sums[0], sums[1]);
}

}  // namespace
