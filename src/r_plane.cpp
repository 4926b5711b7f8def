// Visplanes: floors and ceilings found by the BSP walk, merged by height,
// picture, light and offset into hashed planes whose rows the wall loop marks
// per column; drawn after the walk, skies as texture columns and flats as
// perspective spans lit by distance.
//
// Sections: globals; per-resolution arrays; finding and widening planes;
// flat spans; sky; drawing.

#include "r_plane.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "g_compat.h"
#include "p_setup.h"
#include "r_data.h"
#include "r_draw.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_segs.h"
#include "r_sky.h"
#include "r_smp.h"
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
#include "r_drawflush.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "vtypes.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

#define FLATSIZE 4096  // 64 x 64

int *floorclip, *ceilingclip;
fixed_t *yslope, *distscale;

static visplane_t *visplanes[MAXVISPLANES];
static visplane_t *freehead;
static visplane_t **freetail = &freehead;

// Per screen row: where the open span of the row began, and the distance and
// steps of the plane height they were last computed for.
static int *spanstart;
static fixed_t *cachedheight, *cacheddistance, *cachedxstep, *cachedystep;

// Zero-padded copies of short flats, one per plane that needs one, valid
// until the next frame: with the drawing thread, spans queued for one plane
// may still be read while the next plane is set up.
static std::vector<std::vector<byte>> padded_flats;
static size_t padded_flats_used;

// The plane being drawn.
static fixed_t planeheight;
static const lighttable_t **planezlight;
static fixed_t xoffs, yoffs;
static fixed_t basexscale, baseyscale;

// ---------------------------------------------------------------------------
// Per-resolution arrays
// ---------------------------------------------------------------------------

void R_InitPlanes(void) {}

static void *R_ReallocRes(void *old, size_t n, size_t size)
{
  if (old)
    Z_Free(old);
  return Z_Calloc(n, size, PU_STATIC, NULL);
}

void R_InitPlanesRes(void)
{
  size_t w = (size_t)SCREENWIDTH, h = (size_t)SCREENHEIGHT;
  floorclip = (int *)R_ReallocRes(floorclip, w, sizeof(int));
  ceilingclip = (int *)R_ReallocRes(ceilingclip, w, sizeof(int));
  spanstart = (int *)R_ReallocRes(spanstart, h, sizeof(int));
  cachedheight = (fixed_t *)R_ReallocRes(cachedheight, h, sizeof(fixed_t));
  cacheddistance = (fixed_t *)R_ReallocRes(cacheddistance, h, sizeof(fixed_t));
  cachedxstep = (fixed_t *)R_ReallocRes(cachedxstep, h, sizeof(fixed_t));
  cachedystep = (fixed_t *)R_ReallocRes(cachedystep, h, sizeof(fixed_t));
  yslope = (fixed_t *)R_ReallocRes(yslope, h, sizeof(fixed_t));
  distscale = (fixed_t *)R_ReallocRes(distscale, w, sizeof(fixed_t));
}

// Planes sized for another width are freed, not reused.
void R_InitVisplanesRes(void)
{
  for (int i = 0; i < MAXVISPLANES; i++) {
    for (visplane_t *pl = visplanes[i], *next; pl; pl = next) {
      next = pl->next;
      Z_Free(pl);
    }
    visplanes[i] = NULL;
  }
  for (visplane_t *pl = freehead, *next; pl; pl = next) {
    next = pl->next;
    Z_Free(pl);
  }
  freehead = NULL;
  freetail = &freehead;
}

// ---------------------------------------------------------------------------
// Finding and widening planes
// ---------------------------------------------------------------------------

static unsigned R_VisplaneHash(int picnum, int lightlevel, fixed_t height)
{
  return ((unsigned)picnum * 3u + (unsigned)lightlevel + (unsigned)height * 7u) & (MAXVISPLANES - 1);
}

void R_ClearPlanes(void)
{
  for (int i = 0; i < viewwidth; i++) {
    floorclip[i] = viewheight;
    ceilingclip[i] = -1;
  }

  for (int i = 0; i < MAXVISPLANES; i++) {
    for (*freetail = visplanes[i], visplanes[i] = NULL; *freetail;)
      freetail = &(*freetail)->next;
  }

  lastopening = openings;
  padded_flats_used = 0;

  // All four, so that a plane at eye height (planeheight 0, equal to the
  // cleared height) finds a zero distance rather than last frame's.
  size_t rows = (size_t)SCREENHEIGHT * sizeof(fixed_t);
  memset(cachedheight, 0, rows);
  memset(cacheddistance, 0, rows);
  memset(cachedxstep, 0, rows);
  memset(cachedystep, 0, rows);

  basexscale = FixedDiv(viewsin, projection);
  baseyscale = FixedDiv(viewcos, projection);
}

// A plane's columns are marked unused as its range takes them in, not all
// at once: only columns inside minx..maxx (and the two spare entries the
// drawing sets itself) are ever read, and a wide screen has thousands of
// columns for each of a busy frame's hundreds of planes.
static void R_ClearPlaneColumns(visplane_t *pl, int first, int last)
{
  unsigned short *top = pl->top + first;
  int n = last - first + 1;
#if defined(__SSE2__)
  const __m128i unused = _mm_set1_epi16((short)VISPLANE_UNUSED);
  for (; n >= 8; n -= 8, top += 8)
    _mm_storeu_si128((__m128i *)top, unused);
#endif
  for (; n > 0; n--)
    *top++ = VISPLANE_UNUSED;
}

static visplane_t *new_visplane(unsigned hash)
{
  visplane_t *check = freehead;
  if (!check) {
    // The plane, then top and bottom with a spare entry at each end.
    size_t cols = (size_t)SCREENWIDTH + 2;
    size_t size = sizeof(visplane_t) + 2 * cols * sizeof(unsigned short);
    check = (visplane_t *)Z_Calloc(1, size, PU_STATIC, NULL);
    unsigned short *rows = (unsigned short *)(check + 1);
    check->top = rows + 1;
    check->bottom = rows + cols + 1;
  } else if (!(freehead = freehead->next)) {
    freetail = &freehead;
  }
  check->next = visplanes[hash];
  visplanes[hash] = check;
  return check;
}

visplane_t *R_FindPlane(fixed_t height, int picnum, int lightlevel, fixed_t xoffs, fixed_t yoffs)
{
  // Every sky of a picture merges into one plane.
  if (picnum == skyflatnum || (picnum & (int)PL_SKYFLAT))
    height = lightlevel = 0;

  unsigned hash = R_VisplaneHash(picnum, lightlevel, height);
  visplane_t *check;
  for (check = visplanes[hash]; check; check = check->next)
    if (height == check->height && picnum == check->picnum && lightlevel == check->lightlevel &&
        xoffs == check->xoffs && yoffs == check->yoffs)
      return check;

  check = new_visplane(hash);
  check->height = height;
  check->picnum = picnum;
  check->lightlevel = lightlevel;
  check->xoffs = xoffs;
  check->yoffs = yoffs;
  if (V_GetMode() != VID_MODEGL) {
    check->minx = viewwidth;
    check->maxx = -1;
  }
  return check;
}

visplane_t *R_DupPlane(const visplane_t *pl, int start, int stop)
{
  visplane_t *new_pl = new_visplane(R_VisplaneHash(pl->picnum, pl->lightlevel, pl->height));
  new_pl->height = pl->height;
  new_pl->picnum = pl->picnum;
  new_pl->lightlevel = pl->lightlevel;
  new_pl->xoffs = pl->xoffs;
  new_pl->yoffs = pl->yoffs;
  new_pl->minx = start;
  new_pl->maxx = stop;
  R_ClearPlaneColumns(new_pl, start, stop);
  return new_pl;
}

visplane_t *R_CheckPlane(visplane_t *pl, int start, int stop)
{
  int intrl, intrh, unionl, unionh;
  if (start < pl->minx) {
    intrl = pl->minx;
    unionl = start;
  } else {
    unionl = pl->minx;
    intrl = start;
  }
  if (stop > pl->maxx) {
    intrh = pl->maxx;
    unionh = stop;
  } else {
    unionh = pl->maxx;
    intrh = stop;
  }

  int x = intrl;
  while (x <= intrh && pl->top[x] == VISPLANE_UNUSED)
    x++;
  if (x > intrh) {
    if (pl->minx > pl->maxx) {
      R_ClearPlaneColumns(pl, unionl, unionh);
    } else {
      R_ClearPlaneColumns(pl, unionl, pl->minx - 1);
      R_ClearPlaneColumns(pl, pl->maxx + 1, unionh);
    }
    pl->minx = unionl;
    pl->maxx = unionh;
    return pl;
  }
  return R_DupPlane(pl, start, stop);
}

// ---------------------------------------------------------------------------
// Flat spans
// ---------------------------------------------------------------------------

// A float product into a fixed step, held at the ends of the range.
static fixed_t R_FloatToFixed(float v)
{
  if (v >= 2147483520.0f)
    return INT32_MAX;
  if (v <= -2147483648.0f)
    return INT32_MIN;
  return (fixed_t)v;
}

static void R_MapPlane(int y, int x1, int x2, draw_span_vars_t *dsvars)
{
  fixed_t distance, xstep, ystep;

  if (render_precise) {
    distance = FixedMul(planeheight, yslope[y]);
    // The horizon row is half a row from the centre, as yslope takes it.
    int dy = D_abs(centery - y);
    float slope = (float)planeheight / 65535.0f / (dy ? (float)dy : 0.5f);
    xstep = R_FloatToFixed((float)viewsin * slope * viewfocratio);
    ystep = R_FloatToFixed((float)viewcos * slope * viewfocratio);
    float d = (float)distance / 65536.0f;
    dsvars->xfrac = viewx + xoffs + R_FloatToFixed((float)viewcos * d) + (x1 - centerx) * xstep;
    dsvars->yfrac = yoffs - viewy + (x1 - centerx) * ystep - R_FloatToFixed(d * (float)viewsin);
  } else {
    if (planeheight != cachedheight[y]) {
      cachedheight[y] = planeheight;
      distance = cacheddistance[y] = FixedMul(planeheight, yslope[y]);
      xstep = cachedxstep[y] = FixedMul(distance, basexscale);
      ystep = cachedystep[y] = FixedMul(distance, baseyscale);
    } else {
      distance = cacheddistance[y];
      xstep = cachedxstep[y];
      ystep = cachedystep[y];
    }
    fixed_t length = FixedMul(distance, distscale[x1]);
    angle_t angle = (viewangle + xtoviewangle[x1]) >> ANGLETOFINESHIFT;
    dsvars->xfrac = viewx + FixedMul(finecosine[angle], length) + xoffs;
    dsvars->yfrac = -viewy - FixedMul(finesine[angle], length) + yoffs;
  }

  if (drawvars.filterfloor == RDRAW_FILTER_LINEAR) {
    dsvars->xfrac -= FRACUNIT / 2;
    dsvars->yfrac -= FRACUNIT / 2;
  }
  dsvars->xstep = xstep;
  dsvars->ystep = ystep;

  if (fixedcolormap) {
    dsvars->colormap = dsvars->nextcolormap = fixedcolormap;
    dsvars->z = 0;
  } else {
    dsvars->z = distance;
    // Unsigned: a distance wrapped by an extreme height still finds a row.
    unsigned index = (unsigned)distance >> LIGHTZSHIFT;
    if (index >= MAXLIGHTZ)
      index = MAXLIGHTZ - 1;
    dsvars->colormap = planezlight[index];
    dsvars->nextcolormap = planezlight[index + 1 < MAXLIGHTZ ? index + 1 : MAXLIGHTZ - 1];
  }

  dsvars->y = y;
  dsvars->x1 = x1;
  dsvars->x2 = x2;
  SMP_SpanFunc(dsvars);
}

// Closes the spans of rows the column x - 1 covered and x does not, and
// opens those x covers and x - 1 did not. Compared unsigned, as an unused
// column's top is 0x7fff.
static void R_MakeSpans(int x, unsigned t1, unsigned b1, unsigned t2, unsigned b2,
                        draw_span_vars_t *dsvars)
{
  for (; t1 < t2 && t1 <= b1; t1++)
    R_MapPlane((int)t1, spanstart[t1], x - 1, dsvars);
  for (; b1 > b2 && b1 >= t1; b1--)
    R_MapPlane((int)b1, spanstart[b1], x - 1, dsvars);
  while (t2 < t1 && t2 <= b2)
    spanstart[t2++] = x;
  while (b2 > b1 && b2 >= t2)
    spanstart[b2--] = x;
}

// A flat lump shorter than a flat is drawn from a zero-padded copy.
static const byte *R_FlatSource(int lump, vboolean *locked)
{
  if (W_LumpLength(lump) >= FLATSIZE) {
    *locked = vtrue;
    return (const byte *)W_LockLumpNum(lump);
  }
  if (padded_flats_used == padded_flats.size())
    padded_flats.emplace_back(FLATSIZE);
  std::vector<byte> &padded = padded_flats[padded_flats_used++];
  memset(padded.data(), 0, FLATSIZE);
  if (W_LumpLength(lump) > 0)
    memcpy(padded.data(), W_CacheLumpNum(lump), (size_t)W_LumpLength(lump));
  *locked = vfalse;
  return padded.data();
}

static void R_DrawFlatPlane(visplane_t *pl)
{
  draw_span_vars_t dsvars;
  memset(&dsvars, 0, sizeof(dsvars));

  const int lump = firstflat + flattranslation[pl->picnum];
  vboolean locked;
  dsvars.source = R_FlatSource(lump, &locked);

  xoffs = pl->xoffs;
  yoffs = pl->yoffs;
  planeheight = D_abs(pl->height - viewz);

  int light = fixedcolormap ? 255 >> LIGHTSEGSHIFT : (pl->lightlevel >> LIGHTSEGSHIFT) + extralight * LIGHTBRIGHT;
  if (light >= LIGHTLEVELS)
    light = LIGHTLEVELS - 1;
  if (light < 0)
    light = 0;
  planezlight = zlight[light];

  pl->top[pl->maxx + 1] = VISPLANE_UNUSED;
  pl->top[pl->minx - 1] = VISPLANE_UNUSED;
  const int stop = pl->maxx + 1;
  for (int x = pl->minx; x <= stop; x++) {
    const unsigned t1 = pl->top[x - 1], b1 = pl->bottom[x - 1], t2 = pl->top[x], b2 = pl->bottom[x];
    // A column over the same rows as the last opens and closes nothing.
    if (t1 != t2 || b1 != b2)
      R_MakeSpans(x, t1, b1, t2, b2, &dsvars);
  }

  if (locked)
    SMP_UnlockLump(lump);
}

// ---------------------------------------------------------------------------
// Sky
// ---------------------------------------------------------------------------

static void R_DrawSkyPlane(const visplane_t *pl)
{
  draw_column_vars_t dcvars;
  R_SetDefaultDrawColumnVars(&dcvars);
  dcvars.colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_STANDARD, drawvars.filterwall, drawvars.filterz);

  int texture;
  angle_t an = viewangle;
  angle_t flip;
  if (pl->picnum & (int)PL_SKYFLAT) {
    // A sky from the upper texture of a line's first side.
    const line_t *l = &lines[(unsigned)pl->picnum & ~PL_SKYFLAT];
    const side_t *s = &sides[l->sidenum[0]];
    texture = texturetranslation[s->toptexture];
    dcvars.texturemid = s->rowoffset - 28 * FRACUNIT;
    flip = l->special == 272 ? 0u : 0xffffffffu;
    an += (angle_t)s->textureoffset;
    if (skystretch)
      dcvars.texturemid = (fixed_t)((int64_t)dcvars.texturemid * (textureheight[texture] >> FRACBITS) /
                                    SKYSTRETCH_HEIGHT);
  } else {
    dcvars.texturemid = skytexturemid;
    texture = skytexture;
    flip = 0;
  }

  dcvars.colormap = (comp[comp_skymap] || !fixedcolormap) ? fullcolormap : fixedcolormap;
  dcvars.nextcolormap = dcvars.colormap;
  dcvars.texheight = textureheight[texture] >> FRACBITS;
  dcvars.iscale = skyiscale;

  // The point filter reads no neighbouring column, so none is looked up.
  const vboolean neighbours = drawvars.filterwall != RDRAW_FILTER_POINT;
  const rpatch_t *tex_patch = R_CacheTextureCompositePatchNum(texture);
  for (int x = pl->minx; x <= pl->maxx; x++) {
    if (pl->top[x] == VISPLANE_UNUSED || pl->top[x] > pl->bottom[x])
      continue;
    dcvars.x = x;
    dcvars.yl = pl->top[x];
    dcvars.yh = pl->bottom[x];
    int col = (int)(((an + xtoviewangle[x]) ^ flip) >> ANGLETOSKYSHIFT);
    dcvars.texu = col << FRACBITS;
    dcvars.source = R_GetTextureColumn(tex_patch, col);
    if (neighbours) {
      // Column 0 has no left neighbour: it is its own.
      int prevcol = (int)(((an + xtoviewangle[x ? x - 1 : x]) ^ flip) >> ANGLETOSKYSHIFT);
      int nextcol = (int)(((an + xtoviewangle[x + 1]) ^ flip) >> ANGLETOSKYSHIFT);
      dcvars.prevsource = R_GetTextureColumn(tex_patch, prevcol);
      dcvars.nextsource = R_GetTextureColumn(tex_patch, nextcol);
    } else {
      dcvars.prevsource = dcvars.nextsource = dcvars.source;
    }
    SMP_ColFunc(&dcvars);
  }
  SMP_UnlockComposite(texture);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

static void R_DoDrawPlane(visplane_t *pl)
{
  if (pl->minx > pl->maxx)
    return;
  if (pl->picnum == skyflatnum || (pl->picnum & (int)PL_SKYFLAT))
    R_DrawSkyPlane(pl);
  else
    R_DrawFlatPlane(pl);
}

void R_DrawPlanes(void)
{
  for (int i = 0; i < MAXVISPLANES; i++)
    for (visplane_t *pl = visplanes[i]; pl; pl = pl->next) {
      rendered_visplanes++;
      R_DoDrawPlane(pl);
    }
}
