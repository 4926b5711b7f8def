// The picture cache: WAD pictures and composite wall textures converted into
// column-major pixels with, per column, its opaque runs and their edge
// slopes; made on first use, lock-counted, purgeable while unlocked.
#ifndef R_PATCH_H
#define R_PATCH_H

#include <cstddef>
#include <cstdint>

#include "r_draw.h"
#include "vtypes.h"

// The WAD picture format (little-endian): this header, then `width` 32-bit
// column offsets from the lump's start. A column is a run of posts: top row,
// length, an unused byte, `length` palette indices, an unused byte; a top
// row of 255 ends the column.
typedef struct {
  int16_t width, height;
  int16_t leftoffset, topoffset;
} patch_t;

enum { PATCH_HEADER_SIZE = 8 };

// One opaque run: first row and rows.
typedef struct {
  int topdelta;
  int length;
  edgeslope_t slope;
} rpost_t;

typedef struct {
  int numPosts;
  rpost_t *posts;  // this column's runs inside the shared array
  byte *pixels;    // the column's `height` bytes
} rcolumn_t;

// rpatch_t.flags
#define PATCH_ISNOTTILEABLE 1  // column lookups clamp instead of wrapping
#define PATCH_HASHOLES 4       // transparent pixels were filled in

typedef struct rpatch_s {
  int width, height;
  unsigned int widthmask;   // composites: largest power of two not above width, minus 1
  int leftoffset, topoffset;
  // The one zone block holding the whole conversion, and its owner slot: the
  // zone clears it when it purges the block, and null means not converted.
  byte *data;
  byte *pixels;             // width x height bytes, column x at pixels + x * height
  rcolumn_t *columns;       // [width], right after the pixel area
  rpost_t *posts;           // right after the columns
  unsigned int locks;
  unsigned int flags;
} rpatch_t;

// By lump number and by texture number.
extern rpatch_t *patches;
extern rpatch_t *texture_composites;
// The most bytes the zone's purgeable cache may hold when a conversion is
// made; beyond it every unlocked block is purged first (512 MiB: no real
// level comes near, a file of huge textures would exhaust the memory).
extern size_t patch_cache_limit;

void R_InitPatches(void);
// Frees every conversion and both tables; a locked WAD picture is fatal.
void R_FlushAllPatches(void);

// Each cache call adds a lock and is paired with one unlock.
const rpatch_t *R_CachePatchNum(int lump);
void R_UnlockPatchNum(int lump);
const rpatch_t *R_CacheTextureCompositePatchNum(int texture);
void R_UnlockTextureCompositePatchNum(int texture);

// Whether a lump is a picture the cache can convert (the cache's own
// functions stop with a fatal error on one that is not).
vboolean R_IsPatchLump(int lump);

int R_NumPatchWidth(int lump);
int R_NumPatchHeight(int lump);

const rcolumn_t *R_GetPatchColumnWrapped(const rpatch_t *patch, int x);
const rcolumn_t *R_GetPatchColumnClamped(const rpatch_t *patch, int x);
// Clamped for a picture that does not tile, wrapped otherwise.
const rcolumn_t *R_GetPatchColumn(const rpatch_t *patch, int x);
// A composite wall texture's column pixels, x wrapped and masked.
const byte *R_GetTextureColumn(const rpatch_t *texpatch, int x);

#endif
