// The column write buffer and its flushers, the view window and the
// per-resolution drawing buffers.
//
// The translucent blend and the fuzz darkening happen here, against the
// pixels already on the target, so the drawers never read the screen.
// Opaque columns need no such step and are written straight to the target;
// the opaque flushers remain for batches registered by hand.

#include "r_drawflush.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lprintf.h"
#include "r_draw.h"
#include "v_patch.h"
#include "v_video.h"
#include "z_zone.h"

uint32_t *int_tempbuf;

int temp_x;
int startx;
int tempyl[4], tempyh[4];
int commontop, commonbot;
int temptype = COL_NONE;

static void R_FlushWholeError(void)
{
  I_Error("R_FlushWholeColumns called without being initialized.\n");
}

static void R_FlushHTError(void)
{
  I_Error("R_FlushHTColumns called without being initialized.\n");
}

static void R_FlushQuadError(void)
{
  I_Error("R_FlushQuadColumn called without being initialized.\n");
}

R_FlushColumns_f R_FlushWholeColumns = R_FlushWholeError;
R_FlushColumns_f R_FlushHTColumns = R_FlushHTError;
R_FlushColumns_f R_FlushQuadColumn = R_FlushQuadError;

const int fuzzoffset_org[FUZZTABLE] = {
  1, -1, 1, -1, 1, 1, -1, 1, 1, -1, 1, 1, 1, -1, 1, 1, 1, -1, -1, -1, -1, 1, -1, -1, 1,
  1, 1, 1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, -1, -1, -1, 1, 1, 1, 1, -1, 1, 1, -1, 1,
};
int fuzzoffset[FUZZTABLE];
int fuzzpos;

int viewwindowx, viewwindowy;
byte *solidcol;

//
// What a flush does with one pixel
//

struct FlushOpaque {
  static inline void Put(uint32_t *dest, const uint32_t *src) { *dest = *src; }
};

// 11/16 of the new colour over 5/16 of the old, per channel, truncated. Red
// and blue share one multiply: the masks keep 8 free bits between them.
struct FlushTranslucent {
  static inline void Put(uint32_t *dest, const uint32_t *src)
  {
    uint32_t d = *dest, s = *src;
    *dest = ((((d & 0xFF00FF) * 5 + (s & 0xFF00FF) * 11) >> 4) & 0xFF00FF) |
            ((((d & 0xFF00) * 5 + (s & 0xFF00) * 11) >> 4) & 0xFF00);
  }
};

// The pixel a row above or below (offset in words), darkened to 15/16 per
// channel, truncated, its top byte cleared.
static inline uint32_t FuzzPixel(const uint32_t *dest, int offset)
{
#if defined(__SSE2__)
  // The four bytes as 16-bit lanes, times 15 (the top byte times 0), over 16.
  const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)dest[offset]), _mm_setzero_si128());
  const __m128i d = _mm_srli_epi16(_mm_mullo_epi16(v, _mm_setr_epi16(15, 15, 15, 0, 0, 0, 0, 0)), 4);
  return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(d, d));
#else
  uint32_t v = dest[offset];
  return (((v & 0xFF00FF) * 15 >> 4) & 0xFF00FF) | (((v & 0xFF00) * 15 >> 4) & 0xFF00);
#endif
}

static inline uint32_t *TargetPixel(int row, int k)
{
  return drawvars.int_topleft + (ptrdiff_t)row * drawvars.int_pitch + startx + k;
}

//
// Whole and HT: column by column
//

template <class Op>
static void FlushColumnRows(int k, int first, int last)
{
  uint32_t *dest = TargetPixel(first, k);
  const uint32_t *src = int_tempbuf + first * 4 + k;
  for (int row = first; row <= last; row++, dest += drawvars.int_pitch, src += 4)
    Op::Put(dest, src);
}

// Darkens rows first..last of batch column k, the table from position p;
// returns the position after the last row. A fuzz pixel reads only its own
// column, so a column at a time, top to bottom, darkens each pixel from the
// same neighbours as a row at a time would.
static int FuzzColumnRows(int k, int first, int last, int p)
{
  uint32_t *dest = TargetPixel(first, k);
  const ptrdiff_t pitch = drawvars.int_pitch;
  for (int n = last - first + 1; n > 0;) {
    // The rows up to the table's end need no wrap check.
    const int run = n < FUZZTABLE - p ? n : FUZZTABLE - p;
    for (const int *off = fuzzoffset + p, *end = off + run; off < end; off++, dest += pitch)
      *dest = FuzzPixel(dest, *off);
    n -= run;
    p += run;
    if (p == FUZZTABLE)
      p = 0;
  }
  return p;
}

static void FlushFuzzRows(int k, int first, int last)
{
  fuzzpos = FuzzColumnRows(k, first, last, fuzzpos);
}

template <class Op>
static void FlushWhole(void)
{
  for (int k = temp_x - 1; k >= 0; k--)
    FlushColumnRows<Op>(k, tempyl[k], tempyh[k]);
}

template <class Op>
static void FlushHT(void)
{
  for (int k = 0; k < 4; k++) {
    FlushColumnRows<Op>(k, tempyl[k], commontop - 1);
    FlushColumnRows<Op>(k, commonbot + 1, tempyh[k]);
  }
}

template <class Op>
static void FlushQuad(void);

// Opaque rows are plain 16-byte copies.
template <>
void FlushQuad<FlushOpaque>(void)
{
  uint32_t *dest = TargetPixel(commontop, 0);
  const uint32_t *src = int_tempbuf + commontop * 4;
  const ptrdiff_t pitch = drawvars.int_pitch;
  for (int row = commontop; row <= commonbot; row++, dest += pitch, src += 4)
    memcpy(dest, src, 4 * sizeof(uint32_t));
}

template <class Op>
static void FlushQuad(void)
{
  uint32_t *dest = TargetPixel(commontop, 0);
  const uint32_t *src = int_tempbuf + commontop * 4;
  for (int row = commontop; row <= commonbot; row++, dest += drawvars.int_pitch, src += 4) {
    Op::Put(dest + 0, src + 0);
    Op::Put(dest + 1, src + 1);
    Op::Put(dest + 2, src + 2);
    Op::Put(dest + 3, src + 3);
  }
}

void R_FlushWhole32(void) { FlushWhole<FlushOpaque>(); }
void R_FlushHT32(void) { FlushHT<FlushOpaque>(); }
void R_FlushQuad32(void) { FlushQuad<FlushOpaque>(); }
void R_FlushWholeTL32(void) { FlushWhole<FlushTranslucent>(); }
void R_FlushHTTL32(void) { FlushHT<FlushTranslucent>(); }
void R_FlushQuadTL32(void) { FlushQuad<FlushTranslucent>(); }

void R_FlushWholeFuzz32(void)
{
  for (int k = temp_x - 1; k >= 0; k--)
    FlushFuzzRows(k, tempyl[k], tempyh[k]);
}

void R_FlushHTFuzz32(void)
{
  for (int k = 0; k < 4; k++) {
    FlushFuzzRows(k, tempyl[k], commontop - 1);
    FlushFuzzRows(k, commonbot + 1, tempyh[k]);
  }
}

// Four private positions, one per column, leaving fuzzpos as it was. Rows
// go top to bottom, so a pixel that reads the row above reads one already
// darkened.
void R_FlushQuadFuzz32(void)
{
  int p = fuzzpos;
  for (int k = 0; k < 4; k++) {
    if (k > 0)
      p = (p + tempyl[k]) % FUZZTABLE;
    FuzzColumnRows(k, commontop, commonbot, p);
  }
}

//
// Batches
//

void R_FlushColumns(void)
{
  if (temp_x == 4 && commontop < commonbot) {
    R_FlushHTColumns();
    R_FlushQuadColumn();
  } else {
    R_FlushWholeColumns();
  }
  temp_x = 0;
}

uint32_t *R_RegisterColumn(int type, int x, int yl, int yh)
{
  if (temp_x == 4 || (temp_x != 0 && (temptype != type || startx + temp_x != x)))
    R_FlushColumns();

  if (temp_x == 0) {
    startx = x;
    tempyl[0] = commontop = yl;
    tempyh[0] = commonbot = yh;
    temptype = type;
    switch (type) {
    case COL_TRANS:
      R_FlushWholeColumns = R_FlushWholeTL32;
      R_FlushHTColumns = R_FlushHTTL32;
      R_FlushQuadColumn = R_FlushQuadTL32;
      break;
    case COL_FUZZ:
      R_FlushWholeColumns = R_FlushWholeFuzz32;
      R_FlushHTColumns = R_FlushHTFuzz32;
      R_FlushQuadColumn = R_FlushQuadFuzz32;
      break;
    default:
      R_FlushWholeColumns = R_FlushWhole32;
      R_FlushHTColumns = R_FlushHT32;
      R_FlushQuadColumn = R_FlushQuad32;
      break;
    }
    temp_x = 1;
    return int_tempbuf + yl * 4;
  }

  tempyl[temp_x] = yl;
  tempyh[temp_x] = yh;
  if (yl > commontop)
    commontop = yl;
  if (yh < commonbot)
    commonbot = yh;
  return int_tempbuf + yl * 4 + temp_x++;
}

static void R_SetFlushErrors(void)
{
  temptype = COL_NONE;
  R_FlushWholeColumns = R_FlushWholeError;
  R_FlushHTColumns = R_FlushHTError;
  R_FlushQuadColumn = R_FlushQuadError;
}

void R_ResetColumnBuffer(void)
{
  if (temp_x != 0)
    R_FlushColumns();
  R_SetFlushErrors();
}

//
// The view window and the per-resolution buffers
//

void R_InitBuffersRes(void)
{
  Z_Free(solidcol);
  Z_Free(int_tempbuf);
  solidcol = (byte *)Z_Calloc((size_t)SCREENWIDTH, 1, PU_STATIC, NULL);
  int_tempbuf = (uint32_t *)Z_Calloc((size_t)SCREENHEIGHT, 16, PU_STATIC, NULL);
  // A batch of the old size would flush rows the new buffer does not hold.
  temp_x = 0;
  R_SetFlushErrors();
}

void R_InitBuffer(int width, int height)
{
  viewwindowx = (SCREENWIDTH - width) >> 1;
  viewwindowy = width == SCREENWIDTH ? 0 : (SCREENHEIGHT - ST_SCALED_HEIGHT - height) >> 1;

  const screeninfo_t *s = &screens[0];
  drawvars.byte_pitch = s->byte_pitch;
  drawvars.int_pitch = s->int_pitch;
  drawvars.byte_topleft = s->data ? s->data + (ptrdiff_t)viewwindowy * s->byte_pitch + viewwindowx : NULL;
  drawvars.int_topleft =
      s->data ? (uint32_t *)s->data + (ptrdiff_t)viewwindowy * s->int_pitch + viewwindowx : NULL;

  if (V_GetMode() == VID_MODE32)
    for (int i = 0; i < FUZZTABLE; i++)
      fuzzoffset[i] = fuzzoffset_org[i] * s->int_pitch;
}
