// OpenGL missing textures: the gaps that two-sided lines leave without an
// upper or lower texture show the neighbouring sector's plane, either by
// fake-plane groups chosen during the BSP walk (no stencil buffer) or by
// flooded planes filled through the stencil buffer by the wall code.
#ifndef GL_FLOOD_H
#define GL_FLOOD_H

#include "gl_2d.h"
#include "r_defs.h"

struct GLWall;

// Sector flags: every line of the sector is two-sided and neither side of
// any has an upper (lower) texture.
#define NO_TOPTEXTURES 1
#define NO_BOTTOMTEXTURES 2

// A textured sector with the untextured sectors reachable from it through
// untextured sectors; only the textured ones are in `list`.
typedef struct {
  int count;        // members in list
  int validcount;   // of the last choice of the best sector
  int ceiling;      // 0 a floor group, 1 a ceiling group
  sector_t *sector;  // the best, NULL none
  sector_t **list;
} fakegroup_t;

extern fakegroup_t *fakeplanes;
extern int numfakeplanes;

// Rebuilds the groups of the current level (nothing with the stencil on).
void glq_PreprocessFakeSectors(void);
// Sets every sector's flags to its NO_TOPTEXTURES and NO_BOTTOMTEXTURES.
void glq_PrepareSectorSpecialEffects(void);
// Adds the sector and the flagged sectors reachable from it to the group.
void glq_PreprocessFakeSector(int ceiling, sector_t *sector, int groupid);
// The sector whose floor (ceiling 0) or ceiling (1) is shown for `sector`,
// or NULL; the group's best is chosen once per `validcount`.
sector_t *GetBestFake(sector_t *sector, int ceiling, int validcount);

// The steps of drawing a flooded-plane wall, in this order, the plane's
// strip drawn by the caller between the third and the fourth.
void glq_SetupFloodStencil(struct GLWall *wall);
void glq_SetupFloodedPlaneCoords(struct GLWall *wall, gl_strip_coords_t *c);
void glq_SetupFloodedPlaneLight(struct GLWall *wall);
void glq_ClearFloodStencil(struct GLWall *wall);

#endif
