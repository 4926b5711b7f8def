// Renderer entry points used by the simulation and the frame composer, and
// the geometry routines that both renderers and the play simulation share.
#ifndef R_MAIN_H
#define R_MAIN_H

#include "d_interim.h"
#include "p_tick.h"
#include "r_defs.h"
#include "r_fps.h"
#include "tables.h"

extern vboolean setsizeneeded;
extern int viewheight;
extern int centery;  // the view's centre row, moved by the pitch
extern vboolean use_zell_cm;
extern int frame_fixedcolormap;
// Whether the lump directory holds internal high-resolution textures (a
// non-empty HI_START..HI_END block); set by W_Init each time it builds.
extern vboolean r_have_internal_hires;

void R_StopInterpolationIfNeeded(thinker_t *th);
void R_ActivateThinkerInterpolations(thinker_t *th);
void R_ActivateSectorInterpolations(void);
void R_UpdateInterpolations(void);
void R_InterpolateView(player_t *player);
void R_RestoreInterpolations(void);
void R_ResetViewInterpolation(void);
void R_ExecuteSetViewSize(void);
void R_FillBackScreen(void);
void R_DrawViewBorder(void);
void R_ClearStats(void);
void R_ShowStats(void);
// The renderer's one-time set-up. Only its tables are read so far.
void R_Init(void);
void R_RenderPlayerView(player_t *player);

// Geometry. These are pure and bit-exact: object linking, sight and every
// facing angle of the simulation depend on their exact results.
// The direction from (x1, y1) to (x2, y2); 0 when the points are equal.
angle_t R_PointToAngle2(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2);
// 0 when the point is in front of the node's partition, 1 behind it.
int R_PointOnSide(fixed_t x, fixed_t y, const node_t *node);
// The subsector holding the point: the first one on a map without nodes.
subsector_t *R_PointInSubsector(fixed_t x, fixed_t y);

#endif
