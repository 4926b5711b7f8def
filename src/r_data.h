// Textures, flats and colormaps: the name tables that map loading and the
// screens look pictures up in, and the translations that animations change.
#ifndef R_DATA_H
#define R_DATA_H

#include <cstdint>

#include "m_fixed.h"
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

extern int numtextures;
extern texture_t **textures;
extern fixed_t *textureheight;  // per texture: height << 16
extern int *texturetranslation; // numtextures + 1 entries, identity at start

extern int firstflat, lastflat, numflats;
extern int *flattranslation;    // numflats + 1 entries, identity at start

extern int firstcolormaplump, lastcolormaplump;

// Configuration of the translucency map.
extern int default_translucency, tran_filter_pct;

void R_InitData(void);
void R_InitTextures(void);
void R_InitFlats(void);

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

#endif
