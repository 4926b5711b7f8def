// The window on a real X server (a private Xvfb): it opens at the configured
// size in the software mode, and a picture of it taken with xwd shows the
// presented frame in the palette colours the gamma table gives.

#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

#include "i_video.h"
#include "m_argv.h"
#include "palettegen.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "video_data.h"
#include "d_files.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "xvfb.h"

// The X and D-Bus client libraries, some loaded and unloaded by SDL at run
// time, keep blocks until exit that leak reports cannot attribute.
extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

TEST(WindowX11, ShowsTheFrameInPaletteColours)
{
  if (!HaveProgram("xwd"))
    GTEST_SKIP() << "xwd is not installed";
  std::string why;
  std::string display = StartXvfb(1024, 768, &why);
  if (display.empty())
    GTEST_SKIP() << "no X server: " << why;
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);

  LoadVideoData(OSTREL_BUILD_DIR "/ostrel.wad");
  static std::vector<std::string> text = {"ostrel"};
  static std::vector<char *> ptrs = {text[0].data()};
  myargc = 1;
  myargv = ptrs.data();
  try_to_reduce_cpu_cache_misses = 0;
  screen_resolution = "512x384";
  usegamma = 3;
  I_PreInitGraphics();
  I_InitScreenResolution();
  I_InitGraphics();
  ASSERT_EQ(V_GetMode(), VID_MODE32);

  // Sixteen bands, one per ramp's brightest colour, over a black frame.
  V_FillRect(0, 0, 0, 512, 384, 0);
  for (int band = 0; band < 16; band++)
    V_FillRect(0, band * 32, 100, 32, 200, (byte)(band * 16));

  WindowPicture pic;
  std::string err;
  bool ok = false;
  for (int attempt = 0; attempt < 20 && !ok; attempt++) {
    I_FinishUpdate();
    SDL_PumpEvents();
    SDL_Delay(50);
    ok = CaptureWindow(display, "Ostrel v0", &pic, &err) && pic.width == 512 &&
         pic.At(48, 150) != 0;
  }
  ASSERT_TRUE(ok) << err << " width " << pic.width << " pixel " << (pic.width ? pic.At(48, 150) : 0);
  EXPECT_EQ(pic.width, 512);
  EXPECT_EQ(pic.height, 384);

  // The Part's formula at full weight: each channel through gamma row 3.
  std::vector<uint8_t> pal = TestPlaypal();
  std::vector<uint8_t> gamma = PG_GammaTables();
  for (int band = 0; band < 16; band++) {
    int c = band * 16;
    uint32_t expect = (uint32_t)gamma[3 * 256 + pal[c * 3]] << 16 |
                      (uint32_t)gamma[3 * 256 + pal[c * 3 + 1]] << 8 |
                      gamma[3 * 256 + pal[c * 3 + 2]];
    EXPECT_EQ(pic.At(band * 32 + 16, 200), expect) << "band " << band;
  }
  EXPECT_EQ(pic.At(5, 5), 0u);
  EXPECT_EQ(pic.At(511, 383), 0u);
}

}  // namespace

namespace {

// The program itself, started on the sample data file the project's tools
// make: under Xvfb its window has the configured size, and every pixel of it
// is a colour of that file's palettes at full brightness through the gamma
// table in use.
TEST(WindowX11, OstrelOpensItsWindow)
{
  if (!HaveProgram("xwd"))
    GTEST_SKIP() << "xwd is not installed";
  std::string why;
  std::string display = StartXvfb(1024, 768, &why);
  if (display.empty())
    GTEST_SKIP() << "no X server: " << why;

  const char *sample = OSTREL_BUILD_DIR "/ostrel-sample.wad";
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/ostrel.cfg", "screen_resolution \"400x300\"\nusegamma 3\n");

  Background run = StartInBackground(
    {OSTREL_BINARY, "-iwad", sample, "-config", dir + "/ostrel.cfg", "-nosound", "-window"},
    {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + dir}, dir);
  WindowPicture pic;
  std::string err;
  bool ok = false;
  for (int i = 0; i < 100 && !ok && StillRunning(&run); i++) {
    usleep(100000);
    ok = CaptureWindow(display, "Ostrel v0", &pic, &err);
  }
  // Ended by a signal while it presents frames, it leaves at once: the
  // signal may have stopped it inside SDL, whose locks it then holds.
  bool ended = EndsOnSignal(&run, SIGTERM, 3000);
  std::string log = StopBackground(&run);
  // The X server is there: a start-up that never reaches its window fails.
  ASSERT_TRUE(ok) << "no window: " << err << "\n" << log;
  EXPECT_TRUE(ended) << log;
  EXPECT_NE(log.find("I_InitGraphics: 400x300"), std::string::npos) << log;
  EXPECT_EQ(pic.width, 400);
  EXPECT_EQ(pic.height, 300);

  // The palettes as the program read them.
  W_ReleaseAllWads();
  D_AddFile(sample, source_iwad);
  W_Init();
  int lump = W_GetNumForName("PLAYPAL");
  const uint8_t *pal = (const uint8_t *)W_CacheLumpNum(lump);
  int count = W_LumpLength(lump) / 768;
  std::vector<uint8_t> gamma = PG_GammaTables();
  std::set<uint32_t> colours;
  for (int p = 0; p < count; p++)
    for (int c = 0; c < 256; c++) {
      const uint8_t *rgb = &pal[p * 768 + c * 3];
      colours.insert((uint32_t)gamma[3 * 256 + rgb[0]] << 16 |
                     (uint32_t)gamma[3 * 256 + rgb[1]] << 8 | gamma[3 * 256 + rgb[2]]);
    }
  int outside = 0;
  for (uint32_t px : pic.pixels)
    outside += !colours.count(px);
  EXPECT_EQ(outside, 0);
  W_ReleaseAllWads();
}

}  // namespace

namespace {

// The OpenGL mode opens an OpenGL window (the renderer itself is not built
// yet) and reports the pixel format SDL gives. It runs in a process of its
// own, since a process opens its window once.
void OpenGLWindowChild(const std::string &display)
{
  StdoutToStderr();
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  LoadVideoData(OSTREL_BUILD_DIR "/ostrel.wad");
  static std::vector<std::string> text = {"ostrel", "-vidmode", "gl"};
  static std::vector<char *> ptrs = {text[0].data(), text[1].data(), text[2].data()};
  myargc = 3;
  myargv = ptrs.data();
  screen_resolution = "400x300";
  I_PreInitGraphics();
  I_InitScreenResolution();
  I_InitGraphics();
  bool ok = V_GetMode() == VID_MODEGL && screen && (screen->flags & SDL_OPENGL) &&
            screen->w == 400 && V_Palette32 == nullptr;
  I_FinishUpdate();
  fflush(stdout);
  exit(ok ? 0 : 1);
}

TEST(WindowX11, OpenGLModeOpensAnOpenGLWindow)
{
  std::string why;
  std::string display = StartXvfb(1024, 768, &why);
  if (display.empty())
    GTEST_SKIP() << "no X server: " << why;
  // A fresh process: one forked from here would share this one's X connection.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OpenGLWindowChild(display), ::testing::ExitedWithCode(0),
              "V_InitMode: using OpenGL video mode.*I_UpdateVideoMode: 0x.*SDL OpenGL "
              "PixelFormat:.*SDL_GL_DOUBLEBUFFER: 1");
}

}  // namespace
