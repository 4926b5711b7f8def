// Decoding of replacement pictures with SDL_image.

#include "SDL/i_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "z_zone.h"

// The surface's texels as R, G, B, A bytes in memory order.
static byte *ToRGBA(SDL_Surface *surface, int *width, int *height, const char **error)
{
  // Masks apply to the texel read as a 32-bit number, so the two branches mirror each other. On a
  // little-endian machine the lowest byte comes first in memory, and R therefore takes 0x000000ff;
  // on a big-endian one the highest byte comes first.
  SDL_PixelFormat format;
  memset(&format, 0, sizeof(format));
  format.BitsPerPixel = 32;
  format.BytesPerPixel = 4;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
  format.Rmask = 0x000000ff;
  format.Gmask = 0x0000ff00;
  format.Bmask = 0x00ff0000;
  format.Amask = 0xff000000;
  format.Rshift = 0;
  format.Gshift = 8;
  format.Bshift = 16;
  format.Ashift = 24;
#else
  format.Rmask = 0xff000000;
  format.Gmask = 0x00ff0000;
  format.Bmask = 0x0000ff00;
  format.Amask = 0x000000ff;
  format.Rshift = 24;
  format.Gshift = 16;
  format.Bshift = 8;
  format.Ashift = 0;
#endif
  format.alpha = 255;
  SDL_Surface *rgba = SDL_ConvertSurface(surface, &format, SDL_SWSURFACE);
  // The source surface is consumed here whether or not the conversion worked, so callers must not
  // use or free it afterwards.
  SDL_FreeSurface(surface);
  if (!rgba) {
    *error = SDL_GetError();
    return NULL;
  }
  const int w = rgba->w, h = rgba->h;
  byte *out = NULL;
  if (w > 0 && h > 0 && SDL_LockSurface(rgba) == 0) {
    out = (byte *)Z_Malloc((size_t)w * h * 4, PU_STATIC, NULL);
    // Rows are copied one by one: the surface's pitch may exceed w x 4.
    for (int y = 0; y < h; y++)
      memcpy(out + (size_t)y * w * 4, (const byte *)rgba->pixels + (size_t)y * rgba->pitch, (size_t)w * 4);
    SDL_UnlockSurface(rgba);
    *width = w;
    *height = h;
  } else {
    *error = "empty picture";
  }
  // The texels were copied into the zone block, so the converted surface can go. On failure out is
  // still null and the caller's width and height are untouched.
  SDL_FreeSurface(rgba);
  return out;
}

byte *I_DecodeImage(const void *data, int size, int *width, int *height, const char **error)
{
  SDL_Surface *surface = NULL;
  if (data && size > 0) {
    // The final 1 makes the loader close its reader even on failure, so the TGA attempt has to
    // open a fresh one over the same bytes.
    surface = IMG_Load_RW(SDL_RWFromConstMem(data, size), 1);
    if (!surface)
      surface = IMG_LoadTyped_RW(SDL_RWFromConstMem(data, size), 1, (char *)"TGA");
  }
  if (!surface) {
    *error = SDL_GetError();
    return NULL;
  }
  return ToRGBA(surface, width, height, error);
}

byte *I_DecodeImageRGB(const void *data, int size, vboolean bmp_only, int *width, int *height,
                       const char **error)
{
  SDL_Surface *surface = NULL;
  if (data && size > 0)
    surface = bmp_only ? SDL_LoadBMP_RW(SDL_RWFromConstMem(data, size), 1)
                       : IMG_Load_RW(SDL_RWFromConstMem(data, size), 1);
  if (!surface) {
    *error = SDL_GetError();
    return NULL;
  }
  // The RGBA block is only an intermediate step: ToRGBA takes over the surface, and its *error
  // stands when it returns null.
  int w = 0, h = 0;
  byte *rgba = ToRGBA(surface, &w, &h, error);
  if (!rgba)
    return NULL;
  const size_t n = (size_t)w * (size_t)h;
  byte *rgb = (byte *)Z_Malloc(n * 3, PU_STATIC, NULL);
  // Drops every fourth byte. Texel 2, for example, moves from bytes 8 to 10 of the RGBA block to
  // bytes 6 to 8 of the packed one.
  for (size_t i = 0; i < n; i++) {
    rgb[i * 3] = rgba[i * 4];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
  }
  Z_Free(rgba);
  *width = w;
  *height = h;
  return rgb;
}

byte *I_LoadImageFile(const char *path, int *width, int *height, const char **error)
{
  // Unlike I_DecodeImage, this makes a single attempt, with no second reading as TGA.
  SDL_Surface *surface = IMG_Load(path);
  if (!surface) {
    *error = SDL_GetError();
    return NULL;
  }
  return ToRGBA(surface, width, height, error);
}
