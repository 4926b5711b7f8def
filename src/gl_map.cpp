// The OpenGL automap's line batch and icons.

#include "gl_map.h"

#include <cmath>
#include <cstddef>

#include "SDL/i_image.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "lprintf.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// Loads one texture per automap icon kind, queues icons as ready-made quads, and draws the queued
// icons and lines from client memory. The kind's number ties it together: it indexes this table
// for the texture and map_things for the queue, so the rows must keep the order of am_icon_e.
// Pictures are loaded once per context; after that quads are added, drawn kind by kind, and
// cleared by a separate call. The row with the NULL name ends the loading loop.
am_icon_t am_icons[am_icon_count + 1] = {
  {-1, "am_icon_shadow", "M_SHADOW", -1},
  {-1, "am_icon_corpse", "M_ARROW", -1},
  {-1, "am_icon_normal", "M_NORMAL", -1},
  {-1, "am_icon_health", "M_HEALTH", -1},
  {-1, "am_icon_armor", "M_ARMOUR", -1},
  {-1, "am_icon_ammo", "M_AMMO", -1},
  {-1, "am_icon_key", "M_KEY", -1},
  {-1, "am_icon_power", "M_POWER", -1},
  {-1, "am_icon_weap", "M_WEAP", -1},
  {-1, "am_icon_arrow", "M_ARROW", -1},
  {-1, "am_icon_monster", "M_ARROW", -1},
  {-1, "am_icon_player", "M_ARROW", -1},
  {-1, "am_icon_mark", "M_MARK", -1},
  {-1, "am_icon_bullet", "M_NORMAL", -1},
  {-1, NULL, NULL, -1},
};

array_t map_things[am_icon_count];

static_assert(sizeof(vbo_xy_uv_rgba_t) == 20, "the icon vertex layout is 20 bytes");
static_assert(sizeof(map_point_t) == 12, "the line vertex layout is 12 bytes");

// Each new context starts without textures: the names of the one before
// mean nothing in it.
void glq_InitMapPics(void)
{
  for (am_icon_t *icon = am_icons; icon->name; icon++) {
    icon->tex_id = -1;
    // A kind whose lump is missing or unreadable keeps tex_id -1, which the drawing turns into
    // texture 0.
    icon->lumpnum = W_CheckNumForName(icon->lumpname, ns_turvel);
    if (icon->lumpnum < 0)
      continue;
    const int size = W_LumpLength(icon->lumpnum);
    const void *data = W_LockLumpNum(icon->lumpnum);
    int w = 0, h = 0;
    const char *error = "";
    byte *texels = I_DecodeImage(data, size, &w, &h, &error);
    W_UnlockLumpNum(icon->lumpnum);
    if (!texels) {
      lprintf(LO_WARN, "glq_InitMapPics: cannot read %.8s: %s\n", icon->lumpname, error);
      continue;
    }
    GLuint id = 0;
    glapi.GenTextures(1, &id);
    glapi.BindTexture(GL_TEXTURE_2D, id);
    icon->tex_id = (int)id;
    if (gl_arb_texture_non_power_of_two) {
      // Must be set before the upload, because GL builds the smaller levels when level 0 is
      // specified.
      glapi.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
      glapi.TexImage2D(GL_TEXTURE_2D, 0, gl_tex_format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    } else if (gl_arb_framebuffer_object) {
      glq_BuildMipmaps(w, h, texels, GLEXT_CLAMP_TO_EDGE);
    }
    Z_Free(texels);
  }
  // The binds above went straight to GL, so the texture module must not rely on the texture it
  // bound last.
  glq_ResetLastTexture();
}

void glq_AddNiceThing(int type, float x, float y, float radius, float angle, byte r, byte g, byte b, byte a)
{
  if (type < 0 || type >= am_icon_count)
    return;
  // Rotates the corners about the centre. With radius 8 and angle 0, s is 0 and c is 8, so v[1],
  // the picture's (0, 0) corner, lands at (x - 8, y - 8). A quarter turn gives s 8 and c 0 and
  // moves it to (x + 8, y - 8): clockwise, as y runs downwards.
  const float s = sinf(angle) * radius, c = cosf(angle) * radius;
  map_nice_thing_t *q = (map_nice_thing_t *)M_ArrayGetNewItem(&map_things[type], (int)sizeof(map_nice_thing_t));
  q->v[0] = {x + s + c, y + s - c, 1.0f, 0.0f, r, g, b, a};
  q->v[1] = {x + s - c, y - s - c, 0.0f, 0.0f, r, g, b, a};
  q->v[2] = {x - s - c, y - s + c, 0.0f, 1.0f, r, g, b, a};
  q->v[3] = {x - s + c, y + s + c, 1.0f, 1.0f, r, g, b, a};
}

// Drawing leaves the queues filled, so without this call the old icons would be drawn again beside
// the new ones.
void glq_ClearNiceThings(void)
{
  for (int i = 0; i < am_icon_count; i++)
    M_ArrayClear(&map_things[i]);
}

void glq_DrawNiceThings(int fx, int fy, int fw, int fh)
{
  // GL measures the scissor box from the bottom edge: with a screen height of 480, fy 0 and fh 400
  // give a lower edge of 80.
  glapi.Scissor(fx, SCREENHEIGHT - (fy + fh), fw, fh);
  glapi.Enable(GL_SCISSOR_TEST);
  glapi.Disable(GL_ALPHA_TEST);
  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glq_EnableClientCoordArray(GL_TEXTURE0_ARB, 1);
  glapi.EnableClientState(GL_VERTEX_ARRAY);
  glapi.EnableClientState(GL_COLOR_ARRAY);

  for (int i = 0; i < am_icon_count; i++) {
    const array_t *things = &map_things[i];
    if (things->count == 0)
      continue;
    // A kind without a picture draws its quads untextured.
    glapi.BindTexture(GL_TEXTURE_2D, am_icons[i].tex_id < 0 ? 0 : (GLuint)am_icons[i].tex_id);
    const byte *base = (const byte *)things->data;
    // GL reads these as addresses only while no array buffer is bound. They replace the pointers
    // set by glq_SetFlatArrays.
    glapi.VertexPointer(2, GL_FLOAT, sizeof(vbo_xy_uv_rgba_t), base + offsetof(vbo_xy_uv_rgba_t, x));
    glapi.TexCoordPointer(2, GL_FLOAT, sizeof(vbo_xy_uv_rgba_t), base + offsetof(vbo_xy_uv_rgba_t, u));
    glapi.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(vbo_xy_uv_rgba_t), base + offsetof(vbo_xy_uv_rgba_t, r));
    glapi.DrawArrays(GL_QUADS, 0, things->count * 4);
  }

  glq_EnableClientCoordArray(GL_TEXTURE0_ARB, 0);
  glapi.DisableClientState(GL_VERTEX_ARRAY);
  glapi.DisableClientState(GL_COLOR_ARRAY);
  glq_ResetLastTexture();
  glapi.Disable(GL_SCISSOR_TEST);
}

void glq_DrawMapLines(void)
{
  if (map_lines.count == 0)
    return;
  // Line vertices carry no texture coordinates, so texturing is off for the draw and back on after
  // it.
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
  glapi.EnableClientState(GL_VERTEX_ARRAY);
  glapi.EnableClientState(GL_COLOR_ARRAY);
  const byte *base = (const byte *)map_lines.data;
  glapi.VertexPointer(2, GL_FLOAT, sizeof(map_point_t), base + offsetof(map_point_t, x));
  glapi.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(map_point_t), base + offsetof(map_point_t, r));
  // The count is of lines, each with two end points: 5 lines make 10 vertices.
  glapi.DrawArrays(GL_LINES, 0, map_lines.count * 2);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.DisableClientState(GL_VERTEX_ARRAY);
  glapi.DisableClientState(GL_COLOR_ARRAY);
}
