// Textures, flats, colormaps, the translucency map and sprite definitions:
// the game's picture resources as the renderers and screens look them up.
#ifndef R_DATA_H
#define R_DATA_H

#include "m_fixed.h"
#include "r_draw.h"
#include "vtypes.h"

// One picture of a composite texture, at its origin in the texture.
typedef struct {
  int originx, originy;
  int patch;  // lump number
} texpatch_t;

typedef struct {
  char name[8];      // not terminated
  int next;          // next texture number in this texture's hash chain
  int index;         // head of the chain of the bucket numbered like this texture, -1 empty
  int widthmask;     // largest power of two not above width, minus 1
  int width, height;
  short patchcount;
  texpatch_t *patches;
} texture_t;

extern texture_t **textures;
extern int numtextures;

#endif
