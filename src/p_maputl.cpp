// Map geometry queries and blockmap iteration.
//
// The links: a sector's thing list is threaded through snext/sprev, a block's
// object list through bnext/bprev; sprev and bprev hold the address of the
// pointer that points at the object, so that unlinking needs no search.
//
// Which bits are dropped before a product and which comparisons are strict
// decide every hit and miss of the simulation, so the arithmetic here is
// exactly that of the recorded demos; do not "improve" it.

#include "p_maputl.h"

#include <climits>

#include "g_compat.h"
#include "g_state.h"
#include "m_bbox.h"
#include "p_blockmap.h"
#include "p_heights.h"
#include <cstdint>
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"
#include "p_overflow.h"
#include "p_setup.h"
#include "d_items.h"
#include "r_sky.h"
#include "r_main.h"
#include "z_zone.h"

intercept_t *intercepts, *intercept_p;
static size_t num_intercepts;  // capacity
divline_t trace;

fixed_t opentop, openbottom, openrange, lowfloor;
sector_t *openfrontsector, *openbacksector;

vboolean P_Comperr(int which)
{
  return default_comperr[which] && !demorecording && !demoplayback && !democontinue && !netgame;
}

fixed_t P_AproxDistance(fixed_t dx, fixed_t dy)
{
  dx = D_abs(dx);
  dy = D_abs(dy);
  if (dx < dy)
    return dx + dy - (dx >> 1);
  return dx + dy - (dy >> 1);
}

int P_PointOnLineSide(fixed_t x, fixed_t y, const line_t *line)
{
  if (!line->dx)
    return x <= line->v1->x ? line->dy > 0 : line->dy < 0;
  if (!line->dy)
    return y <= line->v1->y ? line->dx < 0 : line->dx > 0;
  return FixedMul(y - line->v1->y, line->dx >> FRACBITS) >=
         FixedMul(line->dy >> FRACBITS, x - line->v1->x);
}

int P_BoxOnLineSide(const fixed_t *tmbox, const line_t *ld)
{
  int p;
  switch (ld->slopetype) {
  default:
  case ST_HORIZONTAL:
    p = tmbox[BOXTOP] > ld->v1->y;
    return (tmbox[BOXBOTTOM] > ld->v1->y) == p ? p ^ (ld->dx < 0) : -1;
  case ST_VERTICAL:
    p = tmbox[BOXRIGHT] < ld->v1->x;
    return (tmbox[BOXLEFT] < ld->v1->x) == p ? p ^ (ld->dy < 0) : -1;
  case ST_POSITIVE:
    p = P_PointOnLineSide(tmbox[BOXLEFT], tmbox[BOXTOP], ld);
    return P_PointOnLineSide(tmbox[BOXRIGHT], tmbox[BOXBOTTOM], ld) == p ? p : -1;
  case ST_NEGATIVE:
    p = P_PointOnLineSide(tmbox[BOXRIGHT], tmbox[BOXTOP], ld);
    return P_PointOnLineSide(tmbox[BOXLEFT], tmbox[BOXBOTTOM], ld) == p ? p : -1;
  }
}

int P_PointOnDivlineSide(fixed_t x, fixed_t y, const divline_t *line)
{
  if (!line->dx)
    return x <= line->x ? line->dy > 0 : line->dy < 0;
  if (!line->dy)
    return y <= line->y ? line->dx < 0 : line->dx > 0;
  x -= line->x;
  y -= line->y;
  // Opposite signs decide without a product.
  if ((line->dy ^ line->dx ^ x ^ y) < 0)
    return (line->dy ^ x) < 0;
  return FixedMul(y >> 8, line->dx >> 8) >= FixedMul(line->dy >> 8, x >> 8);
}

void P_MakeDivline(const line_t *li, divline_t *dl)
{
  dl->x = li->v1->x;
  dl->y = li->v1->y;
  dl->dx = li->dx;
  dl->dy = li->dy;
}

// The older engines' crossing fraction: operands shed 8 bits before the
// products, so long lines lose precision.
fixed_t P_InterceptVector2(const divline_t *v2, const divline_t *v1)
{
  fixed_t den = FixedMul(v1->dy >> 8, v2->dx) - FixedMul(v1->dx >> 8, v2->dy);
  if (!den)
    return 0;
  return FixedDiv(FixedMul((v1->x - v2->x) >> 8, v1->dy) + FixedMul((v2->y - v1->y) >> 8, v1->dx),
                  den);
}

fixed_t P_InterceptVector(const divline_t *v2, const divline_t *v1)
{
  if (compatibility_level <= turvel_3_compatibility)
    return P_InterceptVector2(v2, v1);

  // Wrapping 64-bit arithmetic (the build wraps signed overflow).
  int64_t den = ((int64_t)v1->dy * v2->dx - (int64_t)v1->dx * v2->dy) >> FRACBITS;
  if (!den)
    return 0;
  int64_t num = (int64_t)(fixed_t)(v1->x - v2->x) * v1->dy - (int64_t)(fixed_t)(v1->y - v2->y) * v1->dx;
  // The one quotient that traps in two's complement; its wrapped value is the
  // same numerator.
  if (den == -1)
    return (fixed_t)(uint32_t)(0 - (uint64_t)num);
  return (fixed_t)(uint32_t)(uint64_t)(num / den);
}

void P_LineOpening(const line_t *linedef)
{
  // A one-sided line leaves the rest of the opening as the previous call set
  // it; the overflow emulation of long traces reads those stale values.
  if (linedef->sidenum[1] == 0xFFFF || !linedef->backsector) {
    openrange = 0;
    return;
  }
  openfrontsector = linedef->frontsector;
  openbacksector = linedef->backsector;
  opentop = openfrontsector->ceilingheight < openbacksector->ceilingheight
                ? openfrontsector->ceilingheight
                : openbacksector->ceilingheight;
  if (openfrontsector->floorheight > openbacksector->floorheight) {
    openbottom = openfrontsector->floorheight;
    lowfloor = openbacksector->floorheight;
  } else {
    openbottom = openbacksector->floorheight;
    lowfloor = openfrontsector->floorheight;
  }
  openrange = opentop - openbottom;
}

void P_UnsetThingPosition(mobj_t *thing)
{
  if (!(thing->flags & MF_NOSECTOR)) {
    mobj_t **sprev = thing->sprev;
    mobj_t *snext = thing->snext;
    if ((*sprev = snext))
      snext->sprev = sprev;
    // The surviving nodes are reused when the object is linked again.
    sector_list = thing->touching_sectorlist;
    thing->touching_sectorlist = NULL;
  }
  if (!(thing->flags & MF_NOBLOCKMAP)) {
    mobj_t **bprev = thing->bprev;
    mobj_t *bnext = thing->bnext;
    if (bprev && (*bprev = bnext))
      bnext->bprev = bprev;
  }
}

void P_SetThingPosition(mobj_t *thing)
{
  subsector_t *ss = thing->subsector = R_PointInSubsector(thing->x, thing->y);

  if (!(thing->flags & MF_NOSECTOR)) {
    mobj_t **link = &ss->sector->thinglist;
    mobj_t *snext = *link;
    if ((thing->snext = snext))
      snext->sprev = &thing->snext;
    thing->sprev = link;
    *link = thing;

    P_CreateSecNodeList(thing, thing->x, thing->y);
    thing->touching_sectorlist = sector_list;
    sector_list = NULL;
  }

  if (!(thing->flags & MF_NOBLOCKMAP)) {
    int blockx = P_GetSafeBlockX(thing->x - bmaporgx);
    int blocky = P_GetSafeBlockY(thing->y - bmaporgy);
    if (blockx >= 0 && blockx < bmapwidth && blocky >= 0 && blocky < bmapheight) {
      mobj_t **link = &blocklinks[blocky * bmapwidth + blockx];
      mobj_t *bnext = *link;
      if ((thing->bnext = bnext))
        bnext->bprev = &thing->bnext;
      thing->bprev = link;
      *link = thing;
    } else {
      // In no block: nothing that searches the blockmap ever meets it.
      thing->bnext = NULL;
      thing->bprev = NULL;
    }
  }
}

// A map wider than the block offsets can express has negative block numbers;
// the tolerance of oversized blockmaps folds them back into 0..511, outside
// demos and network games only.
static inline int P_SafeBlock(int coord, int neg)
{
  int b = coord >> MAPBLOCKSHIFT;
  if (default_comperr[comperr_blockmap] && !demorecording && !demoplayback && !democontinue &&
      !netgame && b <= neg)
    return b & 0x1ff;
  return b;
}

int P_GetSafeBlockX(int coord) { return P_SafeBlock(coord, blockmapxneg); }
int P_GetSafeBlockY(int coord) { return P_SafeBlock(coord, blockmapyneg); }

vboolean P_BlockLinesIterator(int x, int y, vboolean func(line_t *))
{
  int cell = P_BlockIndex(x, y);
  if (cell < 0)
    return vtrue;
  const int *list = blockmaplump + blockmap[cell];
  // Every list starts with line 0 by convention; the first engine walked it
  // as a line, the later ones skip it. A list that holds only its end mark
  // stays empty: skipping that mark would walk the next cell's list.
  if (compatibility_level >= zell_compatibility_compatibility && *list != -1)
    list++;
  for (; *list != -1; list++) {
    // Loading replaces a blockmap that fails verification, so an index out
    // of range cannot come from the map; it still ends the list.
    if ((unsigned)*list >= (unsigned)numlines)
      break;
    line_t *ld = &lines[*list];
    if (ld->validcount == validcount)
      continue;
    ld->validcount = validcount;
    if (!func(ld))
      return vfalse;
  }
  return vtrue;
}

vboolean P_BlockThingsIterator(int x, int y, vboolean func(mobj_t *))
{
  int cell = P_BlockIndex(x, y);
  if (cell < 0)
    return vtrue;
  for (mobj_t *mobj = blocklinks[cell]; mobj; mobj = mobj->bnext)
    if (!func(mobj))
      return vfalse;
  return vtrue;
}

void check_intercept(void)
{
  size_t offset = intercept_p - intercepts;
  if (offset >= num_intercepts) {
    num_intercepts = num_intercepts ? num_intercepts * 2 : 128;
    intercepts = (intercept_t *)Z_Realloc(intercepts, sizeof(*intercepts) * num_intercepts,
                                          PU_STATIC, NULL);
    intercept_p = intercepts + offset;
  }
}

static void add_intercept(fixed_t frac, vboolean isaline, void *what)
{
  check_intercept();
  intercept_p->frac = frac;
  intercept_p->isaline = isaline;
  if (isaline)
    intercept_p->d.line = (line_t *)what;
  else
    intercept_p->d.thing = (mobj_t *)what;
  InterceptsOverrun((int)(intercept_p - intercepts), intercept_p);
  intercept_p++;
}

static vboolean PIT_AddLineIntercepts(line_t *ld)
{
  int s1, s2;
  // Short traces test their own ends against the line, long ones the line's
  // ends against the trace.
  if (trace.dx > FRACUNIT * 16 || trace.dy > FRACUNIT * 16 || trace.dx < -FRACUNIT * 16 ||
      trace.dy < -FRACUNIT * 16) {
    s1 = P_PointOnDivlineSide(ld->v1->x, ld->v1->y, &trace);
    s2 = P_PointOnDivlineSide(ld->v2->x, ld->v2->y, &trace);
  } else {
    s1 = P_PointOnLineSide(trace.x, trace.y, ld);
    s2 = P_PointOnLineSide(trace.x + trace.dx, trace.y + trace.dy, ld);
  }
  if (s1 == s2)
    return vtrue;

  divline_t dl;
  P_MakeDivline(ld, &dl);
  fixed_t frac = P_InterceptVector(&trace, &dl);
  if (frac < 0)
    return vtrue;  // behind the source
  add_intercept(frac, vtrue, ld);
  return vtrue;
}

static vboolean PIT_AddThingIntercepts(mobj_t *thing)
{
  fixed_t x1, y1, x2, y2;
  // The box diagonal that crosses the trace's direction.
  if ((trace.dx ^ trace.dy) > 0) {
    x1 = thing->x - thing->radius;
    y1 = thing->y + thing->radius;
    x2 = thing->x + thing->radius;
    y2 = thing->y - thing->radius;
  } else {
    x1 = thing->x - thing->radius;
    y1 = thing->y - thing->radius;
    x2 = thing->x + thing->radius;
    y2 = thing->y + thing->radius;
  }
  if (P_PointOnDivlineSide(x1, y1, &trace) == P_PointOnDivlineSide(x2, y2, &trace))
    return vtrue;

  divline_t dl = {x1, y1, x2 - x1, y2 - y1};
  fixed_t frac = P_InterceptVector(&trace, &dl);
  if (frac < 0)
    return vtrue;
  add_intercept(frac, vfalse, thing);
  return vtrue;
}

vboolean P_TraverseIntercepts(traverser_t func, fixed_t maxfrac)
{
  for (ptrdiff_t count = intercept_p - intercepts; count > 0; count--) {
    fixed_t dist = INT_MAX;
    intercept_t *in = NULL;
    for (intercept_t *scan = intercepts; scan < intercept_p; scan++)
      if (scan->frac < dist) {
        dist = scan->frac;
        in = scan;
      }
    if (dist > maxfrac || !in)
      return vtrue;  // nothing left before the end
    if (!func(in))
      return vfalse;
    in->frac = INT_MAX;
  }
  return vtrue;
}

void P_StartBlockWalk(blockwalk_t *w, int xt1, int yt1, int xt2, int yt2, fixed_t mapx1,
                      fixed_t mapy1, fixed_t dx, fixed_t dy)
{
  fixed_t partial;
  if (xt2 > xt1) {
    w->mapxstep = 1;
    partial = FRACUNIT - (mapx1 & (FRACUNIT - 1));
    w->ystep = FixedDiv(dy, D_abs(dx));
  } else if (xt2 < xt1) {
    w->mapxstep = -1;
    partial = mapx1 & (FRACUNIT - 1);
    w->ystep = FixedDiv(dy, D_abs(dx));
  } else {
    w->mapxstep = 0;
    partial = FRACUNIT;
    w->ystep = 256 * FRACUNIT;
  }
  w->yintercept = mapy1 + FixedMul(partial, w->ystep);

  if (yt2 > yt1) {
    w->mapystep = 1;
    partial = FRACUNIT - (mapy1 & (FRACUNIT - 1));
    w->xstep = FixedDiv(dx, D_abs(dy));
  } else if (yt2 < yt1) {
    w->mapystep = -1;
    partial = mapy1 & (FRACUNIT - 1);
    w->xstep = FixedDiv(dx, D_abs(dy));
  } else {
    w->mapystep = 0;
    partial = FRACUNIT;
    w->xstep = 256 * FRACUNIT;
  }
  w->xintercept = mapx1 + FixedMul(partial, w->xstep);

  w->mapx = xt1;
  w->mapy = yt1;
  w->endx = xt2;
  w->endy = yt2;
}

vboolean P_BlockWalkStep(blockwalk_t *w)
{
  if (w->mapx == w->endx && w->mapy == w->endy)
    return vfalse;
  if ((w->yintercept >> FRACBITS) == w->mapy) {
    w->yintercept += w->ystep;
    w->mapx += w->mapxstep;
  } else if ((w->xintercept >> FRACBITS) == w->mapx) {
    w->xintercept += w->xstep;
    w->mapy += w->mapystep;
  }
  return vtrue;
}

void P_StartTrace(fixed_t *x1, fixed_t *y1, fixed_t x2, fixed_t y2)
{
  validcount++;
  intercept_p = intercepts;

  // A start exactly on a cell boundary would be counted in both cells.
  if (!((*x1 - bmaporgx) & ((MAPBLOCKUNITS << FRACBITS) - 1)))
    *x1 += FRACUNIT;
  if (!((*y1 - bmaporgy) & ((MAPBLOCKUNITS << FRACBITS) - 1)))
    *y1 += FRACUNIT;

  trace.x = *x1;
  trace.y = *y1;
  trace.dx = x2 - *x1;
  trace.dy = y2 - *y1;
}

vboolean P_PathTraverse(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2, int flags,
                        traverser_t trav)
{
  P_StartTrace(&x1, &y1, x2, y2);

  int xt1, yt1, xt2, yt2;
  fixed_t mapx1, mapy1;
  if (P_Comperr(comperr_blockmap)) {
    int64_t bx1 = (int64_t)x1 - bmaporgx, by1 = (int64_t)y1 - bmaporgy;
    int64_t bx2 = (int64_t)x2 - bmaporgx, by2 = (int64_t)y2 - bmaporgy;
    xt1 = (int)(bx1 >> MAPBLOCKSHIFT);
    yt1 = (int)(by1 >> MAPBLOCKSHIFT);
    mapx1 = (fixed_t)(bx1 >> MAPBTOFRAC);
    mapy1 = (fixed_t)(by1 >> MAPBTOFRAC);
    xt2 = (int)(bx2 >> MAPBLOCKSHIFT);
    yt2 = (int)(by2 >> MAPBLOCKSHIFT);
    x1 -= bmaporgx;
    y1 -= bmaporgy;
    x2 -= bmaporgx;
    y2 -= bmaporgy;
  } else {
    x1 -= bmaporgx;
    y1 -= bmaporgy;
    xt1 = x1 >> MAPBLOCKSHIFT;
    yt1 = y1 >> MAPBLOCKSHIFT;
    mapx1 = x1 >> MAPBTOFRAC;
    mapy1 = y1 >> MAPBTOFRAC;
    x2 -= bmaporgx;
    y2 -= bmaporgy;
    xt2 = x2 >> MAPBLOCKSHIFT;
    yt2 = y2 >> MAPBLOCKSHIFT;
  }

  // Step through the cells; a trace longer than 64 cells is cut there.
  blockwalk_t walk;
  P_StartBlockWalk(&walk, xt1, yt1, xt2, yt2, mapx1, mapy1, x2 - x1, y2 - y1);
  for (int count = 0; count < 64; count++) {
    if ((flags & PT_ADDLINES) && !P_BlockLinesIterator(walk.mapx, walk.mapy, PIT_AddLineIntercepts))
      return vfalse;
    if ((flags & PT_ADDTHINGS) && !P_BlockThingsIterator(walk.mapx, walk.mapy, PIT_AddThingIntercepts))
      return vfalse;
    if (!P_BlockWalkStep(&walk))
      break;
  }
  return P_TraverseIntercepts(trav, FRACUNIT);
}
