// The menus in the engine's window, on a private X server: Escape over MAP01
// at the largest screen size shows the very frame the headless harness
// draws for the same keys (with either skull); arrow keys, Enter and the
// mouse buttons, arriving as the window's own events, move the cursor and
// choose; F10 and "y" end the engine with status 0. An engine recording a
// demo (with -record) refuses a new game, the load page at an old level and
// the quick load, and quitting finishes its demo.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo_support.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"
#include "info.h"
#include "level_support.h"
#include "m_menu.h"
#include "render_support.h"
#include "test_support.h"
#include "xvfb.h"

// The X and D-Bus client libraries keep blocks until exit that leak reports
// cannot attribute.
extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

const int kWidth = 640, kHeight = 480;

// The harness's frames after the keys (both skulls), as the window shows them;
// at a compatibility level (-1: the default) and recording when asked.
std::vector<WindowPicture> HarnessFrames(const std::string &keys, int level = -1, bool recording = false)
{
  RS_SetScreenBlocks(11);
  RS_SetResolution(kWidth, kHeight);
  RS_LoadData();
  if (level >= 0)
    compatibility_level = level;
  RS_StartLevel(1);
  // Recording for real: the tics' commands go to a file of their own.
  demorecording = recording;
  FILE *demo = recording ? tmpfile() : nullptr;
  if (recording)
    demofp = demo;
  {
    TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
    M_Init();  // every step replays its keys from the start
  }
  RS_RunTics(1);
  RS_SetWeapon(S_PISTOL, 1, 32);  // the engine's pistol, raised and ready
  std::string err;
  EXPECT_TRUE(RS_PostKeys(keys, &err)) << err;
  std::vector<WindowPicture> frames;
  for (int skull = 0; skull < 2; skull++) {
    RS_RunTics(skull ? 10 : 0);
    RS_RenderFrame();
    WindowPicture p;
    p.width = kWidth;
    p.height = kHeight;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        p.pixels.push_back(RS_Pixel(x, y));
    frames.push_back(p);
  }
  demorecording = vfalse;
  if (demo) {
    demofp = nullptr;
    fclose(demo);
  }
  return frames;
}

// Waits up to `seconds` for the window to show one of the frames.
bool ShowsOneOf(const std::string &display, const std::vector<WindowPicture> &frames, std::string *err,
                int seconds = 5)
{
  WindowPicture now;
  for (int attempt = 0; attempt < seconds * 10; attempt++) {
    err->clear();
    if (CaptureWindow(display, "Ostrel v0", &now, err) && now.width == kWidth && now.height == kHeight)
      for (const WindowPicture &f : frames)
        if (f.pixels == now.pixels)
          return true;
    usleep(100000);
  }
  if (err->empty()) {
    int differ = 0;
    for (size_t i = 0; i < now.pixels.size() && i < frames[0].pixels.size(); i++)
      differ += now.pixels[i] != frames[0].pixels[i];
    *err = "the window shows none of the harness's frames (" + std::to_string(differ) + " pixels differ)";
  }
  return false;
}

TEST(MenuX11, KeysAndButtonsDriveTheMenusAndQuitEndsTheEngine)
{
  std::string why, display = StartWindowTestDisplay(&why);
  if (display.empty())
    GTEST_SKIP() << why;

  Background run = StartEngineWindow(OSTREL_BINARY, display, "screenblocks 11\nuse_mouse 1\n");

  std::string err;
  // The level is up once the window shows the view at the player's start.
  ASSERT_TRUE(ShowsOneOf(display, HarnessFrames(""), &err, 30)) << err << StopBackground(&run);
  std::string window;
  ASSERT_TRUE(Xdotool(display, {"search", "--name", "Ostrel v0"}, &window)) << window;
  window = window.substr(0, window.find('\n'));
  ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", window}));
  ASSERT_TRUE(Xdotool(display, {"mousemove", "--window", window, "320", "240"}));

  // Keys are held a moment: a press released within a few milliseconds can
  // leave the platform's key repeat running.
  struct Step {
    std::vector<std::string> action;  // xdotool arguments
    const char *keys;                 // the same in the harness, from the start
  } steps[] = {
    {{"keydown", "Escape", "sleep", "0.1", "keyup", "Escape"}, "escape"},
    {{"keydown", "Down", "sleep", "0.1", "keyup", "Down"}, "escape,down"},
    {{"keydown", "Return", "sleep", "0.1", "keyup", "Return"}, "escape,down,return"},
    // The middle button goes back a page, the left one chooses.
    {{"click", "2"}, "escape,down,return,backspace"},
    {{"click", "1"}, "escape,down,return,backspace,return"},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.keys);
    std::vector<std::string> args = s.action;
    ASSERT_TRUE(Xdotool(display, args));
    EXPECT_TRUE(ShowsOneOf(display, HarnessFrames(s.keys), &err)) << err;
    usleep(600000);  // the mouse's repeat delay is 15 tics
  }

  // Close the menus, ask to quit, say yes.
  ASSERT_TRUE(Xdotool(display, {"keydown", "Escape", "sleep", "0.1", "keyup", "Escape", "sleep", "0.3", "keydown",
                                 "F10", "sleep", "0.1", "keyup", "F10", "sleep", "0.3", "keydown", "y", "sleep",
                                 "0.1", "keyup", "y"}));
  for (int i = 0; i < 100 && StillRunning(&run); i++)
    usleep(50000);
  std::string out = StopBackground(&run);
  EXPECT_EQ(run.status, 0) << out;
}

TEST(MenuX11, ARecordingEngineRefusesNewGameLoadAndQuickLoad)
{
  std::string why, display = StartWindowTestDisplay(&why);
  if (display.empty())
    GTEST_SKIP() << why;

  // At level 3 the load page is refused too, beside new game and quick load.
  std::string dir;
  Background run = StartEngineWindow(OSTREL_BINARY, display, "screenblocks 11\n",
                                     {"-complevel", "3", "-record", "r"}, &dir);
  std::string err;
  ASSERT_TRUE(ShowsOneOf(display, HarnessFrames("", 3, true), &err, 30)) << err << StopBackground(&run);
  std::string window;
  ASSERT_TRUE(Xdotool(display, {"search", "--name", "Ostrel v0"}, &window)) << window;
  window = window.substr(0, window.find('\n'));
  ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", window}));

  auto press = [](const char *key) {
    return std::vector<std::string>{"keydown", key, "sleep", "0.1", "keyup", key, "sleep", "0.2"};
  };
  auto presses = [&](std::vector<const char *> keys) {
    std::vector<std::string> args;
    for (const char *k : keys)
      for (const std::string &a : press(k))
        args.push_back(a);
    return args;
  };
  struct Step {
    std::vector<const char *> keys;  // X key names
    const char *harness;             // the same in the harness, from the start
    const char *message;             // the harness's refusal
  } steps[] = {
      {{"Escape", "Return"}, "escape,return",
       "you can't start a new game\nwhile recording a demo!\n\npress a key."},
      // An answer closes the menus.
      {{"n", "Escape", "Down", "Down", "Return"}, "escape,return,n,escape,down,down,return",
       "you can't load a game\nwhile recording an old demo!\n\npress a key."},
      {{"n", "F9"}, "escape,return,n,escape,down,down,return,n,f9",
       "you can't quickload\nwhile recording a demo!\n\npress a key."},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.harness);
    ASSERT_TRUE(Xdotool(display, presses(s.keys)));
    std::vector<WindowPicture> frames = HarnessFrames(s.harness, 3, true);
    EXPECT_TRUE(messageToPrint);
    EXPECT_STREQ(messageString, s.message);
    EXPECT_TRUE(ShowsOneOf(display, frames, &err)) << err;
  }

  // Quitting finishes the demo: the level-3 header, then the marker.
  ASSERT_TRUE(Xdotool(display, presses({"n", "F10", "y"})));
  for (int i = 0; i < 100 && StillRunning(&run); i++)
    usleep(50000);
  std::string out = StopBackground(&run);
  EXPECT_EQ(run.status, 0) << out;
  std::vector<uint8_t> demo = ReadBytes(dir + "/r.lmp");
  ASSERT_GE(demo.size(), 14u) << out;
  EXPECT_EQ(demo[0], 109);
  EXPECT_EQ((std::find(demo.begin() + 13, demo.end(), DEMOMARKER) - demo.begin() - 13) % 4, 0);
}

}  // namespace
