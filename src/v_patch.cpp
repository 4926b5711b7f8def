// Screen pictures in 320x200 virtual coordinates.
//
// Sections: the aspect (SetRatio); the placement tables; drawing a picture.
//
// Every screen of the game is authored for 320x200. SetRatio works out the
// display's aspect and from it the 4:3 area, the integer scale factors and
// the borders; R_SetupViewScaling turns those into three sets of lookup
// tables (integer-scaled, 4:3, full screen) and, per stretch mode and
// alignment, the offsets that place them. Pictures are then drawn column by
// column with the same batched column drawers as the world.

#include "v_patch.h"

#include <algorithm>
#include <cassert>

#include "lprintf.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_patch.h"
#include "v_palette.h"

cb_video_t video, video_stretch, video_full;
stretch_param_t stretch_params_table[3][VPT_ALIGN_MAX];
stretch_param_t *stretch_params;

int render_stretch_hud, render_stretch_hud_default;
const char *render_stretch_list[] = {"not adjusted", "Vorn format", "fit to width", NULL};
int render_patches_scalex, render_patches_scaley;
int render_aspect;
const char *render_aspects_list[] = {"auto", "16:9", "16:10", "4:3", "5:4", NULL};

unsigned int ratio_multiplier, ratio_scale;
float gl_ratio;
vboolean tallscreen;
fixed_t psprite_offset;
int WIDE_SCREENWIDTH = 320, WIDE_SCREENHEIGHT = 200;
int patches_scalex = 1, patches_scaley = 1;
int ST_SCALED_WIDTH = 320, ST_SCALED_HEIGHT = 32;
int wide_offset2x, wide_offset2y;
int wide_offsetx, wide_offsety;
vboolean SCREEN_320x200;

//
// The aspect
//

unsigned int gcd(unsigned int a, unsigned int b)
{
  return b ? gcd(b, a % b) : a;
}

void ReduceFraction(unsigned int *num, unsigned int *den)
{
  assert(*num || *den);
  unsigned int g = gcd(*num, *den);
  *num /= g;
  *den /= g;
}

void swap(unsigned int *num, unsigned int *den)
{
  unsigned int t = *num;
  *num = *den;
  *den = t;
}

void SetRatio(int width, int height)
{
  lprintf(LO_INFO, "SetRatio: width/height parameters %dx%d\n", width, height);

  ratio_multiplier = (unsigned)width;
  ratio_scale = (unsigned)height;
  ReduceFraction(&ratio_multiplier, &ratio_scale);
  lprintf(LO_INFO, "SetRatio: storage aspect ratio %u:%u\n", ratio_multiplier, ratio_scale);

  // The classic modes have tall pixels: on a 4:3 monitor they fill 4:3.
  if ((width == 320 && height == 200) || (width == 640 && height == 400)) {
    lprintf(LO_INFO, "SetRatio: recognized VGA mode with pixel aspect ratio 5:6\n");
    ratio_multiplier = 4;
    ratio_scale = 3;
  } else {
    lprintf(LO_INFO, "SetRatio: assuming square pixels\n");
  }
  lprintf(LO_INFO, "SetRatio: display aspect ratio %u:%u\n", ratio_multiplier, ratio_scale);

  static const unsigned int aspects[5][2] = {{0, 0}, {16, 9}, {16, 10}, {4, 3}, {5, 4}};
  if (render_aspect < 0 || render_aspect > 4) {
    lprintf(LO_ERROR, "SetRatio: render_aspect has invalid value %d\n", render_aspect);
  } else if (render_aspect > 0) {
    unsigned int m = aspects[render_aspect][0], s = aspects[render_aspect][1];
    if (m * ratio_scale != s * ratio_multiplier) {
      lprintf(LO_INFO, "SetRatio: overruled by user configuration setting\n");
      ratio_multiplier = m;
      ratio_scale = s;
      lprintf(LO_INFO, "SetRatio: revised display aspect ratio %u:%u\n", ratio_multiplier,
              ratio_scale);
    }
  }

  // 1.2000003 is 1.6 / 1.333333, in single precision.
  gl_ratio = 1.2000003f * (float)ratio_multiplier / (float)ratio_scale;
  lprintf(LO_INFO, "SetRatio: gl_ratio %f\n", gl_ratio);

  // From here on the pair is 4:3 over the display aspect.
  unsigned int m = ratio_multiplier, s = ratio_scale;
  ratio_multiplier = 4 * s;
  ratio_scale = 3 * m;
  ReduceFraction(&ratio_multiplier, &ratio_scale);
  tallscreen = ratio_scale < ratio_multiplier;
  if (tallscreen) {
    lprintf(LO_INFO, "SetRatio: tallscreen aspect recognized; flipping multiplier\n");
    swap(&ratio_multiplier, &ratio_scale);
    psprite_offset = 0x68000;  // 6.5
  } else {
    psprite_offset = 0;
  }
  lprintf(LO_INFO, "SetRatio: multiplier %u/%u\n", ratio_multiplier, ratio_scale);

  if (tallscreen) {
    WIDE_SCREENWIDTH = SCREENWIDTH;
    WIDE_SCREENHEIGHT = (int)((unsigned)SCREENHEIGHT * ratio_multiplier / ratio_scale);
  } else {
    WIDE_SCREENWIDTH = (int)((unsigned)SCREENWIDTH * ratio_multiplier / ratio_scale);
    WIDE_SCREENHEIGHT = SCREENHEIGHT;
  }

  patches_scalex = std::max(1, std::min(SCREENWIDTH / 320, SCREENHEIGHT / 200));
  patches_scaley = patches_scalex;
  if (render_patches_scalex > 0)
    patches_scalex = std::min(patches_scalex, render_patches_scalex);
  if (render_patches_scaley > 0)
    patches_scaley = std::min(patches_scaley, render_patches_scaley);

  ST_SCALED_WIDTH = 320 * patches_scalex;
  ST_SCALED_HEIGHT = 32 * patches_scaley;

  if (SCREENWIDTH < 320 || WIDE_SCREENWIDTH < 320 || SCREENHEIGHT < 200 || WIDE_SCREENHEIGHT < 200)
    render_stretch_hud = 2;

  switch (render_stretch_hud) {
  case 0:
  default:
    wide_offset2x = SCREENWIDTH - 320 * patches_scalex;
    wide_offset2y = SCREENHEIGHT - 200 * patches_scaley;
    break;
  case 1:
    ST_SCALED_HEIGHT = WIDE_SCREENHEIGHT * 32 / 200;
    ST_SCALED_WIDTH = WIDE_SCREENWIDTH;
    wide_offset2x = SCREENWIDTH - WIDE_SCREENWIDTH;
    wide_offset2y = SCREENHEIGHT - WIDE_SCREENHEIGHT;
    break;
  case 2:
    ST_SCALED_HEIGHT = SCREENHEIGHT * 32 / 200;
    ST_SCALED_WIDTH = SCREENWIDTH;
    wide_offset2x = 0;
    wide_offset2y = 0;
    break;
  }

  wide_offsetx = wide_offset2x / 2;
  wide_offsety = wide_offset2y / 2;

  SCREEN_320x200 = SCREENWIDTH == 320 && WIDE_SCREENWIDTH == 320 && SCREENHEIGHT == 200 &&
                   WIDE_SCREENHEIGHT == 200;
}

//
// The placement tables
//

// First (lookup1) and last (lookup2) of `size` pixels for each of `max`
// virtual units; entry max of both is size.
static void GenLookup(int16_t *lookup1, int16_t *lookup2, int size, int max, fixed_t step)
{
  for (int i = 0; i < max; i++)
    lookup1[i] = lookup2[i] = 0;

  fixed_t frac = 0, last = 0;
  for (int i = 0; i < size; i++) {
    if (frac >> 16 > last >> 16 && frac >> 16 <= max) {
      lookup1[frac >> 16] = (int16_t)i;
      lookup2[last >> 16] = (int16_t)(i - 1);
      last = frac;
    }
    frac += step;
  }
  lookup2[max - 1] = (int16_t)(size - 1);
  lookup1[max] = lookup2[max] = (int16_t)size;

  // On an area narrower than the virtual screen some units start no pixel:
  // they take the previous unit's pixel.
  for (int i = 1; i < max; i++) {
    if (lookup1[i] == 0 && lookup1[i - 1] != 0)
      lookup1[i] = lookup1[i - 1];
    if (lookup2[i] == 0 && lookup2[i - 1] != 0)
      lookup2[i] = lookup2[i - 1];
  }
}

static void R_SetupVideo(cb_video_t *v, int width, int height, fixed_t xstep, fixed_t ystep)
{
  v->width = width;
  v->height = height;
  v->xstep = xstep;
  v->ystep = ystep;
  GenLookup(v->x1lookup, v->x2lookup, width, 320, xstep);
  GenLookup(v->y1lookup, v->y2lookup, height, 200, ystep);
}

void R_SetupViewScaling(void)
{
  for (int m = 0; m < 3; m++) {
    for (int a = 0; a < VPT_ALIGN_MAX; a++) {
      stretch_param_t *p = &stretch_params_table[m][a];
      *p = stretch_param_t{};
      if (m == 0) {
        if (a == VPT_ALIGN_WIDE) {
          p->video = &video_stretch;
          p->deltax1 = (SCREENWIDTH - WIDE_SCREENWIDTH) / 2;
        } else {
          p->video = &video;
          p->deltax1 = wide_offsetx;
        }
      } else if (m == 1) {
        p->video = &video_stretch;
        p->deltax1 = (SCREENWIDTH - WIDE_SCREENWIDTH) / 2;
      } else {
        p->video = &video_full;
        p->deltax1 = 0;
      }
      p->deltax2 = p->deltax1;

      if (a == VPT_ALIGN_LEFT || a == VPT_ALIGN_LEFT_TOP || a == VPT_ALIGN_LEFT_BOTTOM) {
        p->deltax1 = p->deltax2 = 0;
      } else if (a == VPT_ALIGN_RIGHT || a == VPT_ALIGN_RIGHT_TOP || a == VPT_ALIGN_RIGHT_BOTTOM) {
        p->deltax1 *= 2;
        p->deltax2 *= 2;
      }

      if (a == VPT_ALIGN_BOTTOM || a == VPT_ALIGN_LEFT_BOTTOM || a == VPT_ALIGN_RIGHT_BOTTOM)
        p->deltay1 = wide_offset2y;
      else if (a == VPT_ALIGN_TOP || a == VPT_ALIGN_LEFT_TOP || a == VPT_ALIGN_RIGHT_TOP)
        p->deltay1 = 0;
      else if (a == VPT_ALIGN_WIDE && !tallscreen)
        p->deltay1 = 0;
      else
        p->deltay1 = wide_offsety;
    }
  }

  stretch_params = stretch_params_table[render_stretch_hud >= 0 && render_stretch_hud <= 2
                                            ? render_stretch_hud
                                            : 0];

  R_SetupVideo(&video, 320 * patches_scalex, 200 * patches_scaley, 0x10000 / patches_scalex + 1,
               0x10000 / patches_scaley + 1);
  R_SetupVideo(&video_stretch, WIDE_SCREENWIDTH, WIDE_SCREENHEIGHT,
               (320 << 16) / WIDE_SCREENWIDTH + 1, (200 << 16) / WIDE_SCREENHEIGHT + 1);
  R_SetupVideo(&video_full, SCREENWIDTH, SCREENHEIGHT, (320 << 16) / SCREENWIDTH + 1,
               (200 << 16) / SCREENHEIGHT + 1);
}

// Before the first view set-up every alignment maps one to one.
static stretch_param_t *R_StretchParams(int flags)
{
  static stretch_param_t identity = {&video_full, 0, 0, 0, 0};
  return stretch_params ? &stretch_params[flags & VPT_ALIGN_MASK] : &identity;
}

static int Clamp(int v, int lo, int hi)
{
  return v < lo ? lo : v > hi ? hi : v;
}

void V_GetWideRect(int *x, int *y, int *w, int *h, patch_translation_e flags)
{
  const stretch_param_t *p = R_StretchParams(flags);
  const cb_video_t *v = p->video;
  int x1 = Clamp(*x, 0, 320), y1 = Clamp(*y, 0, 200);
  int x2 = Clamp(*x + *w - 1, 0, 320), y2 = Clamp(*y + *h - 1, 0, 200);
  int sx = v->x1lookup[x1], sy = v->y1lookup[y1];
  *w = v->x2lookup[x2] - sx + 1;
  *h = v->y2lookup[y2] - sy + 1;
  *x = sx + p->deltax1;
  *y = sy + p->deltay1;
}

//
// Drawing a picture
//

// The first pixel of virtual unit u: the lookup inside the virtual screen,
// arithmetic (truncating toward zero) outside it.
static int FirstPixel(const int16_t *lookup1, int u, int max, int size)
{
  return u >= 0 && u <= max ? lookup1[u] : (int)((int64_t)u * size / max);
}

// The last pixel of virtual unit u. Unit -1 ends just before the area: a
// picture that ends exactly at its left or top edge stays outside it.
static int LastPixel(const int16_t *lookup2, int u, int max, int size)
{
  if (u >= 0 && u <= max)
    return lookup2[u];
  if (u == -1)
    return -1;
  return (int)((int64_t)u * size / max);
}

static const byte *V_PatchTranslation(int cm)
{
  if (cm >= 0 && cm < CR_LIMIT)
    return colrngs[cm];
  if (cm >= PLAYER_TRANSLATION_BASE && cm < PLAYER_TRANSLATION_BASE + 3 && translationtables)
    return translationtables + (cm - PLAYER_TRANSLATION_BASE) * 256;
  return NULL;  // 11 and anything else: untranslated
}

void V_DrawMemPatch(int x, int y, int scrn, const rpatch_t *patch, int cm,
                    patch_translation_e flags)
{
  if (!patch || scrn < 0 || scrn >= NUM_SCREENS || !screens[scrn].data || !V_Palette32)
    return;
  const screeninfo_t *screen = &screens[scrn];
  const int w = patch->width, h = patch->height;

  const byte *trans = V_PatchTranslation(cm);
  if (!(flags & VPT_NOOFFSET)) {
    x -= patch->leftoffset;
    y -= patch->topoffset;
  }
  if ((flags & VPT_STRETCH_MASK) && SCREEN_320x200)
    flags = (patch_translation_e)(flags & ~VPT_STRETCH_MASK);
  const stretch_param_t *params = R_StretchParams(flags);
  if (!trans)
    flags = (patch_translation_e)(flags & ~VPT_TRANS);

  const draw_vars_t olddrawvars = drawvars;
  draw_column_vars_t dcvars;
  R_SetDefaultDrawColumnVars(&dcvars);
  drawvars.byte_topleft = screen->data;
  drawvars.int_topleft = (uint32_t *)screen->data;
  drawvars.byte_pitch = screen->byte_pitch;
  drawvars.int_pitch = screen->int_pitch;

  R_DrawColumn_f colfunc;
  if (flags & VPT_TRANS) {
    colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_TRANSLATED, drawvars.filterpatch, RDRAW_FILTER_NONE);
    dcvars.translation = trans;
  } else {
    colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_STANDARD, drawvars.filterpatch, RDRAW_FILTER_NONE);
  }

  const bool scaled = (flags & VPT_STRETCH_MASK) != 0;
  const cb_video_t *v = params->video;
  fixed_t xstep, ystep;
  int left, top, right, bottom;
  if (scaled) {
    xstep = v->xstep;
    ystep = v->ystep;
    left = FirstPixel(v->x1lookup, x, 320, v->width) + params->deltax1;
    top = FirstPixel(v->y1lookup, y, 200, v->height) + params->deltay1;
    right = LastPixel(v->x2lookup, x + w - 1, 320, v->width) + params->deltax2;
    bottom = LastPixel(v->y2lookup, y + h - 1, 200, v->height) + params->deltay1;
  } else {
    xstep = ystep = FRACUNIT;
    left = x;
    top = y;
    right = x + w - 1;
    bottom = y + h;
  }

  // Every pixel drawn lies in these bounds (the scaled bottom is a last row,
  // the unscaled one the row after).
  V_MarkDrawn(scrn, left, top, right - left + 1, bottom - top + 1);

  dcvars.texheight = h;
  dcvars.iscale = ystep;
  dcvars.drawingmasked = std::max(w, h) > 8;
  dcvars.edgetype = (sloped_edge_type_e)drawvars.patch_edges;
  dcvars.dy = params->deltay1;

  // The bilinear filter starts half a texel early; a tiling picture wraps
  // to its last column for that.
  fixed_t col = 0;
  if (drawvars.filterpatch == RDRAW_FILTER_LINEAR)
    col = (patch->flags & PATCH_ISNOTTILEABLE) ? -0x8000 : (w << 16) - 0x8000;

  // Columns left of the screen only advance the texture position.
  if (left < 0) {
    col = (fixed_t)((uint32_t)col + (uint32_t)(-(int64_t)left) * (uint32_t)xstep);
    left = 0;
  }
  for (int sx = left; sx <= right; sx++, col += xstep) {
    if (sx >= screen->width)
      break;
    const int tc = (flags & VPT_FLIP) ? ((w << 16) - 1 - col) >> 16 : col >> 16;
    const rcolumn_t *column = R_GetPatchColumn(patch, tc);
    const rcolumn_t *prevcolumn = R_GetPatchColumn(patch, tc - 1);
    const rcolumn_t *nextcolumn = R_GetPatchColumn(patch, tc + 1);

    dcvars.x = sx;
    dcvars.texu = ((flags & VPT_FLIP) ? (w << 16) - col : col) % (w << 16);

    for (int i = 0; i < column->numPosts; i++) {
      const rpost_t *post = &column->posts[i];
      const int topdelta = post->topdelta, length = post->length;
      if (length <= 0)
        continue;  // a run cut away by the conversion

      int yl, yh;
      if (scaled) {
        yl = FirstPixel(v->y1lookup, y + topdelta, 200, v->height) + params->deltay1;
        yh = LastPixel(v->y2lookup, y + topdelta + length - 1, 200, v->height) + params->deltay1;
      } else {
        yl = y + topdelta;
        yh = y + topdelta + length - 1;
      }
      int slope = post->slope;

      // The scaled bottom is the picture's last row: a run that starts on it
      // is inside the picture and is drawn.
      if (yh < 0 || yh < top || yl >= screen->height || (scaled ? yl > bottom : yl >= bottom))
        continue;
      if (yh >= bottom)
        slope &= ~RDRAW_EDGESLOPE_BOT_MASK;
      if (yh >= screen->height) {
        yh = screen->height - 1;
        slope &= ~RDRAW_EDGESLOPE_BOT_MASK;
      }
      const int yl0 = yl;
      if (yl < 0) {
        yl = 0;
        slope &= ~RDRAW_EDGESLOPE_TOP_MASK;
      }
      if (yl < top) {
        yl = top;
        slope &= ~RDRAW_EDGESLOPE_TOP_MASK;
      }

      // Rows cut at the top are converted to texels: the texel under the
      // first drawn row, as the drawer's phase sees it. Unscaled that is
      // the number of rows cut.
      int skip = 0;
      if (yl != yl0 && !scaled) {
        skip = std::min(yl - yl0, length - 1);
      } else if (yl != yl0) {
        int64_t vrow = ((int64_t)(yl - dcvars.dy) * ystep) >> 16;
        skip = (int)std::clamp<int64_t>(vrow - (y + topdelta), 0, length - 1);
      }
      // Never read past the run, however the arithmetic placement rounds.
      const int64_t phase = ((int64_t)(yl - dcvars.dy) * ystep) & 0xFFFF;
      const int64_t maxrows = ((((int64_t)(length - skip) << 16) - 1 - phase) / ystep);
      if (yh - yl > maxrows)
        yh = yl + (int)maxrows;

      const int offset = topdelta + skip;
      dcvars.yl = yl;
      dcvars.yh = yh;
      dcvars.edgeslope = slope;
      dcvars.source = column->pixels + offset;
      dcvars.prevsource = prevcolumn ? prevcolumn->pixels + offset : dcvars.source;
      dcvars.nextsource = nextcolumn ? nextcolumn->pixels + offset : dcvars.source;
      dcvars.texturemid = (centery - yl) * ystep;
      dcvars.flags |= DRAW_COLUMN_ISPATCH;
      colfunc(&dcvars);
    }
  }

  R_ResetColumnBuffer();
  drawvars = olddrawvars;
}
