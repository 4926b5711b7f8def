// The picture cache.
//
// Sections: the raw WAD picture (checks and walks); tileability and edge
// slopes; converting a WAD picture; converting a composite wall texture;
// hole filling; the tables, locks and column lookups.
//
// A conversion is one zone block: the column-major pixels, the column
// records, then the post records. The entry's `data` is the block's owner
// slot, so a purge empties the entry and the next use converts again.
// Missing pixels are 255 while converting; hole filling then gives every
// pixel a colour, and transparency is told only by the posts.
//
// Every picture lump is checked once, before any walk: the header, every
// column offset, and every post of every column must lie inside the lump
// and each column must end with its 255. The walks after that are unchecked.

#include "r_patch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lprintf.h"
#include "r_data.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

rpatch_t *patches;
rpatch_t *texture_composites;
size_t patch_cache_limit = (size_t)512 << 20;
static int numpatches;     // entries of `patches`
static int numcomposites;  // entries of `texture_composites`

//
// The raw WAD picture
//

static inline int ReadLE16(const byte *p)
{
  return (int16_t)(p[0] | p[1] << 8);
}

static inline uint32_t ReadLE32(const byte *p)
{
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

typedef struct {
  const byte *data;
  int size;
  int width, height, leftoffset, topoffset;
} rawpatch_t;

static const byte *RawColumn(const rawpatch_t *raw, int x)
{
  return raw->data + ReadLE32(raw->data + PATCH_HEADER_SIZE + 4 * x);
}

// The next post of a raw column; its top row is 255 at the end.
static inline const byte *NextPost(const byte *post)
{
  return post + post[1] + 4;
}

// Every post of every column inside the lump, each column ended by 255.
static bool CheckPatchColumns(const rawpatch_t *raw)
{
  for (int x = 0; x < raw->width; x++) {
    uint32_t at = ReadLE32(raw->data + PATCH_HEADER_SIZE + 4 * x);
    for (;;) {
      if (at >= (uint32_t)raw->size)
        return false;
      if (raw->data[at] == 255)
        break;
      // The length byte and the pixels, then the next post's top row.
      if (at + 1 >= (uint32_t)raw->size)
        return false;
      at += raw->data[at + 1] + 4;
    }
  }
  return true;
}

// Whether a lump is a WAD picture, and its header.
static bool CheckIfPatch(int lump, rawpatch_t *raw)
{
  int size = W_LumpLength(lump);
  const byte *data = size > 0 ? (const byte *)W_CacheLumpNum(lump) : NULL;
  if (!data || size <= 12)
    return false;
  raw->data = data;
  raw->size = size;
  raw->width = ReadLE16(data);
  raw->height = ReadLE16(data + 2);
  raw->leftoffset = ReadLE16(data + 4);
  raw->topoffset = ReadLE16(data + 6);
  if (raw->height < 1 || raw->height > 16384 || raw->width < 1 || raw->width > 16384 ||
      raw->width >= size / 4)
    return false;
  for (int x = 0; x < raw->width; x++) {
    uint32_t ofs = ReadLE32(data + PATCH_HEADER_SIZE + 4 * x);
    if (ofs < (uint32_t)(raw->width + 2) * 4 || ofs >= (uint32_t)size)
      return false;
  }
  return CheckPatchColumns(raw);
}

vboolean R_IsPatchLump(int lump)
{
  rawpatch_t raw;
  return lump >= 0 && lump < numlumps && CheckIfPatch(lump, &raw);
}

static const char *LumpName(int lump)
{
  return W_GetLumpInfoByNum(lump)->name;
}

// Reads a picture lump for conversion; not a picture is fatal.
static void ReadPatchLump(int lump, rawpatch_t *raw, const char *texture)
{
  if (lump >= 0 && lump < numlumps && CheckIfPatch(lump, raw))
    return;
  if (texture)
    I_Error("createTextureCompositePatch: Unknown patch format %s in texture %.8s.",
            lump >= 0 && lump < numlumps ? LumpName(lump) : "(none)", texture);
  else
    I_Error("createPatch: Unknown patch format %s.", LumpName(lump));
}

// Walks the posts of a raw column, placing tall pictures' posts: a post
// whose top row is not below the previous post's position is counted from
// that position.
struct PostWalk {
  const byte *post;
  int top = -1;
  explicit PostWalk(const byte *column) : post(column) {}
  bool More() const { return post[0] != 255; }
  int Position() { return top = post[0] <= top ? top + post[0] : post[0]; }
  int Length() const { return post[1]; }
  const byte *Pixels() const { return post + 3; }
  void Next() { post = NextPost(post); }
};

static int CountPosts(const byte *column)
{
  int n = 0;
  for (const byte *post = column; post[0] != 255; post = NextPost(post))
    n++;
  return n;
}

//
// Tileability and edge slopes (on the raw lump, top rows as they stand)
//

static bool getPatchIsNotTileable(const rawpatch_t *raw)
{
  bool hashole = false;
  int corners = 0;
  const int first = RawColumn(raw, 0)[0], last = raw->width - 1;
  for (int x = 0; x < raw->width; x++) {
    const byte *post = RawColumn(raw, x);
    if (post[0] != first)
      hashole = true;
    for (int n = 0; post[0] != 255; post = NextPost(post), n++) {
      if (n > 0)
        hashole = true;
      const int top = post[0], end = post[0] + post[1];
      if ((x == 0 && top == 0) || (x == 0 && end >= raw->height) || (x == last && top == 0) ||
          (x == last && end >= raw->height))
        corners++;
    }
  }
  return hashole && corners != 4;
}

// The row just below a post still counts as solid.
static bool getIsSolidAtSpot(const byte *column, int y)
{
  if (!column)
    return false;
  for (const byte *post = column; post[0] != 255 && post[0] <= y; post = NextPost(post))
    if (post[0] + post[1] >= y)
      return true;
  return false;
}

// +1 when the run's edge at row y leans up toward the next column, -1 when
// toward the previous one.
static int getColumnEdgeSlope(const byte *prevcolumn, const byte *nextcolumn, int y)
{
  bool prev = getIsSolidAtSpot(prevcolumn, y), next = getIsSolidAtSpot(nextcolumn, y);
  return !prev && next ? 1 : prev && !next ? -1 : 0;
}

static edgeslope_t PostSlope(const byte *prevcolumn, const byte *nextcolumn, int top, int bottom)
{
  int slope = 0;
  switch (getColumnEdgeSlope(prevcolumn, nextcolumn, top)) {
  case 1: slope |= RDRAW_EDGESLOPE_TOP_UP; break;
  case -1: slope |= RDRAW_EDGESLOPE_TOP_DOWN; break;
  }
  switch (getColumnEdgeSlope(prevcolumn, nextcolumn, bottom)) {
  case 1: slope |= RDRAW_EDGESLOPE_BOT_UP; break;
  case -1: slope |= RDRAW_EDGESLOPE_BOT_DOWN; break;
  }
  return (edgeslope_t)slope;
}

//
// The block
//

// The pixel area always ends past the last pixel (filtered reads take the
// row below a column's last), and is kept aligned for the column records.
static size_t PixelAreaSize(int width, int height)
{
  size_t n = ((size_t)width * (size_t)height + 4) & ~(size_t)3;
  return (n + alignof(rcolumn_t) - 1) & ~(alignof(rcolumn_t) - 1);
}

// Allocates and lays out a conversion. The block carries `height` guard
// bytes after the posts: a smooth filter on a screen picture wraps its rows
// at the picture's height from a run's first texel, which can reach that far
// past the last column.
static void AllocPatchBlock(rpatch_t *patch, int totalposts, int tag)
{
  size_t pixelsize = PixelAreaSize(patch->width, patch->height);
  size_t columnsize = sizeof(rcolumn_t) * (size_t)patch->width;
  size_t postsize = sizeof(rpost_t) * (size_t)totalposts;
  size_t size = pixelsize + columnsize + postsize + (size_t)patch->height;
  // The zone purges its cache only when the system allocator fails, which
  // on this platform means never: the cache is bounded here instead.
  if (Z_TagBytes(PU_CACHE) + size > patch_cache_limit)
    Z_FreeTags(PU_CACHE, PU_CACHE);
  Z_Malloc(size, tag, (void **)&patch->data);
  memset(patch->data, 0, size);
  patch->pixels = patch->data;
  patch->columns = (rcolumn_t *)(patch->data + pixelsize);
  patch->posts = (rpost_t *)(patch->data + pixelsize + columnsize);
  memset(patch->pixels, 255, pixelsize);
}

//
// Hole filling
//

static void FillEmptySpace(rpatch_t *patch)
{
  const int h = patch->height;
  for (int x = 0; x < patch->width; x++) {
    byte *col = R_GetPatchColumnClamped(patch, x)->pixels;
    const byte *left = R_GetPatchColumnClamped(patch, x - 1)->pixels;
    if (col[0] == 255) {
      for (int y = 1; y < h; y++) {
        if (col[y] != 255) {
          col[0] = col[y];
          break;
        }
      }
      patch->flags |= PATCH_HASHOLES;
    }
    for (int y = 1; y < h; y++) {
      if (col[y] != 255)
        continue;
      patch->flags |= PATCH_HASHOLES;
      col[y] = x > 0 && left[y - 1] != 255 ? left[y] : col[y - 1];
    }
  }
}

//
// Converting a WAD picture
//

static void createPatch(int lump)
{
  rpatch_t *patch = &patches[lump];
  rawpatch_t raw;
  ReadPatchLump(lump, &raw, NULL);

  patch->width = raw.width;
  patch->height = raw.height;
  patch->leftoffset = raw.leftoffset;
  patch->topoffset = raw.topoffset;
  patch->widthmask = 0;
  patch->flags = 0;
  const bool nottileable = getPatchIsNotTileable(&raw);
  if (nottileable)
    patch->flags |= PATCH_ISNOTTILEABLE;

  // The OpenGL renderer draws the thermometer's last column itself.
  if (V_GetMode() == VID_MODEGL && !strncasecmp(LumpName(lump), "M_THERMM", 8) && patch->width > 8)
    patch->width--;

  std::vector<int> postsincolumn((size_t)patch->width);
  int totalposts = 0;
  for (int x = 0; x < patch->width; x++)
    totalposts += postsincolumn[(size_t)x] = CountPosts(RawColumn(&raw, x));

  AllocPatchBlock(patch, totalposts, PU_CACHE);

  const int w = patch->width, h = patch->height;
  int postsused = 0;
  for (int x = 0; x < w; x++) {
    const byte *prev, *next;
    if (nottileable) {
      prev = x > 0 ? RawColumn(&raw, x - 1) : NULL;
      next = x < w - 1 ? RawColumn(&raw, x + 1) : NULL;
    } else {
      prev = RawColumn(&raw, (x + w - 1) % w);
      next = RawColumn(&raw, (x + 1) % w);
    }

    rcolumn_t *column = &patch->columns[x];
    column->pixels = patch->pixels + (size_t)x * (size_t)h;
    column->numPosts = postsincolumn[(size_t)x];
    column->posts = patch->posts + postsused;
    postsused += column->numPosts;

    rpost_t *post = column->posts;
    for (PostWalk walk(RawColumn(&raw, x)); walk.More(); walk.Next(), post++) {
      const int top = walk.Position();
      const int count = std::min(walk.Length(), h - top);
      if (count <= 0)
        continue;  // keeps its zeroed record
      post->topdelta = top;
      post->length = count;
      post->slope = PostSlope(prev, next, top, top + count);
      memcpy(column->pixels + top, walk.Pixels(), (size_t)count);
    }
  }

  FillEmptySpace(patch);
}

//
// Converting a composite wall texture
//

typedef struct {
  int patches;  // pictures covering the texture column
  int posts;
  int postsused;
} columncount_t;

static void createTextureCompositePatch(int id)
{
  rpatch_t *composite = &texture_composites[id];
  const texture_t *texture = textures[id];

  composite->width = texture->width;
  composite->height = texture->height;
  composite->widthmask = (unsigned)texture->widthmask;
  composite->leftoffset = composite->topoffset = 0;
  composite->flags = 0;
  const int w = composite->width, h = composite->height;

  std::vector<rawpatch_t> raws((size_t)texture->patchcount);
  std::vector<columncount_t> counts((size_t)w);
  int totalposts = 0;
  for (int i = 0; i < texture->patchcount; i++) {
    const texpatch_t *texpatch = &texture->patches[i];
    rawpatch_t *raw = &raws[(size_t)i];
    ReadPatchLump(texpatch->patch, raw, texture->name);
    for (int x = 0; x < raw->width; x++) {
      const int tx = x + texpatch->originx;
      if (tx < 0)
        continue;
      if (tx >= w)
        break;
      const int n = CountPosts(RawColumn(raw, x));
      counts[(size_t)tx].patches++;
      counts[(size_t)tx].posts += n;
      totalposts += n;
    }
  }

  AllocPatchBlock(composite, totalposts, PU_STATIC);

  int postsused = 0;
  for (int tx = 0; tx < w; tx++) {
    rcolumn_t *column = &composite->columns[tx];
    column->pixels = composite->pixels + (size_t)tx * (size_t)h;
    column->numPosts = counts[(size_t)tx].posts;
    column->posts = composite->posts + postsused;
    postsused += column->numPosts;
  }

  for (int i = 0; i < texture->patchcount; i++) {
    const texpatch_t *texpatch = &texture->patches[i];
    const rawpatch_t *raw = &raws[(size_t)i];
    const int pw = raw->width;
    for (int x = 0; x < pw; x++) {
      const int tx = x + texpatch->originx;
      if (tx < 0)
        continue;
      if (tx >= w)
        break;
      rcolumn_t *column = &composite->columns[tx];
      columncount_t *count = &counts[(size_t)tx];
      // Slopes against the picture's own neighbours, wrapped around it.
      const byte *prev = RawColumn(raw, (x + pw - 1) % pw);
      const byte *next = RawColumn(raw, (x + 1) % pw);
      byte *pixels = column->pixels;

      for (PostWalk walk(RawColumn(raw, x)); walk.More(); walk.Next()) {
        const int p = walk.Position();
        const byte *src = walk.Pixels();
        int c = walk.Length();
        int oy;
        if (count->patches > 1) {
          // Several pictures: the first is drawn where it lies and partly
          // drawn over below; a post reaching above the texture is then
          // shortened by the origin and kept at its own position.
          oy = texpatch->originy;
          if (i == 0) {
            for (int y = 0; y < c; y++) {
              const int ty = p + oy + y;
              if (ty < 0)
                continue;
              if (ty >= h)
                break;
              pixels[ty] = src[y];
            }
          }
          if (p + oy < 0) {
            c = std::max(c + oy, 0);  // an origin above the whole post leaves nothing
            oy = 0;
          }
        } else {
          oy = 0;  // one picture alone: its y origin is not used
        }

        rpost_t *post = &column->posts[count->postsused++];
        post->topdelta = p + oy;
        post->length = post->topdelta >= h ? 0 : std::min(c, h - post->topdelta);
        post->slope = PostSlope(prev, next, p, p + c);
        for (int y = 0; y < c; y++) {
          const int ty = post->topdelta + y;
          if (ty < 0)
            continue;
          if (ty >= h)
            break;
          pixels[ty] = src[y];
        }
      }
    }
  }

  // Overlapping runs of several pictures become one.
  for (int tx = 0; tx < w; tx++) {
    if (counts[(size_t)tx].patches < 2)
      continue;
    rcolumn_t *column = &composite->columns[tx];
    bool merged;
    do {
      merged = false;
      for (int k = 0; k + 1 < column->numPosts; k++) {
        rpost_t *a = &column->posts[k], *b = &column->posts[k + 1];
        if (b->topdelta < a->topdelta)
          std::swap(*a, *b);
        if (a->topdelta + a->length >= b->topdelta) {
          const int length = b->topdelta + b->length - a->topdelta;
          if (length > a->length) {
            a->length = length;
            a->slope = b->slope;
          }
          // removePostFromColumn
          for (int m = k + 1; m + 1 < column->numPosts; m++)
            column->posts[m] = column->posts[m + 1];
          column->numPosts--;
          merged = true;
          break;
        }
      }
    } while (merged);
  }

  FillEmptySpace(composite);
}

//
// The tables, locks and column lookups
//

void R_InitPatches(void)
{
  if (!patches) {
    patches = (rpatch_t *)Z_Calloc((size_t)numlumps, sizeof(rpatch_t), PU_STATIC, NULL);
    numpatches = patches ? numlumps : 0;
  }
  if (!texture_composites) {
    texture_composites = (rpatch_t *)Z_Calloc((size_t)numtextures, sizeof(rpatch_t), PU_STATIC, NULL);
    numcomposites = texture_composites ? numtextures : 0;
  }
}

void R_FlushAllPatches(void)
{
  if (patches) {
    for (int i = 0; i < numpatches; i++) {
      if (patches[i].locks > 0)
        I_Error("R_FlushAllPatches: patch number %i still locked", i);
      Z_Free(patches[i].data);
    }
    Z_Free(patches);
    patches = NULL;
    numpatches = 0;
  }
  if (texture_composites) {
    for (int i = 0; i < numcomposites; i++)
      Z_Free(texture_composites[i].data);
    Z_Free(texture_composites);
    texture_composites = NULL;
    numcomposites = 0;
  }
}

static void R_LockEntry(rpatch_t *patch)
{
  if (!patch->locks)
    Z_ChangeTag(patch->data, PU_STATIC);
  patch->locks++;
}

// An unlock without a lock (a caller's error) leaves the entry alone.
static void R_UnlockEntry(rpatch_t *patch)
{
  if (!patch->data || !patch->locks)
    return;
  if (--patch->locks == 0)
    Z_ChangeTag(patch->data, PU_CACHE);
}

const rpatch_t *R_CachePatchNum(int lump)
{
  if (!patches)
    I_Error("R_CachePatchNum: Patches not initialized");
  if (lump < 0 || lump >= numpatches)
    I_Error("R_CachePatchNum: lump number %d out of range", lump);
  rpatch_t *patch = &patches[lump];
  if (!patch->data)
    createPatch(lump);
  R_LockEntry(patch);
  return patch;
}

void R_UnlockPatchNum(int lump)
{
  if (patches && lump >= 0 && lump < numpatches)
    R_UnlockEntry(&patches[lump]);
}

const rpatch_t *R_CacheTextureCompositePatchNum(int texture)
{
  if (!texture_composites)
    I_Error("R_CacheTextureCompositePatchNum: Composite patches not initialized");
  if (texture < 0 || texture >= numcomposites)
    I_Error("R_CacheTextureCompositePatchNum: texture number %d out of range", texture);
  rpatch_t *composite = &texture_composites[texture];
  if (!composite->data)
    createTextureCompositePatch(texture);
  R_LockEntry(composite);
  return composite;
}

void R_UnlockTextureCompositePatchNum(int texture)
{
  if (texture_composites && texture >= 0 && texture < numcomposites)
    R_UnlockEntry(&texture_composites[texture]);
}

int R_NumPatchWidth(int lump)
{
  int width = R_CachePatchNum(lump)->width;
  R_UnlockPatchNum(lump);
  return width;
}

int R_NumPatchHeight(int lump)
{
  int height = R_CachePatchNum(lump)->height;
  R_UnlockPatchNum(lump);
  return height;
}

// x taken into [0, width): the same as adding the width while x is negative.
static inline int WrapColumn(int x, int width)
{
  x %= width;
  return x < 0 ? x + width : x;
}

const rcolumn_t *R_GetPatchColumnWrapped(const rpatch_t *patch, int x)
{
  return &patch->columns[WrapColumn(x, patch->width)];
}

const rcolumn_t *R_GetPatchColumnClamped(const rpatch_t *patch, int x)
{
  return &patch->columns[std::clamp(x, 0, patch->width - 1)];
}

const rcolumn_t *R_GetPatchColumn(const rpatch_t *patch, int x)
{
  return patch->flags & PATCH_ISNOTTILEABLE ? R_GetPatchColumnClamped(patch, x)
                                            : R_GetPatchColumnWrapped(patch, x);
}

// Walls tile by the largest power of two within the width: the columns of a
// texture 96 wide past the 64th are never drawn, and column 100 is 36. Maps
// are made against that, so it is not "mended" into a wrap by the width.
const byte *R_GetTextureColumn(const rpatch_t *texpatch, int x)
{
  if (x < 0)
    x = WrapColumn(x, texpatch->width);
  return texpatch->columns[x & texpatch->widthmask].pixels;
}
