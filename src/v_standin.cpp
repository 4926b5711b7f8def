// Stand-ins for the neighbours of the video and platform layers that are not
// built yet. They keep the call order of the real modules and draw, size or
// play nothing; each goes when its module is built.

#include "v_standin.h"

#include <cmath>
#include <cstring>

#include "lprintf.h"

int render_screen_multiply = 1;
int screen_multiply = 1;
int interlaced_scanning_requires_clearing;
// Plain pixel repetition, enough to fill a window made larger by the factor.
void R_ProcessScreenMultiply(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest)
{
  int f = screen_multiply;
  for (int y = SCREENHEIGHT * f - 1; y >= 0; y--) {
    const byte *s = src + (size_t)(y / f) * (size_t)pitch_src;
    byte *d = dest + (size_t)y * (size_t)pitch_dest;
    for (int x = SCREENWIDTH * f - 1; x >= 0; x--)
      memmove(d + (size_t)x * (size_t)depth, s + (size_t)(x / f) * (size_t)depth, (size_t)depth);
  }
}

void AM_SetResolution(void) {}
