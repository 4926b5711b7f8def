// Wall segments: each visible run of a seg's columns is projected, its
// textures and uncovered planes decided, and its columns walked: plane rows
// marked, wall texture columns drawn, clip arrays narrowed. A record of the
// range stays for sprite clipping and for the masked middle textures drawn
// late with the sprites.
//
// Sections: globals; distance and scale; light; openings; the column loop;
// storing a range; masked middle textures.

#include "r_segs.h"

#include <climits>
#include <cstring>

#include "d_main.h"
#include "g_compat.h"
#include "m_configvars.h"
#include "r_bsp.h"
#include "r_data.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_sky.h"
#include "r_smp.h"
#include "r_things.h"
#include "w_wad.h"
#include "z_zone.h"

// Screen rows in 20.12 fixed point.
#define HEIGHTBITS 12
// One screen row in this format. Adding HEIGHTUNIT - 1 before the shift rounds a row up, while a
// bare shift rounds it down.
#define HEIGHTUNIT (1 << HEIGHTBITS)

// One pool of ints, cut from the front: lastopening is the next free entry and maxopenings the
// size in entries. Drawsegs keep pointers into it, so it can only be moved through R_GrowOpenings,
// which rebases them.
int *openings;
int *lastopening;
size_t maxopenings;

// Range state, valid while one range is stored.
static int rw_x, rw_stopx;
static angle_t rw_normalangle;
// rw_distance is measured at right angles from the view point to the wall's line.
static fixed_t rw_distance, rw_offset;
static angle_t rw_centerangle;
static fixed_t rw_scale, rw_scalestep;
static int rw_lightlevel;
static fixed_t worldtop, worldbottom, worldhigh, worldlow;
static fixed_t topfrac, topstep, bottomfrac, bottomstep;
static fixed_t pixhigh, pixhighstep, pixlow, pixlowstep;
static int midtexture, toptexture, bottomtexture;
static int midtexheight, toptexheight, bottomtexheight;
static fixed_t rw_midtexturemid, rw_toptexturemid, rw_bottomtexturemid;
static vboolean maskedtexture, segtextured, markfloor, markceiling;
static int *maskedtexturecol;
// Set by R_RenderSegLoop when a column closes up completely; R_StoreWallRange clears it before the
// loop and reads it after.
static vboolean didsolidcol;

// ---------------------------------------------------------------------------
// Distance and scale
// ---------------------------------------------------------------------------

fixed_t R_PointToDist(fixed_t x, fixed_t y)
{
  fixed_t dx = D_abs((fixed_t)((uint32_t)x - (uint32_t)viewx));
  fixed_t dy = D_abs((fixed_t)((uint32_t)y - (uint32_t)viewy));
  // The larger difference goes into dx, so the slope dy / dx is at most 1 and can index the
  // arctangent table.
  if (dy > dx) {
    fixed_t t = dx;
    dx = dy;
    dy = t;
  }
  // dx is the larger of the two, so zero here means both are zero: the point is the view point
  // itself and there is nothing to divide by.
  if (!dx)
    return 0;
  // Map extremes can wrap a difference; the slope index stays in its table.
  uint32_t slope = (uint32_t)FixedDiv(dy, dx) >> DBITS;
  if (slope > SLOPERANGE)
    slope = SLOPERANGE;
  // A quarter turn added to the angle makes the sine lookup a cosine, and the distance is dx /
  // cos(angle). With differences 4 and 3 the cosine is 0.8, giving 4 / 0.8 = 5.
  angle_t angle = (tantoangle[slope] + ANG90) >> ANGLETOFINESHIFT;
  return FixedDiv(dx, finesine[angle]);
}

// The projection scale of the wall at a view angle, 1/256 to 64.
static fixed_t R_ScaleFromGlobalAngle(angle_t visangle)
{
  // Both lookups are cosines through the added quarter turn. den is the wall distance corrected
  // for the column's angle off the view direction, num the projection corrected for the ray's
  // angle off the wall's normal; their quotient is the scale.
  int den = FixedMul(rw_distance, finesine[(ANG90 + (visangle - viewangle)) >> ANGLETOFINESHIFT]);
  fixed_t num = FixedMul(projectiony, finesine[(ANG90 + (visangle - rw_normalangle)) >> ANGLETOFINESHIFT]);
  // A zero den with a num of zero or more fails this test, so no division takes place and the wall
  // gets the largest scale.
  if ((num >> FRACBITS) < den) {
    fixed_t scale = FixedDiv(num, den);
    if (scale > 64 * FRACUNIT)
      return 64 * FRACUNIT;
    // The lower bound keeps the scale positive, which the column code needs because it divides by
    // it to get iscale.
    if (scale < 256)
      return 256;
    return scale;
  }
  return 64 * FRACUNIT;
}

// ---------------------------------------------------------------------------
// Light
// ---------------------------------------------------------------------------

const lighttable_t **GetLightTable(int lightlevel)
{
  int n = (lightlevel >> LIGHTSEGSHIFT) + extralight * LIGHTBRIGHT;
  // curline can be null here, since R_RenderMaskedSegRange leaves it so; the contrast between
  // walls along the two map axes is then left out.
  if (fake_contrast && curline) {
    if (curline->v1->y == curline->v2->y)
      n -= LIGHTBRIGHT;
    else if (curline->v1->x == curline->v2->x)
      n += LIGHTBRIGHT;
  }
  // extralight and the contrast step can carry n past either end of the table, so it is clamped at
  // both.
  if (n < 0)
    return scalelight[0];
  return scalelight[n < LIGHTLEVELS ? n : LIGHTLEVELS - 1];
}

int R_ScaleLightIndex(fixed_t scale)
{
  // The scale is brought back to a view whose half width is 160, so that light falls off alike at
  // any resolution. With wide_centerx 320, a scale of 2.0 (131072) counts as 1.0 (65536) before
  // the shift.
  int64_t index = ((int64_t)scale * 160 / wide_centerx) >> LIGHTSCALESHIFT;
  return index < 0 ? 0 : index >= MAXLIGHTSCALE ? MAXLIGHTSCALE - 1 : (int)index;
}

// ---------------------------------------------------------------------------
// Openings
// ---------------------------------------------------------------------------

// Moves a drawseg's clip array that pointed into the old pool to the same
// place in the new one.
static void R_RelocateOpening(int **p, int x1, uintptr_t oldstart, uintptr_t oldend, int *newpool)
{
  if (!*p)
    return;
  // The stored pointer is biased by -x1 so that it can be indexed by screen column; adding x1
  // gives the real first entry. Shared arrays such as screenheightarray lie outside the pool, fail
  // the test below and stay as they are.
  uintptr_t at = (uintptr_t)(*p + x1);
  if (at >= oldstart && at < oldend)
    *p = newpool + (at - oldstart) / sizeof(int) - x1;
}

// Doubles the pool until need entries fit: from 16384 entries, a need of 40000 gives 65536. Loose
// pointers into the old pool are dead afterwards, so callers must grow before cutting an opening.
static void R_GrowOpenings(size_t need)
{
  size_t used = (size_t)(lastopening - openings);
  size_t newmax = maxopenings;
  do
    newmax = newmax ? newmax * 2 : 16384;
  while (newmax < need);

  int *newpool = (int *)Z_Malloc(newmax * sizeof(int), PU_STATIC, NULL);
  if (openings) {
    memcpy(newpool, openings, used * sizeof(int));
    uintptr_t oldstart = (uintptr_t)openings;
    uintptr_t oldend = (uintptr_t)lastopening;
    // The drawseg at ds_p is still being filled and is not visited. R_StoreWallRange therefore
    // calls for growth before it gives that drawseg any opening.
    for (drawseg_t *ds = drawsegs; ds < ds_p; ds++) {
      R_RelocateOpening(&ds->maskedtexturecol, ds->x1, oldstart, oldend, newpool);
      R_RelocateOpening(&ds->sprtopclip, ds->x1, oldstart, oldend, newpool);
      R_RelocateOpening(&ds->sprbottomclip, ds->x1, oldstart, oldend, newpool);
    }
    Z_Free(openings);
  }
  openings = newpool;
  lastopening = newpool + used;
  maxopenings = newmax;
}

// ---------------------------------------------------------------------------
// The column loop
// ---------------------------------------------------------------------------

// The three wall textures of the range, locked for the whole range.
static const rpatch_t *midpatch, *toppatch, *bottompatch;
// The point filter reads no neighbouring column, so none is looked up.
static vboolean wallneighbours;

// Draws rows yl to yh of one wall column. x, iscale, texu, z and the colormaps must already be set
// in dcvars, since the upper and lower wall of a column share them.
static void R_DrawWallColumn(draw_column_vars_t *dcvars, const rpatch_t *tex_patch, int texheight,
                             fixed_t texturemid, int column, int yl, int yh)
{
  dcvars->yl = yl;
  dcvars->yh = yh;
  dcvars->texturemid = texturemid;
  dcvars->texheight = texheight;
  dcvars->source = R_GetTextureColumn(tex_patch, column);
  if (wallneighbours) {
    dcvars->prevsource = R_GetTextureColumn(tex_patch, column - 1);
    dcvars->nextsource = R_GetTextureColumn(tex_patch, column + 1);
  } else {
    dcvars->prevsource = dcvars->nextsource = dcvars->source;
  }
  SMP_ColFunc(dcvars);
}

// Texture 0 means no wall: it is never locked, and R_UnlockWallTexture makes the same test so that
// locks and unlocks pair up.
static const rpatch_t *R_LockWallTexture(int texture)
{
  return texture ? R_CacheTextureCompositePatchNum(texture) : NULL;
}

static void R_UnlockWallTexture(int texture)
{
  if (texture)
    SMP_UnlockComposite(texture);
}

// Walks columns rw_x to rw_stopx - 1 using the range state, which R_StoreWallRange must have
// filled completely. In each column the ceiling and floor rows are marked first, against the clips
// left by nearer walls, and only then are the walls drawn and the clips narrowed.
static void R_RenderSegLoop(void)
{
  draw_column_vars_t dcvars;
  R_SetDefaultDrawColumnVars(&dcvars);
  dcvars.colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_STANDARD, drawvars.filterwall, drawvars.filterz);
  wallneighbours = drawvars.filterwall != RDRAW_FILTER_POINT;
  midpatch = R_LockWallTexture(midtexture);
  toppatch = R_LockWallTexture(toptexture);
  bottompatch = R_LockWallTexture(bottomtexture);
  int texturecolumn = 0;

  rendered_segs++;
  for (; rw_x < rw_stopx; rw_x++) {
    // First wall row, rounded up: a top edge at 10.25 gives row 11. The first row still open is
    // ceilingclip + 1, so the wall cannot start above it.
    int yl = (topfrac + HEIGHTUNIT - 1) >> HEIGHTBITS;
    if (yl < ceilingclip[rw_x] + 1)
      yl = ceilingclip[rw_x] + 1;

    // The ceiling gets the open rows above the wall. With ceilingclip at -1 and yl at 30 these are
    // rows 0 to 29.
    if (markceiling) {
      int top = ceilingclip[rw_x] + 1;
      int bottom = yl - 1;
      if (bottom >= floorclip[rw_x])
        bottom = floorclip[rw_x] - 1;
      // With no row to mark, the plane's entry for this column is left untouched.
      if (top <= bottom) {
        ceilingplane->top[rw_x] = (unsigned short)top;
        ceilingplane->bottom[rw_x] = (unsigned short)bottom;
      }
      // Stored before the floor is handled, because the floor rows below are measured against it
      // and must not overlap the ceiling's.
      ceilingclip[rw_x] = bottom;
    }

    // Last wall row, rounded down, and kept above the first row already covered from the bottom.
    int yh = bottomfrac >> HEIGHTBITS;
    if (yh >= floorclip[rw_x])
      yh = floorclip[rw_x] - 1;

    // The floor gets the open rows below the wall. With yh at 120 and floorclip at 168 these are
    // rows 121 to 167, and floorclip becomes 121.
    if (markfloor) {
      int top = (yh < ceilingclip[rw_x] ? ceilingclip[rw_x] : yh) + 1;
      int bottom = floorclip[rw_x] - 1;
      if (top <= bottom) {
        floorplane->top[rw_x] = (unsigned short)top;
        floorplane->bottom[rw_x] = (unsigned short)bottom;
      }
      floorclip[rw_x] = top;
    }

    if (segtextured) {
      // The tangent table covers half a turn; a ray along the wall itself can
      // reach its end, which wraps to the other end.
      angle_t angle = ((rw_centerangle + xtoviewangle[rw_x]) >> ANGLETOFINESHIFT) & (FINEANGLES / 2 - 1);
      // The texture coordinate where this column's ray meets the wall: the offset at the foot of
      // the perpendicular, less the distance times the ray's tangent.
      fixed_t u = rw_offset - FixedMul(finetangent[angle], rw_distance);
      // Linear filtering blends between texel centres, which lie half a texel in; the shift comes
      // before texturecolumn is taken, so both agree.
      if (drawvars.filterwall == RDRAW_FILTER_LINEAR)
        u -= FRACUNIT / 2;
      dcvars.texu = u;
      texturecolumn = u >> FRACBITS;
      dcvars.z = rw_scale;
      dcvars.x = rw_x;
      // Texture step per screen row, the reciprocal of the scale: 65536 gives 65535, just under
      // one texel. The scale runs between two end values of at least 256, so the divisor is not
      // zero and the result fits a signed fixed_t.
      dcvars.iscale = (fixed_t)(0xffffffffu / (unsigned)rw_scale);
      if (fixedcolormap) {
        dcvars.colormap = dcvars.nextcolormap = fixedcolormap;
      } else {
        int index = R_ScaleLightIndex(rw_scale);
        dcvars.colormap = walllights[index];
        dcvars.nextcolormap = walllightsnext[index];
      }
    }

    if (midtexture) {
      R_DrawWallColumn(&dcvars, midpatch, midtexheight, rw_midtexturemid, texturecolumn, yl, yh);
      // A solid wall closes the column: with these values, any farther wall finds yl beyond the
      // view's bottom and yh above its top.
      ceilingclip[rw_x] = viewheight;
      floorclip[rw_x] = -1;
    } else {
      if (toptexture) {
        int mid = pixhigh >> HEIGHTBITS;
        pixhigh += pixhighstep;
        // The upper wall ends at mid, rounded down, and must stay above what already covers the
        // bottom. With yl 30 and pixhigh at row 50.6, rows 30 to 50 are drawn and ceilingclip
        // becomes 50.
        if (mid >= floorclip[rw_x])
          mid = floorclip[rw_x] - 1;
        if (mid >= yl) {
          R_DrawWallColumn(&dcvars, toppatch, toptexheight, rw_toptexturemid, texturecolumn, yl, mid);
          ceilingclip[rw_x] = mid;
        } else {
          ceilingclip[rw_x] = yl - 1;
        }
      } else if (markceiling) {
        ceilingclip[rw_x] = yl - 1;
      }

      if (bottomtexture) {
        int mid = (pixlow + HEIGHTUNIT - 1) >> HEIGHTBITS;
        pixlow += pixlowstep;
        // The lower wall starts at mid, rounded up, but never over the upper wall just drawn,
        // whose last row is in ceilingclip. With pixlow at row 90.2 and yh 120, rows 91 to 120 are
        // drawn and floorclip becomes 91.
        if (mid <= ceilingclip[rw_x])
          mid = ceilingclip[rw_x] + 1;
        if (mid <= yh) {
          R_DrawWallColumn(&dcvars, bottompatch, bottomtexheight, rw_bottomtexturemid, texturecolumn,
                           mid, yh);
          floorclip[rw_x] = mid;
        } else {
          floorclip[rw_x] = yh + 1;
        }
      } else if (markfloor) {
        floorclip[rw_x] = yh + 1;
      }

      // Open rows run from ceilingclip + 1 to floorclip - 1, so none are left when the clips meet,
      // as with 50 and 51. The column then blocks everything behind it although the line is
      // two-sided.
      if ((markceiling || markfloor) && floorclip[rw_x] <= ceilingclip[rw_x] + 1) {
        solidcol[rw_x] = 1;
        didsolidcol = vtrue;
      }
      // Kept for R_RenderMaskedSegRange, which draws this column later and then overwrites the
      // entry with MASKEDCOL_DRAWN.
      if (maskedtexture)
        maskedtexturecol[rw_x] = texturecolumn;
    }

    rw_scale += rw_scalestep;
    topfrac += topstep;
    bottomfrac += bottomstep;
  }
  R_UnlockWallTexture(midtexture);
  R_UnlockWallTexture(toptexture);
  R_UnlockWallTexture(bottomtexture);
}

// ---------------------------------------------------------------------------
// Storing a range
// ---------------------------------------------------------------------------

static int R_TexHeight(int texture, int tileflag)
{
  // Reads the global linedef, which must be set first. A line carrying tileflag yields 0 instead
  // of the texture's height in rows.
  return (linedef->r_flags & tileflag) ? 0 : textureheight[texture] >> FRACBITS;
}

// Makes a drawseg that hides sprites over its whole range. The clips are shared constant arrays,
// so nothing is cut from the pool, and being non-null they also keep R_StoreWallRange from saving
// copies.
static void R_SolidDrawSeg(drawseg_t *ds)
{
  ds->silhouette = SIL_BOTH;
  ds->sprtopclip = screenheightarray;
  ds->sprbottomclip = negonearray;
  ds->bsilheight = INT_MAX;
  ds->tsilheight = INT_MIN;
}

// A copy of clip[start..rw_stopx-1] cut from the pool, indexed by column.
static int *R_SaveClip(const int *clip, int start)
{
  // The caller must have made sure of the room. For columns 40 to 59 with the pool filled up to
  // entry 100, the copy takes entries 100 to 119 and the result points at entry 60, so that p[40]
  // is entry 100.
  size_t n = (size_t)(rw_stopx - start);
  memcpy(lastopening, clip + start, n * sizeof(int));
  int *p = lastopening - start;
  lastopening += n;
  return p;
}

void R_StoreWallRange(const int start, const int stop)
{
  // Growing may move the array, so this comes before ds is taken from ds_p.
  if (ds_p == drawsegs + maxdrawsegs)
    R_GrowDrawSegs();

  if (!curline->miniseg)
    curline->linedef->flags |= ML_MAPPED;
  sidedef = curline->sidedef;
  linedef = curline->linedef;

  rw_normalangle = curline->angle + ANG90;
  int32_t offsetangle = (int32_t)(rw_normalangle - rw_angle1);
  // Beyond a quarter turn either way the angle is held at a quarter turn, which makes the distance
  // about zero. INT32_MIN is tested by itself because it has no positive counterpart.
  if (D_abs(offsetangle) > (int32_t)ANG90 || offsetangle == INT32_MIN)
    offsetangle = (int32_t)ANG90;
  const fixed_t hyp = viewx == curline->v1->x && viewy == curline->v1->y
                          ? 0 : R_PointToDist(curline->v1->x, curline->v1->y);
  // hyp is the distance to the seg's first vertex, and its cosine part is the distance at right
  // angles: 100 units at 60 degrees give 50. The sine part of the same triangle gives rw_offset
  // further down.
  rw_distance = FixedMul(hyp, finecosine[(angle_t)offsetangle >> ANGLETOFINESHIFT]);

  drawseg_t *ds = ds_p;
  ds->x1 = (short)(rw_x = start);
  ds->x2 = (short)stop;
  ds->curline = curline;
  rw_stopx = stop + 1;

  // A range cuts at most three openings (masked columns, top clip, bottom clip), so four widths
  // are enough. The check must stay ahead of the first cut, because growth does not relocate this
  // drawseg's pointers.
  size_t need = (size_t)(lastopening - openings) + 4 * (size_t)(rw_stopx - start);
  if (need > maxopenings)
    R_GrowOpenings(need);

  // Only the two end columns are projected exactly; the scale between them is stepped linearly.
  // From 65536 at column 100 to 131072 at column 164 the step is 65536 / 64 = 1024.
  ds->scale1 = rw_scale = R_ScaleFromGlobalAngle(viewangle + xtoviewangle[start]);
  if (stop > start) {
    ds->scale2 = R_ScaleFromGlobalAngle(viewangle + xtoviewangle[stop]);
    ds->scalestep = rw_scalestep = (ds->scale2 - rw_scale) / (stop - start);
  } else {
    ds->scale2 = ds->scale1;
    ds->scalestep = rw_scalestep = 0;
  }

  worldtop = frontsector->ceilingheight - viewz;
  worldbottom = frontsector->floorheight - viewz;
  midtexture = toptexture = bottomtexture = 0;
  maskedtexture = vfalse;
  ds->maskedtexturecol = NULL;

  if (!backsector) {
    midtexture = texturetranslation[sidedef->midtexture];
    midtexheight = R_TexHeight(midtexture, RF_MID_TILE);
    markfloor = markceiling = vtrue;
    // Pegged to the bottom, the texture's lower edge stands on the floor: floor 0, texture 128
    // high and eye at 41 put its top 87 above the eye. Otherwise its top hangs from the ceiling.
    if (linedef->flags & ML_DONTPEGBOTTOM)
      rw_midtexturemid = frontsector->floorheight + textureheight[sidedef->midtexture] - viewz;
    else
      rw_midtexturemid = worldtop;
    rw_midtexturemid += FixedMod(sidedef->rowoffset, textureheight[midtexture]);
    R_SolidDrawSeg(ds);
  } else {
    ds->sprtopclip = ds->sprbottomclip = NULL;
    ds->silhouette = SIL_NONE;
    if (linedef->r_flags & RF_CLOSED) {
      R_SolidDrawSeg(ds);
    } else {
      if (frontsector->floorheight > backsector->floorheight) {
        ds->silhouette = SIL_BOTTOM;
        ds->bsilheight = frontsector->floorheight;
      } else if (backsector->floorheight > viewz) {
        ds->silhouette = SIL_BOTTOM;
        ds->bsilheight = INT_MAX;
      }
      if (frontsector->ceilingheight < backsector->ceilingheight) {
        ds->silhouette |= SIL_TOP;
        ds->tsilheight = frontsector->ceilingheight;
      } else if (backsector->ceilingheight < viewz) {
        ds->silhouette |= SIL_TOP;
        ds->tsilheight = INT_MIN;
      }
    }

    worldhigh = backsector->ceilingheight - viewz;
    worldlow = backsector->floorheight - viewz;
    // No upper wall between two skies.
    if (frontsector->ceilingpic == skyflatnum && backsector->ceilingpic == skyflatnum)
      worldtop = worldhigh;

    // A floor that matches in all these respects continues across the line, so its rows need no
    // marking here and are left to the sector beyond.
    markfloor = !(worldlow == worldbottom && backsector->floorpic == frontsector->floorpic &&
                  backsector->lightlevel == frontsector->lightlevel &&
                  backsector->floor_xoffs == frontsector->floor_xoffs &&
                  backsector->floor_yoffs == frontsector->floor_yoffs && frontsector->heightsec == -1 &&
                  backsector->floorlightsec == frontsector->floorlightsec);
    // Compared after the sky adjustment of worldtop, so two sky ceilings of different height still
    // count as level.
    markceiling = !(worldhigh == worldtop && backsector->ceilingpic == frontsector->ceilingpic &&
                    backsector->lightlevel == frontsector->lightlevel &&
                    backsector->ceiling_xoffs == frontsector->ceiling_xoffs &&
                    backsector->ceiling_yoffs == frontsector->ceiling_yoffs &&
                    (frontsector->heightsec == -1 || frontsector->ceilingpic == skyflatnum) &&
                    backsector->ceilinglightsec == frontsector->ceilinglightsec);

    // A closed door.
    if (backsector->ceilingheight <= frontsector->floorheight ||
        backsector->floorheight >= frontsector->ceilingheight)
      markceiling = markfloor = vtrue;

    if (worldhigh < worldtop) {
      toptexture = texturetranslation[sidedef->toptexture];
      toptexheight = R_TexHeight(toptexture, RF_TOP_TILE);
      // By default the upper texture's lower edge sits on the back ceiling and moves with it;
      // ML_DONTPEGTOP hangs it from the front ceiling instead.
      rw_toptexturemid = (linedef->flags & ML_DONTPEGTOP)
                             ? worldtop
                             : backsector->ceilingheight + textureheight[sidedef->toptexture] - viewz;
      rw_toptexturemid += FixedMod(sidedef->rowoffset, textureheight[toptexture]);
    }
    if (worldlow > worldbottom) {
      bottomtexture = texturetranslation[sidedef->bottomtexture];
      bottomtexheight = R_TexHeight(bottomtexture, RF_BOT_TILE);
      rw_bottomtexturemid = (linedef->flags & ML_DONTPEGBOTTOM) ? worldtop : worldlow;
      rw_bottomtexturemid += FixedMod(sidedef->rowoffset, textureheight[bottomtexture]);
    }

    // Only the space is reserved here, biased by rw_x; R_RenderSegLoop fills it in column by
    // column.
    if (sidedef->midtexture) {
      maskedtexture = vtrue;
      ds->maskedtexturecol = maskedtexturecol = lastopening - rw_x;
      lastopening += rw_stopx - rw_x;
    }
  }

  segtextured = midtexture || toptexture || bottomtexture || maskedtexture;
  if (segtextured) {
    // The sine part of hyp is the signed distance along the wall from its first vertex to the foot
    // of the perpendicular. The sidedef's and seg's own offsets are then added to it.
    rw_offset = FixedMul(hyp, -finesine[(angle_t)offsetangle >> ANGLETOFINESHIFT]);
    rw_offset += sidedef->textureoffset + curline->offset;
    rw_centerangle = ANG90 + viewangle - rw_normalangle;
    rw_lightlevel = frontsector->lightlevel;
    if (!fixedcolormap) {
      walllights = GetLightTable(rw_lightlevel);
      // One level higher gives the same table unless the step crosses into the next light segment;
      // the column routines receive both.
      walllightsnext = GetLightTable(rw_lightlevel + 1);
    }
  }
  // Saved because these globals belong to the next range by the time R_RenderMaskedSegRange
  // recomputes the texture coordinates.
  ds->rw_offset = rw_offset;
  ds->rw_distance = rw_distance;
  ds->rw_centerangle = rw_centerangle;

  // A floor at or above the eye, or a ceiling at or below it, cannot be seen; a sky ceiling is
  // still marked.
  if (frontsector->heightsec == -1) {
    if (frontsector->floorheight >= viewz)
      markfloor = vfalse;
    if (frontsector->ceilingheight <= viewz && frontsector->ceilingpic != skyflatnum)
      markceiling = vfalse;
  }

  // From 16.16 to the 20.12 of the row values. A row is the view's centre less height times scale:
  // 64 above the eye at scale 0.5 with the centre at 100 gives row 68.
  worldtop >>= 4;
  worldbottom >>= 4;
  topstep = -FixedMul(rw_scalestep, worldtop);
  topfrac = (centeryfrac >> 4) - FixedMul(worldtop, rw_scale);
  bottomstep = -FixedMul(rw_scalestep, worldbottom);
  bottomfrac = (centeryfrac >> 4) - FixedMul(worldbottom, rw_scale);

  if (backsector) {
    worldhigh >>= 4;
    worldlow >>= 4;
    if (worldhigh < worldtop) {
      pixhigh = (centeryfrac >> 4) - FixedMul(worldhigh, rw_scale);
      pixhighstep = -FixedMul(rw_scalestep, worldhigh);
    }
    if (worldlow > worldbottom) {
      pixlow = (centeryfrac >> 4) - FixedMul(worldlow, rw_scale);
      pixlowstep = -FixedMul(rw_scalestep, worldlow);
    }
  }

  // R_CheckPlane may hand back a different plane, so its result has to replace ceilingplane before
  // the loop writes any column.
  if (markceiling) {
    if (ceilingplane)
      ceilingplane = R_CheckPlane(ceilingplane, rw_x, rw_stopx - 1);
    else
      markceiling = vfalse;
  }
  if (markfloor) {
    // A plane holds one run of rows per column. If floor and ceiling share a plane, the floor
    // needs a duplicate, or its rows would replace the ceiling's in the same column.
    if (!floorplane)
      markfloor = vfalse;
    else if (markceiling && ceilingplane == floorplane)
      floorplane = R_DupPlane(floorplane, rw_x, rw_stopx - 1);
    else
      floorplane = R_CheckPlane(floorplane, rw_x, rw_stopx - 1);
  }

  didsolidcol = vfalse;
  R_RenderSegLoop();

  // A two-sided range that closed up in some column must clip sprites on both sides, so missing
  // silhouettes are added here, before the clip arrays are saved.
  if (backsector && didsolidcol) {
    if (!(ds->silhouette & SIL_BOTTOM)) {
      ds->silhouette |= SIL_BOTTOM;
      ds->bsilheight = backsector->floorheight;
    }
    if (!(ds->silhouette & SIL_TOP)) {
      ds->silhouette |= SIL_TOP;
      ds->tsilheight = backsector->ceilingheight;
    }
  }

  // Copied after the loop, so that the clips include this range's own upper and lower walls. Solid
  // drawsegs already have theirs.
  if (((ds->silhouette & SIL_TOP) || maskedtexture) && !ds->sprtopclip)
    ds->sprtopclip = R_SaveClip(ceilingclip, start);
  if (((ds->silhouette & SIL_BOTTOM) || maskedtexture) && !ds->sprbottomclip)
    ds->sprbottomclip = R_SaveClip(floorclip, start);

  if (maskedtexture && !(ds->silhouette & SIL_TOP)) {
    ds->silhouette |= SIL_TOP;
    ds->tsilheight = INT_MIN;
  }
  if (maskedtexture && !(ds->silhouette & SIL_BOTTOM)) {
    ds->silhouette |= SIL_BOTTOM;
    ds->bsilheight = INT_MAX;
  }
  // Last of all, since the drawseg counts as stored from here on.
  ds_p++;
}

// ---------------------------------------------------------------------------
// Masked middle textures
// ---------------------------------------------------------------------------

void R_RenderMaskedSegRange(drawseg_t *ds, int x1, int x2)
{
  draw_column_vars_t dcvars;
  R_SetDefaultDrawColumnVars(&dcvars);

  // Set for GetLightTable, which takes the wall's direction from it; it is cleared again at the
  // end.
  curline = ds->curline;
  const int tranlump = curline->linedef->tranlump;
  // A negative tranlump means opaque, 0 the main translucency map, and a larger value the lump
  // numbered one less. Only that lump is locked, and lockedmap remembers it for the unlock.
  const vboolean translucent = tranlump >= 0 && general_translucency;
  const byte *lockedmap = NULL;
  R_DrawColumn_f colfunc;
  if (translucent) {
    colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_TRANSLUCENT, drawvars.filterwall, drawvars.filterz);
    tranmap = main_tranmap;
    if (tranlump > 0)
      tranmap = lockedmap = (const byte *)W_LockLumpNum(tranlump - 1);
  } else {
    colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_STANDARD, drawvars.filterwall, drawvars.filterz);
  }

  frontsector = curline->frontsector;
  backsector = curline->backsector;
  const int texnum = comp[comp_maskedanim] ? curline->sidedef->midtexture
                                           : texturetranslation[curline->sidedef->midtexture];

  sector_t tempsec;
  int level = R_FakeFlat(frontsector, &tempsec, NULL, NULL, vfalse)->lightlevel;
  walllights = GetLightTable(level);
  walllightsnext = GetLightTable(level + 1);

  maskedtexturecol = ds->maskedtexturecol;
  const fixed_t scalestep = ds->scalestep;
  // The stored scale belongs to ds->x1, so it is stepped forward to x1: 65536 with a step of 1024
  // is 75776 ten columns on.
  spryscale = ds->scale1 + (x1 - ds->x1) * scalestep;
  mfloorclip = ds->sprbottomclip;
  mceilingclip = ds->sprtopclip;

  fixed_t texturemid;
  // The texture is fitted to the opening between the sectors: standing on the higher floor when
  // pegged to the bottom, else hanging from the lower ceiling.
  if (curline->linedef->flags & ML_DONTPEGBOTTOM) {
    texturemid = frontsector->floorheight > backsector->floorheight ? frontsector->floorheight
                                                                     : backsector->floorheight;
    texturemid = texturemid + textureheight[texnum] - viewz;
  } else {
    texturemid = frontsector->ceilingheight < backsector->ceilingheight ? frontsector->ceilingheight
                                                                         : backsector->ceilingheight;
    texturemid = texturemid - viewz;
  }
  texturemid += curline->sidedef->rowoffset;
  dcvars.texturemid = texturemid;

  const rpatch_t *patch = R_CacheTextureCompositePatchNum(texnum);
  for (dcvars.x = x1; dcvars.x <= x2; dcvars.x++, spryscale += scalestep) {
    const int x = dcvars.x;
    // The range may be drawn in pieces by several calls; a column done earlier is passed over,
    // which also keeps a translucent one from being blended twice.
    if (maskedtexturecol[x] == MASKEDCOL_DRAWN)
      continue;

    angle_t angle = ((ds->rw_centerangle + xtoviewangle[x]) >> ANGLETOFINESHIFT) & (FINEANGLES / 2 - 1);
    fixed_t u = ds->rw_offset - FixedMul(finetangent[angle], ds->rw_distance);
    if (drawvars.filterwall == RDRAW_FILTER_LINEAR)
      u -= FRACUNIT / 2;
    dcvars.texu = u;

    if (fixedcolormap) {
      dcvars.colormap = dcvars.nextcolormap = fixedcolormap;
    } else {
      dcvars.z = spryscale;
      int index = R_ScaleLightIndex(spryscale);
      dcvars.colormap = walllights[index];
      dcvars.nextcolormap = walllightsnext[index];
    }

    // The texture's top row on screen in 32.32, so that tall textures close
    // by cannot overflow; a column wholly off the screen waits for a later
    // call that may see it.
    int64_t t = ((int64_t)centeryfrac << FRACBITS) - (int64_t)texturemid * spryscale;
    if (t + (int64_t)textureheight[texnum] * spryscale < 0 || t > (int64_t)SCREENHEIGHT << 32)
      continue;

    // Back from 32.32 to 16.16, which fits now that columns far off the screen have been skipped.
    sprtopscreen = t >> FRACBITS;
    dcvars.iscale = (fixed_t)(0xffffffffu / (unsigned)spryscale);
    int col = maskedtexturecol[x];
    R_DrawMaskedColumn(patch, colfunc, &dcvars, R_GetPatchColumnWrapped(patch, col),
                       R_GetPatchColumnWrapped(patch, col - 1), R_GetPatchColumnWrapped(patch, col + 1));
    maskedtexturecol[x] = MASKEDCOL_DRAWN;
  }

  if (lockedmap)
    W_UnlockLumpNum(tranlump - 1);
  R_UnlockTextureCompositePatchNum(texnum);
  curline = NULL;
}
