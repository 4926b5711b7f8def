// Screenshots and frame grabbing in the two OpenGL modes, in a window on a
// private X server: a screenshot is a window-sized PNG with a tIME chunk
// that equals the read-back of the presented frame, top row first; the
// grabbed frame has the same bytes; an unwritable path gives -1; and the
// engine's "-autoshot" writes its picture in both modes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "i_sshot.h"
#include "level_support.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "xvfb.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

bool HasChunk(const std::string &path, const char *type)
{
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(type) != std::string::npos;
}

struct Mode {
  const char *name;
  RS_VideoMode mode;
};

class OpenGLShots : public ::testing::TestWithParam<Mode> {};

TEST_P(OpenGLShots, ScreenshotAndGrabAreTheReadBack)
{
  RS_SetResolution(640, 400);
  RS_LoadData();
  std::string why;
  if (!RS_SetVideoMode(GetParam().mode, &why))
    GTEST_SKIP() << why;
  RS_StartLevel(1);
  RS_SetView(256, 256, 225);
  RS_Render();
  // A band over the top rows, drawn in the frame's own mode (twice through
  // the software surface, whose frame shows one presentation late).
  for (int i = 0; i < (GetParam().mode == RS_MODE_SURFACE ? 2 : 1); i++) {
    V_FillRect(0, 0, 0, 640, 3, 176);
    RS_PresentAndRead();
  }
  const byte *band = V_GetPlaypal() + 176 * 3;
  const uint32_t band_pixel = (uint32_t)band[0] << 16 | band[1] << 8 | band[2];
  ASSERT_EQ(RS_Pixel(0, 0), band_pixel);
  ASSERT_NE(RS_Pixel(0, 399), band_pixel);

  const std::string dir = MakeTempDir();
  const std::string path = dir + "/shot.png";
  ASSERT_EQ(I_ScreenShot(path.c_str()), 0);
  int w = 0, h = 0;
  std::vector<uint32_t> png;
  ASSERT_TRUE(RS_ReadPNG(path, &w, &h, &png));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  EXPECT_TRUE(HasChunk(path, "tIME"));
  int differ = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      differ += png[(size_t)y * w + x] != RS_Pixel(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(png[0], band_pixel);  // top row first

  const byte *grab = I_GrabScreen();
  ASSERT_NE(grab, nullptr);
  differ = 0;
  for (int i = 0; i < w * h; i++)
    differ += ((uint32_t)grab[3 * i] << 16 | (uint32_t)grab[3 * i + 1] << 8 | grab[3 * i + 2]) != png[i];
  EXPECT_EQ(differ, 0);

  EXPECT_EQ(I_ScreenShot((dir + "/no/such/folder/shot.png").c_str()), -1);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenGLShots,
                         ::testing::Values(Mode{"gl", RS_MODE_GL}, Mode{"surface", RS_MODE_SURFACE}),
                         [](const ::testing::TestParamInfo<Mode> &info) { return std::string(info.param.name); });

TEST(OpenGLAutoshot, EngineWritesItsPicture)
{
  const std::string &display = RS_Display();
  if (display.empty())
    GTEST_SKIP() << "no OpenGL context: no private X server (Xvfb) could be started";
  const std::vector<std::vector<std::string>> modes = {{"-vidmode", "gl"}, {"-vidmode", "32"}};
  const std::vector<std::string> settings = {"", "use_gl_surface 1\n"};
  for (size_t m = 0; m < modes.size(); m++) {
    std::string dir;
    const std::string shot = "autoshot.png";
    std::vector<std::string> args = modes[m];
    args.insert(args.end(), {"-autoshot", "20", shot});
    Background b = StartEngineWindow(OSTREL_BINARY, display, settings[m], args, &dir);
    bool written = false;
    for (int i = 0; i < 200 && !written && StillRunning(&b); i++) {
      usleep(50000);
      written = access((dir + "/" + shot).c_str(), R_OK) == 0 && HasChunk(dir + "/" + shot, "IEND");
    }
    std::string out = StopBackground(&b);
    ASSERT_TRUE(written) << modes[m][1] << settings[m] << "\n" << out;
    int w = 0, h = 0;
    std::vector<uint32_t> png;
    ASSERT_TRUE(RS_ReadPNG(dir + "/" + shot, &w, &h, &png)) << out;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_TRUE(HasChunk(dir + "/" + shot, "tIME"));
  }
}

}  // namespace
