// The responder chain behind D_PostEvent and the global hot keys.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "am_map.h"
#include "d_display.h"
#include "d_loop.h"
#include "m_configvars.h"
#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"
#include "game_support.h"
#include "i_input.h"
#include "i_timer.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_main.h"
#include "v_palette.h"

namespace {

struct ChainTest : ::testing::Test {
  static void SetUpTestSuite() { StartDummyVideo(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override
  {
    ResetGameState();
    D_UseManualClock();  // the open menus time their mouse and joystick repeats
    nodrawers = vfalse;
    playeringame[0] = vtrue;
    autorun = 0;
  }
  // The view-size keys leave a size change pending for the next frame; this
  // program never starts the renderer that would carry it out.
  void TearDown() override
  {
    menuactive = 0;
    setsizeneeded = vfalse;
  }

  static void Down(int key) { PostKey(ev_keydown, key); }
  static void Up(int key) { PostKey(ev_keyup, key); }
};

TEST_F(ChainTest, HotKeyStopsTheChainAndItsReleaseGoesOn)
{
  Down(key_autorun);
  EXPECT_EQ(autorun, 1);
  EXPECT_FALSE(G_KeyHeld(key_autorun));  // taken before the game's responder
  gamekeydown[key_autorun] = vtrue;
  Up(key_autorun);  // releases are never taken by the hot keys
  EXPECT_EQ(autorun, 1);
  EXPECT_FALSE(G_KeyHeld(key_autorun));

  Down(key_up);  // no hot key: the game's responder keeps it
  EXPECT_TRUE(G_KeyHeld(key_up));
}

TEST_F(ChainTest, OpenMenuSeesEverythingAlone)
{
  Down(key_help);
  EXPECT_EQ(menuactive, 1);
  Down(key_autorun);
  Down(key_up);
  EXPECT_EQ(autorun, 0);
  EXPECT_FALSE(G_KeyHeld(key_up));
  PostMouse(0, 40, 0);
  EXPECT_EQ(mousex, 0);
}

TEST_F(ChainTest, WithoutDrawingOnlyTheGameResponds)
{
  nodrawers = vtrue;
  Down(key_autorun);
  EXPECT_EQ(autorun, 0);
  EXPECT_TRUE(G_KeyHeld(key_autorun));
}

TEST_F(ChainTest, DemoSkipLetsOnlyUseAndSkipThrough)
{
  doSkip = vtrue;
  Down(key_up);
  Down(key_help);
  EXPECT_FALSE(G_KeyHeld(key_up));
  EXPECT_EQ(menuactive, 0);
  Down(key_use);
  EXPECT_TRUE(G_KeyHeld(key_use));

  demoplayback = singledemo = vtrue;
  Down(key_demo_skip);
  EXPECT_FALSE(doSkip);  // the skip key stops a running skip
}

TEST_F(ChainTest, ScreenshotKeyGoesOn)
{
  Down(key_screenshot);
  EXPECT_TRUE(G_KeyHeld(key_screenshot));
}

TEST_F(ChainTest, GammaCyclesWithMessages)
{
  usegamma = 0;
  std::string seen;
  for (int i = 0; i < 5; i++) {
    testing::internal::CaptureStdout();
    Down(key_gamma);
    std::string out = testing::internal::GetCapturedStdout();
    seen += std::to_string(usegamma) + (out.empty() ? "-" : "m");
  }
  EXPECT_EQ(seen, "1m2m3m4-0m");
  EXPECT_FALSE(G_KeyHeld(key_gamma));
}

TEST_F(ChainTest, SpeedKeysOnlyWhereTheClockMayChange)
{
  speed_step = 0;
  realtic_clock_rate = 100;
  netgame = vtrue;
  Down(key_speed_up);
  EXPECT_EQ(realtic_clock_rate, 100);
  EXPECT_TRUE(G_KeyHeld(key_speed_up));  // not taken: it reached the game

  demoplayback = vtrue;
  Down(key_speed_up);
  EXPECT_EQ(realtic_clock_rate, 150);
  EXPECT_EQ(I_GetTime, I_GetTime_Scaled);
  Down(key_speed_down);
  EXPECT_EQ(realtic_clock_rate, 100);
  Down(key_speed_down);
  EXPECT_EQ(realtic_clock_rate, 90);
  Down(key_speed_default);
  EXPECT_EQ(realtic_clock_rate, 100);
  // The real rate again (a clock that goes on from the tic the scaled one
  // reached, unless that is the real time's).
  EXPECT_TRUE(I_GetTime == I_GetTime_RealTime || I_GetTime_Scale == 1 << 24);
}

TEST_F(ChainTest, AutomapKeepsTheZoomAndHudKeys)
{
  automapmode = am_active;
  screenSize = 5;
  Down(key_zoomin);
  Down(key_hud);
  EXPECT_EQ(screenSize, 5);
  EXPECT_NE(mtof_zoommul, FRACUNIT);  // the automap's own zoom took it
  EXPECT_TRUE(G_KeyHeld(key_hud));

  Up(key_zoomin);
  automapmode = 0;
  Up(key_hud);
  Down(key_zoomout);
  EXPECT_EQ(screenSize, 4);
  hud_displayed = 0;
  Down(key_hud);  // grows the view until the HUD shows
  EXPECT_EQ(screenSize, 8);
  EXPECT_EQ(hud_displayed, 1);
  EXPECT_FALSE(G_KeyHeld(key_hud));
}

TEST_F(ChainTest, WalkCameraCyclesDuringDemoLevelsOnly)
{
  Down(key_walkcamera);
  EXPECT_EQ(walkcamera.type, 0);
  EXPECT_TRUE(G_KeyHeld(key_walkcamera));
  demoplayback = vtrue;
  std::string modes;
  for (int i = 0; i < 3; i++) {
    Down(key_walkcamera);
    modes += std::to_string(walkcamera.type);
  }
  EXPECT_EQ(modes, "120");
}

TEST_F(ChainTest, MouseLookKeyToggles)
{
  movement_mouselook = 0;
  viewpitch = 123;
  Down(key_mlook);
  EXPECT_EQ(movement_mouselook, 1);
  EXPECT_EQ(viewpitch, 0u);
  Down(key_mlook);
  EXPECT_EQ(movement_mouselook, 0);
}

}  // namespace

namespace {

int auto_time;
int AutoClock(void)
{
  return auto_time++;
}

struct DisplayTest : ChainTest {
  void SetUp() override
  {
    ChainTest::SetUp();
    auto_time = N_TicsBuilt();
    I_GetTime = AutoClock;  // every read is a tic later, as under a slow melt
    render_wipescreen = 1;
  }
  void TearDown() override
  {
    netgame = vfalse;
    ChainTest::TearDown();
  }
  // A frame that starts a wipe from the title screen into a level.
  int TicsRunByAWipe()
  {
    gamestate = GS_LEVEL;
    wipegamestate = GS_DEMOSCREEN;
    int before = gametic;
    D_Display();
    EXPECT_EQ(wipegamestate, GS_LEVEL);
    EXPECT_TRUE(I_StartDisplay());  // the frame guard is free again
    I_EndDisplay();
    return gametic - before;
  }
};

TEST_F(DisplayTest, NetworkGameRunsTicsUnderTheWipe)
{
  netgame = vtrue;
  EXPECT_GT(TicsRunByAWipe(), 0);
  netgame = vfalse;
  EXPECT_EQ(TicsRunByAWipe(), 0);  // a local game only redraws the menus
  netgame = vtrue;
  render_wipescreen = 0;
  EXPECT_EQ(TicsRunByAWipe(), 0);
}

}  // namespace

namespace {

// The rest after a frame: a paused game (without the walk camera) and a
// window without the focus rest 5 ms, but a timed demo never does, so that
// its rate measures the machine and not the sleep.
TEST(FrameRest, OnlyWhenNothingNeedsTheFrameSoon)
{
  struct Case {
    bool paused, walkcam, focused, timed;
    int ms;
  } cases[] = {
    {false, false, true, false, 0}, {true, false, true, false, 5}, {true, true, true, false, 0},
    {false, false, false, false, 5}, {false, false, false, true, 0}, {true, false, false, true, 0},
  };
  for (const Case &c : cases) {
    paused = c.paused;
    walkcamera.type = c.walkcam ? 1 : 0;
    window_focused = c.focused;
    timingdemo = c.timed;
    EXPECT_EQ(D_FrameRestMs(), c.ms) << c.paused << c.walkcam << c.focused << c.timed;
  }
  paused = 0;
  walkcamera.type = 0;
  window_focused = vtrue;
  timingdemo = vfalse;
}

}  // namespace
