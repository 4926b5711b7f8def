// The view border in the engine's window, on a private X server: at screen
// size 8 the band around the view shows what the headless harness draws
// there, pixel for pixel in the software mode; in the OpenGL mode the same
// flat's colours (its texture filtering may round a colour, nothing more).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "r_drawflush.h"
#include "r_main.h"
#include "render_support.h"
#include "v_patch.h"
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

struct Border {
  std::vector<uint32_t> frame;  // the harness's whole frame
  int x0, y0, x1, y1;           // the view window
  int bar_top;
  bool In(int x, int y) const { return y < bar_top && (x < x0 || x >= x1 || y < y0 || y >= y1); }
};

Border HarnessBorder(void)
{
  RS_SetScreenBlocks(8);
  RS_SetResolution(kWidth, kHeight);
  RS_LoadData();
  RS_StartLevel(1);
  RS_RenderFrame();
  Border b;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
      b.frame.push_back(RS_Pixel(x, y));
  b.x0 = viewwindowx;
  b.y0 = viewwindowy;
  b.x1 = viewwindowx + scaledviewwidth;
  b.y1 = viewwindowy + viewheight;
  b.bar_top = kHeight - ST_SCALED_HEIGHT;
  return b;
}

// Of the band's pixels, how many differ from the harness by more than
// `tolerance` in a channel.
int BandDiffers(const WindowPicture &w, const Border &b, int tolerance)
{
  int differ = 0;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      if (!b.In(x, y))
        continue;
      uint32_t p = w.At(x, y), q = b.frame[(size_t)y * kWidth + x];
      for (int shift = 0; shift <= 16; shift += 8)
        if (abs((int)((p >> shift) & 0xFF) - (int)((q >> shift) & 0xFF)) > tolerance) {
          differ++;
          break;
        }
    }
  return differ;
}

void ExpectTheBand(const std::vector<std::string> &args, const char *mode_line, int tolerance)
{
  std::string why, display = StartWindowTestDisplay(&why);
  if (display.empty())
    GTEST_SKIP() << why;
  const Border b = HarnessBorder();
  ASSERT_GT(b.x0, 0) << "screen size 8 leaves a band at the sides";
  ASSERT_GT(b.y0, 0);
  Background run = StartEngineWindow(OSTREL_BINARY, display, "screenblocks 8\n", args);
  WindowPicture now;
  std::string err;
  int differ = -1;
  for (int attempt = 0; attempt < 300 && differ != 0; attempt++) {
    if (CaptureWindow(display, "Ostrel v0", &now, &err) && now.width == kWidth && now.height == kHeight)
      differ = BandDiffers(now, b, tolerance);
    if (differ != 0)
      usleep(100000);
  }
  std::string out = StopBackground(&run);
  EXPECT_NE(out.find(mode_line), std::string::npos) << out;
  EXPECT_EQ(differ, 0) << err << "\n" << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
}

TEST(BorderX11, TheSoftwareWindowShowsTheHarnessBand)
{
  ExpectTheBand({}, "V_InitMode: using 32 bit video mode", 0);
}

TEST(BorderX11, TheOpenGLWindowShowsTheFlatsColoursAroundTheView)
{
  ExpectTheBand({"-vidmode", "gl"}, "V_InitMode: using OpenGL video mode", 8);
}

}  // namespace
