// OpenGL things: the projection that decides whether a thing is seen and
// files its camera-facing sprite, and the drawing of sprites and of the
// health bars above monsters.

#include "gl_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "d_main.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_clipper.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_scene.h"
#include "gl_shadow.h"
#include "gl_texture.h"
#include "m_configvars.h"
#include "i_timer.h"
#include "m_settings.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_walkcam.h"
#include "r_data.h"
#include "r_fps.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_things.h"

// Sprites pass through here in two stages. Projection takes one thing at a time, rejects what
// cannot be seen, works out a quad in GL units and files it as a draw item, then its shadow and
// health bar. Drawing works from the filed items and sets texture, colour and blending for each
// sprite. Both stages lay a sprite's width along the same yaw sine and cosine, so culling, quads
// and bars agree only while these stay unchanged between them. A bar takes its place from its
// finished sprite, which must therefore be complete first.
float gl_sprite_offset, gl_spriteclip_threshold_f;

// A screen column of a lateral offset at a scale, as the software
// projection computes it but in 64 bits, so that close things cannot wrap.
static int64_t ScreenColumn(fixed_t tx, fixed_t xscale, fixed_t bias)
{
  // The product of two 16.16 numbers has 32 fraction bits: the first shift leaves 16, the second
  // keeps whole columns. With the centre at 160, an offset of 10 and a scale of 2 give column 180;
  // a bias of -0x8000 takes off half a column and gives 179.
  return ((int64_t)centerxfrac + (((int64_t)tx * xscale) >> FRACBITS) + bias) >> FRACBITS;
}

// Whether the thing lies on the wrong side of a deep-water sector's planes
// for the viewer.
static vboolean HiddenByHeightSector(const mobj_t *thing, fixed_t fz, fixed_t gzt)
{
  const int heightsec = thing->subsector->sector->heightsec;
  if (heightsec == -1)
    return vfalse;
  const sector_t *h = &sectors[heightsec];
  const int phs = viewplayer && viewplayer->mo ? viewplayer->mo->subsector->sector->heightsec : -1;
  const sector_t *p = phs != -1 ? &sectors[phs] : NULL;
  // The condition before the question mark is the whole "or". A viewer above the floor plane, or
  // in no such sector, loses things whose top is below the thing's plane; a viewer beneath it
  // loses things whose feet are at or above it.
  if (!p || viewz >= p->floorheight ? gzt < h->floorheight : fz >= h->floorheight)
    return vtrue;
  if (!p || p->ceilingheight >= viewz ? fz >= h->ceilingheight
                                      : gzt < h->ceilingheight && viewz >= h->ceilingheight)
    return vtrue;
  return vfalse;
}

// Rejections before the patch is cached may return; those after it must break out of the loop
// body, so that the unlock at the end runs.
void glq_ProjectSprite(mobj_t *thing)
{
  const vboolean pitched = HaveMouseLook();
  const vboolean cull = pitched && gl_sprites_frustum_culling;
  const vboolean wide = pitched || render_fov > 90;

  fixed_t fx, fy, fz;
  R_ThingDrawPosition(thing, &fx, &fy, &fz);

  const fixed_t tr_x = fx - viewx, tr_y = fy - viewy;
  // Depth along the view direction. The near plane test comes before any division by it.
  const fixed_t tz = FixedMul(tr_x, viewcos) + FixedMul(tr_y, viewsin);
  if (tz < r_near_clip_plane)
    return;
  fixed_t tx = FixedMul(tr_x, viewsin) - FixedMul(tr_y, viewcos);

  // A pitched or wide view keeps everything but what lies far aside.
  const int64_t side = std::llabs((int64_t)tx);
  if (render_paperitems || !wide) {
    // Widened to 64 bits so that four times a large depth cannot overflow. At depth 100, things
    // more than 400 units aside are dropped.
    if (side > 4 * (int64_t)tz)
      return;
  } else if (tz > 0x3FFFF && (side >> 5) > tz) {
    // Applies from a depth of 4 map units on, where 0x3FFFF ends: at depth 10, things about 320
    // units aside are dropped. Closer things are kept whatever their offset.
    return;
  }

  const spriteframe_t *sprframe = R_SpriteFrame(thing->sprite, thing->frame, "R_ProjectSprite");
  if (!sprframe)
    return;
  vboolean flip;
  const int lump = R_SpriteFrameLump(sprframe, thing, fx, fy, &flip) + firstspritelump;

  const rpatch_t *patch = R_CachePatchNum(lump);
  const int width = patch->width, height = patch->height;
  const int leftoffset = patch->leftoffset, topoffset = patch->topoffset;
  // Stored before the remaining tests, so it is updated even for a thing that they reject.
  thing->patch_width = (int16_t)width;

  // Every later rejection still unlocks the patch.
  do {
    if (!wide) {
      const fixed_t xscale = FixedDiv(projection, tz);
      // A mirrored picture has its offset mirrored too: 40 wide with a left offset of 15, it
      // starts 25 units left of the thing instead of 15.
      const fixed_t left = tx - (fixed_t)((flip ? width - leftoffset : leftoffset) * 65536);
      const int64_t x1 = ScreenColumn(left, xscale, 0);
      const int64_t x2 = ScreenColumn(left + width * 65536, xscale, -0x8000);
      if (x1 > viewwidth || x2 < 0)
        break;
    }

    const fixed_t gzt = fz + topoffset * 65536;
    if (HiddenByHeightSector(thing, fz, gzt))
      break;

    if (thing == players[displayplayer].mo && walkcamera.type != 2)
      break;

    GLSprite sprite = {};
    // Map x is negated, map height becomes GL y and map y becomes GL z.
    sprite.x = -(float)fx / MAP_COEFF;
    sprite.y = (float)fz / MAP_COEFF + gl_sprite_offset;
    sprite.z = (float)fy / MAP_COEFF;
    // Picture pixels count 128 to the GL unit. A width of 64 with a left offset of 32 gives x2 =
    // 0.25 and x1 = -0.25.
    sprite.x2 = (float)leftoffset / 128.0f;
    sprite.x1 = sprite.x2 - (float)width / 128.0f;
    sprite.y1 = (float)topoffset / 128.0f;
    sprite.y2 = sprite.y1 - (float)height / 128.0f;

    // A picture reaching a little below the feet is lifted, unless the thing
    // hangs or flies, or (in smart mode) is a corpse at rest.
    if (gl_spriteclip != spriteclip_const && sprite.y2 < 0 && sprite.y2 >= -gl_spriteclip_threshold_f &&
        !(thing->flags & (MF_SPAWNCEILING | MF_NOGRAVITY | MF_FLOAT | MF_MISSILE))) {
      if (gl_spriteclip == spriteclip_always ||
          !((thing->flags & MF_CORPSE) && thing->tics == -1)) {
        // Both edges move by the same amount, so the height is kept: a picture 64 high with top
        // offset 60 goes from 0.46875 and -0.03125 to 0.5 and 0.
        sprite.y1 -= sprite.y2;
        sprite.y2 = 0.0f;
      }
    }

    if (cull) {
      const float mid = (sprite.x1 + sprite.x2) / 2.0f;
      // Half the longer side times 1.5 covers the corners, since a square's half diagonal is about
      // 1.42 times its half side. A 64 by 64 picture gets 0.375, against a corner distance of
      // 0.354.
      const float radius = (float)std::max(width, height) / 128.0f / 2.0f * 1.5f;
      if (!glq_SphereInFrustum(sprite.x + cos_inv_yaw * mid, sprite.y + (sprite.y1 + sprite.y2) / 2.0f,
                               sprite.z - sin_inv_yaw * mid, radius))
        break;
    }

    sprite.scale = FixedDiv(projectiony, tz);
    sector_t *sector = thing->subsector->sector;
    if ((thing->frame & FF_FULLBRIGHT) || show_alive) {
      sprite.light = 1.0f;
      sprite.fogdensity = 0.0f;
    } else {
      sprite.light = glq_CalcLightLevel(sector->lightlevel + (extralight << 5));
      // Fog takes the sector's plain light level, while the light above also has 32 added for each
      // step of extralight.
      sprite.fogdensity = glq_CalcFogDensity(sector, sector->lightlevel, GLDIT_SPRITE);
    }

    sprite.cm = GLQ_CM_SPRITE + (int)((thing->flags & MF_TRANSLATION) >> MF_TRANSSHIFT);
    sprite.gltexture = glq_RegisterPatch(lump);
    if (!sprite.gltexture)
      break;
    sprite.flags = thing->flags;
    if (thing->flags & MF_INFRONT)
      scene_has_overlapped_sprites = 1;
    // Taken after the last rejection, so dropped things use up no number.
    sprite.index = gl_spriteindex++;
    // The map loader's key for the spot; unsigned, so that the sum wraps.
    sprite.xy = (int)((uint32_t)thing->x + (uint32_t)(thing->y >> 16));

    sprite.vt = 0.0f;
    sprite.vb = sprite.gltexture->scaleyfac;
    // GL x runs against map x.
    sprite.ul = flip ? 0.0f : sprite.gltexture->scalexfac;
    sprite.ur = flip ? sprite.gltexture->scalexfac : 0.0f;

    if (thing->flags & MF_SHOWALIVE) {
      glq_AddDrawItem(GLDIT_ASPRITE, &sprite);
    } else {
      const vboolean blended = gl_sprite_blend || (thing->flags & (MF_SHADOW | MF_TRANSLUCENT));
      glq_AddDrawItem(blended ? GLDIT_TSPRITE : GLDIT_SPRITE, &sprite);
      glq_ProcessThingShadow(thing);
    }

    if (health_bar)
      glq_AddHealthBar(thing, &sprite);
  } while (0);

  R_UnlockPatchNum(lump);
}

void glq_DrawSprite(GLSprite *sprite)
{
  rendered_vissprites++;
  glq_BindPatch(sprite->gltexture, sprite->cm);

  GLint blend_src = GL_SRC_ALPHA, blend_dst = GL_ONE_MINUS_SRC_ALPHA;
  const vboolean ghost = !(sprite->flags & MF_SHOWALIVE) && (sprite->flags & MF_SHADOW);
  // A sprite with MF_SHOWALIVE skips this block and is drawn in whatever colour is already in
  // force.
  if (!(sprite->flags & MF_SHOWALIVE)) {
    if (ghost) {
      // Partial invisibility: a dark ghost whatever the light.
      glapi.GetIntegerv(GL_BLEND_SRC, &blend_src);
      glapi.GetIntegerv(GL_BLEND_DST, &blend_dst);
      glapi.BlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
      // The 0.33 alpha of a solid texel must pass the test, whatever threshold ordinary sprites
      // use.
      glapi.AlphaFunc(GL_GEQUAL, 0.1f);
      glapi.Color4f(0.2f, 0.2f, 0.2f, 0.33f);
    } else {
      const float alpha = (sprite->flags & MF_TRANSLUCENT) ? (float)tran_filter_pct / 100.0f : 1.0f;
      glq_StaticLightAlpha(sprite->light, alpha);
    }
  }

  if (render_paperitems || (sprite->flags & (MF_SOLID | MF_SPAWNCEILING))) {
    const float xl = sprite->x + sprite->x1 * cos_inv_yaw, zl = sprite->z - sprite->x1 * sin_inv_yaw;
    const float xr = sprite->x + sprite->x2 * cos_inv_yaw, zr = sprite->z - sprite->x2 * sin_inv_yaw;
    const float yt = sprite->y + sprite->y1, yb = sprite->y + sprite->y2;
    glapi.Begin(GL_TRIANGLE_STRIP);
    glapi.TexCoord2f(sprite->ul, sprite->vt);
    glapi.Vertex3f(xl, yt, zl);
    glapi.TexCoord2f(sprite->ur, sprite->vt);
    glapi.Vertex3f(xr, yt, zr);
    glapi.TexCoord2f(sprite->ul, sprite->vb);
    glapi.Vertex3f(xl, yb, zl);
    glapi.TexCoord2f(sprite->ur, sprite->vb);
    glapi.Vertex3f(xr, yb, zr);
    glapi.End();
  } else {
    // Turned about a horizontal axis through its middle by the view pitch.
    const float h = std::fabs(sprite->y1 - sprite->y2) * 0.5f;
    // For a picture standing on its feet (y2 is 0), a and b are +h and -h about the axis at c.
    // With no pitch, s is 0 and k is 1, so the top is a + c = y + y1, as in the upright quad.
    const float a = sprite->y1 - h, b = sprite->y2 - h, c = sprite->y + h;
    const float s = sin_paperitems_pitch, k = cos_paperitems_pitch;
    const float da = -a * s, db = -b * s;
    const float xs[2] = {sprite->x1, sprite->x2};
    const float us[2] = {sprite->ul, sprite->ur};
    const float rows[2] = {a, b}, ds[2] = {da, db}, vs[2] = {sprite->vt, sprite->vb};
    glapi.Begin(GL_TRIANGLE_STRIP);
    for (int row = 0; row < 2; row++)
      for (int col = 0; col < 2; col++) {
        const float xi = xs[col], d = ds[row];
        glapi.TexCoord2f(us[col], vs[row]);
        glapi.Vertex3f(xi * cos_inv_yaw - d * sin_inv_yaw + sprite->x, rows[row] * k + c,
                       sprite->z - (xi * sin_inv_yaw + d * cos_inv_yaw));
      }
    glapi.End();
  }

  if (ghost) {
    // The blend factors go back to those read above, but the alpha test goes back to the usual
    // sprite threshold, not to a saved value.
    glapi.BlendFunc((GLenum)blend_src, (GLenum)blend_dst);
    glapi.AlphaFunc(GL_GEQUAL, gl_mask_sprite_threshold_f);
  }
}

void glq_AddHealthBar(mobj_t *thing, GLSprite *sprite)
{
  if (!(thing->flags & MF_COUNTKILL) || (thing->flags & MF_CORPSE) || thing->health <= 0)
    return;
  // A type patched to no spawn health has no scale for a bar.
  if (!thing->info || thing->info->spawnhealth <= 0)
    return;
  // Widened before the multiplication so that huge health values cannot overflow. The division
  // truncates: 1 of 200 is 0 percent.
  const int p = (int)((int64_t)thing->health * 100 / thing->info->spawnhealth);

  GLHealthBar bar;
  // The limits are tried from red upward, so they must rise in that order; health above the green
  // limit gets no bar.
  if (p <= health_bar_red)
    bar.cm = CR_RED;
  else if (p <= health_bar_yellow)
    bar.cm = CR_YELLOW;
  else if (p <= health_bar_green)
    bar.cm = CR_GREEN;
  else
    return;

  const float r = (float)thing->radius / MAP_COEFF;
  // The full bar is one radius long, centred on the thing. At 25 percent s2 is 0.5r, s1 0.25r and
  // s3 -0.5r: s1 to s2 is the health left, s1 to s3 the part lost.
  const float s2 = r / 2.0f, s1 = s2 - (float)p * r / 100.0f, s3 = -s2;
  bar.x1 = s1 * cos_inv_yaw + sprite->x;
  bar.z1 = sprite->z - s1 * sin_inv_yaw;
  bar.x2 = s2 * cos_inv_yaw + sprite->x;
  bar.z2 = sprite->z - s2 * sin_inv_yaw;
  bar.x3 = s3 * cos_inv_yaw + sprite->x;
  bar.z3 = sprite->z - s3 * sin_inv_yaw;
  bar.y = sprite->y + sprite->y1 + 1.0f / 64.0f;
  glq_AddDrawItem(GLDIT_HBAR, &bar);
}

void glq_DrawHealthBars(void)
{
  const int count = glq_drawinfo.num_items[GLDIT_HBAR];
  if (!count)
    return;
  GLDrawItem *items = glq_drawinfo.items[GLDIT_HBAR];

  glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
  // Matches no colour index, so the first bar sets its colour; later ones do so only on a change.
  int colour = -1;
  glapi.Begin(GL_LINES);
  for (int i = count - 1; i >= 0; i--) {
    const GLHealthBar *bar = items[i].hbar;
    if (bar->cm != colour) {
      colour = bar->cm;
      glapi.Color4f(cm2RGB[colour][0], cm2RGB[colour][1], cm2RGB[colour][2], cm2RGB[colour][3]);
    }
    glapi.Vertex3f(bar->x1, bar->y, bar->z1);
    glapi.Vertex3f(bar->x2, bar->y, bar->z2);
  }
  glapi.End();

  // The grey remainder starts at x1, where the coloured part ends, so the two lines meet without
  // overlapping.
  if (health_bar_full_length) {
    glapi.Color4f(0.5f, 0.5f, 0.5f, 1.0f);
    glapi.Begin(GL_LINES);
    for (int i = count - 1; i >= 0; i--) {
      const GLHealthBar *bar = items[i].hbar;
      glapi.Vertex3f(bar->x1, bar->y, bar->z1);
      glapi.Vertex3f(bar->x3, bar->y, bar->z3);
    }
    glapi.End();
  }
  // Texturing was turned off for the plain lines and must be back on for textured drawing that
  // follows.
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
}
