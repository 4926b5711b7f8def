// The OpenGL 3-D frame and its draw items.
//
// Sections: item storage; the frame's set-up; clearing; the frame's end.
//
// Items are copies in pools of at least 64 KiB that live from the first
// item of a level to the level's preprocessing; each frame only resets the
// counts, so a steady scene allocates nothing. Sorting moves the pointers
// of the lists, never the records.

#include "gl_scene.h"

#include <cmath>
#include <cstring>

#include "d_player.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_detail.h"
#include "gl_hires.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_shader.h"
#include "gl_preprocess.h"
#include "gl_sky.h"
#include "gl_sprite.h"
#include "gl_shadow.h"
#include "i_timer.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_settings.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_things.h"
#include "v_video.h"
#include "z_zone.h"

#define ITEM_BYTES(type) ((int)((sizeof(type) + 7) & ~(size_t)7))

const int glq_itemsizes[GLDIT_TYPES] = {
  0,
  ITEM_BYTES(GLWall), ITEM_BYTES(GLWall), ITEM_BYTES(GLWall), ITEM_BYTES(GLWall),
  ITEM_BYTES(GLWall), ITEM_BYTES(GLWall), ITEM_BYTES(GLWall),
  ITEM_BYTES(GLFlat), ITEM_BYTES(GLFlat), ITEM_BYTES(GLFlat), ITEM_BYTES(GLFlat),
  ITEM_BYTES(GLSprite), ITEM_BYTES(GLSprite), ITEM_BYTES(GLSprite),
  ITEM_BYTES(GLShadow),
  ITEM_BYTES(GLHealthBar),
};

// The callers' records are only as long as their types: a slot is rounded
// up to keep the next record aligned, but only the record is copied into it.
static const size_t item_record_bytes[GLDIT_TYPES] = {
  0,
  sizeof(GLWall), sizeof(GLWall), sizeof(GLWall), sizeof(GLWall),
  sizeof(GLWall), sizeof(GLWall), sizeof(GLWall),
  sizeof(GLFlat), sizeof(GLFlat), sizeof(GLFlat), sizeof(GLFlat),
  sizeof(GLSprite), sizeof(GLSprite), sizeof(GLSprite),
  sizeof(GLShadow),
  sizeof(GLHealthBar),
};

// The smallest pool.
#define POOL_BYTES 65536
// Lists grow by this many entries.
#define LIST_STEP 64

GLDrawInfo glq_drawinfo;

float xCamera, yCamera, zCamera;
float yaw, inv_yaw, cos_inv_yaw, sin_inv_yaw;
float pitch, viewPitch, paperitems_pitch, cos_paperitems_pitch, sin_paperitems_pitch;
vboolean mlook_or_fov;
float skyXShift, skyYShift;

byte rendermarker;
int gl_use_fog;
float gl_mask_sprite_threshold_f;
int gl_spriteindex;
int scene_has_overlapped_sprites, scene_has_wall_details, scene_has_flat_details;

int gl_ztrickframe;
float gldepthmin = 0.0f, gldepthmax = 1.0f;

//
// Item storage
//

// One more pool, of `size` bytes, at the current index.
static void AddDrawRange(int size)
{
  GLDrawInfo *d = &glq_drawinfo;
  d->maxsize++;
  d->data = (GLDrawDataItem_t *)Z_Realloc(d->data, (size_t)d->maxsize * sizeof(*d->data), PU_STATIC, NULL);
  GLDrawDataItem_t *pool = &d->data[d->size];
  pool->data = (byte *)Z_Malloc((size_t)size, PU_STATIC, NULL);
  pool->maxsize = size;
  pool->size = 0;
}

void glq_AddDrawItem(GLDrawItemType dit, void *itemdata)
{
  const int itemsize = (int)dit > 0 && (int)dit < GLDIT_TYPES ? glq_itemsizes[dit] : 0;
  if (!itemsize) {
    I_Error("glq_AddDrawItem: unknown GLDrawItemType %d", (int)dit);
    return;
  }

  GLDrawInfo *d = &glq_drawinfo;
  const int newsize = itemsize > POOL_BYTES ? itemsize : POOL_BYTES;
  if (!d->maxsize)
    AddDrawRange(newsize);
  if (d->data[d->size].size + itemsize >= d->data[d->size].maxsize) {
    d->size++;
    if (d->size >= d->maxsize)
      AddDrawRange(newsize);
  }

  GLDrawDataItem_t *pool = &d->data[d->size];
  byte *copy = pool->data + pool->size;
  memcpy(copy, itemdata, item_record_bytes[dit]);
  pool->size += itemsize;

  if (d->num_items[dit] >= d->max_items[dit]) {
    d->max_items[dit] += LIST_STEP;
    d->items[dit] = (GLDrawItem *)Z_Realloc(d->items[dit], (size_t)d->max_items[dit] * sizeof(GLDrawItem),
                                            PU_STATIC, NULL);
  }
  d->items[dit][d->num_items[dit]++].item = copy;
}

void glq_ResetDrawInfo(void)
{
  GLDrawInfo *d = &glq_drawinfo;
  for (int i = 0; i < d->maxsize; i++)
    d->data[i].size = 0;
  d->size = 0;
  for (int i = 0; i < GLDIT_TYPES; i++)
    d->num_items[i] = 0;
}

void glq_FreeDrawInfo(void)
{
  GLDrawInfo *d = &glq_drawinfo;
  for (int i = 0; i < d->maxsize; i++)
    Z_Free(d->data[i].data);
  Z_Free(d->data);
  for (int i = 0; i < GLDIT_TYPES; i++)
    Z_Free(d->items[i]);
  *d = GLDrawInfo{};
}

//
// The frame's set-up
//

void glq_InitDrawScene(void)
{
  glq_ResetDrawInfo();
}

// Degrees of a binary angle, in the 8192 steps of the fine tables.
static float FineDegrees(angle_t a)
{
  return (float)(a >> ANGLETOFINESHIFT) * 360.0f / FINEANGLES;
}

static void SetupCamera(void)
{
  xCamera = -(float)viewx / MAP_COEFF;
  yCamera = (float)viewy / MAP_COEFF;
  zCamera = (float)viewz / MAP_COEFF;

  yaw = 270.0f - FineDegrees(viewangle);
  inv_yaw = 180.0f - yaw;
  cos_inv_yaw = (float)cos(inv_yaw * M_PI / 180.0);
  sin_inv_yaw = (float)sin(inv_yaw * M_PI / 180.0);
  gl_spriteindex = 0;
}

// The sky's shifts take the pitch of the frame before: pitch follows them.
static void SetupPitch(void)
{
  mlook_or_fov = GetMouseLook() || render_fov != 90;
  if (!mlook_or_fov) {
    pitch = 0.0f;
    paperitems_pitch = 0.0f;
    skyXShift = -2.0f * (yaw + 90.0f) / 90.0f;
    skyYShift = 0.6259781f;
  } else {
    float y = 2.0f * viewPitch + 50.0f / skyscale;
    if (y < 0.0f)
      y = 0.0f;
    else if (y > 127.0f)
      y = 127.0f;
    skyXShift = -2.0f * ((yaw + 90.0f) / 90.0f) / skyscale;
    skyYShift = y / 128.0f + 0.625f / skyscale;

    pitch = FineDegrees(viewpitch);
    viewPitch = pitch > 180.0f ? pitch - 360.0f : pitch;
    paperitems_pitch = pitch > 87.0f && pitch <= 90.0f ? 87.0f : pitch;
  }
  cos_paperitems_pitch = (float)cos(paperitems_pitch * M_PI / 180.0);
  sin_paperitems_pitch = (float)sin(paperitems_pitch * M_PI / 180.0);
}

// The fixed colormap of invulnerability: the inverse one.
#define INVERSECOLORMAP 32

static unsigned int InvulnerabilityMethod(void)
{
  if (players[displayplayer].fixedcolormap != INVERSECOLORMAP)
    return 0;
  if (gl_zell_colormaps > 0 && !gl_has_hires)
    return INVUL_COLORMAP;
  return gl_version > OPENGL_VERSION_1_2 ? INVUL_GREY : INVUL_INVERT;
}

void glq_StartDrawScene(void)
{
  glq_MultisamplingSet();
  if (gl_shared_texture_palette)
    glapi.Enable(GL_SHARED_TEXTURE_PALETTE_EXT);
  glq_SetPalette(-1);

  glapi.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glapi.Scissor(viewwindowx, SCREENHEIGHT - (viewheight + viewwindowy), viewwidth, viewheight);
  glapi.Enable(GL_SCISSOR_TEST);

  SetupCamera();

  gl_use_fog = !gl_compatibility && (gl_fog || gl_lightmode == gl_lightmode_fogbased) && !frame_fixedcolormap &&
               !zell_cm;

  SetupPitch();

  gl_mask_sprite_threshold_f = gl_sprite_blend ? gl_mask_sprite_threshold / 100.0f : 0.5f;

  glq_InitFrameSky();

  invul_method = InvulnerabilityMethod();
  SetFrameTextureMode();

  glq_Clear();
  glapi.Enable(GL_DEPTH_TEST);
  glapi.MatrixMode(GL_PROJECTION);
  glapi.LoadMatrixf(projMatrix);
  glapi.MatrixMode(GL_MODELVIEW);
  glapi.LoadMatrixf(modelMatrix);

  rendermarker++;
  scene_has_overlapped_sprites = 0;
  scene_has_wall_details = 0;
  scene_has_flat_details = 0;
}

//
// Clearing
//

// The clear colour of the fixed state, put back after a flashing one.
#define CLEAR_R 0.0f
#define CLEAR_G 0.5f
#define CLEAR_B 0.5f

void glq_Clear(void)
{
  GLbitfield mask = GL_COLOR_BUFFER_BIT;
  if (flashing_hom) {
    if (gametic % 20 <= 8)
      glapi.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    else
      glapi.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  if (gl_use_stencil)
    mask |= GL_STENCIL_BUFFER_BIT;
  if (!gl_ztrick)
    mask |= GL_DEPTH_BUFFER_BIT;
  glapi.Clear(mask);
  if (flashing_hom)
    glapi.ClearColor(CLEAR_R, CLEAR_G, CLEAR_B, 1.0f);

  // Never clearing the depth buffer: consecutive frames use disjoint halves
  // of the depth range, in opposite directions.
  if (gl_ztrick) {
    gl_ztrickframe = !gl_ztrickframe;
    if (gl_ztrickframe) {
      gldepthmin = 0.0f;
      gldepthmax = 0.49998999f;
      glapi.DepthFunc(GL_LEQUAL);
    } else {
      gldepthmin = 1.0f;
      gldepthmax = 0.5f;
      glapi.DepthFunc(GL_GEQUAL);
    }
    glapi.DepthRange(gldepthmin, gldepthmax);
  }
}

//
// The frame's end
//

static void ScreenQuad(void)
{
  glapi.Begin(GL_TRIANGLE_STRIP);
  glapi.Vertex2f(0.0f, 0.0f);
  glapi.Vertex2f(0.0f, (float)SCREENHEIGHT);
  glapi.Vertex2f((float)SCREENWIDTH, 0.0f);
  glapi.Vertex2f((float)SCREENWIDTH, (float)SCREENHEIGHT);
  glapi.End();
}

void glq_InvertScene(void)
{
  glapi.BlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
  glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
  ScreenQuad();
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void glq_ProcessExtraAlpha(void)
{
  if (extra_alpha <= 0.0f)
    return;
  glapi.Disable(GL_ALPHA_TEST);
  glapi.Color4f(extra_red, extra_green, extra_blue, extra_alpha);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
  ScreenQuad();
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.Enable(GL_ALPHA_TEST);
}

void glq_EndDrawScene(void)
{
  glapi.Disable(GL_POLYGON_SMOOTH);
  glapi.Viewport(0, 0, SCREENWIDTH, SCREENHEIGHT);
  gl_EnableFog(0);
  glq_Set2DMode();

  // The side views of the "-viewangle" screens turned further than an
  // eighth of a turn show no weapon.
  const int32_t offset = (int32_t)(uint32_t)viewangleoffset;
  if (offset >= -(1 << 29) && offset <= (1 << 29)) {
    glsl_SetActiveShader(sh_main);
    R_DrawPlayerSprites();
    glsl_SetActiveShader(NULL);
  }

  if (invul_method & INVUL_INVERT)
    glq_InvertScene();
  if (invul_method & INVUL_GREY)
    glapi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (!invul_method)
    glq_ProcessExtraAlpha();

  glapi.Color3f(1.0f, 1.0f, 1.0f);
  glapi.Disable(GL_SCISSOR_TEST);
  glapi.Disable(GL_ALPHA_TEST);
  if (gl_shared_texture_palette)
    glapi.Disable(GL_SHARED_TEXTURE_PALETTE_EXT);
}

//
// Sorting and passes
//

// Items of one texture come together; between textures the order is that
// of their records in memory, compared as integers (pointers to different
// records may not be compared directly, nor subtracted).
static int CompareTextures(const GLTexture *a, const GLTexture *b)
{
  const uintptr_t ta = (uintptr_t)a, tb = (uintptr_t)b;
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}

static int dicmp_wall(const void *a, const void *b)
{
  return CompareTextures(((const GLDrawItem *)a)->wall->gltexture, ((const GLDrawItem *)b)->wall->gltexture);
}

static int dicmp_flat(const void *a, const void *b)
{
  return CompareTextures(((const GLDrawItem *)a)->flat->gltexture, ((const GLDrawItem *)b)->flat->gltexture);
}

static int dicmp_sprite(const void *a, const void *b)
{
  return CompareTextures(((const GLDrawItem *)a)->sprite->gltexture,
                         ((const GLDrawItem *)b)->sprite->gltexture);
}

// Nearer sprites first: the walk from the end draws far to near.
static int dicmp_sprite_scale(const void *a, const void *b)
{
  const GLSprite *sa = ((const GLDrawItem *)a)->sprite, *sb = ((const GLDrawItem *)b)->sprite;
  if (sa->scale != sb->scale)
    return sa->scale > sb->scale ? -1 : 1;
  return dicmp_sprite(a, b);
}

int no_overlapped_sprites;

// By spot, noting whether two sprites share one.
static int dicmp_sprite_by_pos(const void *a, const void *b)
{
  const GLSprite *sa = ((const GLDrawItem *)a)->sprite, *sb = ((const GLDrawItem *)b)->sprite;
  if (sa->xy == sb->xy) {
    no_overlapped_sprites = 0;
    return 0;
  }
  return sa->xy > sb->xy ? -1 : 1;
}

typedef int (*glq_itemcmp_f)(const void *a, const void *b);

static const glq_itemcmp_f itemfuncs[GLDIT_TYPES] = {
  NULL,
  dicmp_wall, dicmp_wall, dicmp_wall, dicmp_wall, dicmp_wall, dicmp_wall, dicmp_wall,
  dicmp_flat, dicmp_flat, dicmp_flat, dicmp_flat,
  dicmp_sprite, dicmp_sprite_scale, dicmp_sprite,
  NULL,
  NULL,
};

void glq_DrawItemsSort(GLDrawItemType itemtype, int (*itemsfunc)(const void *a, const void *b))
{
  qsort(glq_drawinfo.items[itemtype], (size_t)glq_drawinfo.num_items[itemtype], sizeof(GLDrawItem), itemsfunc);
}

void glq_DrawItemsSortByTexture(GLDrawItemType itemtype)
{
  if (itemfuncs[itemtype] && glq_drawinfo.num_items[itemtype] > 1)
    glq_DrawItemsSort(itemtype, itemfuncs[itemtype]);
}

// The sprite drawn over the others at its spot: 0.2 map units toward the
// viewer, and the last index so that it sorts after them.
static void NudgeTowardViewer(GLSprite *sprite)
{
  sprite->index = gl_spriteindex;
  sprite->x -= 0.0015625f * sin_inv_yaw;
  sprite->z -= 0.0015625f * cos_inv_yaw;
}

void glq_DrawItemsSortSprites(GLDrawItemType itemtype)
{
  GLDrawItem *items = glq_drawinfo.items[itemtype];
  const int count = glq_drawinfo.num_items[itemtype];

  if (scene_has_overlapped_sprites && sprites_vorn_order == 1) {
    for (int i = 0; i < count; i++)
      if (items[i].sprite->flags & MF_INFRONT)
        NudgeTowardViewer(items[i].sprite);
  } else if (sprites_vorn_order == 2 && count > 1) {
    no_overlapped_sprites = 1;
    glq_DrawItemsSort(itemtype, dicmp_sprite_by_pos);
    if (!no_overlapped_sprites) {
      for (int i = 0; i < count;) {
        int last = i, j = i + 1;
        for (; j < count && items[j].sprite->xy == items[i].sprite->xy; j++)
          if (items[j].sprite->index > items[last].sprite->index)
            last = j;
        if (j - i > 1)
          NudgeTowardViewer(items[last].sprite);
        i = j;
      }
    }
  }

  glq_DrawItemsSortByTexture(itemtype);
}

// Every list is walked from its last entry to its first.
static void DrawFlats(GLDrawItemType itemtype)
{
  glq_DrawItemsSortByTexture(itemtype);
  for (int i = glq_drawinfo.num_items[itemtype] - 1; i >= 0; i--) {
    GLFlat *flat = glq_drawinfo.items[itemtype][i].flat;
    glq_SetFog(flat->fogdensity);
    glq_DrawFlat(flat);
  }
}

static void DrawWalls(GLDrawItemType itemtype, vboolean sort)
{
  if (sort)
    glq_DrawItemsSortByTexture(itemtype);
  for (int i = glq_drawinfo.num_items[itemtype] - 1; i >= 0; i--) {
    GLWall *wall = glq_drawinfo.items[itemtype][i].wall;
    glq_SetFog(wall->fogdensity);
    glq_ProcessWall(wall);
  }
}

// The sectors' floors seen from above face away from GL's front side.
static void DrawFloorsAndCeilings(GLDrawItemType floors, GLDrawItemType ceilings)
{
  glapi.Enable(GL_CULL_FACE);
  glapi.CullFace(GL_FRONT);
  DrawFlats(floors);
  glapi.CullFace(GL_BACK);
  DrawFlats(ceilings);
  glapi.Disable(GL_CULL_FACE);
}

static void DrawSprites(GLDrawItemType itemtype, vboolean fog)
{
  for (int i = glq_drawinfo.num_items[itemtype] - 1; i >= 0; i--) {
    GLSprite *sprite = glq_drawinfo.items[itemtype][i].sprite;
    if (fog)
      glq_SetFog(sprite->fogdensity);
    glq_DrawSprite(sprite);
  }
}

// Without multitexturing, detail on masked walls goes through the stencil:
// the walls with holes mark the pixels they cover, and the detail is laid
// over those alone.
static void DrawMaskedWallsWithStencilDetail(void)
{
  GLDrawItem *items = glq_drawinfo.items[GLDIT_MWALL];
  const int count = glq_drawinfo.num_items[GLDIT_MWALL];
  for (int i = count - 1; i >= 0; i--) {
    GLWall *wall = items[i].wall;
    if (!(wall->gltexture->flags & GLTEXTURE_HASHOLES)) {
      glq_SetFog(wall->fogdensity);
      glq_ProcessWall(wall);
    }
  }

  glapi.Enable(GL_STENCIL_TEST);
  glapi.StencilFunc(GL_ALWAYS, 1, ~0u);
  glapi.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  for (int i = count - 1; i >= 0; i--) {
    GLWall *wall = items[i].wall;
    if (wall->gltexture->flags & GLTEXTURE_HASHOLES) {
      glq_SetFog(wall->fogdensity);
      glq_ProcessWall(wall);
    }
  }

  glapi.StencilFunc(GL_EQUAL, 1, ~0u);
  glapi.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glapi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glapi.BlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  glq_DrawItemsSort(GLDIT_MWALL, dicmp_wall_detail);
  for (int i = count - 1; i >= 0; i--) {
    GLWall *wall = items[i].wall;
    if (wall->gltexture->flags & GLTEXTURE_HASHOLES) {
      glq_SetFog(wall->fogdensity);
      glq_DrawWallDetail_NoARB(wall);
    }
  }

  SetFrameTextureMode();
  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glapi.Clear(GL_STENCIL_BUFFER_BIT);
  glapi.Disable(GL_STENCIL_TEST);
}

// The show-alive tint: green and blue pulse between 0.1 and 1 every half
// second of `ms`.
float glq_ShowAliveAlpha(unsigned int ms)
{
  int t = (int)(ms % 500) + 1;
  if (t > 250)
    t = 500 - t;
  return (float)t * 0.9f / 250.0f + 0.1f;
}

void glq_DrawScene(player_t *)
{
  const vboolean arrays = !gl_use_display_lists;

  glapi.Enable(GL_ALPHA_TEST);
  // The cached fog flag and GL's agree from here on.
  gl_EnableFog(1);
  gl_EnableFog(0);
  glq_EnableDetail(vfalse);
  glq_InitFrameDetails();

  if (arrays) {
    glq_EnableClientCoordArray(GL_TEXTURE0_ARB, 1);
    glapi.EnableClientState(GL_VERTEX_ARRAY);
    glapi.DisableClientState(GL_COLOR_ARRAY);
  }

  // The sky behind everything.
  vboolean boxsky = vfalse;
  if (gl_drawskys != skytype_none) {
    boxsky = glq_DrawBoxSkyBox();
    if (!boxsky) {
      if (gl_drawskys == skytype_skydome)
        glq_DrawDomeSkyBox();
      else if (gl_drawskys == skytype_screen)
        glq_DrawScreenSkybox();
    }
  }

  if (arrays)
    glq_SetFlatArrays();

  // Opaque geometry, grouped by texture.
  glsl_SetActiveShader(sh_main);
  glapi.BlendFunc(GL_ONE, GL_ZERO);
  glapi.Disable(GL_ALPHA_TEST);
  DrawFloorsAndCeilings(GLDIT_FLOOR, GLDIT_CEILING);

  glq_EnableDetail(vfalse);
  DrawWalls(GLDIT_WALL, vtrue);

  // Alpha-tested masked middles.
  glapi.Enable(GL_ALPHA_TEST);
  if (!gl_arb_multitexture && render_usedetail && gl_use_stencil && glq_drawinfo.num_items[GLDIT_MWALL]) {
    glq_DrawItemsSortByTexture(GLDIT_MWALL);
    DrawMaskedWallsWithStencilDetail();
  } else {
    DrawWalls(GLDIT_MWALL, vtrue);
  }

  gl_EnableFog(0);
  glq_EnableDetail(vfalse);
  glq_DrawProjectedWalls(GLDIT_FWALL);
  gl_EnableFog(0);

  glapi.Enable(GL_ALPHA_TEST);
  if (!boxsky && (gl_drawskys == skytype_none || gl_drawskys == skytype_standard)) {
    rendered_segs += glq_drawinfo.num_items[GLDIT_SWALL];
    glsl_SetActiveShader(NULL);
    glq_DrawStripsSky();
    glsl_SetActiveShader(sh_main);
  }

  glapi.AlphaFunc(GL_GEQUAL, gl_mask_sprite_threshold_f);
  glq_DrawItemsSortSprites(GLDIT_SPRITE);
  DrawSprites(GLDIT_SPRITE, vtrue);
  glapi.AlphaFunc(GL_GEQUAL, 0.5f);

  // Live monsters again, through the walls, in a pulsing tint.
  if (show_alive) {
    const float a = glq_ShowAliveAlpha(I_MillisecondCounter());
    R_AddAllAliveMonstersSprites();
    glapi.Disable(GL_DEPTH_TEST);
    glq_DrawItemsSortByTexture(GLDIT_ASPRITE);
    glapi.Color4f(1.0f, a, a, 1.0f);
    DrawSprites(GLDIT_ASPRITE, vfalse);
    glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    glapi.Enable(GL_DEPTH_TEST);
  }

  if (health_bar) {
    glsl_SetActiveShader(NULL);
    glq_DrawHealthBars();
    glsl_SetActiveShader(sh_main);
  }

  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // The fading overlays of blended animations.
  if (gl_blend_animations) {
    DrawFloorsAndCeilings(GLDIT_AFLOOR, GLDIT_ACEILING);
    DrawWalls(GLDIT_AWALL, vtrue);
    glq_DrawProjectedWalls(GLDIT_FAWALL);
  }

  glsl_SetActiveShader(NULL);
  glq_RenderShadows();
  glsl_SetActiveShader(sh_main);

  // Translucent geometry: middles unsorted, then sprites far to near.
  if (glq_drawinfo.num_items[GLDIT_TWALL] || glq_drawinfo.num_items[GLDIT_TSPRITE]) {
    if (glq_drawinfo.num_items[GLDIT_TWALL]) {
      glapi.AlphaFunc(GL_GREATER, 0.0f);
      DrawWalls(GLDIT_TWALL, vfalse);
    }
    glapi.Enable(GL_ALPHA_TEST);
    if (glq_drawinfo.num_items[GLDIT_TSPRITE]) {
      glapi.AlphaFunc(GL_GEQUAL, gl_mask_sprite_threshold_f);
      glapi.DepthMask(GL_FALSE);
      glq_DrawItemsSortSprites(GLDIT_TSPRITE);
      DrawSprites(GLDIT_TSPRITE, vtrue);
      glapi.DepthMask(GL_TRUE);
    }
    glapi.AlphaFunc(GL_GEQUAL, 0.5f);
  }

  if (!gl_arb_multitexture && render_usedetail)
    glq_DrawDetail_NoARB();

  glq_EnableDetail(vfalse);
  if (arrays) {
    if (flats_vbo_id)
      GLEXT_glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glq_EnableClientCoordArray(GL_TEXTURE0_ARB, 0);
    glapi.DisableClientState(GL_VERTEX_ARRAY);
    glapi.DisableClientState(GL_COLOR_ARRAY);
  }
  glsl_SetActiveShader(NULL);
}
