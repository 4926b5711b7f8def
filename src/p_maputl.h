// Map geometry queries and blockmap iteration: the primitives that collision,
// attacks, sight and monsters are built from (point and box sides of lines,
// line openings, distances), the linking of objects into their sector's thing
// list and their blockmap block, and the trace walker that hands the lines
// and things along a segment to a callback, nearest first.
#ifndef P_MAPUTL_H
#define P_MAPUTL_H

#include "m_fixed.h"
#include "p_blockmap.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

// A line as a start point and a delta.
typedef struct {
  fixed_t x, y;
  fixed_t dx, dy;
} divline_t;

// One crossing along a trace.
typedef struct intercept_s {
  fixed_t frac;  // along the trace, 0x10000 at its end
  vboolean isaline;
  union {
    mobj_t *thing;
    line_t *line;
  } d;
} intercept_t;

// Returns false to stop the traversal.
typedef vboolean (*traverser_t)(intercept_t *in);

#define MAPBTOFRAC (MAPBLOCKSHIFT - FRACBITS)

#define PT_ADDLINES 1
#define PT_ADDTHINGS 2

extern intercept_t *intercepts, *intercept_p;
extern divline_t trace;

// The opening of the last line given to P_LineOpening.
extern fixed_t opentop, openbottom, openrange, lowfloor;
extern sector_t *openfrontsector, *openbacksector;

// Whether a tolerance of faulty map data applies: only outside demos and
// network games.
vboolean P_Comperr(int which);

fixed_t P_AproxDistance(fixed_t dx, fixed_t dy);
int P_PointOnLineSide(fixed_t x, fixed_t y, const line_t *line);
int P_BoxOnLineSide(const fixed_t *tmbox, const line_t *ld);
int P_PointOnDivlineSide(fixed_t x, fixed_t y, const divline_t *line);
void P_MakeDivline(const line_t *li, divline_t *dl);
fixed_t P_InterceptVector2(const divline_t *v2, const divline_t *v1);
fixed_t P_InterceptVector(const divline_t *v2, const divline_t *v1);
void P_LineOpening(const line_t *linedef);

// Unlinks an object from its sector's thing list and its blockmap block.
void P_UnsetThingPosition(mobj_t *thing);
// Links an object into the sector and the block at its x, y.
void P_SetThingPosition(mobj_t *thing);

// The block column (row) of a coordinate relative to the blockmap origin.
int P_GetSafeBlockX(int coord);
int P_GetSafeBlockY(int coord);
vboolean P_BlockLinesIterator(int x, int y, vboolean func(line_t *));
vboolean P_BlockThingsIterator(int x, int y, vboolean func(mobj_t *));
vboolean P_PathTraverse(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2, int flags,
                        traverser_t trav);

// A new search stamp, no intercepts, and the trace from (x1, y1) to (x2, y2);
// a start on a block boundary moves one unit on, as it would count in two
// blocks.
void P_StartTrace(fixed_t *x1, fixed_t *y1, fixed_t x2, fixed_t y2);

// A segment's walk through the blocks, relative to the blockmap origin: each
// step moves one block along x or along y, as the segment crosses them.
typedef struct {
  int mapx, mapy;  // the block reached
  int endx, endy;  // the block of the segment's end
  int mapxstep, mapystep;
  fixed_t xstep, ystep;
  fixed_t xintercept, yintercept;
} blockwalk_t;

// From the start's block (xt1, yt1) toward the end's (xt2, yt2); mapx1 and
// mapy1 are the start in blocks (16.16), dx and dy the segment's delta.
void P_StartBlockWalk(blockwalk_t *w, int xt1, int yt1, int xt2, int yt2, fixed_t mapx1,
                      fixed_t mapy1, fixed_t dx, fixed_t dy);
// False at the end's block; else moves on to the next block.
vboolean P_BlockWalkStep(blockwalk_t *w);
vboolean P_TraverseIntercepts(traverser_t func, fixed_t maxfrac);
// Makes room for one more intercept at intercept_p: 128 entries, then
// doubling; never shrinks.
void check_intercept(void);

#endif
