// The software view in the window, on a private X server: the engine started
// on a sample map shows the level (the very frame the headless harness draws
// from the same spot), and a user who walks with the keys sees the view
// change.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "info.h"
#include "level_support.h"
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

// The window sits at the origin of the X screen; the engine draws 640x480
// with the view above a 64-row status bar.
const int kWidth = 640, kHeight = 480, kViewHeight = 480 - 64;

bool CaptureView(const std::string &display, WindowPicture *pic, std::string *err)
{
  return CaptureWindow(display, "Ostrel v0", pic, err) && pic->width == kWidth && pic->height == kHeight;
}

TEST(PlayX11, TheWindowShowsTheLevelAndWalkingChangesIt)
{
  for (const char *tool : {"xwd", "xdotool"})
    if (!HaveProgram(tool))
      GTEST_SKIP() << tool << " is not installed";
  std::string display = StartXvfb(1024, 768);
  if (display.empty())
    GTEST_SKIP() << "Xvfb is not available";

  Background run = StartEngineWindow(OSTREL_BINARY, display, "screenblocks 10\n");

  // The pistol rises for the first half second of the level: the view is
  // compared once two captures in a row agree.
  WindowPicture start, previous;
  std::string err;
  bool ok = false, have_previous = false;
  for (int attempt = 0; attempt < 100 && !ok; attempt++) {
    usleep(100000);
    bool shown = CaptureView(display, &start, &err) && start.At(kWidth / 2, kViewHeight / 2) != 0;
    ok = shown && have_previous && DifferingPixels(previous, start, kViewHeight) == 0;
    have_previous = shown;
    if (shown)
      previous = start;
  }
  ASSERT_TRUE(ok) << err << StopBackground(&run);

  // The same view drawn headless: the player's start, facing east.
  RS_SetScreenBlocks(10);
  RS_SetResolution(kWidth, kHeight);
  RS_LoadData();
  RS_StartLevel(1);
  RS_SetView(128, 128, 0);
  RS_SetWeapon(S_PISTOL, 1, 32);  // raised, and still while the player stands
  RS_Render();
  int differ = 0;
  for (int y = 0; y < kViewHeight; y++)
    for (int x = 0; x < kWidth; x++)
      differ += start.At(x, y) != RS_Pixel(x, y);
  EXPECT_EQ(differ, 0) << "of the view's pixels differ from the harness's frame";

  // Walk forward and turn left.
  std::string window;
  ASSERT_TRUE(Xdotool(display, {"search", "--name", "Ostrel v0"}, &window)) << window;
  window = window.substr(0, window.find('\n'));
  ASSERT_TRUE(Xdotool(display, {"windowfocus", window}));
  ASSERT_TRUE(Xdotool(display, {"keydown", "Up", "sleep", "0.6", "keyup", "Up"}));
  ASSERT_TRUE(Xdotool(display, {"keydown", "Left", "sleep", "0.3", "keyup", "Left"}));

  WindowPicture walked;
  ok = false;
  for (int attempt = 0; attempt < 50 && !ok; attempt++) {
    usleep(100000);
    ok = CaptureView(display, &walked, &err) && DifferingPixels(start, walked, kViewHeight) > kWidth * kViewHeight / 4;
  }
  EXPECT_TRUE(ok) << err << " differing " << DifferingPixels(start, walked, kViewHeight);
  EXPECT_TRUE(StillRunning(&run)) << StopBackground(&run);
  StopBackground(&run);
}

}  // namespace
