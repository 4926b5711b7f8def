// Window, video modes and frame presentation.
//
// Sections: start-up of SDL; sizes, the mode and the resolution list; the
// window and its mode; palette upload and presentation; caption and icon; the
// fonts folder.

#include "i_video.h"

#include <SDL.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

#include "c_console.h"
#include "f_wipe.h"
#include "g_state.h"
#include "i_input.h"
#include "i_system.h"
#include "lprintf.h"
#include "m_argv.h"
#include "r_smp.h"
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
#include "w_wad.h"
#include "v_video.h"
#include "z_zone.h"

// Starts SDL, settles the screen size and mode, opens the window and presents finished frames.
// I_PreInitGraphics has to come first, then I_InitScreenResolution, which fills the screen sizes
// and the screens array, then I_InitGraphics, whose call to I_UpdateVideoMode creates the surface
// from those values. Once a screen exists, I_UpdateVideoMode works the sizes out again itself.
// I_FinishUpdate copies screen 0 to the surface where that is needed, applies the palette left in
// newpal and shows the result. A cairo context laid over screen 0 is rebuilt with each mode
// change.
SDL_Surface *screen;
vid_8ingl_t vid_8ingl;

const char *screen_resolutions_list[MAX_RESOLUTIONS_COUNT];
const char *screen_resolution = "640x480";
// The smallest size the platform listed; stays NULL when no mode list could be had.
const char *screen_resolution_lowest;

int desired_screenwidth, desired_screenheight;
// The state for this run, which -window, -nowindow and the geometry letter can change without
// touching use_fullscreen, the value it starts from.
int desired_fullscreen;
int use_fullscreen;
int use_doublebuffer = 1;
int use_gl_surface;
int gl_colorbuffer_bits = 32;
int gl_vsync = 1;
int gl_depthbuffer_bits = 24;
const char *sdl_videodriver = "default";
const char *sdl_video_window_pos = "center";
int try_to_reduce_cpu_cache_misses = 1;
// Palette number waiting for the next I_FinishUpdate, or NO_PALETTE_CHANGE when nothing is
// pending.
int newpal = NO_PALETTE_CHANGE;

// The SDL flags the current mode was set with.
static uint32_t video_flags;

//
// Start-up of SDL
//

static void I_ShutdownSDL(void)
{
  // A signal may have stopped a frame inside SDL with its locks held, or
  // the library itself may be what is ending the process.
  if (I_PlatformUsableAtExit())
    SDL_Quit();
}

// setenv copies; putenv would keep a pointer into a buffer we reuse.
static void I_SetEnvironment(const char *name, const char *value)
{
  // The platform caps these at 79 characters in all.
  std::string v = value;
  // Room left for the value once the name and its equals sign are counted. SDL_VIDEODRIVER has 15
  // characters, so 79 - 16 leaves 63; a name of 78 or more leaves 0, and the inner min keeps the
  // unsigned subtraction from wrapping.
  size_t room = 79 - std::min<size_t>(79, strlen(name) + 1);
  if (v.size() > room)
    v.resize(room);
  setenv(name, v.c_str(), 1);
}

// The driver comes from the setting unless -videodriver names one. The variable must be in the
// environment before SDL_Init, which is where SDL picks its driver.
void I_PreInitGraphics(void)
{
  std::string driver = sdl_videodriver ? sdl_videodriver : "default";
  int p = M_CheckParm("-videodriver");
  if (p && p + 1 < myargc)
    driver = myargv[p + 1];

  uint32_t flags = SDL_INIT_NOPARACHUTE;
  // Video is left out only when both options are given; with either one alone it is still started.
  if (!(M_CheckParm("-nodraw") && M_CheckParm("-nosound")))
    flags |= SDL_INIT_VIDEO;

  // The other platform's old versions needed a driver of their own; the
  // version query here never reports one of them.
  if (strcasecmp(driver.c_str(), "default"))
    I_SetEnvironment("SDL_VIDEODRIVER", driver.c_str());

  int ret = SDL_Init(flags);
  // Only a driver asked for by name gets a second attempt. With "default" there is nothing to fall
  // back on, so the first failure goes straight to I_Error.
  if (ret < 0 && strcasecmp(driver.c_str(), "default")) {
    lprintf(LO_ERROR, "Could not initialize SDL with SDL_VIDEODRIVER=%s [%s]\n", driver.c_str(),
            SDL_GetError());
    I_SetEnvironment("SDL_VIDEODRIVER", "");
    ret = SDL_Init(flags);
  }
  if (ret < 0)
    I_Error("Could not initialize SDL [%s]", SDL_GetError());
  atexit(I_ShutdownSDL);
}

void I_EnableKeyEvents(void)
{
  // UNICODE translation makes key events carry the typed character as well as the key. A held key
  // repeats after 500 ms, then every 30 ms.
  SDL_EnableUNICODE(1);
  SDL_EnableKeyRepeat(500, 30);
}

//
// Sizes, the mode and the resolution list
//

static bool I_ValidScreenSize(long w, long h)
{
  return w >= MIN_SCREENWIDTH && w <= MAX_SCREENWIDTH && h >= MIN_SCREENHEIGHT &&
         h <= MAX_SCREENHEIGHT;
}

// The wanted size from "screen_resolution", read again at every mode change.
static void I_GetScreenResolution(void)
{
  // The defaults are stored first, so a missing, malformed or out-of-range setting leaves 640x480
  // in place and a stale size can't survive.
  desired_screenwidth = 640;
  desired_screenheight = 480;
  int w, h;
  if (screen_resolution && sscanf(screen_resolution, "%dx%d", &w, &h) == 2) {
    if (I_ValidScreenSize(w, h)) {
      desired_screenwidth = w;
      desired_screenheight = h;
    } else {
      lprintf(LO_WARN, "I_GetScreenResolution: screen_resolution %dx%d out of range, using 640x480\n",
              w, h);
    }
  }
}

// An option's number for one dimension, or the current value when it is
// missing, not a number or out of range.
static int I_SizeOption(const char *option, int current, int lo, int hi)
{
  int p = M_CheckParm(option);
  if (!p || p + 1 >= myargc)
    return current;
  char *end;
  errno = 0;
  long v = strtol(myargv[p + 1], &end, 10);
  // An empty argument leaves end at its start, trailing text such as "800px" leaves *end non-zero,
  // and a number too large for long sets errno, which is why errno is cleared beforehand. All of
  // these keep the current value.
  if (errno || end == myargv[p + 1] || *end || v < lo || v > hi) {
    lprintf(LO_WARN, "I_InitScreenResolution: %s %s is not a size from %d to %d, using %d\n", option,
            myargv[p + 1], lo, hi, current);
    return current;
  }
  return (int)v;
}

// Null and unknown names select the 32-bit software mode; only "gl" and "opengl", in either case,
// select OpenGL.
video_mode_t I_GetModeFromString(const char *modestr)
{
  if (modestr && (!strcasecmp(modestr, "gl") || !strcasecmp(modestr, "opengl")))
    return VID_MODEGL;
  return VID_MODE32;
}

// Counts how many passes fit into mintime milliseconds, so a higher result means a faster width.
// Each pass touches one byte per row, making successive accesses exactly width bytes apart, the
// pattern of drawing a column. The pass comes before the time check, so the count is at least 1,
// and the unsigned difference stays right if the tick counter wraps.
int I_TestCPUCacheMisses(int width, int height, unsigned int mintime)
{
  size_t size = (size_t)width * (size_t)height;
  std::vector<byte> s(size), d(size);
  int count = 0;
  uint32_t start = SDL_GetTicks();
  do {
    for (int y = 0; y < height; y++)
      d[(size_t)y * (size_t)width] = s[(size_t)y * (size_t)width];
    count++;
  } while (SDL_GetTicks() - start < mintime);
  return count;
}

// Sets the drawn size and pitch, then the REAL_ values, which are those times the enlargement
// factor: 640x480 with factor 2 gives 1280x960. V_InitMode must have run, since both halves branch
// on the mode. In OpenGL the factor is always 1, and a fullscreen size may be replaced by the
// nearest listed one.
void I_CalculateRes(int width, int height)
{
  if (V_GetMode() == VID_MODEGL) {
    if (desired_fullscreen)
      I_ClosestResolution(&width, &height, SDL_OPENGL | SDL_FULLSCREEN);
    SCREENWIDTH = width;
    SCREENHEIGHT = height;
    SCREENPITCH = width;
  } else {
    SCREENWIDTH = width;
    SCREENHEIGHT = height;
    int depth = V_GetModePixelDepth(VID_MODE32);
    if (!try_to_reduce_cpu_cache_misses) {
      SCREENPITCH = depth * width;
    } else {
      // Rows a multiple of 1 KB apart map to the same cache sets; a pitch 32
      // bytes longer can avoid that. The faster one wins.
      int pitch1 = depth * ((width + 15) & ~15);
      // With a depth of 4 and a width of 1024, pitch1 is 4096 and pitch2 is 4128. Widths are first
      // rounded up to 16 pixels, so 1366 counts as 1376. The two tests take at least 200 ms
      // together, and a tie keeps the shorter pitch.
      int pitch2 = pitch1 + 32;
      int count1 = I_TestCPUCacheMisses(pitch1, SCREENHEIGHT, 100);
      int count2 = I_TestCPUCacheMisses(pitch2, SCREENHEIGHT, 100);
      lprintf(LO_INFO, "I_CalculateRes: trying to optimize screen pitch\n");
      lprintf(LO_INFO, " test case for pitch=%d is processed %d times for %d msec\n", pitch1, count1,
              100);
      lprintf(LO_INFO, " test case for pitch=%d is processed %d times for %d msec\n", pitch2, count2,
              100);
      SCREENPITCH = count2 > count1 ? pitch2 : pitch1;
      lprintf(LO_INFO, " optimized screen pitch is %d\n", SCREENPITCH);
    }
  }
  int factor = V_GetMode() == VID_MODEGL ? 1 : std::clamp(render_screen_multiply, 1, 4);
  REAL_SCREENWIDTH = SCREENWIDTH * factor;
  REAL_SCREENHEIGHT = SCREENHEIGHT * factor;
  REAL_SCREENPITCH = SCREENPITCH * factor;
}

// Returns the number of modes found, which can exceed max although no more than max are stored;
// callers must cap it before reading the array. The result is -1 when video is not started, when
// SDL has no modes, or when SDL answers with the special pointer -1, meaning that no particular
// list applies.
static int I_SDLQueryModes(uint32_t flags, video_size_t *modes, int max)
{
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    return -1;
  SDL_Rect **list = SDL_ListModes(NULL, flags);
  if (!list || list == (SDL_Rect **)-1)
    return -1;
  int count = 0;
  for (; list[count]; count++)
    if (count < max)
      modes[count] = {list[count]->w, list[count]->h};
  return count;
}

// Both users of the mode list call through this pointer, so a replacement must keep the same
// contract: negative for no list, otherwise a total that may be larger than max.
int (*I_QueryModes)(uint32_t flags, video_size_t *modes, int max) = I_SDLQueryModes;

// Replaces the size with the listed mode at the smallest squared distance, and leaves it alone
// when there is no list or an exact match. For 800x600 with 640x480 and 1024x768 on offer, the
// distances are 160² + 120² = 40000 and 224² + 168² = 78400, so 640x480 is taken. On a tie the
// earlier mode stays, because the comparison is strict.
void I_ClosestResolution(int *width, int *height, uint32_t flags)
{
  std::vector<video_size_t> modes(1024);
  int count = std::min(I_QueryModes(flags, modes.data(), (int)modes.size()), (int)modes.size());
  if (count <= 0)
    return;
  unsigned int closest = UINT_MAX;
  int cw = *width, ch = *height;
  for (int i = 0; i < count; i++) {
    if (modes[i].w == *width && modes[i].h == *height)
      return;
    unsigned int dist = (unsigned int)((modes[i].w - *width) * (modes[i].w - *width) +
                                       (modes[i].h - *height) * (modes[i].h - *height));
    if (dist < closest) {
      closest = dist;
      cw = modes[i].w;
      ch = modes[i].h;
    }
  }
  *width = cw;
  *height = ch;
}

// Builds the list once; a filled first entry marks it as done. Afterwards screen_resolution points
// at a string inside the list, so the entries have to stay allocated for as long as the setting is
// used.
void I_FillScreenResolutionsList(void)
{
  if (screen_resolutions_list[0])
    return;
  if (!desired_screenwidth || !desired_screenheight)
    I_GetScreenResolution();

  char wanted[256];
  vorn_snprintf(wanted, sizeof(wanted), "%dx%d", desired_screenwidth, desired_screenheight);

  std::vector<video_size_t> modes(1024);
  int count = -1;
  if (!nodrawers)
    count = I_QueryModes(SDL_OPENGL | SDL_FULLSCREEN, modes.data(), (int)modes.size());
  // Two slots are held back, one for the wanted size if it has to be inserted and one for the
  // closing NULL. A count of -1 passes through unchanged and skips the loop, leaving a list with
  // only the wanted size.
  count = std::min(count, MAX_RESOLUTIONS_COUNT - 2);

  int n = 0, current = -1;
  // SDL lists modes from largest to smallest, so walking backwards gives an ascending menu and
  // makes the first mode visited the lowest. Repeated sizes are dropped by comparing the text.
  for (int i = count - 1; i >= 0; i--) {
    char mode[256];
    vorn_snprintf(mode, sizeof(mode), "%dx%d", modes[i].w, modes[i].h);
    if (i == count - 1)
      screen_resolution_lowest = Z_Strdup(mode, PU_STATIC, NULL);
    bool seen = false;
    for (int j = 0; j < n && !seen; j++)
      seen = !strcmp(mode, screen_resolutions_list[j]);
    if (seen)
      continue;
    if (modes[i].w == desired_screenwidth && modes[i].h == desired_screenheight)
      current = n;
    screen_resolutions_list[n++] = Z_Strdup(mode, PU_STATIC, NULL);
  }

  if (current < 0) {
    // The wanted size goes first when the platform does not list it.
    memmove(&screen_resolutions_list[1], &screen_resolutions_list[0], (size_t)n * sizeof(char *));
    screen_resolutions_list[0] = Z_Strdup(wanted, PU_STATIC, NULL);
    n++;
    current = 0;
  }
  screen_resolutions_list[n] = NULL;
  screen_resolution = screen_resolutions_list[current];
}

// Works out size, mode and pitch, then resizes the screens and the renderer's buffers. The size
// and window options are read only while no screen exists, so a later mode change follows the
// settings instead of the command line. -vidmode is the exception and is read on every call.
void I_InitScreenResolution(void)
{
  I_GetScreenResolution();
  int w = desired_screenwidth, h = desired_screenheight;

  if (!screen) {
    I_FillScreenResolutionsList();

    // Comes after the list is filled, so the list and screen_resolution hold the configured size
    // and not the one given here. These values last until I_GetScreenResolution runs again at the
    // next mode change.
    desired_screenwidth = I_SizeOption("-width", desired_screenwidth, MIN_SCREENWIDTH,
                                       MAX_SCREENWIDTH);
    desired_screenheight = I_SizeOption("-height", desired_screenheight, MIN_SCREENHEIGHT,
                                        MAX_SCREENHEIGHT);
    w = desired_screenwidth;
    h = desired_screenheight;

    if (M_CheckParm("-fullscreen"))
      use_fullscreen = 1;
    if (M_CheckParm("-nofullscreen"))
      use_fullscreen = 0;
    // The options are applied from weakest to strongest: -nofullscreen beats -fullscreen,
    // -nowindow beats -window, and a letter after the geometry beats them all.
    desired_fullscreen = use_fullscreen;
    if (M_CheckParm("-window"))
      desired_fullscreen = 0;
    if (M_CheckParm("-nowindow"))
      desired_fullscreen = 1;

    // The geometry's size is for this run only: the wanted size stays.
    int p = M_CheckParm("-geom");
    if (!p)
      p = M_CheckParm("-geometry");
    if (p && p + 1 < myargc) {
      int gw, gh;
      char sep = 0, c = 0;
      // "800x600w" yields 800, 'x', 600 and 'w' with n = 4; plain "800x600" gives n = 3 and leaves
      // c at 0. The letter is honoured even when the size is rejected.
      int n = sscanf(myargv[p + 1], "%d%c%d%c", &gw, &sep, &gh, &c);
      if (n >= 3 && (sep == 'x' || sep == 'X')) {
        if (I_ValidScreenSize(gw, gh)) {
          w = gw;
          h = gh;
        } else {
          lprintf(LO_WARN, "I_InitScreenResolution: geometry %dx%d out of range, using %dx%d\n", gw,
                  gh, w, h);
        }
        if (c == 'w' || c == 'W')
          desired_fullscreen = 0;
        if (c == 'f' || c == 'F')
          desired_fullscreen = 1;
      }
    }
  }

  const char *modestr = default_videomode;
  int p = M_CheckParm("-vidmode");
  if (p && p + 1 < myargc)
    modestr = myargv[p + 1];
  // Has to precede I_CalculateRes, which asks V_GetMode which kind of pitch to compute.
  V_InitMode(I_GetModeFromString(modestr));

  I_CalculateRes(w, h);

  V_DestroyUnusedTrueColorPalettes();
  V_FreeScreens();
  static const int sized[] = {0, 1, 2, 4};
  for (int i : sized) {
    screens[i].width = REAL_SCREENWIDTH;
    screens[i].height = REAL_SCREENHEIGHT;
    screens[i].byte_pitch = REAL_SCREENPITCH;
    // byte_pitch counts bytes and int_pitch counts whole pixels, hence the division by the 32-bit
    // mode's pixel depth.
    screens[i].int_pitch = REAL_SCREENPITCH / V_GetModePixelDepth(VID_MODE32);
  }

  // The renderer's per-resolution buffers, in this order.
  R_InitMeltRes();
  R_InitSpritesRes();
  R_InitBuffersRes();
  R_InitPlanesRes();
  R_InitVisplanesRes();

  lprintf(LO_INFO, "I_InitScreenResolution: Using resolution %dx%d\n", REAL_SCREENWIDTH,
          REAL_SCREENHEIGHT);
}

//
// The window and its mode
//

// The plain software window is shown by SDL without an OpenGL step. Under
// the SDL 1.2 layer over SDL 2, a software window is otherwise uploaded to an
// OpenGL texture and drawn as a quad every frame: on a machine without a
// graphics processor that costs more than drawing the frame, and holds a
// hundred megabytes of rasteriser. The software path copies the frame into
// the window's own buffer. A value already in the environment is the user's
// and stands; "use_gl_surface" is the setting that asks for OpenGL.
static void I_PresentWithoutOpenGL(void)
{
  // The last argument, 0, makes setenv keep an existing value, whereas I_SetEnvironment passes 1
  // and overwrites.
  setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

// Tears down the old surface if there is one, creates the new one, then rebuilds everything that
// depends on its memory or pixel format. On the first call screen is still NULL and the sizes must
// already come from I_InitScreenResolution.
void I_UpdateVideoMode(void)
{
  if (screen) {
    I_CaptureFinish();
    // Tested before I_InitScreenResolution, which may switch modes: here V_GetMode still names the
    // mode being left, whose OpenGL memory has to be released.
    if (V_GetMode() == VID_MODEGL) {
      glq_CleanMemory();
      glq_CleanStaticMemory();
    }
    // Called while screen is still set, which is what stops the size and window options from being
    // applied a second time.
    I_InitScreenResolution();
    SDL_FreeSurface(screen);
    screen = NULL;
    if (vid_8ingl.surface) {
      SDL_FreeSurface(vid_8ingl.surface);
      vid_8ingl.surface = NULL;
    }
    SMP_Free();
  }

  // The same clamp that I_CalculateRes uses outside OpenGL, so the surface is exactly this many
  // times the size the renderer draws.
  screen_multiply = std::clamp(render_screen_multiply, 1, 4);

  uint32_t init_flags;
  if (V_GetMode() == VID_MODEGL)
    init_flags = SDL_OPENGL;
  else
    init_flags = use_doublebuffer ? SDL_DOUBLEBUF : 0;
  if (desired_fullscreen)
    init_flags |= SDL_FULLSCREEN;
  else
    init_flags |= SDL_RESIZABLE;

  if (sdl_video_window_pos && sdl_video_window_pos[0])
    I_SetEnvironment("SDL_VIDEO_WINDOW_POS", sdl_video_window_pos);

  vid_8ingl.enabled = 0;
  if (V_GetMode() == VID_MODEGL) {
    // SDL treats these sizes as minimums, so 0 accepts whatever the driver offers. The later
    // stencil request of 8 replaces the 0 set here. Attributes only affect a context created
    // afterwards, so they must all precede SDL_SetVideoMode.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, gl_colorbuffer_bits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, gl_depthbuffer_bits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, gl_vsync ? 1 : 0);
    glq_MultisamplingInit();
    screen = SDL_SetVideoMode(REAL_SCREENWIDTH, REAL_SCREENHEIGHT, gl_colorbuffer_bits, init_flags);
    glq_CheckHardwareGamma();
  } else if (use_gl_surface) {
    uint32_t flags = SDL_OPENGL | (desired_fullscreen ? SDL_FULLSCREEN : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, gl_colorbuffer_bits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, gl_depthbuffer_bits);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, gl_vsync ? 1 : 0);
    vid_8ingl.surface = SDL_SetVideoMode(REAL_SCREENWIDTH, REAL_SCREENHEIGHT, gl_colorbuffer_bits,
                                         flags);
    if (!vid_8ingl.surface)
      I_Error("Couldn't set %dx%d video mode [%s]", REAL_SCREENWIDTH, REAL_SCREENHEIGHT,
              SDL_GetError());
    // The window itself belongs to OpenGL here, and the renderer gets an ordinary surface in
    // memory, which glq_Draw8InGL later shows. Fullscreen concerns the window alone, so that flag
    // is masked out.
    screen = SDL_CreateRGBSurface(init_flags & ~SDL_FULLSCREEN, REAL_SCREENWIDTH, REAL_SCREENHEIGHT,
                                  V_GetNumPixelBits(), 0xff0000, 0xff00, 0xff, 0);
    vid_8ingl.screen = screen;
    vid_8ingl.enabled = 1;
  } else {
    I_PresentWithoutOpenGL();
    screen = SDL_SetVideoMode(REAL_SCREENWIDTH, REAL_SCREENHEIGHT, V_GetNumPixelBits(), init_flags);
  }

  if (!screen)
    I_Error("Couldn't set %dx%d video mode [%s]", REAL_SCREENWIDTH, REAL_SCREENHEIGHT,
            SDL_GetError());
  video_flags = init_flags;

  SMP_Init();

  lprintf(LO_INFO, "I_UpdateVideoMode: 0x%x, %s, %s\n", init_flags,
          screen->pixels ? "SDL buffer" : "own buffer",
          SDL_MUSTLOCK(screen) ? "lock-and-copy" : "direct access");

  if (screen->format) {
    const SDL_PixelFormat *f = screen->format;
    // Records how the surface packs a colour: a red mask of 0xff0000 gives a loss of 0 bits and a
    // shift of 16. It must be set before V_SetPalette and the drawing set-up below.
    v_pixelformat = {f->Rloss, f->Gloss, f->Bloss, f->Rshift, f->Gshift, f->Bshift};
  }

  // Without enlarging or locking, the renderer draws straight into the surface.
  if (screen_multiply == 1 && !SDL_MUSTLOCK(screen)) {
    screens[0].not_on_heap = vtrue;
    screens[0].data = (byte *)screen->pixels;
    screens[0].byte_pitch = screen->pitch;
    screens[0].int_pitch = screen->pitch / V_GetModePixelDepth(VID_MODE32);
  } else {
    // A pointer kept from a directly drawn surface refers to memory that was never on the heap. It
    // is dropped before V_AllocScreens so that it can't be taken for a buffer of our own.
    if (screens[0].not_on_heap)
      screens[0].data = NULL;
    screens[0].not_on_heap = vfalse;
  }

  V_AllocScreens();
  R_InitBuffer(SCREENWIDTH, SCREENHEIGHT);
  R_ExecuteSetViewSize();
  V_SetPalette(0);
  // Forced, because the cached colours are not filled in while vid_8ingl is enabled; a switch from
  // that to a plain surface would otherwise find a matching gamma and use the unfilled table.
  I_UploadNewPalette(0, vtrue);
  ST_SetResolution();
  AM_SetResolution();

  if (V_GetMode() == VID_MODEGL) {
    static const struct {
      SDL_GLattr attr;
      const char *text;
    } attrs[] = {
      {SDL_GL_RED_SIZE, "    SDL_GL_RED_SIZE: %i\n"},
      {SDL_GL_GREEN_SIZE, "    SDL_GL_GREEN_SIZE: %i\n"},
      {SDL_GL_BLUE_SIZE, "    SDL_GL_BLUE_SIZE: %i\n"},
      {SDL_GL_STENCIL_SIZE, "    SDL_GL_STENCIL_SIZE: %i\n"},
      {SDL_GL_ACCUM_RED_SIZE, "    SDL_GL_ACCUM_RED_SIZE: %i\n"},
      {SDL_GL_ACCUM_GREEN_SIZE, "    SDL_GL_ACCUM_GREEN_SIZE: %i\n"},
      {SDL_GL_ACCUM_BLUE_SIZE, "    SDL_GL_ACCUM_BLUE_SIZE: %i\n"},
      {SDL_GL_ACCUM_ALPHA_SIZE, "    SDL_GL_ACCUM_ALPHA_SIZE: %i\n"},
      {SDL_GL_DOUBLEBUFFER, "    SDL_GL_DOUBLEBUFFER: %i\n"},
      {SDL_GL_BUFFER_SIZE, "    SDL_GL_BUFFER_SIZE: %i\n"},
      {SDL_GL_DEPTH_SIZE, "    SDL_GL_DEPTH_SIZE: %i\n"},
      {SDL_GL_MULTISAMPLESAMPLES, "    SDL_GL_MULTISAMPLESAMPLES: %i\n"},
      {SDL_GL_MULTISAMPLEBUFFERS, "    SDL_GL_MULTISAMPLEBUFFERS: %i\n"},
      {SDL_GL_STENCIL_SIZE, "    SDL_GL_STENCIL_SIZE: %i\n"},
    };
    lprintf(LO_INFO, "SDL OpenGL PixelFormat:\n");
    for (const auto &a : attrs) {
      int value = 0;
      // Reads back what the driver granted, which can differ from what was requested; this needs
      // the context that SDL_SetVideoMode created.
      SDL_GL_GetAttribute(a.attr, &value);
      lprintf(LO_INFO, a.text, value);
    }
    glq_Init();
  }
  if (vid_8ingl.enabled)
    glq_Init8InGLMode();
  if (V_GetMode() == VID_MODEGL) {
    M_ChangeFOV();
    M_ChangeRenderPrecise();
    deh_changeCompTranslucency();
  }

  // Screen 0 may now live at another address or have another pitch, so the cairo surface over the
  // old memory must not be used any longer.
  I_ResetRenderContext();
  I_GetRenderContext();
}

void I_InitGraphics(void)
{
  static bool firsttime = true;
  if (!firsttime)
    return;
  firsttime = false;

  // Exit handlers run in reverse order of registration. With I_PreInitGraphics called earlier, the
  // cursors are freed and the mouse released before I_ShutdownSDL closes SDL.
  atexit(I_ShutdownGraphics);
  lprintf(LO_INFO, "I_InitGraphics: %dx%d\n", SCREENWIDTH, SCREENHEIGHT);
  I_UpdateVideoMode();
  I_SetWindowCaption();
  I_SetWindowIcon();
  I_InitInputs();
  UpdateFocus();
  UpdateGrab();
}

void I_ShutdownGraphics(void)
{
  if (!I_PlatformUsableAtExit())
    return;  // see I_ShutdownSDL
  I_FreeCursors();
  DeactivateMouse();
}

//
// Palette upload and presentation
//

void I_SetPalette(int pal)
{
  // Only notes the request; I_FinishUpdate uploads it with the frame. If several arrive between
  // two frames, the last one wins.
  newpal = pal;
}

static struct {
  SDL_Color *colours;
  int gamma;
  int count;
} palette_cache = {NULL, -1, 0};

// Rebuilds the gamma-corrected colour table when the gamma changed, none exists yet or force is
// set, then selects one palette from it. OpenGL mode returns at once, and with vid_8ingl enabled
// only the palette number is recorded.
void I_UploadNewPalette(int pal, int force)
{
  if (V_GetMode() == VID_MODEGL)
    return;

  if (!palette_cache.colours || palette_cache.gamma != usegamma || force) {
    int lump = W_GetNumForName("PLAYPAL");
    // A palette is 256 colours of 3 bytes, 768 in all, so a lump of 10752 bytes holds 14. The
    // clamp further down then limits pal to 0..13, and palette 2 starts at entry 512 of the table.
    int count = W_LumpLength(lump) / 768;
    if (count <= 0)
      I_Error("I_UploadNewPalette: PLAYPAL holds no palette");
    const byte *playpal = (const byte *)W_LockLumpNum(lump);
    int gamma_lump;
    const byte *gtable = V_LockGammaTable(&gamma_lump);

    if (!palette_cache.colours || count != palette_cache.count) {
      Z_Free(palette_cache.colours);
      Z_Free(vid_8ingl.colours);
      palette_cache.colours = (SDL_Color *)Z_Calloc((size_t)count * 256, sizeof(SDL_Color),
                                                    PU_STATIC, NULL);
      vid_8ingl.colours = (byte *)Z_Calloc((size_t)count * 256, 4, PU_STATIC, NULL);
      palette_cache.count = count;
    }
    palette_cache.gamma = usegamma;
    if (!vid_8ingl.enabled) {
      for (int i = 0; i < count * 256; i++) {
        palette_cache.colours[i].r = gtable[playpal[i * 3]];
        palette_cache.colours[i].g = gtable[playpal[i * 3 + 1]];
        palette_cache.colours[i].b = gtable[playpal[i * 3 + 2]];
      }
    }
    W_UnlockLumpNum(gamma_lump);
    W_UnlockLumpNum(lump);
  }

  pal = std::clamp(pal, 0, palette_cache.count - 1);
  if (vid_8ingl.enabled)
    vid_8ingl.palette = pal;
  else if (screen)
    SDL_SetPalette(screen, SDL_LOGPAL | SDL_PHYSPAL, palette_cache.colours + pal * 256, 0, 256);
}

// Presents the frame in a fixed order: copy the pixels, apply a pending palette, then show. If the
// surface can't be locked the frame is skipped, and newpal stays pending for the next one.
void I_FinishUpdate(void)
{
  UpdateGrab();
  I_RenderOverlay();

  if (V_GetMode() == VID_MODEGL) {
    glq_Finish();
    return;
  }
  if (!screen)
    return;

  // The exact opposite of the test in I_UpdateVideoMode that lets the renderer draw straight into
  // the surface. The two must change together, or frames would be copied onto themselves or never
  // reach the window.
  if (screen_multiply > 1 || SDL_MUSTLOCK(screen)) {
    if (SDL_LockSurface(screen) < 0) {
      lprintf(LO_INFO, "I_FinishUpdate: %s\n", SDL_GetError());
      return;
    }
    if (screens[0].data) {
      int depth = V_GetPixelDepth();
      if (screen_multiply == 1) {
        const byte *src = screens[0].data;
        byte *dest = (byte *)screen->pixels;
        // Copies only the visible bytes of a row, since the two pitches can differ: at 640 pixels
        // and a depth of 4 that is 2560 bytes, even if screen 0 has a pitch of 2592. The surface
        // pitch is the upper limit, so a row never runs into the next.
        size_t n = (size_t)std::min(SCREENWIDTH * depth, (int)screen->pitch);
        for (int y = 0; y < screen->h; y++, src += screens[0].byte_pitch, dest += screen->pitch)
          memcpy(dest, src, n);
      } else {
        R_ProcessScreenMultiply(screens[0].data, (byte *)screen->pixels, depth,
                                screens[0].byte_pitch, screen->pitch);
      }
    }
    SDL_UnlockSurface(screen);
  }

  if (newpal != NO_PALETTE_CHANGE) {
    I_UploadNewPalette(newpal, vfalse);
    newpal = NO_PALETTE_CHANGE;
  }

  if (vid_8ingl.enabled) {
    glq_Draw8InGL();
  } else {
    SDL_Flip(screen);
    // A surface that flips pages hands back the older page to draw on.
    if ((screen->flags & (SDL_HWSURFACE | SDL_DOUBLEBUF)) == (SDL_HWSURFACE | SDL_DOUBLEBUF))
      V_MarkDrawn(0, 0, 0, SCREENWIDTH, SCREENHEIGHT);
  }
}

void I_UpdateNoBlit(void) {}
void I_StartFrame(void) {}
void I_ReadOverlay(void) {}
void I_RenderOverlay(void) {}

//
// The render context
//

static cairo_surface_t *render_surface;
static cairo_t *render_context;

// The cairo surface borrows screen 0's memory without copying or owning it, so this has to run
// again whenever that buffer moves or changes pitch. Outside the 32-bit mode, or with no buffer,
// both pointers stay NULL.
void I_ResetRenderContext(void)
{
  if (render_context)
    cairo_destroy(render_context);
  if (render_surface)
    cairo_surface_destroy(render_surface);
  render_context = NULL;
  render_surface = NULL;
  const screeninfo_t *s = &screens[0];
  if (V_GetMode() == VID_MODE32 && s->data && s->width > 0 && s->height > 0) {
    cairo_surface_t *surface =
      cairo_image_surface_create_for_data(s->data, CAIRO_FORMAT_RGB24, s->width, s->height, s->byte_pitch);
    // cairo reports failure through a surface in an error state rather than a NULL pointer, for
    // instance when it rejects the row pitch, so the status must be checked and the failed surface
    // still destroyed.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      render_surface = surface;
      render_context = cairo_create(surface);
    } else {
      lprintf(LO_WARN, "I_ResetRenderContext: %s\n", cairo_status_to_string(cairo_surface_status(surface)));
      cairo_surface_destroy(surface);
    }
  }
  C_Reset();
}

// Fetch the context anew for each use: this call tells cairo that the pixels may have changed, and
// a kept pointer dies at the next I_ResetRenderContext. The result is NULL when no context could
// be made.
cairo_t *I_GetRenderContext(void)
{
  // The engine draws into screen 0 behind cairo's back.
  if (render_surface)
    cairo_surface_mark_dirty(render_surface);
  return render_context;
}

//
// Caption and icon
//

void I_SetWindowCaption(void)
{
  char *buf = (char *)calloc(10, 1);
  if (!buf)
    I_Error("I_SetWindowCaption: calloc failed\n");
  // "Ostrel v0" is 9 characters and fills the 10 bytes exactly with its terminator; a longer name
  // or version needs a larger buffer here and in the calloc.
  vorn_snprintf(buf, 10, "%s v%s", "Ostrel", "0");
  SDL_WM_SetCaption(buf, NULL);
  free(buf);
}

// The icon: a white bird's head in profile on a dark red disc, drawn from
// circles so that no picture file is needed.
static void I_DrawIcon(byte *rgba)
{
  for (int y = 0; y < 32; y++) {
    for (int x = 0; x < 32; x++) {
      byte *p = rgba + (y * 32 + x) * 4;
      float dx = x - 15.5f, dy = y - 15.5f;
      // Decides transparency alone, as colours are written outside the disc too. Pixel (0, 15)
      // gives 240.25 + 0.25, just over the limit of 240.25, so the outermost columns and rows stay
      // transparent.
      bool disc = dx * dx + dy * dy <= 15.5f * 15.5f;
      float hx = x - 14.0f, hy = y - 12.0f;
      bool head = hx * hx + hy * hy <= 36.0f;
      bool neck = x >= 11 && x <= 16 && y >= 12 && y <= 28;
      // Narrows downwards to a point at the head: row 11 spans x 19 to 25, and row 14 only x 19.
      // Where beak and head overlap, the beak's colour is used.
      bool beak = y >= 11 && y <= 14 && x >= 19 && x <= 19 + (14 - y) * 2;
      bool eye = (x - 15) * (x - 15) + (y - 11) * (y - 11) <= 1;
      byte r = 0x80, g = 0x10, b = 0x10;
      if ((head || neck || beak) && !eye) {
        r = beak ? 0xF0 : 0xF8;
        g = beak ? 0xB0 : 0xF8;
        b = beak ? 0x30 : 0xF8;
      } else if (eye) {
        r = g = b = 0;
      }
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = disc ? 0xFF : 0;
    }
  }
}

void I_SetWindowIcon(void)
{
  // Static because SDL_CreateRGBSurfaceFrom uses the pixels in place, so they must live as long as
  // the surface. The pitch of 128 is 32 pixels of 4 bytes.
  static byte icon_data[32 * 32 * 4];
  static SDL_Surface *surface;
  if (!surface) {
    I_DrawIcon(icon_data);
    surface = SDL_CreateRGBSurfaceFrom(icon_data, 32, 32, 32, 128, 0xff, 0xff00, 0xff0000,
                                       0xff000000);
  }
  if (surface)
    SDL_WM_SetIcon(surface, NULL);
}

//
// The fonts folder
//

// Private fonts are registered with fontconfig: the folder becomes the
// current configuration's application fonts. A missing folder is not an
// error (there is nothing to add); one that exists but cannot be read is.
void I_LoadCustomFonts(void)
{
  const char *folder = "fonts";
  lprintf(LO_INFO, "I_LoadCustomFonts: Loading custom fonts\n");

  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    lprintf(LO_INFO, "  No font folder '%s'\n", folder);
    return;
  }
  std::vector<std::string> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec))
      files.push_back(it->path().string());
  if (ec)
    I_Error("  Error reading font folder '%s' (%s)", folder, ec.message().c_str());
  // Directory order is unspecified, so sorting gives the log a steady order.
  std::sort(files.begin(), files.end());

  for (const std::string &path : files) {
    // This scan only counts the fonts in each file for the log, and an unreadable font is reported
    // without stopping. The fonts become available through FcConfigAppFontAddDir below.
    FcFontSet *set = FcFontSetCreate();
    FcFileScan(set, NULL, NULL, NULL, (const FcChar8 *)path.c_str(), FcFalse);
    int count = set ? set->nfont : 0;
    if (set)
      FcFontSetDestroy(set);
    if (count > 0)
      lprintf(LO_INFO, "  Loaded %d fonts from %s\n", count, path.c_str());
    else
      lprintf(LO_INFO, "  Failed to load font %s\n", path.c_str());
  }

  // fontconfig reads its own configuration from FONTCONFIG_PATH: pointing it
  // at a folder without a fonts.conf would drop the system's configuration.
  if (std::filesystem::exists(std::filesystem::path(folder) / "fonts.conf", ec)) {
    if (setenv("FONTCONFIG_PATH", folder, 1) != 0)
      I_Error("I_LoadCustomFonts: Error setting FONTCONFIG_PATH environment variable");
  }

  // Loads a fresh configuration, which must happen after FONTCONFIG_PATH is set for that variable
  // to count. The folder is added before the configuration becomes current, so users of the
  // current one see the fonts from the start.
  FcConfig *config = FcInitLoadConfigAndFonts();
  if (!config || !FcConfigAppFontAddDir(config, (const FcChar8 *)folder))
    I_Error("  Error loading font folder '%s'", folder);
  FcConfigSetCurrent(config);
  // The current configuration holds its own reference now.
  FcConfigDestroy(config);
}
