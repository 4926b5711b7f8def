// Wall segments: the projection of one visible run of a seg's columns, its
// upper, middle and lower textures, the floor and ceiling rows it uncovers,
// and the record that sprite clipping and masked textures use later.
#ifndef R_SEGS_H
#define R_SEGS_H

#include "m_fixed.h"
#include "r_defs.h"
#include "r_draw.h"
#include "tables.h"

// drawseg_t.silhouette
#define SIL_NONE 0
#define SIL_BOTTOM 1
#define SIL_TOP 2
#define SIL_BOTH 3

// The masked column of a drawseg that is already drawn.
#define MASKEDCOL_DRAWN 0x7fffffff

// One stored wall range. The clip arrays point so that indexing them by
// screen column (x1..x2) reads the range's own entries.
typedef struct drawseg_s {
  seg_t *curline;
  short x1, x2;                     // first and last screen column, inclusive
  fixed_t scale1, scale2, scalestep;
  int silhouette;                   // SIL_ bits: which edges clip sprites behind it
  fixed_t bsilheight;               // sprites with the foot below this are clipped
  fixed_t tsilheight;               // sprites with the head above this are clipped
  fixed_t rw_offset, rw_distance;   // the texture mapping, for the masked pass
  angle_t rw_centerangle;
  int *sprtopclip, *sprbottomclip, *maskedtexturecol;
} drawseg_t;

// The pool the clip arrays of a frame are cut from.
extern int *openings;
extern int *lastopening;
extern size_t maxopenings;

void R_StoreWallRange(int start, int stop);
void R_RenderMaskedSegRange(drawseg_t *ds, int x1, int x2);
// The scale-light row of a light level (48 colormap pointers).
const lighttable_t **GetLightTable(int lightlevel);
// The scale-light column of a projection scale, 0..47; computed so that no
// scale of any resolution can overflow.
int R_ScaleLightIndex(fixed_t scale);
fixed_t R_PointToDist(fixed_t x, fixed_t y);

#endif
