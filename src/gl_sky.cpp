// The OpenGL sky: the sky parts of walls queued as sky walls, then painted
// as a box of six (or three) textures, a dome of strips, one screen quad,
// or the sky walls themselves with generated screen coordinates; and the
// "skybox" definitions that name the boxes.

#include "gl_sky.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "g_compat.h"
#include "gl_api.h"
#include "gl_detail.h"
#include "gl_main.h"
#include "gl_scene.h"
#include "gl_texture.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_settings.h"
#include "p_setup.h"
#include "r_data.h"
#include "r_main.h"
#include "r_sky.h"
#include "sc_man.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "z_zone.h"

// Collects the sky walls of a frame and paints the sky from them. glq_InitFrameSky has to clear
// SkyBox before the first wall; glq_AddSkyTexture then gives each wall its texture and shift,
// queues it as GLDIT_SWALL and copies the first textured one into SkyBox. The strips painter draws
// the queued walls themselves, while the box, dome and screen painters first lay down the walls'
// depth and then paint one background from SkyBox. Box definitions arrive separately through
// glq_ParseSkybox, and the dome's vertex arrays are kept between frames.
int gl_drawskys = skytype_standard;
SkyBoxParams_t SkyBox;

// Half the size of the box and of the caps, in GL units.
#define SKY_R 255.9921875f

//
// Sky boxes and their definitions
//

static std::vector<box_skybox_t> BoxSkybox;
// Points into BoxSkybox, so it goes stale when that list grows or is cleared; code that does
// either must set it again. Null when no box is named after the current sky texture.
box_skybox_t *BoxSkybox_default;

// An index outside the list, such as the -1 of R_BoxSkyboxNumForName, gives null. The pointer
// holds until the list next grows or is cleared, so keep the index rather than the pointer.
box_skybox_t *R_GetBoxSkybox(int index)
{
  if (index < 0 || index >= (int)BoxSkybox.size())
    return NULL;
  return &BoxSkybox[(size_t)index];
}

// Case is ignored and eight characters count. The first match wins, so an earlier definition hides
// a later one of the same name.
int R_BoxSkyboxNumForName(const char *name)
{
  for (size_t i = 0; i < BoxSkybox.size(); i++)
    if (!strncasecmp(BoxSkybox[i].name, name, 8))
      return (int)i;
  return -1;
}

void R_SetBoxSkybox(int texture)
{
  BoxSkybox_default = NULL;
  for (box_skybox_t &box : BoxSkybox)
    if (R_CheckTextureNumForName(box.name) == texture) {
      BoxSkybox_default = &box;
      return;
    }
}

// At most 8 characters, upper-cased.
static void CopyName(char dest[9], const char *src)
{
  size_t i = 0;
  for (; i < 8 && src[i]; i++)
    dest[i] = (char)toupper((unsigned char)src[i]);
  dest[i] = 0;
}

// Takes the next token as the box's name, then options, then the face list. A closed list with a
// wrong count or an unknown face is still read to its brace, so that parsing goes on behind it;
// the box itself is dropped with a warning.
void glq_ParseSkybox(void)
{
  if (!SC_GetString())
    return;

  box_skybox_t box;
  // The zero fill matters later: a box with three names keeps faces[5] empty, which is how
  // glq_DrawBoxSkyBox tells it from one with six.
  memset(&box, 0, sizeof(box));
  CopyName(box.name, sc_String);

  // Options on the name's line, up to a face list opened on it.
  while (SC_Check()) {
    SC_GetString();
    if (!strcmp(sc_String, "{")) {
      SC_UnGet();
      break;
    }
    if (!strcasecmp(sc_String, "fliptop"))
      box.fliptop = 1;
  }

  const char *why = NULL;
  int facecount = 0;
  vboolean closed = vfalse;
  // A token that opens no face list is put back for whoever reads the script next; at the end of
  // the script there is none to put back.
  if (!SC_GetString() || strcmp(sc_String, "{")) {
    why = "no face list";
    if (!sc_End)
      SC_UnGet();
  } else {
    while (SC_GetString()) {
      if (!strcmp(sc_String, "}")) {
        closed = vtrue;
        break;
      }
      // Names past the sixth are counted but not stored: a list of seven stays within the array
      // and still fails the count test below.
      if (facecount < 6) {
        size_t n = strlen(sc_String);
        if (n > 8)
          n = 8;
        memcpy(box.faces[facecount], sc_String, n);
        box.faces[facecount][n] = 0;
      }
      facecount++;
    }
    if (!closed)
      why = "its face list is not closed";
    else if (facecount != 3 && facecount != 6)
      why = "it names neither 3 nor 6 faces";
    else
      for (int i = 0; i < facecount && !why; i++)
        if (R_CheckTextureNumForName(box.faces[i]) < 0)
          why = "a face is no wall texture";
  }

  if (why) {
    lprintf(LO_WARN, "glq_ParseSkybox: skybox %s dropped: %s\n", box.name, why);
  } else {
    // The list moves when it grows: the default is chosen again below.
    BoxSkybox.push_back(box);
  }
  R_SetBoxSkybox(skytexture);
}

// The face is clamped at its borders, so filtering does not blend in the opposite edge and show
// the seams of the box. When it returns false nothing was bound and the previous texture stays in
// place.
vboolean glq_BindFace(box_skybox_t *box, int index)
{
  const int num = R_CheckTextureNumForName(box->faces[index]);
  if (num < 0)
    return vfalse;
  GLTexture *t = glq_RegisterTexture(num, vfalse, vfalse);
  if (!t)
    return vfalse;
  glq_BindTexture(t, GLTEXTURE_CLAMPXY);
  return vtrue;
}

//
// The frame's sky
//

void glq_InitSky(void)
{
  for (GLSkyVBO &vbo : sky_vbo) {
    Z_Free(vbo.loops);
    Z_Free(vbo.data);
  }
  memset(sky_vbo, 0, sizeof(sky_vbo));
  memset(&SkyBox, 0, sizeof(SkyBox));
  // No texture is meant to match -1, so the next dome reads its cap colours and is built anew.
  SkyBox.index = -1;
  y_offset_saved = 0.0f;
}

// Clears what belongs to one frame. The null gltexture marks that no sky wall has been seen yet.
// SkyBox.index and the cap colours are left alone, since they describe the dome kept from earlier
// frames.
void glq_InitFrameSky(void)
{
  SkyBox.type = 0;
  SkyBox.wall.gltexture = NULL;
  SkyBox.x_scale = SkyBox.y_scale = 0.0f;
  SkyBox.x_offset = SkyBox.y_offset = 0.0f;
  SkyBox.side = NULL;
}

// Gives the texture matrix scale for one wall; a negative x scale mirrors the picture. Without
// mouse look a texture 256 wide gets 0.5 by 1.25 and one 1024 wide 0.125 by 1.25. An unknown width
// counts as 256.
void glq_GetScreenSkyScale(GLWall *wall, float *scale_x, float *scale_y)
{
  const float k = wall->flag == GLWF_SKYFLIP ? -128.0f : 128.0f;
  const float bw = wall->gltexture && wall->gltexture->buffer_width > 0 ? (float)wall->gltexture->buffer_width
                                                                        : 256.0f;
  if (mlook_or_fov) {
    *scale_y = skyscale * 127.0f / 160.0f;
    *scale_x = k * skyscale / bw;
  } else {
    *scale_y = 1.25f;
    *scale_x = k / bw;
  }
}

// The line a sky value transfers the sky from, when it names one.
static const line_t *TransferLine(int sky)
{
  if (!(sky & (int)0x80000000u))
    return NULL;
  const int line = sky & 0x7FFFFFFF;
  return line < numlines ? &lines[line] : NULL;
}

// A transfer named by sky1 wins over one named by sky2. Without a usable line and first side, the
// wall gets skytexture with the view's shifts. skytype is a bit set, 1 for a sky above and 2 for
// one below, gathered over the frame for the caps.
void glq_AddSkyTexture(GLWall *wall, int sky1, int sky2, int skytype)
{
  wall->gltexture = NULL;
  const line_t *l = TransferLine(sky1);
  if (!l)
    l = TransferLine(sky2);

  side_t *side = NULL;
  if (l && l->sidenum[0] != NO_INDEX)
    side = &sides[l->sidenum[0]];

  if (side) {
    SkyBox.side = side;
    const int tex = texturetranslation[side->toptexture];
    const vboolean force = tex == skytexture || l->special == 271 || l->special == 272;
    wall->gltexture = glq_RegisterTexture(tex, vfalse, force);
    // The unsigned sum wraps at a full turn, and the shift leaves 0 to 8191, scaled to degrees:
    // 0x40000000 gives 2048 and so 90. Without mouse look that becomes a skyyaw of 2, which the x
    // scale of 0.5 for a 256-wide texture turns into one texture width per quarter turn.
    const float a = (float)((side->textureoffset + viewangle) >> 19) * 360.0f / 8192.0f;
    if (mlook_or_fov) {
      wall->skyyaw = -2.0f * (270.0f - a + 90.0f) / 90.0f / skyscale;
      wall->skyymid = skyYShift + (float)side->rowoffset / 65536.0f / 100.0f;
    } else {
      wall->skyyaw = -2.0f * (-a / 90.0f);
      wall->skyymid = ((float)side->rowoffset / 65536.0f - 28.0f) / 100.0f * 200.0f / 319.5f;
    }
    wall->flag = l->special == 272 ? GLWF_SKY : GLWF_SKYFLIP;
  } else {
    wall->gltexture = glq_RegisterTexture(skytexture, vfalse, vtrue);
    wall->skyyaw = skyXShift;
    wall->skyymid = skyYShift;
    wall->flag = GLWF_SKY;
  }

  // A wall without a texture is not queued, so it adds neither sky nor depth.
  if (!wall->gltexture)
    return;
  SkyBox.type |= (unsigned)skytype;
  wall->gltexture->flags |= GLTEXTURE_SKY;
  glq_AddDrawItem(GLDIT_SWALL, wall);

  // The first textured wall of the frame stands for the whole background; later ones are queued
  // without replacing it. The offsets are prepared for the sky type in use: degrees for the dome,
  // raw angle units for the screen quad, and texture scales for the caps otherwise.
  if (!SkyBox.wall.gltexture) {
    SkyBox.wall = *wall;
    switch (gl_drawskys) {
    case skytype_skydome:
      if (SkyBox.side) {
        SkyBox.x_offset = (float)((double)(uint32_t)SkyBox.side->textureoffset * 180.0 / 2147483648.0);
        SkyBox.y_offset = (float)SkyBox.side->rowoffset / 65536.0f;
      }
      break;
    case skytype_screen:
      if (SkyBox.side) {
        SkyBox.x_offset = (float)SkyBox.side->textureoffset;
        SkyBox.y_offset = (float)SkyBox.side->rowoffset / 65536.0f;
      }
      break;
    default:
      glq_GetScreenSkyScale(wall, &SkyBox.x_scale, &SkyBox.y_scale);
      break;
    }
  }
}

static void SkyWallQuad(const GLWall *wall)
{
  glapi.Begin(GL_TRIANGLE_STRIP);
  glapi.Vertex3f(wall->glseg->x1, wall->ytop, wall->glseg->z1);
  glapi.Vertex3f(wall->glseg->x1, wall->ybottom, wall->glseg->z1);
  glapi.Vertex3f(wall->glseg->x2, wall->ytop, wall->glseg->z2);
  glapi.Vertex3f(wall->glseg->x2, wall->ybottom, wall->glseg->z2);
  glapi.End();
}

// The sky walls' depth alone, so that what lies behind them stays hidden
// when the sky is painted as a background.
static void glq_DrawFakeSkyStrips(void)
{
  // With gl_compatibility the colour mask is not used: the walls are drawn visibly and the colour
  // buffer is cleared afterwards. This therefore has to run before any picture that must survive
  // the clear.
  if (!gl_compatibility)
    glapi.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
  for (int i = glq_drawinfo.num_items[GLDIT_SWALL] - 1; i >= 0; i--)
    SkyWallQuad(glq_drawinfo.items[GLDIT_SWALL][i].wall);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  if (!gl_compatibility)
    glapi.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  else
    glapi.Clear(GL_COLOR_BUFFER_BIT);
}

//
// Standard sky: the walls with screen-generated coordinates
//

static void glq_DrawSkyCaps(void)
{
  if (!SkyBox.type || !SkyBox.wall.gltexture || !GetMouseLook())
    return;
  glq_BindTexture(SkyBox.wall.gltexture, 0);
  glapi.MatrixMode(GL_TEXTURE);
  glapi.PushMatrix();
  // The caps get the scale and shift of the frame's first sky wall, so that the sky runs on from
  // the walls into them.
  glapi.Scalef(SkyBox.x_scale, SkyBox.y_scale, 1.0f);
  glapi.Translatef(SkyBox.wall.skyyaw, SkyBox.wall.skyymid, 0.0f);
  for (unsigned kind = 1; kind <= 2; kind++) {
    if (!(SkyBox.type & kind))
      continue;
    const float y = kind == 1 ? SKY_R : -SKY_R;
    glapi.Begin(GL_TRIANGLE_STRIP);
    glapi.Vertex3f(-SKY_R, y, SKY_R);
    glapi.Vertex3f(SKY_R, y, SKY_R);
    glapi.Vertex3f(-SKY_R, y, -SKY_R);
    glapi.Vertex3f(SKY_R, y, -SKY_R);
    glapi.End();
  }
  glapi.PopMatrix();
  glapi.MatrixMode(GL_MODELVIEW);
}

void glq_DrawStripsSky(void)
{
  const vboolean standard = gl_drawskys == skytype_standard;
  vboolean palette_off = vfalse;
  if (standard) {
    // palette_off remembers that the shared palette was switched off here, so that the end of the
    // function turns it back on in that case alone.
    if (comp[comp_skymap] && gl_shared_texture_palette) {
      glapi.Disable(GL_SHARED_TEXTURE_PALETTE_EXT);
      palette_off = vtrue;
    }
    if (comp[comp_skymap] && (invul_method & INVUL_GREY))
      glapi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // SkyWallQuad sends no texture coordinates; GL generates them from the vertex positions. They
    // must be off again before geometry that brings its own coordinates is drawn.
    glapi.Enable(GL_TEXTURE_GEN_S);
    glapi.Enable(GL_TEXTURE_GEN_T);
    glapi.Enable(GL_TEXTURE_GEN_Q);
    if (comp[comp_skymap] || !(invul_method & INVUL_GREY))
      glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    SetTextureMode(TM_OPAQUE);
  }

  glq_EnableDetail(vfalse);
  glapi.MatrixMode(GL_TEXTURE);
  const float ratio = 1.0f;

  for (int i = glq_drawinfo.num_items[GLDIT_SWALL] - 1; i >= 0; i--) {
    GLWall *wall = glq_drawinfo.items[GLDIT_SWALL][i].wall;
    if (gl_drawskys == skytype_none) {
      glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
      glapi.Color4f(1.0f, 0.0f, 0.0f, 1.0f);
      SkyWallQuad(wall);
      glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
      continue;
    }
    float sx, sy;
    glq_GetScreenSkyScale(wall, &sx, &sy);
    glq_BindTexture(wall->gltexture, 0);
    glapi.PushMatrix();
    // Scale comes before translate in the calls, so a coordinate is shifted first and scaled
    // after: s becomes sx x (s + skyyaw).
    glapi.Scalef(sx, ratio * sy, 1.0f);
    glapi.Translatef(wall->skyyaw, wall->skyymid / ratio, 0.0f);
    SkyWallQuad(wall);
    glapi.PopMatrix();
  }

  glapi.MatrixMode(GL_MODELVIEW);
  glq_DrawSkyCaps();

  if (standard) {
    glapi.Disable(GL_TEXTURE_GEN_Q);
    glapi.Disable(GL_TEXTURE_GEN_T);
    glapi.Disable(GL_TEXTURE_GEN_S);
    if (palette_off)
      glapi.Enable(GL_SHARED_TEXTURE_PALETTE_EXT);
    SetFrameTextureMode();
  }
  if (gl_drawskys == skytype_none)
    glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
}

//
// The dome
//

GLSkyVBO sky_vbo[2];
// The vertical offset the dome was built with. It is baked into the texture coordinates, so
// RenderDome rebuilds when SkyBox.y_offset differs.
float y_offset_saved;

// The colour of the top and bottom rows of the sky, and their look under
// the invulnerability colormap.
static void glq_GetSkyCapColors(void)
{
  GLTexture *t = SkyBox.wall.gltexture;
  const int saved_frame = frame_fixedcolormap;
  // The fixed colormap is switched off while the texture is bound and read, so the averages come
  // from the plain colours. It must be restored before the frame goes on.
  frame_fixedcolormap = 0;
  glq_BindTexture(t, 0);
  int w = 0, h = 0;
  const byte *texels = glq_GetTextureBuffer(0, 0, &w, &h);
  frame_fixedcolormap = saved_frame;

  // Averages the RGBA texels of a range of rows, cut off at the texture's height. With no texels
  // to read it gives white instead of dividing by zero.
  auto average = [&](int first, int count, PalEntry_t *out) {
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = first; texels && y < first + count && y < h; y++)
      for (int x = 0; x < w; x++) {
        const byte *p = texels + ((size_t)y * (size_t)w + (size_t)x) * 4;
        r += p[0];
        g += p[1];
        b += p[2];
        n++;
      }
    if (!n) {
      out->r = out->g = out->b = 255;
      return;
    }
    out->r = (byte)(r / n);
    out->g = (byte)(g / n);
    out->b = (byte)(b / n);
  };
  // A texture 128 high gives rows 0 to 29 for the upper cap and 98 to 127 for the lower. With 30
  // rows or fewer both caps share one colour.
  const int top = h < 30 ? h : 30;
  average(0, top, &SkyBox.CeilingSkyColor[0]);
  if (h > 30)
    average(h - 30, 30, &SkyBox.FloorSkyColor[0]);
  else
    SkyBox.FloorSkyColor[0] = SkyBox.CeilingSkyColor[0];

  const byte *playpal = V_GetPlaypal();
  PalEntry_t *pairs[2][2] = {{&SkyBox.CeilingSkyColor[0], &SkyBox.CeilingSkyColor[1]},
                             {&SkyBox.FloorSkyColor[0], &SkyBox.FloorSkyColor[1]}};
  for (auto &pair : pairs) {
    *pair[1] = *pair[0];
    if (!playpal || numcolormaps <= 0)
      continue;
    // The second colour of a pair is the nearest palette entry sent through colormap 32, whose
    // table starts 32 x 256 bytes in. Without a palette or colormaps it stays equal to the plain
    // colour.
    const int best = V_BestColor(playpal, pair[0]->r, pair[0]->g, pair[0]->b);
    const lighttable_t *cm = fullcolormap + 32 * 256;
    const byte *c = playpal + cm[best] * 3;
    pair[1]->r = c[0];
    pair[1]->g = c[1];
    pair[1]->b = c[2];
  }
}

// A vertex of row r, column c of one half of the dome.
static void SkyVertex(GLSkyVertex *v, int r, int c, int rows, int columns, vboolean flipped, float yMult,
                      float yAdd, float delta, vboolean texture, const PalEntry_t *cap, vboolean mirrored,
                      int texw)
{
  const angle_t sixty = 0x2AAAAAAAu;  // 60 degrees
  // Row 0 lies 60 degrees above the horizon and the last row on it: with 4 rows, row 1 is at 45
  // degrees. The lower half is the same shape with its height negated.
  const angle_t side = (angle_t)((uint64_t)sixty * (uint64_t)(rows - r) / (uint64_t)rows);
  const double side_rad = (double)side * M_PI / 2147483648.0;
  const double top_rad = 2.0 * M_PI * c / columns;
  const double radius = 10000.0 * 65536.0;
  double height = radius * sin(side_rad);
  const double realradius = radius * cos(side_rad);
  const double x = realradius * cos(top_rad), z = realradius * sin(top_rad);
  if (flipped)
    height = -height;

  if (texture) {
    // The texture goes round the dome a whole number of times, so its ends meet: 4 times at width
    // 256, once at 1024. At 2048 the division gives 0, which is raised to 1.
    short repeat = (short)(4 * 256 / (texw > 0 ? texw : 256));
    if (repeat == 0)
      repeat = 1;
    float u = -(float)repeat * (float)c / (float)columns;
    if (mirrored)
      u = -u;
    // In both halves this runs downward, from 0 at the upper edge to 1 at the lower one; the lower
    // half thus starts at the horizon.
    const float rr = flipped ? (float)(rows - r) / (float)rows : (float)r / (float)rows;
    v->u = u;
    v->v = rr * yMult + yAdd;
    v->r = v->g = v->b = 255;
    // The ring nearest the pole is transparent, so the textured strip fades into the plain cap
    // already drawn beneath it. This needs smooth shading and blending.
    v->a = r == 0 ? 0 : 255;
  } else {
    v->u = v->v = 0.0f;
    v->r = cap->r;
    v->g = cap->g;
    v->b = cap->b;
    v->a = 255;
  }
  // Row 4 is the horizon for the 4 rows RenderDome asks for, and it is not lifted. Another row
  // count would need this number changed with it.
  const double lift = r == 4 ? 0.0 : 300.0 * 65536.0;
  v->x = (float)(-x / MAP_COEFF);
  v->y = (float)((height + lift) / MAP_COEFF) + delta;
  v->z = (float)(z / MAP_COEFF);
}

void glq_BuildSky(int rows, int columns, const SkyBoxParams_t *sky, int cm)
{
  GLSkyVBO *vbo = &sky_vbo[cm == 32 ? 1 : 0];
  if (vbo->rows != rows || vbo->columns != columns) {
    Z_Free(vbo->loops);
    Z_Free(vbo->data);
    vbo->loops = NULL;
    vbo->data = NULL;
  }
  // Each half has one cap fan and one strip per row. With 4 rows and 16 columns that makes 10
  // loops and 32 + 272 = 304 vertices.
  const int maxloops = 2 * (rows + 1), maxvertices = 2 * columns + 4 * rows * (columns + 1);
  if (!vbo->loops)
    vbo->loops = (GLSkyLoopDef *)Z_Calloc((size_t)maxloops, sizeof(GLSkyLoopDef), PU_STATIC, NULL);
  if (!vbo->data)
    vbo->data = (GLSkyVertex *)Z_Calloc((size_t)maxvertices, sizeof(GLSkyVertex), PU_STATIC, NULL);
  vbo->rows = rows;
  vbo->columns = columns;
  vbo->loopcount = 0;

  const GLTexture *t = sky->wall.gltexture;
  const int texh = t->buffer_height > 0 ? t->buffer_height : 128;
  const int texw = t->buffer_width;
  const vboolean mirrored = sky->wall.flag == GLWF_SKYFLIP;
  int vertex = 0;

  for (int half = 0; half < 2; half++) {
    const vboolean flipped = half == 1;
    float yAdd = sky->y_offset / (float)texh;
    // Above 180 rows the picture is split between the halves. At 240 rows the upper half spans
    // 0.75 of it, and the lower half starts at 0.75, where the upper one ended. Lower pictures
    // span each half in full.
    const float yMult = texh > 180 ? 180.0f / (float)texh : 1.0f;
    const PalEntry_t *cap = flipped ? &sky->FloorSkyColor[cm == 32] : &sky->CeilingSkyColor[cm == 32];
    if (flipped && texh > 180)
      yAdd = 180.0f / (float)texh + sky->y_offset / (float)texh;

    GLSkyLoopDef *loop = &vbo->loops[vbo->loopcount++];
    loop->mode = GL_TRIANGLE_FAN;
    loop->vertexindex = vertex;
    loop->vertexcount = columns;
    loop->use_texture = 0;
    for (int c = 0; c < columns; c++)
      SkyVertex(&vbo->data[vertex++], 1, c, rows, columns, flipped, yMult, yAdd, 0.0f, vfalse, cap, mirrored,
                texw);

    // The upper half moves down and the lower half up by the same amount, so they overlap a little
    // at the horizon and leave no gap.
    const float delta = flipped ? 0.0390625f : -0.0390625f;
    for (int r = 0; r < rows; r++) {
      loop = &vbo->loops[vbo->loopcount++];
      loop->mode = GL_TRIANGLE_STRIP;
      loop->vertexindex = vertex;
      loop->vertexcount = 2 * (columns + 1);
      loop->use_texture = 1;
      for (int c = 0; c <= columns; c++) {
        // The upper vertex of each pair comes first in both halves, which keeps the winding of the
        // strips the same.
        const int first = flipped ? r + 1 : r, second = flipped ? r : r + 1;
        SkyVertex(&vbo->data[vertex++], first, c, rows, columns, flipped, yMult, yAdd, delta, vtrue, cap,
                  mirrored, texw);
        SkyVertex(&vbo->data[vertex++], second, c, rows, columns, flipped, yMult, yAdd, delta, vtrue, cap,
                  mirrored, texw);
      }
    }
  }

  if (gl_ext_arb_vertex_buffer_object) {
    if (vbo->id)
      GLEXT_glDeleteBuffersARB(1, &vbo->id);
    GLEXT_glGenBuffersARB(1, &vbo->id);
    GLEXT_glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->id);
    GLEXT_glBufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptr)((size_t)vertex * sizeof(GLSkyVertex)), vbo->data,
                          GL_STATIC_DRAW_ARB);
  }
}

static void RenderDome(void)
{
  const int which = (invul_method & INVUL_COLORMAP) && frame_fixedcolormap == 32 ? 1 : 0;
  GLSkyVBO *vbo = &sky_vbo[which];
  glq_EnableDetail(vfalse);
  glapi.Rotatef(SkyBox.x_offset - 180.0f, 0.0f, 1.0f, 0.0f);

  const int rows = 4, columns = 4 * gl_sky_detail;
  GLTexture *t = SkyBox.wall.gltexture;
  // Offset and sky texture are built into both vertex sets, so a change of either rebuilds the two
  // together. The cap colours must be read first, because glq_BuildSky copies them into the
  // vertices.
  if (SkyBox.y_offset != y_offset_saved || SkyBox.index != t->index || !vbo->data || vbo->columns != columns) {
    y_offset_saved = SkyBox.y_offset;
    if (SkyBox.index != t->index) {
      SkyBox.index = t->index;
      glq_GetSkyCapColors();
    }
    glq_BuildSky(rows, columns, &SkyBox, 0);
    glq_BuildSky(rows, columns, &SkyBox, 32);
  }

  glq_BindTexture(t, 0);
  // With a buffer object bound, GL takes the pointers as offsets into it, hence the null base.
  // Texture coordinates follow three floats, at byte 12, and the colour follows two more, at 20.
  const byte *base = (const byte *)vbo->data;
  if (gl_ext_arb_vertex_buffer_object && vbo->id) {
    GLEXT_glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->id);
    base = NULL;
  }
  glapi.VertexPointer(3, GL_FLOAT, sizeof(GLSkyVertex), base);
  glapi.TexCoordPointer(2, GL_FLOAT, sizeof(GLSkyVertex), base ? base + 12 : (const byte *)(uintptr_t)12);
  glapi.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GLSkyVertex), base ? base + 20 : (const byte *)(uintptr_t)20);
  glq_EnableClientCoordArray(GL_TEXTURE0_ARB, 1);
  glapi.EnableClientState(GL_VERTEX_ARRAY);
  glapi.EnableClientState(GL_COLOR_ARRAY);

  // Low skies are stretched less than the dome's height would.
  glapi.PushMatrix();
  if (t->buffer_height <= 180)
    glapi.Scalef(1.0f, (float)t->buffer_height / 230.0f, 1.0f);
  else if (t->buffer_height > 190)
    glapi.Scalef(1.0f, 0.9583333f, 1.0f);
  // The untextured caps go first and the textured strips second: with the depth test off, the
  // strips' transparent edges have to blend over the caps.
  for (int pass = 0; pass < 2; pass++) {
    glq_EnableTexture2D(GL_TEXTURE0_ARB, pass);
    for (int i = 0; i < vbo->loopcount; i++)
      if (vbo->loops[i].use_texture == pass)
        glapi.DrawArrays((GLenum)vbo->loops[i].mode, vbo->loops[i].vertexindex, vbo->loops[i].vertexcount);
  }
  glapi.PopMatrix();

  // Drawing with a colour array leaves the current colour undefined, so it is set to white again.
  glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
  if (gl_ext_arb_vertex_buffer_object)
    GLEXT_glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glapi.DisableClientState(GL_COLOR_ARRAY);
}

// The background passes turn the view like the scene does, without moving.
static void LoadSkyRotation(void)
{
  // Leaves its matrix pushed: the caller has to pop it after drawing. The camera's position is
  // left out, so the sky does not shift as the viewer moves.
  glapi.PushMatrix();
  glapi.LoadIdentity();
  glapi.Rotatef(0.0f, 0.0f, 0.0f, 1.0f);
  glapi.Rotatef(pitch, 1.0f, 0.0f, 0.0f);
  glapi.Rotatef(yaw, 0.0f, 1.0f, 0.0f);
  glapi.Scalef(-2.0f, 2.0f, 2.0f);
}

void glq_DrawDomeSkyBox(void)
{
  if (!SkyBox.wall.gltexture)
    return;
  glq_DrawFakeSkyStrips();
  // The caller's shade model is saved and put back, since the alpha fade at the caps needs smooth
  // shading here.
  GLint shade = GL_FLAT;
  glapi.GetIntegerv(GL_SHADE_MODEL, &shade);
  glapi.ShadeModel(GL_SMOOTH);
  glapi.DepthMask(GL_FALSE);
  glapi.Disable(GL_DEPTH_TEST);
  glapi.Disable(GL_ALPHA_TEST);
  SetTextureMode(TM_OPAQUE);
  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  LoadSkyRotation();
  glapi.Translatef(0.0f, -9.765625f, 0.0f);
  RenderDome();
  glapi.PopMatrix();

  glapi.Enable(GL_ALPHA_TEST);
  glapi.Enable(GL_DEPTH_TEST);
  glapi.DepthMask(GL_TRUE);
  SetFrameTextureMode();
  glapi.ShadeModel((GLenum)shade);
}

//
// Screen sky
//

void glq_DrawScreenSkybox(void)
{
  GLTexture *t = SkyBox.wall.gltexture;
  if (!t)
    return;
  glq_DrawFakeSkyStrips();

  float vtop, vbot;
  if (mlook_or_fov) {
    // The vertical shift follows the pitch and is held to 0 to 127. With skyscale 1, level view
    // and no offset, p is 40 and the screen shows 0.315 to 1.315 of the texture's height.
    float p = 40.0f / skyscale + 2.0f * viewPitch;
    p = p < 0.0f ? 0.0f : p > 127.0f ? 127.0f : p;
    vtop = skyscale * (SkyBox.y_offset + p) / 127.0f;
    vbot = vtop + 1.0f;
  } else {
    vtop = SkyBox.y_offset / 127.0f;
    vbot = vtop + 1.6f;
  }

  // k counts the texture's width in steps of 256, with at least 1. The view angle, less 45
  // degrees, is divided by k, and 1073741824 units make one texture: width 256 repeats each
  // quarter turn, width 1024 once per full turn, with a quarter of it on the screen.
  const int k = (t->buffer_width > 256 ? t->buffer_width : 256) / 256;
  const uint32_t o = ((uint32_t)(viewangle - 0x20000000u) / (uint32_t)k) % 0x3FFFFFFFu;
  float u1, u2;
  if (SkyBox.wall.flag == GLWF_SKYFLIP) {
    u1 = -(SkyBox.x_offset + (float)o) / 1073741824.0f;
    u2 = u1 + 1.0f / (float)k;
  } else {
    u2 = (SkyBox.x_offset + (float)o) / 1073741824.0f;
    u1 = u2 + 1.0f / (float)k;
  }

  // With the depth test off GL writes no depth either, so the depth laid down by the sky walls
  // survives the quad.
  glapi.Disable(GL_DEPTH_TEST);
  glapi.Disable(GL_ALPHA_TEST);
  glapi.PushMatrix();
  glapi.LoadIdentity();
  glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
  glq_BindTexture(t, 0);
  const float w = 160.0f * (float)SCREENWIDTH / (float)(WIDE_SCREENWIDTH > 0 ? WIDE_SCREENWIDTH : 320);
  const float z = -screen_skybox_zplane;
  glapi.Begin(GL_TRIANGLE_STRIP);
  glapi.TexCoord2f(u1, vtop);
  glapi.Vertex3f(-w, 100.5f, z);
  glapi.TexCoord2f(u1, vbot);
  glapi.Vertex3f(-w, -100.5f, z);
  glapi.TexCoord2f(u2, vtop);
  glapi.Vertex3f(w, 100.5f, z);
  glapi.TexCoord2f(u2, vbot);
  glapi.Vertex3f(w, -100.5f, z);
  glapi.End();
  glapi.PopMatrix();
  glapi.Enable(GL_ALPHA_TEST);
  glapi.Enable(GL_DEPTH_TEST);
}

//
// Box sky
//

typedef struct {
  float x, y, z, u, v;
} box_corner_t;

#define R SKY_R
// The four walls run round the box, and the u = 1 edge of each is the u = 0 edge of the next. A
// single picture cut into quarters therefore joins up across the corners.
static const box_corner_t box_walls[4][4] = {
  {{R, R, -R, 0, 0}, {-R, R, -R, 1, 0}, {-R, -R, -R, 1, 1}, {R, -R, -R, 0, 1}},
  {{-R, R, -R, 0, 0}, {-R, R, R, 1, 0}, {-R, -R, R, 1, 1}, {-R, -R, -R, 0, 1}},
  {{-R, R, R, 0, 0}, {R, R, R, 1, 0}, {R, -R, R, 1, 1}, {-R, -R, R, 0, 1}},
  {{R, R, R, 0, 0}, {R, R, -R, 1, 0}, {R, -R, -R, 1, 1}, {R, -R, R, 0, 1}},
};
static const box_corner_t box_top[4] = {{R, R, -R, 0, 0}, {-R, R, -R, 1, 0}, {-R, R, R, 1, 1}, {R, R, R, 0, 1}};
static const box_corner_t box_top_flipped[4] = {
  {R, R, R, 0, 0}, {-R, R, R, 1, 0}, {-R, R, -R, 1, 1}, {R, R, -R, 0, 1}};
static const box_corner_t box_bottom[4] = {
  {R, -R, -R, 0, 0}, {-R, -R, -R, 1, 0}, {-R, -R, R, 1, 1}, {R, -R, R, 0, 1}};
#undef R

// One face; its u range squeezed to [u0, u1] for the quarters of a
// three-face box.
static void BoxFace(const box_corner_t face[4], float u0, float u1)
{
  glapi.Begin(GL_TRIANGLE_FAN);
  for (int i = 0; i < 4; i++) {
    glapi.TexCoord2f(u0 + face[i].u * (u1 - u0), face[i].v);
    glapi.Vertex3f(face[i].x, face[i].y, face[i].z);
  }
  glapi.End();
}

// Returns false before touching any GL state when no box applies, so the caller can still paint
// another sky. A sky transferred from a side uses that side's box alone and does not fall back to
// the default.
vboolean glq_DrawBoxSkyBox(void)
{
  if (BoxSkybox.empty())
    return vfalse;
  box_skybox_t *box = SkyBox.side ? R_GetBoxSkybox(SkyBox.side->skybox_index) : BoxSkybox_default;
  if (!box)
    return vfalse;

  glq_DrawFakeSkyStrips();
  glapi.DepthMask(GL_FALSE);
  glapi.Disable(GL_DEPTH_TEST);
  glapi.Disable(GL_ALPHA_TEST);
  SetTextureMode(TM_OPAQUE);
  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  LoadSkyRotation();
  if (SkyBox.side)
    glapi.Rotatef((float)((double)(uint32_t)SkyBox.side->textureoffset * 180.0 / 2147483648.0) - 180.0f, 0.0f,
                  1.0f, 0.0f);

  if (box->faces[5][0]) {
    for (int i = 0; i < 4; i++) {
      glq_BindFace(box, i);
      BoxFace(box_walls[i], 0.0f, 1.0f);
    }
    glq_BindFace(box, 4);
    BoxFace(box->fliptop ? box_top_flipped : box_top, 0.0f, 1.0f);
    glq_BindFace(box, 5);
    BoxFace(box_bottom, 0.0f, 1.0f);
  } else {
    // Face 0 wraps all four walls, a quarter each: wall 1 shows u from 0.25 to 0.5. Faces 1 and 2
    // are then top and bottom, where a six-face box has them at 4 and 5.
    glq_BindFace(box, 0);
    for (int i = 0; i < 4; i++)
      BoxFace(box_walls[i], (float)i * 0.25f, (float)(i + 1) * 0.25f);
    glq_BindFace(box, 1);
    BoxFace(box->fliptop ? box_top_flipped : box_top, 0.0f, 1.0f);
    glq_BindFace(box, 2);
    BoxFace(box_bottom, 0.0f, 1.0f);
  }

  glapi.PopMatrix();
  glapi.Enable(GL_ALPHA_TEST);
  glapi.Enable(GL_DEPTH_TEST);
  glapi.DepthMask(GL_TRUE);
  SetFrameTextureMode();
  return vtrue;
}

// The default points into the list and has to go with it. Indices still held elsewhere then fall
// outside the list, and R_GetBoxSkybox answers them with null.
void glq_ClearBoxSkyboxes(void)
{
  BoxSkybox.clear();
  BoxSkybox_default = NULL;
}
