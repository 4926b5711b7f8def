// Window, video modes and frame presentation.
#ifndef I_VIDEO_H
#define I_VIDEO_H

#include <cstdint>

#include "v_video.h"
#include "vtypes.h"

struct SDL_Surface;

// State of the software image shown through an OpenGL texture.
typedef struct {
  int enabled;
  struct SDL_Surface *screen;   // the off-screen surface the renderer draws into
  struct SDL_Surface *surface;  // the OpenGL window surface
  unsigned int texid;
  unsigned int pboids[2];
  int width, height, size;
  byte *buf;
  byte *colours;  // 256 four-byte entries per palette
  int palette;
  float fU1, fU2, fV1, fV2;
} vid_8ingl_t;

extern struct SDL_Surface *screen;
extern vid_8ingl_t vid_8ingl;

#define MAX_RESOLUTIONS_COUNT 128
extern const char *screen_resolutions_list[MAX_RESOLUTIONS_COUNT];
extern const char *screen_resolution;         // the setting "screen_resolution", "WxH"
extern const char *screen_resolution_lowest;  // smallest listed full-screen size, or null

extern int desired_screenwidth, desired_screenheight;
extern int desired_fullscreen;  // the current mode is full screen
extern int use_fullscreen;      // the user's choice
extern int use_doublebuffer;
extern int use_gl_surface;
extern int gl_colorbuffer_bits;
extern int gl_vsync;  // "gl_vsync": swaps wait for the display
extern int gl_depthbuffer_bits;
extern const char *sdl_videodriver;
extern const char *sdl_video_window_pos;
extern int try_to_reduce_cpu_cache_misses;
extern int newpal;  // palette waiting for the next presented frame; NO_PALETTE_CHANGE when none

#define NO_PALETTE_CHANGE 1000

// The accepted window sizes; anything else falls back with a warning.
#define MIN_SCREENWIDTH 320
#define MIN_SCREENHEIGHT 200
#define MAX_SCREENWIDTH 8192
#define MAX_SCREENHEIGHT 8192

void I_PreInitGraphics(void);
void I_LoadCustomFonts(void);
void I_EnableKeyEvents(void);
void I_InitScreenResolution(void);
video_mode_t I_GetModeFromString(const char *modestr);
void I_CalculateRes(int width, int height);
int I_TestCPUCacheMisses(int width, int height, unsigned int mintime);
void I_FillScreenResolutionsList(void);
void I_ClosestResolution(int *width, int *height, uint32_t flags);
void I_InitGraphics(void);
void I_UpdateVideoMode(void);
void I_SetWindowCaption(void);
void I_SetWindowIcon(void);
void I_SetPalette(int pal);
void I_UploadNewPalette(int pal, int force);
void I_FinishUpdate(void);
void I_UpdateNoBlit(void);
void I_StartFrame(void);
void I_ReadOverlay(void);
void I_RenderOverlay(void);
// The cairo context over screen 0 that the rich-text widgets draw on: built
// for the 32-bit mode (whose 0x00RRGGBB pixels are cairo's RGB24) at each
// mode or size change, which then resets the console; none in the OpenGL
// modes.
void I_ResetRenderContext(void);
struct _cairo *I_GetRenderContext(void);
void I_ShutdownGraphics(void);

// The platform's full-screen modes for the SDL mode flags, largest first:
// the count, or -1 when there is no list or any size is allowed. Tests put a
// list of their own here.
typedef struct {
  int w, h;
} video_size_t;
extern int (*I_QueryModes)(uint32_t flags, video_size_t *modes, int max);

#endif
