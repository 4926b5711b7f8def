// The setup screens in the engine's window on a private X server: keys
// typed with xdotool choose the next resolution on the general screen (the
// window takes the new size) and a crosshair on the status bar screen; the
// window shows the golden frame of that page, and the configuration saved
// at the exit holds both settings.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "g_game.h"
#include "g_state.h"
#include "game_support.h"
#include "hu_stuff.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "m_setup.h"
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

// The resolution after 640x480 in the list Xvfb's screen of 1280x1024 gives.
const int kWidth = 720, kHeight = 480;

void Press(int key)
{
  PostKey(ev_keydown, key);
  PostKey(ev_keyup, key);
}

// The status bar screen's second page with the crosshair chosen and the
// cursor on its row, at the window's new size, with either skull.
const char *const kGolden[2] = {"setup_x11_crosshair", "setup_x11_crosshair_blink"};
const char *const kGoldenMD5[2] = {"9014900db9e024eb96022c2da6e9c48e", "378460c4aae12c2946167307ad3838b1"};

void DrawCrosshairPage(int skull)
{
  RS_SetScreenBlocks(11);
  RS_SetResolution(kWidth, kHeight);
  RS_LoadData();
  RS_StartLevel(1);
  {
    TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
    M_Init();
  }
  RS_RunTics(1);
  int saved = hudadd_crosshair;
  hudadd_crosshair = 1;
  nodrawers = vfalse;
  MainDef.lastOn = OptionsDef.lastOn = SetupDef.lastOn = 0;
  std::string err;
  EXPECT_TRUE(RS_PostKeys("escape,down,return,down,return,down,down,down,return,right", &err)) << err;
  for (int i = 0; i < 6; i++)
    Press(key_menu_down);
  whichSkull = (short)skull;
  RS_RenderFrame();
  hudadd_crosshair = saved;
  Press(key_menu_escape);
  M_ClearMenus();
}

TEST(SetupX11, TheGoldenFramesOfTheCrosshairPage)
{
  for (int skull = 0; skull < 2; skull++) {
    DrawCrosshairPage(skull);
    RS_ExpectGolden(kGolden[skull], kGoldenMD5[skull]);
  }
}

// Waits up to `seconds` for the window to show one of the pictures.
bool ShowsOneOf(const std::string &display, const std::vector<WindowPicture> &frames, std::string *err,
                int seconds = 10)
{
  WindowPicture now;
  for (int attempt = 0; attempt < seconds * 10; attempt++) {
    err->clear();
    if (CaptureWindow(display, "Ostrel v0", &now, err))
      for (const WindowPicture &f : frames)
        if (f.width == now.width && f.height == now.height && f.pixels == now.pixels)
          return true;
    usleep(100000);
  }
  if (err->empty())
    *err = "the window (" + std::to_string(now.width) + "x" + std::to_string(now.height) +
           ") shows none of the golden frames";
  return false;
}

// The value a configuration file gives a setting.
std::string Setting(const std::string &file, const std::string &name)
{
  for (const std::string &line : SplitLines(file))
    if (line.compare(0, name.size() + 1, name + " ") == 0)
      return line.substr(line.find_first_not_of(' ', name.size()));
  return "";
}

bool Keys(const std::string &display, const std::vector<std::string> &names)
{
  for (const std::string &k : names) {
    if (!Xdotool(display, {"keydown", k, "sleep", "0.1", "keyup", k, "sleep", "0.15"}))
      return false;
  }
  return true;
}

TEST(SetupX11, KeysChangeTheResolutionAndTheCrosshairAndTheFileKeepsThem)
{
  for (const char *tool : {"xwd", "xdotool"})
    if (!HaveProgram(tool))
      GTEST_SKIP() << tool << " is not installed";
  std::string display = StartXvfb(1280, 1024);
  if (display.empty())
    GTEST_SKIP() << "Xvfb is not available";

  std::vector<WindowPicture> golden;
  for (int skull = 0; skull < 2; skull++) {
    WindowPicture p;
    ASSERT_TRUE(RS_ReadPNG(std::string(OSTREL_SOURCE_DIR) + "/tests/golden/" + kGolden[skull] + ".png", &p.width,
                           &p.height, &p.pixels));
    golden.push_back(p);
  }

  std::string dir;
  Background run = StartEngineWindow(OSTREL_BINARY, display, "screenblocks 11\nuse_mouse 0\n", {}, &dir);
  std::string window;
  for (int i = 0; i < 300 && !Xdotool(display, {"search", "--name", "Ostrel v0"}, &window); i++)
    usleep(100000);
  ASSERT_FALSE(window.empty()) << StopBackground(&run);
  window = window.substr(0, window.find('\n'));
  ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", window}));
  sleep(1);

  // The general screen is the options page's first entry; its second row
  // is the resolution, whose next choice is the screen's size.
  ASSERT_TRUE(Keys(display, {"Escape", "Down", "Return", "Return", "Down", "Return", "Right", "Return"}));
  sleep(2);
  // The new mode may have come with a new window: the keys go to it.
  ASSERT_TRUE(Xdotool(display, {"search", "--name", "Ostrel v0"}, &window));
  window = window.substr(0, window.find('\n'));
  ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", window}));
  // Back to the options page, on to the status bar screen's second page,
  // the crosshair's row.
  ASSERT_TRUE(Keys(display, {"BackSpace", "Down", "Return", "Down", "Down", "Down", "Return", "Right", "Down", "Down",
                             "Down", "Down", "Down", "Down", "Return", "Right", "Return"}));
  std::string err;
  EXPECT_TRUE(ShowsOneOf(display, golden, &err)) << err;

  ASSERT_TRUE(Keys(display, {"Escape", "F10", "y"}));
  for (int i = 0; i < 100 && StillRunning(&run); i++)
    usleep(50000);
  std::string out = StopBackground(&run);
  EXPECT_EQ(run.status, 0) << out;
  std::string saved = ReadFileText(dir + "/ostrel.cfg");
  EXPECT_EQ(Setting(saved, "screen_resolution"), "\"720x480\"");
  EXPECT_EQ(Setting(saved, "hudadd_crosshair"), "1");
}

}  // namespace
