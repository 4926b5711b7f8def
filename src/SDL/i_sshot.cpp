// Screenshots: the presented picture written as a PNG file, and grabbed as
// packed RGB for video capture. In the OpenGL modes the pixels come from the
// OpenGL renderer's read-back of the presented frame, otherwise from the
// window surface.

#include "i_sshot.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "gl_2d.h"
#include "i_video.h"
#include "lprintf.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "g_state.h"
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
#include "w_wad.h"
#include "vtypes.h"
#include "v_video.h"
#include "z_zone.h"

static void I_PNGError(png_structp png, png_const_charp message)
{
  lprintf(LO_ERROR, "I_ScreenShot: %s\n", message);
  png_longjmp(png, 1);
}

static void I_PNGWarning(png_structp png, png_const_charp message)
{
  (void)png;
  lprintf(LO_WARN, "I_ScreenShot: %s\n", message);
}

// Everything libpng touches after setjmp lives in this record, so a longjmp
// back cannot leave a local half-updated.
typedef struct {
  FILE *f;
  png_structp png;
  png_infop info;
} png_write_t;

static int I_WritePNGRows(png_write_t *w, const byte *rgb, int width, int height)
{
  if (setjmp(png_jmpbuf(w->png)))
    return -1;
  png_set_compression_level(w->png, 2);
  png_init_io(w->png, w->f);
  png_set_IHDR(w->png, w->info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_time mod;
  png_convert_from_time_t(&mod, time(NULL));
  png_set_tIME(w->png, w->info, &mod);
  png_write_info(w->png, w->info);
  for (int y = 0; y < height; y++)
    png_write_row(w->png, rgb + (size_t)y * width * 3);
  png_write_end(w->png, w->info);
  return 0;
}

int I_WritePNG(const char *fname, const byte *rgb, int width, int height)
{
  if (!rgb || width <= 0 || height <= 0)
    return -1;
  png_write_t w = {NULL, NULL, NULL};
  w.f = fopen(fname, "wb");
  if (!w.f)
    return -1;
  int result = -1;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, I_PNGError, I_PNGWarning);
  if (w.png) {
    w.info = png_create_info_struct(w.png);
    if (w.info)
      result = I_WritePNGRows(&w, rgb, width, height);
    png_destroy_write_struct(&w.png, &w.info);
  }
  if (fclose(w.f) != 0)
    result = -1;
  return result;
}

// One pixel of any depth as RGB: through the palette for 8-bit surfaces,
// else by the format's masks, shifts and losses.
static void I_SurfacePixel(const SDL_PixelFormat *fmt, const byte *p, byte *out)
{
  Uint32 pixel = 0;
  switch (fmt->BytesPerPixel) {
  case 1: pixel = p[0]; break;
  case 2: {
    Uint16 v;
    memcpy(&v, p, 2);
    pixel = v;
    break;
  }
  case 3:
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN)
      pixel = p[0] | (p[1] << 8) | (p[2] << 16);
    else
      pixel = (p[0] << 16) | (p[1] << 8) | p[2];
    break;
  default: memcpy(&pixel, p, 4); break;
  }
  if (fmt->palette) {
    const SDL_Color *c = &fmt->palette->colors[pixel < (Uint32)fmt->palette->ncolors ? pixel : 0];
    out[0] = c->r;
    out[1] = c->g;
    out[2] = c->b;
    return;
  }
  out[0] = (byte)(((pixel & fmt->Rmask) >> fmt->Rshift) << fmt->Rloss);
  out[1] = (byte)(((pixel & fmt->Gmask) >> fmt->Gshift) << fmt->Gloss);
  out[2] = (byte)(((pixel & fmt->Bmask) >> fmt->Bshift) << fmt->Bloss);
}

// Converts the top-left width x height pixels of a locked surface into
// packed RGB, row by row by the pitch: a surface's rows may be padded.
static void I_SurfaceToRGB(const SDL_Surface *surface, byte *rgb, int width, int height, int out_width)
{
  const SDL_PixelFormat *fmt = surface->format;
  for (int y = 0; y < height; y++) {
    const byte *row = (const byte *)surface->pixels + (size_t)y * surface->pitch;
    byte *out = rgb + (size_t)y * out_width * 3;
    for (int x = 0; x < width; x++)
      I_SurfacePixel(fmt, row + (size_t)x * fmt->BytesPerPixel, out + x * 3);
  }
}

int I_ScreenShot(const char *fname)
{
  if (V_GetMode() == VID_MODEGL || vid_8ingl.enabled) {
    // The read-back is taken before the file is made: without a frame no
    // empty file is left behind.
    const byte *rgb = glq_ReadScreen();
    if (!rgb)
      return -1;
    return I_WritePNG(fname, rgb, REAL_SCREENWIDTH, REAL_SCREENHEIGHT);
  }
  SDL_Surface *surface = screen;
  if (!surface || surface->w <= 0 || surface->h <= 0)
    return -1;

  int width = surface->w, height = surface->h;
  byte *rgb = (byte *)Z_Malloc((size_t)width * height * 3, PU_STATIC, NULL);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) {
    Z_Free(rgb);
    return -1;
  }
  I_SurfaceToRGB(surface, rgb, width, height, width);
  if (SDL_MUSTLOCK(surface))
    SDL_UnlockSurface(surface);

  int result = I_WritePNG(fname, rgb, width, height);
  Z_Free(rgb);
  return result;
}

const byte *I_GrabScreen(void)
{
  static byte *grab;
  static size_t grab_size;

  if (V_GetMode() == VID_MODEGL || vid_8ingl.enabled)
    return glq_ReadScreen();
  if (REAL_SCREENWIDTH <= 0 || REAL_SCREENHEIGHT <= 0)
    return NULL;
  size_t need = (size_t)REAL_SCREENWIDTH * REAL_SCREENHEIGHT * 3;
  if (!grab || grab_size < need) {
    Z_Free(grab);
    grab = (byte *)Z_Calloc(need, 1, PU_STATIC, NULL);
    grab_size = need;
  }
  SDL_Surface *surface = screen;
  if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0))
    return grab;
  // The capture's frame size is the window's; a surface of another size
  // gives what it has and never more.
  int width = surface->w < REAL_SCREENWIDTH ? surface->w : REAL_SCREENWIDTH;
  int height = surface->h < REAL_SCREENHEIGHT ? surface->h : REAL_SCREENHEIGHT;
  I_SurfaceToRGB(surface, grab, width, height, REAL_SCREENWIDTH);
  if (SDL_MUSTLOCK(surface))
    SDL_UnlockSurface(surface);
  return grab;
}
