// Blob shadows.
//
// A shadow multiplies what lies under it by 1 - texel x light, drawn after
// the opaque and blended geometry with depth writes off, the scene shrunk a
// little toward the eye and the depth range moved in by `bias` so that the
// floor it lies on does not hide it.

#include "gl_shadow.h"

#include "SDL/i_image.h"
#include "d_player.h"
#include "g_level.h"
#include "g_state.h"
#include "gl_api.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_texture.h"
#include "i_timer.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "p_maputl.h"
#include "p_setup.h"
#include "r_fps.h"
#include "r_main.h"
#include "w_wad.h"
#include "z_zone.h"

// Darkens the floor under things in two steps, one while the scene is collected and one after it
// is drawn. glq_InitShadows copies the settings and loads one shared texture into simple_shadows.
// glq_ProcessThingShadow then tests a thing and queues position, radius and strength as a
// GLDIT_SHADOW item. glq_RenderShadows sets up blending and depth for the whole queue and has
// glq_DrawShadow draw each item. Until initialisation has set both enable and loaded, the queueing
// and rendering steps return at once.
simple_shadow_params_t simple_shadows = {0, 0, -1, 0, 0, 80, 1000, 0.5f, 0.0044f};

void glq_InitShadows(void)
{
  simple_shadow_params_t *s = &simple_shadows;
  s->enable = gl_shadows;
  s->loaded = 0;
  s->tex_id = -1;
  s->width = s->height = 0;
  s->max_radius = 80;
  s->max_dist = gl_shadows_maxdist;
  s->factor = (float)gl_shadows_factor / 256.0f;
  s->bias = 0.0044f;

  const int lump = W_CheckNumForName("GLSHADOW", ns_turvel);
  if (lump >= 0) {
    int w = 0, h = 0;
    const char *error = "";
    const void *data = W_LockLumpNum(lump);
    byte *rgb = I_DecodeImageRGB(data, W_LumpLength(lump), vtrue, &w, &h, &error);
    W_UnlockLumpNum(lump);
    if (rgb) {
      GLuint id = 0;
      glapi.GenTextures(1, &id);
      glapi.BindTexture(GL_TEXTURE_2D, id);
      // The rows are packed: an odd width neither skews nor reads past them.
      glapi.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // The decoded RGB rows are stored as luminance, for which GL keeps the red component of a
      // pixel, so the texture is grey whatever the picture's colours.
      glapi.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
      glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLEXT_CLAMP_TO_EDGE);
      glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLEXT_CLAMP_TO_EDGE);
      if (gl_ext_texture_filter_anisotropic)
        glapi.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            (GLfloat)(1 << (gl_texture_filter_anisotropic < 0   ? 0
                                            : gl_texture_filter_anisotropic > 4 ? 4
                                                                                : gl_texture_filter_anisotropic)));
      Z_Free(rgb);
      // The texture was bound straight through glapi, not through glq_BindTexture, so the
      // remembered last texture no longer holds.
      glq_ResetLastTexture();
      s->tex_id = (int)id;
      s->width = w;
      s->height = h;
      s->loaded = 1;
    }
  }
  if (s->enable && !s->loaded)
    lprintf(LO_INFO, "glq_InitShadows: failed to initialise shadow texture\n");
}

void glq_ProcessThingShadow(mobj_t *mo)
{
  const simple_shadow_params_t *s = &simple_shadows;
  if (!s->enable || !s->loaded)
    return;
  if ((mo->flags & (MF_SHADOW | MF_NOBLOCKMAP | MF_NOSECTOR)) || (mo->frame & FF_FULLBRIGHT))
    return;
  if (!mo->subsector)
    return;
  const sector_t *sec = mo->subsector->sector;
  const int secnum = (int)(sec - sectors);
  if (sec->floorpic == skyflatnum || !sectorloops || sectorloops[secnum].loopcount == 0)
    return;

  // Both positions are cut to whole map units before subtracting: the differences cannot overflow,
  // and the result is in the unit of max_dist.
  if (P_AproxDistance((mo->x >> 16) - (viewx >> 16), (mo->y >> 16) - (viewy >> 16)) > s->max_dist)
    return;

  const fixed_t floor = sec->heightsec >= 0 ? sectors[sec->heightsec].floorheight : sec->floorheight;
  fixed_t z = mo->z;
  if (!paused && movement_smooth)
    z = mo->PrevZ + FixedMul(tic_vars.frac, mo->z - mo->PrevZ);
  if (z < floor)
    return;

  // In map units: the height above the floor and the thing's own height.
  const float h = (float)((double)((int64_t)z - floor) / 65536.0);
  float m = (float)mo->height / 65536.0f;
  // A thing of zero height counts as one unit tall and so keeps its shadow up to one unit above
  // the floor.
  if (m == 0.0f)
    m = 1.0f;
  if (h > m)
    return;

  float light = s->factor * (float)sec->lightlevel / 255.0f;
  // Full strength holds up to half the thing's height, then falls linearly to zero at its full
  // height. With factor 0.5 and light level 204 the strength is 0.4; a thing 56 tall keeps that up
  // to 28, has 0.2 at 42 and none at 56.
  if (h > m / 2.0f)
    light *= 1.0f - (h - m / 2.0f) / (m - m / 2.0f);
  if (light <= 0.0f)
    return;
  if (light > 1.0f)
    light = 1.0f;

  // The smallest of the thing's radius, half its patch width and max_radius wins: radius 20 with a
  // patch 24 wide gives 12.
  int radius = mo->info->radius >> FRACBITS;
  if (mo->patch_width / 2 < radius)
    radius = mo->patch_width / 2;
  if (s->max_radius < radius)
    radius = s->max_radius;
  if (radius <= 0)
    return;

  GLShadow shadow;
  // 8388608 is 65536 x 128, so one GL unit is 128 map units; x changes sign. The height gains 0.2
  // map units to clear the floor.
  shadow.x = -(float)mo->x / 8388608.0f;
  shadow.y = (float)mo->y / 8388608.0f;
  shadow.z = (float)sec->floorheight / 8388608.0f + 0.0015625f;
  shadow.radius = (float)radius / 128.0f;
  shadow.light = light;
  glq_AddDrawItem(GLDIT_SHADOW, &shadow);
}

void glq_DrawShadow(GLShadow *shadow)
{
  const float x = shadow->x, y = shadow->y, z = shadow->z, r = shadow->radius;
  glapi.Color3f(shadow->light, shadow->light, shadow->light);
  glapi.Begin(GL_TRIANGLE_FAN);
  glapi.TexCoord2f(1.0f, 0.0f);
  glapi.Vertex3f(x + r, z, y - r);
  glapi.TexCoord2f(0.0f, 0.0f);
  glapi.Vertex3f(x - r, z, y - r);
  glapi.TexCoord2f(0.0f, 1.0f);
  glapi.Vertex3f(x - r, z, y + r);
  glapi.TexCoord2f(1.0f, 1.0f);
  glapi.Vertex3f(x + r, z, y + r);
  glapi.End();
}

void glq_RenderShadows(void)
{
  const simple_shadow_params_t *s = &simple_shadows;
  const int count = glq_drawinfo.num_items[GLDIT_SHADOW];
  if (!s->enable || !s->loaded || players[displayplayer].fixedcolormap || count == 0)
    return;

  if (!gl_ztrick)
    glapi.DepthRange(s->bias, 1.0);
  gl_EnableFog(0);
  glapi.DepthMask(GL_FALSE);
  // The result is the floor's colour times one minus the source: strength 0.4 under a white texel
  // turns 200 into 120.
  glapi.BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);

  // Shrunk toward the eye: the discs come off the floor they lie on.
  glapi.PushMatrix();
  // Scaling about the camera keeps a point on its line of sight, so its place on the screen stays
  // while its depth shrinks: 10 units away becomes 9.9.
  glapi.Translatef(xCamera, zCamera, yCamera);
  glapi.Scalef(0.99f, 0.99f, 0.99f);
  glapi.Translatef(-xCamera, -zCamera, -yCamera);

  glapi.BindTexture(GL_TEXTURE_2D, (GLuint)s->tex_id);
  glq_ResetLastTexture();
  for (int i = count - 1; i >= 0; i--)
    glq_DrawShadow(glq_drawinfo.items[GLDIT_SHADOW][i].shadow);

  if (!gl_ztrick)
    glapi.DepthRange(0.0, 1.0);
  glapi.PopMatrix();
  glapi.DepthMask(GL_TRUE);
  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
