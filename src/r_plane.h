// Visplanes: the floors and ceilings found by the BSP walk, each a plane of
// one height, picture, light and offset whose rows the walls mark column by
// column, drawn after the walk as sky columns or perspective flat spans.
#ifndef R_PLANE_H
#define R_PLANE_H

#include "m_fixed.h"
#include "vtypes.h"

#define MAXVISPLANES 128            // hash chains
#define PL_SKYFLAT 0x80000000u      // picnum: a sky taken from a line's upper texture
#define VISPLANE_UNUSED 0x7fff      // top[x] of a column the plane does not cover

typedef struct visplane {
  struct visplane *next;            // hash chain or free list
  int picnum, lightlevel, minx, maxx;
  fixed_t height;
  fixed_t xoffs, yoffs;
  // Rows per column. Both have a spare entry before column 0 and after the
  // last screen column, so that top[-1] and top[SCREENWIDTH] exist.
  unsigned short *top, *bottom;
} visplane_t;

// Per screen column: the last row covered from the top (-1 open) and the
// first covered from the bottom (viewheight open).
extern int *floorclip, *ceilingclip;
// Per view row and per view column, rebuilt with the view.
extern fixed_t *yslope, *distscale;

void R_InitPlanes(void);
void R_InitPlanesRes(void);
void R_InitVisplanesRes(void);
void R_ClearPlanes(void);
visplane_t *R_FindPlane(fixed_t height, int picnum, int lightlevel, fixed_t xoffs, fixed_t yoffs);
visplane_t *R_CheckPlane(visplane_t *pl, int start, int stop);
visplane_t *R_DupPlane(const visplane_t *pl, int start, int stop);
void R_DrawPlanes(void);

#endif
