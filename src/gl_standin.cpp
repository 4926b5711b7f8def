// Stand-ins for the parts of the OpenGL renderer not built yet; see
// gl_standin.h.

#include "gl_standin.h"

#include "gl_api.h"
#include "gl_texture.h"
#include "m_configvars.h"

int gl_lightmode;
const char *gl_lightmodes[] = {"krobel", "hobrik", "fog based", "shaders", NULL};
void glq_InitLightTable(void) {}
void M_ChangeLightMode(void)
{
  gl_lightmode = gl_lightmode_default;
}
void M_ChangeAllowFog(void) {}
// Plain light, without the light modes' curves.
void glq_StaticLightAlpha(float light, float alpha)
{
  glapi.Color4f(light, light, light, alpha);
}

box_skybox_t *BoxSkybox_default;
void glq_InitSky(void) {}
// The definition's tokens are passed over one by one by the caller.
void glq_ParseSkybox(void) {}
box_skybox_t *R_GetBoxSkybox(int)
{
  return NULL;
}

int render_usedetail;
void glq_InitDetail(void) {}
void M_ChangeUseDetail(void) {}
void glq_ParseDetail(void) {}
void glq_SetTexDetail(GLTexture *) {}

unsigned int gl_has_hires;
vboolean glq_LoadHiresTex(GLTexture *, int)
{
  return vfalse;
}
void glq_InitHiRes(void) {}
void glq_HiRes_BuildTables(void) {}
void glq_PrecacheGUIPatches(void) {}
vboolean glq_ProgressStart(void)
{
  return vtrue;
}
void glq_ProgressUpdate(const char *, int, int) {}
void glq_ProgressEnd(void) {}

byte *glq_HQResize(GLTexture *, byte *buffer, int width, int height, int *out_width, int *out_height)
{
  if (out_width)
    *out_width = width;
  if (out_height)
    *out_height = height;
  return buffer;
}

void glq_InitShadows(void) {}
void glq_InitMapPics(void) {}

void glq_ResetDrawInfo(void) {}
void glq_CleanDisplayLists(void) {}

// Of the level preprocessing only its precache of the level's pictures.
vboolean gl_preprocessed;
void glq_PreprocessLevel(void)
{
  if (!gl_preprocessed)
    glq_Precache();
  glq_ResetTexturedAutomap();
  gl_preprocessed = vtrue;
}
void glq_ResetTexturedAutomap(void) {}
void glq_ProcessTexturedMap(void) {}

void glq_MapDrawSubsectors(struct player_s *, int, int, fixed_t, fixed_t, int, int, fixed_t) {}
void glq_DrawMapLines(void) {}
void glq_DrawNiceThings(int, int, int, int) {}

// No textures are captured: the melt's steps draw nothing and the frame
// shows the new picture when it ends.
void glq_wipe_StartScreen(void) {}
void glq_wipe_EndScreen(void) {}
void glq_wipe_doMelt(int, int *) {}
void glq_wipe_exitMelt(void) {}
