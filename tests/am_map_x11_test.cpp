// The automap in the engine's window, on a private X server: Tab shows the
// level's lines above the status bar, the very frame the headless harness
// draws after the same view and key; a held "=" zooms in; Tab again gives
// the view back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "am_map.h"
#include "m_configvars.h"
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
// with the automap above a 64-row status bar.
const int kWidth = 640, kHeight = 480, kMapHeight = 480 - 64;

bool Capture(const std::string &display, WindowPicture *pic, std::string *err)
{
  return CaptureWindow(display, "Ostrel v0", pic, err) && pic->width == kWidth && pic->height == kHeight;
}

// Captures until two pictures in a row agree and `ready` holds for them.
template <typename Ready>
bool CaptureSteady(const std::string &display, WindowPicture *pic, std::string *err, Ready ready)
{
  WindowPicture previous;
  bool have_previous = false;
  for (int attempt = 0; attempt < 100; attempt++) {
    usleep(100000);
    bool shown = Capture(display, pic, err) && ready(*pic);
    if (shown && have_previous && DifferingPixels(previous, *pic, kMapHeight) == 0)
      return true;
    have_previous = shown;
    if (shown)
      previous = *pic;
  }
  return false;
}

// Pixels from the centre rightwards to the first that is not the automap's
// background: the nearest line east of the player; -1 for none.
int EastLine(const WindowPicture &pic, uint32_t background)
{
  const int cy = kMapHeight / 2;
  for (int x = kWidth / 2 + 24; x < kWidth; x++)
    if (pic.At(x, cy) != background)
      return x - kWidth / 2;
  return -1;
}

TEST(AutomapX11, TabShowsTheHarnessFrameEqualsZoomsAndTabCloses)
{
  for (const char *tool : {"xwd", "xdotool"})
    if (!HaveProgram(tool))
      GTEST_SKIP() << tool << " is not installed";
  std::string display = StartXvfb(1024, 768);
  if (display.empty())
    GTEST_SKIP() << "Xvfb is not available";

  // The automap's statistics carry the level's clock: left out on both
  // sides.
  Background run = StartEngineWindow(OSTREL_BINARY, display, "screenblocks 10\nmap_level_stat 0\n");

  // The harness's frame: the start's view seen once, then the automap key.
  RS_SetScreenBlocks(10);
  RS_SetResolution(kWidth, kHeight);
  RS_LoadData();
  RS_StartLevel(1);
  map_level_stat = 0;
  RS_Render();
  std::string err;
  ASSERT_TRUE(RS_PostKeys("tab", &err)) << err;
  ASSERT_TRUE(automapmode & am_active);
  RS_RenderFrame();
  const uint32_t background = RS_Pixel(4, kMapHeight / 2);

  WindowPicture view, map, zoomed, closed;
  ASSERT_TRUE(CaptureSteady(display, &view, &err, [](const WindowPicture &p) {
    return p.At(kWidth / 2, kMapHeight / 2) != 0;
  })) << err << StopBackground(&run);

  // The view to come back to is taken again a second later: a loaded
  // machine can stall the engine for longer than the steadiness check's
  // 100 ms, and the first view was once caught with the weapon still rising.
  std::string window;
  ASSERT_TRUE(Xdotool(display, {"search", "--name", "Ostrel v0"}, &window)) << window;
  window = window.substr(0, window.find('\n'));
  ASSERT_TRUE(Xdotool(display, {"windowfocus", window}));
  usleep(1000000);
  ASSERT_TRUE(CaptureSteady(display, &view, &err, [](const WindowPicture &p) {
    return p.At(kWidth / 2, kMapHeight / 2) != 0;
  })) << err << StopBackground(&run);
  ASSERT_TRUE(Xdotool(display, {"key", "Tab"}));
  ASSERT_TRUE(CaptureSteady(display, &map, &err, [&](const WindowPicture &p) {
    return p.At(4, kMapHeight / 2) == background;
  })) << err << StopBackground(&run);
  int differ = 0;
  for (int y = 0; y < kMapHeight; y++)
    for (int x = 0; x < kWidth; x++)
      differ += map.At(x, y) != RS_Pixel(x, y);
  EXPECT_EQ(differ, 0) << "of the automap's pixels differ from the harness's frame";

  // Zooming in moves the east wall away from the player: a few tics of 4 %
  // each keep it in the frame.
  const int east = EastLine(map, background);
  ASSERT_GT(east, 0);
  ASSERT_TRUE(Xdotool(display, {"keydown", "equal", "sleep", "0.15", "keyup", "equal"}));
  ASSERT_TRUE(CaptureSteady(display, &zoomed, &err, [&](const WindowPicture &p) {
    return DifferingPixels(map, p, kMapHeight) > 0;
  })) << err << StopBackground(&run);
  const int zoomed_east = EastLine(zoomed, background);
  EXPECT_GT(zoomed_east, east);

  // The level's animations went on meanwhile: the view comes back as it
  // was once they are at the same step again.
  ASSERT_TRUE(Xdotool(display, {"key", "Tab"}));
  bool same = CaptureSteady(display, &closed, &err, [&](const WindowPicture &p) {
    return p.At(4, kMapHeight / 2) != background && DifferingPixels(view, p, kMapHeight) == 0;
  });
  EXPECT_TRUE(same) << "the view is not back as it was: " << DifferingPixels(view, closed, kMapHeight)
                    << " pixels differ " << err;
  EXPECT_TRUE(StillRunning(&run)) << StopBackground(&run);
  StopBackground(&run);
}

}  // namespace
