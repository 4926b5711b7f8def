// Screen multiply. Factors 2 and 4 have routines of their own that repeat
// whole pixels by a fixed count; the general routine repeats by the factor
// in effect. Each writes the first output row of a block and copies it into
// the rows below, unless interlaced.
//
// Every routine runs from the bottom row up: in place, output row y x factor
// lies at or below source row y, so nothing still to be read is
// overwritten, except for row 0, whose output overlaps its own input; the
// caller passes a copy of that row.

#include "r_screenmultiply.h"

#include <cstdint>
#include <cstring>

#include "lprintf.h"
#include "m_configvars.h"
#include "v_video.h"
#include "z_zone.h"

int render_screen_multiply = 1;
int screen_multiply = 1;
int interlaced_scanning_requires_clearing;

static byte *tmpbuf;  // one source row, for row 0 in place
static size_t tmpbuf_size;

// One source row into output row `out`, each pixel `factor` times (right to
// left, so that a row expanding over itself reads before it writes).
template <typename T, int Factor>
static void ExpandRow(const byte *src_row, byte *out, int width, int factor)
{
  const T *s = (const T *)src_row;
  T *d = (T *)out;
  const int f = Factor ? Factor : factor;
  for (int x = width - 1; x >= 0; x--) {
    T v = s[x];
    T *p = d + (size_t)x * (size_t)f;
    for (int i = f - 1; i >= 0; i--)
      p[i] = v;
  }
}

template <int Factor>
static void ExpandRowByDepth(const byte *src_row, byte *out, int depth, int width, int factor)
{
  switch (depth) {
  case 1:
    ExpandRow<uint8_t, Factor>(src_row, out, width, factor);
    break;
  case 2:
    ExpandRow<uint16_t, Factor>(src_row, out, width, factor);
    break;
  default:
    ExpandRow<uint32_t, Factor>(src_row, out, width, factor);
    break;
  }
}

template <int Factor>
static void MultiplyRows(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest, int ytop, int ybottom,
                         int interlaced, int factor)
{
  const int f = Factor ? Factor : factor;
  const size_t out_bytes = (size_t)SCREENWIDTH * (size_t)depth * (size_t)f;
  for (int y = ybottom; y >= ytop; y--) {
    byte *out = dest + (size_t)pitch_dest * (size_t)f * (size_t)y;
    ExpandRowByDepth<Factor>(src + (size_t)pitch_src * (size_t)y, out, depth, SCREENWIDTH, f);
    if (!interlaced)
      for (int i = 1; i < f; i++)
        memcpy(out + (size_t)pitch_dest * (size_t)i, out, out_bytes);
  }
}

void R_ProcessScreenMultiplyBlock2x(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest, int ytop,
                                    int ybottom, int interlaced)
{
  MultiplyRows<2>(src, dest, depth, pitch_src, pitch_dest, ytop, ybottom, interlaced, 2);
}

void R_ProcessScreenMultiplyBlock4x(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest, int ytop,
                                    int ybottom, int interlaced)
{
  MultiplyRows<4>(src, dest, depth, pitch_src, pitch_dest, ytop, ybottom, interlaced, 4);
}

void R_ProcessScreenMultiplyBlock(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest, int ytop,
                                  int ybottom)
{
  MultiplyRows<0>(src, dest, depth, pitch_src, pitch_dest, ytop, ybottom, render_interlaced_scanning,
                  screen_multiply);
}

static void MultiplyAll(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest, int ytop, int ybottom)
{
  switch (screen_multiply) {
  case 2:
    R_ProcessScreenMultiplyBlock2x(src, dest, depth, pitch_src, pitch_dest, ytop, ybottom,
                                   render_interlaced_scanning);
    break;
  case 4:
    R_ProcessScreenMultiplyBlock4x(src, dest, depth, pitch_src, pitch_dest, ytop, ybottom,
                                   render_interlaced_scanning);
    break;
  default:
    R_ProcessScreenMultiplyBlock(src, dest, depth, pitch_src, pitch_dest, ytop, ybottom);
    break;
  }
}

void R_ProcessScreenMultiply(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest)
{
  if (screen_multiply <= 1 || SCREENHEIGHT <= 0 || SCREENWIDTH <= 0)
    return;
  if (depth != 1 && depth != 2 && depth != 4) {
    I_Error("R_ProcessScreenMultiply: unsupported pixel depth %d", depth);
    return;
  }

  const int f = screen_multiply;
  vboolean clear = vfalse;
  if (interlaced_scanning_requires_clearing) {
    interlaced_scanning_requires_clearing = (interlaced_scanning_requires_clearing + 1) % 3;
    clear = vtrue;
  }
  const vboolean in_place = src == dest;
  // In place the target is the picture: its gaps are cleared after the
  // enlargement instead of before.
  if (clear && !in_place)
    memset(dest, 0, (size_t)pitch_dest * (size_t)f * (size_t)SCREENHEIGHT);

  if (!in_place) {
    MultiplyAll(src, dest, depth, pitch_src, pitch_dest, 0, SCREENHEIGHT - 1);
  } else {
    MultiplyAll(src, dest, depth, pitch_src, pitch_dest, 1, SCREENHEIGHT - 1);
    const size_t row = (size_t)SCREENWIDTH * (size_t)depth;
    if (tmpbuf_size < row) {
      Z_Free(tmpbuf);
      tmpbuf = (byte *)Z_Malloc(row, PU_STATIC, NULL);
      tmpbuf_size = row;
    }
    memcpy(tmpbuf, src, row);
    MultiplyAll(tmpbuf, dest, depth, pitch_src, pitch_dest, 0, 0);
    if (clear && render_interlaced_scanning)
      for (int y = 0; y < SCREENHEIGHT * f; y++)
        if (y % f)
          memset(dest + (size_t)pitch_dest * (size_t)y, 0, row * (size_t)f);
  }
}
