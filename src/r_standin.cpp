// Stand-ins for the OpenGL scene: the OpenGL calls draw nothing. Each goes
// when its module is built.

#include "r_standin.h"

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

int gl_seamless;
void glq_UpdateSplitData(sector_t *) {}
void glq_InitVertexData(void) {}
void glq_CleanVertexData(void) {}

int gl_drawskys = skytype_standard;
float gl_sprite_offset, gl_spriteclip_threshold_f;
