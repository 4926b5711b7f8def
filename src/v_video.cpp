// Video layer: the six screen buffers, the video mode, and the table of
// drawing functions through which every 2-D picture reaches a screen.
//
// Sections: the table's do-nothing entries; screens and modes; the software
// entries; the OpenGL entries; the border.
//
// Every software entry clips to its screen: callers position from data (HUD
// layouts, erased rows), and no coordinates can make a fill, copy, pixel or
// line write outside the buffer.

#include "v_video.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "gl_preprocess.h"
#include "i_video.h"
#include "lprintf.h"
#include "v_palette.h"
#include "r_data.h"
#include <cstdint>
#include "am_map.h"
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
#include "r_draw.h"
#include "r_drawflush.h"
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
#include "z_zone.h"

// Callers reach the drawing code through function pointers, which V_InitMode switches as a set
// together with current_videomode. In the 32-bit mode a fill or copy finds its screen, clips,
// reports the rectangle to V_MarkDrawn and then writes pixels into the buffer; in OpenGL the calls
// go to the glq_ functions instead. V_MarkDrawn feeds two independent records: a list of
// rectangles inside one watched area, and a small stack of running bounds. V_Init clears the
// screen records, so it comes before their sizes are set and V_AllocScreens is called; a software
// call on a screen with no buffer returns without drawing.
video_mode_t current_videomode = VID_MODE32;
const char *default_videomode = "32bit";

screeninfo_t screens[NUM_SCREENS];

int SCREENWIDTH = 320, SCREENHEIGHT = 200, SCREENPITCH = 320 * 4;
int REAL_SCREENWIDTH = 320, REAL_SCREENHEIGHT = 200, REAL_SCREENPITCH = 320 * 4;

// An XRGB surface, until the platform layer reports its own.
v_pixelformat_t v_pixelformat = {0, 0, 0, 16, 8, 0};

//
// The table's do-nothing entries: a call made before V_InitMode draws nothing.
//

static void NULL_CopyRect(int, int, int, int, int, int, patch_translation_e) {}
static void NULL_FillRect(int, int, int, int, int, byte) {}
static void NULL_DrawNumPatch(int, int, int, int, int, patch_translation_e) {}
static void NULL_DrawNumPatchPrecise(float, float, int, int, int, patch_translation_e) {}
static void NULL_FillFlat(int, int, int, int, int, int, patch_translation_e) {}
static void NULL_FillPatch(int, int, int, int, int, int, patch_translation_e) {}
static void NULL_DrawBackground(const char *, int) {}
static void NULL_PlotPixel(int, int, int, byte) {}
static void NULL_PlotPixelWu(int, int, int, byte, int) {}
static void NULL_DrawLine(fline_t *, int) {}
static void NULL_DrawLineWu(fline_t *, int) {}

V_CopyRect_f V_CopyRect = NULL_CopyRect;
V_FillRect_f V_FillRect = NULL_FillRect;
V_DrawNumPatch_f V_DrawNumPatch = NULL_DrawNumPatch;
V_DrawNumPatchPrecise_f V_DrawNumPatchPrecise = NULL_DrawNumPatchPrecise;
V_FillFlat_f V_FillFlat = NULL_FillFlat;
V_FillPatch_f V_FillPatch = NULL_FillPatch;
V_DrawBackground_f V_DrawBackground = NULL_DrawBackground;
V_PlotPixel_f V_PlotPixel = NULL_PlotPixel;
V_PlotPixelWu_f V_PlotPixelWu = NULL_PlotPixelWu;
V_DrawLine_f V_DrawLine = NULL_DrawLine;
V_DrawLineWu_f V_DrawLineWu = NULL_DrawLineWu;

//
// Screens and modes
//

void V_Init(void)
{
  // The records are overwritten, not freed: a buffer still held here would be lost. Width, pitch
  // and data all become zero, so V_AllocScreen skips a screen until its pitch and height are set.
  for (int i = 0; i < NUM_SCREENS; i++)
    screens[i] = screeninfo_t{};
}

video_mode_t V_GetMode(void)
{
  return current_videomode;
}

int V_GetModePixelDepth(video_mode_t mode)
{
  // OpenGL yields 0 because its picture does not live in the screens array; a size computed from
  // this depth comes out as 0 bytes.
  return mode == VID_MODE32 ? 4 : 0;
}

int V_GetPixelDepth(void)
{
  return V_GetModePixelDepth(current_videomode);
}

int V_GetNumPixelBits(void)
{
  return current_videomode == VID_MODE32 ? 32 : 0;
}

void V_AllocScreen(screeninfo_t *scrn)
{
  // Such a buffer belongs to the platform layer, and replacing the pointer would detach the screen
  // from it.
  if (scrn->not_on_heap)
    return;
  // The product is taken in 64 bits so that a large pitch and height cannot overflow int before
  // the test below.
  long long size = (long long)scrn->byte_pitch * scrn->height;
  if (size <= 0)
    return;
  // The old pointer is overwritten without a look, so a screen that already has a buffer must go
  // through V_FreeScreen first. The new buffer starts zeroed, which is black.
  scrn->data = (byte *)Z_Calloc((size_t)size, 1, PU_STATIC, NULL);
}

void V_AllocScreens(void)
{
  for (int i = 0; i < NUM_SCREENS; i++)
    V_AllocScreen(&screens[i]);
}

void V_FreeScreen(screeninfo_t *scrn)
{
  if (scrn->not_on_heap)
    return;
  Z_Free(scrn->data);
  // V_DrawableScreen tests this pointer, so clearing it turns later software calls on the screen
  // into no-ops instead of writes to freed memory.
  scrn->data = NULL;
}

void V_FreeScreens(void)
{
  for (int i = 0; i < NUM_SCREENS; i++)
    V_FreeScreen(&screens[i]);
}

void V_ToggleFullscreen(void)
{
  // Two flags are kept: the wanted state and the one in use. When they agree, both flip; when they
  // differ, only the wanted one flips, which brings it back into line with the one in use.
  if (desired_fullscreen == use_fullscreen) {
    use_fullscreen = !use_fullscreen;
    desired_fullscreen = use_fullscreen;
  } else {
    desired_fullscreen = !desired_fullscreen;
  }
  I_UpdateVideoMode();
  // The mode is asked for again after the update, not before, since the OpenGL preprocessing is
  // needed for the mode now in force.
  if (V_GetMode() == VID_MODEGL)
    glq_PreprocessLevel();
}

void V_ChangeScreenResolution(void)
{
  I_UpdateVideoMode();
  if (V_GetMode() == VID_MODEGL)
    glq_PreprocessLevel();
}

//
// What was drawn on screen 0
//

static v_rect_t watch_area;
// Entries 0 to watch_count - 1 are valid, non-empty and clipped to watch_area. They may overlap
// one another, since a new rectangle is compared only with the last one.
static v_rect_t watch_drawn[V_MAXDRAWN];
static int watch_count;
#define V_MAXBOUNDS 4
// A stack with the outermost bounds at index 0. V_MarkDrawn widens every open entry, so what is
// drawn inside an inner pair counts for the outer pairs too.
static v_rect_t bounds[V_MAXBOUNDS];
static int bounds_depth;

v_rect_t V_RectUnion(const v_rect_t &a, const v_rect_t &b)
{
  // An empty rectangle must not contribute its corner: joining {0,0,0,0} with {50,50,60,60} by
  // minimum and maximum alone would give {0,0,60,60}. This also lets an empty rectangle serve as
  // the starting value of a running union.
  if (V_RectEmpty(a))
    return b;
  if (V_RectEmpty(b))
    return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

v_rect_t V_RectIntersect(const v_rect_t &a, const v_rect_t &b)
{
  v_rect_t r = {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
  // Rectangles that are apart, or only touch, give crossed or equal edges; they all become the one
  // zero rectangle.
  return V_RectEmpty(r) ? v_rect_t{0, 0, 0, 0} : r;
}

// Updates the open bounds with the whole rectangle first, and only then clips it to the watched
// area. The early returns below therefore affect the watch list alone, never the bounds.
void V_MarkDrawn(int scrn, int x, int y, int width, int height)
{
  if (scrn != 0 || width <= 0 || height <= 0)
    return;
  // 64 bits: a rectangle placed from data may lie far off the screen.
  const v_rect_t r = {(int)std::clamp<long long>(x, INT_MIN / 2, INT_MAX / 2),
                      (int)std::clamp<long long>(y, INT_MIN / 2, INT_MAX / 2),
                      (int)std::clamp<long long>((long long)x + width, INT_MIN / 2, INT_MAX / 2),
                      (int)std::clamp<long long>((long long)y + height, INT_MIN / 2, INT_MAX / 2)};
  // The halved limits keep later arithmetic in range: the widest possible span, INT_MAX / 2 -
  // INT_MIN / 2, is exactly INT_MAX.
  for (int i = 0; i < bounds_depth; i++)
    bounds[i] = V_RectUnion(bounds[i], r);
  const v_rect_t in = V_RectIntersect(r, watch_area);
  if (V_RectEmpty(in))
    return;
  // The same rectangle drawn again (a layer redrawn each frame) or one
  // inside the last is already known.
  if (watch_count > 0) {
    const v_rect_t &last = watch_drawn[watch_count - 1];
    if (in.x1 >= last.x1 && in.y1 >= last.y1 && in.x2 <= last.x2 && in.y2 <= last.y2)
      return;
  }
  if (watch_count < V_MAXDRAWN) {
    watch_drawn[watch_count++] = in;
    return;
  }
  // The list is full, so the new rectangle and all 32 stored ones collapse into their union and
  // counting restarts at 1. The result may cover pixels nobody drew, but it loses none that were
  // drawn.
  v_rect_t all = in;
  for (int i = 0; i < watch_count; i++)
    all = V_RectUnion(all, watch_drawn[i]);
  watch_drawn[0] = all;
  watch_count = 1;
}

void V_WatchArea(v_rect_t area)
{
  // An empty area intersects nothing, so passing one stops the following until the next call. The
  // list is emptied in either case.
  watch_area = V_RectEmpty(area) ? v_rect_t{0, 0, 0, 0} : area;
  watch_count = 0;
}

int V_WatchedDrawn(const v_rect_t **rects)
{
  *rects = watch_drawn;
  // The caller gets a view of the static list, not a copy: later drawing can change its entries,
  // and V_WatchArea starts it over. Reading does not clear it.
  return watch_count;
}

void V_BeginBounds(void)
{
  if (bounds_depth == V_MAXBOUNDS)
    I_Error("V_BeginBounds: more than %d bounds at once", V_MAXBOUNDS);
  bounds[bounds_depth++] = {0, 0, 0, 0};
}

v_rect_t V_EndBounds(void)
{
  // Returns the innermost open bounds and closes them. Without a matching V_BeginBounds the result
  // is empty and the depth stays at 0.
  return bounds_depth > 0 ? bounds[--bounds_depth] : v_rect_t{0, 0, 0, 0};
}

//
// Software entries
//

// The screen a software entry may draw on, or null.
static screeninfo_t *V_DrawableScreen(int scrn)
{
  if (scrn < 0 || scrn >= NUM_SCREENS || !screens[scrn].data)
    return NULL;
  return &screens[scrn];
}

// Intersects a rectangle with a screen; false when nothing of it is left.
static bool V_ClipRect(const screeninfo_t *s, int *x, int *y, int *w, int *h)
{
  // Edges are compared in 64 bits because x + w may overflow int. With x = -10, w = 30 on a
  // 320-wide screen the edges are 0 and 20, so x becomes 0 and w 20. When false is returned the
  // caller's values are left unchanged.
  long long x1 = std::max(*x, 0), y1 = std::max(*y, 0);
  long long x2 = std::min((long long)*x + *w, (long long)s->width);
  long long y2 = std::min((long long)*y + *h, (long long)s->height);
  if (x2 <= x1 || y2 <= y1)
    return false;
  *x = (int)x1;
  *y = (int)y1;
  *w = (int)(x2 - x1);
  *h = (int)(y2 - y1);
  return true;
}

static uint32_t *V_Pixel(const screeninfo_t *s, int x, int y)
{
  // No range check is made here; callers clip or test first. The offset counts 32-bit words, hence
  // int_pitch and not byte_pitch, and is computed in size_t so that it cannot overflow int.
  return (uint32_t *)s->data + (size_t)y * (size_t)s->int_pitch + (size_t)x;
}

static void FUNC_V_CopyRect(int srcscrn, int destscrn, int x, int y, int width, int height,
                            patch_translation_e flags)
{
  screeninfo_t *src = V_DrawableScreen(srcscrn), *dest = V_DrawableScreen(destscrn);
  if (!src || !dest)
    return;
  // Virtual coordinates have to become screen pixels before clipping, which works in the buffers'
  // own pixels.
  if (flags & VPT_STRETCH_MASK)
    V_GetWideRect(&x, &y, &width, &height, flags);
  // One position serves both screens, so the rectangle is cut to the source and the result cut
  // again to the destination. That keeps both the reads and the writes inside their buffers when
  // the sizes differ.
  if (!V_ClipRect(src, &x, &y, &width, &height) || !V_ClipRect(dest, &x, &y, &width, &height))
    return;
  V_MarkDrawn(destscrn, x, y, width, height);
  size_t n = (size_t)width * (size_t)V_GetPixelDepth();
  const byte *s = src->data + (size_t)y * (size_t)src->byte_pitch + (size_t)x * 4;
  byte *d = dest->data + (size_t)y * (size_t)dest->byte_pitch + (size_t)x * 4;
  for (int row = 0; row < height; row++, s += src->byte_pitch, d += dest->byte_pitch)
    memmove(d, s, n);
}

static void V_FillRect32(int scrn, int x, int y, int width, int height, byte colour)
{
  screeninfo_t *s = V_DrawableScreen(scrn);
  if (!s || !V_Palette32 || !V_ClipRect(s, &x, &y, &width, &height))
    return;
  V_MarkDrawn(scrn, x, y, width, height);
  uint32_t word = VID_PAL32(colour);
  for (int row = 0; row < height; row++) {
    uint32_t *d = V_Pixel(s, x, y + row);
    std::fill(d, d + width, word);
  }
}

static void FUNC_V_FillFlat(int flat, int scrn, int x, int y, int width, int height,
                            patch_translation_e flags)
{
  (void)flags;
  int lump = firstflat + flat;
  // The lump stays locked until the unlock at the end, which is reached even when the screen or
  // the palette is absent and nothing is drawn.
  const byte *data = (const byte *)W_LockLumpNum(lump);
  screeninfo_t *s = V_DrawableScreen(scrn);
  if (data && s && V_Palette32 && V_GetMode() == VID_MODE32) {
    // A flat shorter than 64x64 is drawn with colour 0 where its bytes end.
    byte texels[64 * 64] = {0};
    memcpy(texels, data, (size_t)std::min(W_LumpLength(lump), 64 * 64));
    // Tiles start at (x, y); clipping keeps each pixel's texel.
    int cx = x, cy = y, cw = width, ch = height;
    if (V_ClipRect(s, &cx, &cy, &cw, &ch)) {
      V_MarkDrawn(scrn, cx, cy, cw, ch);
      for (int py = cy; py < cy + ch; py++) {
        // The row is counted from the unclipped y, and likewise the column from the unclipped x.
        // With x = -10 the first visible pixel, 0, takes texel column 10. After clipping py >= y
        // and px >= x, so the masks see no negative numbers.
        const byte *trow = texels + ((py - y) & 63) * 64;
        uint32_t *d = V_Pixel(s, cx, py);
        for (int px = cx; px < cx + cw; px++)
          *d++ = VID_PAL32(trow[(px - x) & 63]);
      }
    }
  }
  if (data)
    W_UnlockLumpNum(lump);
}

static void FUNC_V_FillPatch(int lump, int scrn, int x, int y, int width, int height,
                             patch_translation_e flags)
{
  int w = R_NumPatchWidth(lump), h = R_NumPatchHeight(lump);
  // Both sizes are the loop steps below; a zero would never advance.
  if (w <= 0 || h <= 0)
    return;
  // Whole pictures are laid from (x, y), and the last one is not cut at the rectangle: a 64-wide
  // picture over a width of 100 is placed at 0 and 64 and reaches to 128. The 64-bit counters keep
  // the end sums from overflowing.
  for (long long py = y; py < (long long)y + height; py += h)
    for (long long px = x; px < (long long)x + width; px += w)
      V_DrawNumPatch((int)px, (int)py, scrn, lump, CR_RED, flags);
}

static void FUNC_V_DrawBackground(const char *flatname, int scrn)
{
  V_FillFlat(R_FlatNumForName(flatname), scrn, 0, 0, SCREENWIDTH, SCREENHEIGHT, VPT_NONE);
}

static void FUNC_V_DrawNumPatch(int x, int y, int scrn, int lump, int cm,
                                patch_translation_e flags)
{
  const struct rpatch_s *patch = R_CachePatchNum(lump);
  V_DrawMemPatch(x, y, scrn, patch, cm, flags);
  R_UnlockPatchNum(lump);
}

static void FUNC_V_DrawNumPatchPrecise(float x, float y, int scrn, int lump, int cm,
                                       patch_translation_e flags)
{
  // The casts drop the fraction toward zero, so 10.9 draws at 10 and -0.5 at 0.
  FUNC_V_DrawNumPatch((int)x, (int)y, scrn, lump, cm, flags);
}

// A plotted pixel is not reported as drawn: the lines, which plot all of
// them, report their bounds once instead of every pixel.
static void V_PlotPixel32(int scrn, int x, int y, byte colour)
{
  screeninfo_t *s = V_DrawableScreen(scrn);
  if (!s || !V_Palette32 || x < 0 || y < 0 || x >= s->width || y >= s->height)
    return;
  *V_Pixel(s, x, y) = VID_PAL32(colour);
}

// The colour of palette 0 scaled by weight/64, packed for the window surface.
// The pixel under it is replaced, not blended.
static void V_PlotPixelWu32(int scrn, int x, int y, byte colour, int weight)
{
  screeninfo_t *s = V_DrawableScreen(scrn);
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height)
    return;
  const byte *rgb = V_GetPlaypal() + colour * 3;
  // A weight of 64 keeps the channel and 32 halves it: 200 * 32 >> 6 is 100. Weights must lie in
  // 0..64, because the byte cast would wrap a larger result.
  uint32_t r = (byte)((rgb[0] * weight) >> 6);
  uint32_t g = (byte)((rgb[1] * weight) >> 6);
  uint32_t b = (byte)((rgb[2] * weight) >> 6);
  // Each channel first loses its rloss, gloss or bloss low bits and is then shifted into place, so
  // surfaces with fewer than 8 bits per channel work as well.
  const v_pixelformat_t &f = v_pixelformat;
  *V_Pixel(s, x, y) = (r >> f.rloss) << f.rshift | (g >> f.gloss) << f.gshift |
                      (b >> f.bloss) << f.bshift;
}

// Bresenham's line on screen 0, both end points plotted.
// The bounds of a line's pixels, one more on every side for Wu's pairs.
static void V_MarkLine(const fline_t *fl)
{
  const int x1 = std::min(fl->a.x, fl->b.x), y1 = std::min(fl->a.y, fl->b.y);
  const int x2 = std::max(fl->a.x, fl->b.x), y2 = std::max(fl->a.y, fl->b.y);
  // Columns 10 to 20 are reported as x = 9 with width 13, that is 9 to 21. The margin is added
  // even for plain lines, and the rectangle is not clipped to the screen.
  V_MarkDrawn(0, x1 - 1, y1 - 1, x2 - x1 + 3, y2 - y1 + 3);
}

// Steps one pixel at a time along the longer axis, while d collects the error that decides when
// the shorter axis moves. From (0,0) to (4,2), ax = 8, ay = 4 and d starts at 0, giving (0,0),
// (1,1), (2,1), (3,2), (4,2). The end test comes after the plot, so a line of zero length still
// draws its one pixel.
static void WRAP_V_DrawLine(fline_t *fl, int colour)
{
  V_MarkLine(fl);
  int x = fl->a.x, y = fl->a.y;
  int dx = fl->b.x - fl->a.x, dy = fl->b.y - fl->a.y;
  int ax = 2 * abs(dx), ay = 2 * abs(dy);
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  byte c = (byte)colour;

  if (ax > ay) {
    int d = ay - ax / 2;
    for (;;) {
      V_PlotPixel(0, x, y, c);
      if (x == fl->b.x)
        return;
      if (d >= 0) {
        y += sy;
        d -= ax;
      }
      x += sx;
      d += ay;
    }
  } else {
    int d = ax - ay / 2;
    for (;;) {
      V_PlotPixel(0, x, y, c);
      if (y == fl->b.y)
        return;
      if (d >= 0) {
        x += sx;
        d -= ay;
      }
      y += sy;
      d += ax;
    }
  }
}

// Wu's anti-aliased line on screen 0. The caller's line comes back with its
// end points in top-to-bottom order.
static void WRAP_V_DrawLineWu(fline_t *fl, int colour)
{
  // With the upper point first, dy is never negative and y only has to count up; only x needs a
  // direction.
  if (fl->a.y > fl->b.y)
    std::swap(fl->a, fl->b);
  V_MarkLine(fl);

  int x0 = fl->a.x, y0 = fl->a.y;
  int dx = fl->b.x - fl->a.x, dy = fl->b.y - fl->a.y;
  int xdir = 1;
  if (dx < 0) {
    xdir = -1;
    dx = -dx;
  }
  // These lines pass exactly through pixel centres and need no pairs. Removing the diagonal also
  // keeps adj below 65536, which it must be to fit in 16 bits.
  if (dx == 0 || dy == 0 || dx == dy) {
    V_DrawLine(fl, colour);
    return;
  }

  byte c = (byte)colour;
  V_PlotPixel(0, x0, y0, c);

  // The fraction of a pixel by which the true line lies past (x0, y0), in 1/65536ths.
  uint16_t erracc = 0;
  if (dy > dx) {
    uint16_t adj = (uint16_t)(((uint32_t)dx << 16) / (uint32_t)dy);
    // Both end points are plotted solid outside the loop, so it covers just the dy - 1 rows
    // between them.
    for (int n = dy - 1; n > 0; n--) {
      uint16_t prev = erracc;
      erracc = (uint16_t)(erracc + adj);
      // A sum no larger than before means the 16 bits wrapped, so the line has crossed into the
      // next column. For dx = 3, dy = 4, adj is 49152 and erracc runs 49152, 32768, 16384: x0
      // steps in the second and third rows, for true offsets of 0.75, 1.5 and 2.25.
      if (erracc <= prev)
        x0 += xdir;
      y0++;
      // The top 11 bits give 0..2047, a quarter turn of the sine table. The pixel at x0 takes the
      // cosine and its neighbour the sine, so brightness moves from one to the other as the
      // fraction grows.
      int i = erracc >> 5;
      V_PlotPixelWu(0, x0, y0, c, finesine[2048 + i] >> 10);
      V_PlotPixelWu(0, x0 + xdir, y0, c, finesine[i] >> 10);
    }
  } else {
    uint16_t adj = (uint16_t)(((uint32_t)dy << 16) / (uint32_t)dx);
    for (int n = dx - 1; n > 0; n--) {
      uint16_t prev = erracc;
      erracc = (uint16_t)(erracc + adj);
      if (erracc <= prev)
        y0++;
      x0 += xdir;
      int i = erracc >> 5;
      V_PlotPixelWu(0, x0, y0, c, finesine[2048 + i] >> 10);
      V_PlotPixelWu(0, x0, y0 + 1, c, finesine[i] >> 10);
    }
  }

  V_PlotPixel(0, fl->b.x, fl->b.y, c);
}

//
// OpenGL entries: thin wrappers around the OpenGL renderer's 2-D drawing.
// They ignore the screen number.
//

static void WRAP_glq_CopyRect(int, int, int, int, int, int, patch_translation_e) {}

// None of these wrappers calls V_MarkDrawn, so the watch list and the bounds learn nothing from
// them.
static void WRAP_glq_FillRect(int scrn, int x, int y, int width, int height, byte colour)
{
  (void)scrn;
  glq_FillBlock(x, y, width, height, colour & 255);
}

static void WRAP_glq_DrawNumPatch(int x, int y, int scrn, int lump, int cm,
                                  patch_translation_e flags)
{
  (void)scrn;
  glq_DrawNumPatch(x, y, lump, cm, flags);
}

static void WRAP_glq_DrawNumPatchPrecise(float x, float y, int scrn, int lump, int cm,
                                         patch_translation_e flags)
{
  (void)scrn;
  glq_DrawNumPatch_f(x, y, lump, cm, flags);
}

static void WRAP_glq_FillFlat(int flat, int scrn, int x, int y, int width, int height,
                              patch_translation_e flags)
{
  (void)scrn;
  glq_FillFlat(flat, x, y, width, height, flags);
}

static void WRAP_glq_FillPatch(int lump, int scrn, int x, int y, int width, int height,
                               patch_translation_e flags)
{
  (void)scrn;
  glq_FillPatch(lump, x, y, width, height, flags);
}

static void WRAP_glq_DrawBackground(const char *flatname, int scrn)
{
  (void)scrn;
  glq_FillFlat(R_FlatNumForName(flatname), 0, 0, SCREENWIDTH, SCREENHEIGHT, VPT_NONE);
}

// A pixel is too small to see in OpenGL: a small cross stands for it.
static void V_PlotPixelGL(int scrn, int x, int y, byte colour)
{
  (void)scrn;
  glq_DrawLine(x - 1, y, x + 1, y, colour & 255);
  glq_DrawLine(x, y - 1, x, y + 1, colour & 255);
}

static void V_PlotPixelWuGL(int scrn, int x, int y, byte colour, int weight)
{
  (void)weight;
  V_PlotPixelGL(scrn, x, y, colour);
}

// Serves both line slots: OpenGL lines are never split into Wu pairs.
static void WRAP_glq_DrawLine(fline_t *fl, int colour)
{
  // The line carries integer and float end points side by side, and the setting picks which pair
  // is read. A caller has to fill both, since the software lines read only the integers.
  if (render_precise)
    glq_DrawLine_f(fl->a.fx, fl->a.fy, fl->b.fx, fl->b.fy, colour);
  else
    glq_DrawLine(fl->a.x, fl->a.y, fl->b.x, fl->b.y, colour);
}

void V_InitMode(video_mode_t mode)
{
  switch (mode) {
  case VID_MODEGL:
    lprintf(LO_INFO, "V_InitMode: using OpenGL video mode\n");
    // This slot has an empty body, so copying between screens has no effect in this mode.
    V_CopyRect = WRAP_glq_CopyRect;
    V_FillRect = WRAP_glq_FillRect;
    V_DrawNumPatch = WRAP_glq_DrawNumPatch;
    V_DrawNumPatchPrecise = WRAP_glq_DrawNumPatchPrecise;
    V_FillFlat = WRAP_glq_FillFlat;
    V_FillPatch = WRAP_glq_FillPatch;
    V_DrawBackground = WRAP_glq_DrawBackground;
    V_PlotPixel = V_PlotPixelGL;
    V_PlotPixelWu = V_PlotPixelWuGL;
    V_DrawLine = WRAP_glq_DrawLine;
    V_DrawLineWu = WRAP_glq_DrawLine;
    current_videomode = mode;
    break;
  case VID_MODE32:
    lprintf(LO_INFO, "V_InitMode: using 32 bit video mode\n");
    V_CopyRect = FUNC_V_CopyRect;
    V_FillRect = V_FillRect32;
    V_DrawNumPatch = FUNC_V_DrawNumPatch;
    V_DrawNumPatchPrecise = FUNC_V_DrawNumPatchPrecise;
    V_FillFlat = FUNC_V_FillFlat;
    V_FillPatch = FUNC_V_FillPatch;
    V_DrawBackground = FUNC_V_DrawBackground;
    V_PlotPixel = V_PlotPixel32;
    V_PlotPixelWu = V_PlotPixelWu32;
    V_DrawLine = WRAP_V_DrawLine;
    V_DrawLineWu = WRAP_V_DrawLineWu;
    current_videomode = mode;
    break;
  default:
    break;
  }
  // Runs for an unknown mode too, although that case leaves the table and current_videomode as
  // they were.
  R_FilterInit();
}

//
// The border outside the 320x200 area on wide or tall screens
//

static void V_FillBorderRect(int flat, byte colour, int x, int y, int w, int h)
{
  // The flat's number decides, so flat 0 is a real flat and colour is ignored for it. Both calls
  // go through the table and work in either mode.
  if (flat >= 0)
    V_FillFlat(flat, 0, x, y, w, h, VPT_NONE);
  else
    V_FillRect(0, x, y, w, h, colour);
}

void V_FillBorder(int flat, byte colour)
{
  if (render_stretch_hud == 2)
    return;
  // The far border is what the near one leaves over, so an odd remainder is still covered: of 107
  // free columns with 53 on the left, 54 go to the right.
  int left = wide_offsetx, right = wide_offset2x - wide_offsetx;
  int top = wide_offsety, bottom = wide_offset2y - wide_offsety;
  if (top > 0) {
    V_FillBorderRect(flat, colour, 0, 0, SCREENWIDTH, top);
    V_FillBorderRect(flat, colour, 0, SCREENHEIGHT - bottom, SCREENWIDTH, bottom);
  }
  if (left > 0) {
    // The top and bottom strips span the full width and already hold the corners, so the side
    // strips fill just the height between them.
    int h = SCREENHEIGHT - top - bottom;
    V_FillBorderRect(flat, colour, 0, top, left, h);
    V_FillBorderRect(flat, colour, SCREENWIDTH - right, top, right, h);
  }
}
