// The menus in the engine's window, on a private X server: Escape over MAP01
// at the largest screen size shows the very frame the headless harness
// draws for the same keys (with either skull); arrow keys, Enter and the
// mouse buttons, arriving as the window's own events, move the cursor and
// choose; F10 and "y" end the engine with status 0.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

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

// The harness's frames after the keys (both skulls), as the window shows them.
std::vector<WindowPicture> HarnessFrames(const std::string &keys)
{
  RS_SetScreenBlocks(11);
  RS_SetResolution(kWidth, kHeight);
  RS_LoadData();
  RS_StartLevel(1);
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
  for (const char *tool : {"xwd", "xdotool"})
    if (!HaveProgram(tool))
      GTEST_SKIP() << tool << " is not installed";
  std::string display = StartXvfb(1024, 768);
  if (display.empty())
    GTEST_SKIP() << "Xvfb is not available";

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

}  // namespace
