// The main loop and the tic runner over injected clocks: 35 tics per second
// by the millisecond counter, catching up after a stall, single-tic mode,
// fast forward, the manual clock, and when a frame is worth drawing.

#include <gtest/gtest.h>

#include "d_display.h"
#include "d_loop.h"
#include "g_game.h"
#include "g_state.h"
#include "game_support.h"
#include "i_input.h"
#include "i_timer.h"
#include "r_fps.h"

namespace {

uint32_t fake_ms;
uint32_t FakeCounter(void) { return fake_ms; }

struct LoopTest : ::testing::Test {
  void SetUp() override
  {
    ResetGameState();
    playeringame[0] = vtrue;
  }
  void TearDown() override { I_MillisecondCounter = FakeCounter; }

  // The real-time clock over the fake counter, lined up with the tics the
  // runner has already accounted for.
  void UseFakeRealTime()
  {
    I_MillisecondCounter = FakeCounter;
    fastdemo = vfalse;
    realtic_clock_rate = 100;
    basetime = -1;
    I_GetTime = I_GetTime_Error;   // a fresh clock, not one going on from the last test's
    I_Init2();
    fake_ms = 1000;
    I_GetTime();
    fake_ms += (uint32_t)((N_TicsBuilt() * 200 + 6) / 7);
    ASSERT_EQ(I_GetTime(), N_TicsBuilt());
  }
};

TEST_F(LoopTest, KeepsThirtyFiveTicsPerSecondByTheClock)
{
  UseFakeRealTime();
  int start = gametic;
  std::vector<int> per_second;
  for (int second = 0; second < 3; second++) {
    int at = gametic;
    for (int pass = 0; pass < 50; pass++) {
      fake_ms += 20;
      D_LoopPass();
    }
    per_second.push_back(gametic - at);
  }
  EXPECT_EQ(gametic - start, 105);
  for (int n : per_second)
    EXPECT_NEAR(n, 35, 1);
}

TEST_F(LoopTest, AStallRunsEveryTicThatFellDue)
{
  UseFakeRealTime();
  int start = gametic;
  EXPECT_FALSE(N_TryRunTics());  // nothing due: the pass only sleeps
  EXPECT_EQ(gametic, start);
  fake_ms += 1000;
  EXPECT_TRUE(N_TryRunTics());
  EXPECT_EQ(gametic - start, 35);
}

// The speed keys after a while of play: the new speed starts from the tic
// reached. Scaling the whole run's clock would run ten seconds of tics at
// once at 150 %, and after slowing to 90 % none for a minute and more.
TEST_F(LoopTest, SpeedKeysChangeTheRateFromNowOn)
{
  speed_step = 0;
  UseFakeRealTime();
  fake_ms += 20000;
  N_TryRunTics();
  const struct {
    int key, rate, tics_a_second;
  } steps[] = {{key_speed_up, 150, 52}, {key_speed_down, 100, 35}, {key_speed_down, 90, 31},
               {key_speed_default, 100, 35}};
  for (const auto &step : steps) {
    nodrawers = vfalse;  // the hot keys are a window's; the passes draw nothing
    PostKey(ev_keydown, step.key);
    PostKey(ev_keyup, step.key);
    nodrawers = vtrue;
    ASSERT_EQ(realtic_clock_rate, step.rate);
    int at = gametic;
    for (int pass = 0; pass < 50; pass++) {
      fake_ms += 20;
      D_LoopPass();
    }
    EXPECT_NEAR(gametic - at, step.tics_a_second, 1) << step.rate;
  }
}

TEST_F(LoopTest, SingleTicModeIgnoresTheClock)
{
  UseFakeRealTime();
  singletics = vtrue;
  int start = gametic;
  for (int i = 0; i < 50; i++)
    D_LoopPass();
  EXPECT_EQ(gametic - start, 50);  // the frozen clock owes nothing

  // The command is not cleared in this mode; the normal runner clears it.
  players[0].cmd.buttons = BT_USE;
  D_LoopPass();
  EXPECT_EQ(players[0].cmd.buttons, BT_USE);
  singletics = vfalse;
  EXPECT_EQ(D_RunHeadless(1), 1);
  EXPECT_EQ(players[0].cmd.buttons, 0);
}

TEST_F(LoopTest, FastDemoClockRunsATicPerPass)
{
  I_GetTime = I_GetTime_FastDemo;
  // The fast clock starts at 0; let it reach the tics already run.
  for (int i = 0; i < 100000 && !N_TryRunTics(); i++) {
  }
  int start = gametic;
  for (int i = 0; i < 20; i++)
    EXPECT_TRUE(N_TryRunTics());
  EXPECT_EQ(gametic - start, 20);
}

TEST_F(LoopTest, FastForwardAddsATicPerPassUntilTheMap)
{
  ffmap = 5;
  gamemap = 1;
  EXPECT_EQ(D_RunHeadless(1), 2);
  EXPECT_EQ(D_RunHeadless(3), 4);
  gamemap = 5;
  EXPECT_EQ(D_RunHeadless(1), 1);
  EXPECT_EQ(ffmap, 0);
}

TEST_F(LoopTest, HeadlessRunsBuildEachTicFromTheInput)
{
  PostKey(ev_keydown, key_up);
  EXPECT_EQ(D_RunHeadless(10), 10);
  EXPECT_EQ(players[0].cmd.forwardmove, forwardmove[autorun]);
  PostKey(ev_keyup, key_up);
  EXPECT_EQ(D_RunHeadless(1), 1);
  EXPECT_EQ(players[0].cmd.forwardmove, 0);
  EXPECT_EQ(D_RunHeadless(0), 0);
}

TEST_F(LoopTest, FramesBetweenTics)
{
  struct Case {
    vboolean drawers, focused;
    int tic, smooth;
    bool wipe_pending;
    bool render;
  } cases[] = {
    {vtrue, vtrue, 10, 1, false, true},   {vfalse, vtrue, 10, 1, false, false},
    {vtrue, vfalse, 10, 1, false, false}, {vtrue, vtrue, 0, 1, false, false},
    {vtrue, vtrue, 10, 0, false, false},  {vtrue, vtrue, 10, 1, true, false},
  };
  for (const Case &c : cases) {
    nodrawers = !c.drawers;
    window_focused = c.focused;
    gametic = c.tic;
    movement_smooth = c.smooth;
    gamestate = GS_LEVEL;
    wipegamestate = c.wipe_pending ? GS_DEMOSCREEN : GS_LEVEL;
    EXPECT_EQ(should_render() != 0, c.render) << c.drawers << c.focused << c.tic << c.smooth << c.wipe_pending;
  }
  movement_smooth = 0;
  window_focused = vtrue;
  nodrawers = vtrue;
}

}  // namespace
