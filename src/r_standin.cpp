// Stand-ins for the second drawing thread and the OpenGL scene: jobs are
// drawn on the spot and the OpenGL calls draw nothing. Each goes when its
// module is built.

#include "r_standin.h"

void SMP_ColFunc(draw_column_vars_t *vars)
{
  vars->colfunc(vars);
}

void SMP_SpanFunc(draw_span_vars_t *vars)
{
  R_DrawSpan(vars);
}

void SMP_WakeRenderer(void) {}
void SMP_FrontEndSleep(void) {}

int gl_use_stencil;
float render_fovy = 64.0f;
float render_ratio = 1.6f;
float gl_shadows_maxradius = 64.0f;
void glq_InitDrawScene(void) {}
void glq_StartDrawScene(void) {}
void glq_DrawScene(player_t *) {}
void glq_EndDrawScene(void) {}
angle_t glq_FrustumAngle(void)
{
  return ANG90;
}
void glq_FrustrumSetup(void) {}
void glq_clipper_Clear(void) {}
void glq_clipper_SafeAddClipRangeRealAngles(angle_t, angle_t) {}
int glq_clipper_SafeCheckRange(angle_t, angle_t)
{
  return 1;
}
void glq_clipper_SafeAddClipRange(angle_t, angle_t) {}
void glq_AddWall(seg_t *) {}
void glq_AddPlane(int, struct visplane *, struct visplane *) {}
sector_t *GetBestFake(sector_t *, int, int)
{
  return nullptr;
}
void glq_ProjectSprite(mobj_t *) {}
void glq_DrawWeapon(int, struct vissprite_s *, int) {}

int gl_seamless;
void glq_UpdateSplitData(sector_t *) {}
