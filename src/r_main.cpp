// Renderer entry points. Stand-ins until the renderer is built: nothing is
// interpolated or drawn, and the callers keep their order.

#include "r_main.h"

vboolean setsizeneeded;
int viewheight;
int centery;
vboolean use_zell_cm;
int frame_fixedcolormap;
vboolean r_have_internal_hires;

void R_StopInterpolationIfNeeded(thinker_t *) {}
void R_ActivateThinkerInterpolations(thinker_t *) {}
void R_ActivateSectorInterpolations(void) {}
void R_UpdateInterpolations(void) {}
void R_InterpolateView(player_t *) {}
void R_RestoreInterpolations(void) {}
void R_ResetViewInterpolation(void) {}
void R_ExecuteSetViewSize(void) { setsizeneeded = vfalse; }
void R_FillBackScreen(void) {}
void R_DrawViewBorder(void) {}
void R_ClearStats(void) {}
void R_ShowStats(void) {}
void R_RenderPlayerView(player_t *) {}
