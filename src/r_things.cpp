// Sprites and the masked pass: things are projected as the BSP walk reaches
// their sectors, sorted by scale, and drawn far to near after the walls and
// planes, each clipped column by column by the silhouettes of the wall
// ranges in front of it, with the masked middle textures behind it drawn
// first; then the masked textures left over and the player's weapon.
//
// Sections: globals; per-resolution arrays; projection; sorting; masked
// columns; drawing one sprite; the masked pass; weapon sprites.

#include "r_things.h"

#include <climits>
#include <cstring>
#include <vector>

#include "d_main.h"
#include "g_compat.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_main.h"
#include "gl_shadow.h"
#include "i_timer.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "p_setup.h"
#include "p_walkcam.h"
#include "r_bsp.h"
#include "r_data.h"
#include "r_main.h"
#include "gl_sprite.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "z_zone.h"

vissprite_t *vissprites;
int num_vissprite, num_vissprite_alloc;
static vissprite_t **vissprite_ptrs;  // sorted first half, merge scratch second half
static int num_vissprite_ptrs;

int *negonearray;
int *screenheightarray;
angle_t *xtoviewangle;
static int *clipbot, *cliptop;

int *mfloorclip, *mceilingclip;
fixed_t spryscale;
int64_t sprtopscreen;
const lighttable_t **spritelights;
fixed_t r_near_clip_plane = 4 * FRACUNIT;
const byte *tranmap;
int sprites_vorn_order, render_paperitems;

// The wall ranges with a silhouette or masked texture: all of them, those
// reaching left of the centre column and those reaching right of it.
enum { DS_RANGES_COUNT = 3 };
static drawsegs_xrange_t drawsegs_xranges[DS_RANGES_COUNT];
static unsigned drawsegs_xrange_size;
static const drawseg_xrange_item_t *drawsegs_xrange;
static int drawsegs_xrange_count;
// Whether the lists were filled for this frame.
static vboolean drawsegs_xranges_used;

// Finer lists for narrow sprites: bands of DS_BAND columns, one set starting
// at column 0 and one at DS_BAND / 2, so that any sprite up to half a band
// wide lies wholly inside one band. A band's list is list 0 without the
// ranges that cannot overlap the band, in the same order, so a sprite inside
// the band walks the very ranges, in the very order, that it would meet in
// list 0 and not skip.
#define DS_BAND 64
static drawseg_xrange_item_t *band_items;
static unsigned band_capacity;
// Band b's ranges are band_items[band_start[b] .. band_start[b + 1] - 1].
static int *band_start, *band_fill;
static int num_bands;

// ---------------------------------------------------------------------------
// Per-resolution arrays
// ---------------------------------------------------------------------------

void R_InitSpritesRes(void)
{
  if (xtoviewangle)
    Z_Free(xtoviewangle);
  if (negonearray)
    Z_Free(negonearray);
  if (screenheightarray)
    Z_Free(screenheightarray);
  if (clipbot)
    Z_Free(clipbot);

  size_t w = (size_t)SCREENWIDTH;
  xtoviewangle = (angle_t *)Z_Calloc(w + 1, sizeof(angle_t), PU_STATIC, NULL);
  negonearray = (int *)Z_Calloc(w, sizeof(int), PU_STATIC, NULL);
  screenheightarray = (int *)Z_Calloc(w, sizeof(int), PU_STATIC, NULL);
  clipbot = (int *)Z_Calloc(2 * w, sizeof(int), PU_STATIC, NULL);
  cliptop = clipbot + w;

  // Start-up fills it once; a new resolution needs it filled again, or the
  // weapon loses its top row and solid walls stop clipping at the top.
  for (size_t i = 0; i < w; i++)
    negonearray[i] = -1;
}

void R_ClearSprites(void)
{
  num_vissprite = 0;
}

static vissprite_t *R_NewVisSprite(void)
{
  if (num_vissprite >= num_vissprite_alloc) {
    int old = num_vissprite_alloc;
    num_vissprite_alloc = old ? old * 2 : 128;
    vissprites = (vissprite_t *)Z_Realloc(vissprites, (size_t)num_vissprite_alloc * sizeof(*vissprites),
                                          PU_STATIC, NULL);
    memset(vissprites + old, 0, (size_t)(num_vissprite_alloc - old) * sizeof(*vissprites));
  }
  return vissprites + num_vissprite++;
}

void R_SetClipPlanes(void)
{
  r_near_clip_plane = 4 * FRACUNIT;
  // Things behind the viewer can still reach into a pitched or wide view.
  if (V_GetMode() == VID_MODEGL && (viewpitch != 0 || render_fov > 90) &&
      (gl_shadows || !render_paperitems)) {
    const int r = simple_shadows.max_radius > 64 ? simple_shadows.max_radius : 64;
    r_near_clip_plane = -(fixed_t)(r * FRACUNIT);
  }
}

// ---------------------------------------------------------------------------
// Projection
// ---------------------------------------------------------------------------

const spriteframe_t *R_SpriteFrame(int sprite, int frame, const char *caller)
{
  const spritedef_t *sprdef = (unsigned)sprite < (unsigned)numsprites ? &sprites[sprite] : NULL;
  int f = frame & FF_FRAMEMASK;
  // A frame past the sprite's frames counts as missing.
  if (!sprdef || !sprdef->spriteframes || f >= sprdef->numframes) {
    I_Error("%s: Missing spriteframes %i : %i", caller, sprite, frame);
    return NULL;
  }
  return &sprdef->spriteframes[f];
}

int R_SpriteFrameLump(const spriteframe_t *sprframe, const mobj_t *thing, fixed_t fx, fixed_t fy, vboolean *flip)
{
  if (!sprframe->rotate) {
    *flip = sprframe->flip & 1;
    return sprframe->lump[0];
  }
  const angle_t ang = R_PointToAngle(fx, fy);
  unsigned rot;
  // Eight rotations are stored in pairs; sixteen each once.
  if (sprframe->lump[0] == sprframe->lump[1])
    rot = (ang - thing->angle - 0x70000000u) >> 28;
  else
    rot = (ang - thing->angle - 0x78000000u) >> 28;
  *flip = (sprframe->flip >> rot) & 1;
  return sprframe->lump[rot];
}

// The screen column of a lateral offset at a scale, in 64 bits so that close
// things at wide resolutions cannot wrap.
static int R_ProjectX(fixed_t tx, fixed_t xscale, fixed_t bias)
{
  int64_t x = ((int64_t)centerxfrac + (((int64_t)tx * xscale) >> FRACBITS) + bias) >> FRACBITS;
  return x < INT_MIN / 2 ? INT_MIN / 2 : x > INT_MAX / 2 ? INT_MAX / 2 : (int)x;
}

void R_ThingDrawPosition(const mobj_t *thing, fixed_t *x, fixed_t *y, fixed_t *z)
{
  if (movement_smooth && !paused) {
    *x = thing->PrevX + FixedMul(tic_vars.frac, thing->x - thing->PrevX);
    *y = thing->PrevY + FixedMul(tic_vars.frac, thing->y - thing->PrevY);
    *z = thing->PrevZ + FixedMul(tic_vars.frac, thing->z - thing->PrevZ);
  } else {
    *x = thing->x;
    *y = thing->y;
    *z = thing->z;
  }
}

void R_ProjectSprite(mobj_t *thing)
{
  if (V_GetMode() == VID_MODEGL) {
    glq_ProjectSprite(thing);
    return;
  }

  fixed_t fx, fy, fz;
  R_ThingDrawPosition(thing, &fx, &fy, &fz);

  fixed_t tr_x = fx - viewx;
  fixed_t tr_y = fy - viewy;
  fixed_t tz = FixedMul(tr_x, viewcos) + FixedMul(tr_y, viewsin);
  if (tz < r_near_clip_plane)
    return;
  fixed_t xscale = FixedDiv(projection, tz);
  fixed_t tx = FixedMul(tr_x, viewsin) - FixedMul(tr_y, viewcos);
  if ((int64_t)D_abs(tx) > 4 * (int64_t)tz)
    return;

  const spriteframe_t *sprframe = R_SpriteFrame(thing->sprite, thing->frame, "R_ProjectSprite");
  if (!sprframe)
    return;
  vboolean flip;
  const int lump = R_SpriteFrameLump(sprframe, thing, fx, fy, &flip);

  const rpatch_t *patch = R_CachePatchNum(lump + firstspritelump);
  const int width = patch->width;
  const int leftoffset = patch->leftoffset;
  const int topoffset = patch->topoffset;
  R_UnlockPatchNum(lump + firstspritelump);
  thing->patch_width = (int16_t)width;

  tx -= (flip ? width - leftoffset : leftoffset) << FRACBITS;
  int x1 = R_ProjectX(tx, xscale, 0);
  int x2 = R_ProjectX(tx + (width << FRACBITS), xscale, -FRACUNIT / 2);
  if (x1 > viewwidth || x2 < 0)
    return;
  fixed_t gzt = fz + (topoffset << FRACBITS);

  if ((int64_t)fz > (int64_t)viewz + FixedDiv(viewheight << (FRACBITS + 1), xscale) ||
      (int64_t)gzt < (int64_t)viewz - FixedDiv(viewheight * 0x1FFFF, xscale))
    return;

  const int heightsec = thing->subsector->sector->heightsec;
  if (heightsec != -1) {
    const sector_t *h = &sectors[heightsec];
    const int phs = viewplayer->mo->subsector->sector->heightsec;
    if (phs != -1 && viewz < sectors[phs].floorheight ? fz >= h->floorheight : gzt < h->floorheight)
      return;
    if (phs != -1 && viewz > sectors[phs].ceilingheight
            ? gzt < h->ceilingheight && viewz >= h->ceilingheight
            : fz >= h->ceilingheight)
      return;
  }

  if (thing == players[displayplayer].mo && walkcamera.type != 2)
    return;

  vissprite_t *vis = R_NewVisSprite();
  vis->mobjflags = thing->flags;
  vis->scale = FixedDiv(projectiony, tz);
  vis->gx = fx;
  vis->gy = fy;
  vis->gz = fz;
  vis->gzt = gzt;
  vis->texturemid = gzt - viewz;
  vis->x1 = (short)(x1 < 0 ? 0 : x1);
  vis->x2 = (short)(x2 >= viewwidth ? viewwidth - 1 : x2);
  fixed_t iscale = FixedDiv(FRACUNIT, xscale);
  if (flip) {
    vis->startfrac = (width << FRACBITS) - 1;
    vis->xiscale = -iscale;
  } else {
    vis->startfrac = 0;
    vis->xiscale = iscale;
  }
  if (vis->x1 > x1)
    vis->startfrac += vis->xiscale * (vis->x1 - x1);
  vis->patch = lump;
  vis->heightsec = heightsec;

  if (thing->flags & MF_SHADOW)
    vis->colormap = NULL;
  else if (fixedcolormap)
    vis->colormap = fixedcolormap;
  else if (thing->frame & FF_FULLBRIGHT)
    vis->colormap = fullcolormap;
  else
    vis->colormap = spritelights[R_ScaleLightIndex(xscale)];
}

static const lighttable_t **R_SpriteLights(int lightlevel)
{
  int lightnum = (lightlevel >> LIGHTSEGSHIFT) + extralight * LIGHTBRIGHT;
  if (lightnum < 0)
    return scalelight[0];
  return scalelight[lightnum < LIGHTLEVELS ? lightnum : LIGHTLEVELS - 1];
}

void R_AddSprites(subsector_t *sub, int lightlevel)
{
  sector_t *sec = sub->sector;
  if (compatibility_level <= 9)
    lightlevel = sec->lightlevel;
  spritelights = R_SpriteLights(lightlevel);

  if (show_alive == 0) {
    for (mobj_t *thing = sec->thinglist; thing; thing = thing->snext)
      R_ProjectSprite(thing);
  } else if (show_alive == 1) {
    for (mobj_t *thing = sec->thinglist; thing; thing = thing->snext) {
      vboolean live_monster = (thing->flags & MF_COUNTKILL) && !(thing->flags & MF_CORPSE);
      if (thing->health <= 0 || !live_monster || (thing->flags & MF_RESURRECTED))
        R_ProjectSprite(thing);
    }
  }
}

void R_AddAllAliveMonstersSprites(void)
{
  for (int i = 0; i < numsectors; i++)
    for (mobj_t *thing = sectors[i].thinglist; thing; thing = thing->snext)
      if (thing->health > 0 && (thing->flags & MF_COUNTKILL) && !(thing->flags & MF_CORPSE) &&
          !(thing->flags & MF_RESURRECTED)) {
        thing->flags |= MF_SHOWALIVE;
        R_ProjectSprite(thing);
        thing->flags &= ~MF_SHOWALIVE;
      }
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

// Largest scale first: short runs by a stable insertion sort, longer ones by
// halves merged into t, a tie taking the second half's sprite first.
static void msort(vissprite_t **s, vissprite_t **t, int n)
{
  if (n >= 16) {
    int n1 = n / 2, n2 = n - n1;
    vissprite_t **s1 = s, **s2 = s + n1, **d = t;
    msort(s1, t, n1);
    msort(s2, t, n2);
    while (n1 && n2) {
      if ((*s1)->scale > (*s2)->scale) {
        *d++ = *s1++;
        n1--;
      } else {
        *d++ = *s2++;
        n2--;
      }
    }
    if (n2)
      memcpy(d, s2, (size_t)n2 * sizeof(void *));
    else
      memcpy(d, s1, (size_t)n1 * sizeof(void *));
    memcpy(s, t, (size_t)n * sizeof(void *));
  } else {
    for (int i = 1; i < n; i++) {
      vissprite_t *temp = s[i];
      if (s[i - 1]->scale < temp->scale) {
        int j = i;
        while ((s[j] = s[j - 1])->scale < temp->scale && --j)
          ;
        s[j] = temp;
      }
    }
  }
}

static void R_SortVisSprites(void)
{
  if (!num_vissprite)
    return;
  if (num_vissprite_ptrs < num_vissprite * 2) {
    if (vissprite_ptrs)
      Z_Free(vissprite_ptrs);
    num_vissprite_ptrs = num_vissprite_alloc * 2;
    vissprite_ptrs = (vissprite_t **)Z_Malloc((size_t)num_vissprite_ptrs * sizeof(*vissprite_ptrs),
                                              PU_STATIC, NULL);
  }
  for (int i = 0; i < num_vissprite; i++)
    vissprite_ptrs[i] = sprites_vorn_order ? &vissprites[num_vissprite - 1 - i] : &vissprites[i];
  msort(vissprite_ptrs, vissprite_ptrs + num_vissprite, num_vissprite);
}

// ---------------------------------------------------------------------------
// Masked columns
// ---------------------------------------------------------------------------

void R_DrawMaskedColumn(const rpatch_t *patch, R_DrawColumn_f colfunc, draw_column_vars_t *dcvars,
                        const rcolumn_t *column, const rcolumn_t *prevcolumn,
                        const rcolumn_t *nextcolumn)
{
  // The rows are the picture's own, counted from its top, not from the
  // post's: a first row a hair above the post (a rounded step) then wraps
  // inside the picture's column instead of reading past its end.
  dcvars->texheight = patch->height;

  for (int i = 0; i < column->numPosts; i++) {
    const rpost_t *post = &column->posts[i];
    int64_t topscreen = sprtopscreen + (int64_t)spryscale * post->topdelta;
    int64_t bottomscreen = topscreen + (int64_t)spryscale * post->length;
    int64_t yl = (topscreen + FRACUNIT - 1) >> FRACBITS;
    int64_t yh = (bottomscreen - 1) >> FRACBITS;

    if (yh >= mfloorclip[dcvars->x])
      yh = mfloorclip[dcvars->x] - 1;
    if (yl <= mceilingclip[dcvars->x])
      yl = mceilingclip[dcvars->x] + 1;
    if (yl > yh || yh >= viewheight)
      continue;

    dcvars->yl = (int)yl;
    dcvars->yh = (int)yh;
    dcvars->source = column->pixels;
    dcvars->prevsource = prevcolumn->pixels;
    dcvars->nextsource = nextcolumn->pixels;
    dcvars->edgeslope = post->slope;
    dcvars->drawingmasked = 1;
    colfunc(dcvars);
    dcvars->drawingmasked = 0;
  }
}

// ---------------------------------------------------------------------------
// Drawing one sprite
// ---------------------------------------------------------------------------

static void R_DrawVisSprite(const vissprite_t *vis)
{
  const int lump = vis->patch + firstspritelump;
  const rpatch_t *patch = R_CachePatchNum(lump);
  draw_column_vars_t dcvars;
  R_SetDefaultDrawColumnVars(&dcvars);

  int filter, filterz;
  if (vis->mobjflags & MF_PLAYERSPRITE) {
    dcvars.edgetype = (sloped_edge_type_e)drawvars.patch_edges;
    filter = drawvars.filterpatch;
    filterz = RDRAW_FILTER_POINT;
  } else {
    dcvars.edgetype = (sloped_edge_type_e)drawvars.sprite_edges;
    filter = drawvars.filtersprite;
    filterz = drawvars.filterz;
  }

  dcvars.colormap = dcvars.nextcolormap = vis->colormap;
  R_DrawColumn_f colfunc;
  if (!vis->colormap) {
    colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_FUZZ, filter, filterz);
  } else if (vis->mobjflags & MF_TRANSLATION) {
    colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_TRANSLATED, filter, filterz);
    dcvars.translation = translationtables - 256 + ((vis->mobjflags & MF_TRANSLATION) >> MF_TRANSSHIFT) * 256;
  } else if ((vis->mobjflags & MF_TRANSLUCENT) && general_translucency) {
    colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_TRANSLUCENT, filter, filterz);
    tranmap = main_tranmap;
  } else {
    colfunc = R_GetDrawColumnFunc(RDC_PIPELINE_STANDARD, filter, filterz);
  }

  dcvars.iscale = FixedDiv(FRACUNIT, vis->scale);
  dcvars.texturemid = vis->texturemid;
  fixed_t frac = vis->startfrac;
  if (filter == RDRAW_FILTER_LINEAR)
    frac -= FRACUNIT / 2;
  spryscale = vis->scale;
  sprtopscreen = (int64_t)centeryfrac - FixedMul(dcvars.texturemid, spryscale);

  // The weapon stays put on the screen whatever the pitch.
  if (vis->mobjflags & MF_PLAYERSPRITE) {
    dcvars.texturemid += FixedMul((centery - viewheight / 2) << FRACBITS, dcvars.iscale);
    sprtopscreen += (int64_t)(viewheight / 2 - centery) << FRACBITS;
  }

  for (dcvars.x = vis->x1; dcvars.x <= vis->x2; dcvars.x++, frac += vis->xiscale) {
    int texturecolumn = frac >> FRACBITS;
    dcvars.texu = frac;
    R_DrawMaskedColumn(patch, colfunc, &dcvars, R_GetPatchColumnClamped(patch, texturecolumn),
                       R_GetPatchColumnClamped(patch, texturecolumn - 1),
                       R_GetPatchColumnClamped(patch, texturecolumn + 1));
  }
  R_UnlockPatchNum(lump);
}

static void R_ClipToRow(int *clip, int x1, int x2, int row, vboolean lower)
{
  for (int x = x1; x <= x2; x++)
    if (clip[x] == -2 || (lower ? row < clip[x] : row > clip[x]))
      clip[x] = row;
}

// The wall records of this frame. Until the first wall of the process is
// stored there is no array at all, and stepping back from its null start
// would be undefined: the records are walked by index only.
static int R_DrawsegCount(void)
{
  return drawsegs ? (int)(ds_p - drawsegs) : 0;
}

// The masked pass runs in two halves. The first (R_PrepareMasked) decides,
// sprite by sprite from far to near, which masked wall ranges behind each one
// are drawn before it and how the walls in front clip it, and writes that
// down as a list of steps; the second (R_DrawMasked) carries the steps out in
// that order. Nothing the first half reads is changed by drawing, and it
// draws nothing itself, so it can run while the drawing thread is still
// filling the frame.
typedef struct {
  drawseg_t *ds;             // a masked range to draw; null: draw the sprite
  int x1, x2;
  const vissprite_t *spr;
  size_t clips;              // where the sprite's clip rows start in masked_clips
} masked_step_t;

static std::vector<masked_step_t> masked_steps;
// Per sprite step: its clipbot then its cliptop entries, x1..x2.
static std::vector<int> masked_clips;
static vboolean masked_prepared;

static void R_MaskedRangeStep(drawseg_t *ds, int x1, int x2)
{
  masked_steps.push_back({ds, x1, x2, NULL, 0});
}

static void R_ClipSprite(const vissprite_t *spr)
{
  for (int x = spr->x1; x <= spr->x2; x++)
    clipbot[x] = cliptop[x] = -2;

  // The wall ranges in front of the sprite clip it; those behind it draw
  // their masked texture first.
  const int count = drawsegs_xranges_used ? drawsegs_xrange_count : R_DrawsegCount();
  for (int i = 0; i < count; i++) {
    drawseg_t *ds;
    if (drawsegs_xranges_used) {
      // The list's own copy of the columns rejects most ranges without
      // touching the drawseg.
      const drawseg_xrange_item_t *item = &drawsegs_xrange[i];
      if (item->x1 > spr->x2 || item->x2 < spr->x1)
        continue;
      ds = item->user;
    } else {
      ds = drawsegs + (count - 1 - i);
      if (!ds->silhouette && !ds->maskedtexturecol)
        continue;
      if (ds->x1 > spr->x2 || ds->x2 < spr->x1)
        continue;
    }

    int r1 = ds->x1 < spr->x1 ? spr->x1 : ds->x1;
    int r2 = ds->x2 > spr->x2 ? spr->x2 : ds->x2;
    fixed_t scale, lowscale;
    if (ds->scale1 > ds->scale2) {
      lowscale = ds->scale2;
      scale = ds->scale1;
    } else {
      lowscale = ds->scale1;
      scale = ds->scale2;
    }

    if (scale < spr->scale || (lowscale < spr->scale && !R_PointOnSegSide(spr->gx, spr->gy, ds->curline))) {
      if (ds->maskedtexturecol)
        R_MaskedRangeStep(ds, r1, r2);
      continue;
    }

    if ((ds->silhouette & SIL_BOTTOM) && spr->gz < ds->bsilheight)
      for (int x = r1; x <= r2; x++)
        if (clipbot[x] == -2)
          clipbot[x] = ds->sprbottomclip[x];
    if ((ds->silhouette & SIL_TOP) && spr->gzt > ds->tsilheight)
      for (int x = r1; x <= r2; x++)
        if (cliptop[x] == -2)
          cliptop[x] = ds->sprtopclip[x];
  }

  // Height-transfer water and fake ceilings.
  if (spr->heightsec != -1) {
    const sector_t *h = &sectors[spr->heightsec];
    const int phs = viewplayer->mo->subsector->sector->heightsec;
    fixed_t mh = h->floorheight;
    fixed_t row;
    if (mh > spr->gz && (row = centeryfrac - FixedMul(mh - viewz, spr->scale)) >= 0 &&
        (row >> FRACBITS) < viewheight) {
      row >>= FRACBITS;
      if (mh <= viewz || (phs != -1 && viewz > sectors[phs].floorheight))
        R_ClipToRow(clipbot, spr->x1, spr->x2, row, vtrue);
      else if (phs != -1 && viewz <= sectors[phs].floorheight)
        R_ClipToRow(cliptop, spr->x1, spr->x2, row, vfalse);
    }
    mh = h->ceilingheight;
    if (mh < spr->gzt && (row = centeryfrac - FixedMul(mh - viewz, spr->scale)) >= 0 &&
        (row >> FRACBITS) < viewheight) {
      row >>= FRACBITS;
      if (phs == -1 || viewz < sectors[phs].ceilingheight)
        R_ClipToRow(cliptop, spr->x1, spr->x2, row, vfalse);
      else
        R_ClipToRow(clipbot, spr->x1, spr->x2, row, vtrue);
    }
  }

  for (int x = spr->x1; x <= spr->x2; x++) {
    if (clipbot[x] == -2)
      clipbot[x] = viewheight;
    if (cliptop[x] == -2)
      cliptop[x] = -1;
  }

  const size_t width = spr->x2 >= spr->x1 ? (size_t)(spr->x2 - spr->x1 + 1) : 0;
  const size_t at = masked_clips.size();
  masked_clips.resize(at + 2 * width);
  if (width) {
    memcpy(&masked_clips[at], clipbot + spr->x1, width * sizeof(int));
    memcpy(&masked_clips[at + width], cliptop + spr->x1, width * sizeof(int));
  }
  masked_steps.push_back({NULL, spr->x1, spr->x2, spr, at});
}

static void R_DrawSpriteStep(const masked_step_t *step)
{
  const vissprite_t *spr = step->spr;
  const size_t width = spr->x2 >= spr->x1 ? (size_t)(spr->x2 - spr->x1 + 1) : 0;
  if (width) {
    memcpy(clipbot + spr->x1, &masked_clips[step->clips], width * sizeof(int));
    memcpy(cliptop + spr->x1, &masked_clips[step->clips + width], width * sizeof(int));
  }
  mfloorclip = clipbot;
  mceilingclip = cliptop;
  R_DrawVisSprite(spr);
}

// ---------------------------------------------------------------------------
// The masked pass
// ---------------------------------------------------------------------------

static void R_AddXRange(drawsegs_xrange_t *list, drawseg_t *ds)
{
  drawseg_xrange_item_t *item = &list->items[list->count++];
  item->x1 = ds->x1;
  item->x2 = ds->x2;
  item->user = ds;
}

// Bands of the second set are numbered after those of the first.
static int R_BandsPerSet(void)
{
  return SCREENWIDTH / DS_BAND + 1;
}

// The first and last band of a column range in one set.
static void R_BandRange(int set, int x1, int x2, int *b1, int *b2)
{
  const int offset = set * (DS_BAND / 2), base = set * R_BandsPerSet();
  *b1 = base + (x1 + offset) / DS_BAND;
  *b2 = base + (x2 + offset) / DS_BAND;
}

static vboolean R_HasXRange(const drawseg_t *ds)
{
  return ds->silhouette || ds->maskedtexturecol;
}

// Counts each band's ranges, then fills the bands in list 0's order, all in
// one block whose size follows the frame's ranges.
static void R_FillBands(void)
{
  const int bands = 2 * R_BandsPerSet();
  if (bands > num_bands) {
    Z_Free(band_start);
    band_start = (int *)Z_Malloc((size_t)(2 * bands + 1) * sizeof(int), PU_STATIC, NULL);
    num_bands = bands;
  }
  band_fill = band_start + bands + 1;
  memset(band_start, 0, (size_t)(bands + 1) * sizeof(int));
  for (int i = R_DrawsegCount(); i-- > 0;) {
    const drawseg_t *ds = drawsegs + i;
    if (!R_HasXRange(ds))
      continue;
    for (int set = 0; set < 2; set++) {
      int b1, b2;
      R_BandRange(set, ds->x1, ds->x2, &b1, &b2);
      for (int b = b1; b <= b2; b++)
        band_start[b + 1]++;
    }
  }
  for (int b = 0; b < bands; b++)
    band_start[b + 1] += band_start[b];
  const unsigned total = (unsigned)band_start[bands];
  if (total > band_capacity) {
    Z_Free(band_items);
    band_capacity = total * 2;
    band_items = (drawseg_xrange_item_t *)Z_Malloc(band_capacity * sizeof(drawseg_xrange_item_t), PU_STATIC, NULL);
  }
  memcpy(band_fill, band_start, (size_t)bands * sizeof(int));
  for (int i = R_DrawsegCount(); i-- > 0;) {
    drawseg_t *ds = drawsegs + i;
    if (!R_HasXRange(ds))
      continue;
    for (int set = 0; set < 2; set++) {
      int b1, b2;
      R_BandRange(set, ds->x1, ds->x2, &b1, &b2);
      for (int b = b1; b <= b2; b++) {
        drawseg_xrange_item_t *item = &band_items[band_fill[b]++];
        item->x1 = ds->x1;
        item->x2 = ds->x2;
        item->user = ds;
      }
    }
  }
}

// A sprite inside one band walks that band's shorter list instead.
static void R_ChooseBand(const vissprite_t *spr)
{
  for (int set = 0; set < 2; set++) {
    int b1, b2;
    R_BandRange(set, spr->x1, spr->x2, &b1, &b2);
    if (b1 == b2) {
      drawsegs_xrange = &band_items[band_start[b1]];
      drawsegs_xrange_count = band_start[b1 + 1] - band_start[b1];
      return;
    }
  }
}

void R_PrepareMasked(void)
{
  masked_steps.clear();
  masked_clips.clear();
  masked_prepared = vtrue;
  R_SortVisSprites();
  for (int i = 0; i < DS_RANGES_COUNT; i++)
    drawsegs_xranges[i].count = 0;
  const int cx = SCREENWIDTH / 2;

  drawsegs_xranges_used = vfalse;
  if (try_to_reduce_cpu_cache_misses && num_vissprite > 0) {
    if (drawsegs_xrange_size < maxdrawsegs) {
      drawsegs_xrange_size = 2 * maxdrawsegs;
      for (int i = 0; i < DS_RANGES_COUNT; i++)
        drawsegs_xranges[i].items = (drawseg_xrange_item_t *)Z_Realloc(
            drawsegs_xranges[i].items, drawsegs_xrange_size * sizeof(drawseg_xrange_item_t), PU_STATIC, NULL);
    }
    R_FillBands();
    for (int i = R_DrawsegCount(); i-- > 0;) {
      drawseg_t *ds = drawsegs + i;
      if (!R_HasXRange(ds))
        continue;
      R_AddXRange(&drawsegs_xranges[0], ds);
      if (ds->x1 < cx)
        R_AddXRange(&drawsegs_xranges[1], ds);
      if (ds->x2 >= cx)
        R_AddXRange(&drawsegs_xranges[2], ds);
    }
    drawsegs_xranges_used = vtrue;
  }

  rendered_vissprites = num_vissprite;
  for (int i = num_vissprite; --i >= 0;) {
    const vissprite_t *spr = vissprite_ptrs[i];
    int list = spr->x2 < cx ? 1 : spr->x1 >= cx ? 2 : 0;
    drawsegs_xrange = drawsegs_xranges[list].items;
    drawsegs_xrange_count = drawsegs_xranges[list].count;
    if (drawsegs_xranges_used)
      R_ChooseBand(spr);
    R_ClipSprite(spr);
  }
}

void R_DrawMasked(void)
{
  if (!masked_prepared)
    R_PrepareMasked();
  masked_prepared = vfalse;

  for (const masked_step_t &step : masked_steps) {
    if (step.ds)
      R_RenderMaskedSegRange(step.ds, step.x1, step.x2);
    else
      R_DrawSpriteStep(&step);
  }

  for (int i = R_DrawsegCount(); i-- > 0;)
    if (drawsegs[i].maskedtexturecol)
      R_RenderMaskedSegRange(&drawsegs[i], drawsegs[i].x1, drawsegs[i].x2);

  if (!viewangleoffset)
    R_DrawPlayerSprites();
}

// ---------------------------------------------------------------------------
// Weapon sprites
// ---------------------------------------------------------------------------

// The last drawn position of each weapon sprite, to blend between tics.
typedef struct {
  int x1, x1_prev;
  fixed_t texturemid, texturemid_prev;
  int lump;
} psp_interpolate_t;

static psp_interpolate_t psp_inter[NUMPSPRITES];

static void R_DrawPSprite(pspdef_t *psp, int pspnum)
{
  const spriteframe_t *sprframe = R_SpriteFrame(psp->state->sprite, psp->state->frame, "R_DrawPSprite");
  if (!sprframe)
    return;
  const int lump = sprframe->lump[0];
  const vboolean flip = sprframe->flip & 1;

  const rpatch_t *patch = R_CachePatchNum(lump + firstspritelump);
  const int width = patch->width;
  const int leftoffset = patch->leftoffset;
  const int topoffset = patch->topoffset;
  R_UnlockPatchNum(lump + firstspritelump);

  fixed_t tx = psp->sx - 160 * FRACUNIT - (leftoffset << FRACBITS);
  int x1 = R_ProjectX(tx, pspritexscale, 0);
  int x2 = R_ProjectX(tx + (width << FRACBITS), pspritexscale, 0) - 1;
  if (x2 < 0 || x1 > viewwidth)
    return;

  vissprite_t avis;
  vissprite_t *vis = &avis;
  memset(vis, 0, sizeof(*vis));
  vis->mobjflags = MF_PLAYERSPRITE;
  vis->heightsec = -1;
  vis->texturemid = (topoffset << FRACBITS) + 100 * FRACUNIT - psp->sy - psprite_offset;
  vis->x1 = (short)(x1 < 0 ? 0 : x1);
  vis->x2 = (short)(x2 >= viewwidth ? viewwidth - 1 : x2);
  vis->scale = pspriteyscale;
  if (flip) {
    vis->xiscale = -pspriteiscale;
    vis->startfrac = (width << FRACBITS) - 1;
  } else {
    vis->xiscale = pspriteiscale;
    vis->startfrac = 0;
  }
  if (vis->x1 > x1)
    vis->startfrac += vis->xiscale * (vis->x1 - x1);
  vis->patch = lump;

  const int invis = viewplayer->powers[pw_invisibility];
  if (invis > 4 * 32 || (invis & 8))
    vis->colormap = NULL;
  else if (fixedcolormap)
    vis->colormap = fixedcolormap;
  else if (psp->state->frame & FF_FULLBRIGHT)
    vis->colormap = fullcolormap;
  else
    vis->colormap = spritelights[MAXLIGHTSCALE - 1];

  if (movement_smooth) {
    psp_interpolate_t *pi = &psp_inter[pspnum];
    if (realframe) {
      pi->x1 = pi->x1_prev;
      pi->texturemid = pi->texturemid_prev;
    }
    pi->x1_prev = vis->x1;
    pi->texturemid_prev = vis->texturemid;
    if (lump == pi->lump) {
      int deltax = vis->x2 - vis->x1;
      vis->x1 = (short)(pi->x1 + FixedMul(tic_vars.frac, vis->x1 - pi->x1));
      vis->x2 = (short)(vis->x1 + deltax);
      // The blend keeps the width; it must not carry the sprite off the view.
      if (vis->x2 >= viewwidth)
        vis->x2 = (short)(viewwidth - 1);
      vis->texturemid = pi->texturemid + FixedMul(tic_vars.frac, vis->texturemid - pi->texturemid);
    } else {
      pi->x1 = vis->x1;
      pi->texturemid = vis->texturemid;
      pi->lump = lump;
    }
  }

  if (V_GetMode() != VID_MODEGL) {
    R_DrawVisSprite(vis);
    return;
  }

  int lightlevel;
  if (fixedcolormap || (psp->state->frame & FF_FULLBRIGHT)) {
    lightlevel = 255;
  } else {
    sector_t tempsec;
    int floorlight, ceilinglight;
    R_FakeFlat(viewplayer->mo->subsector->sector, &tempsec, &floorlight, &ceilinglight, vfalse);
    lightlevel = ((floorlight + ceilinglight) >> 1) + (extralight << LIGHTSEGSHIFT);
    if (!gl_hardware_gamma)
      lightlevel += usegamma * 16;
    if (lightlevel < 0)
      lightlevel = 0;
    else if (lightlevel > 254)
      lightlevel = 255;
  }
  glq_DrawWeapon(lump, vis, lightlevel);
}

void R_DrawPlayerSprites(void)
{
  if (walkcamera.type)
    return;
  spritelights = R_SpriteLights(viewplayer->mo->subsector->sector->lightlevel);
  mfloorclip = screenheightarray;
  mceilingclip = negonearray;
  for (int i = 0; i < NUMPSPRITES; i++)
    if (viewplayer->psprites[i].state)
      R_DrawPSprite(&viewplayer->psprites[i], i);
}
