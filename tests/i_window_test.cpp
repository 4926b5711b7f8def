// The window under SDL's dummy driver: start-up, presentation of screen 0,
// palette requests per frame, mode changes in their order, full screen,
// caption, the left-Alt shortcuts and the mouse grab that follows focus.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "c_console.h"
#include "d_event.h"
#include "g_state.h"
#include "i_input.h"
#include "i_video.h"
#include "m_argv.h"
#include "test_support.h"
#include "v_palette.h"
#include "st_stuff.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "vtypes.h"
#include "v_video.h"
#include "video_data.h"
#include "w_wad.h"
#include "z_zone.h"

// SDL keeps a few blocks of each video mode it set until the process ends.
extern "C" const char *__lsan_default_suppressions(void)
{
  return "leak:libSDL2\n";
}

namespace {

std::vector<event_t> posted;
void Record(event_t *ev)
{
  posted.push_back(*ev);
}

unsigned char app_state = SDL_APPACTIVE | SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS;
unsigned char TestAppState(void)
{
  return app_state;
}

std::vector<std::string> arg_text = {"ostrel"};
std::vector<char *> arg_ptrs;

struct WindowTest : ::testing::Test {
  static void SetUpTestSuite()
  {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    LoadVideoData(OSTREL_BUILD_DIR "/ostrel.wad");
    for (auto &s : arg_text)
      arg_ptrs.push_back(s.data());
    myargc = (int)arg_ptrs.size();
    myargv = arg_ptrs.data();
    try_to_reduce_cpu_cache_misses = 0;
    screen_resolution = "640x480";
    I_AppState = TestAppState;
    D_RouteEvent = Record;
    I_PreInitGraphics();
    I_InitScreenResolution();
    I_InitGraphics();
  }

  void SetUp() override
  {
    posted.clear();
    app_state = SDL_APPACTIVE | SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS;
  }
};

size_t LogPos(const std::string &text, size_t from = 0)
{
  return C_PendingText().find(text, from);
}

TEST_F(WindowTest, StartsWithTheConfiguredSize)
{
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->w, 640);
  EXPECT_EQ(screen->h, 480);
  EXPECT_EQ(screen->format->BitsPerPixel, 32);
  size_t a = LogPos("I_InitScreenResolution: Using resolution 640x480\n");
  size_t b = LogPos("I_InitGraphics: 640x480\n");
  size_t c = LogPos("I_UpdateVideoMode: 0x");
  EXPECT_NE(a, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(LogPos(", SDL buffer, direct access\n", c), std::string::npos);
  char *title = nullptr;
  SDL_WM_GetCaption(&title, nullptr);
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title, "Ostrel v0");
  // Drawn straight into the surface: no enlarging, no lock.
  EXPECT_TRUE(screens[0].not_on_heap);
  EXPECT_EQ(screens[0].data, (byte *)screen->pixels);
  EXPECT_EQ(screens[0].byte_pitch, screen->pitch);
  EXPECT_NE(screens[1].data, nullptr);
  EXPECT_NE(screens[4].data, nullptr);
  EXPECT_EQ(screens[3].data, nullptr);
  EXPECT_NE(V_Palette32, nullptr);
}

TEST_F(WindowTest, PresentsScreenZero)
{
  V_FillRect(0, 0, 0, 640, 480, 0);
  V_FillRect(0, 10, 20, 30, 40, 5);
  I_FinishUpdate();
  const uint32_t *px = (const uint32_t *)screen->pixels;
  int pitch = screen->pitch / 4;
  EXPECT_EQ(px[20 * pitch + 10], VID_PAL32(5));
  EXPECT_EQ(px[59 * pitch + 39], VID_PAL32(5));
  EXPECT_EQ(px[60 * pitch + 39], VID_PAL32(0));
}

TEST_F(WindowTest, OnlyTheLastPaletteOfAFrameIsUploaded)
{
  I_SetPalette(3);
  I_SetPalette(7);
  EXPECT_EQ(newpal, 7);
  I_FinishUpdate();
  EXPECT_EQ(newpal, NO_PALETTE_CHANGE);
  // The software table follows V_SetPalette at once.
  V_SetPalette(2);
  EXPECT_EQ(V_Palette32, Palettes32 + 2 * 16384);
  EXPECT_EQ(newpal, 2);
  V_SetPalette(0);
  I_FinishUpdate();
}

TEST_F(WindowTest, ResolutionChangeRebuildsInOrder)
{
  size_t from = C_PendingText().size();
  screen_resolution = "800x600";
  V_ChangeScreenResolution();
  EXPECT_EQ(screen->w, 800);
  EXPECT_EQ(screen->h, 600);
  EXPECT_EQ(SCREENWIDTH, 800);
  // The sizes first, then the surface, then the screens on it.
  size_t a = LogPos("I_InitScreenResolution: Using resolution 800x600\n", from);
  size_t b = LogPos("I_UpdateVideoMode: 0x", from);
  EXPECT_NE(a, std::string::npos);
  EXPECT_LT(a, b);
  for (int s : {0, 1, 2, 4}) {
    EXPECT_EQ(screens[s].width, 800);
    EXPECT_EQ(screens[s].height, 600);
    EXPECT_NE(screens[s].data, nullptr);
  }
  EXPECT_EQ(screens[0].data, (byte *)screen->pixels);
  EXPECT_GE(Z_BlockSize(screens[1].data), (size_t)screens[1].byte_pitch * 600);
  // The palette was applied again.
  EXPECT_NE(V_Palette32, nullptr);
  EXPECT_EQ(currentPaletteIndex, 0);

  // Enlarged twice: screen 0 becomes the engine's own, and each frame is
  // copied into the surface pixel by pixel.
  render_screen_multiply = 2;
  screen_resolution = "320x240";
  V_ChangeScreenResolution();
  EXPECT_EQ(screen->w, 640);
  EXPECT_EQ(SCREENWIDTH, 320);
  EXPECT_FALSE(screens[0].not_on_heap);
  EXPECT_NE(screens[0].data, (byte *)screen->pixels);
  V_FillRect(0, 0, 0, 640, 480, 0);
  V_FillRect(0, 1, 1, 1, 1, 5);
  I_FinishUpdate();
  const uint32_t *px = (const uint32_t *)screen->pixels;
  int pitch = screen->pitch / 4;
  EXPECT_EQ(px[2 * pitch + 2], VID_PAL32(5));
  EXPECT_EQ(px[3 * pitch + 3], VID_PAL32(5));
  EXPECT_EQ(px[4 * pitch + 4], VID_PAL32(0));
  render_screen_multiply = 1;
  screen_resolution = "640x480";
  V_ChangeScreenResolution();
  EXPECT_TRUE(screens[0].not_on_heap);
}

// Enlarged three times (the general routine): the window is three times
// the frame each way, and every pixel of it is the frame's pixel under it.
TEST_F(WindowTest, FactorThreeFillsAWindowThreeTimesTheFrame)
{
  render_screen_multiply = 3;
  screen_resolution = "320x240";
  V_ChangeScreenResolution();
  ASSERT_EQ(screen->w, 960);
  ASSERT_EQ(screen->h, 720);
  ASSERT_EQ(SCREENWIDTH, 320);
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++)
      V_FillRect(0, x, y, 1, 1, (byte)((x * 7 + y * 13) & 255));
  I_FinishUpdate();
  const uint32_t *px = (const uint32_t *)screen->pixels;
  const int pitch = screen->pitch / 4;
  long wrong = 0;
  for (int y = 0; y < 720; y++)
    for (int x = 0; x < 960; x++)
      wrong += px[y * pitch + x] != VID_PAL32((byte)(((x / 3) * 7 + (y / 3) * 13) & 255));
  EXPECT_EQ(wrong, 0);
  render_screen_multiply = 1;
  screen_resolution = "640x480";
  V_ChangeScreenResolution();
}

TEST_F(WindowTest, FullscreenToggleAndLeftAltReturn)
{
  int use = use_fullscreen, desired = desired_fullscreen;
  ASSERT_EQ(use, desired);
  V_ToggleFullscreen();
  EXPECT_EQ(use_fullscreen, !use);
  EXPECT_EQ(desired_fullscreen, use_fullscreen);
  EXPECT_TRUE(screen->flags & SDL_FULLSCREEN);
  V_ToggleFullscreen();
  EXPECT_EQ(use_fullscreen, use);
  EXPECT_EQ(desired_fullscreen, desired);
  EXPECT_FALSE(screen->flags & SDL_FULLSCREEN);

  // Settings that differ: only the mode in use flips.
  desired_fullscreen = !use_fullscreen;
  V_ToggleFullscreen();
  EXPECT_EQ(desired_fullscreen, use_fullscreen);

  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  I_GetEvent();
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(desired_fullscreen, !use);
  EXPECT_TRUE(screen->flags & SDL_FULLSCREEN);
  SDL_PushEvent(&e);
  I_GetEvent();
  EXPECT_FALSE(screen->flags & SDL_FULLSCREEN);
}

TEST_F(WindowTest, MouseGrabFollowsFocus)
{
  gamestate = GS_LEVEL;
  mouse_enabled = vtrue;
  UpdateFocus();
  I_FinishUpdate();
  EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);

  // Focus lost: the activation event updates the focus, the next frame
  // releases the mouse.
  app_state = SDL_APPACTIVE;
  SDL_Event e = {};
  e.type = SDL_ACTIVEEVENT;
  e.active.state = SDL_APPINPUTFOCUS;
  SDL_PushEvent(&e);
  I_StartTic();
  EXPECT_FALSE(window_focused);
  I_FinishUpdate();
  EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);

  app_state = SDL_APPACTIVE | SDL_APPINPUTFOCUS;
  SDL_PushEvent(&e);
  I_StartTic();
  menuactive = 1;  // a menu keeps a windowed mouse free
  I_FinishUpdate();
  EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
  menuactive = 0;
  I_FinishUpdate();
  EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);
  gamestate = GS_DEMOSCREEN;
  I_FinishUpdate();
  EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
}

}  // namespace

namespace {

TEST_F(WindowTest, RegainedFocusInFullScreenAppliesTheStatusBarPalette)
{
  int saved = desired_fullscreen;
  desired_fullscreen = 1;
  st_palette = -1;  // a negative palette becomes 0
  V_SetPalette(5);
  UpdateFocus();
  EXPECT_EQ(st_palette, 0);
  EXPECT_EQ(currentPaletteIndex, 0);

  st_palette = 3;
  app_state = SDL_APPACTIVE;  // not focused: nothing applied
  UpdateFocus();
  EXPECT_EQ(currentPaletteIndex, 0);
  app_state = SDL_APPACTIVE | SDL_APPINPUTFOCUS;
  UpdateFocus();
  EXPECT_EQ(currentPaletteIndex, 3);
  EXPECT_EQ(V_Palette32, Palettes32 + 3 * 16384);

  desired_fullscreen = 0;  // windowed: focus leaves the palette alone
  st_palette = 1;
  UpdateFocus();
  EXPECT_EQ(currentPaletteIndex, 3);
  desired_fullscreen = saved;
  st_palette = 0;
  V_SetPalette(0);
}

}  // namespace
