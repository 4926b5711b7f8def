// The BSP walk: front to back through the map's node tree, each seg facing
// the viewer clipped against the columns that solid walls already cover; and
// the substitution of a sector by its height-transfer control sector.
#ifndef R_BSP_H
#define R_BSP_H

#include "r_defs.h"
#include "r_plane.h"
#include "r_segs.h"
#include "vtypes.h"

// Walk state read by the wall and plane code.
extern seg_t *curline;
extern side_t *sidedef;
extern line_t *linedef;
extern sector_t *frontsector;
extern sector_t *backsector;
extern angle_t rw_angle1;
extern int currentsubsectornum;
extern visplane_t *floorplane;
extern visplane_t *ceilingplane;

// The wall ranges of the frame; the array grows, never shrinks.
extern drawseg_t *drawsegs;
extern drawseg_t *ds_p;
extern unsigned maxdrawsegs;

void R_ClearClipSegs(void);
void R_ClearDrawSegs(void);
// Makes room for one more wall range (ds_p keeps its index).
void R_GrowDrawSegs(void);
// A node number, or a subsector number with NF_SUBSECTOR.
void R_RenderBSPNode(int bspnum);
// The sector to draw: sec itself, or tempsec filled as its substitute. The
// light outputs may be null; back is non-zero for the back side of a line.
sector_t *R_FakeFlat(sector_t *sec, sector_t *tempsec, int *floorlightlevel, int *ceilinglightlevel,
                     int back);

#endif
