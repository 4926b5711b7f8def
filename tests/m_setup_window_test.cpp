// The general screen's video rows over a window of SDL's dummy driver:
// choosing another resolution resizes the window, the full-screen row
// switches it to full screen and back.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d_event.h"
#include "g_game.h"
#include "game_support.h"
#include "i_video.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_menu.h"
#include "m_setup.h"
#include "render_support.h"
#include "g_state.h"
#include "v_video.h"
#include "z_zone.h"
#include "test_support.h"

// SDL keeps a few blocks of each video mode it set until the process ends.
extern "C" const char *__lsan_default_suppressions(void)
{
  return "leak:libSDL\n";
}

namespace {

int ListedModes(uint32_t, video_size_t *modes, int max)
{
  static const video_size_t listed[] = {{1024, 768}, {800, 600}, {640, 480}};
  int n = 0;
  for (const video_size_t &m : listed)
    if (n < max)
      modes[n++] = m;
  return n;
}

void Press(int key)
{
  PostKey(ev_keydown, key);
  PostKey(ev_keyup, key);
}

setup_menu_t *Row(const char *label)
{
  for (setup_menu_t *row = setup_screens[7][0]; !(row->m_flags & ROW_END); row++)
    if (row->m_text && !strcmp(row->m_text, label))
      return row;
  return nullptr;
}

TEST(SetupWindow, ResolutionAndFullScreenRowsChangeTheWindow)
{
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  RS_SetResolution(320, 200);
  RS_LoadData();
  static char arg0[] = "ostrel";
  static char *argv[] = {arg0, nullptr};
  myargc = 1;
  myargv = argv;
  I_QueryModes = ListedModes;
  screen_resolution = Z_Strdup("640x480", PU_STATIC, NULL);
  use_fullscreen = desired_fullscreen = 0;
  I_PreInitGraphics();
  I_InitScreenResolution();
  I_InitGraphics();
  {
    TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
    M_Init();
  }
  nodrawers = vfalse;
  SDL_Surface *surface = SDL_GetVideoSurface();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 640);

  // The general screen is the options page's first entry.
  Press(key_menu_toggle);
  Press(key_menu_down);
  Press(key_menu_enter);
  Press(key_menu_enter);
  ASSERT_TRUE(setup_active);
  setup_menu_t *resolution = Row("Screen Resolution");
  ASSERT_NE(resolution, nullptr);
  while (current_setup_menu + set_menu_itemon != resolution)
    Press(key_menu_down);

  // The list runs smallest first: right is larger.
  Press(key_menu_enter);
  Press(key_menu_right);
  EXPECT_STREQ(screen_resolution, "800x600");
  Press(key_menu_enter);
  surface = SDL_GetVideoSurface();
  EXPECT_EQ(surface->w, 800);
  EXPECT_EQ(surface->h, 600);
  EXPECT_EQ(SCREENWIDTH, 800);

  Press(key_menu_down);  // the aspect ratio
  Press(key_menu_down);  // full screen
  Press(key_menu_enter);
  Press(key_menu_enter);
  EXPECT_EQ(use_fullscreen, 1);
  EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
  Press(key_menu_enter);
  Press(key_menu_enter);
  EXPECT_EQ(use_fullscreen, 0);
  EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
  Press(key_menu_escape);
  SDL_Quit();
}

}  // namespace
