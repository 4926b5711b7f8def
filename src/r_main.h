// Renderer entry points used by the simulation and the frame composer.
#ifndef R_MAIN_H
#define R_MAIN_H

#include "d_interim.h"
#include "p_tick.h"
#include "r_fps.h"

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
void R_RenderPlayerView(player_t *player);

#endif
