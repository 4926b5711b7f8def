// The end text screen on a private X server: the engine started with
// "showenvorn" on and ended with left Alt+F4 shows an add-on's page in an
// 80x25 text window, whose picture is the page drawn here from the glyphs and
// the sixteen colours; a key then ends the program with status 0. A
// termination request ends it without the page.

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <fstream>

#include <string>
#include <vector>

#include "endpage.h"
#include "level_support.h"
#include "test_support.h"
#include "txt_main.h"
#include "wad_fixtures.h"
#include "xvfb.h"

// The X and D-Bus client libraries keep blocks until exit that leak reports
// cannot attribute.
extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

void Xdotool(const std::string &display, const std::vector<std::string> &args)
{
  std::vector<std::string> argv = {"/usr/bin/env", "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r = RunProgram(argv, {"DISPLAY=" + display});
  ASSERT_EQ(r.status, 0) << r.out;
}

// The window of that title once it has the size asked for. A loaded machine
// can take many seconds over the start-up behind it.
bool WaitForWindow(const std::string &display, int w, int h, WindowPicture *pic, std::string *err, int tries = 300)
{
  for (int attempt = 0; attempt < tries; attempt++) {
    if (CaptureWindow(display, "Ostrel v0", pic, err) && pic->width == w && pic->height == h)
      return true;
    usleep(100000);
  }
  return false;
}

// The page as the text screen draws it: each cell's glyph in its colours.
uint32_t PagePixel(const std::vector<uint8_t> &page, int x, int y)
{
  int cx = x / 8, cy = y / 16;
  uint8_t ch = page[(size_t)(cy * 80 + cx) * 2], attr = page[(size_t)(cy * 80 + cx) * 2 + 1];
  bool set = main_font.data[ch * 16 + y % 16] & (0x80 >> (x % 8));
  const uint8_t *c = ega_colors[set ? attr & 0x0F : (attr >> 4) & 0x07];
  return (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
}

struct EndScreenX11 : ::testing::Test {
  std::string display, dir;
  void SetUp() override
  {
    for (const char *tool : {"xwd", "xdotool"})
      if (!HaveProgram(tool))
        GTEST_SKIP() << tool << " is not installed";
    display = StartXvfb(1024, 768);
    if (display.empty())
      GTEST_SKIP() << "Xvfb is not available";
    dir = MakeTempDir();
    WriteFileText(dir + "/ostrel.cfg", "screen_resolution \"640x480\"\nuse_fullscreen 0\nshowenvorn 1\n");
  }
  Background Start(const std::vector<std::string> &extra)
  {
    std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-config", dir + "/ostrel.cfg",
                                     "-nosound", "-window"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return StartInBackground(argv, {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + dir}, dir);
  }
  std::string Window()
  {
    RunResult r = RunProgram({"/usr/bin/env", "xdotool", "search", "--name", "Ostrel v0"}, {"DISPLAY=" + display});
    return r.status == 0 ? r.out.substr(0, r.out.find('\n')) : "";
  }
};

TEST_F(EndScreenX11, ACleanExitShowsThePageUntilAKey)
{
  const std::vector<uint8_t> page = EP_SamplePage(false);
  ww_wad_t addon;
  WW_Init(&addon, "PWAD");
  WW_AddLump(&addon, "ENDZELL", page);
  std::string pwad = WriteWad(dir + "/page.wad", addon);
  Background run = Start({"-file", pwad});

  WindowPicture pic;
  std::string err;
  ASSERT_TRUE(WaitForWindow(display, 640, 480, &pic, &err)) << err << StopBackground(&run);
  std::string window = Window();
  ASSERT_FALSE(window.empty());
  Xdotool(display, {"windowfocus", "--sync", window});
  Xdotool(display, {"key", "alt+F4"});

  // The window may show before its first picture.
  int differ = -1;
  for (int attempt = 0; attempt < 50 && differ != 0; attempt++) {
    ASSERT_TRUE(WaitForWindow(display, 640, 400, &pic, &err)) << err << StopBackground(&run);
    differ = 0;
    for (int y = 0; y < 400; y++)
      for (int x = 0; x < 640; x++)
        differ += pic.At(x, y) != PagePixel(page, x, y);
    if (differ)
      usleep(100000);
  }
  EXPECT_EQ(differ, 0) << "pixels of the text window differ from the page";
  EXPECT_TRUE(StillRunning(&run)) << "the page did not wait for a key";

  window = Window();
  ASSERT_FALSE(window.empty());
  Xdotool(display, {"windowfocus", "--sync", window});
  Xdotool(display, {"key", "space"});
  for (int i = 0; i < 100 && StillRunning(&run); i++)
    usleep(50000);
  std::string log = StopBackground(&run);
  EXPECT_EQ(run.status, 0) << log;
}

// The page shown after a clean exit, then a termination request: the page
// stops waiting for its key and the exit goes on.
TEST_F(EndScreenX11, ATerminationRequestAtThePageEndsTheWait)
{
  Background run = Start({});
  WindowPicture pic;
  std::string err;
  ASSERT_TRUE(WaitForWindow(display, 640, 480, &pic, &err)) << err << StopBackground(&run);
  std::string window = Window();
  ASSERT_FALSE(window.empty());
  Xdotool(display, {"windowfocus", "--sync", window});
  Xdotool(display, {"key", "alt+F4"});
  ASSERT_TRUE(WaitForWindow(display, 640, 400, &pic, &err)) << err << StopBackground(&run);
  EXPECT_TRUE(EndsOnSignal(&run, SIGTERM, 5000));
  StopBackground(&run);
}

TEST_F(EndScreenX11, ATerminationRequestEndsWithoutThePage)
{
  Background run = Start({});
  WindowPicture pic;
  std::string err;
  ASSERT_TRUE(WaitForWindow(display, 640, 480, &pic, &err)) << err << StopBackground(&run);
  EXPECT_TRUE(EndsOnSignal(&run, SIGTERM, 5000));
  std::string log = StopBackground(&run);
  EXPECT_NE(log.find("Exiting on signal 15"), std::string::npos) << log;
}

// The X server going away under a running engine: the X library ends the
// process from inside a call. The exit handlers leave the dead display alone
// (the library's own shut-down once spun for ever on it), and what a
// termination request would keep is kept: the demo being recorded is
// finished.
TEST_F(EndScreenX11, ALostDisplayEndsTheProcessAndKeepsTheDemo)
{
  Background run = Start({"-record", dir + "/lost"});
  WindowPicture pic;
  std::string err;
  ASSERT_TRUE(WaitForWindow(display, 640, 480, &pic, &err)) << err << StopBackground(&run);
  usleep(500000);  // some tics into the recording

  long server = 0;
  std::ifstream("/tmp/.X" + display.substr(1) + "-lock") >> server;
  ASSERT_GT(server, 0);
  kill((pid_t)server, SIGKILL);

  for (int i = 0; i < 600 && StillRunning(&run); i++)
    usleep(50000);
  bool ended = !StillRunning(&run);
  std::string log = StopBackground(&run);
  ASSERT_TRUE(ended) << "the engine outlived its display by 30 s\n" << log;
  EXPECT_NE(run.status, 0) << log;
  EXPECT_NE(log.find("lost display"), std::string::npos) << log;

  RunResult play = RunProgram({OSTREL_BINARY, "-iwad", SampleWadPath(), "-config", dir + "/ostrel.cfg", "-nodraw",
                               "-nosound", "-timedemo", dir + "/lost.lmp"},
                              {"HOME=" + dir}, dir);
  EXPECT_EQ(play.status, 0) << play.out;
  EXPECT_EQ(play.out.find("missing DEMOMARKER"), std::string::npos) << "the recording was not finished\n" << play.out;
  EXPECT_NE(play.out.find("Timed "), std::string::npos) << play.out;
}

}  // namespace
