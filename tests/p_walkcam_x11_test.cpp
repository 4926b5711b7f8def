// The walk camera in the window, on a private X server: a demo played with
// "-checksum" while the keys switch the camera on and walk it about writes
// the very checksums of the same demo played untouched. While the demo is
// paused the camera still moves, which shows the keys reached it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "demowriter.h"
#include "level_support.h"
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

// Waits for the engine's window and gives it the keyboard.
bool FocusWindow(const std::string &display)
{
  WindowPicture pic;
  std::string err, window;
  bool shown = false;
  for (int attempt = 0; attempt < 100 && !shown; attempt++) {
    usleep(100000);
    shown = CaptureWindow(display, "Ostrel v0", &pic, &err) && pic.width == kWidth;
  }
  return shown && Xdotool(display, {"search", "--name", "Ostrel v0"}, &window) &&
         Xdotool(display, {"windowfocus", "--sync", window.substr(0, window.find('\n'))});
}

Background StartDemo(const std::string &display, const std::string &dir, const std::string &checksums)
{
  return StartInBackground({OSTREL_BINARY, "-iwad", SampleWadPath(), "-config", dir + "/ostrel.cfg", "-nosound",
                            "-window", "-nomouse", "-playdemo", dir + "/d.lmp", "-checksum", checksums},
                           {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + dir}, dir);
}

// Plays the demo to its end; with `walk`, the camera is switched to free
// look and free movement and walked about on the way.
std::string PlayDemo(const std::string &display, const std::string &dir, const std::string &name, bool walk)
{
  const std::string checksums = dir + "/" + name + ".chk";
  Background run = StartDemo(display, dir, checksums);
  if (walk) {
    EXPECT_TRUE(FocusWindow(display));
    EXPECT_TRUE(Xdotool(display, {"key", "KP_0", "sleep", "0.3", "key", "KP_0"}));
    EXPECT_TRUE(Xdotool(display, {"keydown", "w", "keydown", "Left", "sleep", "0.5", "keyup", "Left", "keyup", "w",
                                  "keydown", "Control_L", "keydown", "d", "sleep", "0.4", "keyup", "d", "keyup",
                                  "Control_L", "key", "KP_0"}));
  }
  for (int i = 0; i < 600 && StillRunning(&run); i++)
    usleep(50000);
  std::string log = StopBackground(&run);
  EXPECT_EQ(run.status, 0) << log;
  return ReadFileText(checksums);
}

TEST(WalkCamX11, TheCameraLeavesTheDemosChecksumsAlone)
{
  for (const char *tool : {"xwd", "xdotool"})
    if (!HaveProgram(tool))
      GTEST_SKIP() << tool << " is not installed";
  std::string display = StartXvfb(1024, 768);
  if (display.empty())
    GTEST_SKIP() << "Xvfb is not available";

  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/ostrel.cfg", "screen_resolution \"640x480\"\nuse_fullscreen 0\nuncapped_framerate 0\n"
                                     "movement_mouselook 1\nscreenblocks 10\n");
  // Ten seconds through MAP01: running, turning, firing, using.
  std::vector<uint8_t> demo;
  std::string err;
  ASSERT_TRUE(DW_Build("complevel 17\nmap 1\nskill 2\ntic 50 0 0 0 x40\ntic 25 0 640 1 x60\n"
                       "tic 0 0 0 2\ntic 50 24 -640 0 x80\ntic 50 0 1280 1 x90\ntic -25 0 0 0 x80\n",
                       &demo, &err))
      << err;
  WriteFileText(dir + "/d.lmp", std::string(demo.begin(), demo.end()));

  const std::string plain = PlayDemo(display, dir, "plain", false);
  const std::string walked = PlayDemo(display, dir, "walked", true);
  ASSERT_FALSE(plain.empty());
  EXPECT_GT(SplitLines(plain).size(), 350u);
  EXPECT_TRUE(plain == walked) << "the checksums differ";

  // The keys do reach the camera: with the demo paused the world stands
  // still, and walking the camera changes the view.
  Background run = StartDemo(display, dir, dir + "/paused.chk");
  ASSERT_TRUE(FocusWindow(display));
  WindowPicture still, moved;
  ASSERT_TRUE(Xdotool(display, {"key", "KP_0", "sleep", "0.2", "key", "KP_0", "key", "Pause", "sleep", "0.3"}));
  ASSERT_TRUE(CaptureWindow(display, "Ostrel v0", &still, &err)) << err;
  ASSERT_TRUE(Xdotool(display, {"keydown", "Left", "sleep", "0.5", "keyup", "Left", "sleep", "0.3"}));
  ASSERT_TRUE(CaptureWindow(display, "Ostrel v0", &moved, &err)) << err;
  ASSERT_EQ(still.width, kWidth);
  ASSERT_EQ(moved.width, kWidth);
  EXPECT_GT(DifferingPixels(still, moved, kHeight), kWidth * kHeight / 20) << "the camera did not turn";
  StopBackground(&run);
}

}  // namespace
