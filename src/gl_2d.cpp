// The OpenGL side of the video layer's drawing functions, the palette flash,
// the 2-D projection, the weapon sprite and the read-back of the presented
// frame.
//
// Sections: pictures; rectangles and lines; the palette; the 2-D mode; the
// presented frame; the weapon and wall strips.
//
// Everything is drawn in screen pixels under the orthographic projection of
// glq_Set2DMode, (0, 0) the top left corner. Pictures are bound through the
// texture cache, whose last-bound memory must be forgotten by any code here
// that binds a texture of its own.

#include "gl_2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "am_map.h"
#include "d_player.h"
#include "gl_api.h"
#include "gl_gamma.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_texture.h"
#include "m_bbox.h"
#include "m_configvars.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "r_bsp.h"
#include "r_data.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_things.h"
#include "v_palette.h"
#include "v_patch.h"
#include "w_wad.h"
#include "z_zone.h"

array_t map_lines;

float extra_red, extra_green, extra_blue, extra_alpha;
int last_palette;

// The tint of each colour range for high-resolution font pictures.
const float cm2RGB[CR_LIMIT + 1][4] = {
  {0.50f, 0.00f, 0.00f, 1.00f}, {1.00f, 1.00f, 1.00f, 1.00f}, {1.00f, 1.00f, 1.00f, 1.00f},
  {0.00f, 1.00f, 0.00f, 1.00f}, {0.50f, 0.20f, 1.00f, 1.00f}, {1.00f, 1.00f, 0.00f, 1.00f},
  {1.00f, 0.00f, 0.00f, 1.00f}, {0.80f, 0.80f, 1.00f, 1.00f}, {1.00f, 0.50f, 0.25f, 1.00f},
  {1.00f, 1.00f, 0.00f, 1.00f}, {0.50f, 0.50f, 1.00f, 1.00f}, {1.00f, 1.00f, 1.00f, 1.00f},
};

// The lump flag of pictures whose replacement is tinted by its colour range.
#define LUMP_CM2RGB 2

// A colour of the first palette, each channel 0..255.
static const byte *PaletteColour(int colour)
{
  static const byte black[3] = {0, 0, 0};
  const byte *playpal = V_GetPlaypal();
  return playpal ? playpal + (colour & 255) * 3 : black;
}

static void Quad(float x1, float y1, float x2, float y2, float u1, float v1, float u2, float v2)
{
  glapi.Begin(GL_TRIANGLE_STRIP);
  glapi.TexCoord2f(u1, v1);
  glapi.Vertex2f(x1, y1);
  glapi.TexCoord2f(u1, v2);
  glapi.Vertex2f(x1, y2);
  glapi.TexCoord2f(u2, v1);
  glapi.Vertex2f(x2, y1);
  glapi.TexCoord2f(u2, v2);
  glapi.Vertex2f(x2, y2);
  glapi.End();
}

//
// Pictures
//

void glq_DrawNumPatch_f(float x, float y, int lump, int cm, patch_translation_e flags)
{
  int range = (flags & VPT_TRANS) ? cm : CR_RED;
  GLTexture *t = glq_RegisterPatch(lump);
  if (!t)
    return;
  glq_BindPatch(t, range);

  float u1 = 0.0f, u2 = t->scalexfac;
  if (flags & VPT_FLIP)
    std::swap(u1, u2);
  const float v1 = 0.0f, v2 = t->scaleyfac;

  int leftoffset = (flags & VPT_NOOFFSET) ? 0 : t->leftoffset;
  int topoffset = (flags & VPT_NOOFFSET) ? 0 : t->topoffset;

  float xpos, ypos, width, height;
  if ((flags & VPT_STRETCH_MASK) && stretch_params) {
    // Ten rows exist; the unused values of the four alignment bits take the
    // first.
    int row = flags & VPT_ALIGN_MASK;
    if (row >= VPT_ALIGN_MAX)
      row = 0;
    const stretch_param_t *p = &stretch_params[row];
    const cb_video_t *v = p->video;
    xpos = (x - leftoffset) * v->width / 320.0f + p->deltax1;
    ypos = (y - topoffset) * v->height / 200.0f + p->deltay1;
    width = t->realtexwidth * v->width / 320.0f;
    height = t->realtexheight * v->height / 200.0f;
  } else {
    xpos = x - leftoffset;
    ypos = y - topoffset;
    width = (float)t->realtexwidth;
    height = (float)t->realtexheight;
  }

  bool tinted = false;
  if ((t->flags & GLTEXTURE_HIRES) && lump >= 0 && lump < numlumps && (lumpinfo[lump].flags & LUMP_CM2RGB)) {
    int tint = ((flags & VPT_TRANS) || cm == CR_GRAY) ? cm : CR_RED;
    if (tint < 0 || tint > CR_LIMIT)
      tint = CR_RED;
    glapi.Color4f(cm2RGB[tint][0], cm2RGB[tint][1], cm2RGB[tint][2], cm2RGB[tint][3]);
    tinted = true;
  }

  Quad(xpos, ypos, xpos + width, ypos + height, u1, v1, u2, v2);

  if (tinted)
    glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void glq_DrawNumPatch(int x, int y, int lump, int cm, patch_translation_e flags)
{
  glq_DrawNumPatch_f((float)x, (float)y, lump, cm, flags);
}

static void StretchRect(int *x, int *y, int *width, int *height, patch_translation_e flags)
{
  if (!(flags & VPT_STRETCH))
    return;
  *x = *x * SCREENWIDTH / 320;
  *y = *y * SCREENHEIGHT / 200;
  *width = *width * SCREENWIDTH / 320;
  *height = *height * SCREENHEIGHT / 200;
}

void glq_FillFlat(int flat, int x, int y, int width, int height, patch_translation_e flags)
{
  // Screens are drawn without the view's sector colormap.
  int saved_zell_cm = zell_cm;
  zell_cm = 0;
  GLTexture *t = glq_RegisterFlat(flat, vfalse);
  glq_BindFlat(t, 0);
  zell_cm = saved_zell_cm;
  if (!t || t->textype != GLDT_FLAT)
    return;

  StretchRect(&x, &y, &width, &height, flags);
  Quad((float)x, (float)y, (float)(x + width), (float)(y + height), 0.0f, 0.0f,
       (float)width / t->realtexwidth, (float)height / t->realtexheight);
}

// Patches are clamped on both axes (and may be padded to a power of two),
// so the tiling is done with one quad per tile, each cut at the rectangle.
void glq_FillPatch(int lump, int x, int y, int width, int height, patch_translation_e flags)
{
  int saved_zell_cm = zell_cm;
  zell_cm = 0;
  GLTexture *t = glq_RegisterPatch(lump);
  glq_BindPatch(t, CR_RED);
  zell_cm = saved_zell_cm;
  if (!t || t->textype != GLDT_PATCH || t->realtexwidth <= 0 || t->realtexheight <= 0)
    return;

  x -= t->leftoffset;
  y -= t->topoffset;
  StretchRect(&x, &y, &width, &height, flags);
  const int tw = t->realtexwidth, th = t->realtexheight;
  for (long long ty = y; ty < (long long)y + height; ty += th) {
    int rows = (int)std::min<long long>(th, (long long)y + height - ty);
    for (long long tx = x; tx < (long long)x + width; tx += tw) {
      int cols = (int)std::min<long long>(tw, (long long)x + width - tx);
      Quad((float)tx, (float)ty, (float)(tx + cols), (float)(ty + rows), 0.0f, 0.0f,
           t->scalexfac * cols / tw, t->scaleyfac * rows / th);
    }
  }
}

//
// Rectangles and lines
//

void glq_FillBlock(int x, int y, int width, int height, int colour)
{
  const byte *c = PaletteColour(colour);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
  glapi.Color3f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
  glapi.Begin(GL_TRIANGLE_STRIP);
  glapi.Vertex2f((float)x, (float)y);
  glapi.Vertex2f((float)x, (float)(y + height));
  glapi.Vertex2f((float)(x + width), (float)y);
  glapi.Vertex2f((float)(x + width), (float)(y + height));
  glapi.End();
  glapi.Color3f(1.0f, 1.0f, 1.0f);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
}

void glq_DrawLine_f(float x0, float y0, float x1, float y1, int colour)
{
  byte alpha = 255;
  if ((automapmode & am_active) && (automapmode & am_overlay))
    alpha = (byte)std::clamp(map_lines_overlay_trans * 255 / 100, 0, 255);
  if (!alpha)
    return;

  const byte *c = PaletteColour(colour);
  map_line_t line;
  line.point[0] = {x0, y0, c[0], c[1], c[2], alpha};
  line.point[1] = {x1, y1, c[0], c[1], c[2], alpha};
  M_ArrayAddItem(&map_lines, &line, (int)sizeof(line));
}

void glq_DrawLine(int x0, int y0, int x1, int y1, int colour)
{
  glq_DrawLine_f((float)x0, (float)y0, (float)x1, (float)y1, colour);
}

//
// The palette
//

// The shared texture palette: palette `palette` of PLAYPAL seen through the
// view's colormap, its transparent index clear.
static void UploadSharedPalette(int palette)
{
  const byte *playpal = V_GetPlaypal();
  if (!playpal || !GLEXT_glColorTableEXT)
    return;
  if (palette < 0 || palette >= V_GetPlaypalCount())
    palette = 0;
  byte rgba[256 * 4];
  glq_PaletteRGBA(playpal + palette * 768, fixedcolormap ? fixedcolormap : fullcolormap, rgba);
  GLEXT_glColorTableEXT(GL_SHARED_TEXTURE_PALETTE_EXT, GL_RGBA, 256, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void glq_SetPalette(int palette)
{
  extra_red = extra_green = extra_blue = extra_alpha = 0.0f;
  if (palette < 0)
    palette = last_palette;
  last_palette = palette;

  if (gl_shared_texture_palette) {
    UploadSharedPalette(palette);
    return;
  }

  if (palette >= 1 && palette <= 8) {  // damage
    extra_red = palette / 2.0f;
    extra_alpha = palette / 10.0f;
  } else if (palette >= 9 && palette <= 12) {  // pick-up
    float q = (float)(palette - 8);
    extra_red = q;
    extra_green = q * 0.8f;
    extra_blue = q * 0.1f;
    extra_alpha = q / 11.0f;
  } else if (palette == 13) {  // radiation suit
    extra_red = 0.4f;
    extra_green = 1.0f;
    extra_blue = 0.0f;
    extra_alpha = 0.2f;
  }
  extra_red = std::min(extra_red, 1.0f);
  extra_green = std::min(extra_green, 1.0f);
  extra_blue = std::min(extra_blue, 1.0f);
  extra_alpha = std::min(extra_alpha, 1.0f);
}

//
// The 2-D mode
//

void glq_Set2DMode(void)
{
  glapi.MatrixMode(GL_PROJECTION);
  glapi.LoadIdentity();
  glapi.Ortho(0.0, (GLdouble)REAL_SCREENWIDTH, (GLdouble)REAL_SCREENHEIGHT, 0.0, -1.0, 1.0);
  glapi.MatrixMode(GL_MODELVIEW);
  glapi.LoadIdentity();
  glapi.Disable(GL_DEPTH_TEST);
}

//
// The presented frame
//
// GL leaves the back buffer undefined after a swap, and the front buffer
// holds only what the window system still shows. So every presentation
// first copies the frame into a texture of its own, inside the GL; a
// read-back takes the pixels from there.

typedef enum {
  FRAME_NONE,        // no frame presented in this context
  FRAME_IN_TEXTURE,  // the frame is in the texture
  FRAME_RAW,         // its rows are in screen_rgb, bottom-up as GL reads them
  FRAME_READ,        // top-down with the gamma ramp applied: what is handed out
} frame_state_e;

static struct {
  GLuint tex;
  int tex_width, tex_height;  // the texture; 0 before the first frame of a context
  int width, height;          // the frame kept
  frame_state_e state;
  bool in_texture;            // the texture holds the frame kept
} presented;

// The RGB rows handed out by glq_ReadScreen, a row for the flip, and the
// texture's pixels when it is larger than the frame.
static byte *screen_rgb, *screen_row, *texture_rgb;
static size_t screen_rgb_size, screen_row_size, texture_rgb_size;

static byte *Grow(byte **buf, size_t *size, size_t want)
{
  if (*size < want) {
    Z_Free(*buf);
    *buf = (byte *)Z_Malloc(want, PU_STATIC, NULL);
    *size = want;
  }
  return *buf;
}

static int FrameTextureSize(int size)
{
  return gl_arb_texture_non_power_of_two || gl_version >= OPENGL_VERSION_2_0 ? size : glq_NextPowerOfTwo(size);
}

void glq_ForgetPresentedFrame(void)
{
  // The texture belonged to a context that no longer exists.
  presented = {};
}

void glq_KeepPresentedFrame(void)
{
  const int w = REAL_SCREENWIDTH, h = REAL_SCREENHEIGHT;
  if (w <= 0 || h <= 0)
    return;
  const int tw = FrameTextureSize(w), th = FrameTextureSize(h);
  presented.width = w;
  presented.height = h;

  if (tw > gl_max_texture_size || th > gl_max_texture_size) {
    // No texture holds the frame: its pixels are read now.
    byte *rgb = Grow(&screen_rgb, &screen_rgb_size, (size_t)w * h * 3);
    GLint pack = 4;
    glapi.GetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glapi.PixelStorei(GL_PACK_ALIGNMENT, 1);
    glapi.ReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glapi.PixelStorei(GL_PACK_ALIGNMENT, pack);
    presented.state = FRAME_RAW;
    presented.in_texture = false;
    return;
  }

  if (!presented.tex)
    glapi.GenTextures(1, &presented.tex);
  glapi.BindTexture(GL_TEXTURE_2D, presented.tex);
  if (presented.tex_width != tw || presented.tex_height != th) {
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glapi.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, NULL);
    presented.tex_width = tw;
    presented.tex_height = th;
  }
  glapi.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
  glapi.BindTexture(GL_TEXTURE_2D, 0);
  glq_ResetLastTexture();
  presented.state = FRAME_IN_TEXTURE;
  presented.in_texture = true;
}

bool glq_DrawPresentedFrame(void)
{
  const int w = REAL_SCREENWIDTH, h = REAL_SCREENHEIGHT;
  if (!presented.in_texture || presented.width != w || presented.height != h)
    return false;
  const float u = (float)w / presented.tex_width, v = (float)h / presented.tex_height;
  glq_Set2DMode();
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.BindTexture(GL_TEXTURE_2D, presented.tex);
  glapi.Color3f(1.0f, 1.0f, 1.0f);
  // The texture holds the frame bottom row first.
  Quad(0.0f, 0.0f, (float)w, (float)h, 0.0f, v, u, 0.0f);
  glapi.BindTexture(GL_TEXTURE_2D, 0);
  glq_ResetLastTexture();
  return true;
}

byte *glq_ReadScreen(void)
{
  const int w = REAL_SCREENWIDTH, h = REAL_SCREENHEIGHT;
  if (presented.state == FRAME_NONE || presented.width != w || presented.height != h)
    return NULL;
  const size_t pitch = (size_t)w * 3;
  byte *rgb = Grow(&screen_rgb, &screen_rgb_size, pitch * h);

  if (presented.state == FRAME_IN_TEXTURE) {
    GLint pack = 4;
    glapi.GetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glapi.PixelStorei(GL_PACK_ALIGNMENT, 1);
    glapi.Flush();
    glapi.BindTexture(GL_TEXTURE_2D, presented.tex);
    if (presented.tex_width == w && presented.tex_height == h) {
      glapi.GetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    } else {
      const size_t tpitch = (size_t)presented.tex_width * 3;
      byte *all = Grow(&texture_rgb, &texture_rgb_size, tpitch * presented.tex_height);
      glapi.GetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, all);
      for (int y = 0; y < h; y++)
        memcpy(rgb + y * pitch, all + y * tpitch, pitch);
    }
    glapi.BindTexture(GL_TEXTURE_2D, 0);
    glq_ResetLastTexture();
    glapi.PixelStorei(GL_PACK_ALIGNMENT, pack);
    presented.state = FRAME_RAW;
  }

  if (presented.state == FRAME_RAW) {
    glq_ApplyGammaRamp(rgb, (int)pitch, w, h);
    byte *row = Grow(&screen_row, &screen_row_size, pitch);
    for (int y = 0; y < h / 2; y++) {
      memcpy(row, rgb + y * pitch, pitch);
      memcpy(rgb + y * pitch, rgb + (h - 1 - y) * pitch, pitch);
      memcpy(rgb + (h - 1 - y) * pitch, row, pitch);
    }
    presented.state = FRAME_READ;
  }
  return rgb;
}

//
// The weapon and wall strips
//

void glq_DrawWeapon(int weaponlump, vissprite_t *vis, int lightlevel)
{
  GLTexture *t = glq_RegisterPatch(firstspritelump + weaponlump);
  if (!t)
    return;
  glq_BindPatch(t, CR_RED);

  int x1 = viewwindowx + vis->x1;
  int x2 = x1 + (int)(pspritexscale_f * t->realtexwidth);
  int y1 = viewwindowy + centery - (int)(pspriteyscale_f * vis->texturemid / 65536.0f);
  int y2 = y1 + (int)(pspriteyscale_f * t->realtexheight) + 1;

  const bool ghost = !vis->colormap;  // the partial-invisibility look
  if (ghost) {
    glapi.BlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    glapi.AlphaFunc(GL_GEQUAL, 0.1f);
    glapi.Color4f(0.2f, 0.2f, 0.2f, 0.33f);
  } else {
    float alpha = 1.0f;
    if (viewplayer && viewplayer->mo && (viewplayer->mo->flags & MF_TRANSLUCENT))
      alpha = tran_filter_pct / 100.0f;
    glq_StaticLightAlpha(lightlevel / 255.0f, alpha);
  }

  Quad((float)x1, (float)y1, (float)x2, (float)y2, 0.0f, 0.0f, t->scalexfac, t->scaleyfac);

  if (ghost) {
    glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glapi.AlphaFunc(GL_GEQUAL, 0.5f);
  }
  glapi.Color3f(1.0f, 1.0f, 1.0f);
}

void glq_DrawTriangleStrip(struct GLWall *wall, gl_strip_coords_t *c)
{
  (void)wall;
  glapi.Begin(GL_TRIANGLE_STRIP);
  for (int i = 0; i < 4; i++) {
    glapi.TexCoord2fv(c->t[i]);
    glapi.Vertex3fv(c->v[i]);
  }
  glapi.End();
}

//
// The textured automap
//

// The seen subsectors, sorted by their floor flat; rebuilt only when the
// number seen changes.
static subsector_t **visible_subsectors;
static int visible_subsectors_size;
static int visible_subsectors_count_prev = -1;
static int visible_subsectors_count;

void glq_ResetTexturedAutomap(void)
{
  visible_subsectors_count_prev = -1;
}

static int CompareFloorFlat(const void *a, const void *b)
{
  const int pa = (*(subsector_t *const *)a)->sector->floorpic;
  const int pb = (*(subsector_t *const *)b)->sector->floorpic;
  return pb - pa;
}

static void ListSeenSubsectors(int seen)
{
  if (visible_subsectors_size < numsubsectors) {
    visible_subsectors =
        (subsector_t **)Z_Realloc(visible_subsectors, (size_t)numsubsectors * sizeof(*visible_subsectors), PU_STATIC, NULL);
    visible_subsectors_size = numsubsectors;
  }
  int n = 0;
  for (int i = 0; i < numsubsectors; i++)
    if ((vmq_cheating || map_subsectors[i]) && subsectors[i].sector)
      visible_subsectors[n++] = &subsectors[i];
  qsort(visible_subsectors, (size_t)n, sizeof(*visible_subsectors), CompareFloorFlat);
  visible_subsectors_count = n;
  visible_subsectors_count_prev = seen;
}

void glq_MapDrawSubsectors(player_t *, int fx, int fy, fixed_t mx, fixed_t my, int fw, int fh, fixed_t scale)
{
  const float alpha =
      (float)((automapmode & am_overlay) ? map_textured_overlay_trans : map_textured_trans) / 100.0f;
  if (alpha == 0.0f || !subsectorloops || !map_subsectors || scale <= 0)
    return;

  int seen = numsubsectors;
  if (!vmq_cheating) {
    seen = 0;
    for (int i = 0; i < numsubsectors; i++)
      seen += map_subsectors[i] != 0;
  }
  if (seen != visible_subsectors_count_prev)
    ListSeenSubsectors(seen);

  glapi.PushMatrix();
  glapi.Scissor(fx, SCREENHEIGHT - (fh + fy), fw, fh);
  glapi.Enable(GL_SCISSOR_TEST);
  if (automapmode & am_rotate) {
    const float cx = (float)fx + (float)fw / 2.0f, cy = (float)fy + (float)fh / 2.0f;
    glapi.Translatef(cx, cy, 0.0f);
    glapi.Rotatef((float)(angle_t)(viewangle - ANG90) * 180.0f / 2147483648.0f, 0.0f, 0.0f, 1.0f);
    glapi.Translatef(-cx, -cy, 0.0f);
  }
  const float s = (float)scale;
  glapi.Translatef((float)fx - s * ((float)mx / 65536.0f) / 65536.0f, s * ((float)my / 65536.0f) / 65536.0f + (float)fh + (float)fy,
                   0.0f);
  const float k = -(128.0f * s / 16.0f / 65536.0f);
  glapi.Scalef(k, k, 1.0f);

  static sector_t temp;
  for (int i = 0; i < visible_subsectors_count; i++) {
    subsector_t *sub = visible_subsectors[i];
    sector_t *sec = sub->sector;
    // Both boxes in automap units.
    if (sec->bbox[BOXLEFT] > am_frame.bbox[BOXRIGHT] || sec->bbox[BOXRIGHT] < am_frame.bbox[BOXLEFT] ||
        sec->bbox[BOXBOTTOM] > am_frame.bbox[BOXTOP] || sec->bbox[BOXTOP] < am_frame.bbox[BOXBOTTOM])
      continue;
    GLTexture *t = glq_RegisterFlat(flattranslation[sec->floorpic], 1);
    if (!t)
      continue;
    int floorlight = sec->lightlevel, ceilinglight = sec->lightlevel;
    const sector_t *fake = R_FakeFlat(sec, &temp, &floorlight, &ceilinglight, 0);
    if (!fake)
      fake = sec;
    glq_BindFlat(t, 0);
    glq_StaticLightAlpha(glq_Calc2DLightLevel(floorlight), alpha);
    const float du = (float)fake->floor_xoffs / 4194304.0f, dv = (float)fake->floor_yoffs / 4194304.0f;

    const GLMapSubsector *loops = &subsectorloops[sub - subsectors];
    for (int l = 0; l < loops->loopcount; l++) {
      const GLLoopDef *loop = &loops->loops[l];
      glapi.Begin((GLenum)loop->mode);
      for (int v = loop->vertexindex; v < loop->vertexindex + loop->vertexcount; v++) {
        const vbo_xyz_uv_t *vx = &flats_vbo[v];
        glapi.TexCoord2f(du + vx->u, dv + vx->v);
        glapi.Vertex3f(vx->x, vx->z, 0.0f);
      }
      glapi.End();
    }
  }

  glapi.PopMatrix();
  glapi.Disable(GL_SCISSOR_TEST);
}
