// Setting handlers: the appliers of changed settings, the view pitch limits,
// mouse acceleration, the game-speed step rule, the projection values of the
// field of view and the edge smoothing of RGBA textures.
//
// Sections: pitch and mouse; the appliers; the projection values; the step
// rule; edge smoothing.

#include "gl_sky.h"
#include "gl_sprite.h"
#include "m_settings.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "g_game.h"
#include "gl_texture.h"
#include "gl_vertex.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "r_main.h"
#include "r_sky.h"
#include "v_patch.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "i_capture.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "w_wad.h"
#include "vtypes.h"
#include "v_video.h"

float mouse_accelfactor = 1.0f;
angle_t viewpitch;

// A pitch limit of d degrees, one fine angle inside it: 45 degrees is
// 536870912 and 524288 is 1 << 19.
static constexpr int PitchUp(double d)
{
  return (int)(d / 45.0 * 536870912.0) - 524288;
}
static constexpr int PitchDown(double d)
{
  return 524288 - (int)(d / 45.0 * 536870912.0);
}

// The software limits of the default setting, so that a pitch is clamped
// sensibly even before the menus' start-up ran the applier.
int maxViewPitch = PitchUp(61), minViewPitch = PitchDown(36);

float render_fovratio, render_ratio = 1.6f, render_multiplier, render_fovy = 64.0f;
float screen_skybox_zplane, skyUpAngle, skyUpShift, skyscale;

int render_precise;

//
// Pitch and mouse
//

int GetMouseLook(void)
{
  return movement_mouselook;
}

vboolean HaveMouseLook(void)
{
  return viewpitch != 0;
}

void CheckPitch(angle_t *pitch)
{
  int p = (int)*pitch;
  if (p > maxViewPitch)
    p = maxViewPitch;
  if (p < minViewPitch)
    p = minViewPitch;
  *pitch = (angle_t)p & 0xFFFF0000u;
}

void MouseAccelChanging(void)
{
  mouse_accelfactor = (float)mouse_acceleration / 100.0f + 1.0f;
}

int AccelerateMouse(int val)
{
  if (!mouse_acceleration)
    return val;
  if (val < 0)
    return -AccelerateMouse(val == INT_MIN ? INT_MAX : -val);
  // A fast mouse with a steep curve leaves the int range; converting such a
  // double is undefined, so the result stops at the largest int.
  double a = pow((double)val, (double)mouse_accelfactor);
  return a >= (double)INT_MAX ? INT_MAX : (int)a;
}

void M_MouseMLook(int choice)
{
  M_Mouse(choice, &mouseSensitivity_mlook);
}

void M_MouseAccel(int choice)
{
  M_Mouse(choice, &mouse_acceleration);
  MouseAccelChanging();
}

//
// The appliers
//

void M_ChangeSpeed(void)
{
  G_SetSpeed();
}

void M_ChangeMouseLook(void)
{
  viewpitch = 0;
  R_InitSkyMap();
  if (gl_skymode != skytype_auto)
    gl_drawskys = gl_skymode;
  else
    gl_drawskys = GetMouseLook() ? skytype_skydome : skytype_standard;
}

// The setting is read where the mouse motion is turned into look.
void M_ChangeMouseInvert(void) {}

void M_ChangeMaxViewPitch(void)
{
  int up = movement_maxviewpitch, down = movement_maxviewpitch;
  // The software view cannot show more than this without distortion.
  if (V_GetMode() != VID_MODEGL) {
    if (up > 61)
      up = 61;
    if (down > 36)
      down = 36;
  }
  maxViewPitch = PitchUp(up);
  minViewPitch = PitchDown(down);
  viewpitch = 0;
}

void M_ChangeRenderPrecise(void)
{
  if (V_GetMode() == VID_MODEGL) {
    if (render_precise) {
      gl_seamless = 1;
      glq_InitVertexData();
    } else {
      gl_seamless = 0;
      glq_CleanVertexData();
    }
  } else {
    gl_seamless = 0;
  }
}

void M_ChangeScreenMultipleFactor(void)
{
  V_ChangeScreenResolution();
}

void M_ChangeInterlacedScanning(void)
{
  if (render_interlaced_scanning)
    interlaced_scanning_requires_clearing = 1;
}

// The setting is read when the window is made.
void M_ChangeMultiSample(void) {}

void M_ChangeAspectRatio(void)
{
  M_ChangeFOV();
  R_SetViewSize(screenblocks);
}

void M_ChangeStretch(void)
{
  render_stretch_hud = render_stretch_hud_default;
  R_SetViewSize(screenblocks);
}

void M_ChangeSpriteClip(void)
{
  gl_sprite_offset = gl_spriteclip == spriteclip_const ? (float)gl_sprite_offset_default * 0.01f : 0.0f;
  gl_spriteclip_threshold_f = (float)gl_spriteclip_threshold / 128.0f;
}

// The light maps of the classic renderer cannot tint high-resolution
// textures: with any in use the colormaps are off.
void ResolveColormapsHiresConflict(void)
{
  gl_zell_colormaps = !r_have_internal_hires && !gl_texture_external_hires;
}

void M_ChangeAllowZellColormaps(void)
{
  vboolean first = gl_zell_colormaps == -1;
  gl_zell_colormaps = gl_zell_colormaps_default;
  ResolveColormapsHiresConflict();
  if (!first) {
    glq_FlushTextures();
    glq_Precache();
  }
}

void M_ChangeTextureUseHires(void)
{
  ResolveColormapsHiresConflict();
  glq_FlushTextures();
  glq_Precache();
}

void M_ChangeTextureHQResize(void)
{
  glq_FlushTextures();
  glq_Precache();
}

//
// The projection values
//

// The 4:3-over-16:10 factor of the storage aspect, in the precision the
// projection has always been computed with.
static const long double RATIO_FACTOR = 1.2000003000000750001L;

static const double PI = 3.14159265358979323846;

void M_ChangeFOV(void)
{
  if (SCREENWIDTH > 0 && SCREENHEIGHT > 0)
    SetRatio(SCREENWIDTH, SCREENHEIGHT);

  int p = M_CheckParm("-aspect");
  int w = 0, h = 0;
  if (p && p + 1 < myargc && strlen(myargv[p + 1]) <= 21 &&
      sscanf(myargv[p + 1], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
    render_fovratio = (float)w / (float)h;
    render_ratio = (float)(render_fovratio * RATIO_FACTOR);
    render_multiplier = (float)(64.0L / render_fovratio / RATIO_FACTOR);
  } else {
    render_ratio = gl_ratio;
    render_multiplier = (float)ratio_multiplier;
    render_fovratio = tallscreen ? render_ratio : 1.6f;
  }

  render_fovy = (float)(2.0 * atan(tan(render_fov * PI / 180.0 / 2.0) / render_fovratio) * 180.0 / PI);

  int half = render_fov / 2;
  screen_skybox_zplane = (float)(160.0 / tan(half * PI / 180.0));
  skyscale = (float)(1.0 / tan(half * PI / 180.0));

  double f = render_fov * 1.6 / 90.0 - 0.2;
  double t = tan(render_fovy * PI / 180.0 / 2.0);
  // A very tall aspect would take asin out of its domain: straight up is
  // as far as the sky can tilt.
  double d = f - t < -1.0 ? -1.0 : f - t;
  skyUpAngle = d < 1.0 ? (float)(-asin(d) * 180.0 / PI) : -90.0f;
  skyUpShift = (float)t;
}

//
// The step rule
//

int StepwiseSum(int value, int direction, int step, int minval, int maxval, int defval)
{
  static int prev_value = 0;
  static int prev_direction = 0;

  if (!direction)
    return defval;
  int d = direction > 0 ? 1 : -1;
  int result;

  if (step) {
    if (prev_direction * d < 0)
      result = prev_value;
    else
      result = value + d * step;
  } else {
    int v = d > 0 ? value : value - 1;
    int m = 1;
    while (m <= v / 10)
      m *= 10;
    if (v < 5 * m && m > 1)
      m /= 2;
    int s = m * d;
    result = (value + s) / s * s;
  }

  if (result > maxval)
    result = maxval;
  if (result < minval)
    result = minval;

  if ((value < defval && result > defval) || (value > defval && result < defval))
    result = defval;

  if (result != value) {
    prev_value = value;
    prev_direction = d;
  }
  return result;
}

//
// Edge smoothing
//

vboolean SmoothEdges(byte *buffer, int w, int h)
{
  if (w <= 8 || h <= 8)
    return vfalse;

  vboolean result = buffer[3] == 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      byte *t = buffer + ((size_t)y * (size_t)w + (size_t)x) * 4;
      if (t[3] != 0)
        continue;
      // Above, left, right, below: the first opaque one gives its colour.
      const byte *from = NULL;
      if (y > 0 && t[-4 * (ptrdiff_t)w + 3] == 255)
        from = t - 4 * (ptrdiff_t)w;
      else if (x > 0 && t[-4 + 3] == 255)
        from = t - 4;
      else if (x < w - 1 && t[4 + 3] == 255)
        from = t + 4;
      else if (y < h - 1 && t[4 * (ptrdiff_t)w + 3] == 255)
        from = t + 4 * (ptrdiff_t)w;
      if (from) {
        memcpy(t, from, 3);
        result = vtrue;
      }
    }
  }
  return result;
}
