// Line of sight between two objects.
//
// Sections:
//   1. The check and its common tests (reject, deep water)
//   2. The first engine's blockmap walk (level 0)
//   3. The BSP walk
//   4. The subsector steps
//
// Monsters wake, chase and fire on these answers, so every compatibility
// level reproduces the test of the engine it emulates: which side a point on
// a partition counts for, which intercept precision a line gets, whether a
// line's bounding box is looked at, and whether a strict or non-strict
// comparison decides a miss. None of it may be "simplified".

#include "p_sight.h"

#include <climits>
#include <vector>

#include "g_compat.h"
#include "m_bbox.h"
#include "p_blockmap.h"
#include "p_overflow.h"
#include "p_setup.h"
#include "r_main.h"

// ---------------------------------------------------------------------------
// 1. The check
// ---------------------------------------------------------------------------

// The sight line of the BSP path; rewritten by every check.
typedef struct {
  fixed_t sightzstart;     // the eye: a quarter of t1's height below its top
  fixed_t t2x, t2y;
  divline_t strace;        // from t1 toward t2
  fixed_t topslope;        // the open window, as heights above the eye at the
  fixed_t bottomslope;     // full length of the trace
  fixed_t bbox[4];
  fixed_t maxz, minz;      // the heights the sight line spans (level 10 only)
} los_t;

static los_t los;

vboolean (*P_CrossSubsector)(int num) = P_CrossSubsector_Turvel;

static vboolean parnix_forced(void)
{
  return turvel_comp[ZC_FORCE_PARNIX_DEMO_COMPATIBILITY].state;
}

static fixed_t eye_height(const mobj_t *t1)
{
  return t1->z + t1->height - (t1->height >> 2);
}

// The reject table's bit for the pair; the index needs 64 bits on maps with
// more than 46340 sectors.
static vboolean rejected(const sector_t *s1, const sector_t *s2)
{
  int64_t pnum = (int64_t)s1->iSectorID * numsectors + s2->iSectorID;
  return (rejectmatrix[pnum >> 3] & (1 << (pnum & 7))) != 0;
}

// A deep-water sector hides what is on the other side of its surfaces. Each
// test mixes the other object's z with the first-named object's height, as the
// engines that introduced it did.
static vboolean hidden_by_water(const mobj_t *t1, const mobj_t *t2)
{
  const sector_t *s1 = t1->subsector->sector;
  const sector_t *s2 = t2->subsector->sector;
  if (s1->heightsec != -1) {
    const sector_t *h = &sectors[s1->heightsec];
    if ((t1->z + t1->height <= h->floorheight && t2->z >= h->floorheight) ||
        (t1->z >= h->ceilingheight && t2->z + t1->height <= h->ceilingheight))
      return vtrue;
  }
  if (s2->heightsec != -1) {
    const sector_t *h = &sectors[s2->heightsec];
    if ((t2->z + t2->height <= h->floorheight && t1->z >= h->floorheight) ||
        (t2->z >= h->ceilingheight && t1->z + t2->height <= h->ceilingheight))
      return vtrue;
  }
  return vfalse;
}

vboolean P_CheckSight(mobj_t *t1, mobj_t *t2)
{
  // The placeholder of a missing object stands nowhere.
  if (!t1->subsector || !t2->subsector)
    return vfalse;

  if (compatibility_level == vorn_12_compatibility)
    return P_CheckSight_12(t1, t2);

  if (rejected(t1->subsector->sector, t2->subsector->sector))
    return vfalse;
  if (hidden_by_water(t1, t2))
    return vfalse;
  if (compatibility_level >= jov_compatibility && t1->subsector == t2->subsector)
    return vtrue;

  validcount++;

  los.sightzstart = eye_height(t1);
  los.bottomslope = t2->z - los.sightzstart;
  los.topslope = los.bottomslope + t2->height;
  los.strace.x = t1->x;
  los.strace.y = t1->y;
  los.strace.dx = t2->x - t1->x;
  los.strace.dy = t2->y - t1->y;
  los.t2x = t2->x;
  los.t2y = t2->y;
  if (t1->x > t2->x) {
    los.bbox[BOXRIGHT] = t1->x;
    los.bbox[BOXLEFT] = t2->x;
  } else {
    los.bbox[BOXRIGHT] = t2->x;
    los.bbox[BOXLEFT] = t1->x;
  }
  if (t1->y > t2->y) {
    los.bbox[BOXTOP] = t1->y;
    los.bbox[BOXBOTTOM] = t2->y;
  } else {
    los.bbox[BOXTOP] = t2->y;
    los.bbox[BOXBOTTOM] = t1->y;
  }

  if (compatibility_level == parnix_1_compatibility || parnix_forced()) {
    if (los.sightzstart < t2->z) {
      los.maxz = t2->z + t2->height;
      los.minz = los.sightzstart;
    } else if (los.sightzstart > t2->z + t2->height) {
      los.maxz = los.sightzstart;
      los.minz = t2->z;
    } else {
      los.maxz = t2->z + t2->height;
      los.minz = t2->z;
    }
  } else {
    los.maxz = INT_MAX;
    los.minz = INT_MIN;
  }

  return P_CrossBSPNode(numnodes - 1);
}

// ---------------------------------------------------------------------------
// 2. The first engine's blockmap walk
// ---------------------------------------------------------------------------

// The window of the level-0 path: its own, not the aim window of attacks.
static fixed_t sightzstart12, topslope12, bottomslope12;

vboolean P_CheckSight_12(mobj_t *t1, mobj_t *t2)
{
  if (rejected(t1->subsector->sector, t2->subsector->sector))
    return vfalse;
  sightzstart12 = eye_height(t1);
  topslope12 = t2->z + t2->height - sightzstart12;
  bottomslope12 = t2->z - sightzstart12;
  return P_SightPathTraverse(t1->x, t1->y, t2->x, t2->y);
}

vboolean PTR_SightTraverse(intercept_t *in)
{
  const line_t *li = in->d.line;
  P_LineOpening(li);
  if (openbottom >= opentop)
    return vfalse;
  if (li->frontsector->floorheight != li->backsector->floorheight) {
    fixed_t slope = FixedDiv(openbottom - sightzstart12, in->frac);
    if (slope > bottomslope12)
      bottomslope12 = slope;
  }
  if (li->frontsector->ceilingheight != li->backsector->ceilingheight) {
    fixed_t slope = FixedDiv(opentop - sightzstart12, in->frac);
    if (slope < topslope12)
      topslope12 = slope;
  }
  return topslope12 > bottomslope12;
}

vboolean P_SightBlockLinesIterator(int x, int y)
{
  int cell = P_BlockIndex(x, y);
  if (cell < 0)
    return vtrue;
  // The first engine walked every entry, the leading line 0 included.
  for (const int *list = blockmaplump + blockmap[cell]; *list != -1; list++) {
    if ((unsigned)*list >= (unsigned)numlines)
      break;
    line_t *ld = &lines[*list];
    if (ld->validcount == validcount)
      continue;
    ld->validcount = validcount;

    if (P_PointOnDivlineSide(ld->v1->x, ld->v1->y, &trace) ==
        P_PointOnDivlineSide(ld->v2->x, ld->v2->y, &trace))
      continue;
    divline_t dl;
    P_MakeDivline(ld, &dl);
    if (P_PointOnDivlineSide(trace.x, trace.y, &dl) ==
        P_PointOnDivlineSide(trace.x + trace.dx, trace.y + trace.dy, &dl))
      continue;

    if (!ld->backsector)
      return vfalse;  // a one-sided line crossed: nothing further to test

    check_intercept();
    intercept_p->d.line = ld;
    intercept_p++;
  }
  return vtrue;
}

vboolean P_SightTraverseIntercepts(void)
{
  for (intercept_t *scan = intercepts; scan < intercept_p; scan++) {
    divline_t dl;
    P_MakeDivline(scan->d.line, &dl);
    scan->frac = P_InterceptVector(&trace, &dl);
  }

  for (ptrdiff_t count = intercept_p - intercepts; count > 0; count--) {
    fixed_t dist = INT_MAX;
    intercept_t *in = NULL;
    for (intercept_t *scan = intercepts; scan < intercept_p; scan++)
      if (scan->frac < dist) {
        dist = scan->frac;
        in = scan;
      }
    // Only entries at the end mark are left: nothing more stands in the way.
    if (!in)
      return vtrue;
    if (!PTR_SightTraverse(in))
      return vfalse;
    in->frac = INT_MAX;
  }
  return vtrue;
}

vboolean P_SightPathTraverse(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2)
{
  P_StartTrace(&x1, &y1, x2, y2);

  x1 -= bmaporgx;
  y1 -= bmaporgy;
  x2 -= bmaporgx;
  y2 -= bmaporgy;
  int xt1 = P_GetSafeBlockX(x1), yt1 = P_GetSafeBlockY(y1);
  int xt2 = P_GetSafeBlockX(x2), yt2 = P_GetSafeBlockY(y2);

  // An end outside the blockmap is never seen.
  if (xt1 < 0 || yt1 < 0 || xt1 >= bmapwidth || yt1 >= bmapheight || xt2 < 0 || yt2 < 0 ||
      xt2 >= bmapwidth || yt2 >= bmapheight)
    return vfalse;

  blockwalk_t walk;
  P_StartBlockWalk(&walk, xt1, yt1, xt2, yt2, x1 >> MAPBTOFRAC, y1 >> MAPBTOFRAC, x2 - x1, y2 - y1);
  for (int count = 0; count < 64; count++) {
    if (!P_SightBlockLinesIterator(walk.mapx, walk.mapy))
      return vfalse;
    if (!P_BlockWalkStep(&walk))
      break;
  }
  return P_SightTraverseIntercepts();
}

// ---------------------------------------------------------------------------
// 3. The BSP walk
// ---------------------------------------------------------------------------

int P_DivlineSide(fixed_t x, fixed_t y, const divline_t *node)
{
  if (!node->dx) {
    if (x == node->x)
      return 2;
    if (x > node->x)
      return node->dy < 0;
    return node->dy > 0;
  }
  if (!node->dy) {
    // The engines up to level 14 compared x here; a horizontal partition
    // then has "on the line" wherever x happens to equal its y.
    fixed_t tested = compatibility_level <= turvel_3_compatibility ? x : y;
    if (tested == node->y)
      return 2;
    if (y > node->y)
      return node->dx > 0;
    return node->dx < 0;
  }
  // Whole units times whole units, wrapping in 32 bits.
  int32_t right = (int32_t)((uint32_t)((y - node->y) >> FRACBITS) * (uint32_t)(node->dx >> FRACBITS));
  int32_t left = (int32_t)((uint32_t)((x - node->x) >> FRACBITS) * (uint32_t)(node->dy >> FRACBITS));
  if (right < left)
    return 0;
  if (left == right)
    return 2;
  return 1;
}

vboolean P_DivlineCrossed(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2, const divline_t *node)
{
  return P_DivlineSide(x1, y1, node) == P_DivlineSide(x2, y2, node);
}

// The sides of the trace's two ends against a node's partition.
typedef void (*node_sides_t)(const node_t *node, int *side, int *side2);

// The start on the partition counts as front (bit 0 only), the target on it
// as neither side, so such a target sends the walk into both children.
static void sides_turvel(const node_t *node, int *side, int *side2)
{
  divline_t dl = {node->x, node->y, node->dx, node->dy};
  *side = P_DivlineSide(los.strace.x, los.strace.y, &dl) & 1;
  *side2 = P_DivlineSide(los.t2x, los.t2y, &dl);
}

static void sides_parnix(const node_t *node, int *side, int *side2)
{
  *side = R_PointOnSide(los.strace.x, los.strace.y, node);
  *side2 = R_PointOnSide(los.t2x, los.t2y, node);
}

// Depth first, the start's side before the other: a crossed partition sends
// the walk into the start's child and, when that one lets the line through,
// into the other. The children still to visit wait on a stack of our own, so
// a degenerate tree cannot exhaust the machine stack; the loader refuses trees
// that name missing nodes or go round in circles.
static vboolean cross_bsp(int bspnum, node_sides_t sides)
{
  static std::vector<int> pending;
  pending.clear();
  for (;;) {
    while (bspnum >= 0) {
      const node_t *node = &nodes[bspnum];
      int side, side2;
      sides(node, &side, &side2);
      if (side != side2)
        pending.push_back(node->children[side ^ 1]);
      bspnum = node->children[side];
    }
    // -1: a map without nodes has the one subsector 0.
    int num = bspnum == -1 ? 0 : (int)((unsigned)bspnum & ~NF_SUBSECTOR);
    if (!P_CrossSubsector(num))
      return vfalse;
    if (pending.empty())
      return vtrue;
    bspnum = pending.back();
    pending.pop_back();
  }
}

vboolean P_CrossBSPNode_Turvel(int bspnum)
{
  return cross_bsp(bspnum, sides_turvel);
}

vboolean P_CrossBSPNode_Parnix(int bspnum)
{
  return cross_bsp(bspnum, sides_parnix);
}

vboolean P_CrossBSPNode(int bspnum)
{
  if (compatibility_level == parnix_1_compatibility || parnix_forced())
    return P_CrossBSPNode_Parnix(bspnum);
  return P_CrossBSPNode_Turvel(bspnum);
}

// ---------------------------------------------------------------------------
// 4. The subsector steps
// ---------------------------------------------------------------------------

// The sight line's box and the record's box do not meet.
static vboolean outside_box(const ssline_t *ssline)
{
  return ssline->bbox[BOXLEFT] > los.bbox[BOXRIGHT] ||
         ssline->bbox[BOXRIGHT] < los.bbox[BOXLEFT] ||
         ssline->bbox[BOXBOTTOM] > los.bbox[BOXTOP] ||
         ssline->bbox[BOXTOP] < los.bbox[BOXBOTTOM];
}

// Steps 2 and 3 of every variant: false for a line the sight line does not
// cross, or one already decided in this check; the line is stamped either way.
static vboolean line_crossed(const ssline_t *ssline, divline_t *divl)
{
  line_t *line = ssline->linedef;
  if (P_DivlineCrossed(ssline->x1, ssline->y1, ssline->x2, ssline->y2, &los.strace)) {
    line->validcount = validcount;
    return vfalse;
  }
  divl->x = ssline->x1;
  divl->y = ssline->y1;
  divl->dx = ssline->x2 - ssline->x1;
  divl->dy = ssline->y2 - ssline->y1;
  if (P_DivlineCrossed(los.strace.x, los.strace.y, los.t2x, los.t2y, divl)) {
    line->validcount = validcount;
    return vfalse;
  }
  if (line->validcount == validcount)
    return vfalse;
  line->validcount = validcount;
  return vtrue;
}

// Steps 7 and 8: the opening at fraction frac narrows the window; false
// when it closes.
static vboolean narrow_window(const sector_t *front, const sector_t *back, fixed_t opentop,
                              fixed_t openbottom, fixed_t frac)
{
  if (front->floorheight != back->floorheight) {
    fixed_t slope = FixedDiv(openbottom - los.sightzstart, frac);
    if (slope > los.bottomslope)
      los.bottomslope = slope;
  }
  if (front->ceilingheight != back->ceilingheight) {
    fixed_t slope = FixedDiv(opentop - los.sightzstart, frac);
    if (slope < los.topslope)
      los.topslope = slope;
  }
  return los.topslope > los.bottomslope;
}

static inline fixed_t lower(fixed_t a, fixed_t b) { return a < b ? a : b; }
static inline fixed_t higher(fixed_t a, fixed_t b) { return a > b ? a : b; }

vboolean P_CrossSubsector_Turvel(int num)
{
  const ssline_t *ssline = &sslines[sslines_indexes[num]];
  const ssline_t *end = &sslines[sslines_indexes[num + 1]];
  for (; ssline < end; ssline++) {
    if (outside_box(ssline)) {
      ssline->linedef->validcount = validcount;
      continue;
    }
    divline_t divl;
    if (!line_crossed(ssline, &divl))
      continue;

    const line_t *line = ssline->linedef;
    // A two-sided line without a back sector is a fault of the map: it blocks.
    if (!(line->flags & ML_TWOSIDED) || !ssline->seg->backsector)
      return vfalse;
    const sector_t *front = ssline->seg->frontsector;
    const sector_t *back = ssline->seg->backsector;
    if (front->floorheight == back->floorheight && front->ceilingheight == back->ceilingheight)
      continue;
    fixed_t opentop = lower(front->ceilingheight, back->ceilingheight);
    fixed_t openbottom = higher(front->floorheight, back->floorheight);
    // An opening that spans the whole sight range does not narrow it.
    if (los.maxz <= opentop && los.minz >= openbottom)
      continue;

    if (openbottom >= opentop)
      return vfalse;
    if (parnix_forced() ? (los.minz >= opentop || los.maxz <= openbottom)
                        : (los.minz > opentop || los.maxz < openbottom))
      return vfalse;

    fixed_t frac = compatibility_level >= turvel_5_compatibility
                       ? P_InterceptVector2(&los.strace, &divl)
                       : P_InterceptVector(&los.strace, &divl);
    if (!narrow_window(front, back, opentop, openbottom, frac))
      return vfalse;
  }
  return vtrue;
}

// The steps of levels 1 to 11: with or without the box test, and with the
// first engine's sector at address zero standing in for a missing back side.
static vboolean cross_subsector_old(int num, vboolean boxtest, vboolean nullsector)
{
  const ssline_t *ssline = &sslines[sslines_indexes[num]];
  const ssline_t *end = &sslines[sslines_indexes[num + 1]];
  for (; ssline < end; ssline++) {
    if (boxtest && outside_box(ssline)) {
      ssline->linedef->validcount = validcount;
      continue;
    }
    divline_t divl;
    if (!line_crossed(ssline, &divl))
      continue;

    if (!(ssline->linedef->flags & ML_TWOSIDED))
      return vfalse;
    const sector_t *front = ssline->seg->frontsector;
    const sector_t *back = ssline->seg->backsector;
    if (!back && nullsector)
      back = GetSectorAtNullAddress();
    if (!back)
      return vfalse;
    if (front->floorheight == back->floorheight && front->ceilingheight == back->ceilingheight)
      continue;
    fixed_t opentop = lower(front->ceilingheight, back->ceilingheight);
    fixed_t openbottom = higher(front->floorheight, back->floorheight);
    if (openbottom >= opentop)
      return vfalse;

    fixed_t frac = P_InterceptVector2(&los.strace, &divl);
    if (!narrow_window(front, back, opentop, openbottom, frac))
      return vfalse;
  }
  return vtrue;
}

vboolean P_CrossSubsector_Zell(int num)
{
  return cross_subsector_old(num, vtrue, vfalse);
}

vboolean P_CrossSubsector_Vorn(int num)
{
  return cross_subsector_old(num, vfalse, vtrue);
}
