// Detail textures.
//
// Sections:
//   1. Definitions: the "detail" block, pictures, assignment to textures
//   2. Start-up, the setting and level preprocessing
//   3. Per frame: unit 1, binding, distance
//   4. The same pass (multitexturing)
//   5. The separate pass (no multitexturing) and sorting by detail
//
// The colour of a detailed texel is base x detail x 2: unit 1 combines with
// RGB scale 2 in the same pass; the separate pass decals the detail and
// blends destination-colour / source-colour, which doubles the same product.

#include "gl_detail.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "SDL/i_image.h"
#include "gl_api.h"
#include "gl_flood.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_texture.h"
#include "gl_vertex.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "r_data.h"
#include "sc_man.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

detail_t *details;
int details_count, details_size;
int render_usedetail;
float gl_detail_maxdist_sqrt;
int scene_has_details;
int last_detail_texid = -1;

static const char *DetailItem_Keywords[TAG_DETAIL_MAX + 1] = {"walls", "flats", NULL};

// ---------------------------------------------------------------------------
// 1. Definitions
// ---------------------------------------------------------------------------

static unsigned int UploadDetailGL(const byte *rgba, int width, int height)
{
  GLuint id = 0;
  glapi.GenTextures(1, &id);
  if (!id)
    return 0;
  // Made while unit 0 is current: the name is bound to unit 1 when drawn.
  glapi.BindTexture(GL_TEXTURE_2D, id);
  glapi.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glq_BuildMipmaps(width, height, (void *)rgba, GL_REPEAT);
  if (gl_ext_texture_filter_anisotropic)
    glapi.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        (GLfloat)(1 << (gl_texture_filter_anisotropic < 0   ? 0
                                        : gl_texture_filter_anisotropic > 4 ? 4
                                                                            : gl_texture_filter_anisotropic)));
  glq_ResetLastTexture();
  return id;
}

unsigned int (*glq_UploadDetail)(const byte *rgba, int width, int height) = UploadDetailGL;

// The picture of a lump in the hi-res namespace, opaque; 0 when missing or
// unreadable.
static unsigned int glq_LoadDetailName(const char *name)
{
  const int lump = W_CheckNumForName(name, ns_hires);
  if (lump < 0)
    return 0;
  int w = 0, h = 0;
  const char *error = "";
  const void *data = W_LockLumpNum(lump);
  byte *rgba = I_DecodeImage(data, W_LumpLength(lump), &w, &h, &error);
  W_UnlockLumpNum(lump);
  if (!rgba) {
    lprintf(LO_WARN, "glq_LoadDetailName: cannot read %.8s: %s\n", name, error);
    return 0;
  }
  // A detail picture has no transparency: its alpha would cut holes in
  // the base.
  for (size_t i = 0; i < (size_t)w * (size_t)h; i++)
    rgba[i * 4 + 3] = 255;
  const unsigned int texid = glq_UploadDetail(rgba, w, h);
  Z_Free(rgba);
  return texid;
}

static void SkipRestOfLine(void)
{
  while (SC_Check()) {
    SC_GetString();
    // A closing brace on the line still closes its list.
    if (!strcmp(sc_String, "}")) {
      SC_UnGet();
      return;
    }
  }
}

// A number of a detail's line; false for a token that is none.
static vboolean ReadFloat(float *f)
{
  if (!SC_Check())
    return vfalse;
  SC_GetString();
  if (!strcmp(sc_String, "}")) {
    SC_UnGet();
    return vfalse;
  }
  float v;
  if (!M_StrToFloat(sc_String, &v) || !std::isfinite(v))
    return vfalse;
  *f = v;
  return vtrue;
}

// The rest of a definition's line: a picture's lump name, then up to four
// numbers. True when the picture loaded.
static vboolean glq_ReadDetailParams(detail_t *detail)
{
  vboolean result = vfalse;
  if (SC_Check()) {
    SC_GetString();
    if (!strcmp(sc_String, "}")) {
      SC_UnGet();
      return vfalse;
    }
    if (strlen(sc_String) <= 8) {
      const unsigned int texid = glq_LoadDetailName(sc_String);
      if (texid) {
        detail->texid = texid;
        float v;
        // A size not above 0 would divide by it: the default stays.
        if (ReadFloat(&v) && v > 0.0f)
          detail->width = v;
        if (ReadFloat(&v) && v > 0.0f)
          detail->height = v;
        if (ReadFloat(&v))
          detail->offsetx = v / detail->width;
        if (ReadFloat(&v))
          detail->offsety = v / detail->height;
        result = vtrue;
      }
    }
  }
  SkipRestOfLine();
  return result;
}

static void AddDetail(const detail_t *detail)
{
  if (details_count >= details_size) {
    details_size = details_size ? details_size * 2 : 128;
    details = (detail_t *)Z_Realloc(details, (size_t)details_size * sizeof(*details), PU_STATIC, NULL);
  }
  details[details_count++] = *detail;
}

static void ResetDefault(detail_t *d)
{
  d->texid = 0;
  d->texture_num = -1;  // no texture's own entry
  d->width = d->height = 16.0f;
  d->offsetx = d->offsety = 0.0f;
}

// The next token opens a list; anything else is left to be read again and
// the list is abandoned.
static vboolean OpenList(void)
{
  if (!SC_GetString())
    return vfalse;
  if (strcmp(sc_String, "{")) {
    SC_UnGet();
    return vfalse;
  }
  return vtrue;
}

// The next token of an open list; false at its "}" or the script's end.
static vboolean NextInList(void)
{
  return SC_GetString() && strcmp(sc_String, "}");
}

static void ParseDetailSection(int tag)
{
  detail_t *def = &details[tag];
  ResetDefault(def);
  if (SC_Check())
    glq_ReadDetailParams(def);

  if (!OpenList())
    return;
  while (NextInList()) {
    // A name no texture can have, or no texture has: its line is dropped
    // whole, so that its parameters are not read as names.
    int num = -1;
    if (strlen(sc_String) <= 8)
      num = tag == TAG_DETAIL_WALL ? R_CheckTextureNumForName(sc_String) : W_CheckNumForName(sc_String, ns_flats);
    if (num < 0) {
      SkipRestOfLine();
      continue;
    }
    detail_t d;
    ResetDefault(&d);
    d.texture_num = num;
    const vboolean own = glq_ReadDetailParams(&d);
    // The default's array slot may move as entries are added.
    if (own || details[tag].texid) {
      if (!own)
        d.texid = 0;
      AddDetail(&d);
    }
  }
}

void glq_ParseDetail(void)
{
  glq_ShutdownDetail();
  details_size = 128;
  details = (detail_t *)Z_Calloc((size_t)details_size, sizeof(*details), PU_STATIC, NULL);
  details_count = 2;
  ResetDefault(&details[TAG_DETAIL_WALL]);
  ResetDefault(&details[TAG_DETAIL_FLAT]);

  // The keyword's line up to a brace on it, then the block's brace.
  while (SC_Check()) {
    SC_GetString();
    if (!strcmp(sc_String, "{")) {
      SC_UnGet();
      break;
    }
  }
  if (!OpenList())
    return;
  while (NextInList()) {
    for (int tag = 0; tag < TAG_DETAIL_MAX; tag++)
      if (!strcasecmp(sc_String, DetailItem_Keywords[tag])) {
        ParseDetailSection(tag);
        break;
      }
  }
}

void glq_SetTexDetail(GLTexture *t)
{
  t->detail = NULL;
  if (!details || details_count < 2)
    return;
  const detail_t *d = NULL;
  for (int i = 0; i < details_count && !d; i++)
    if (details[i].texture_num == t->index)
      d = &details[i];
  if (!d) {
    if (t->textype == GLDT_TEXTURE)
      d = &details[TAG_DETAIL_WALL];
    else if (t->textype == GLDT_FLAT)
      d = &details[TAG_DETAIL_FLAT];
  }
  // Listed without a picture: no detail in either drawing.
  if (!d || !d->texid)
    return;
  t->detail = (detail_t *)d;
  t->detail_width = (float)t->realtexwidth / d->width;
  t->detail_height = (float)t->realtexheight / d->height;
}

// ---------------------------------------------------------------------------
// 2. Start-up, the setting and level preprocessing
// ---------------------------------------------------------------------------

void glq_ShutdownDetail(void)
{
  if (details) {
    for (int i = 0; i < details_count; i++)
      if (details[i].texid) {
        GLuint id = details[i].texid;
        glapi.DeleteTextures(1, &id);
      }
    Z_Free(details);
  }
  details = NULL;
  details_count = details_size = 0;
}

void glq_InitDetail(void)
{
  gl_detail_maxdist_sqrt = sqrtf((float)gl_detail_maxdist);
  static bool registered;
  if (!registered) {
    registered = true;
    atexit(glq_ShutdownDetail);
  }
  M_ChangeUseDetail();
}

void M_ChangeUseDetail(void)
{
  render_usedetail = V_GetMode() == VID_MODEGL ? gl_allow_detail_textures : 0;
  if (V_GetMode() != VID_MODEGL)
    return;
  glq_EnableDetail(1);
  glq_EnableDetail(0);
  glq_FlushTextures();
}

void glq_PreprocessDetail(void)
{
  if (!gl_arb_multitexture || !GLEXT_glClientActiveTextureARB || !GLEXT_glActiveTextureARB)
    return;
  const byte *base = (const byte *)flats_vbo;
  if (flats_vbo_id) {
    GLEXT_glBindBufferARB(GL_ARRAY_BUFFER_ARB, flats_vbo_id);
    base = NULL;
  }
  const void *uv = base ? (const void *)(base + 12) : (const void *)(uintptr_t)12;
  GLEXT_glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glapi.TexCoordPointer(2, GL_FLOAT, sizeof(vbo_xyz_uv_t), uv);
  GLEXT_glClientActiveTextureARB(GL_TEXTURE1_ARB);
  glapi.TexCoordPointer(2, GL_FLOAT, sizeof(vbo_xyz_uv_t), uv);
  GLEXT_glClientActiveTextureARB(GL_TEXTURE0_ARB);

  GLEXT_glActiveTextureARB(GL_TEXTURE1_ARB);
  glapi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glapi.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
  glapi.TexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2);
  GLEXT_glActiveTextureARB(GL_TEXTURE0_ARB);
}

// ---------------------------------------------------------------------------
// 3. Per frame: unit 1, binding, distance
// ---------------------------------------------------------------------------

void glq_EnableDetail(int enable)
{
  if (!gl_arb_multitexture || !render_usedetail)
    return;
  glq_EnableTexture2D(GL_TEXTURE1_ARB, enable);
  glq_EnableClientCoordArray(GL_TEXTURE1_ARB, enable);
}

void glq_InitFrameDetails(void)
{
  last_detail_texid = -1;
  scene_has_details = render_usedetail && (scene_has_wall_details || scene_has_flat_details);
}

void glq_BindDetailARB(GLTexture *t, int enable)
{
  if (!scene_has_details)
    return;
  glq_EnableTexture2D(GL_TEXTURE1_ARB, enable);
  glq_EnableClientCoordArray(GL_TEXTURE1_ARB, enable);
  if (enable && t && t->detail && (int)t->detail->texid != last_detail_texid && GLEXT_glActiveTextureARB) {
    last_detail_texid = (int)t->detail->texid;
    GLEXT_glActiveTextureARB(GL_TEXTURE1_ARB);
    glapi.BindTexture(GL_TEXTURE_2D, t->detail->texid);
    GLEXT_glActiveTextureARB(GL_TEXTURE0_ARB);
  }
}

void glq_BindDetail(GLTexture *t, int enable)
{
  if (!scene_has_details)
    return;
  if (enable && t && t->detail && (int)t->detail->texid != last_detail_texid) {
    last_detail_texid = (int)t->detail->texid;
    glapi.BindTexture(GL_TEXTURE_2D, t->detail->texid);
    // Bound past the texture cache: its next bind must reach GL.
    glq_ResetLastTexture();
  }
}

// The squared distance from P to the segment A-B.
static float distance2piece(float px, float py, float ax, float ay, float bx, float by)
{
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  const float pax = px - ax, pay = py - ay;
  if (len2 == 0.0f)
    return pax * pax + pay * pay;
  const float s = pax * dx + pay * dy;
  const float t = dx * (px - bx) + dy * (py - by);
  if (s * t > 0.0001f) {
    const float pbx = px - bx, pby = py - by;
    const float a2 = pax * pax + pay * pay, b2 = pbx * pbx + pby * pby;
    return a2 < b2 ? a2 : b2;
  }
  const float cross = pax * dy - pay * dx;
  return cross * cross / len2;
}

// Compared with the root of the setting, squared distance against it: the
// setting's 65535 reaches 16 GL units, 2048 map units.
vboolean glq_IsDetailVisible(float x, float y, float x1, float y1, float x2, float y2)
{
  if (gl_detail_maxdist_sqrt == 0.0f)
    return vtrue;
  return distance2piece(x, y, x1, y1, x2, y2) < gl_detail_maxdist_sqrt;
}

// ---------------------------------------------------------------------------
// 4. The same pass
// ---------------------------------------------------------------------------

static void DetailStrip(const GLTexture *t, const gl_strip_coords_t *c1, gl_strip_coords_t *c2)
{
  *c2 = *c1;
  for (int i = 0; i < 4; i++) {
    c2->t[i][0] = c1->t[i][0] * t->detail_width + t->detail->offsetx;
    c2->t[i][1] = c1->t[i][1] * t->detail_height + t->detail->offsety;
  }
}

void glq_DrawTriangleStripARB(GLWall *, gl_strip_coords_t *c1, gl_strip_coords_t *c2)
{
  glapi.Begin(GL_TRIANGLE_STRIP);
  for (int i = 0; i < 4; i++) {
    GLEXT_glMultiTexCoord2fvARB(GL_TEXTURE0_ARB, c1->t[i]);
    GLEXT_glMultiTexCoord2fvARB(GL_TEXTURE1_ARB, c2->t[i]);
    glapi.Vertex3fv(c1->v[i]);
  }
  glapi.End();
}

static void Corner(const GLWall *wall, float u, float v)
{
  const GLTexture *t = wall->gltexture;
  GLEXT_glMultiTexCoord2fARB(GL_TEXTURE0_ARB, u, v);
  GLEXT_glMultiTexCoord2fARB(GL_TEXTURE1_ARB, u * t->detail_width + t->detail->offsetx,
                             v * t->detail_height + t->detail->offsety);
}

// The wall's fan as the plain drawing has it, each corner's coordinates
// set by `corner` and the edges split with the detail's.
static void DetailFan(const GLWall *wall, void (*corner)(const GLWall *, float, float))
{
  const GLSeg *g = wall->glseg;
  glq_StaticLightAlpha(wall->light, wall->alpha);
  glapi.Begin(GL_TRIANGLE_FAN);
  corner(wall, wall->ul, wall->vb);
  glapi.Vertex3f(g->x1, wall->ybottom, g->z1);
  if (gl_seamless && !g->fracleft)
    glq_SplitLeftEdge(wall, vtrue);
  corner(wall, wall->ul, wall->vt);
  glapi.Vertex3f(g->x1, wall->ytop, g->z1);
  corner(wall, wall->ur, wall->vt);
  glapi.Vertex3f(g->x2, wall->ytop, g->z2);
  if (gl_seamless && !g->fracright)
    glq_SplitRightEdge(wall, vtrue);
  corner(wall, wall->ur, wall->vb);
  glapi.Vertex3f(g->x2, wall->ybottom, g->z2);
  glapi.End();
}

void glq_DrawWallWithDetail(GLWall *wall)
{
  GLTexture *t = wall->gltexture;
  if (wall->flag == GLWF_UPPER_FLOOD || wall->flag == GLWF_LOWER_FLOOD) {
    gl_strip_coords_t c1, c2;
    glq_BindFlat(t, 0);
    glq_SetupFloodStencil(wall);
    glq_SetupFloodedPlaneCoords(wall, &c1);
    glq_SetupFloodedPlaneLight(wall);
    DetailStrip(t, &c1, &c2);
    glq_BindDetailARB(t, 1);
    glq_DrawTriangleStripARB(wall, &c1, &c2);
    glq_BindDetailARB(t, 0);
    glq_ClearFloodStencil(wall);
    return;
  }

  DetailFan(wall, Corner);
}

// ---------------------------------------------------------------------------
// 5. The separate pass and sorting by detail
// ---------------------------------------------------------------------------

static const detail_t *WallDetail(const void *item)
{
  const GLTexture *t = ((const GLDrawItem *)item)->wall->gltexture;
  return t ? t->detail : NULL;
}

static const detail_t *FlatDetail(const void *item)
{
  const GLTexture *t = ((const GLDrawItem *)item)->flat->gltexture;
  return t ? t->detail : NULL;
}

static int CompareDetails(const detail_t *a, const detail_t *b)
{
  const unsigned int ia = a ? a->texid : 0, ib = b ? b->texid : 0;
  return ia < ib ? -1 : ia > ib ? 1 : 0;
}

int dicmp_wall_detail(const void *a, const void *b)
{
  return CompareDetails(WallDetail(a), WallDetail(b));
}

static int dicmp_flat_detail(const void *a, const void *b)
{
  return CompareDetails(FlatDetail(a), FlatDetail(b));
}

void glq_DrawItemsSortByDetail(GLDrawItemType itemtype)
{
  int (*cmp)(const void *, const void *) = NULL;
  if (itemtype >= GLDIT_WALL && itemtype <= GLDIT_FAWALL)
    cmp = dicmp_wall_detail;
  else if (itemtype >= GLDIT_CEILING && itemtype <= GLDIT_AFLOOR)
    cmp = dicmp_flat_detail;
  if (cmp && glq_drawinfo.num_items[itemtype] > 1)
    glq_DrawItemsSort(itemtype, cmp);
}

static void DetailCorner(const GLWall *wall, float u, float v)
{
  const GLTexture *t = wall->gltexture;
  glapi.TexCoord2f(u * t->detail_width + t->detail->offsetx, v * t->detail_height + t->detail->offsety);
}

void glq_DrawWallDetail_NoARB(GLWall *wall)
{
  GLTexture *t = wall->gltexture;
  const GLSeg *g = wall->glseg;
  if (!t || !t->detail || !t->detail->texid || wall->flag > GLWF_LOWER_FLOOD ||
      !glq_IsDetailVisible(xCamera, yCamera, g->x1, g->z1, g->x2, g->z2))
    return;
  glq_BindDetail(t, 1);

  if (wall->flag == GLWF_UPPER_FLOOD || wall->flag == GLWF_LOWER_FLOOD) {
    if (gl_use_fog && wall->seg && wall->seg->backsector) {
      wall->fogdensity = glq_CalcFogDensity(wall->seg->frontsector, wall->seg->backsector->lightlevel, GLDIT_FWALL);
      glq_SetFog(wall->fogdensity);
    }
    gl_strip_coords_t c1, c2;
    glq_SetupFloodStencil(wall);
    glq_SetupFloodedPlaneLight(wall);
    glq_SetupFloodedPlaneCoords(wall, &c1);
    DetailStrip(t, &c1, &c2);
    glq_DrawTriangleStrip(wall, &c2);
    glq_ClearFloodStencil(wall);
    return;
  }

  DetailFan(wall, DetailCorner);
}

void glq_DrawFlatDetail_NoARB(GLFlat *flat)
{
  GLTexture *t = flat->gltexture;
  if (!t || !t->detail || !t->detail->texid || flat->sectornum < 0)
    return;
  const detail_t *d = t->detail;
  glq_BindDetail(t, 1);
  glq_StaticLightAlpha(flat->light, flat->alpha);

  glapi.PushMatrix();
  glapi.Translatef(0.0f, flat->z, 0.0f);
  glapi.MatrixMode(GL_TEXTURE);
  glapi.PushMatrix();
  if ((flat->flags & GLFLAT_HAVE_OFFSET) || d->offsetx != 0.0f || d->offsety != 0.0f)
    glapi.Translatef(d->offsetx + flat->uoffs * t->detail_width, d->offsety + flat->voffs * t->detail_height, 0.0f);
  glapi.Scalef(t->detail_width, t->detail_height, 1.0f);

  if (flat->sectornum < flats_display_list_size) {
    glapi.CallList((GLuint)(flats_display_list + flat->sectornum));
  } else if (sectorloops) {
    const GLSector *s = &sectorloops[flat->sectornum];
    for (int i = 0; i < s->loopcount; i++)
      glapi.DrawArrays((GLenum)s->loops[i].mode, s->loops[i].vertexindex, s->loops[i].vertexcount);
  }

  glapi.PopMatrix();
  glapi.MatrixMode(GL_MODELVIEW);
  glapi.PopMatrix();
}

static void DrawFlatsDetail(GLDrawItemType itemtype)
{
  glq_DrawItemsSortByDetail(itemtype);
  for (int i = glq_drawinfo.num_items[itemtype] - 1; i >= 0; i--) {
    GLFlat *flat = glq_drawinfo.items[itemtype][i].flat;
    glq_SetFog(flat->fogdensity);
    glq_DrawFlatDetail_NoARB(flat);
  }
}

static void DrawWallsDetail(GLDrawItemType itemtype, vboolean skip_holes)
{
  glq_DrawItemsSortByDetail(itemtype);
  for (int i = glq_drawinfo.num_items[itemtype] - 1; i >= 0; i--) {
    GLWall *wall = glq_drawinfo.items[itemtype][i].wall;
    if (skip_holes && wall->gltexture && (wall->gltexture->flags & GLTEXTURE_HASHOLES))
      continue;
    glq_SetFog(wall->fogdensity);
    glq_DrawWallDetail_NoARB(wall);
  }
}

void glq_DrawDetail_NoARB(void)
{
  if (!scene_has_wall_details && !scene_has_flat_details)
    return;

  glapi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glapi.BlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  last_detail_texid = -1;

  if (scene_has_flat_details) {
    glapi.Enable(GL_CULL_FACE);
    glapi.CullFace(GL_FRONT);
    DrawFlatsDetail(GLDIT_FLOOR);
    glapi.CullFace(GL_BACK);
    DrawFlatsDetail(GLDIT_CEILING);
    glapi.Disable(GL_CULL_FACE);
  }

  if (scene_has_wall_details) {
    DrawWallsDetail(GLDIT_WALL, vfalse);
    // With the stencil, the masked walls with holes had theirs inside it.
    DrawWallsDetail(GLDIT_MWALL, gl_use_stencil);
    if (glq_drawinfo.num_items[GLDIT_FWALL]) {
      glapi.PolygonOffset(1.0f, 128.0f);
      glapi.Enable(GL_POLYGON_OFFSET_FILL);
      glapi.Enable(GL_STENCIL_TEST);
      DrawWallsDetail(GLDIT_FWALL, vfalse);
      glapi.Disable(GL_STENCIL_TEST);
      glapi.PolygonOffset(0.0f, 0.0f);
      glapi.Disable(GL_POLYGON_OFFSET_FILL);
    }
    DrawWallsDetail(GLDIT_TWALL, vfalse);
  }

  glapi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glq_ResetLastTexture();
}
