// Column and span drawers: every textured pixel of the software renderer.
//
// Sections: the drawing state and the filter tables; the column drawers; the
// span drawers; the dispatch tables; the view border.
//
// The 42 drawers are one template each for columns and spans, instantiated
// per pipeline, texture filter and light filter; the choice is made once per
// job through the tables, never per pixel. Light and filter weights are all
// folded into the 64-weight palette table: palette colour c at weight w is
// V_Palette32[c * 64 + w], so bilinear filtering is four table reads added,
// and the four weights never sum above 63, so no channel carries into the next.

#include "r_draw.h"

#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define R_DRAW_WIDE 1
#else
#define R_DRAW_WIDE 0
#endif

#include "am_map.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "st_stuff.h"
#include "v_palette.h"
#include "v_patch.h"
#include <cstdint>
#include "d_deh.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_data.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_video.h"
#include "w_wad.h"
#include "vtypes.h"

//
// The drawing state and the filter tables
//

draw_vars_t drawvars = {
  NULL, NULL, 0, 0,
  RDRAW_FILTER_POINT, RDRAW_FILTER_POINT, RDRAW_FILTER_POINT, RDRAW_FILTER_POINT, RDRAW_FILTER_POINT,
  RDRAW_MASKEDCOLUMNEDGE_SQUARE, RDRAW_MASKEDCOLUMNEDGE_SQUARE,
  0xC000,  // three quarters of a texel per pixel
};

int &drawvars_filter_wall = drawvars.filterwall;
int &drawvars_filter_floor = drawvars.filterfloor;
int &drawvars_filter_sprite = drawvars.filtersprite;
int &drawvars_filter_patch = drawvars.filterpatch;
int &drawvars_filter_z = drawvars.filterz;
int &drawvars_filter_threshold = drawvars.mag_threshold;
int &drawvars_sprite_edges = drawvars.sprite_edges;
int &drawvars_patch_edges = drawvars.patch_edges;

// Rows by y & 3, columns by x & 3 of the pixel's place in the drawing target.
const byte filter_ditherMatrix[4][4] = {
  {0, 224, 48, 208},
  {176, 80, 128, 96},
  {192, 32, 240, 16},
  {112, 144, 64, 160},
};

byte filter_roundedRowMap[4 * 16];
byte filter_roundedUVMap[64 * 64];

void R_FilterInit(void)
{
  for (int code = 0; code < 16; code++) {
    filter_roundedRowMap[0 * 16 + code] = (code == 8 || code == 10) ? 0 : 1;
    filter_roundedRowMap[1 * 16 + code] = (code == 1 || code == 5) ? 2 : 1;
    filter_roundedRowMap[2 * 16 + code] = (code == 4 || code == 5) ? 0 : 1;
    filter_roundedRowMap[3 * 16 + code] = (code == 2 || code == 10) ? 2 : 1;
  }
  // Beyond the diagonal half-way to a texel's centre, each corner takes its
  // corner colour; the middle keeps the texel (entry 4).
  for (int i = 0; i < 64; i++) {
    for (int j = 0; j < 64; j++) {
      int s = 32 - i, t = 32 - j;
      byte v;
      if (s >= 0 && t >= 0)
        v = s + t > 32 ? 0 : 4;
      else if (s >= 0 && t <= 0)
        v = s - t > 32 ? 2 : 4;
      else if (s <= 0 && t >= 0)
        v = t - s > 32 ? 1 : 4;
      else
        v = -s - t > 32 ? 3 : 4;
      filter_roundedUVMap[i * 64 + j] = v;
    }
  }
}

// The frame's lit rows: lit_rows[r * 256 + t] is V_Palette32[row r of the
// colormap at index t], the pixel a lit drawer writes, for every row of the
// colormap in force and the palette it was built with.
static uint32_t lit_rows[LIT_ROWS * 256];
static const lighttable_t *lit_colormap;
static const uint32_t *lit_palette;

void R_InitLitColormap(const lighttable_t *colormap)
{
  lit_colormap = colormap;
  lit_palette = V_Palette32;
  if (!colormap || !V_Palette32)
    return;
  for (int i = 0; i < LIT_ROWS * 256; i++)
    lit_rows[i] = V_Palette32[colormap[i] * 64 + 63];
}

const uint32_t *R_LitColormap(const lighttable_t *map)
{
  uintptr_t at = (uintptr_t)map - (uintptr_t)lit_colormap;
  if (!lit_colormap || lit_palette != V_Palette32 || at >= LIT_ROWS * 256 || (at & 255))
    return NULL;
  return lit_rows + at;
}

//
// The wide loop: on processors with AVX2, a flat span's eight positions step
// side by side where SSE2 steps four, and the texel indices come out of the
// two halves. The four-wide loop stays for processors without it, and for
// the rest of a span, and gives the same pixels.
//

#if R_DRAW_WIDE
static vboolean R_WideUsable(void)
{
  // Static initialisers may run before the processor's model is read.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? vtrue : vfalse;
}
static const vboolean draw_wide_usable = R_WideUsable();
#else
static const vboolean draw_wide_usable = vfalse;
#endif
static vboolean draw_wide = draw_wide_usable;

vboolean R_SetWideDrawers(vboolean on)
{
  draw_wide = on && draw_wide_usable;
  return draw_wide;
}

// Spans this long and longer take the wide loop: a shorter one would spend
// more on the call than the wide loop saves.
#define WIDE_SPAN 16

#if R_DRAW_WIDE
#define R_WIDE __attribute__((target("avx2")))

R_WIDE static inline __m256i WideLanes(uint32_t first, uint32_t step)
{
  return _mm256_add_epi32(_mm256_set1_epi32((int)first),
                          _mm256_mullo_epi32(_mm256_set1_epi32((int)step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// A flat span, eight pixels a pass (see DrawSpan).
R_WIDE static int WideSpan(const byte *src, const uint32_t *lit, uint32_t *&dest, int n, uint32_t &xp,
                           uint32_t &yp, uint32_t xs, uint32_t ys)
{
  __m256i x = WideLanes(xp, xs), y = WideLanes(yp, ys);
  const __m256i xs8 = _mm256_set1_epi32((int)(8 * xs)), ys8 = _mm256_set1_epi32((int)(8 * ys));
  const __m256i rows = _mm256_set1_epi32(0xFC0);
  uint32_t *d = dest;
  for (; n >= 8; n -= 8, d += 8) {
    const __m256i i = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(y, 20), rows), _mm256_srli_epi32(x, 26));
    x = _mm256_add_epi32(x, xs8);
    y = _mm256_add_epi32(y, ys8);
    const __m128i lo = _mm256_castsi256_si128(i), hi = _mm256_extracti128_si256(i, 1);
    d[0] = lit[src[_mm_extract_epi16(lo, 0)]];
    d[1] = lit[src[_mm_extract_epi16(lo, 2)]];
    d[2] = lit[src[_mm_extract_epi16(lo, 4)]];
    d[3] = lit[src[_mm_extract_epi16(lo, 6)]];
    d[4] = lit[src[_mm_extract_epi16(hi, 0)]];
    d[5] = lit[src[_mm_extract_epi16(hi, 2)]];
    d[6] = lit[src[_mm_extract_epi16(hi, 4)]];
    d[7] = lit[src[_mm_extract_epi16(hi, 6)]];
  }
  dest = d;
  xp = (uint32_t)_mm256_cvtsi256_si32(x);
  yp = (uint32_t)_mm256_cvtsi256_si32(y);
  return n;
}
#undef R_WIDE
#endif

#if defined(__SSE2__)
// Four positions a step apart.
static inline __m128i Lanes4(uint32_t first, uint32_t step)
{
  return _mm_add_epi32(_mm_set1_epi32((int)first), _mm_setr_epi32(0, (int)step, (int)(2 * step), (int)(3 * step)));
}
#endif

const byte *filter_getScale2xQuadColors(byte e, byte b, byte f, byte h, byte d)
{
  // One for each thread: both drawing threads may draw rounded texels at once.
  static thread_local byte quad[5];
  const byte rowcolours[3] = {d, e, f};
  int code = (b == f) | (f == h) << 1 | (h == d) << 2 | (d == b) << 3;
  for (int k = 0; k < 4; k++)
    quad[k] = rowcolours[filter_roundedRowMap[k * 16 + code]];
  quad[4] = e;
  return quad;
}

void R_SetDefaultDrawColumnVars(draw_column_vars_t *dcvars)
{
  dcvars->x = dcvars->yl = dcvars->yh = 0;
  dcvars->z = 0;
  dcvars->iscale = 0;
  dcvars->texturemid = 0;
  dcvars->texheight = 0;
  dcvars->texu = 0;
  dcvars->source = dcvars->prevsource = dcvars->nextsource = NULL;
  dcvars->colormap = dcvars->nextcolormap = colormaps ? colormaps[0] : NULL;
  dcvars->translation = NULL;
  dcvars->edgeslope = 0;
  dcvars->drawingmasked = 0;
  dcvars->edgetype = (sloped_edge_type_e)drawvars.sprite_edges;
  dcvars->flags = 0;
}

//
// Column drawers
//

namespace {

// Texel rows by texture height. Each keeps the position and gives the row
// under it and the row below that, wrapped alike; the position's low 16
// bits never change under wrapping, so the filters read their fractions
// from it whatever the height.
struct Wrap128 {
  fixed_t frac;
  Wrap128(int, fixed_t f) : frac(f) {}
  int Row() const { return (frac & 0x7FFFFF) >> 16; }
  int Next() const { return ((frac + FRACUNIT) & 0x7FFFFF) >> 16; }
  void Step(fixed_t s) { frac += s; }
};

struct WrapNone {
  fixed_t frac;
  WrapNone(int, fixed_t f) : frac(f) {}
  int Row() const { return frac >> 16; }
  int Next() const { return (frac >> 16) + 1; }
  void Step(fixed_t s) { frac += s; }
};

struct WrapPow2 {
  fixed_t frac, mask;
  WrapPow2(int texheight, fixed_t f) : frac(f), mask(((texheight - 1) << 16) | 0xFFFF) {}
  int Row() const { return (frac & mask) >> 16; }
  int Next() const { return ((frac + FRACUNIT) & mask) >> 16; }
  void Step(fixed_t s) { frac += s; }
};

// Any other height: the position is kept inside [0, height). A step longer
// than the texture (a tiny texture far away) takes as many subtractions as
// it needs, so the row never leaves the column.
struct WrapOther {
  fixed_t frac, heightmask;
  WrapOther(int texheight, fixed_t f) : heightmask(texheight << 16)
  {
    int64_t r = (int64_t)f % heightmask;
    frac = (fixed_t)(r < 0 ? r + heightmask : r);
  }
  int Row() const { return frac >> 16; }
  int Next() const
  {
    fixed_t n = frac + FRACUNIT;
    return (n >= heightmask ? n - heightmask : n) >> 16;
  }
  void Step(fixed_t s)
  {
    // In 64 bits: a tall texture (up to 32767 rows) seen from afar steps
    // past the 32-bit range from its last rows.
    int64_t f = (int64_t)frac + s;
    while (f >= heightmask)
      f -= heightmask;
    frac = (fixed_t)f;
  }
};

// The colour step: translation (translated pipeline), then the light table.
template <int PIPE, int LIGHT>
inline int Shade(const draw_column_vars_t *dc, const lighttable_t *map, byte t)
{
  if (PIPE == RDC_PIPELINE_TRANSLATED)
    t = dc->translation[t];
  return LIGHT == RDRAW_FILTER_NONE ? t : map[t];
}

// Point sampling through the frame's lit rows: one table read a pixel, two
// pixels a pass (the drawers' hottest loop).
template <int PIPE, class Wrap>
void LitColumnLoop(const draw_column_vars_t *dc, const uint32_t *lit, uint32_t *dest, ptrdiff_t pitch,
                   int count, fixed_t frac);

// Power-of-two heights (walls of 128 rows, the common case, 64 and 256):
// the position shifted up by 16 - log2(height) keeps the row's bits at the
// top of the word, so the row is the position shifted down by `shift`
// (32 - log2(height)) with no mask, and sums agree with the unshifted ones
// in every bit kept.
// Inlined in both callers: a call would cost more than a short column.
__attribute__((always_inline)) static inline void LitPow2Rows(const byte *src, const uint32_t *lit, uint32_t *dest,
                                                              ptrdiff_t pitch, int n, uint32_t pos, uint32_t step,
                                                              int shift)
{
  // Two positions a row apart, each stepping two rows: every row's index is
  // then a copy and a shift. Scalar on purpose: with the indices read out of
  // SSE2 or AVX2 lanes the loop takes fewer instructions but more time.
  const uint32_t *const end = dest + (ptrdiff_t)(n & ~3) * pitch;
  const uint32_t step2 = 2 * step;
  uint32_t pa = pos, pb = pos + step;
  for (; dest != end; dest += 4 * pitch) {
    const uint32_t r0 = pa >> shift, r1 = pb >> shift;
    pa += step2;
    pb += step2;
    const uint32_t r2 = pa >> shift, r3 = pb >> shift;
    pa += step2;
    pb += step2;
    dest[0] = lit[src[r0]];
    dest[pitch] = lit[src[r1]];
    dest[2 * pitch] = lit[src[r2]];
    dest[3 * pitch] = lit[src[r3]];
  }
  for (n &= 3; n > 0; n--, dest += pitch, pa += step)
    dest[0] = lit[src[pa >> shift]];
}

template <>
void LitColumnLoop<RDC_PIPELINE_STANDARD, Wrap128>(const draw_column_vars_t *dc, const uint32_t *lit,
                                                   uint32_t *dest, ptrdiff_t pitch, int count, fixed_t frac)
{
  LitPow2Rows(dc->source, lit, dest, pitch, count + 1, (uint32_t)frac << 9, (uint32_t)dc->iscale << 9, 25);
}

// Any other height (most sprites): the position stays in [0, height), and
// a step shorter than the texture needs at most one subtraction a row, in
// 32 bits (two heights are still below 2^32).
static inline void LitOtherRows(const byte *src, const uint32_t *lit, uint32_t *dest, ptrdiff_t pitch, int n,
                                uint32_t pos, uint32_t step, uint32_t height)
{
#if defined(__SSE2__)
  if (n >= 8) {
    // Four positions a row apart, each stepping four rows: four steps taken
    // modulo the height are shorter than it, so one subtraction still keeps
    // each in [0, height), and each row's texel is the position's high word.
    uint32_t first[4];
    for (int k = 0; k < 4; k++)
      first[k] = (uint32_t)(((uint64_t)pos + (uint64_t)k * step) % height);
    const uint32_t step4 = (uint32_t)(4 * (uint64_t)step % height);
    // Unsigned comparisons through the signed one, both sides biased.
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i h = _mm_set1_epi32((int)height), last = _mm_set1_epi32((int)((height - 1) ^ 0x80000000u));
    const __m128i s4 = _mm_set1_epi32((int)step4);
    __m128i p = _mm_loadu_si128((const __m128i *)first);
    const uint32_t *const end = dest + (ptrdiff_t)(n & ~3) * pitch;
    for (; dest != end; dest += 4 * pitch) {
      dest[0] = lit[src[_mm_extract_epi16(p, 1)]];
      dest[pitch] = lit[src[_mm_extract_epi16(p, 3)]];
      dest[2 * pitch] = lit[src[_mm_extract_epi16(p, 5)]];
      dest[3 * pitch] = lit[src[_mm_extract_epi16(p, 7)]];
      p = _mm_add_epi32(p, s4);
      const __m128i over = _mm_cmpgt_epi32(_mm_xor_si128(p, bias), last);
      p = _mm_sub_epi32(p, _mm_and_si128(over, h));
    }
    pos = (uint32_t)_mm_cvtsi128_si32(p);
    n &= 3;
  }
#endif
  for (; n > 0; n--, dest += pitch) {
    *dest = lit[src[pos >> 16]];
    pos += step;
    if (pos >= height)
      pos -= height;
  }
}

template <int PIPE, class Wrap>
void LitColumnLoop(const draw_column_vars_t *dc, const uint32_t *lit, uint32_t *dest, ptrdiff_t pitch,
                   int count, fixed_t frac)
{
  if (std::is_same_v<Wrap, WrapPow2> && PIPE == RDC_PIPELINE_STANDARD && dc->texheight > 1 &&
      dc->texheight <= 65536) {
    // The rows of these heights fit the 16-bit words the indices are read as.
    const int k = __builtin_ctz((unsigned)dc->texheight);
    LitPow2Rows(dc->source, lit, dest, pitch, count + 1, (uint32_t)frac << (16 - k), (uint32_t)dc->iscale << (16 - k),
                32 - k);
    return;
  }
  if (std::is_same_v<Wrap, WrapOther> && PIPE == RDC_PIPELINE_STANDARD &&
      (uint32_t)dc->iscale < (uint32_t)dc->texheight << 16) {
    const WrapOther w(dc->texheight, frac);
    LitOtherRows(dc->source, lit, dest, pitch, count + 1, (uint32_t)w.frac, (uint32_t)dc->iscale,
                 (uint32_t)w.heightmask);
    return;
  }
  Wrap w(dc->texheight, frac);
  const fixed_t step = dc->iscale;
  const byte *src = dc->source;
  const byte *tr = dc->translation;
  for (; count >= 1; count -= 2, dest += 2 * pitch) {
    byte t0 = src[w.Row()];
    w.Step(step);
    byte t1 = src[w.Row()];
    w.Step(step);
    if (PIPE == RDC_PIPELINE_TRANSLATED) {
      t0 = tr[t0];
      t1 = tr[t1];
    }
    dest[0] = lit[t0];
    dest[pitch] = lit[t1];
  }
  if (count == 0) {
    byte t = src[w.Row()];
    dest[0] = lit[PIPE == RDC_PIPELINE_TRANSLATED ? tr[t] : t];
  }
}

// The dither between two lit rows.
template <int PIPE, class Wrap>
void LitDitherColumnLoop(const draw_column_vars_t *dc, const uint32_t *lit, const uint32_t *litnext,
                         uint32_t *dest, ptrdiff_t pitch, int y, int count, fixed_t frac)
{
  Wrap w(dc->texheight, frac);
  const fixed_t step = dc->iscale;
  const byte *src = dc->source;
  const byte *dither = &filter_ditherMatrix[0][dc->x & 3];
  const int zfrac = (dc->z >> 6) & 255;
  for (; count >= 0; count--, y++, dest += pitch, w.Step(step)) {
    byte t = src[w.Row()];
    if (PIPE == RDC_PIPELINE_TRANSLATED)
      t = dc->translation[t];
    *dest = (dither[(y & 3) * 4] < zfrac ? litnext : lit)[t];
  }
}

template <int PIPE, int TEX, int LIGHT, class Wrap>
void ColumnLoop(const draw_column_vars_t *dc, uint32_t *dest, ptrdiff_t pitch, int y, int count, fixed_t frac)
{
  if (TEX == RDRAW_FILTER_POINT && LIGHT == RDRAW_FILTER_POINT) {
    if (const uint32_t *lit = R_LitColormap(dc->colormap)) {
      LitColumnLoop<PIPE, Wrap>(dc, lit, dest, pitch, count, frac);
      return;
    }
  }
  if (TEX == RDRAW_FILTER_POINT && LIGHT == RDRAW_FILTER_LINEAR) {
    const uint32_t *lit = R_LitColormap(dc->colormap), *litnext = R_LitColormap(dc->nextcolormap);
    if (lit && litnext) {
      LitDitherColumnLoop<PIPE, Wrap>(dc, lit, litnext, dest, pitch, y, count, frac);
      return;
    }
  }

  Wrap w(dc->texheight, frac);
  const fixed_t step = dc->iscale;
  const byte *src = dc->source, *prev = dc->prevsource, *next = dc->nextsource;
  const int x = dc->x;
  const int zfrac = (dc->z >> 6) & 255;
  const lighttable_t *map = dc->colormap;
  const uint32_t *pal = V_Palette32;

  // Smooth filters: a missing right neighbour means no horizontal blend.
  const uint32_t u = (TEX == RDRAW_FILTER_LINEAR && src != next) ? (uint32_t)(dc->texu & 0xFFFF) : 0;
  const int cu = (TEX == RDRAW_FILTER_ROUNDED && src != next) ? ((dc->texu >> 8) & 255) / 4 : 0;

  for (; count >= 0; count--, y++, dest += pitch, w.Step(step)) {
    if (LIGHT == RDRAW_FILTER_LINEAR)
      map = filter_ditherMatrix[y & 3][x & 3] < zfrac ? dc->nextcolormap : dc->colormap;

    if (TEX == RDRAW_FILTER_POINT) {
      *dest = pal[Shade<PIPE, LIGHT>(dc, map, src[w.Row()]) * 64 + 63];
    } else if (TEX == RDRAW_FILTER_LINEAR) {
      const int r0 = w.Row(), r1 = w.Next();
      const uint32_t v = (uint32_t)(w.frac & 0xFFFF);
      *dest = pal[Shade<PIPE, LIGHT>(dc, map, src[r0]) * 64 + ((0xFFFF - u) * (0xFFFF - v) >> 26)] +
              pal[Shade<PIPE, LIGHT>(dc, map, next[r0]) * 64 + (u * (0xFFFF - v) >> 26)] +
              pal[Shade<PIPE, LIGHT>(dc, map, src[r1]) * 64 + ((0xFFFF - u) * v >> 26)] +
              pal[Shade<PIPE, LIGHT>(dc, map, next[r1]) * 64 + (u * v >> 26)];
    } else {
      const int r = w.Row();
      const byte *quad = filter_getScale2xQuadColors(src[r], r != 0 ? src[r - 1] : src[0], next[r],
                                                     src[w.Next()], prev[r]);
      const byte c = quad[filter_roundedUVMap[cu * 64 + ((w.frac >> 10) & 63)]];
      *dest = pal[Shade<PIPE, LIGHT>(dc, map, c) * 64 + 63];
    }
  }
}

template <int PIPE, int TEX, int LIGHT>
void DrawColumn(draw_column_vars_t *dc)
{
  // Minified, the smooth filters would only blur: the point drawer of the
  // same pipeline takes the job, with the light filter of the settings.
  if (TEX != RDRAW_FILTER_POINT && dc->iscale > drawvars.mag_threshold) {
    R_GetDrawColumnFunc(PIPE, RDRAW_FILTER_POINT, drawvars.filterz)(dc);
    return;
  }

  // Fuzz reads a row above or below each pixel: keep one row of margin.
  if (PIPE == RDC_PIPELINE_FUZZ) {
    if (dc->yl == 0)
      dc->yl = 1;
    if (dc->yh == viewheight - 1)
      dc->yh = viewheight - 2;
  }

  int yl = dc->yl, yh = dc->yh;
  int count = yh - yl;
  if (count < 0)
    return;

  const fixed_t iscale = dc->iscale;
  fixed_t frac;
  if (TEX == RDRAW_FILTER_LINEAR)
    frac = dc->texturemid - 0x8000 + (yl - centery) * iscale;  // half a texel up
  else if (dc->flags & DRAW_COLUMN_ISPATCH)
    frac = ((yl - dc->dy) * iscale) & 0xFFFF;  // the phase: source is the first texel
  else
    frac = dc->texturemid + (yl - centery) * iscale;

  if (dc->drawingmasked && dc->edgetype == RDRAW_MASKEDCOLUMNEDGE_SLOPED) {
    int f = dc->texu & 0xFFFF;
    if (TEX == RDRAW_FILTER_LINEAR && dc->source == dc->nextsource)
      f = 0;
    // A zero step (a degenerate job) shifts nothing rather than divide by it.
    const int up = iscale ? (0xFFFF - f) / iscale : 0, down = iscale ? f / iscale : 0;
    if (yl != 0) {
      if (dc->edgeslope & RDRAW_EDGESLOPE_TOP_UP) {
        yl += up;
        count -= up;
        frac += 0xFFFF - f;
      } else if (dc->edgeslope & RDRAW_EDGESLOPE_TOP_DOWN) {
        yl += down;
        count -= down;
        frac += f;
      }
    }
    if (yh != viewheight - 1) {
      if (dc->edgeslope & RDRAW_EDGESLOPE_BOT_UP) {
        yh -= up;
        count -= up;
      } else if (dc->edgeslope & RDRAW_EDGESLOPE_BOT_DOWN) {
        yh -= down;
        count -= down;
      }
    }
    dc->yl = yl;
    dc->yh = yh;
    if (count <= 0)
      return;
  }

  // Opaque pixels go straight to the target; blends and fuzz read what is
  // under them, so they wait in the write buffer for their flush.
  uint32_t *dest;
  ptrdiff_t pitch;
  if (PIPE == RDC_PIPELINE_FUZZ) {
    R_RegisterColumn(COL_FUZZ, dc->x, yl, yh);
    return;  // the flush darkens the screen; nothing is written here
  } else if (PIPE == RDC_PIPELINE_TRANSLUCENT) {
    dest = R_RegisterColumn(COL_TRANS, dc->x, yl, yh);
    pitch = 4;
  } else {
    dest = R_OpaqueColumn(dc->x, yl);
    pitch = drawvars.int_pitch;
  }

  const int h = dc->texheight;
  if (h == 128)
    ColumnLoop<PIPE, TEX, LIGHT, Wrap128>(dc, dest, pitch, yl, count, frac);
  else if (h == 0)
    ColumnLoop<PIPE, TEX, LIGHT, WrapNone>(dc, dest, pitch, yl, count, frac);
  else if ((h & (h - 1)) == 0)
    ColumnLoop<PIPE, TEX, LIGHT, WrapPow2>(dc, dest, pitch, yl, count, frac);
  else
    ColumnLoop<PIPE, TEX, LIGHT, WrapOther>(dc, dest, pitch, yl, count, frac);
}

//
// Span drawers
//

inline byte FlatTexel(const byte *source, fixed_t xfrac, fixed_t yfrac)
{
  return source[((yfrac >> 10) & 0xFC0) | ((xfrac >> 16) & 63)];
}

template <int TEX, int LIGHT>
void DrawSpan(draw_span_vars_t *ds)
{
  if (TEX != RDRAW_FILTER_POINT &&
      ((uint32_t)D_abs(ds->xstep) > (uint32_t)drawvars.mag_threshold ||
       (uint32_t)D_abs(ds->ystep) > (uint32_t)drawvars.mag_threshold)) {
    R_GetDrawSpanFunc(RDRAW_FILTER_POINT, drawvars.filterz)(ds);
    return;
  }

  const int y = ds->y;
  uint32_t *dest = drawvars.int_topleft + (ptrdiff_t)y * drawvars.int_pitch + ds->x1;
  const byte *src = ds->source;

  if (TEX == RDRAW_FILTER_POINT && LIGHT == RDRAW_FILTER_POINT) {
    if (const uint32_t *lit = R_LitColormap(ds->colormap)) {
      // Positions shifted up by 10 keep the texel's six bits of each axis at
      // the top of the word, so no mask is needed; the sums agree with the
      // unshifted ones in every bit kept.
      uint32_t xp = (uint32_t)ds->xfrac << 10, yp = (uint32_t)ds->yfrac << 10;
      const uint32_t xs = (uint32_t)ds->xstep << 10, ys = (uint32_t)ds->ystep << 10;
      int n = ds->x2 - ds->x1 + 1;
#if R_DRAW_WIDE
      if (draw_wide && n >= WIDE_SPAN)
        n = WideSpan(src, lit, dest, n, xp, yp, xs, ys);
#endif
#if defined(__SSE2__)
      // Four pixels' positions side by side, each stepping four pixels a
      // pass; the four texel indices (12 bits) come out as 16-bit words.
      {
        __m128i x = Lanes4(xp, xs), y = Lanes4(yp, ys);
        const __m128i xs4 = _mm_set1_epi32((int)(4 * xs)), ys4 = _mm_set1_epi32((int)(4 * ys));
        const __m128i rows = _mm_set1_epi32(0xFC0);
        for (; n >= 4; n -= 4, dest += 4) {
          const __m128i i = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(y, 20), rows), _mm_srli_epi32(x, 26));
          x = _mm_add_epi32(x, xs4);
          y = _mm_add_epi32(y, ys4);
          dest[0] = lit[src[_mm_extract_epi16(i, 0)]];
          dest[1] = lit[src[_mm_extract_epi16(i, 2)]];
          dest[2] = lit[src[_mm_extract_epi16(i, 4)]];
          dest[3] = lit[src[_mm_extract_epi16(i, 6)]];
        }
        xp = (uint32_t)_mm_cvtsi128_si32(x);
        yp = (uint32_t)_mm_cvtsi128_si32(y);
        for (; n > 0; n--, dest++, xp += xs, yp += ys)
          *dest = lit[src[((yp >> 20) & 0xFC0) | (xp >> 26)]];
        return;
      }
#endif
      // Four pixels' positions side by side, each stepping four pixels a
      // pass: the compiler computes the four texel indices at once.
      uint32_t xq[4], yq[4];
      for (int k = 0; k < 4; k++) {
        xq[k] = xp + k * xs;
        yq[k] = yp + k * ys;
      }
      for (; n >= 4; n -= 4, dest += 4) {
        uint32_t i[4];
        for (int k = 0; k < 4; k++) {
          i[k] = ((yq[k] >> 20) & 0xFC0) | (xq[k] >> 26);
          xq[k] += 4 * xs;
          yq[k] += 4 * ys;
        }
        dest[0] = lit[src[i[0]]];
        dest[1] = lit[src[i[1]]];
        dest[2] = lit[src[i[2]]];
        dest[3] = lit[src[i[3]]];
      }
      xp = xq[0];
      yp = yq[0];
      for (; n > 0; n--, dest++, xp += xs, yp += ys)
        *dest = lit[src[((yp >> 20) & 0xFC0) | (xp >> 26)]];
      return;
    }
  }

  const uint32_t *pal = V_Palette32;
  const int zfrac = (ds->z >> 12) & 255;
  const lighttable_t *map = ds->colormap;
  fixed_t xfrac = ds->xfrac, yfrac = ds->yfrac;

  for (int x = ds->x1; x <= ds->x2; x++, dest++, xfrac += ds->xstep, yfrac += ds->ystep) {
    if (LIGHT == RDRAW_FILTER_LINEAR)
      map = filter_ditherMatrix[y & 3][x & 3] < zfrac ? ds->nextcolormap : ds->colormap;

    if (TEX == RDRAW_FILTER_POINT) {
      *dest = pal[map[FlatTexel(src, xfrac, yfrac)] * 64 + 63];
    } else if (TEX == RDRAW_FILTER_LINEAR) {
      const uint32_t u = (uint32_t)(xfrac & 0xFFFF), v = (uint32_t)(yfrac & 0xFFFF);
      const fixed_t x1 = xfrac + FRACUNIT, y1 = yfrac + FRACUNIT;
      *dest = pal[map[FlatTexel(src, xfrac, yfrac)] * 64 + ((0xFFFF - u) * (0xFFFF - v) >> 26)] +
              pal[map[FlatTexel(src, x1, yfrac)] * 64 + (u * (0xFFFF - v) >> 26)] +
              pal[map[FlatTexel(src, xfrac, y1)] * 64 + ((0xFFFF - u) * v >> 26)] +
              pal[map[FlatTexel(src, x1, y1)] * 64 + (u * v >> 26)];
    } else {
      const byte *quad = filter_getScale2xQuadColors(
          FlatTexel(src, xfrac, yfrac), FlatTexel(src, xfrac, yfrac - FRACUNIT),
          FlatTexel(src, xfrac + FRACUNIT, yfrac), FlatTexel(src, xfrac, yfrac + FRACUNIT),
          FlatTexel(src, xfrac - FRACUNIT, yfrac));
      const byte c = quad[filter_roundedUVMap[((xfrac >> 10) & 63) * 64 + ((yfrac >> 10) & 63)]];
      *dest = pal[map[c] * 64 + 63];
    }
  }
}

}  // namespace

#define R_DRAW_DEFINE_COLUMN(name, pipe, tex, light) \
  void name(draw_column_vars_t *dc) { DrawColumn<pipe, tex, light>(dc); }
#define R_DRAW_DEFINE_COLUMNS(prefix, pipe)                                                              \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_PointUV, pipe, RDRAW_FILTER_POINT, RDRAW_FILTER_NONE)   \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_PointUV_PointZ, pipe, RDRAW_FILTER_POINT,               \
                       RDRAW_FILTER_POINT)                                                              \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_PointUV_LinearZ, pipe, RDRAW_FILTER_POINT,              \
                       RDRAW_FILTER_LINEAR)                                                             \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_LinearUV, pipe, RDRAW_FILTER_LINEAR, RDRAW_FILTER_NONE) \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_LinearUV_PointZ, pipe, RDRAW_FILTER_LINEAR,             \
                       RDRAW_FILTER_POINT)                                                              \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_LinearUV_LinearZ, pipe, RDRAW_FILTER_LINEAR,            \
                       RDRAW_FILTER_LINEAR)                                                             \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_RoundedUV, pipe, RDRAW_FILTER_ROUNDED,                  \
                       RDRAW_FILTER_NONE)                                                               \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_RoundedUV_PointZ, pipe, RDRAW_FILTER_ROUNDED,           \
                       RDRAW_FILTER_POINT)                                                              \
  R_DRAW_DEFINE_COLUMN(R_Draw##prefix##Column32_RoundedUV_LinearZ, pipe, RDRAW_FILTER_ROUNDED,          \
                       RDRAW_FILTER_LINEAR)
R_DRAW_DEFINE_COLUMNS(, RDC_PIPELINE_STANDARD)
R_DRAW_DEFINE_COLUMNS(TL, RDC_PIPELINE_TRANSLUCENT)
R_DRAW_DEFINE_COLUMNS(Translated, RDC_PIPELINE_TRANSLATED)
R_DRAW_DEFINE_COLUMNS(Fuzz, RDC_PIPELINE_FUZZ)
#undef R_DRAW_DEFINE_COLUMNS
#undef R_DRAW_DEFINE_COLUMN

void R_DrawSpan32_PointUV_PointZ(draw_span_vars_t *ds) { DrawSpan<RDRAW_FILTER_POINT, RDRAW_FILTER_POINT>(ds); }
void R_DrawSpan32_PointUV_LinearZ(draw_span_vars_t *ds) { DrawSpan<RDRAW_FILTER_POINT, RDRAW_FILTER_LINEAR>(ds); }
void R_DrawSpan32_LinearUV_PointZ(draw_span_vars_t *ds) { DrawSpan<RDRAW_FILTER_LINEAR, RDRAW_FILTER_POINT>(ds); }
void R_DrawSpan32_LinearUV_LinearZ(draw_span_vars_t *ds) { DrawSpan<RDRAW_FILTER_LINEAR, RDRAW_FILTER_LINEAR>(ds); }
void R_DrawSpan32_RoundedUV_PointZ(draw_span_vars_t *ds) { DrawSpan<RDRAW_FILTER_ROUNDED, RDRAW_FILTER_POINT>(ds); }
void R_DrawSpan32_RoundedUV_LinearZ(draw_span_vars_t *ds) { DrawSpan<RDRAW_FILTER_ROUNDED, RDRAW_FILTER_LINEAR>(ds); }

//
// Dispatch tables: [video mode][light filter][texture filter][pipeline]. Only
// the 32-bit half is filled; a null entry has no drawer.
//

#define R_DRAW_PIPES(tex)                                                                  \
  {R_DrawColumn32_##tex, R_DrawTLColumn32_##tex, R_DrawTranslatedColumn32_##tex,          \
   R_DrawFuzzColumn32_##tex}
#define R_DRAW_LIGHT(suffix)                                                               \
  {{NULL, NULL, NULL, NULL}, R_DRAW_PIPES(PointUV##suffix), R_DRAW_PIPES(LinearUV##suffix), \
   R_DRAW_PIPES(RoundedUV##suffix)}

R_DrawColumn_f const drawcolumnfuncs[VID_MODEMAX][RDRAW_FILTER_MAXFILTERS][RDRAW_FILTER_MAXFILTERS]
                                    [RDC_PIPELINE_MAXPIPELINES] = {
  // VID_MODE32
  {R_DRAW_LIGHT(), R_DRAW_LIGHT(_PointZ), R_DRAW_LIGHT(_LinearZ), {}},
  // VID_MODEGL: none
  {},
};
#undef R_DRAW_LIGHT
#undef R_DRAW_PIPES

R_DrawSpan_f const drawspanfuncs[VID_MODEMAX][RDRAW_FILTER_MAXFILTERS][RDRAW_FILTER_MAXFILTERS] = {
  {
    {},
    {NULL, R_DrawSpan32_PointUV_PointZ, R_DrawSpan32_LinearUV_PointZ, R_DrawSpan32_RoundedUV_PointZ},
    {NULL, R_DrawSpan32_PointUV_LinearZ, R_DrawSpan32_LinearUV_LinearZ, R_DrawSpan32_RoundedUV_LinearZ},
    {},
  },
  {},
};

// Stand in for the missing drawer while the program is exiting after the
// fatal error, so that the caller's call does not go through null.
static void R_DrawNoColumn(draw_column_vars_t *) {}
static void R_DrawNoSpan(draw_span_vars_t *) {}

static bool R_FilterIndex(int v)
{
  return v >= 0 && v < RDRAW_FILTER_MAXFILTERS;
}

R_DrawColumn_f R_GetDrawColumnFunc(int pipeline, int filter, int filterz)
{
  R_DrawColumn_f f = NULL;
  if (pipeline >= 0 && pipeline < RDC_PIPELINE_MAXPIPELINES && R_FilterIndex(filter) &&
      R_FilterIndex(filterz))
    f = drawcolumnfuncs[V_GetMode()][filterz][filter][pipeline];
  if (!f) {
    I_Error("R_GetDrawColumnFunc: undefined function (%d, %d, %d)", pipeline, filter, filterz);
    return R_DrawNoColumn;
  }
  return f;
}

R_DrawSpan_f R_GetDrawSpanFunc(int filter, int filterz)
{
  R_DrawSpan_f f = NULL;
  if (R_FilterIndex(filter) && R_FilterIndex(filterz))
    f = drawspanfuncs[V_GetMode()][filterz][filter];
  if (!f) {
    I_Error("R_GetDrawSpanFunc: undefined function (%d, %d)", filter, filterz);
    return R_DrawNoSpan;
  }
  return f;
}

void R_DrawSpan(draw_span_vars_t *dsvars)
{
  R_GetDrawSpanFunc(drawvars.filterfloor, drawvars.filterz)(dsvars);
}

//
// The view border
//
// The flat and bevels around a reduced view are painted once into the back
// screen whenever the layout changes; every frame only copies rows back.
//

// Not 4:3, or the picture area does not reach the top.
static vboolean R_BorderWide(void)
{
  return ratio_multiplier != ratio_scale || wide_offsety != 0;
}

static vboolean R_AutomapHidesView(void)
{
  return (automapmode & am_active) && !(automapmode & am_overlay);
}

void R_FillBackScreen(void)
{
  if (grnrock.lumpnum == 0)
    return;
  const vboolean gl = V_GetMode() == VID_MODEGL;
  const vboolean wide = R_BorderWide();
  const int bar_top = SCREENHEIGHT - ST_SCALED_HEIGHT;
  const vboolean full_bar = gl ? (R_AutomapHidesView() ? screenblocks > 9 : screenblocks == 10) : screenblocks > 9;

  if (wide && full_bar) {
    V_FillFlat(grnrock.lumpnum, 1, 0, bar_top, wide_offsetx, ST_SCALED_HEIGHT, VPT_NONE);
    V_FillFlat(grnrock.lumpnum, 1, SCREENWIDTH - wide_offsetx, bar_top, wide_offsetx, ST_SCALED_HEIGHT, VPT_NONE);
    V_FillPatch(brdr_b.lumpnum, 1, 0, bar_top, wide_offsetx, brdr_b.height, VPT_NONE);
    V_FillPatch(brdr_b.lumpnum, 1, SCREENWIDTH - wide_offsetx, bar_top, wide_offsetx, brdr_b.height, VPT_NONE);
    return;
  }
  if (scaledviewwidth == SCREENWIDTH)
    return;

  V_FillFlat(grnrock.lumpnum, 1, 0, 0, SCREENWIDTH, SCREENHEIGHT, VPT_NONE);
  if (wide && R_AutomapHidesView())
    V_FillPatch(brdr_b.lumpnum, 1, 0, bar_top, SCREENWIDTH, brdr_b.height, VPT_NONE);

  const int vx = viewwindowx, vy = viewwindowy, vw = scaledviewwidth, vh = viewheight;
  V_FillPatch(brdr_t.lumpnum, 1, vx, vy - 8, vw, brdr_t.height, VPT_NONE);
  V_FillPatch(brdr_b.lumpnum, 1, vx, vy + vh, vw, brdr_b.height, VPT_NONE);
  V_FillPatch(brdr_l.lumpnum, 1, vx - 8, vy, brdr_l.width, vh, VPT_NONE);
  V_FillPatch(brdr_r.lumpnum, 1, vx + vw, vy, brdr_r.width, vh, VPT_NONE);
  V_DrawNumPatch(vx - 8, vy - 8, 1, brdr_tl.lumpnum, CR_RED, VPT_NONE);
  V_DrawNumPatch(vx + vw, vy - 8, 1, brdr_tr.lumpnum, CR_RED, VPT_NONE);
  V_DrawNumPatch(vx - 8, vy + vh, 1, brdr_bl.lumpnum, CR_RED, VPT_NONE);
  V_DrawNumPatch(vx + vw, vy + vh, 1, brdr_br.lumpnum, CR_RED, VPT_NONE);
}

void R_VideoErase(int x, int y, int count)
{
  if (V_GetMode() == VID_MODEGL || y < 0 || y >= SCREENHEIGHT)
    return;
  if (x < 0) {
    count += x;
    x = 0;
  }
  if (count > SCREENWIDTH - x)
    count = SCREENWIDTH - x;
  const screeninfo_t &from = screens[1], &to = screens[0];
  if (count <= 0 || !from.data || !to.data)
    return;
  V_MarkDrawn(0, x, y, count, 1);
  memcpy(to.data + (size_t)y * to.byte_pitch + (size_t)x * 4, from.data + (size_t)y * from.byte_pitch + (size_t)x * 4,
         (size_t)count * 4);
}

void R_DrawViewBorder(void)
{
  if (V_GetMode() == VID_MODEGL) {
    R_FillBackScreen();
    return;
  }
  const int bar_top = SCREENHEIGHT - ST_SCALED_HEIGHT;
  if (R_BorderWide() && (viewheight != SCREENHEIGHT || R_AutomapHidesView())) {
    for (int y = bar_top; y < SCREENHEIGHT; y++) {
      R_VideoErase(0, y, wide_offsetx);
      R_VideoErase(SCREENWIDTH - wide_offsetx, y, wide_offsetx);
    }
  }
  if (bar_top <= viewheight)
    return;

  const int top = (bar_top - viewheight) / 2;
  const int side = (SCREENWIDTH - scaledviewwidth) / 2;
  for (int y = 0; y < top; y++)
    R_VideoErase(0, y, SCREENWIDTH);
  // The right band runs to the last column: with an odd remainder it is one
  // pixel wider than the left.
  for (int y = top; y < top + viewheight; y++) {
    R_VideoErase(0, y, side);
    R_VideoErase(viewwidth + side, y, SCREENWIDTH - (viewwidth + side));
  }
  for (int y = top + viewheight; y < bar_top; y++)
    R_VideoErase(0, y, SCREENWIDTH);
}
