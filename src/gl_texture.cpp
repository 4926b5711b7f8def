// The OpenGL texture cache.
//
// Sections: the tables; registration; drawing pictures into work buffers;
// choosing and binding GL names; uploading; mipmaps and their colouring;
// read-back; paletted textures; the precache; cleaning.
//
// A picture is registered once (sizes, type and mipmapping are decided from
// the picture alone, without GL) and built into a GL texture at its first
// bind for each colour range, player colormap and sector colormap. A
// texture that cannot be used binds texture 0, so the surface is drawn
// untextured; nothing here stops the program.

#include "gl_texture.h"
#include "gl_vertex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_state.h"
#include "gl_api.h"
#include "gl_detail.h"
#include "gl_hires.h"
#include "gl_hqresize.h"
#include "gl_main.h"
#include "gl_progress.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_sky.h"
#include "i_timer.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_settings.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_switch.h"
#include "p_tick.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_sky.h"
#include "v_palette.h"
#include "w_wad.h"
#include "z_zone.h"

// Turns the game's textures, flats and patches into GL textures and keeps them for reuse.
// Registering makes an entry in one of these pointer tables and settles its sizes. Binding picks a
// slot in the entry's glTexExID, and an empty slot is filled by drawing the picture into a work
// buffer and uploading it. last_glTexID remembers the slot bound last, so code that binds another
// name directly or frees entries has to reset it. Cleaning frees the entries with their GL names,
// so a GLTexture pointer must not be kept across it.
GLTexture **glq_GLTextures;
GLTexture **glq_GLPatchTextures;
GLTexture **glq_GLStaticPatchTextures;
// Points at the slot holding the GL name, not at the name itself, so a bind is recognised as
// repeated by comparing addresses. NULL means the bound texture is unknown and the next bind must
// go to GL.
unsigned int *last_glTexID;

// Palette index to the index stored in a paletted texture. It is all zeros until
// glq_InitPalettedTextures fills it, so that call has to precede the first paletted build.
int glq_palmap[256];
int transparent_pal_index = -1;

int gl_zell_colormaps = -1;

// The sizes the tables were made for: a new lump directory or colormap count
// makes them stale.
static int textures_count, patches_count, static_patches_count, tables_numcolormaps;

// Built paletted: one byte per texel (only without mipmaps).
static bool building_paletted;

static void CleanTexItems(GLTexture ***cache, int *count);

//
// The tables
//

void *NewIntDynArray(int dimCount, const int *dims)
{
  // Builds a multi-dimensional int array in one zeroed block, so it is indexed as a[i][j][k] and
  // released by a single Z_Free. For dims 2, 3, 4 the block holds 2 + 6 = 8 pointers followed by
  // 24 ints. A dimension of zero or less gives NULL.
  if (dimCount <= 0)
    return NULL;
  // Pointer tables of every level but the last, then the ints; each pointer
  // table is sized by the pointer's own size.
  size_t pointers = 0, rowcount = 1;
  for (int i = 0; i < dimCount; i++) {
    if (dims[i] <= 0)
      return NULL;
    if (i < dimCount - 1) {
      rowcount *= (size_t)dims[i];
      pointers += rowcount;
    }
  }
  size_t ints = rowcount * (size_t)dims[dimCount - 1];
  byte *block = (byte *)Z_Calloc(pointers * sizeof(void *) + ints * sizeof(int), 1, PU_STATIC, NULL);
  // One dimension needs no pointer table: the block is already the plain int array.
  if (dimCount == 1)
    return block;

  void **level = (void **)block;
  size_t count = (size_t)dims[0];
  void **next = level + count;
  // Each pass fills the pointers of one level. With dims 2, 3, 4 the first pass points the 2 top
  // entries at groups of 3 pointers, and the second points those 6 at rows of 4 ints. The last
  // pass steps in ints rather than pointers, which is why it is handled apart.
  for (int d = 1; d < dimCount; d++) {
    size_t n = (size_t)dims[d];
    if (d == dimCount - 1) {
      int *data = (int *)next;
      for (size_t i = 0; i < count; i++)
        level[i] = data + i * n;
    } else {
      for (size_t i = 0; i < count; i++)
        level[i] = next + i * n;
      level = next;
      next = level + count * n;
    }
    count *= n;
  }
  return block;
}

static GLTexture *NewEntry(GLTexture ***cache, int *cache_count, int count, int index)
{
  // Finds or creates the entry for an index, allocating the table on first use. A new entry is
  // GLDT_UNREGISTERED, which tells the register functions that its sizes and type are still to be
  // decided.
  if (index < 0 || index >= count)
    return NULL;
  // The cleaning loops over tables_numcolormaps, so the old count must stay in place until all
  // three tables are emptied. Storing the new count first would walk the old entries with the
  // wrong bound.
  if (tables_numcolormaps != std::max(numcolormaps, 1)) {
    // Entries' tables are sized by the colormap count.
    CleanTexItems(&glq_GLTextures, &textures_count);
    CleanTexItems(&glq_GLPatchTextures, &patches_count);
    CleanTexItems(&glq_GLStaticPatchTextures, &static_patches_count);
    tables_numcolormaps = std::max(numcolormaps, 1);
  }
  // The entries go before the pointer array that leads to them, and CleanTexItems still needs the
  // old count for its walk.
  if (*cache && *cache_count != count) {
    CleanTexItems(cache, cache_count);
    Z_Free(*cache);
    *cache = NULL;
  }
  if (!*cache) {
    *cache = (GLTexture **)Z_Calloc((size_t)count, sizeof(GLTexture *), PU_STATIC, NULL);
    *cache_count = count;
  }
  GLTexture *t = (*cache)[index];
  if (!t) {
    t = (GLTexture *)Z_Calloc(1, sizeof(GLTexture), PU_STATIC, NULL);
    const int dims[3] = {GLQ_CM_COUNT, GLQ_PLAYER_CM_COUNT, tables_numcolormaps};
    t->glTexExID = (unsigned int ***)NewIntDynArray(3, dims);
    t->textype = GLDT_UNREGISTERED;
    (*cache)[index] = t;
  }
  return t;
}

//
// Registration
//

int glq_NextPowerOfTwo(int size)
{
  // Rounds up: 100 gives 128, 64 stays 64, and zero or a negative size gives 1. The limit at 1 <<
  // 30 keeps the shift from overflowing an int and the loop from running forever.
  int s = 1;
  while (s < size && s < (1 << 30))
    s <<= 1;
  return s;
}

int glq_GetTexDimension(int size)
{
  // The driver's limit is applied before rounding. A gl_max_texture_size of zero counts as no
  // known limit.
  if (gl_max_texture_size > 0 && size > gl_max_texture_size)
    size = gl_max_texture_size;
  return gl_arb_texture_non_power_of_two ? size : glq_NextPowerOfTwo(size);
}

// Sizes from realtexwidth and realtexheight; true when the work buffer
// holds the whole picture.
static bool SetSizes(GLTexture *t)
{
  // A 100 by 72 picture without non-power-of-two support gets a 128 by 128 GL texture.
  // Unmipmapped, it fills only the corner, so the scale factors are 100/128 = 0.78125 and 72/128 =
  // 0.5625, and the work buffer is 128 by 128.
  t->tex_width = glq_GetTexDimension(t->realtexwidth);
  t->tex_height = glq_GetTexDimension(t->realtexheight);
  t->width = std::min(t->realtexwidth, t->tex_width);
  t->height = std::min(t->realtexheight, t->tex_height);
  t->buffer_width = t->tex_width;
  t->buffer_height = t->tex_height;
  // Here the work buffer keeps the picture's own size, 100 by 72 in the example above, and
  // glq_BuildTexture stretches it if needed. Both scale factors become 1, and the size test at the
  // end holds whatever the driver's limit is.
  if (t->flags & GLTEXTURE_MIPMAP) {
    // The whole GL texture shows the picture.
    t->width = t->tex_width;
    t->height = t->tex_height;
    t->buffer_width = t->realtexwidth;
    t->buffer_height = t->realtexheight;
  }
  // The part of the GL texture the picture covers in each direction, with 1 standing in where a
  // zero size would divide by zero.
  t->scalexfac = t->tex_width > 0 ? (float)t->width / t->tex_width : 1.0f;
  t->scaleyfac = t->tex_height > 0 ? (float)t->height / t->tex_height : 1.0f;
  t->buffer_size = t->buffer_width * t->buffer_height * 4;
  return t->buffer_width >= t->realtexwidth && t->buffer_height >= t->realtexheight;
}

GLTexture *glq_RegisterTexture(int texture_num, int mipmap, int force)
{
  // Texture number 0 is refused unless the caller forces it, so an ordinary wall with no texture
  // ends up binding nothing.
  if (texture_num == 0 && !force)
    return NULL;
  if (texture_num < 0 || texture_num >= numtextures || !textures || !textures[texture_num])
    return NULL;
  GLTexture *t = NewEntry(&glq_GLTextures, &textures_count, numtextures, texture_num);
  // An entry that was decided before comes back unchanged, broken ones included. The mipmap
  // argument therefore counts only at the first registration of a texture.
  if (!t || t->textype != GLDT_UNREGISTERED)
    return t;

  const texture_t *tex = textures[texture_num];
  // Marked broken first and promoted only once the checks pass, so a failed texture keeps its
  // entry and is not tried again until the tables are cleaned.
  t->textype = GLDT_BROKEN;
  t->index = texture_num;
  t->flags = 0;
  if (mipmap && tex_filter[MIP_TEXTURE].mipmap)
    t->flags |= GLTEXTURE_MIPMAP;
  t->realtexwidth = tex->width;
  t->realtexheight = tex->height;
  t->leftoffset = t->topoffset = 0;
  // A texture the picture cache will not compose stays broken.
  if (SetSizes(t) && !R_TextureTooBig(tex) && t->realtexwidth > 0 && t->realtexheight > 0) {
    t->textype = GLDT_TEXTURE;
    glq_SetTexDetail(t);
  }
  return t;
}

GLTexture *glq_RegisterFlat(int flat, int mipmap)
{
  if (flat < 0 || flat >= numflats)
    return NULL;
  int lump = firstflat + flat;
  // Flats share this table with ordinary patches, indexed by lump number in both cases. The entry
  // keeps the type of whichever registration came first, and the bind functions check that type.
  GLTexture *t = NewEntry(&glq_GLPatchTextures, &patches_count, numlumps, lump);
  if (!t || t->textype != GLDT_UNREGISTERED)
    return t;

  t->textype = GLDT_BROKEN;
  t->index = lump;
  t->flags = 0;
  if (mipmap && tex_filter[MIP_TEXTURE].mipmap)
    t->flags |= GLTEXTURE_MIPMAP;
  t->realtexwidth = 64;
  t->realtexheight = 64;
  t->leftoffset = t->topoffset = 0;
  if (SetSizes(t)) {
    t->textype = GLDT_FLAT;
    glq_SetTexDetail(t);
  }
  return t;
}

GLTexture *glq_RegisterPatch(int lump)
{
  if (lump < 0 || lump >= numlumps)
    return NULL;
  GLTexture *t;
  // Static lumps have a table of their own because glq_CleanMemory empties the other two and
  // leaves this one alone.
  if (lumpinfo[lump].flags & LUMP_STATIC)
    t = NewEntry(&glq_GLStaticPatchTextures, &static_patches_count, numlumps, lump);
  else
    t = NewEntry(&glq_GLPatchTextures, &patches_count, numlumps, lump);
  if (!t || t->textype != GLDT_UNREGISTERED)
    return t;
  // A lump that is no picture is never registered: it is checked again at
  // each call and drawn as nothing.
  if (!R_IsPatchLump(lump))
    return NULL;

  t->textype = GLDT_BROKEN;
  t->index = lump;
  // The mipmap choice depends on the kind of picture: sprites follow the MIP_SPRITE filter row and
  // other patches the MIP_PATCH row. GLTEXTURE_SPRITE is kept so that glq_SetTexFilters later
  // picks the same row.
  t->flags = 0;
  // Sprites by their lumps between the sprite markers.
  if (lump >= firstspritelump && lump < firstspritelump + numspritelumps) {
    t->flags |= GLTEXTURE_SPRITE;
    if (tex_filter[MIP_SPRITE].mipmap)
      t->flags |= GLTEXTURE_MIPMAP;
  } else if (tex_filter[MIP_PATCH].mipmap) {
    t->flags |= GLTEXTURE_MIPMAP;
  }
  // The patch is held only long enough to copy its sizes and offsets; the pixels are fetched again
  // when the texture is built.
  const rpatch_t *patch = R_CachePatchNum(lump);
  t->realtexwidth = patch->width;
  t->realtexheight = patch->height;
  t->leftoffset = patch->leftoffset;
  t->topoffset = patch->topoffset;
  R_UnlockPatchNum(lump);
  if (SetSizes(t))
    t->textype = GLDT_PATCH;
  return t;
}

//
// Drawing pictures into work buffers
//

// The colormap a texel goes through: the player's fixed one, else the view
// sector's; none outside the 3-D view or without colormapped textures.
static const lighttable_t *TexelColormap(void)
{
  if (!gl_zell_colormaps || !use_zell_cm)
    return NULL;
  return fixedcolormap ? fixedcolormap : fullcolormap;
}

static const byte *Translation(int cm)
{
  // CR_RED stands for no translation here, so it yields NULL, as does a range outside both groups.
  // Player translations follow from PLAYER_TRANSLATION_BASE in tables of 256 bytes each, so the
  // third one starts 512 bytes in.
  if (cm >= 0 && cm < CR_LIMIT && cm != CR_RED)
    return colrngs[cm];
  if (cm >= PLAYER_TRANSLATION_BASE && cm < GLQ_CM_COUNT && translationtables)
    return translationtables + 256 * (cm - PLAYER_TRANSLATION_BASE);
  return NULL;
}

static void WriteTexel(byte *buffer, int index, int c, const byte *playpal)
{
  // The index counts texels, not bytes, so RGBA output multiplies it by 4. Texels never written
  // keep the buffer's fill value, and that is how holes stay transparent in RGBA.
  if (building_paletted) {
    buffer[index] = (byte)glq_palmap[c];
  } else {
    byte *p = buffer + (size_t)index * 4;
    p[0] = playpal[c * 3];
    p[1] = playpal[c * 3 + 1];
    p[2] = playpal[c * 3 + 2];
    p[3] = 255;
  }
}

static void DrawPatchIntoBuffer(GLTexture *t, const rpatch_t *patch, byte *buffer, int cm,
                                int originx, int originy)
{
  // Draws the patch column by column, post by post, with its corner at originx, originy and
  // clipped to both the picture and the work buffer. Gaps between posts are left untouched.
  const byte *playpal = V_GetPlaypal();
  const byte *trans = Translation(cm);
  const lighttable_t *map = TexelColormap();
  // Under the sky compatibility switch the sky keeps its own colours.
  const lighttable_t *untranslated_map = (t->flags & GLTEXTURE_SKY) && comp[comp_skymap] ? NULL : map;

  // Must be noted while drawing, since BindBuilding reads this flag afterwards to decide whether
  // the edges need smoothing.
  if (patch->flags & PATCH_HASHOLES)
    t->flags |= GLTEXTURE_HASHOLES;

  // A negative origin skips the columns that fall left of the buffer: with originx -5 drawing
  // starts at column 5, which lands at 0. Since tx only grows, the first column past the right
  // edge ends the loop.
  for (int x = std::max(0, -originx); x < patch->width; x++) {
    int tx = x + originx;
    if (tx >= t->realtexwidth || tx >= t->buffer_width)
      break;
    const rcolumn_t *column = &patch->columns[x];
    for (int k = 0; k < column->numPosts; k++) {
      const rpost_t *post = &column->posts[k];
      for (int j = 0; j < post->length; j++) {
        int sy = post->topdelta + j;
        int ty = sy + originy;
        // Rows above the top are skipped because later ones may still be visible, while passing
        // the bottom ends the post for good.
        if (ty < 0)
          continue;
        if (ty >= t->realtexheight || ty >= t->buffer_height || sy >= patch->height)
          break;
        int c = column->pixels[sy];
        // The translation comes first and the colormap is applied to its result. The sky exception
        // affects only untranslated texels; a translated one goes through the colormap in either
        // case.
        if (trans) {
          c = trans[c];
          if (map)
            c = map[c];
        } else if (untranslated_map) {
          c = untranslated_map[c];
        }
        WriteTexel(buffer, ty * t->buffer_width + tx, c, playpal);
      }
    }
  }
}

// A flat shorter than 4096 bytes shows colour 0 past its end, as the
// software renderer draws it.
static void DrawFlatIntoBuffer(GLTexture *t, byte *buffer)
{
  // The zeroed array supplies colour 0 for a short lump, and the copy is capped at 4096 bytes so
  // that a longer lump cannot overrun it.
  byte texels[64 * 64] = {0};
  int len = W_LumpLength(t->index);
  if (len > 0)
    memcpy(texels, W_CacheLumpNum(t->index), (size_t)std::min(len, 64 * 64));
  const byte *playpal = V_GetPlaypal();
  const lighttable_t *map = TexelColormap();
  const int w = std::min(64, t->buffer_width), h = std::min(64, t->buffer_height);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int c = texels[y * 64 + x];
      WriteTexel(buffer, y * t->buffer_width + x, map ? map[c] : c, playpal);
    }
}

//
// Choosing and binding GL names
//

static int PlayerColormap(void)
{
  // The result is the player index into glTexExID and texflags, so each of these views gets its
  // own built texture instead of overwriting the normal one.
  switch (frame_fixedcolormap) {
  case 1: return 1;   // light amplification
  case 32: return 2;  // invulnerability
  default: return 0;
  }
}

void glq_GetTextureTexID(GLTexture *t, int cm)
{
  // Points texid_p and texflags_p at the slot for this colour range and the current view, without
  // touching GL. The range is used as an index unchecked, so callers pass one below GLQ_CM_COUNT.
  t->cm = cm;
  if (!gl_zell_colormaps) {
    t->player_cm = 0;
    t->texid_p = &t->glTexExID[cm][0][0];
    t->texflags_p = &t->texflags[cm][0];
    return;
  }
  // Hi-res replacements use one player slot for every view, so they are not built again when the
  // view's fixed colormap changes.
  t->player_cm = (t->flags & GLTEXTURE_HIRES) ? 0 : PlayerColormap();
  // A sector colormap beyond the loaded ones counts as none.
  int z = zell_cm >= 0 && zell_cm < tables_numcolormaps ? zell_cm : 0;
  t->texid_p = &t->glTexExID[cm][t->player_cm][z];
  t->texflags_p = &t->texflags[cm][t->player_cm];
}

void glq_ResetLastTexture(void)
{
  last_glTexID = NULL;
}

static void BindNothing(void)
{
  // Forgetting the last slot matters here: otherwise a following bind of the same texture would be
  // taken as already done and the surface would stay untextured.
  glapi.BindTexture(GL_TEXTURE_2D, 0);
  last_glTexID = NULL;
}

typedef void (*draw_picture_f)(GLTexture *t, byte *buffer, int cm);

static void DrawTextureComposite(GLTexture *t, byte *buffer, int cm)
{
  // The composite is released as soon as its texels are in the work buffer, and the bind continues
  // from that buffer alone.
  const rpatch_t *composite = R_CacheTextureCompositePatchNum(t->index);
  DrawPatchIntoBuffer(t, composite, buffer, cm, 0, 0);
  R_UnlockTextureCompositePatchNum(t->index);
}

static void DrawFlat(GLTexture *t, byte *buffer, int)
{
  DrawFlatIntoBuffer(t, buffer);
}

static void DrawPatch(GLTexture *t, byte *buffer, int cm)
{
  const rpatch_t *patch = R_CachePatchNum(t->index);
  DrawPatchIntoBuffer(t, patch, buffer, cm, 0, 0);
  R_UnlockPatchNum(t->index);
}

// The shared steps of the three binds, after the type check: the hi-res
// replacement, the slot, and building the GL texture on first use.
static void BindBuilding(GLTexture *t, int cm, unsigned int clamp, draw_picture_f draw, bool smooth)
{
  // A replacement takes precedence over the game's own picture, and the rest of the build is then
  // skipped.
  if (glq_LoadHiresTex(t, cm)) {
    glq_SetTexClamp(t, clamp);
    last_glTexID = t->texid_p;
    return;
  }

  glq_GetTextureTexID(t, cm);
  // Already bound, so only the wrap mode can differ.
  if (last_glTexID == t->texid_p) {
    glq_SetTexClamp(t, clamp);
    return;
  }
  last_glTexID = t->texid_p;
  // A nonzero name means this variant was built earlier and only needs binding.
  if (*t->texid_p) {
    glapi.BindTexture(GL_TEXTURE_2D, *t->texid_p);
    glq_SetTexClamp(t, clamp);
    return;
  }

  // This flag steers WriteTexel and glq_BuildTexture, so it has to be settled before the picture
  // is drawn.
  building_paletted = gl_paletted_texture && !(t->flags & GLTEXTURE_MIPMAP);
  byte *buffer = (byte *)Z_Malloc((size_t)t->buffer_size, PU_STATIC, NULL);
  // Texels the picture does not cover keep this fill. It is transparent black in RGBA; in paletted
  // form it is the spare transparent index, or index 0 if the palette has no spare.
  memset(buffer, building_paletted ? std::max(transparent_pal_index, 0) : 0, (size_t)t->buffer_size);
  draw(t, buffer, cm);

  if (!*t->texid_p)
    glapi.GenTextures(1, t->texid_p);
  glapi.BindTexture(GL_TEXTURE_2D, *t->texid_p);

  // Smoothing works on RGBA texels and has to run before any resize, while the buffer still has
  // the dimensions passed here.
  if (smooth && (t->flags & GLTEXTURE_HASHOLES) && !building_paletted)
    SmoothEdges(buffer, t->buffer_width, t->buffer_height);

  // The resize reports its result's size through w and h, so the upload must use these and not the
  // entry's buffer sizes.
  int w = t->buffer_width, h = t->buffer_height;
  if (!building_paletted)
    buffer = glq_HQResize(t, buffer, w, h, &w, &h);
  // Passing vfalse hands the buffer over: glq_BuildTexture frees it, and it must not be used after
  // this call.
  glq_BuildTexture(t, buffer, vfalse, w, h);
  // Lowered again because glq_BuildTexture can also be called from outside this function with RGBA
  // data, which must not be read as one byte per texel.
  building_paletted = false;

  // The new GL texture wraps; the wrap state is shared by the sector
  // colormap variants, so it is set again for this one.
  *t->texflags_p &= ~(unsigned int)GLTEXTURE_CLAMPXY;
  glq_SetTexClamp(t, clamp);
}

void glq_BindTexture(GLTexture *t, unsigned int flags)
{
  if (!t || t->textype != GLDT_TEXTURE) {
    BindNothing();
    return;
  }
  // Walls use the CR_RED slot, meaning no translation.
  BindBuilding(t, CR_RED, flags, DrawTextureComposite, true);
}

void glq_BindFlat(GLTexture *t, unsigned int flags)
{
  if (!t || t->textype != GLDT_FLAT) {
    BindNothing();
    return;
  }
  // Flats are drawn without edge smoothing, since every texel of the 64 by 64 square is written.
  BindBuilding(t, CR_RED, flags, DrawFlat, false);
}

void glq_BindPatch(GLTexture *t, int cm)
{
  if (!t || t->textype != GLDT_PATCH) {
    BindNothing();
    return;
  }
  // A range the tables do not have draws untranslated.
  if (cm < 0 || cm >= GLQ_CM_COUNT)
    cm = CR_RED;
  BindBuilding(t, cm, GLTEXTURE_CLAMPXY, DrawPatch, true);
}

//
// Uploading
//

void glq_SetTexClamp(GLTexture *t, unsigned int flags)
{
  // Changes the wrap mode of whatever texture is bound, so t must be bound first. The XOR picks
  // out the directions that differ: going from clamped in X to clamped in Y sets S to repeat and T
  // to clamp, while an unchanged request makes no GL call.
  if (!t->texflags_p)
    return;
  unsigned int have = *t->texflags_p;
  if ((flags ^ have) & GLTEXTURE_CLAMPX) {
    bool clamp = flags & GLTEXTURE_CLAMPX;
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clamp ? GLEXT_CLAMP_TO_EDGE : GL_REPEAT);
    *t->texflags_p ^= GLTEXTURE_CLAMPX;
  }
  if ((flags ^ have) & GLTEXTURE_CLAMPY) {
    bool clamp = flags & GLTEXTURE_CLAMPY;
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clamp ? GLEXT_CLAMP_TO_EDGE : GL_REPEAT);
    *t->texflags_p ^= GLTEXTURE_CLAMPY;
  }
}

void glq_SetTexFilters(GLTexture *t)
{
  // Chooses the filters by kind of picture, with flats sharing the wall textures' row. Like the
  // wrap mode, they apply to the texture bound at the moment.
  int row = MIP_TEXTURE;
  if (t->textype == GLDT_PATCH)
    row = (t->flags & GLTEXTURE_SPRITE) ? MIP_SPRITE : MIP_PATCH;
  const tex_filter_t &f = tex_filter[row];
  // With a detail texture in use, the base texture is magnified smoothly whatever the filter
  // setting says.
  int mag = render_usedetail && t->detail ? GL_LINEAR : f.mag_filter;
  int min;
  if ((t->flags & GLTEXTURE_MIPMAP) && f.mipmap) {
    min = f.min_filter;
    // The setting is an exponent: 0 to 4 give 1, 2, 4, 8 and 16 samples, and values outside are
    // clamped to those ends.
    if (gl_ext_texture_filter_anisotropic)
      glapi.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                          (GLfloat)(1 << std::clamp(gl_texture_filter_anisotropic, 0, 4)));
  } else {
    // Without mipmaps the minifying filter must not be a mipmap one, as GL treats a texture with
    // missing levels as incomplete, so the magnifying filter serves for both.
    min = f.mag_filter;
  }
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}

// Nearest-texel scaling of RGBA texels into a new zone block.
static byte *ScaleTexels(const byte *data, int width, int height, int nw, int nh)
{
  // Each target texel takes the source texel at the proportional position: from width 100 to 128,
  // column 64 reads 64 * 100 / 128 = 50. The products are made in long long to avoid int overflow.
  // The caller frees the block.
  byte *out = (byte *)Z_Malloc((size_t)nw * nh * 4, PU_STATIC, NULL);
  for (int y = 0; y < nh; y++) {
    const byte *row = data + (size_t)((long long)y * height / nh) * width * 4;
    for (int x = 0; x < nw; x++)
      memcpy(out + ((size_t)y * nw + x) * 4, row + (size_t)((long long)x * width / nw) * 4, 4);
  }
  return out;
}

static void RecolorMipLevels(void);

void glq_BuildTexture(GLTexture *t, void *data, int readonly, int width, int height)
{
  // Uploads data into the bound texture, then sets its filters. The width and height describe the
  // data, which may have been enlarged since registration, so the GL size is worked out afresh.
  const int tw = glq_GetTexDimension(width), th = glq_GetTexDimension(height);
  const bool mipmap = t->flags & GLTEXTURE_MIPMAP;
  byte *upload = (byte *)data;
  byte *temp = NULL;

  if (mipmap && !building_paletted) {
    // Level 0 goes up at the picture's size where the driver takes any size
    // and the size fits; otherwise at the GL size, scaled.
    bool any_size = gl_arb_texture_non_power_of_two || gl_version >= OPENGL_VERSION_2_0;
    int uw = width, uh = height;
    // A 100 by 72 picture goes up as it is when any size is allowed, and is stretched to 128 by
    // 128 when not. Data beyond the driver's limit is scaled down in either case.
    if (!any_size || width > tw || height > th) {
      uw = tw;
      uh = th;
    }
    if (uw != width || uh != height)
      upload = temp = ScaleTexels(upload, width, height, uw, uh);
    if (gl_arb_texture_non_power_of_two) {
      // Must be set before the upload, because it is the upload of level 0 that makes the driver
      // generate the smaller levels.
      glapi.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
      glapi.TexImage2D(GL_TEXTURE_2D, 0, gl_tex_format, uw, uh, 0, GL_RGBA, GL_UNSIGNED_BYTE, upload);
    } else {
      glq_BuildMipmaps(uw, uh, upload, GL_REPEAT);
    }
    // Runs after the upload, since it reads the generated levels back from the bound texture.
    RecolorMipLevels();
  } else {
    const int bpp = building_paletted ? 1 : 4;
    // Rows are copied one at a time because the two widths differ: 100 texels of each row go into
    // rows of 128, and the remainder stays zero. This matches the scale factors from SetSizes.
    if (tw != width || th != height) {
      // Top-left in a cleared texture of the GL size.
      temp = (byte *)Z_Calloc((size_t)tw * th, (size_t)bpp, PU_STATIC, NULL);
      int cw = std::min(width, tw), ch = std::min(height, th);
      for (int y = 0; y < ch; y++)
        memcpy(temp + (size_t)y * tw * bpp, upload + (size_t)y * width * bpp, (size_t)cw * bpp);
      upload = temp;
    }
    if (gl_arb_texture_non_power_of_two)
      glapi.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    if (building_paletted) {
      // Supplies the colours the 8-bit indices refer to, with the transparent entry at zero alpha.
      glq_SetTexturePalette(GL_TEXTURE_2D);
      glapi.TexImage2D(GL_TEXTURE_2D, 0, GL_COLOR_INDEX8_EXT, tw, th, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE,
                       upload);
    } else {
      glapi.TexImage2D(GL_TEXTURE_2D, 0, gl_tex_format, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, upload);
    }
  }

  // Comes after glq_BuildMipmaps, which sets linear filters of its own; the configured ones have
  // to win.
  glq_SetTexFilters(t);
  if (!mipmap) {
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }

  Z_Free(temp);
  // The data belongs to this function unless the caller marks it readonly, in which case the
  // caller keeps and frees it.
  if (!readonly)
    Z_Free(data);
}

//
// Mipmaps and their colouring
//

void glq_BuildMipmaps(int width, int height, void *data, unsigned int wrap)
{
  // Uploads level 0 and has the driver derive the rest. With framebuffer objects the generation is
  // an explicit call and must follow the upload.
  if (gl_arb_framebuffer_object) {
    printf("Using glGenerateMipmap\n");
    glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
    glapi.TexImage2D(GL_TEXTURE_2D, 0, gl_tex_format, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    GLEXT_glGenerateMipmapEXT(GL_TEXTURE_2D);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)wrap);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)wrap);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else if (gl_version >= OPENGL_VERSION_1_4) {
    printf("Using GL_GENERATE_MIPMAP\n");
    glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)wrap);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)wrap);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // This older way works the other way round: the switch has to be on before the upload that
    // triggers it.
    glapi.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glapi.TexImage2D(GL_TEXTURE_2D, 0, gl_tex_format, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
  } else {
    printf("[!!!] NOT BUILDING MIPMAPS!\n");
  }
}

// Row 0 leaves level 0 alone; then red, green and blue in turn.
static const byte mipBlendColors[16][4] = {
  {0, 0, 0, 0},       {255, 0, 0, 128}, {0, 255, 0, 128}, {0, 0, 255, 128},
  {255, 0, 0, 128},   {0, 255, 0, 128}, {0, 0, 255, 128}, {255, 0, 0, 128},
  {0, 255, 0, 128},   {0, 0, 255, 128}, {255, 0, 0, 128}, {0, 255, 0, 128},
  {0, 0, 255, 128},   {255, 0, 0, 128}, {0, 255, 0, 128}, {0, 0, 255, 128},
};

static void RecolorMipLevels(void)
{
  if (!gl_color_mip_levels)
    return;
  // Level 0 keeps its true colours so that nearby surfaces look normal. The chain ends at the
  // first level without a size.
  for (int level = 1; level < 16; level++) {
    int w = 0, h = 0;
    // A name of 0 reads the texture already bound. The texels sit in the reader's shared buffer,
    // so they are changed and sent back before the next read.
    byte *texels = glq_GetTextureBuffer(0, level, &w, &h);
    if (w <= 0 || h <= 0)
      break;
    const byte *b = mipBlendColors[level];
    for (int i = 0; i < w * h; i++)
      for (int c = 0; c < 3; c++)
        texels[i * 4 + c] = (byte)((b[3] * b[c] + (255 - b[3]) * texels[i * 4 + c]) >> 9);
    glapi.TexImage2D(GL_TEXTURE_2D, level, gl_tex_format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  }
}

//
// Read-back
//

byte *glq_GetTextureBuffer(unsigned int texid, int miplevel, int *width, int *height)
{
  // The buffer belongs to this function and is reused: the caller must not free it, and the next
  // call overwrites or replaces it. It starts at 512 * 256 * 4 = 524288 bytes and only grows.
  static byte *buffer;
  static size_t size;
  if (!buffer) {
    size = 512 * 256 * 4;
    buffer = (byte *)Z_Malloc(size, PU_STATIC, NULL);
  }
  // Binding another name here bypasses the bind functions, so the remembered slot is dropped. With
  // texid 0 the current binding stays and so does the memory of it.
  if (texid) {
    glapi.BindTexture(GL_TEXTURE_2D, texid);
    last_glTexID = NULL;
  }
  GLint w = 0, h = 0;
  glapi.GetTexLevelParameteriv(GL_TEXTURE_2D, miplevel, GL_TEXTURE_WIDTH, &w);
  glapi.GetTexLevelParameteriv(GL_TEXTURE_2D, miplevel, GL_TEXTURE_HEIGHT, &h);
  *width = std::max(w, 0);
  *height = std::max(h, 0);
  size_t want = (size_t)*width * *height * 4;
  if (want > size) {
    Z_Free(buffer);
    buffer = (byte *)Z_Malloc(want, PU_STATIC, NULL);
    size = want;
  }
  // An absent level reports size zero; nothing is read and the buffer holds old contents, so
  // callers check the returned sizes.
  if (want) {
    GLint pack = 4;
    glapi.GetIntegerv(GL_PACK_ALIGNMENT, &pack);
    // Rows must come out tightly packed. Under an alignment of 8, a level one texel wide would pad
    // each 4-byte row to 8 and overrun the computed size. The former setting is put back
    // afterwards.
    glapi.PixelStorei(GL_PACK_ALIGNMENT, 1);
    glapi.GetTexImage(GL_TEXTURE_2D, miplevel, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    glapi.PixelStorei(GL_PACK_ALIGNMENT, pack);
  }
  return buffer;
}

//
// Paletted textures
//

void glq_InitPalettedTextures(void)
{
  // Starts from the identity map so that calling again after a palette change leaves no earlier
  // redirection behind.
  for (int i = 0; i < 256; i++)
    glq_palmap[i] = i;
  transparent_pal_index = -1;
  const byte *pal = V_GetPlaypal();
  // The first two entries of one colour: the later one is free to mean
  // "transparent", its texels drawn with the earlier one.
  for (int i = 0; i < 256 && transparent_pal_index < 0; i++)
    for (int j = i + 1; j < 256; j++)
      if (!memcmp(pal + i * 3, pal + j * 3, 3)) {
        // If entries 3 and 7 had the same colour, 7 would become transparent and texels of colour
        // 7 would be stored as 3, looking the same. With no such pair the index stays -1 and no
        // entry is transparent.
        transparent_pal_index = j;
        glq_palmap[j] = i;
        break;
      }
}

void glq_PaletteRGBA(const byte *palette, const byte *map, byte rgba[256 * 4])
{
  // Expands a 3-byte palette to RGBA, optionally through a colormap; a NULL map keeps each index
  // as it is.
  for (int i = 0; i < 256; i++) {
    int c = map ? map[i] : i;
    rgba[i * 4] = palette[c * 3];
    rgba[i * 4 + 1] = palette[c * 3 + 1];
    rgba[i * 4 + 2] = palette[c * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  // The cleared entry is found by its position in the output, so it stays transparent whatever the
  // map says.
  if (transparent_pal_index >= 0)
    memset(rgba + transparent_pal_index * 4, 0, 4);
}

void glq_SetTexturePalette(unsigned int target)
{
  if (!GLEXT_glColorTableEXT)
    return;
  byte rgba[256 * 4];
  // No map is passed because the texels already went through their colormap when they were drawn.
  glq_PaletteRGBA(V_GetPlaypal(), NULL, rgba);
  GLEXT_glColorTableEXT(target, GL_RGBA, 256, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

//
// The precache
//

// Marks picture n of `count` and every frame of the animation it belongs to.
static void MarkAnimated(std::vector<byte> &marks, int n, int count, const TAnimItemParam *anims)
{
  // Marks the whole cycle so that later frames of an animation are not built in mid-game. Numbers
  // outside the range are ignored, both for the picture and for each frame.
  if (n < 0 || n >= count)
    return;
  marks[n] = 1;
  const anim_t *anim = anims ? anims[n].anim : NULL;
  for (int i = 0; anim && i < anim->numpics; i++)
    if (anim->basepic + i >= 0 && anim->basepic + i < count)
      marks[anim->basepic + i] = 1;
}

static void MarkBoxFaces(std::vector<byte> &marks, const box_skybox_t *box)
{
  for (int i = 0; box && i < 6; i++) {
    // A missing box marks nothing. Names that are not found, and texture 0, are passed over, and
    // marks must be large enough for every texture number.
    int n = R_CheckTextureNumForName(box->faces[i]);
    if (n > 0)
      marks[n] = 1;
  }
}

void glq_Precache(void)
{
  const unsigned start = I_GetTicks();
  const bool hires = gl_texture_external_hires || (gl_texture_internal_hires && r_have_internal_hires);

  if (doSkip || nodrawers)
    return;
  // Hi-res replacements are loaded ahead even with precaching off or during a timed demo; ordinary
  // textures are not.
  if (!hires && (!precache || timingdemo))
    return;

  glq_ProgressStart();
  // One array serves flats, textures and sprites in turn, so it takes the largest count and is
  // cleared between them. The 1 keeps it from being empty.
  std::vector<byte> marks((size_t)std::max({numflats, numsprites, numtextures, 1}), 0);

  // Flats.
  for (int i = 0; i < numsectors; i++) {
    MarkAnimated(marks, sectors[i].floorpic, numflats, anim_flats);
    MarkAnimated(marks, sectors[i].ceilingpic, numflats, anim_flats);
  }
  int total = 0, done = 0;
  for (int i = 0; i < numflats; i++)
    total += marks[i];
  for (int i = numflats - 1; i >= 0; i--)
    if (marks[i]) {
      glq_ProgressUpdate("Loading Flats...", ++done, total);
      // Binding is what builds the texture, so registering alone would not be enough. Only the
      // variant for the current colormaps is made here; others are built when first bound.
      glq_BindFlat(glq_RegisterFlat(i, 1), 0);
    }

  // Wall textures.
  std::fill(marks.begin(), marks.end(), 0);
  for (int i = numsides - 1; i >= 0; i--) {
    const side_t *side = &sides[i];
    if ((side->special == 271 || side->special == 272) && side->skybox_index >= 0)
      MarkBoxFaces(marks, R_GetBoxSkybox(side->skybox_index));
    MarkAnimated(marks, side->toptexture, numtextures, anim_textures);
    MarkAnimated(marks, side->bottomtexture, numtextures, anim_textures);
    MarkAnimated(marks, side->midtexture, numtextures, anim_textures);
    // Loads the other face of a switch too, so that using it does not cause a build at that
    // moment.
    int pair = GetPairForSwitchTexture((side_t *)side);
    if (pair >= 0 && pair < numtextures)
      marks[pair] = 1;
  }
  // The sky is built unmipmapped where it is drawn; only a replacement is
  // worth loading ahead.
  if (skytexture >= 0 && skytexture < numtextures)
    marks[skytexture] = hires;
  MarkBoxFaces(marks, BoxSkybox_default);
  total = done = 0;
  for (int i = 0; i < numtextures; i++)
    total += marks[i];
  for (int i = numtextures - 1; i >= 0; i--)
    if (marks[i]) {
      glq_ProgressUpdate("Loading Textures...", ++done, total);
      // The sky is registered unmipmapped, and this first registration fixes that choice for later
      // callers. Texture 0 gives a NULL entry, which just unbinds.
      glq_BindTexture(glq_RegisterTexture(i, i != skytexture, 0), 0);
    }

  // Sprites of the things on the map.
  std::fill(marks.begin(), marks.end(), 0);
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (th->function == P_MobjThinker) {
      int sprite = ((mobj_t *)th)->sprite;
      if (sprite >= 0 && sprite < numsprites)
        marks[sprite] = 1;
    }
  total = done = 0;
  for (int i = 0; i < numsprites; i++)
    if (marks[i])
      total += 7 * sprites[i].numframes;
  for (int i = numsprites - 1; i >= 0; i--) {
    if (!marks[i])
      continue;
    for (int f = sprites[i].numframes - 1; f >= 0; f--) {
      const spriteframe_t *frame = &sprites[i].spriteframes[f];
      for (int r = 7; r >= 0; r--) {
        glq_ProgressUpdate("Loading Sprites...", ++done, total);
        // Reads the even entries from 14 down to 0. A negative number means no picture, and the
        // others are relative to the first sprite lump.
        int lump = frame->lump[r * 2];
        if (lump >= 0)
          glq_BindPatch(glq_RegisterPatch(firstspritelump + lump), GLQ_CM_SPRITE);
      }
    }
  }

  if (gl_texture_external_hires)
    glq_PrecacheGUIPatches();
  glq_ProgressEnd();

  char map[16];
  if (gamemode == commercial)
    snprintf(map, sizeof(map), "MAP%02i", gamemap);
  else
    snprintf(map, sizeof(map), "E%iM%i", gameepisode, gamemap);
  lprintf(LO_INFO, "glq_Precache: %s done in %d ms\n", map, (int)(I_GetTicks() - start));
}

//
// Cleaning
//

static void CleanTexItems(GLTexture ***cache, int *count)
{
  // Frees every entry of one table with its GL names, and keeps the pointer array and its count.
  // Callers then reset last_glTexID, which may point into a freed name table.
  if (!*cache)
    return;
  for (int i = 0; i < *count; i++) {
    GLTexture *t = (*cache)[i];
    if (!t)
      continue;
    if (t->glTexExID) {
      // Visits every variant, since each slot holds its own GL name. Names are given back only
      // while the GL functions are loaded; the memory is freed regardless.
      for (int cm = 0; cm < GLQ_CM_COUNT; cm++)
        for (int p = 0; p < GLQ_PLAYER_CM_COUNT; p++)
          for (int z = 0; z < tables_numcolormaps; z++)
            if (t->glTexExID[cm][p][z] && glq_APILoaded())
              glapi.DeleteTextures(1, &t->glTexExID[cm][p][z]);
      Z_Free(t->glTexExID);
    }
    Z_Free(t);
    (*cache)[i] = NULL;
  }
  // The array stays for the next level of the same lump directory.
  memset(*cache, 0, (size_t)*count * sizeof(GLTexture *));
}

void glq_FlushTextures(void)
{
  // Drops all three tables, static patches included, so everything is built anew at its next bind.
  // The remembered slot is cleared before the hi-res tables and the sky are set up again.
  CleanTexItems(&glq_GLTextures, &textures_count);
  CleanTexItems(&glq_GLPatchTextures, &patches_count);
  CleanTexItems(&glq_GLStaticPatchTextures, &static_patches_count);
  gl_has_hires = 0;
  glq_ResetLastTexture();
  glq_HiRes_BuildTables();
  glq_InitSky();
  glq_ResetDrawInfo();
}

void glq_CleanMemory(void)
{
  // Clears what belongs to a level and leaves the static patches, which glq_CleanStaticMemory
  // handles. Dropping gl_preprocessed marks the preprocessed data as no longer valid.
  glq_CleanVertexData();
  CleanTexItems(&glq_GLTextures, &textures_count);
  CleanTexItems(&glq_GLPatchTextures, &patches_count);
  glq_ResetLastTexture();
  glq_CleanDisplayLists();
  gl_preprocessed = vfalse;
}

void glq_CleanStaticMemory(void)
{
  CleanTexItems(&glq_GLStaticPatchTextures, &static_patches_count);
  glq_ResetLastTexture();
}
