// The setting appliers of the menus.

#include "m_appliers.h"

#include "d_main.h"
#include "g_demo.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "r_data.h"
#include "v_video.h"

void M_Trans(void)
{
  general_translucency = default_translucency;
  // Switched off the map stays as it is; on, it follows the percentage.
  if (general_translucency)
    R_InitTranMap(0);
}

void M_ChangeFullScreen(void)
{
  V_ToggleFullscreen();
}

void M_ChangeVideoMode(void)
{
  V_ChangeScreenResolution();
}

void M_ChangeUseGLSurface(void)
{
  V_ChangeScreenResolution();
}

void M_ChangeDemoSmoothTurns(void)
{
  R_SmoothPlaying_Reset(NULL);
}

void M_ChangeTextureParams(void)
{
  if (V_GetMode() != VID_MODEGL)
    return;
  glq_InitTextureParams();
  glq_FlushTextures();
}
