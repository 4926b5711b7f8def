// The start-up sequence: its log in the order of its steps through the
// engine itself, and the options and the end choice it leaves behind, each
// run in a child process of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "d_loop.h"
#include "d_main.h"
#include "d_title.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_save.h"
#include "g_state.h"
#include "m_config.h"
#include "run_until.h"
#include "test_support.h"
#include "wad_fixtures.h"

namespace {

// Checks the engine's start-up in two ways. The StartUp tests launch the built program and match
// what it prints, mostly stopping it once a marker text appears. The StartUpOptions tests go
// through RunSetup, which forks, runs the start-up inside the child and sends the resulting
// globals back through a pipe as an Outcome, so one run's settings cannot leak into the next. Iwad
// has to be called before RunSetup, because it creates the folder in g_dir that RunSetup puts its
// configuration and log files in.
const char kStartedUp[] = "X_Init: Init script engine.\n";

// Finds each text after the previous one; returns the position after the last.
size_t InOrder(const std::string &out, const std::vector<std::string> &texts, size_t at = 0)
{
  for (const std::string &t : texts) {
    size_t found = out.find(t, at);
    // A non-fatal check, since a function that returns a value cannot use ASSERT. The return below
    // gives up on the remaining texts, whose order means nothing once one is missing.
    EXPECT_NE(found, std::string::npos) << "missing, or out of order: \"" << t << "\"\n" << out;
    if (found == std::string::npos)
      return at;
    // Moving past the whole match keeps two entries from being satisfied by the same text, so a
    // repeated line has to be printed twice.
    at = found + t.size();
  }
  return at;
}

TEST(StartUp, LogFollowsTheStepsToTheEndChoice)
{
  std::string dir = MakeTempDir();
  std::string iwad = WriteCensusWad(dir, "sw.wad", "shareware");
  // The turbo value 5 lies below the accepted range, which is why the log expected below says 10%.
  RunResult r = RunProgramUntil({OSTREL_BINARY, "-iwad", iwad, "-nodraw", "-nosound", "-config",
                                 dir + "/x.cfg", "-devparm", "-turbo", "5"},
                                kStartedUp);
  // Unlisted output may come between two entries, but not inside one: the R_Init entry spans
  // several lines and must appear unbroken.
  InOrder(r.out, {
    "M_LoadDefaults: Load system defaults.\n",
    " default file: " + dir + "/x.cfg\n",
    "Ostrel v0",
    "N_InitNetGame: Checking for network game.\n",
    "FindIWADFile: Searching for IWAD " + iwad + "\n",
    "IWAD found: " + iwad + "\n",
    "D_AddFile: Searching for " + iwad + "...\n",
    "Vorn Shareware\n",
    "Development mode ON.\n",
    "turbo scale: 10%\n",
    "V_Init: allocate screens.\n",
    "D_AddFile: Searching for ostrel.wad...\n",
    "W_Init: Init WADfiles.\n",
    " adding " + iwad + "\n",
    " adding " OSTREL_BUILD_DIR "/ostrel.wad\n",
    "M_Init: Init miscellaneous info.\n",
    "R_Init: Init VORN refresh daemon - \nR_LoadTrigTables: Endianness...ok.\nR_InitData: Textures Flats ",
    "\nP_IdentInit: Init actor IDs.\n",
    "P_Init: Init Playloop state.\n",
    "I_Init: Setting up machine state.\n",
    "S_Init: Setting up sound.\n",
    "HU_Init: Setting up heads up display.\n",
    "ST_Init: Init status bar.\n",
    kStartedUp,
  });
  // The main loop took over: only the interrupt ends the run.
  EXPECT_NE(r.out.find("Exiting on signal 2"), std::string::npos) << r.out;
}

TEST(StartUp, WarpFindsTheFirstAddOnMap)
{
  std::string dir = MakeTempDir();
  std::string iwad = WriteCensusWad(dir, "v2.wad", "commercial");
  // The markers go in with MAP05 ahead of MAP03, so expecting MAP03 shows that the lowest map
  // number wins, not the first in file order.
  ww_wad_t addon;
  WW_Init(&addon, "PWAD");
  WW_AddMarker(&addon, "MAP05");
  WW_AddMarker(&addon, "MAP03");
  std::string pwad = WriteWad(dir + "/addon.wad", addon);

  // Another option follows "-warp" directly, so it has no number and the engine must choose the
  // map. The marker "level: MAP" fits both the "first new level" and the "first level" message.
  RunResult r = RunProgramUntil({OSTREL_BINARY, "-iwad", iwad, "-file", pwad, "-warp", "-nodraw",
                                 "-nosound", "-config", dir + "/x.cfg"},
                                "level: MAP");
  InOrder(r.out, {" adding " + pwad + "\n", "Auto-warping to first new level: MAP03\n"});
  r = RunProgramUntil({OSTREL_BINARY, "-iwad", iwad, "-warp", "-nodraw", "-nosound", "-config",
                       dir + "/x.cfg"},
                      "level: MAP");
  InOrder(r.out, {"X_Init", "Auto-warping to first level: MAP01\n"});
}

TEST(StartUp, MissingPatchIsFatal)
{
  std::string dir = MakeTempDir();
  std::string iwad = WriteCensusWad(dir, "sw.wad", "shareware");
  // No marker is needed here: the missing patch file ends the run by itself.
  RunResult r = RunProgram({OSTREL_BINARY, "-iwad", iwad, "-nodraw", "-nosound", "-config",
                            dir + "/x.cfg", "-deh", dir + "/nothere"});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("D_VornMainSetup: Cannot find .deh or .qpx file named " + dir + "/nothere"),
            std::string::npos)
      << r.out;
}

// What the start-up leaves for the first tic.
struct Outcome {
  int status;  // the child's exit status; 0 when the start-up returned
  // Plain ints let the struct cross the pipe as raw bytes. RunSetup fills it by position, so a
  // field added or moved here must change in the same place there. Skills count from 0: "-skill 4"
  // gives a startskill of 3.
  int startskill, startepisode, startmap, autostart;
  int gameaction, gamestate, gamemap, gameepisode, advancedemo;
  int singledemo, savegameslot, level, viewangleoffset;
  int forwardmove0, forwardmove1, sidemove0, sidemove1;
  int nodrawers, nosfxparm, nomusicparm, nomonsters, deathmatch;
};

// Empty until the first call of Iwad; RunSetup would otherwise build its file paths directly under
// the root folder.
std::string g_dir;

// A census main data file of a game mode, made once per test process.
std::string Iwad(const std::string &mode)
{
  if (g_dir.empty())
    g_dir = MakeTempDir();
  return WriteCensusWad(g_dir, mode + ".wad", mode);
}

Outcome RunSetup(const std::string &iwad, std::vector<std::string> args,
                 const std::string &config = "", std::string *log = nullptr)
{
  // The process id separates test processes and the random number separates runs within one. With
  // an empty config no file is written, so the start-up falls back on its built-in defaults.
  std::string cfg = g_dir + "/" + std::to_string(getpid()) + "-" + std::to_string(rand()) + ".cfg";
  if (!config.empty())
    WriteFileText(cfg, config);
  args.insert(args.begin(), {"ostrel", "-iwad", iwad, "-nodraw", "-nosound", "-config", cfg});

  int fd[2];
  EXPECT_EQ(pipe(fd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    FILE *log = freopen((cfg + ".log").c_str(), "w", stdout);
    (void)log;
    setenv("VORNWADDIR", OSTREL_BUILD_DIR, 1);
    // The command line must be in place first, because loading the defaults already needs
    // "-config". Defaults come before the setup, as in the engine's own log.
    SetCommandLine(args);
    M_LoadDefaults();
    D_VornMainSetup();
    Outcome o = {0, startskill, startepisode, startmap, autostart,
                 gameaction, gamestate, gamemap, gameepisode, advancedemo,
                 singledemo, savegameslot, compatibility_level, viewangleoffset,
                 forwardmove[0], forwardmove[1], sidemove[0], sidemove[1],
                 nodrawers, nosfxparm, nomusicparm, nomonsters, deathmatch};
    ssize_t n = write(fd[1], &o, sizeof(o));
    // Leaves at once, so the child neither returns into the test runner nor runs the parent's exit
    // handlers.
    _exit(n == (ssize_t)sizeof(o) ? 0 : 1);
  }
  // The parent must drop its own write end before reading. Otherwise a child that died without
  // writing would leave the read waiting forever instead of seeing end of file.
  close(fd[1]);
  Outcome o = {};
  // One read is enough: the record is 23 ints, 92 bytes with 4-byte ints, small enough for a pipe
  // write to arrive whole.
  ssize_t n = read(fd[0], &o, sizeof(o));
  close(fd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // Without a full record, the status tells how the child ended: its exit code, or 128 plus the
  // signal number, such as 139 for signal 11. The other fields stay zero.
  if (n != (ssize_t)sizeof(o))
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  if (log)
    *log = ReadFileText(cfg + ".log");
  return o;
}

TEST(StartUpOptions, EndChoices)
{
  std::string sw = Iwad("shareware");
  Outcome o = RunSetup(sw, {});
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.gameaction, ga_nothing);
  EXPECT_TRUE(o.advancedemo) << "the title loop";
  EXPECT_FALSE(o.autostart);

  // The shareware game has only its first episode: the new game is E1M5.
  o = RunSetup(sw, {"-warp", "2", "5", "-skill", "4"});
  EXPECT_EQ(o.gamestate, GS_LEVEL) << "a new game";
  EXPECT_EQ(o.gameepisode, 1);
  EXPECT_EQ(o.gamemap, 5);
  EXPECT_EQ(o.startskill, 3);
  EXPECT_FALSE(o.advancedemo);

  o = RunSetup(sw, {"-playdemo", "somedemo"});
  // No tic has run yet, so the demo is still just a queued action.
  EXPECT_EQ(o.gameaction, ga_playdemo);
  EXPECT_TRUE(o.singledemo);

  // The demo is queued, then the savegame is loaded.
  o = RunSetup(sw, {"-loadgame", "3", "-playdemo", "somedemo"});
  // gameaction holds a single value, so the load replaces the queued demo, while the separate
  // singledemo flag survives.
  EXPECT_EQ(o.gameaction, ga_loadgame);
  EXPECT_EQ(o.savegameslot, 3);
  EXPECT_TRUE(o.singledemo);
}

TEST(StartUpOptions, SkillEpisodeAndWarp)
{
  struct Case {
    const char *iwad;
    std::vector<std::string> args;
    // A skill of -1 means that the case does not check it. A lone "-warp" number is a map in the
    // commercial game but an episode in the shareware one, where the map stays 1. Episodes 2 and 3
    // are kept here as asked for, even though starting a shareware game brings them down to 1.
    int skill, episode, map;
  } cases[] = {
    {"sw", {"-skill", "4"}, 3, 1, 1},
    {"sw", {"-skill", "1"}, 0, 1, 1},
    {"sw", {"-episode", "3"}, -1, 3, 1},
    {"v2", {"-warp", "7"}, -1, 1, 7},
    {"sw", {"-warp", "3"}, -1, 3, 1},
    {"sw", {"-warp", "2", "5"}, -1, 2, 5},
    {"sw", {"-warp", "x"}, -1, 1, 1},  // not a number: the first map
    {"sw", {"-wart", "2", "5"}, -1, 2, 5},
  };
  for (const Case &c : cases) {
    Outcome o = RunSetup(Iwad(std::string(c.iwad) == "sw" ? "shareware" : "commercial"), c.args);
    ASSERT_EQ(o.status, 0) << c.args[0];
    if (c.skill >= 0) {
      EXPECT_EQ(o.startskill, c.skill) << c.args[0] << " " << c.args[1];
    }
    EXPECT_EQ(o.startepisode, c.episode) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(o.startmap, c.map) << c.args[0] << " " << c.args[1];
    EXPECT_TRUE(o.autostart);
  }
  // "-skill" as the last argument is ignored: the configured skill (3) less one.
  Outcome o = RunSetup(Iwad("shareware"), {"-skill"});
  EXPECT_FALSE(o.autostart);
  EXPECT_EQ(o.startskill, 2);
}

// Values no option can mean: a skill character below "1" (or a byte above
// 127) is the first skill, above "5" the last; a number that does not fit
// an int (once read as -1) makes "-warp" and "-complevel" warn and be
// ignored.
TEST(StartUpOptions, OutOfRangeValuesAreClampedOrIgnored)
{
  std::string sw = Iwad("shareware"), v2 = Iwad("commercial");
  struct {
    const char *value;
    int skill;
  } skills[] = {{"/", 0}, {"\xff", 0}, {"9", 4}, {"5", 4}, {"0", 2}};
  // The skill is the character's distance from "1", clamped to 0 to 4: "/" gives -2 and becomes 0,
  // "9" gives 8 and becomes 4. "0" stands apart, giving the same 2 as a "-skill" without a value.
  for (const auto &c : skills)
    EXPECT_EQ(RunSetup(sw, {"-skill", c.value}).startskill, c.skill) << c.value;

  const std::string huge(100000, '7');
  std::string log;
  Outcome o = RunSetup(v2, {"-warp", huge}, "", &log);
  ASSERT_EQ(o.status, 0);
  EXPECT_FALSE(o.autostart);
  EXPECT_EQ(o.startmap, 1);
  EXPECT_NE(log.find("-warp: 7777777777777777... is out of range, ignored\n"), std::string::npos) << log;
  // One bad number discards the whole option: the valid 2 before it is dropped too, and the
  // episode stays 1.
  o = RunSetup(sw, {"-warp", "2", huge}, "", &log);
  EXPECT_FALSE(o.autostart);
  EXPECT_EQ(o.startepisode, 1);

  o = RunSetup(sw, {"-complevel", "-" + huge}, "default_compatibility_level 3\n", &log);
  EXPECT_EQ(o.level, 3);
  EXPECT_NE(log.find("G_ReloadDefaults: -complevel -777777777777777... is out of range, ignored\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(RunSetup(sw, {"-complevel", huge}).level, best_compatibility);
}

TEST(StartUpOptions, TurboViewAngleAndOutputSwitches)
{
  std::string sw = Iwad("shareware");
  struct Case {
    std::vector<std::string> args;
    // The percentage in effect after limiting: 200 without a value, 5 raised to 10 and 1000 cut to
    // 400.
    int scale;
  } turbo[] = {{{}, 100}, {{"-turbo"}, 200}, {{"-turbo", "5"}, 10}, {{"-turbo", "1000"}, 400}};
  for (const auto &c : turbo) {
    Outcome o = RunSetup(sw, c.args);
    // Multiplying before dividing matches the integer rounding: at 10 percent, 25 becomes 250 /
    // 100 = 2.
    EXPECT_EQ(o.forwardmove0, 25 * c.scale / 100) << c.scale;
    EXPECT_EQ(o.forwardmove1, 50 * c.scale / 100) << c.scale;
    EXPECT_EQ(o.sidemove0, 24 * c.scale / 100) << c.scale;
    EXPECT_EQ(o.sidemove1, 40 * c.scale / 100) << c.scale;
  }
  struct {
    const char *n;
    unsigned offset;
  } angles[] = {{"2", 0xC0000000u}, {"0", 0u}, {"9", 0x20000000u}};
  for (const auto &a : angles) {
    EXPECT_EQ((unsigned)RunSetup(sw, {"-viewangle", a.n}).viewangleoffset, a.offset) << a.n;
  }

  Outcome o = RunSetup(sw, {"-nomonsters", "-altdeath", "-deathmatch"});
  // The first three flags come from the "-nodraw" and "-nosound" that RunSetup puts into every
  // command line.
  EXPECT_TRUE(o.nodrawers);
  EXPECT_TRUE(o.nosfxparm);
  EXPECT_TRUE(o.nomusicparm);
  EXPECT_TRUE(o.nomonsters);
  // "-altdeath" sets 2 and wins although "-deathmatch" comes after it.
  EXPECT_EQ(o.deathmatch, 2);
}

TEST(StartUpOptions, CompatibilityLevelFromConfigurationAndCommandLine)
{
  std::string sw = Iwad("shareware");
  struct Case {
    std::vector<std::string> args;
    const char *config;
    int level;
  } cases[] = {
    {{}, "", best_compatibility},  // the configured -1 means the best level
    {{}, "default_compatibility_level 11\n", 11},
    {{"-complevel", "3"}, "default_compatibility_level 11\n", 3},
    {{"-complevel", "-1"}, "default_compatibility_level 11\n", best_compatibility},
    {{"-complevel", "-2"}, "default_compatibility_level 11\n", 11},   // ignored
    {{"-complevel", "18"}, "default_compatibility_level 11\n", 11},   // not a level: refused
    {{"-complevel", "0"}, "", vorn_12_compatibility},
    {{"-complevel"}, "default_compatibility_level 9\n", 9},  // no value
  };
  for (const Case &c : cases) {
    Outcome o = RunSetup(sw, c.args, c.config);
    ASSERT_EQ(o.status, 0);
    // The first case has no arguments, so back() has to be guarded.
    EXPECT_EQ(o.level, c.level) << (c.args.empty() ? "" : c.args.back()) << " / " << c.config;
  }
}

}  // namespace
