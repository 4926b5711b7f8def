// Light and fog modes.
//
// Sections: the modes; tables; light levels; fog densities; fog and colour
// in GL.
//
// A mode costs nothing per call: choosing it installs its row's functions
// into the pointers the drawing calls. The tables are built at start-up and
// whenever fog is re-applied.

#include "gl_light.h"

#include <algorithm>
#include <cmath>

#include "d_player.h"
#include "g_state.h"
#include "gl_api.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_shader.h"
#include "gl_texture.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "r_main.h"
#include "r_sky.h"
#include "v_palette.h"
#include "v_video.h"

// Turns a sector's light level into a brightness and a fog density and passes both to GL.
// M_ChangeLightMode chooses a row of glq_light, whose functions read tables that
// glq_InitLightTable and M_ChangeAllowFog must have filled first. A caller takes its values
// through the installed pointers, then hands them to glq_SetFog and glq_StaticLightAlpha. Fog
// state is cached in gl_fogenabled and gl_CurrentFogDensity, so code that switches GL fog directly
// would leave them stale.
const char *gl_lightmodes[] = {"krobel", "hobrik", "fog based", "shaders", NULL};

// Indexed by gl_lightmode_t, so the rows must keep the order of that enum and of gl_lightmodes.
// The last two rows take another mode's function for 2-D drawing, because their own brightness
// leaves the darkening to fog or to the shader.
const GLLight glq_light[gl_lightmode_last] = {
  {0, 16, glq_InitLightTable_krobel, glq_CalcLightLevel_krobel, glq_CalcLightLevel_krobel,
   glq_CalcFogDensity_krobel},
  {1, 8, glq_InitLightTable_hobrik, glq_CalcLightLevel_hobrik, glq_CalcLightLevel_hobrik,
   glq_CalcFogDensity_hobrik},
  {1, 8, glq_InitLightTable_fogbased, glq_CalcLightLevel_fogbased, glq_CalcLightLevel_hobrik,
   glq_CalcFogDensity_fogbased},
  {1, 16, glq_InitLightTable_krobel, glq_CalcLightLevel_shaders, glq_CalcLightLevel_krobel,
   glq_CalcFogDensity_krobel},
};

int gl_lightmode;
int gl_rellight = 16;
glq_CalcLightLevel_f glq_CalcLightLevel = glq_CalcLightLevel_krobel;
glq_CalcLightLevel_f glq_Calc2DLightLevel = glq_CalcLightLevel_krobel;
glq_CalcFogDensity_f glq_CalcFogDensity = glq_CalcFogDensity_krobel;

float lighttable_krobel[5][256];
float lighttable_hobrik[256];
float lighttable_fogbased[256];
float distfogtable[3][256];

int gl_fogenabled;
float gl_CurrentFogDensity = -1.0f;
int gl_distfog = 70;

//
// The modes
//

void M_ChangeLightMode(void)
{
  int mode = gl_lightmode_default;
  if (mode < 0 || mode >= gl_lightmode_last)
    mode = gl_lightmode_krobel;
  // Tested before glsl_Init, so that compatibility mode does not start the shaders. The fallbacks
  // change the local mode and leave the saved gl_lightmode_default as it was.
  if (gl_compatibility && (mode == gl_lightmode_fogbased || mode == gl_lightmode_shaders)) {
    lprintf(LO_INFO, "M_ChangeLightMode: '%s' sector light mode is not allowed in gl_compatibility mode\n",
            gl_lightmodes[mode]);
    mode = gl_lightmode_krobel;
  }
  if (mode == gl_lightmode_shaders && !glsl_Init())
    mode = gl_lightmode_krobel;

  const GLLight *row = &glq_light[mode];
  gl_lightmode = mode;
  gl_hardware_gamma = row->use_hwgamma;
  gl_rellight = row->rellight;
  glq_CalcLightLevel = row->GetLight;
  glq_Calc2DLightLevel = row->Get2DLight;
  glq_CalcFogDensity = row->GetFog;

  if (gl_hardware_gamma) {
    glq_SetGammaRamp(useglgamma);
  } else {
    // Without the ramp the software gamma is baked into the textures.
    glq_SetGammaRamp(-1);
    glq_FlushTextures();
  }
}

//
// Tables
//

void glq_InitLightTable_krobel(void)
{
  static const double k[5] = {-0.2, -2, -4, -6, -8};
  for (int g = 0; g < 5; g++)
    for (int i = 0; i < 256; i++) {
      // Cubing x holds dark levels down, and a more negative k lifts the middle; the divisor pins
      // level 255 at 1.0. Level 128 gives about 0.14 in row 0 and 0.64 in row 4.
      const double x = i / 255.0;
      lighttable_krobel[g][i] = (float)((1 - exp(k[g] * x * x * x)) / (1 - exp(k[g])));
    }
}

void glq_InitLightTable_hobrik(void)
{
  for (int i = 0; i < 256; i++) {
    // Below 192 each step down costs 1.95 levels: 128 becomes 192 - 64 * 1.95 = 67.2, a brightness
    // of 0.26. From level 93 down the line is below zero, so the floor at gl_light_ambient matters
    // there.
    double l = i > 191 ? i : 192 - (192 - i) * 1.95;
    if (l < gl_light_ambient)
      l = gl_light_ambient;
    lighttable_hobrik[i] = (float)(l / 255.0);
  }
  lighttable_hobrik[0] = 0.0f;
}

// Full brightness below 192: the fog does the darkening.
void glq_InitLightTable_fogbased(void)
{
  for (int i = 0; i < 256; i++)
    lighttable_fogbased[i] = i < 192 ? 1.0f : (float)(i / 255.0);
}

void glq_InitLightTable(void)
{
  // Every mode's table is built here because M_ChangeLightMode does not call Init. Two rows share
  // the krobel builder, which just writes the same values twice.
  for (const GLLight &row : glq_light)
    row.Init();
}

static void InitFogTables(void)
{
  const int d = gl_distfog;
  for (int i = 0; i < 256; i++) {
    // Integer arithmetic up to level 127: with d at 70, level 0 gives 35 + 6 + 186 = 227 and level
    // 127 gives 42. Level 128 then drops to 7.0, and the line reaches 0 at 216.
    if (i <= 127)
      distfogtable[1][i] = (float)((d >> 1) + 6 + (128 - i) * d / 48);
    else if (i <= 215)
      distfogtable[1][i] = (float)((216 - i) / 88.0 * d / 10.0);
    else
      distfogtable[1][i] = 0.0f;

    if (i <= 128)
      distfogtable[2][i] = (float)std::min(65536.0 / pow(1.46, i / 8.0), 2048.0);
    else if (i <= 191)
      distfogtable[2][i] = (float)(8192.0 / pow(1.3, i / 8.0));
    else if (i <= 215)
      distfogtable[2][i] = (float)((216 - i) / 88.0 * d / 10.0);
    else
      distfogtable[2][i] = 0.0f;
  }
}

//
// Light levels
//

static int ClampLevel(int lightlevel)
{
  return std::clamp(lightlevel, 0, 255);
}

float glq_CalcLightLevel_krobel(int lightlevel)
{
  return lighttable_krobel[std::clamp(usegamma, 0, 4)][ClampLevel(lightlevel)];
}

float glq_CalcLightLevel_hobrik(int lightlevel)
{
  return lighttable_hobrik[ClampLevel(lightlevel)];
}

float glq_CalcLightLevel_fogbased(int lightlevel)
{
  // A fixed colormap switches this mode's fog off, so the flat table would show no darkness; the
  // hobrik curve stands in.
  if (players[displayplayer].fixedcolormap)
    return glq_CalcLightLevel_hobrik(lightlevel);
  // The weapon's flash lights everything.
  if (extralight)
    return lighttable_fogbased[255];
  return lighttable_fogbased[ClampLevel(lightlevel)];
}

// The shader does the rest.
float glq_CalcLightLevel_shaders(int lightlevel)
{
  return (float)ClampLevel(lightlevel) / 255.0f;
}

//
// Fog densities
//

float glq_CalcFogDensity_krobel(sector_t *, int, GLDrawItemType)
{
  return 0.0f;
}

float glq_CalcFogDensity_hobrik(sector_t *sector, int lightlevel, GLDrawItemType)
{
  if (!gl_use_fog)
    return 0.0f;
  if (sector && (sector->ceilingpic == skyflatnum || sector->floorpic == skyflatnum))
    return 0.0f;
  return distfogtable[1][ClampLevel(lightlevel)];
}

// Not switched by gl_use_fog: this mode's darkness is its fog.
float glq_CalcFogDensity_fogbased(sector_t *, int lightlevel, GLDrawItemType type)
{
  if (players[displayplayer].fixedcolormap)
    return 0.0f;
  float d = distfogtable[2][ClampLevel(lightlevel)];
  if (extralight == 1)
    d -= d / 3;
  else if (extralight >= 2)
    d -= d / 2;
  // Doubling follows the flash reduction: level 128 with extralight 1 goes from about 154 to 103,
  // and a floor then gets 205.
  if (type == GLDIT_CEILING || type == GLDIT_FLOOR || type == GLDIT_FWALL)
    d *= 2;
  return d;
}

//
// Fog and colour in GL
//

void M_ChangeAllowFog(void)
{
  const GLfloat colour[4] = {((gl_fog_color >> 16) & 0xFF) / 255.0f, ((gl_fog_color >> 8) & 0xFF) / 255.0f,
                             (gl_fog_color & 0xFF) / 255.0f, 0.0f};
  glapi.Fogi(GL_FOG_MODE, GL_EXP);
  glapi.Fogfv(GL_FOG_COLOR, colour);
  glapi.Hint(GL_FOG_HINT, GL_NICEST);
  // The caches may describe an earlier context. Switching on and then off ends with a real
  // glDisable whichever value gl_fogenabled held, and -1 makes the next fogged item send its
  // density.
  gl_CurrentFogDensity = -1.0f;
  gl_EnableFog(1);
  gl_EnableFog(0);
  InitFogTables();
}

void gl_EnableFog(int on)
{
  on = on != 0;
  if (on == gl_fogenabled)
    return;
  if (on)
    glapi.Enable(GL_FOG);
  else
    glapi.Disable(GL_FOG);
  gl_fogenabled = on;
}

void glq_SetFog(float fogdensity)
{
  if (fogdensity == 0.0f) {
    gl_EnableFog(0);
    gl_CurrentFogDensity = -1.0f;
    return;
  }
  gl_EnableFog(1);
  if (fogdensity != gl_CurrentFogDensity) {
    glapi.Fogf(GL_FOG_DENSITY, fogdensity / 512.0f);
    gl_CurrentFogDensity = fogdensity;
  }
}

void glq_StaticLightAlpha(float light, float alpha)
{
  const bool fixed = players[displayplayer].fixedcolormap != 0;
  if (!fixed) {
    // In the shader mode the light travels through glsl_SetLightLevel below; a dimmed colour as
    // well could apply it twice.
    const float c = gl_lightmode == gl_lightmode_shaders ? 1.0f : light;
    glapi.Color4f(c, c, c, alpha);
  } else if (invul_method & INVUL_GREY) {
    // The combiner forms the grey value from these weights.
    glapi.Color4f(0.3f, 0.59f, 0.11f, alpha);
  } else {
    glapi.Color4f(1.0f, 1.0f, 1.0f, alpha);
  }
  if (gl_lightmode == gl_lightmode_shaders)
    glsl_SetLightLevel(fixed ? 1.0f : light);
}
