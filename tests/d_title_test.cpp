// The title loop: the table of steps for every edition, the title page's
// time and music, the network game's title-only loop and the re-release
// edition's page, by the steps themselves; then whole cycles run by the
// engine on main data files of the sample and of each game mode with demos
// of their own, each in a child process after the real start-up; and the
// title frame as the frame composer draws it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d_files.h"
#include "d_loop.h"
#include "d_main.h"
#include "d_title.h"
#include "demowriter.h"
#include "g_demo.h"
#include "g_state.h"
#include "level_support.h"
#include "m_config.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wad_fixtures.h"

namespace {

// The steps of n advances from the start, each as the page it shows
// ("credits" for the credits screen) or the demo it asks for.
std::string Steps(int n)
{
  std::string out;
  D_StartTitle();
  for (int i = 0; i < n; i++) {
    gameaction = ga_nothing;
    D_DoAdvanceDemo();
    if (!out.empty())
      out += " ";
    if (gameaction == ga_playdemo)
      out += defdemoname;
    else
      out += pagename ? pagename : "credits";
  }
  gameaction = ga_nothing;
  return out;
}

struct TitleSteps : ::testing::Test {
  void SetUp() override
  {
    nomusicparm = vtrue;  // the title music needs no lump
    netgame = demoplayback = vfalse;
    qrxedition = 0;
  }
  void TearDown() override
  {
    gamemode = indetermined;
    netgame = vfalse;
    qrxedition = 0;
  }
};

TEST_F(TitleSteps, EachEditionHasItsColumn)
{
  struct Case {
    GameMode_t mode;
    const char *steps;
  } cases[] = {
    {shareware, "TITLEPIC demo1 credits demo2 HELP2 demo3 TITLEPIC demo1 credits"},
    {registered, "TITLEPIC demo1 credits demo2 HELP2 demo3 TITLEPIC demo1 credits"},
    {commercial, "TITLEPIC demo1 credits demo2 CREDIT demo3 demo4 TITLEPIC demo1"},
    {retail, "TITLEPIC demo1 credits demo2 TITLEPIC demo3 CREDIT demo4 TITLEPIC"},
    // A game of no known edition shows the shortest sequence.
    {indetermined, "TITLEPIC demo1 credits demo2 HELP2 demo3 TITLEPIC demo1 credits"},
  };
  for (const Case &c : cases) {
    gamemode = c.mode;
    EXPECT_EQ(Steps(9), c.steps) << c.mode;
  }
}

TEST_F(TitleSteps, TitleTimeAndTheStateEachStepLeaves)
{
  gamemode = commercial;
  players[consoleplayer].playerstate = PST_REBORN;
  paused = 1;
  usergame = vtrue;
  D_StartTitle();
  EXPECT_TRUE(advancedemo);
  D_DoAdvanceDemo();
  EXPECT_EQ(pagetic, 385) << "the second game's title stays 11 seconds";
  EXPECT_EQ(gamestate, GS_DEMOSCREEN);
  EXPECT_EQ(players[consoleplayer].playerstate, PST_LIVE);
  EXPECT_FALSE(paused || usergame || advancedemo);

  gamemode = retail;
  D_StartTitle();
  D_DoAdvanceDemo();
  EXPECT_EQ(pagetic, 170);

  // The page ticker asks for the next step once the time is below 0.
  pagetic = 1;
  D_PageTicker();
  EXPECT_FALSE(advancedemo);
  D_PageTicker();
  EXPECT_TRUE(advancedemo);
}

TEST_F(TitleSteps, NetworkGameShowsOnlyTheTitleAndTheReReleaseItsOwnPage)
{
  gamemode = commercial;
  netgame = vtrue;
  EXPECT_EQ(Steps(4), "TITLEPIC TITLEPIC TITLEPIC TITLEPIC");
  netgame = vfalse;

  qrxedition = 1;
  EXPECT_EQ(Steps(5), "DMENUPIC demo1 credits demo2 CREDIT");
}

// ---------------------------------------------------------------------------
// Whole cycles

std::string g_dir;

// A demo of a few tics of walking on the first map, at a level.
ww_lump_t Demo(const std::string &name, int level, bool episodes)
{
  std::string script = "complevel " + std::to_string(level) + "\nskill 2\n" +
                       (episodes ? "episode 1\n" : "") + "map 1\ntic 25 0 0 0 x30\n";
  ww_lump_t lump;
  lump.name = name;
  std::string err;
  EXPECT_TRUE(DW_Build(script, &lump.data, &err)) << err;
  return lump;
}

// One step of a cycle: the page or demo, and how many tics it was current.
struct TitleRun {
  int status = -1;
  std::string steps;  // "NAME/TICS ..."
  std::string log;
};

// Runs the engine's start-up in a child process, then `tics` tics of the
// main loop on a manual clock, noting each step.
// With `end_game` the game the start-up began is ended at once, as the menu
// ends one.
TitleRun RunTitle(const std::string &iwad, std::vector<std::string> args, int tics,
                  bool end_game = false)
{
  if (g_dir.empty())
    g_dir = MakeTempDir();
  std::string base = g_dir + "/" + std::to_string(getpid()) + "-" + std::to_string(rand());
  args.insert(args.begin(), {"ostrel", "-iwad", iwad, "-nodraw", "-nosound", "-config", base + ".cfg"});

  int fd[2];
  EXPECT_EQ(pipe(fd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    FILE *out = freopen((base + ".log").c_str(), "w", stdout);
    (void)out;
    setenv("VORNWADDIR", OSTREL_BUILD_DIR, 1);
    SetCommandLine(args);
    M_LoadDefaults();
    D_VornMainSetup();
    if (end_game)
      D_StartTitle();
    std::string steps;
    int last = -2, since = 0, lastpagetic = 0;
    std::string current;
    for (int t = 0; t < tics; t++) {
      D_RunHeadless(1);
      since++;
      // A new step, or the same page begun again.
      vboolean restarted = pagetic > lastpagetic;
      lastpagetic = pagetic;
      if (demosequence == last && !restarted)
        continue;
      if (!current.empty())
        steps += current + "/" + std::to_string(since) + " ";
      last = demosequence;
      since = 0;
      current = demoplayback ? defdemoname : pagename ? pagename : "credits";
    }
    fflush(stdout);
    ssize_t n = write(fd[1], steps.data(), steps.size());
    _exit(n == (ssize_t)steps.size() ? 0 : 1);
  }
  close(fd[1]);
  TitleRun r;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof(buf))) > 0)
    r.steps.append(buf, (size_t)n);
  close(fd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.log = ReadFileText(base + ".log");
  return r;
}

// The compatibility levels of the demos the log says were played, in order.
std::vector<std::string> PlayedLevels(const std::string &log)
{
  std::vector<std::string> out;
  const std::string key = "G_DoPlayDemo: playing demo with ";
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    size_t from = at + key.size(), to = log.find(" compatibility\n", from);
    out.push_back(log.substr(from, to - from));
  }
  return out;
}

TEST(TitleCycle, TheSampleCyclesThroughItsFourDemos)
{
  TitleRun r = RunTitle(SampleWadPath(), {}, 3500);
  ASSERT_EQ(r.status, 0) << r.log;
  // Pages hold one tic more than their time: the step after the last tic.
  EXPECT_EQ(r.steps.substr(0, r.steps.find(" demo1/")), "TITLEPIC/386") << r.steps;
  for (const char *step : {" demo1/", " credits/386 demo2/", " CREDIT/386 demo3/", " demo4/",
                           " TITLEPIC/386"})
    EXPECT_NE(r.steps.find(step), std::string::npos) << step << " in " << r.steps;
  std::vector<std::string> levels = PlayedLevels(r.log);
  ASSERT_GE(levels.size(), 4u) << r.log;
  EXPECT_EQ(levels[0], "Current Turvel");
  EXPECT_EQ(levels[1], "Current Turvel");
  EXPECT_EQ(levels[2], "Vorn/Vorn2 v1.9");
  EXPECT_EQ(levels[3], "Current Turvel");
}

TEST(TitleCycle, EachModeFollowsItsColumnAndAMissingDemoReturnsToTheTitle)
{
  if (g_dir.empty())
    g_dir = MakeTempDir();
  struct Case {
    const char *mode;
    std::vector<int> demos;  // the levels of DEMO1.., 0 for none
    const char *steps;
    std::vector<std::string> levels;
  } cases[] = {
    {"shareware", {17, 9, 2}, "TITLEPIC/171 demo1/ credits/386 demo2/ HELP2/386 demo3/ TITLEPIC/171",
     {"Current Turvel", "zell v2.02", "Vorn/Vorn2 v1.9"}},
    {"retail", {17, 9, 2, 3},
     "TITLEPIC/171 demo1/ credits/386 demo2/ TITLEPIC/171 demo3/ CREDIT/386 demo4/ TITLEPIC/171",
     // A demo of the version that level 2 records reads as the edition's own.
     {"Current Turvel", "zell v2.02", "Sovrelle Vorn/Vorn95", "Sovrelle Vorn/Vorn95"}},
    // Without DEMO2 the sequence starts over after the credits: the step
    // that asked for it stays current for the one tic that finds it missing.
    {"commercial", {17, 0}, "TITLEPIC/386 demo1/ credits/386 credits/1 TITLEPIC/386 demo1/",
     {"Current Turvel", "Current Turvel"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<ww_lump_t> demos;
    for (size_t i = 0; i < c.demos.size(); i++)
      if (c.demos[i])
        demos.push_back(Demo("DEMO" + std::to_string(i + 1), c.demos[i], std::string(c.mode) != "commercial"));
    std::string iwad = WriteCensusWad(g_dir, std::string(c.mode) + ".wad", c.mode, demos);
    TitleRun r = RunTitle(iwad, {}, 2200);
    ASSERT_EQ(r.status, 0) << r.log;
    // The demos' own lengths are not the point here.
    std::string steps;
    for (size_t at = 0; at < r.steps.size();) {
      size_t end = r.steps.find(' ', at);
      std::string step = r.steps.substr(at, end - at);
      if (step.compare(0, 4, "demo") == 0)
        step = step.substr(0, step.find('/') + 1);
      steps += (steps.empty() ? "" : " ") + step;
      at = end + 1;
    }
    EXPECT_EQ(steps.substr(0, strlen(c.steps)), c.steps);
    std::vector<std::string> levels = PlayedLevels(r.log);
    levels.resize(std::min(levels.size(), c.levels.size()));
    EXPECT_EQ(levels, c.levels);
  }
}

TEST(TitleCycle, NetworkGameAndReReleaseEdition)
{
  if (g_dir.empty())
    g_dir = MakeTempDir();
  std::string iwad = WriteCensusWad(g_dir, "net.wad", "commercial", {Demo("DEMO1", 17, false)});
  TitleRun r = RunTitle(iwad, {"-solo-net"}, 1000, true);
  ASSERT_EQ(r.status, 0) << r.log;
  EXPECT_EQ(r.steps, "TITLEPIC/386 TITLEPIC/386 ") << "the title page, started again";
  EXPECT_TRUE(PlayedLevels(r.log).empty());

  ww_lump_t pic;
  pic.name = "DMENUPIC";
  pic.data = {0};
  iwad = WriteCensusWad(g_dir, "qrx.wad", "commercial", {pic});
  r = RunTitle(iwad, {}, 400);
  ASSERT_EQ(r.status, 0) << r.log;
  EXPECT_EQ(r.steps.substr(0, 13), "DMENUPIC/386 ");
}

// ---------------------------------------------------------------------------
// The frame

std::vector<uint32_t> Screen(void)
{
  std::vector<uint32_t> out;
  for (int y = 0; y < SCREENHEIGHT; y++) {
    const uint32_t *row = (const uint32_t *)screens[0].data + (size_t)y * screens[0].int_pitch;
    out.insert(out.end(), row, row + SCREENWIDTH);
  }
  return out;
}

TEST(TitleFrame, TheTitlePageIsDrawnOverTheWholeScreen)
{
  RS_SetResolution(640, 400);
  RS_LoadData();
  nomusicparm = vtrue;
  gamemode = commercial;
  D_StartTitle();
  D_DoAdvanceDemo();
  ASSERT_EQ(gamestate, GS_DEMOSCREEN);
  RS_RenderFrame();
  std::vector<uint32_t> frame = Screen();

  // The same picture drawn by hand over a black screen.
  V_FillRect(0, 0, 0, SCREENWIDTH, SCREENHEIGHT, 0);
  V_DrawNumPatch(0, 0, 0, W_GetNumForName("TITLEPIC"), CR_RED, VPT_STRETCH);
  EXPECT_TRUE(frame == Screen());
  // And it is not the credits page.
  D_SetPageName(NULL);
  RS_RenderFrame();
  EXPECT_FALSE(frame == Screen());
}

}  // namespace
