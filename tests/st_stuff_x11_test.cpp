// The status bar and the intermission in the engine's window, on a private
// X server: on a fixture map the bar shows what the headless harness draws
// (all but the face, which looks about at random); use pressed at the map's
// exit switch brings the intermission, further presses go on to the next
// map, whose own switch ends it too, as the level statistics file shows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "render_support.h"
#include "test_support.h"
#include "v_patch.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "xvfb.h"

// The X and D-Bus client libraries keep blocks until exit that leak reports
// cannot attribute.
extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

const int kWidth = 640, kHeight = 480;

// A room with the player facing its exit switch, within reach of use.
const char *const kSwitchRoom =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 256,256\n"
    "line 256,256 256,0 special=11 front.mid=SW1EXIT\n"
    "thing 1 200,128 angle=0\n";

struct Frames {
  std::vector<uint32_t> bar;         // the harness's frame at the level's start
  std::vector<uint32_t> background;  // the intermission's background
  int bar_top, face_left, face_right;
};

std::vector<uint32_t> Pixels(void)
{
  std::vector<uint32_t> px;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
      px.push_back(RS_Pixel(x, y));
  return px;
}

Frames HarnessFrames(const std::string &wad)
{
  RS_SetScreenBlocks(10);
  RS_SetResolution(kWidth, kHeight);
  RS_LoadData({wad});
  RS_StartLevel(1);
  RS_RenderFrame();
  Frames f;
  f.bar = Pixels();
  f.bar_top = kHeight - ST_SCALED_HEIGHT;
  // The face, 24 units wide from 143, and a margin.
  f.face_left = 143 * kWidth / 320 - 4;
  f.face_right = 167 * kWidth / 320 + 4;
  V_FillBorder(-1, 0);
  V_DrawNumPatch(0, 0, 0, W_GetNumForName("INTERPIC"), CR_RED, VPT_STRETCH);
  f.background = Pixels();
  return f;
}

bool BarShown(const WindowPicture &w, const Frames &f)
{
  for (int y = f.bar_top; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
      if ((x < f.face_left || x >= f.face_right) && w.At(x, y) != f.bar[(size_t)y * kWidth + x])
        return false;
  return true;
}

// A corner of the intermission's background that no text covers.
bool IntermissionShown(const WindowPicture &w, const Frames &f)
{
  for (int y = 80; y < 130; y++)
    for (int x = 0; x < 80; x++)
      if (w.At(x, y) != f.background[(size_t)y * kWidth + x])
        return false;
  return true;
}

// Waits up to `seconds` for the window to pass the check.
template <typename Check>
bool WaitFor(const std::string &display, Check check, int seconds = 10)
{
  WindowPicture now;
  std::string err;
  for (int attempt = 0; attempt < seconds * 10; attempt++) {
    if (CaptureWindow(display, "Ostrel v0", &now, &err) && now.width == kWidth && now.height == kHeight &&
        check(now))
      return true;
    usleep(100000);
  }
  return false;
}

void PressUse(const std::string &display)
{
  Xdotool(display, {"keydown", "space", "sleep", "0.15", "keyup", "space", "sleep", "0.15"});
}

TEST(StatusBarX11, TheBarAndTheIntermissionInTheWindow)
{
  std::string why, display = StartWindowTestDisplay(&why);
  if (display.empty())
    GTEST_SKIP() << why;

  const std::string wad = RS_WriteFixtureWad({{"MAP01", kSwitchRoom}, {"MAP02", kSwitchRoom}});
  const Frames f = HarnessFrames(wad);
  std::string dir;
  Background run = StartEngineWindow(OSTREL_BINARY, display, "screenblocks 10\n", {"-file", wad, "-levelstat"},
                                     &dir);
  auto bar = [&](const WindowPicture &w) { return BarShown(w, f) && !IntermissionShown(w, f); };
  auto intermission = [&](const WindowPicture &w) { return IntermissionShown(w, f); };
  ASSERT_TRUE(WaitFor(display, bar, 30)) << StopBackground(&run);

  std::string window;
  ASSERT_TRUE(Xdotool(display, {"search", "--name", "Ostrel v0"}, &window)) << window;
  window = window.substr(0, window.find('\n'));
  ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", window}));

  // The switch ends the level: the intermission stays until a press.
  PressUse(display);
  ASSERT_TRUE(WaitFor(display, intermission)) << StopBackground(&run);
  sleep(1);
  EXPECT_TRUE(WaitFor(display, intermission, 1));
  // One press finishes the counters, the next goes on to MAP02.
  PressUse(display);
  PressUse(display);
  ASSERT_TRUE(WaitFor(display, bar)) << StopBackground(&run);
  PressUse(display);
  ASSERT_TRUE(WaitFor(display, intermission)) << StopBackground(&run);

  std::string out = StopBackground(&run);
  const std::string stats = ReadFileText(dir + "/levelstat.txt");
  EXPECT_EQ(stats.find("MAP01 - "), 0u) << stats << out;
  EXPECT_NE(stats.find("\r\nMAP02 - "), std::string::npos) << stats;
}

}  // namespace
