// The OpenGL texture cache: the game's pictures (composite wall textures,
// flats, patches and sprites) turned into GL textures on first use, one per
// colour translation, player colormap and sector colormap; power-of-two
// padding, filters, wrap modes and mipmaps; the read-back of a texture; and
// the precache of everything a level shows.
#ifndef GL_TEXTURE_H
#define GL_TEXTURE_H

#include "vtypes.h"

typedef enum {
  GLDT_UNREGISTERED,
  GLDT_BROKEN,  // registered but unusable: binds texture 0
  GLDT_PATCH,
  GLDT_TEXTURE,
  GLDT_FLAT,
} GLTexType;

enum {
  GLTEXTURE_SPRITE = 2,
  GLTEXTURE_HASHOLES = 4,
  GLTEXTURE_SKY = 8,
  GLTEXTURE_HIRES = 16,
  GLTEXTURE_HASNOHIRES = 32,
  GLTEXTURE_CLAMPX = 64,
  GLTEXTURE_CLAMPY = 128,
  GLTEXTURE_CLAMPXY = GLTEXTURE_CLAMPX | GLTEXTURE_CLAMPY,
  GLTEXTURE_MIPMAP = 256,
};

// Colour ranges of the first index: 0..10 the text ranges, 6 untranslated,
// 11 an untranslated sprite, 12..14 the player colour tables.
#define GLQ_CM_COUNT 15
#define GLQ_CM_UNTRANSLATED 6
#define GLQ_CM_SPRITE 11
// Player colormaps of the second index: normal, light amplification,
// invulnerability.
#define GLQ_PLAYER_CM_COUNT 3

struct detail_s;

typedef struct gl_texture_s {
  int index;                        // texture number, or lump number
  int width, height;                // the part of the GL texture holding the picture
  int leftoffset, topoffset;
  int tex_width, tex_height;        // the GL texture
  int realtexwidth, realtexheight;  // the picture
  int buffer_width, buffer_height, buffer_size;
  unsigned int ***glTexExID;        // [cm][player_cm][zell_cm], 0 not built
  unsigned int texflags[GLQ_CM_COUNT][GLQ_PLAYER_CM_COUNT];  // wrap state per cm and player_cm
  unsigned int *texid_p;            // slots of the last glq_GetTextureTexID
  unsigned int *texflags_p;
  int cm, player_cm;
  GLTexType textype;
  unsigned int flags;
  float scalexfac, scaleyfac;       // width / tex_width, height / tex_height
  struct detail_s *detail;
  float detail_width, detail_height;
} GLTexture;

extern GLTexture **glq_GLTextures;             // by texture number
extern GLTexture **glq_GLPatchTextures;        // by lump: patches, sprites, flats
extern GLTexture **glq_GLStaticPatchTextures;  // patches that outlive levels
// The lump flag of patches that outlive levels (set before registering).
#define LUMP_STATIC 1
extern unsigned int *last_glTexID;

extern int glq_palmap[256];
extern int transparent_pal_index;

// The live colormap switch: -1 until the settings handler sets it.
extern int gl_zell_colormaps;

// --- Registration

GLTexture *glq_RegisterTexture(int texture_num, int mipmap, int force);
GLTexture *glq_RegisterFlat(int flat, int mipmap);  // flat numbers count from firstflat
GLTexture *glq_RegisterPatch(int lump);

// --- Binding (building on first use)

void glq_BindTexture(GLTexture *t, unsigned int flags);
void glq_BindFlat(GLTexture *t, unsigned int flags);
void glq_BindPatch(GLTexture *t, int cm);
void glq_GetTextureTexID(GLTexture *t, int cm);

// --- Upload steps, shared with the other texture loaders

void glq_SetTexClamp(GLTexture *t, unsigned int flags);
void glq_SetTexFilters(GLTexture *t);
// Uploads width x height RGBA texels; frees `data` unless readonly.
void glq_BuildTexture(GLTexture *t, void *data, int readonly, int width, int height);
void glq_BuildMipmaps(int width, int height, void *data, unsigned int wrap);
int glq_GetTexDimension(int size);
// The smallest power of two not below size.
int glq_NextPowerOfTwo(int size);
// The RGBA texels of a mip level read back from GL (texid 0: the bound
// texture), in a buffer owned here; the level's size in *width, *height.
byte *glq_GetTextureBuffer(unsigned int texid, int miplevel, int *width, int *height);

void glq_InitPalettedTextures(void);
void glq_SetTexturePalette(unsigned int target);
// 256 RGBA entries of a palette (768 bytes), each index first through
// `map` when given; the transparent index clear.
void glq_PaletteRGBA(const byte *palette, const byte *map, byte rgba[256 * 4]);

// --- Life cycle

void glq_ResetLastTexture(void);
void glq_FlushTextures(void);
void glq_Precache(void);
void glq_CleanMemory(void);
void glq_CleanStaticMemory(void);

// A zero-filled table of dimCount dimensions (pointer levels, then the ints)
// in one static zone block; null when a dimension is not positive.
void *NewIntDynArray(int dimCount, const int *dims);

#endif
