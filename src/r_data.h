// Textures, flats, colormaps, the translucency map and sprite definitions:
// the name tables that map loading and the screens look pictures up in, the
// translations that animations change, the light tables, the sprite frames
// and the per-level precaching.
#ifndef R_DATA_H
#define R_DATA_H

#include <cstdint>

#include "m_fixed.h"
#include "r_draw.h"
#include "vtypes.h"

// One picture of a composite wall texture.
typedef struct {
  int originx, originy;
  int patch;  // lump number, -1 when missing
} texpatch_t;

typedef struct {
  char name[8];  // not terminated
  int next;      // the next texture of this one's hash chain
  int index;     // head of the chain of the bucket numbered like this texture, -1 empty
  unsigned widthmask;
  unsigned short width, height;
  short patchcount;
  texpatch_t *patches;
} texture_t;

// The largest width and height a texture may have: a column number and a
// height must fit the integer part of a 16.16 position. Bigger sizes are
// cut to it at load, with a warning.
#define R_MAXTEXTURESIZE 32767
// The most pixels of one composite texture. No real wall comes near; a
// bigger texture would take gigabytes at the first frame that shows it, so
// it is taken as missing (the name lookups do not find it).
#define R_MAXCOMPOSITEPIXELS (1 << 25)
vboolean R_TextureTooBig(const texture_t *tex);

extern int numtextures;
extern texture_t **textures;
extern fixed_t *textureheight;  // per texture: height << 16
extern int *texturetranslation; // numtextures + 1 entries, identity at start

extern int firstflat, lastflat, numflats;
extern int *flattranslation;    // numflats + 1 entries, identity at start

extern int firstspritelump, lastspritelump, numspritelumps;  // S_START..S_END exclusive

// colormaps[0] is COLORMAP, colormaps[i] the lump at C_START + i; all stay
// mapped for the run.
extern int firstcolormaplump, lastcolormaplump, numcolormaps;
extern const lighttable_t **colormaps;

// 256 x 256: the palette index of colour a seen through colour b at row a,
// column b.
extern const byte *main_tranmap;
// Configuration of the translucency map.
extern int default_translucency, tran_filter_pct;

// A sprite frame: one picture for all angles (rotate 0) or one per
// rotation. Rotations 1..8 are at positions 0, 2, ..., 14 and 9..16 at 1,
// 3, ..., 15; lump numbers count from firstspritelump; flip bit k mirrors
// the picture of position k.
typedef struct {
  int rotate;
  short lump[16];
  uint16_t flip;
} spriteframe_t;

typedef struct {
  int numframes;
  spriteframe_t *spriteframes;
} spritedef_t;

#define MAX_SPRITE_FRAMES 29
extern int numsprites;
extern spritedef_t *sprites;

// A screen picture's size and offsets, for the screens.
typedef struct {
  int width, height;
  int leftoffset, topoffset;
  int lumpnum;
} patchnum_t;

void R_InitData(void);
void R_InitTextures(void);
void R_InitFlats(void);
void R_InitSpriteLumps(void);
void R_InitColormaps(void);
// Takes TRANMAP, else the cache file "tranmap.dat" beside the program, else
// computes the map from the palette (logging its progress when asked) and
// writes the cache file.
void R_InitTranMap(int progress);
// Builds the sprite definitions from a null-terminated list of names.
void R_InitSprites(const char *const *namelist);
void R_InitSpriteDefs(const char *const *namelist);
// Loads every flat, wall picture and sprite picture the current level shows.
void R_PrecacheLevel(void);

// The flat number of a flat name (8 characters, not necessarily terminated);
// an unknown name gives the placeholder flat "-N0_TEX-".
int R_FlatNumForName(const char *name);
// The texture number: 0 for a name beginning with "-", -1 when unknown.
int R_CheckTextureNumForName(const char *name);
// The same; an unknown name is fatal.
int R_TextureNumForName(const char *name);
// The same; an unknown name gives 0 after a debug line naming the sidedef.
int R_SafeTextureNumForName(const char *name, int sidenum);
// 0 for "COLORMAP", else the colormap's number after C_START; -1 when not one.
int R_ColormapNumForName(const char *name);

// Fill a patchnum_t; the sizes come from the picture cache.
void R_SetPatchNum(patchnum_t *patchnum, const char *name);       // the lump must exist
vboolean R_SetPatchByName(patchnum_t *patchnum, const char *name);  // false when absent
void R_SetSpriteByNum(patchnum_t *patchnum, int lump);
vboolean R_SetSpriteByName(patchnum_t *patchnum, const char *name);
vboolean R_SetSpriteByIndex(patchnum_t *patchnum, int sprite);
void R_SetFloorNum(patchnum_t *patchnum, const char *name);  // lumpnum is the flat number

#endif
