// The BSP walk and solid-wall clipping: the node tree is walked front to back
// from the view point; every subsector reached finds its planes, queues its
// sector's things and hands its segs on; a seg in the view cone becomes a run
// of columns, clipped against those solid walls already cover.
//
// Sections: globals; height transfer; column clipping; line flags; segs;
// subsectors; boxes and nodes.

#include "r_bsp.h"

#include <cstring>

#include "g_state.h"
#include "gl_clipper.h"
#include "gl_flood.h"
#include "gl_main.h"
#include "gl_scene.h"
#include "p_setup.h"
#include "r_data.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_sky.h"
#include "r_things.h"
#include "v_video.h"
#include "z_zone.h"

// Finds what can be seen from the view point and hands it to the wall, plane and sprite code.
// R_RenderBSPNode descends to R_Subsector, which sets frontsector and the two planes and passes
// its segs to R_AddLine. That sets curline, backsector and rw_angle1 before R_StoreWallRange,
// which receives only columns, so the order of these assignments matters. The software path
// records coverage in solidcol and the OpenGL path in its angle clipper; R_CheckBBox reads both to
// prune the tree. Coverage and drawsegs carry over from one walk to the next until the two clear
// functions reset them.
seg_t *curline;
side_t *sidedef;
line_t *linedef;
sector_t *frontsector;
sector_t *backsector;
angle_t rw_angle1;
int currentsubsectornum;
visplane_t *floorplane;
visplane_t *ceilingplane;

drawseg_t *drawsegs;
drawseg_t *ds_p;
unsigned maxdrawsegs;

// The substitutes of the current front sector and of a seg's back sector.
static sector_t frontsector_sub, backsector_sub;

// Box corners: top, bottom, left, right.
enum { BOXTOP, BOXBOTTOM, BOXLEFT, BOXRIGHT };

void R_ClearDrawSegs(void)
{
  // Only the write position goes back; the array keeps its memory and size for the next walk.
  ds_p = drawsegs;
}

void R_ClearClipSegs(void)
{
  // One byte per screen column, 0 for open and 1 for covered. R_ClipWallSegment searches for
  // exactly these two values, so no other mark may be stored.
  memset(solidcol, 0, (size_t)SCREENWIDTH);
}

void R_GrowDrawSegs(void)
{
  // The position is kept as an index because the block may move; any other pointer into drawsegs
  // is stale afterwards. Sizes run 128, 256, 512 and so on.
  size_t pos = (size_t)(ds_p - drawsegs);
  unsigned newmax = maxdrawsegs ? maxdrawsegs * 2 : 128;
  drawsegs = (drawseg_t *)Z_Realloc(drawsegs, newmax * sizeof(*drawsegs), PU_STATIC, NULL);
  ds_p = drawsegs + pos;
  maxdrawsegs = newmax;
}

// ---------------------------------------------------------------------------
// Height transfer
// ---------------------------------------------------------------------------

static int R_PlaneLight(const sector_t *sec, int lightsec)
{
  // A light sector of -1 means that the plane takes the light of its own sector.
  return lightsec == -1 ? sec->lightlevel : sectors[lightsec].lightlevel;
}

// A control sector s splits the space in three: between its heights, below its floor and above its
// ceiling. The viewer's own control sector, not that of sec, decides which part is shown. tempsec
// starts as a copy, so heightsec and whatever is not replaced stay those of sec, and a caller can
// detect a substitution by comparing the result with sec.
sector_t *R_FakeFlat(sector_t *sec, sector_t *tempsec, int *floorlightlevel, int *ceilinglightlevel,
                     int back)
{
  if (floorlightlevel)
    *floorlightlevel = R_PlaneLight(sec, sec->floorlightsec);
  if (ceilinglightlevel)
    *ceilinglightlevel = R_PlaneLight(sec, sec->ceilinglightsec);

  if (sec->heightsec == -1)
    return sec;

  const sector_t *s = &sectors[sec->heightsec];
  const int viewsec = viewplayer->mo->subsector->sector->heightsec;
  const vboolean underwater = viewsec != -1 && viewz <= sectors[viewsec].floorheight;

  *tempsec = *sec;
  tempsec->floorheight = s->floorheight;
  tempsec->ceilingheight = s->ceilingheight;

  vboolean took_light = vfalse;
  if (underwater) {
    // Under water the space runs from the real floor to one fixed-point unit below the surface: a
    // surface at 64 gives a ceiling of 64 * 65536 - 1 = 4194303.
    tempsec->floorheight = sec->floorheight;
    tempsec->ceilingheight = s->floorheight - 1;
    // The back side takes only the heights here; its pictures and light stay those of sec.
    if (!back) {
      tempsec->floorpic = s->floorpic;
      tempsec->floor_xoffs = s->floor_xoffs;
      tempsec->floor_yoffs = s->floor_yoffs;
      if (s->ceilingpic == skyflatnum) {
        // With a sky ceiling in s, the floor goes one unit above the ceiling, which is the surface
        // itself. Both planes then meet there and share one picture.
        tempsec->floorheight = tempsec->ceilingheight + 1;
        tempsec->ceilingpic = tempsec->floorpic;
        tempsec->ceiling_xoffs = tempsec->floor_xoffs;
        tempsec->ceiling_yoffs = tempsec->floor_yoffs;
      } else {
        tempsec->ceilingpic = s->ceilingpic;
        tempsec->ceiling_xoffs = s->ceiling_xoffs;
        tempsec->ceiling_yoffs = s->ceiling_yoffs;
      }
      took_light = vtrue;
    }
  }
  // The back side seen from under water takes the fake ceiling's test too.
  if (!took_light && viewsec != -1 && viewz >= sectors[viewsec].ceilingheight &&
      sec->ceilingheight > s->ceilingheight) {
    tempsec->ceilingheight = s->ceilingheight;
    // The floor lies one unit above the new ceiling, so the sector is shut. Only a floor picture
    // other than sky in s moves the ceiling back to its real height and opens the space above.
    tempsec->floorheight = s->ceilingheight + 1;
    tempsec->floorpic = tempsec->ceilingpic = s->ceilingpic;
    tempsec->floor_xoffs = tempsec->ceiling_xoffs = s->ceiling_xoffs;
    tempsec->floor_yoffs = tempsec->ceiling_yoffs = s->ceiling_yoffs;
    if (s->floorpic != skyflatnum) {
      tempsec->ceilingheight = sec->ceilingheight;
      tempsec->floorpic = s->floorpic;
      tempsec->floor_xoffs = s->floor_xoffs;
      tempsec->floor_yoffs = s->floor_yoffs;
    }
    took_light = vtrue;
  }
  if (took_light) {
    // The lights written at the top came from sec, so they are looked up again from s.
    tempsec->lightlevel = s->lightlevel;
    if (floorlightlevel)
      *floorlightlevel = R_PlaneLight(s, s->floorlightsec);
    if (ceilinglightlevel)
      *ceilinglightlevel = R_PlaneLight(s, s->ceilinglightsec);
  }
  return tempsec;
}

// ---------------------------------------------------------------------------
// Column clipping
// ---------------------------------------------------------------------------

// Every visible run of first..last-1 between solid columns becomes one wall
// range; a solid seg then covers the run.
static void R_ClipWallSegment(int first, int last, int solid)
{
  // With first 10, last 20 and columns 13 to 15 covered, the loop stores 10..12, skips to 16 and
  // stores 16..19. A solid seg leaves all of 10..19 covered.
  while (first < last) {
    if (solidcol[first]) {
      const byte *p = (const byte *)memchr(solidcol + first, 0, (size_t)(last - first));
      if (!p)
        return;
      first = (int)(p - solidcol);
    } else {
      const byte *p = (const byte *)memchr(solidcol + first, 1, (size_t)(last - first));
      int to = p ? (int)(p - solidcol) : last;
      // R_StoreWallRange takes an inclusive last column, while last and to are exclusive.
      R_StoreWallRange(first, to - 1);
      if (solid)
        memset(solidcol + first, 1, (size_t)(to - first));
      first = to;
    }
  }
}

// ---------------------------------------------------------------------------
// Line flags
// ---------------------------------------------------------------------------

static vboolean R_SameSectorLook(const sector_t *a, const sector_t *b)
{
  // Light sectors are compared by number, so two different ones count as a difference even when
  // they are equally bright.
  return a->floor_xoffs == b->floor_xoffs && a->floor_yoffs == b->floor_yoffs &&
         a->ceiling_xoffs == b->ceiling_xoffs && a->ceiling_yoffs == b->ceiling_yoffs &&
         a->floorlightsec == b->floorlightsec && a->ceilinglightsec == b->ceilinglightsec &&
         a->floorpic == b->floorpic && a->ceilingpic == b->ceilingpic &&
         a->lightlevel == b->lightlevel;
}

static fixed_t R_TranslatedHeight(int texture)
{
  // The height is that of the texture the number currently maps to, not of the number itself.
  return textureheight[texturetranslation[texture]];
}

// On frontsector and backsector as seen from here, once per game tic.
static void R_RecalcLineFlags(line_t *line)
{
  const side_t *side = curline->sidedef;
  // The stamp lets further segs of this line reuse the flags within the tic. curline, frontsector
  // and backsector must all be set before the call.
  line->r_validcount = gametic;

  // A line marked two-sided without a back sector is drawn as one-sided.
  const vboolean twosided = (line->flags & ML_TWOSIDED) && backsector;
  // Closed means no gap between the two sectors, or a back sector that is itself shut. The shut
  // case also needs a texture over each step that would show, and not sky on both ceilings;
  // otherwise the view must stay open.
  if (!twosided || backsector->ceilingheight <= frontsector->floorheight ||
      backsector->floorheight >= frontsector->ceilingheight ||
      (backsector->ceilingheight <= backsector->floorheight &&
       (backsector->ceilingheight >= frontsector->ceilingheight || side->toptexture) &&
       (backsector->floorheight <= frontsector->floorheight || side->bottomtexture) &&
       (backsector->ceilingpic != skyflatnum || frontsector->ceilingpic != skyflatnum))) {
    line->r_flags = RF_CLOSED;
  } else if (backsector->ceilingheight != frontsector->ceilingheight ||
             backsector->floorheight != frontsector->floorheight || side->midtexture ||
             !R_SameSectorLook(backsector, frontsector)) {
    // An open line that needs drawing leaves here without tile flags; only closed and ignored
    // lines reach the tests below.
    line->r_flags = 0;
    return;
  } else {
    line->r_flags = RF_IGNORE;
  }

  // A row offset shifts the texture, so comparing heights alone no longer tells whether it repeats
  // within the gap.
  if (side->rowoffset)
    return;

  if (twosided) {
    fixed_t c = frontsector->ceilingheight - backsector->ceilingheight;
    // The texture must be strictly taller than the gap: for a step of 64 a texture of 128 sets the
    // flag and one of 64 does not.
    if (c > 0 && R_TranslatedHeight(side->toptexture) > c)
      line->r_flags |= RF_TOP_TILE;
    c = frontsector->floorheight - backsector->floorheight;
    if (c > 0 && R_TranslatedHeight(side->bottomtexture) > c)
      line->r_flags |= RF_BOT_TILE;
  } else {
    fixed_t c = frontsector->ceilingheight - frontsector->floorheight;
    if (c > 0 && R_TranslatedHeight(side->midtexture) > c)
      line->r_flags |= RF_MID_TILE;
  }
}

// ---------------------------------------------------------------------------
// Segs
// ---------------------------------------------------------------------------

// Whether a two-sided seg hides what lies behind it, for the OpenGL clipper.
static vboolean CheckClip(seg_t *seg, sector_t *front, sector_t *back)
{
  // Two separate buffers, because both substitutes are compared below and the second call would
  // otherwise overwrite the first.
  static sector_t tempsec_back, tempsec_front;
  back = R_FakeFlat(back, &tempsec_back, NULL, NULL, vtrue);
  front = R_FakeFlat(front, &tempsec_front, NULL, NULL, vfalse);

  const vboolean bothskies = back->ceilingpic == skyflatnum && front->ceilingpic == skyflatnum;
  // A missing texture leaves a hole to look through, so the seg hides nothing even though the
  // sectors do not overlap in height.
  if (back->ceilingheight <= front->floorheight)
    return seg->sidedef->toptexture && !bothskies;
  if (front->ceilingheight <= back->floorheight)
    return seg->sidedef->bottomtexture && !bothskies;
  // The back sector is shut somewhere within the front's height. With a front of 0 to 128 and a
  // back shut at 64, both steps show, so both the upper and the lower texture are needed to block
  // the view.
  if (back->ceilingheight <= back->floorheight) {
    if (back->ceilingheight < front->ceilingheight && !seg->sidedef->toptexture)
      return vfalse;
    if (back->floorheight > front->floorheight && !seg->sidedef->bottomtexture)
      return vfalse;
    if (bothskies)
      return vfalse;
    if (back->floorpic == skyflatnum && front->floorpic == skyflatnum)
      return vfalse;
    return vtrue;
  }
  return vfalse;
}

static void R_AddLineGL(seg_t *line)
{
  // Angles grow anticlockwise, so for a seg facing the viewer v1 has the larger angle and the
  // clipper range runs from angle2 to angle1.
  angle_t angle1 = R_GetVertexViewAngleGL(line->v1);
  angle_t angle2 = R_GetVertexViewAngleGL(line->v2);
  if ((int32_t)(angle2 - angle1) >= 0 || !line->linedef)
    return;
  // This must come before the seg adds its own range, or it would find itself hidden.
  if (!glq_clipper_SafeCheckRange(angle2, angle1))
    return;

  map_subsectors[currentsubsectornum] = 1;
  if (!line->backsector) {
    glq_clipper_SafeAddClipRange(angle2, angle1);
  } else {
    // The same sector on both sides and no middle texture: there is nothing to draw and nothing to
    // block.
    if (line->frontsector == line->backsector && !texturetranslation[line->sidedef->midtexture])
      return;
    if (CheckClip(line, line->frontsector, line->backsector))
      glq_clipper_SafeAddClipRange(angle2, angle1);
  }

  // A free slot is needed before ds_p is written through. ds_p itself is not advanced in this
  // function.
  if (ds_p == drawsegs + maxdrawsegs)
    R_GrowDrawSegs();
  if (!line->miniseg)
    line->linedef->flags |= ML_MAPPED;
  ds_p->curline = line;
  glq_AddWall(line);
}

static void R_AddLine(seg_t *line)
{
  // Set before anything else, since R_RecalcLineFlags finds the side through curline.
  curline = line;
  if (V_GetMode() == VID_MODEGL) {
    R_AddLineGL(line);
    return;
  }

  angle_t angle1 = R_GetVertexViewAngle(line->v1);
  angle_t angle2 = R_GetVertexViewAngle(line->v2);

  // Facing away, or spanning half a turn or more.
  angle_t span = angle1 - angle2;
  if ((int32_t)span < 0)
    return;
  // Kept as an absolute angle, before the view angle is taken off.
  rw_angle1 = angle1;
  angle1 -= viewangle;
  angle2 -= viewangle;

  // Within the view cone tspan lies in 0 to 2 * clipangle. In degrees, with clipangle 45, angle1
  // 60 and angle2 30: the span is 30, tspan is 105 and exceeds 90 by 15, so the left end moves to
  // 45. With angle2 50 the span is only 10, less than the excess, and the seg is off screen.
  angle_t tspan = angle1 + clipangle;
  if (tspan > 2 * clipangle) {
    tspan -= 2 * clipangle;
    if (tspan >= span)
      return;
    angle1 = clipangle;
  }
  tspan = clipangle - angle2;
  if (tspan > 2 * clipangle) {
    tspan -= 2 * clipangle;
    if (tspan >= span)
      return;
    angle2 = 0 - clipangle;
  }

  // Adding a quarter turn maps -90..90 degrees to 0..180, so the table index cannot be negative.
  int x1 = viewangletox[(angle1 + ANG90) >> ANGLETOFINESHIFT];
  int x2 = viewangletox[(angle2 + ANG90) >> ANGLETOFINESHIFT];
  // x2 is exclusive, so equal values mean that the seg covers no column.
  if (x1 >= x2)
    return;

  // The back sector has its own buffer, because frontsector may still point into frontsector_sub
  // for the rest of the subsector.
  backsector = line->backsector ? R_FakeFlat(line->backsector, &backsector_sub, NULL, NULL, vtrue)
                                : NULL;
  if (line->linedef->r_validcount != gametic)
    R_RecalcLineFlags(line->linedef);
  if (line->linedef->r_flags & RF_IGNORE)
    return;
  R_ClipWallSegment(x1, x2, line->linedef->r_flags & RF_CLOSED);
}

// ---------------------------------------------------------------------------
// Subsectors
// ---------------------------------------------------------------------------

static int R_PlanePicture(int pic)
{
  // Reads frontsector, which R_Subsector must set first.
  return pic == skyflatnum && (frontsector->sky & (int)PL_SKYFLAT) ? frontsector->sky : pic;
}

static void R_Subsector(int num)
{
  subsector_t *sub = &subsectors[num];
  currentsubsectornum = num;
  const vboolean gl = V_GetMode() == VID_MODEGL;
  int floorlightlevel = 0, ceilinglightlevel = 0;

  // With the stencil, later subsectors of a sector already met in this walk skip the plane work.
  // frontsector and the planes are then left over from another subsector, which is why R_AddLineGL
  // reads the sectors from the seg.
  if (!(gl && gl_use_stencil && sub->sector->validcount == validcount)) {
    frontsector = R_FakeFlat(sub->sector, &frontsector_sub, &floorlightlevel, &ceilinglightlevel, vfalse);
    const int hs = frontsector->heightsec;

    // A floor at or above the eye is normally unseen. The exception covers R_FakeFlat raising the
    // floor to the water surface, above a submerged eye, when the control sector has a sky
    // ceiling.
    if (frontsector->floorheight < viewz || (hs != -1 && sectors[hs].ceilingpic == skyflatnum))
      floorplane = R_FindPlane(frontsector->floorheight, R_PlanePicture(frontsector->floorpic),
                               floorlightlevel, frontsector->floor_xoffs, frontsector->floor_yoffs);
    else
      floorplane = NULL;

    if (frontsector->ceilingheight > viewz || frontsector->ceilingpic == skyflatnum ||
        (hs != -1 && sectors[hs].floorpic == skyflatnum))
      ceilingplane = R_FindPlane(frontsector->ceilingheight, R_PlanePicture(frontsector->ceilingpic),
                                 ceilinglightlevel, frontsector->ceiling_xoffs, frontsector->ceiling_yoffs);
    else
      ceilingplane = NULL;

    // Missing lower and upper textures show the neighbouring planes.
    if (gl && !gl_use_stencil && frontsector == sub->sector) {
      // Static, since floorplane and ceilingplane can still point here after the return.
      static visplane_t dummyfloorplane, dummyceilingplane;
      if ((frontsector->flags & NO_BOTTOMTEXTURES) || !floorplane) {
        const sector_t *dummy = GetBestFake(frontsector, 0, validcount);
        if (dummy && dummy->floorheight != frontsector->floorheight) {
          dummyfloorplane.height = dummy->floorheight;
          dummyfloorplane.lightlevel = dummy->lightlevel;
          dummyfloorplane.picnum = dummy->floorpic;
          floorplane = &dummyfloorplane;
        }
      }
      if ((frontsector->flags & NO_TOPTEXTURES) || !ceilingplane) {
        const sector_t *dummy = GetBestFake(frontsector, 1, validcount);
        if (dummy && dummy->ceilingheight != frontsector->ceilingheight) {
          dummyceilingplane.height = dummy->ceilingheight;
          dummyceilingplane.lightlevel = dummy->lightlevel;
          dummyceilingplane.picnum = dummy->ceilingpic;
          ceilingplane = &dummyceilingplane;
        }
      }
    }
  }

  // A sector may span many subsectors; the mark lets its things be queued once. It must be set
  // after the plane step, which tests it too. The light is the mean of both planes: 160 and 128
  // give 144.
  if (sub->sector->validcount != validcount) {
    sub->sector->validcount = validcount;
    R_AddSprites(sub, (floorlightlevel + ceilinglightlevel) / 2);
    if (gl)
      glq_AddPlane(num, floorplane, ceilingplane);
  }

  seg_t *line = &segs[sub->firstline];
  for (int count = sub->numlines; count > 0; count--, line++) {
    if (!line->miniseg)
      R_AddLine(line);
    curline = NULL;
  }
}

// ---------------------------------------------------------------------------
// Boxes and nodes
// ---------------------------------------------------------------------------

// The two corners bounding a box's silhouette from each view position:
// x1, y1, x2, y2 as box indices.
static const int checkcoord[12][4] = {
  {BOXRIGHT, BOXTOP, BOXLEFT, BOXBOTTOM},
  {BOXRIGHT, BOXTOP, BOXLEFT, BOXTOP},
  {BOXRIGHT, BOXBOTTOM, BOXLEFT, BOXTOP},
  {0, 0, 0, 0},
  {BOXLEFT, BOXTOP, BOXLEFT, BOXBOTTOM},
  {0, 0, 0, 0},
  {BOXRIGHT, BOXBOTTOM, BOXRIGHT, BOXTOP},
  {0, 0, 0, 0},
  {BOXLEFT, BOXTOP, BOXRIGHT, BOXBOTTOM},
  {BOXLEFT, BOXBOTTOM, BOXRIGHT, BOXBOTTOM},
  {BOXLEFT, BOXBOTTOM, BOXRIGHT, BOXTOP},
  {0, 0, 0, 0},
};

// Whether any part of the box may be visible.
static vboolean R_CheckBBox(const fixed_t *bspcoord)
{
  // Columns 0 to 2 run left to right and rows 0 to 2 top to bottom. A viewer right of the box and
  // level with it gives (1 << 2) + 2 = 6, the right edge from bottom to top. 5 is inside the box;
  // 3, 7 and 11 cannot occur.
  int boxx = viewx <= bspcoord[BOXLEFT] ? 0 : viewx < bspcoord[BOXRIGHT] ? 1 : 2;
  int boxy = viewy >= bspcoord[BOXTOP] ? 0 : viewy > bspcoord[BOXBOTTOM] ? 1 : 2;
  int boxpos = (boxy << 2) + boxx;
  if (boxpos == 5)
    return vtrue;

  const int *check = checkcoord[boxpos];
  if (V_GetMode() == VID_MODEGL) {
    angle_t a1 = R_PointToPseudoAngle(bspcoord[check[0]], bspcoord[check[1]]);
    angle_t a2 = R_PointToPseudoAngle(bspcoord[check[2]], bspcoord[check[3]]);
    return glq_clipper_SafeCheckRange(a2, a1);
  }

  angle_t angle1 = R_PointToAngleEx(bspcoord[check[0]], bspcoord[check[1]]) - viewangle;
  angle_t angle2 = R_PointToAngleEx(bspcoord[check[2]], bspcoord[check[3]]) - viewangle;

  // The box straddles the back of the view.
  if ((int32_t)angle1 < (int32_t)angle2) {
    // The end that passed behind the viewer is pulled back to half a turn. In degrees, -30 and 170
    // become -30 and -180, while -170 and 20 become just under 180 and 20.
    if ((int32_t)angle1 >= 0 || angle1 > 0xBFFFFFFFu)
      angle2 = 0x80000000u;
    else
      angle1 = 0x7FFFFFFFu;
  }

  const int32_t clip = (int32_t)clipangle;
  if ((int32_t)angle2 >= clip || (int32_t)angle1 <= -clip)
    return vfalse;
  if ((int32_t)angle1 >= clip)
    angle1 = clipangle;
  if ((int32_t)angle2 <= -clip)
    angle2 = 0 - clipangle;

  int sx1 = viewangletox[(angle1 + ANG90) >> ANGLETOFINESHIFT];
  int sx2 = viewangletox[(angle2 + ANG90) >> ANGLETOFINESHIFT];
  // Besides covering no column, this keeps the search below from running over an empty range.
  if (sx1 == sx2)
    return vfalse;
  // One open column is enough to make the box worth visiting.
  return memchr(solidcol + sx1, 0, (size_t)(sx2 - sx1)) != NULL;
}

void R_RenderBSPNode(int bspnum)
{
  // The near child is done by recursion and the far one by looping, so the stack grows only with
  // near sides. The far box is tested after the near side has been walked, because the walls found
  // there may hide it.
  while (!((unsigned)bspnum & NF_SUBSECTOR)) {
    const node_t *bsp = &nodes[bspnum];
    int side = R_PointOnSide(viewx, viewy, bsp);
    R_RenderBSPNode(bsp->children[side]);
    if (!R_CheckBBox(bsp->bbox[side ^ 1]))
      return;
    bspnum = bsp->children[side ^ 1];
  }
  // -1 also has the subsector bit set; it stands for a map without nodes, whose only subsector is
  // 0.
  R_Subsector(bspnum == -1 ? 0 : (int)((unsigned)bspnum & ~NF_SUBSECTOR));
}
