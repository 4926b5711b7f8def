// Demos: the header the engine writes at every recordable level and the
// demo writer's bytes for the same game; every version read back at the
// level of its table; recordings replayed tic by tic to the same world;
// continuing a demo into a new recording; skipping; recording over an
// existing file; a recording abandoned by an exit that cannot finish it;
// turn smoothing and its reset by a teleport; the progress bar. Then the
// engine itself: "-record", damaged demos, "-timedemo", "-recordfromto"
// played back with the same checksum lines, also when an interrupt, a
// termination or a fault ends it during the continuation; recording over
// a demo from its last save, continuing a demo recorded from a save, and
// keys under a private X server.

#include <gtest/gtest.h>

#include <SDL.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "d_loop.h"
#include "d_main.h"
#include "demo_support.h"
#include "demowriter.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "hu_stuff.h"
#include "i_timer.h"
#include "level_support.h"
#include "m_configvars.h"
#include "m_random.h"
#include "run_until.h"
#include "sim_support.h"
#include "test_support.h"
#include "v_video.h"
#include "wad_fixtures.h"
#include "xvfb.h"
#include "z_zone.h"

namespace {

// The options block of the game being recorded, as demo-writer lines.
std::string OptionLines(void)
{
  std::string s;
  char line[80];
  const struct {
    const char *name;
    long long value;
  } fields[] = {
    {"monsters_remember", monsters_remember}, {"variable_friction", variable_friction},
    {"weapon_recoil", weapon_recoil},         {"allow_pushers", allow_pushers},
    {"leave_weapons", leave_weapons},         {"player_bobbing", player_bobbing},
    {"demo_insurance", demo_insurance},       {"rngseed", rngseed},
    {"monster_infighting", monster_infighting}, {"dogs", dogs},
    {"distfriend", distfriend},               {"monster_backing", monster_backing},
    {"monster_avoid_hazards", monster_avoid_hazards}, {"monster_friction", monster_friction},
    {"help_friends", help_friends},           {"dog_jumping", dog_jumping},
    {"monkeys", monkeys},
    {"forceoldbsp", compatibility_level > 12 && forceOldBsp},
  };
  for (const auto &f : fields) {
    snprintf(line, sizeof(line), "option %s %lld\n", f.name, f.value);
    s += line;
  }
  for (int i = 0; i < COMP_TOTAL; i++) {
    snprintf(line, sizeof(line), "option comp%d %d\n", i, comp[i] != 0);
    s += line;
  }
  return s;
}

std::vector<uint8_t> Build(const std::string &script)
{
  std::vector<uint8_t> bytes;
  std::string err;
  EXPECT_TRUE(DW_Build(script, &bytes, &err)) << err;
  return bytes;
}

size_t Find(const std::vector<uint8_t> &bytes, const std::string &text, size_t from = 0)
{
  auto it = std::search(bytes.begin() + (long)from, bytes.end(), text.begin(), text.end());
  return it == bytes.end() ? std::string::npos : (size_t)(it - bytes.begin());
}

struct DemoTest : ::testing::Test {
  static void SetUpTestSuite() { StartDummyVideo(); }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override
  {
    dir = MakeTempDir();
    SetCommandLine({"ostrel"});
  }
  void TearDown() override
  {
    SetCommandLine({"ostrel"});
    doSkip = vfalse;
    demo_skiptics = 0;
    demoplayback = democontinue = demorecording = vfalse;
  }
  std::string dir;
};

// ---------------------------------------------------------------------------
// The format

TEST_F(DemoTest, HeaderOfEveryRecordableLevelAndTheDemoWritersBytes)
{
  struct Case {
    int level;
    bool longtics;
    int version, compat;  // compat -1: the classic form
    size_t header, record;
  } cases[] = {
    {0, false, 109, -1, 13, 4},  {1, false, 106, -1, 13, 4},  {2, false, 109, -1, 13, 4},
    {3, false, 109, -1, 13, 4},  {4, false, 109, -1, 13, 4},  {5, false, 109, -1, 13, 4},
    {6, false, 110, -1, 13, 4},  {2, true, 111, -1, 13, 5},   {6, true, 111, -1, 13, 5},
    {7, false, 202, 1, 109, 4},  {8, false, 201, 0, 109, 4},  {9, false, 202, 0, 109, 4},
    {11, false, 203, 0, 109, 4}, {13, false, 210, 0, 109, 4}, {14, false, 211, 0, 109, 4},
    {15, false, 212, 0, 109, 4}, {16, false, 213, 0, 109, 4}, {17, false, 214, 0, 109, 5},
  };
  // Forward 25, strafe left 24, a turn of 300 (rounded to 256), use.
  std::vector<ticcmd_t> cmds = {SimCmd(25, -24, 300, BT_USE), SimCmd(-25, 0, -128, 0),
                                SimCmd(50, 40, 127, 0)};
  for (const Case &c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.longtics ? " -longtics" : ""));
    SetCommandLine(c.longtics ? std::vector<std::string>{"ostrel", "-longtics"}
                              : std::vector<std::string>{"ostrel"});
    std::string path = dir + "/lvl.lmp";
    RecordDemo(path, kSimRoom, c.level, cmds);
    std::vector<uint8_t> d = ReadBytes(path);
    ASSERT_GE(d.size(), c.header + 3 * c.record + 1);

    EXPECT_EQ(d[0], c.version);
    if (c.compat < 0) {
      const uint8_t classic[12] = {2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
      EXPECT_EQ(memcmp(&d[1], classic, 12), 0);
    } else {
      const uint8_t zell[6] = {0x1d, 'Z', 'e', 'l', 'l', 0xe6}, jov[6] = {0x1d, 'J', 'o', 'v', 0xe6, 0};
      EXPECT_EQ(memcmp(&d[1], c.level <= 9 ? zell : jov, 6), 0);
      EXPECT_EQ(d[7], c.compat);
      const uint8_t game[5] = {2, 1, 1, 0, 0};
      EXPECT_EQ(memcmp(&d[8], game, 5), 0);
      EXPECT_EQ(d[13 + 10] << 24 | d[13 + 11] << 16 | d[13 + 12] << 8 | d[13 + 13], 1993);  // rngseed
      EXPECT_EQ(d[77], 1);
      for (size_t i = 78; i < 109; i++)
        EXPECT_EQ(d[i], 0) << i;
    }
    // The records: the short turn is the rounded high byte, so 127 gives 0
    // and -128 gives 0; level 6 puts the buttons first.
    const uint8_t *r = &d[c.header];
    if (c.record == 5) {
      const uint8_t want[15] = {25, 0xe8, 0x2c, 0x01, 2, 0xe7, 0, 0x80, 0xff, 0, 50, 40, 127, 0, 0};
      EXPECT_EQ(memcmp(r, want, 15), 0);
    } else if (c.level == 6) {
      const uint8_t want[12] = {2, 25, 0xe8, 1, 0, 0xe7, 0, 0, 0, 50, 40, 0};
      EXPECT_EQ(memcmp(r, want, 12), 0);
    } else {
      const uint8_t want[12] = {25, 0xe8, 1, 2, 0xe7, 0, 0, 0, 50, 40, 0, 0};
      EXPECT_EQ(memcmp(r, want, 12), 0);
    }
    size_t marker = c.header + 3 * c.record;
    EXPECT_EQ(d[marker], DEMOMARKER);
    EXPECT_EQ(Find(d, "PWAD", marker), marker + 1);

    // The demo writer, told the same game and commands, writes the same
    // bytes up to the marker.
    std::string script = "complevel " + std::to_string(c.level) + "\n" +
                         (c.longtics ? "longtics 1\n" : "") + OptionLines() + TicLines(cmds);
    std::vector<uint8_t> w = Build(script);
    ASSERT_EQ(w.size(), marker + 1);
    EXPECT_TRUE(std::equal(w.begin(), w.end(), d.begin()));
  }
}

TEST_F(DemoTest, EveryVersionIsReadAtTheLevelOfItsTable)
{
  SimStart(kSimHall, 15);  // the level that versions 204 to 209 leave alone
  struct Case {
    const char *header;
    int level;
  } cases[] = {
    {"version 0", 0},
    {"version 4", 0},
    {"version 104", 1},
    {"version 106", 1},
    {"version 107", 2},
    {"version 109", 2},
    {"version 110", 6},
    {"version 111", 2},
    {"version 200\ncompat 1", 7},
    {"version 200", 8},
    {"version 201", 8},
    {"version 202\ncompat 1", 7},
    {"version 202", 9},
    {"version 203\nsignature zell", 10},
    {"version 203", 11},
    {"version 203\nsignature 29 88 111 118 230 0", 15},
    {"version 204", 15},
    {"version 209", 15},
    {"version 210", 13},
    {"version 211", 14},
    {"version 212", 15},
    {"version 213", 16},
    {"version 214", 17},
  };
  std::vector<ticcmd_t> cmds = WalkCommands(12);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.header);
    compatibility_level = 15;
    std::string path = WriteDemoScript(dir + "/ver.lmp", std::string(c.header) + "\n" + TicLines(cmds));
    std::string log;
    std::vector<std::string> dumps = PlayDemo(path, &log);
    EXPECT_NE(log.find(std::string("G_DoPlayDemo: playing demo with ") + comp_lev_str[c.level] +
                       " compatibility\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(dumps.size(), cmds.size()) << "the demo plays to its marker";
    EXPECT_EQ(log.find("missing DEMOMARKER"), std::string::npos) << log;
  }
}

TEST_F(DemoTest, RecordingsReplayTicByTic)
{
  // Short and long turns, the level-6 record order, and the classic header
  // that carries no random seed (the playback's seed is the same here).
  struct Case {
    int level;
    bool longtics;
  } cases[] = {{17, false}, {2, false}, {6, false}, {2, true}, {9, false}};
  std::vector<ticcmd_t> cmds = WalkCommands(140);
  for (const Case &c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    SetCommandLine(c.longtics ? std::vector<std::string>{"ostrel", "-longtics"}
                              : std::vector<std::string>{"ostrel"});
    std::string path = dir + "/replay.lmp";
    std::vector<std::string> recorded = RecordDemo(path, kSimHall, c.level, cmds);
    rngseed = 1993;
    gametic = 0;
    std::vector<std::string> played = PlayDemo(path);
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); i++)
      ASSERT_EQ(played[i], recorded[i]) << "tic " << i;
  }
}

TEST_F(DemoTest, ARecordNeverBeginsWithTheMarker)
{
  // Running backward at the full turbo speed stores -128, the marker's byte:
  // the recording would end there on playback. The record keeps -127.
  std::string path = dir + "/m.lmp";
  RecordDemo(path, kSimHall, 17, {SimCmd(-128, 0, 0, 0), SimCmd(25, 0, 0, 0)});
  std::vector<uint8_t> d = ReadBytes(path);
  EXPECT_EQ(d[109], (uint8_t)-127);
  EXPECT_EQ(d[114], 25);
  EXPECT_EQ(d[119], DEMOMARKER);
}

// ---------------------------------------------------------------------------
// Continuing a demo into a new recording

struct ContinueTest : DemoTest {
  // A 200-tic walk, then the continuation of it into b.lmp, `live` tics
  // more than the demo after its start; the join key goes down before tic
  // `join` is built (-1: never).
  std::vector<uint8_t> a, b;
  void Continue(int join, int tics)
  {
    SimStart(kSimHall, 17);
    std::vector<ticcmd_t> cmds;
    for (int i = 0; i < 200; i++)
      cmds.push_back(SimCmd(50, i % 7 - 3, 256 * (i % 5 - 2), 0));
    std::string apath = WriteDemoScript(dir + "/conta.lmp", "complevel 17\n" + OptionLines() + TicLines(cmds));
    a = ReadBytes(apath);

    static std::string name;
    name = apath;
    demo_continue_name = Z_Strdup((dir + "/contb.lmp").c_str(), PU_STATIC, NULL);
    democontinue = vtrue;
    gametic = 0;
    G_DeferedPlayDemo(name.c_str());
    testing::internal::CaptureStdout();
    G_CheckDemoContinue();
    EXPECT_EQ(gameaction, ga_nothing) << "the continuation reads the demo, not a playback";
    for (int i = 0; i < tics; i++) {
      if (i == join)
        PostKey(ev_keydown, key_demo_jointogame);
      if (join >= 0 && i == join + 1)
        PostKey(ev_keydown, key_up);
      memset(&players[consoleplayer].cmd, 0, sizeof(ticcmd_t));
      G_BuildTiccmd(&players[consoleplayer].cmd);
      N_RunTic();
    }
    G_CheckDemoStatus();
    testing::internal::GetCapturedStdout();
    fclose(demofp);
    demofp = nullptr;
    PostKey(ev_keyup, key_demo_jointogame);
    PostKey(ev_keyup, key_up);
    b = ReadBytes(dir + "/contb.lmp");
  }
  std::vector<uint8_t> Record(const std::vector<uint8_t> &d, int i) const
  {
    return std::vector<uint8_t>(d.begin() + 109 + 5 * i, d.begin() + 114 + 5 * i);
  }
};

TEST_F(ContinueTest, CopiesTheDemosRecordsThenRecordsLivePlay)
{
  Continue(-1, 230);
  ASSERT_EQ(b.size() > 109 + 230 * 5, true);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 109, b.begin())) << "the same header";
  for (int i = 0; i < 200; i++)
    ASSERT_EQ(Record(b, i), Record(a, i)) << "tic " << i;
  for (int i = 200; i < 230; i++)
    EXPECT_EQ(Record(b, i), std::vector<uint8_t>(5, 0)) << "live tic " << i;
  EXPECT_EQ(b[109 + 230 * 5], DEMOMARKER);
  EXPECT_FALSE(democontinue);
}

TEST_F(ContinueTest, TheJoinKeyKeepsTheFirstTicsThenLivePlay)
{
  // Held while tic 99 is read, the key keeps tics 0 to 99 of the demo.
  Continue(99, 140);
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(Record(b, i), Record(a, i)) << "tic " << i;
  EXPECT_NE(Record(b, 100), Record(a, 100));
  for (int i = 101; i < 140; i++)
    EXPECT_EQ((int8_t)Record(b, i)[0], forwardmove[autorun]) << "live tic " << i;
}

TEST_F(DemoTest, AnAbandonedRecordingEndsAfterItsLastRecordOrLeavesNoFile)
{
  // Before its header the file goes; after it the demo ends with the
  // marker after its last record and plays back those tics.
  std::string path = dir + "/cut.lmp";
  SimStart(kSimHall, 17);
  G_RecordDemo(path.c_str());
  ASSERT_EQ(access(path.c_str(), F_OK), 0);
  G_DemoAbandon();
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "a file without a header stays behind";
  fclose(demofp);

  G_RecordDemo(path.c_str());
  G_BeginRecording();
  std::vector<std::string> recorded;
  for (const ticcmd_t &cmd : WalkCommands(40)) {
    SimTic(cmd);
    recorded.push_back(SimDump());
  }
  G_DemoAbandon();
  G_DemoAbandon();  // once is all it does
  fclose(demofp);
  demofp = nullptr;
  demorecording = vfalse;
  std::vector<uint8_t> d = ReadBytes(path);
  ASSERT_EQ(d.size(), 109u + 40 * 5 + 1);
  EXPECT_EQ(d.back(), DEMOMARKER);
  rngseed = 1993;
  gametic = 0;
  std::string log;
  EXPECT_EQ(PlayDemo(path, &log), recorded);
  EXPECT_EQ(log.find("missing DEMOMARKER"), std::string::npos) << log;
}

// ---------------------------------------------------------------------------
// Skipping

TEST_F(DemoTest, SkippingStopsAtTheTicOfTheCommandLine)
{
  SimStart(kSimHall, 17);
  std::string path =
      WriteDemoScript(dir + "/skip.lmp", "complevel 17\n" + OptionLines() + "tic 25 0 0 0 x2100\n");
  struct Case {
    const char *option, *seconds;
    int last_skipped;  // the last tic still built while skipping
  } cases[] = {{"-playdemo", "10", 350}, {"-playdemo", "-10", 1750}, {"-playdemo", "0.5", 17},
               {"-fastdemo", "10", 350}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.seconds);
    SetCommandLine({"ostrel", c.option, path, "-skipsec", c.seconds});
    k7n_InitCommandLine();
    ASSERT_TRUE(doSkip);
    EXPECT_TRUE(nodrawers && fastdemo);
    static std::string name;
    name = path;
    G_DeferedPlayDemo(name.c_str());
    gametic = 0;
    testing::internal::CaptureStdout();
    int stopped = -1;
    for (int i = 0; i < 2100 && stopped < 0; i++) {
      G_BuildTiccmd(&players[consoleplayer].cmd);
      if (!doSkip)
        stopped = gametic;
      N_RunTic();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(stopped, c.last_skipped + 1);
    EXPECT_EQ(fastdemo, c.option[1] == 'f') << "the demo's own clock comes back";
    fastdemo = vfalse;
  }
}

// ---------------------------------------------------------------------------
// Recording over an existing file

TEST_F(DemoTest, AnExistingDemoIsContinuedFromItsLastSave)
{
  SimStart(kSimHall, 17);
  std::string path = WriteDemoScript(dir + "/saved.lmp", "complevel 17\n" + OptionLines() +
                                                             "tic 25 0 0 0 x10\nsave 3\ntic 25 0 0 0 x4\n"
                                                             "save 5\ntic 0 0 0 0 x3\nfooter\n");
  size_t marker = 109 + 5 * 19;
  ASSERT_EQ(ReadBytes(path)[marker], DEMOMARKER);

  demo_overwriteexisting = 0;
  autostart = vtrue;
  testing::internal::CaptureStdout();
  G_RecordDemo(path.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(demorecording);
  EXPECT_FALSE(autostart);
  EXPECT_EQ(special_event, BT_SPECIAL | BTS_LOADGAME | 5 << BTS_SAVESHIFT) << "the last save is loaded";
  EXPECT_EQ(ftell(demofp), (long)marker);
  SimTic(SimCmd(-25, 0, 0, 0));
  testing::internal::CaptureStdout();
  G_CheckDemoStatus();
  testing::internal::GetCapturedStdout();
  fclose(demofp);
  demofp = nullptr;
  std::vector<uint8_t> d = ReadBytes(path);
  EXPECT_EQ((int8_t)d[marker], -25) << "the new record replaces the old marker";
  EXPECT_EQ(d[marker + 5], DEMOMARKER);
  EXPECT_EQ(Find(d, "PWAD"), marker + 6) << "one footer, the new one";
  special_event = 0;
  demo_overwriteexisting = 1;
}

TEST_F(DemoTest, RecordingOverAFileThatCannotBeContinuedStops)
{
  SimStart(kSimHall, 17);
  std::string nosave = WriteDemoScript(dir + "/nosave.lmp", "complevel 17\ntic 1 0 0 0 x5\n");
  WriteFileText(dir + "/old.lmp", "old");
  struct Case {
    int level, overwrite;
    std::string name, message;
  } cases[] = {
    {17, 0, nosave, "G_RecordDemo: No save in demo, can't continue"},
    {2, 0, dir + "/old.lmp", "G_RecordDemo: file " + dir + "/old.lmp already exists"},
    {17, 1, dir + "/new.wad", "G_RecordDemo: Cowardly refusing to record over what appears to be a WAD"},
  };
  for (const Case &c : cases) {
    compatibility_level = c.level;
    demo_overwriteexisting = c.overwrite;
    EXPECT_EXIT((StdoutToStderr(), G_RecordDemo(c.name.c_str())), testing::ExitedWithCode(255), c.message)
        << c.name;
  }
  demo_overwriteexisting = 1;
  // With overwriting on, a demo without a save is simply recorded anew.
  compatibility_level = 17;
  testing::internal::CaptureStdout();
  G_RecordDemo(nosave.c_str());
  testing::internal::GetCapturedStdout();
  fclose(demofp);
  demofp = nullptr;
  EXPECT_EQ(ReadBytes(nosave).size(), 0u);
}

TEST_F(DemoTest, LevelsTenAndTwelveCannotBeRecorded)
{
  SimStart(kSimHall, 17);
  demofp = tmpfile();
  compatibility_level = 10;
  EXPECT_EXIT((StdoutToStderr(), G_BeginRecording()), testing::ExitedWithCode(255),
              "G_BeginRecording: Zell compatibility level unrecognised");
  compatibility_level = 12;
  EXPECT_EXIT((StdoutToStderr(), G_BeginRecording()), testing::ExitedWithCode(255),
              "G_BeginRecording: Turvel compatibility level unrecognised");
  fclose(demofp);
  demofp = nullptr;
}

// The rate after "Timed" is the tic count over the milliseconds the demo
// took, not its tic count times 35 over the tic clock's ticks: 1,415 tics
// in 50 ms (two ticks of the tic clock at most) are 28,300 a second, and
// 140 tics in 2,010 ms are 69.7.
uint32_t timed_ms;
uint32_t TimedClock(void)
{
  return timed_ms;
}

TEST_F(DemoTest, TheTimedRateIsMeasuredInMilliseconds)
{
  struct Case {
    int tics;
    uint32_t ms;
    const char *rate;
  } cases[] = {{1415, 50, "= 28300.0 frames per second"}, {140, 2010, "= 69.7 frames per second"}};
  uint32_t (*saved)(void) = I_MillisecondCounter;
  I_MillisecondCounter = TimedClock;
  for (const Case &c : cases) {
    timed_ms = 100000;
    starttime = I_GetTime_RealTime();
    starttime_ms = I_GetTicks();
    timed_ms += c.ms;
    gametic = c.tics;
    timingdemo = vtrue;
    EXPECT_EXIT((StdoutToStderr(), G_CheckDemoStatus()), testing::ExitedWithCode(0),
                std::string("Timed ") + std::to_string(c.tics) + " gametics in [0-9]+ realtics " + c.rate);
  }
  timingdemo = vfalse;
  gametic = 0;
  I_MillisecondCounter = saved;
}

// ---------------------------------------------------------------------------
// Turn smoothing and the progress bar

TEST_F(DemoTest, SmoothedTurnsCatchUpWithTheBody)
{
  // Twelve tics of a constant turn, then none: with the factor 6 the
  // smoothed view lags by two and a half turns once its ring is full, and
  // meets the body six tics after the turn stops; with the factor 1 it is
  // the body.
  std::vector<ticcmd_t> cmds;
  for (int i = 0; i < 30; i++)
    cmds.push_back(SimCmd(0, 0, i < 12 ? 0x600 : 0, 0));
  std::string path = dir + "/smooth.lmp";
  for (int factor : {1, 6}) {
    SCOPED_TRACE(factor);
    RecordDemo(path, kSimRoom, 17, cmds);
    demo_smoothturns = 1;
    demo_smoothturnsfactor = factor;
    static std::string name;
    name = path;
    singledemo = vfalse;
    G_DeferedPlayDemo(name.c_str());
    testing::internal::CaptureStdout();
    for (int tic = 0; tic < 30; tic++) {
      N_RunTic();
      angle_t body = players[0].mo->angle, smooth = R_SmoothPlaying_Get(&players[0]);
      if (factor == 1 || tic >= 17) {
        EXPECT_EQ(smooth, body) << "tic " << tic;
      } else if (tic >= 5 && tic < 12) {
        EXPECT_EQ(body - smooth, 0x06000000u * 5 / 2) << "tic " << tic;
      }
    }
    while (demoplayback)
      N_RunTic();
    testing::internal::GetCapturedStdout();
    demo_smoothturns = 0;
  }
}

TEST_F(DemoTest, ATeleportEndsTheTurnSmoothing)
{
  // A walk with a steady turn over a teleporter line: before it the smoothed
  // view lags the body; from the tic the teleport lands it is the body.
  const char *map =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256\n"
      "  rect 0,0 512,512\n"
      "line 256,384 256,128 special=97 tag=1\n"
      "sector ceil=256 tag=1\n"
      "  rect 1024,0 1536,512\n"
      "thing 1 64,256 angle=0\n"
      "thing 14 1280,256 angle=90\n";
  std::vector<ticcmd_t> cmds(40, SimCmd(25, 0, 0x100, 0));
  std::string path = dir + "/tele.lmp";
  RecordDemo(path, map, 17, cmds);
  demo_smoothturns = 1;
  demo_smoothturnsfactor = 6;
  static std::string name;
  name = path;
  singledemo = vfalse;
  G_DeferedPlayDemo(name.c_str());
  testing::internal::CaptureStdout();
  int landed = -1;
  angle_t lag_before = 0;
  for (int tic = 0; tic < 40 && landed < 0; tic++) {
    N_RunTic();
    angle_t body = players[0].mo->angle, smooth = R_SmoothPlaying_Get(&players[0]);
    if (players[0].mo->x > Units(1024)) {
      landed = tic;
      EXPECT_EQ(smooth, body);
    } else {
      lag_before = body - smooth;
    }
  }
  while (demoplayback)
    N_RunTic();
  testing::internal::GetCapturedStdout();
  demo_smoothturns = 0;
  ASSERT_GE(landed, 5) << "the walk never reached the teleporter";
  EXPECT_NE(lag_before, 0u) << "the view did not lag before the teleport";
}

std::vector<std::array<int, 6>> fills;
void RecordFill(int scrn, int x, int y, int w, int h, byte colour)
{
  fills.push_back({scrn, x, y, w, h, colour});
}

TEST_F(DemoTest, ProgressBarMeasuresTheDemo)
{
  V_FillRect_f saved = V_FillRect;
  int width = SCREENWIDTH, height = SCREENHEIGHT;
  V_FillRect = RecordFill;
  SCREENWIDTH = 320;
  SCREENHEIGHT = 200;
  demoplayback = vtrue;
  gamestate = GS_LEVEL;
  hudadd_demoprogressbar = 1;
  demo_tics_count = 100;
  demo_playerscount = 2;
  demo_curr_tic = 100;  // half of 100 tics of two players

  using Fill = std::array<int, 6>;
  fills.clear();
  EXPECT_TRUE(HU_DrawDemoProgress(vtrue));
  EXPECT_EQ(fills, (std::vector<Fill>{{0, 0, 196, 160, 4, 4}, {0, 2, 197, 156, 2, 0}}));

  // Not forced: an unchanged length or one pixel more is not redrawn.
  fills.clear();
  EXPECT_FALSE(HU_DrawDemoProgress(vfalse));
  demo_curr_tic = 101;  // 161 pixels
  EXPECT_FALSE(HU_DrawDemoProgress(vfalse));
  EXPECT_TRUE(fills.empty());

  // Too short for its inner line; capped at the width; skipping to a tic.
  struct Case {
    int curr, skiptics;
    std::vector<Fill> want;
  } cases[] = {
    {1, 0, {{0, 0, 196, 1, 4, 4}}},
    {400, 0, {{0, 0, 196, 320, 4, 4}, {0, 2, 197, 316, 2, 0}}},
    {20, 20, {{0, 0, 196, 160, 4, 4}, {0, 2, 197, 156, 2, 0}}},
  };
  for (const Case &c : cases) {
    fills.clear();
    demo_curr_tic = c.curr;
    doSkip = c.skiptics > 0;
    demo_skiptics = c.skiptics;
    EXPECT_TRUE(HU_DrawDemoProgress(vtrue));
    EXPECT_EQ(fills, c.want) << c.curr;
  }
  doSkip = vfalse;
  demo_skiptics = 0;

  // Nothing to measure, nothing shown.
  fills.clear();
  demo_tics_count = 0;
  EXPECT_FALSE(HU_DrawDemoProgress(vtrue));
  demo_tics_count = 100;
  demo_playerscount = 0;
  EXPECT_FALSE(HU_DrawDemoProgress(vtrue));
  demo_playerscount = 1;
  gamestate = GS_DEMOSCREEN;
  EXPECT_FALSE(HU_DrawDemoProgress(vtrue));
  gamestate = GS_LEVEL;
  hudadd_demoprogressbar = 0;
  EXPECT_FALSE(HU_DrawDemoProgress(vtrue));
  EXPECT_TRUE(fills.empty());

  hudadd_demoprogressbar = 1;
  demoplayback = vfalse;
  V_FillRect = saved;
  SCREENWIDTH = width;
  SCREENHEIGHT = height;
}

// ---------------------------------------------------------------------------
// The engine itself

std::vector<std::string> Engine(const std::string &dir, std::vector<std::string> args)
{
  std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-nodraw", "-nosound",
                                   "-config", dir + "/x.cfg"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The checksum lines of a run ("%6d, digest"), in order.
std::vector<std::string> ChecksumLines(const std::string &out)
{
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    size_t comma = line.find(", ");
    if (line.size() > 8 && comma == 6 && line.find_first_not_of(" 0123456789") == 6)
      lines.push_back(line);
  }
  return lines;
}

TEST(DemoBinary, RecordWritesTheHeaderOfItsLevel)
{
  std::string dir = MakeTempDir();
  struct Case {
    std::vector<std::string> args;
    std::vector<uint8_t> start;
  } cases[] = {
    {{"-complevel", "2"}, {109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {{"-complevel", "17"}, {214, 0x1d, 'J', 'o', 'v', 0xe6, 0, 0}},
    {{"-complevel", "2", "-longtics"}, {111}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = c.args;
    // Stopped once tics run: the interrupt then lands in the main loop.
    args.insert(args.end(), {"-record", dir + "/r", "-checksum", "-"});
    RunResult r = RunProgramUntil(Engine(dir, args), "    20, ", {}, dir);
    EXPECT_NE(r.out.find("G_CheckDemoStatus: Demo recorded"), std::string::npos) << r.out;
    std::vector<uint8_t> d = ReadBytes(dir + "/r.lmp");
    ASSERT_GE(d.size(), c.start.size());
    EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), d.begin())) << c.args[1];
    size_t header = d[0] >= 200 ? 109 : 13, record = d[0] == 111 || d[0] == 214 ? 5 : 4;
    size_t marker = Find(d, "PWAD") - 1;
    EXPECT_EQ((marker - header) % record, 0u);
    EXPECT_EQ(d[marker], DEMOMARKER);
    unlink((dir + "/r.lmp").c_str());
  }
  for (const char *level : {"10", "12"}) {
    RunResult r = RunProgram(Engine(dir, {"-complevel", level, "-record", dir + "/r"}), {}, dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(level[1] == '0' ? "G_BeginRecording: Zell compatibility level unrecognised"
                                         : "G_BeginRecording: Turvel compatibility level unrecognised"),
              std::string::npos)
        << r.out;
  }
}

TEST(DemoBinary, DamagedDemosGiveTheirMessages)
{
  std::string dir = MakeTempDir();
  const std::string walk = "complevel 17\ntic 25 0 0 0 x10\n";
  struct Case {
    const char *name;
    std::string script;
    int status;
    std::string message;
  } cases[] = {
    {"cut header", walk + "cut 60\n", 255, "G_ReadDemoHeader: wrong demo header"},
    {"cut record", walk + "cut marker-2\n", 0, "G_ReadDemoTiccmd: missing DEMOMARKER"},
    {"unmarked", walk + "nomarker\n", 0, "G_ReadDemoTiccmd: missing DEMOMARKER"},
    {"unknown version", walk + "poke 0 150\n", 255, "G_ReadDemoHeader: Unknown demo format 150."},
    {"not a demo", "version 2\nnomarker\nappend 5 128\n", 255,
     "Unrecognised demo format."},
    {"console player 7", walk + "console 7\n", 255, "G_ReadDemoHeader: wrong demo header"},
    {"no player", walk + "players 0 0 0 0\n", 255, "G_ReadDemoHeader: wrong demo header"},
    {"console player out", walk + "players 1 0 0 0\nconsole 2\n", 255, "G_ReadDemoHeader: wrong demo header"},
    {"garbled records", walk + "poke 109 255 128 7 99 3 200 201 202 203 204 1 2 3 4 5 77\n", 0,
     "G_CheckDemoStatus"},
    {"garbled game", walk + "poke 8 250 200 99 0\n", 255, "W_GetNumForName: map99 not found"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = WriteDemoScript(dir + "/bad.lmp", c.script);
    RunResult r = RunProgram(Engine(dir, {"-playdemo", path}), {}, dir, 30);
    EXPECT_EQ(r.status, c.status) << r.out;
    if (c.message != "G_CheckDemoStatus") {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
  }

  // A file too long for a lump is refused with a message, never read whole.
  std::string huge = dir + "/huge.lmp";
  FILE *f = fopen(huge.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(ftruncate(fileno(f), (off_t)3 << 30), 0);
  fclose(f);
  RunResult r = RunProgram(Engine(dir, {"-playdemo", huge}), {}, dir, 30);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("cannot take " + huge + " as a lump"), std::string::npos) << r.out;
  unlink(huge.c_str());
}

TEST(DemoBinary, SkippingLeavesTheChecksumLinesAsTheyWere)
{
  std::string dir = MakeTempDir();
  std::string path = WriteDemoScript(dir + "/skip.lmp", "complevel 17\noption rngseed 5\n"
                                                        "tic 50 0 300 0 x300\ntic -25 30 -900 1 x300\n");
  auto lines = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"-fastdemo", path, "-checksum", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = RunProgram(Engine(dir, args), {}, dir, 60);
    EXPECT_EQ(r.status, 0) << r.out;
    return ChecksumLines(r.out);
  };
  std::vector<std::string> plain = lines({});
  ASSERT_EQ(plain.size(), 600u);
  EXPECT_EQ(lines({"-skipsec", "10"}), plain);
  EXPECT_EQ(lines({"-skipsec", "-10"}), plain);
}

TEST(DemoBinary, ATwoPlayerDemoPlaysAsALocalGame)
{
  // The demo's network flag is the recorded game's; playing it is no client
  // of any server, and skipping ends where it should.
  std::string dir = MakeTempDir();
  std::string path = WriteDemoScript(dir + "/two.lmp", "complevel 17\nplayers 1 1 0 0\n"
                                                       "tic 25 0 0 0 ; 50 0 256 0 x70\n");
  RunResult r = RunProgram(Engine(dir, {"-playdemo", path, "-skipsec", "1", "-checksum", "-"}), {}, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Server disconnected"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    69, "), std::string::npos) << r.out;
}

TEST(DemoBinary, TimedemoReportsItsTimingAndExitsCleanly)
{
  std::string dir = MakeTempDir();
  std::string path = WriteDemoScript(dir + "/timed.lmp", "complevel 17\ntic 50 0 256 0 x140\n");
  RunResult r = RunProgram(Engine(dir, {"-timedemo", path}), {}, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Timed 140 gametics in "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" frames per second"), std::string::npos) << r.out;
  EXPECT_EQ(access((dir + "/x.cfg").c_str(), F_OK), 0) << "the configuration is saved at the clean exit";

  // A demo of two tics ends inside the first real tic: the rate is still a
  // number.
  path = WriteDemoScript(dir + "/short.lmp", "complevel 17\ntic 50 0 256 0 x2\n");
  r = RunProgram(Engine(dir, {"-timedemo", path}), {}, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Timed 2 gametics in "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("inf frames"), std::string::npos) << r.out;

  // A demo that is neither a file nor a lump is not timed as the title
  // loop's first demo.
  for (const char *option : {"-timedemo", "-fastdemo"}) {
    r = RunProgram(Engine(dir, {option, "nosuchdemo"}), {}, dir, 60);
    EXPECT_EQ(r.status, 255) << r.out;
    EXPECT_NE(r.out.find("G_DoPlayDemo: no demo to time: nosuchdemo is neither a file nor a lump holding one"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Timed "), std::string::npos) << r.out;
  }
}

// The tic records of a level-17 demo.
size_t Records(const std::vector<uint8_t> &d)
{
  size_t n = 0;
  while (109 + 5 * n < d.size() && d[109 + 5 * n] != DEMOMARKER)
    n++;
  return n;
}

TEST(DemoBinary, AContinuedDemoPlaysBackWithTheRecordingsChecksums)
{
  std::string dir = MakeTempDir();
  std::string a = WriteDemoScript(dir + "/a.lmp", "complevel 17\noption rngseed 77\n"
                                                  "tic 50 0 0 0 x35\ntic 25 24 512 0 x35\n");
  RunResult rec = RunProgramUntil(Engine(dir, {"-recordfromto", a, dir + "/b", "-checksum", "-"}),
                                  "    90, ", {}, dir);
  std::vector<uint8_t> da = ReadBytes(a), db = ReadBytes(dir + "/b.lmp");
  size_t n = Records(db);
  ASSERT_GE(n, 91u) << rec.out;
  EXPECT_TRUE(std::equal(da.begin(), da.begin() + 109 + 70 * 5, db.begin())) << "the header and the tics of a";

  RunResult play = RunProgram(Engine(dir, {"-playdemo", dir + "/b", "-checksum", "-"}), {}, dir, 60);
  EXPECT_EQ(play.status, 0) << play.out;
  std::vector<std::string> recorded = ChecksumLines(rec.out), played = ChecksumLines(play.out);
  ASSERT_GE(recorded.size(), n);
  ASSERT_EQ(played.size(), n) << play.out;
  for (size_t i = 0; i < n; i++)
    EXPECT_EQ(played[i], recorded[i]);
}

TEST(DemoBinary, AContinuationEndedBySignalOrFaultLeavesANewDemoThatPlaysBack)
{
  // The ends come while the continuation still reads the old demo's tics.
  // An interrupt or a termination finishes the new demo (marker and
  // footer); a fault cannot, and leaves it ending after its last whole
  // record with the marker.
  std::string dir = MakeTempDir();
  std::string a = WriteDemoScript(dir + "/a.lmp", "complevel 17\noption rngseed 9\n"
                                                  "tic 50 0 0 0 x35\ntic 25 24 512 0 x315\n");
  std::vector<int> sigs = {SIGINT, SIGTERM};
#ifndef OSTREL_SANITIZER_BUILD
  sigs.push_back(SIGSEGV);  // a sanitizer build leaves faults to the sanitizer
#endif
  for (int sig : sigs) {
    SCOPED_TRACE(strsignal(sig));
    std::string b = dir + "/b" + std::to_string(sig);
    SignalledRun rec = RunProgramSignalled(Engine(dir, {"-recordfromto", a, b, "-checksum", "-"}), {},
                                           "    40, ", 0, sig, 60);
    ASSERT_TRUE(rec.signalled) << rec.result.out;
    EXPECT_EQ(rec.result.status, 255) << rec.result.out;
    EXPECT_NE(rec.result.out.find("Exiting on signal " + std::to_string(sig) + "\n"), std::string::npos)
        << rec.result.out;
    if (sig != SIGSEGV) {
      EXPECT_EQ(rec.result.out.find("signal 11"), std::string::npos) << "no fault at the exit";
    }
    std::vector<uint8_t> da = ReadBytes(a), db = ReadBytes(b + ".lmp");
    const size_t n = Records(db);
    ASSERT_GE(n, 40u) << rec.result.out;
    ASSERT_LT(n, 350u);
    EXPECT_TRUE(std::equal(da.begin(), da.begin() + 109 + 5 * (long)n, db.begin())) << "the header and tics of a";
    ASSERT_GT(db.size(), 109 + 5 * n);
    EXPECT_EQ(db[109 + 5 * n], DEMOMARKER);
    if (sig == SIGSEGV) {
      EXPECT_EQ(db.size(), 109 + 5 * n + 1) << "no footer after a fault";
    } else {
      EXPECT_NE(rec.result.out.find("G_CheckDemoStatus: Demo recorded"), std::string::npos) << rec.result.out;
      EXPECT_EQ(Find(db, "PWAD", 109 + 5 * n), 109 + 5 * n + 1) << "the footer follows the marker";
    }

    RunResult play = RunProgram(Engine(dir, {"-fastdemo", b, "-checksum", "-"}), {}, dir, 60);
    EXPECT_EQ(play.status, 0) << play.out;
    EXPECT_EQ(play.out.find("missing DEMOMARKER"), std::string::npos) << play.out;
    std::vector<std::string> recorded = ChecksumLines(rec.result.out), played = ChecksumLines(play.out);
    // The tic whose record was written may have lost its line to the signal,
    // or had it cut by the exit message.
    if (!recorded.empty() && recorded.back().find("Exiting") != std::string::npos)
      recorded.pop_back();
    ASSERT_GE(recorded.size() + 1, n);
    ASSERT_EQ(played.size(), n) << play.out;
    for (size_t i = 0; i < std::min(n, recorded.size()); i++)
      EXPECT_EQ(played[i], recorded[i]) << i;
  }
}

// A demo in the folder whose player saved in slot 0 at tic 40 and walked on,
// and the save in slot 0: the one its playback writes, as the recording had
// written it. *lines gets the playback's checksum lines.
std::string DemoWithASave(const std::string &dir, std::vector<std::string> *lines)
{
  std::string demo = WriteDemoScript(dir + "/s.lmp", "complevel 17\noption demo_insurance 1\n"
                                                     "tic 40 0 300 1 x40\nsave 0\ntic 30 10 -200 0 x30\n");
  RunResult r = RunProgram(Engine(dir, {"-save", dir, "-playdemo", demo, "-checksum", "-"}), {}, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  WriteBytes(dir + "/ostrel-savegame0.dsg", ReadBytes(dir + "/demosav0.dsg"));
  *lines = ChecksumLines(r.out);
  return demo;
}

TEST(DemoBinary, RecordingOverADemoGoesOnFromItsLastSave)
{
  std::string dir = MakeTempDir();
  std::vector<std::string> before;
  std::string demo = DemoWithASave(dir, &before);
  const size_t old_records = Records(ReadBytes(demo));

  // Recorded over, not overwritten: the last save is loaded by the next
  // tic's command and the recording goes on after the old records.
  WriteFileText(dir + "/x.cfg", "demo_overwriteexisting 0\n");
  RunResult rec = RunProgramUntil(Engine(dir, {"-save", dir, "-record", demo, "-checksum", "-"}), "   120, ", {}, dir);
  ASSERT_NE(rec.out.find("G_DoLoadGame: [1] MAP01"), std::string::npos) << rec.out;
  std::vector<uint8_t> d = ReadBytes(demo);
  const size_t n = Records(d);
  ASSERT_GT(n, old_records + 60) << rec.out;
  EXPECT_EQ(d[109 + 5 * old_records + 4], BT_SPECIAL | BTS_LOADGAME);

  // Played back, the demo saves, walks on, loads its save and ends at its
  // marker: the old lines, then the recording's from the load on.
  RunResult play = RunProgram(Engine(dir, {"-save", dir, "-playdemo", demo, "-checksum", "-"}), {}, dir, 60);
  EXPECT_EQ(play.status, 0) << play.out;
  std::vector<std::string> recorded = ChecksumLines(rec.out), played = ChecksumLines(play.out);
  ASSERT_EQ(before.size(), old_records);
  ASSERT_EQ(played.size(), n) << play.out;
  ASSERT_GE(recorded.size(), n - old_records);
  for (size_t i = 0; i < old_records; i++)
    EXPECT_EQ(played[i], before[i]) << i;
  // The recording's first tic is the one that asked for the load.
  for (size_t i = old_records + 1; i < n; i++)
    EXPECT_EQ(played[i], recorded[i - old_records]) << i;
}

TEST(DemoBinary, ADemoRecordedFromASaveIsContinuedOverTheLoadedGame)
{
  // "-recordfrom" makes a demo that plays only over its save; continuing it
  // with "-loadgame" reads its records over the loaded game into the new
  // demo and live play follows: that demo plays back over the same save.
  std::string dir = MakeTempDir();
  std::vector<std::string> unused;
  DemoWithASave(dir, &unused);
  RunResult from = RunProgramUntil(Engine(dir, {"-save", dir, "-recordfrom", "0", dir + "/a", "-checksum", "-"}),
                                   "   100, ", {}, dir);
  const size_t a_records = Records(ReadBytes(dir + "/a.lmp"));
  ASSERT_GE(a_records, 50u) << from.out;

  RunResult rec = RunProgramUntil(
      Engine(dir, {"-save", dir, "-loadgame", "0", "-recordfromto", dir + "/a", dir + "/b", "-checksum", "-"}),
      "   200, ", {}, dir);
  std::vector<uint8_t> da = ReadBytes(dir + "/a.lmp"), db = ReadBytes(dir + "/b.lmp");
  const size_t n = Records(db);
  ASSERT_GT(n, a_records + 50) << rec.out;
  EXPECT_TRUE(std::equal(da.begin(), da.begin() + 109 + 5 * (long)a_records, db.begin()))
      << "the header and the tics of a";

  RunResult play = RunProgram(Engine(dir, {"-save", dir, "-loadgame", "0", "-playdemo", dir + "/b", "-checksum", "-"}),
                              {}, dir, 60);
  EXPECT_EQ(play.status, 0) << play.out;
  std::vector<std::string> recorded = ChecksumLines(rec.out), played = ChecksumLines(play.out);
  ASSERT_GE(recorded.size(), n);
  ASSERT_EQ(played.size(), n) << play.out;
  for (size_t i = 0; i < n; i++)
    EXPECT_EQ(played[i], recorded[i]) << i;
}

TEST(DemoBinary, ADemoThroughTwoMapsWritesTheStatisticsOfBoth)
{
  std::string dir = MakeTempDir();
  const char *hall =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=128\n"
      "  rect 0,0 1024,256\n"
      "line 512,0 512,256 special=52\n"
      "thing 1 64,128 angle=0\n";
  std::string wad = WriteMapWad(dir + "/two.wad", {{"MAP01", hall}, {"MAP02", hall}});
  // Between the maps use is pressed twice: once to finish the intermission's
  // counters, once to go on.
  std::string demo = WriteDemoScript(dir + "/two.lmp", "complevel 17\ntic 50 0 0 0 x40\ntic 0 0 0 0 x3\n"
                                                       "tic 0 0 0 2\ntic 0 0 0 0\ntic 0 0 0 2\n"
                                                       "tic 0 0 0 0 x12\ntic 50 0 0 0 x40\n");
  RunResult r = RunProgram(Engine(dir, {"-file", wad, "-playdemo", demo, "-levelstat"}), {}, dir, 60);
  ASSERT_NE(r.out.find("FINISHED: MAP01"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 0) << r.out;
  std::string stats = ReadFileText(dir + "/levelstat.txt");
  EXPECT_EQ(stats.find("MAP01 - "), 0u) << stats;
  EXPECT_NE(stats.find("\r\nMAP02 - "), std::string::npos) << stats;
}

// The fight command recorded through the engine's recorder and played back
// through its reader: the same world after every tic, the same duels.
void FightRoundTrip(int level, int version)
{
  std::string dir = MakeTempDir(), demo = dir + "/fight.lmp";
  const std::string fight = OSTREL_BUILD_DIR "/tests/bench/sim_fight";
  RunResult rec = RunProgram({fight, "-complevel", std::to_string(level), "-record", demo}, {}, dir, 120);
  RunResult play = RunProgram({fight, "-playdemo", demo}, {}, dir, 120);
  ASSERT_EQ(ReadBytes(demo)[0], version);
  EXPECT_EQ(play.status, rec.status);
  size_t lines = (size_t)std::count(rec.out.begin(), rec.out.end(), '\n');
  ASSERT_GT(lines, 1000u) << rec.out.substr(0, 2000);
  EXPECT_EQ(std::count(play.out.begin(), play.out.end(), '\n'), (long)lines);
  size_t differ = std::mismatch(rec.out.begin(), rec.out.end(), play.out.begin(), play.out.end()).first -
                  rec.out.begin();
  EXPECT_EQ(differ, rec.out.size()) << "first difference: "
                                    << rec.out.substr(rec.out.rfind('\n', differ) + 1, 80) << " / "
                                    << play.out.substr(play.out.rfind('\n', differ) + 1, 80);
}

TEST(DemoFight, ARecordedFightPlaysBackTicByTic) { FightRoundTrip(17, 214); }
TEST(DemoFight, ARecordedFightWithShortTurnsPlaysBackTicByTic) { FightRoundTrip(16, 213); }

// The engine continuing demo `a` into dir/b in a window on the display,
// once its window is up (its id in *window, empty when it never came) and
// the continuation has run 20 tics.
Background StartContinuationInWindow(const std::string &display, const std::string &dir, const std::string &a,
                                     std::string *window)
{
  WriteFileText(dir + "/x.cfg", "screen_resolution \"640x480\"\nuse_fullscreen 0\n");
  Background run = StartInBackground({OSTREL_BINARY, "-iwad", SampleWadPath(), "-recordfromto", a, dir + "/b",
                                      "-nosound", "-window", "-config", dir + "/x.cfg", "-checksum", "-"},
                                     {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + dir}, dir);
  window->clear();
  for (int attempt = 0; attempt < 100 && window->empty(); attempt++) {
    usleep(100000);
    RunResult r = RunProgram({"/usr/bin/env", "xdotool", "search", "--name", "Ostrel v0"}, {"DISPLAY=" + display});
    if (r.status == 0)
      *window = r.out.substr(0, r.out.find('\n'));
  }
  for (int attempt = 0; attempt < 100 && !window->empty() && ChecksumLines(ReadFileText(run.log)).size() < 20;
       attempt++)
    usleep(100000);
  return run;
}

// The continuation tests send keys to a window on a private X server.
class DemoX11 : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!HaveProgram("xdotool"))
      GTEST_SKIP() << "xdotool is not installed";
    display = StartXvfb(1024, 768);
    if (display.empty())
      GTEST_SKIP() << "Xvfb is not available";
    dir = MakeTempDir();
  }
  std::string display, dir;
};

TEST_F(DemoX11, QuittingFromTheMenuDuringAContinuationFinishesTheNewDemo)
{
  std::string a = WriteDemoScript(dir + "/walk.lmp", "complevel 17\ntic 25 0 256 0 x350\n");
  std::string window;
  Background run = StartContinuationInWindow(display, dir, a, &window);
  ASSERT_FALSE(window.empty()) << StopBackground(&run);
  RunResult keys = RunProgram({"/usr/bin/env", "xdotool", "windowfocus", window, "keydown", "F10", "sleep", "0.1",
                               "keyup", "F10", "sleep", "0.3", "keydown", "y", "sleep", "0.1", "keyup", "y"},
                              {"DISPLAY=" + display});
  ASSERT_EQ(keys.status, 0) << keys.out;
  for (int i = 0; i < 200 && StillRunning(&run); i++)
    usleep(50000);
  std::string out = StopBackground(&run);
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("G_CheckDemoStatus: Demo recorded"), std::string::npos) << out;
  std::vector<std::string> recorded = ChecksumLines(out);

  std::vector<uint8_t> da = ReadBytes(a), b = ReadBytes(dir + "/b.lmp");
  const size_t n = Records(b);
  ASSERT_GE(n, 20u) << out;
  ASSERT_LT(n, 350u) << "quit during the continuation";
  EXPECT_TRUE(std::equal(da.begin(), da.begin() + 109 + 5 * (long)n, b.begin())) << "the header and tics of a";
  EXPECT_EQ(Find(b, "PWAD", 109 + 5 * n), 109 + 5 * n + 1) << "marker, then the footer";

  RunResult play = RunProgram(Engine(dir, {"-fastdemo", dir + "/b", "-checksum", "-"}), {}, dir, 60);
  EXPECT_EQ(play.status, 0) << play.out;
  std::vector<std::string> played = ChecksumLines(play.out);
  ASSERT_EQ(played.size(), n) << play.out;
  ASSERT_GE(recorded.size(), n);
  for (size_t i = 0; i < n; i++)
    EXPECT_EQ(played[i], recorded[i]) << i;
}

TEST_F(DemoX11, KeysTakeOverAContinuedDemoThatThenPlaysBack)
{
  // Ten seconds of standing still; the join key and the forward key take
  // over after the start.
  std::string a = WriteDemoScript(dir + "/still.lmp", "complevel 17\ntic 0 0 0 0 x350\n");
  std::string window;
  Background run = StartContinuationInWindow(display, dir, a, &window);
  ASSERT_FALSE(window.empty()) << StopBackground(&run);
  RunResult keys = RunProgram({"/usr/bin/env", "xdotool", "windowfocus", window, "keydown", "q", "keydown", "w",
                               "sleep", "1.5", "keyup", "w", "keyup", "q", "sleep", "0.3"},
                              {"DISPLAY=" + display});
  ASSERT_EQ(keys.status, 0) << keys.out;
  ASSERT_TRUE(EndsOnSignal(&run, SIGINT, 20000)) << StopBackground(&run);
  std::vector<std::string> recorded = ChecksumLines(StopBackground(&run));

  std::vector<uint8_t> b = ReadBytes(dir + "/b.lmp");
  size_t n = Records(b);
  ASSERT_GT(n, 35u);
  size_t moved = 0;
  for (size_t i = 0; i < n; i++)
    moved += b[109 + 5 * i] != 0;
  EXPECT_GT(moved, 10u) << "the forward key drove the recording";
  EXPECT_LT(n, 350u) << "the join key ended the continuation early";

  RunResult play = RunProgram(Engine(dir, {"-playdemo", dir + "/b", "-checksum", dir + "/play.txt"}), {}, dir, 60);
  EXPECT_EQ(play.status, 0) << play.out;
  std::vector<std::string> played = ChecksumLines(ReadFileText(dir + "/play.txt"));
  ASSERT_EQ(played.size(), n);
  ASSERT_GE(recorded.size(), n);
  for (size_t i = 0; i < n; i++)
    EXPECT_EQ(played[i], recorded[i]);
}

}  // namespace
