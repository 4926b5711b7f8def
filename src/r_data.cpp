// Textures, flats and colormaps: the name tables and translations.
//
// The texture directories come from the data files and are checked as they
// are read: a count, an offset or a picture number that points outside its
// lump is a clear fatal error rather than a read past the lump.

#include "r_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "d_main.h"
#include "g_state.h"
#include "i_sysfile.h"
#include "info.h"
#include "lprintf.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_tick.h"
#include "r_patch.h"
#include "v_palette.h"
#include "w_wad.h"
#include "z_zone.h"

// Turns the names in the data files into the numbers and tables that the map and drawing code
// index with. R_InitData fills the texture, flat, sprite-lump, translucency and colormap tables;
// R_InitSpriteDefs must follow it, because it counts from firstspritelump. Flat, sprite and
// colormap numbers are relative to the first lump of their group, while texture numbers run
// through both directories. The lookups read these tables, R_PrecacheLevel uses them to touch the
// lumps a level needs, and the R_Set functions describe single pictures for the screens.
int numtextures;
texture_t **textures;
// In 16.16 fixed point, taken after the size limits have been applied.
fixed_t *textureheight;
int *texturetranslation;

int firstflat, lastflat, numflats;
int *flattranslation;

int firstspritelump, lastspritelump, numspritelumps;

// -1 until R_InitColormaps has run; R_ColormapNumForName tests for it.
int firstcolormaplump = -1, lastcolormaplump = -1, numcolormaps;
const lighttable_t **colormaps;

const byte *main_tranmap;
static byte *own_tranmap;  // the map when computed or read here, not a lump
int default_translucency, tran_filter_pct;

int numsprites;
spritedef_t *sprites;

static inline int32_t R_LE32(const byte *p)
{
  // Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}
// The result is signed: bytes FF FF give -1. Callers that need 0..65535 cast it back.
static inline int16_t R_LE16(const byte *p) { return (int16_t)(p[0] | p[1] << 8); }

// The data file of a lump, for messages; fatal when it has none.
static const char *R_LumpFileName(int lump)
{
  int w = lumpinfo[lump].wadfile;
  if (w < 0 || (size_t)w >= resource_files.size())
    I_Error("R_InitTextures: Bad wadfile for %s (%d)\n", lumpinfo[lump].name, w);
  return resource_files[(size_t)w]->name;
}

static const char *R_GameTitle(void) { return vornverstr && *vornverstr ? vornverstr : "VORN"; }

// --- Textures

vboolean R_TextureTooBig(const texture_t *tex)
{
  // Multiplied in 64 bits, because two 16-bit sizes can exceed an int: 65535 * 65535 = 4294836225.
  return (int64_t)tex->width * tex->height > R_MAXCOMPOSITEPIXELS;
}

// The directories are read twice: first for their counts, which size the tables, then for their
// records. Missing pictures are counted and reported one by one before the fatal error, while a
// malformed directory stops at once.
void R_InitTextures(void)
{
  // The pictures named by PNAMES.
  int names_lump = W_GetNumForName("PNAMES");
  int names_len = W_LumpLength(names_lump);
  const byte *names = (const byte *)W_CacheLumpNum(names_lump);
  // A lump too short for its count becomes -1, so the next test refuses it as well.
  int nummappatches = names_len >= 4 ? R_LE32(names) : -1;
  // Three names need 4 + 3 * 8 = 28 bytes. The product is 64-bit, so a huge count cannot wrap
  // round and pass.
  if (nummappatches < 0 || (int64_t)nummappatches * 8 > names_len - 4)
    I_Error("R_InitTextures: Bad PNAMES lump (%d names in %d bytes)", nummappatches, names_len);
  int *patchlookup = (int *)Z_Malloc(sizeof(int) * (size_t)(nummappatches ? nummappatches : 1),
                                     PU_STATIC, NULL);
  for (int i = 0; i < nummappatches; i++) {
    char name[9];
    memcpy(name, names + 4 + 8 * i, 8);
    // A name of eight characters has no terminator in the lump.
    name[8] = 0;
    patchlookup[i] = W_CheckNumForName(name, ns_global);
    if (patchlookup[i] == -1)
      patchlookup[i] = W_CheckNumForName(name, ns_sprites);
    // Only a warning here: a missing picture becomes an error once a texture uses it.
    if (patchlookup[i] == -1 && devparm)
      lprintf(LO_WARN, "\nWarning: patch %.8s, index %d does not exist", name, i);
  }

  int lumps[2] = {W_GetNumForName("TEXTURE1"), W_CheckNumForName("TEXTURE2", ns_global)};
  int counts[2] = {0, 0};
  for (int k = 0; k < 2; k++) {
    if (lumps[k] == -1)
      continue;
    int len = W_LumpLength(lumps[k]);
    const byte *data = (const byte *)W_CacheLumpNum(lumps[k]);
    counts[k] = len >= 4 ? R_LE32(data) : -1;
    if (counts[k] < 0 || (int64_t)counts[k] * 4 > len - 4)
      I_Error("R_InitTextures: Bad texture directory");
  }

  // Numbers run on from one directory to the next: with 125 textures in TEXTURE1, the first of
  // TEXTURE2 is 125.
  numtextures = counts[0] + counts[1];
  // Zeroed: a directory refused half-way leaves no stray pointer behind.
  textures = (texture_t **)Z_Calloc((size_t)(numtextures ? numtextures : 1), sizeof(*textures), PU_STATIC,
                                    NULL);
  textureheight = (fixed_t *)Z_Malloc(sizeof(fixed_t) * (size_t)(numtextures ? numtextures : 1),
                                      PU_STATIC, NULL);

  int errors = 0;
  int t = 0;
  for (int k = 0; k < 2; k++) {
    if (lumps[k] == -1)
      continue;
    int len = W_LumpLength(lumps[k]);
    const byte *data = (const byte *)W_CacheLumpNum(lumps[k]);
    for (int j = 0; j < counts[k]; j++, t++) {
      // Offsets count from the start of the lump, not from the end of the offset table.
      int offset = R_LE32(data + 4 + 4 * j);
      // A record is 22 bytes, then 10 per picture.
      if (offset < 0 || offset > len || len - offset < 22)
        I_Error("R_InitTextures: Bad texture directory");
      const byte *mtex = data + offset;
      int patchcount = R_LE16(mtex + 20);
      if (patchcount < 0 || (int64_t)patchcount * 10 > len - offset - 22)
        I_Error("R_InitTextures: Bad texture directory");

      texture_t *tex = (texture_t *)Z_Malloc(sizeof(texture_t), PU_STATIC, NULL);
      textures[t] = tex;
      // All eight bytes may be in use, so the name is not terminated; print it with %.8s and
      // compare at most eight characters.
      memcpy(tex->name, mtex, 8);
      tex->width = (unsigned short)R_LE16(mtex + 12);
      tex->height = (unsigned short)R_LE16(mtex + 14);
      // Nothing can be drawn of an empty texture, but walls wrap and divide
      // by its size: it is taken as 1 pixel.
      if (!tex->width || !tex->height) {
        lprintf(LO_WARN, "\nR_InitTextures: texture %.8s is %dx%d; taken as at least 1x1",
                tex->name, tex->width, tex->height);
        tex->width = std::max<unsigned short>(tex->width, 1);
        tex->height = std::max<unsigned short>(tex->height, 1);
      }
      // The walls shift a height, and a column number, into 16.16 positions:
      // beyond 32767 they wrap (silently, under -fwrapv) and the drawers
      // would loop or read outside the column.
      if (tex->width > R_MAXTEXTURESIZE || tex->height > R_MAXTEXTURESIZE) {
        lprintf(LO_WARN, "\nR_InitTextures: texture %.8s is %dx%d; taken as at most %dx%d", tex->name,
                tex->width, tex->height, R_MAXTEXTURESIZE, R_MAXTEXTURESIZE);
        tex->width = std::min<unsigned short>(tex->width, R_MAXTEXTURESIZE);
        tex->height = std::min<unsigned short>(tex->height, R_MAXTEXTURESIZE);
      }
      // The texture keeps its place in the table so that later numbers do not shift; it is only
      // left out of the name chains below.
      if (R_TextureTooBig(tex))
        lprintf(LO_WARN, "\nR_InitTextures: texture %.8s (%dx%d) is too big to draw; taken as missing",
                tex->name, tex->width, tex->height);
      tex->patchcount = (short)patchcount;
      tex->patches = (texpatch_t *)Z_Malloc(sizeof(texpatch_t) * (size_t)(patchcount ? patchcount : 1),
                                            PU_STATIC, NULL);
      for (int p = 0; p < patchcount; p++) {
        const byte *mpatch = mtex + 22 + 10 * p;
        texpatch_t *patch = &tex->patches[p];
        // Origins are signed, as a picture may start left of or above the texture.
        patch->originx = R_LE16(mpatch);
        patch->originy = R_LE16(mpatch + 2);
        // Read as unsigned, so the one comparison below refuses any number past the list.
        int number = (uint16_t)R_LE16(mpatch + 4);
        patch->patch = number < nummappatches ? patchlookup[number] : -1;
        if (patch->patch == -1) {
          lprintf(LO_ERROR, "\nR_InitTextures: Missing patch %d in texture %.8s", number, tex->name);
          errors++;
        }
      }
      // The mask comes from the largest power of two not above the width: 128 gives 127, but 100
      // gives 63, so masking does not reach all columns of such a texture.
      unsigned j2 = 1;
      while (j2 * 2 <= tex->width)
        j2 <<= 1;
      tex->widthmask = j2 - 1;
      textureheight[t] = tex->height << FRACBITS;
    }
  }
  // Each texture now holds lump numbers, so the PNAMES table is no longer needed.
  Z_Free(patchlookup);

  if (errors) {
    lprintf(LO_INFO, "\nR_InitTextures: The file %s seems to be incompatible with \"%s\".\n",
            R_LumpFileName(names_lump), R_GameTitle());
    I_Error("R_InitTextures: %d errors", errors);
  }

  // In development mode every composite is built once, so that a bad
  // picture shows at start-up.
  if (devparm) {
    R_InitPatches();
    for (int i = 0; i < numtextures; i++) {
      if (R_TextureTooBig(textures[i]))
        continue;
      R_CacheTextureCompositePatchNum(i);
      R_UnlockTextureCompositePatchNum(i);
    }
  }

  // Starts as the identity, with one entry more than there are textures.
  texturetranslation = (int *)Z_Malloc(sizeof(int) * (size_t)(numtextures + 1), PU_STATIC, NULL);
  for (int i = 0; i <= numtextures; i++)
    texturetranslation[i] = i;

  // Chains are built from the last texture down, so a lookup meets the
  // lowest-numbered texture of a name first. A texture too big to draw is
  // left out: looked up, it is missing.
  for (int i = 0; i < numtextures; i++)
    textures[i]->index = -1;
  for (int i = numtextures - 1; i >= 0; i--) {
    textures[i]->next = -1;
    if (R_TextureTooBig(textures[i]))
      continue;
    int b = (int)(W_LumpNameHash(textures[i]->name) % (unsigned)numtextures);
    textures[i]->next = textures[b]->index;
    textures[b]->index = i;
  }
}

// Returns 0 for a name starting with '-', which means no texture, and -1 for an unknown one.
// Callers must keep the two apart.
int R_CheckTextureNumForName(const char *name)
{
  if (*name == '-')
    return 0;
  // Without textures the modulo below would divide by zero.
  if (numtextures <= 0)
    return -1;
  int i = textures[W_LumpNameHash(name) % (unsigned)numtextures]->index;
  while (i >= 0 && strncasecmp(textures[i]->name, name, 8))
    i = textures[i]->next;
  return i;
}

// For names that must exist: an unknown one is fatal, so the result is never -1.
int R_TextureNumForName(const char *name)
{
  int i = R_CheckTextureNumForName(name);
  if (i == -1) {
    lprintf(LO_INFO, "R_TextureNumForName: The file %s seems incompatible with \"%s\".\n",
            R_LumpFileName(W_GetNumForName("TEXTURE1")), R_GameTitle());
    I_Error("R_TextureNumForName: %.8s not found", name);
  }
  return i;
}

// For map data: an unknown name becomes 0, no texture, and the level still loads.
int R_SafeTextureNumForName(const char *name, int sidenum)
{
  int i = R_CheckTextureNumForName(name);
  if (i == -1) {
    char text[9];
    // The name may fill all eight bytes without a terminator, so it is copied before printing.
    strncpy(text, name, 8);
    text[8] = 0;
    lprintf(LO_DEBUG, "bad texture '%s' in sidedef %d\n", text, sidenum);
    i = 0;
  }
  return i;
}

// --- Flats

void R_InitFlats(void)
{
  // The markers themselves are not counted: F_START at 500 and F_END at 503 give flats 501 and
  // 502, numflats 2.
  firstflat = W_GetNumForName("F_START") + 1;
  lastflat = W_GetNumForName("F_END") - 1;
  numflats = lastflat - firstflat + 1;
  if (numflats < 0)
    numflats = 0;
  flattranslation = (int *)Z_Malloc(sizeof(int) * (size_t)(numflats + 1), PU_STATIC, NULL);
  for (int i = 0; i <= numflats; i++)
    flattranslation[i] = i;
}

// Returns a number relative to firstflat; add firstflat to get the lump. An unknown name takes the
// flat looked up below, and only its absence too is fatal.
int R_FlatNumForName(const char *name)
{
  int i = W_CheckNumForName(name, ns_flats);
  if (i == -1) {
    lprintf(LO_DEBUG, "R_FlatNumForName: %.8s not found\n", name);
    i = W_CheckNumForName("-N0_TEX-", ns_flats);
    if (i == -1)
      I_Error("R_FlatNumForName: -N0_TEX- not found");
  }
  return i - firstflat;
}

// --- Colormaps

int R_ColormapNumForName(const char *name)
{
  // Number 0 is reserved for COLORMAP, which lies outside the marked group.
  if (!strncasecmp(name, "COLORMAP", 8))
    return 0;
  int i = W_CheckNumForName(name, ns_colormaps);
  if (i == -1 || firstcolormaplump == -1)
    return -1;
  // The marker counts as 0, so the first lump after it is colormap 1, matching the order of
  // colormaps[].
  return i - firstcolormaplump;
}


// The light tables of the drawers take rows 0..33 of a colormap.
#define COLORMAP_BYTES (34 * 256)

static const lighttable_t *R_ColormapLump(int lump)
{
  if (W_LumpLength(lump) < COLORMAP_BYTES)
    I_Error("R_InitColormaps: colormap %.8s holds %d bytes, less than the %d of 34 light levels",
            lumpinfo[lump].name, W_LumpLength(lump), COLORMAP_BYTES);
  return (const lighttable_t *)W_CacheLumpNum(lump);
}

void R_InitColormaps(void)
{
  firstcolormaplump = W_GetNumForName("C_START");
  lastcolormaplump = W_GetNumForName("C_END");
  // With C_START at 700 and C_END at 703 this is 3: entry 0 for COLORMAP, then lumps 701 and 702.
  // The minimum of 1 keeps entry 0 when the group is empty.
  numcolormaps = std::max(lastcolormaplump - firstcolormaplump, 1);
  colormaps = (const lighttable_t **)Z_Malloc(sizeof(*colormaps) * (size_t)numcolormaps, PU_STATIC, NULL);
  colormaps[0] = R_ColormapLump(W_GetNumForName("COLORMAP"));
  for (int i = 1; i < numcolormaps; i++)
    colormaps[i] = R_ColormapLump(firstcolormaplump + i);
}

// --- Sprite lumps

void R_InitSpriteLumps(void)
{
  firstspritelump = W_GetNumForName("S_START") + 1;
  lastspritelump = W_GetNumForName("S_END") - 1;
  // Adjacent markers give 0; R_InitSpriteDefs then builds nothing.
  numspritelumps = std::max(lastspritelump - firstspritelump + 1, 0);
}

// --- The translucency map

#define TRANMAP_SIZE (256 * 256)

// "tranmap.dat": the percentage, the first 256 bytes of the palette it was
// computed from, then the map.
static std::string R_TranMapPath(void)
{
  return std::string(I_VornExeDir()) + "/tranmap.dat";
}

static bool R_ReadTranMapCache(const std::string &path, const byte *playpal, byte *map)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return false;
  byte header[257];
  // The percentage and the palette start must match before the map is read. A short file may leave
  // map partly filled, so on false the caller has to compute it all.
  bool ok = fread(header, 1, sizeof(header), f) == sizeof(header) && header[0] == tran_filter_pct &&
            !memcmp(header + 1, playpal, 256) && fread(map, 1, TRANMAP_SIZE, f) == TRANMAP_SIZE;
  fclose(f);
  return ok;
}

// Written whole under another name and then renamed, so that a reader never
// takes a half-written file, whatever else runs from the same folder.
static void R_WriteTranMapCache(const std::string &path, const byte *playpal, const byte *map)
{
  std::string temp = path + ".XXXXXX";
  // mkstemp writes the chosen name back into temp. The file lies beside the final one, so the
  // rename stays within one file system and replaces it in one step.
  int fd = mkstemp(temp.data());
  // A failure to write is silent: the map in memory is complete, and the next start computes it
  // again.
  if (fd < 0)
    return;
  fchmod(fd, 0644);  // as any file the program writes, not mkstemp's private mode
  FILE *f = fdopen(fd, "wb");
  if (!f) {
    // Without a stream nothing else would close the descriptor; after a successful fdopen, fclose
    // does it.
    close(fd);
    unlink(temp.c_str());
    return;
  }
  byte pct = (byte)tran_filter_pct;
  bool ok = fwrite(&pct, 1, 1, f) == 1 && fwrite(playpal, 1, 256, f) == 256 &&
            fwrite(map, 1, TRANMAP_SIZE, f) == TRANMAP_SIZE;
  // fclose flushes the last bytes, so its failure counts too. It stands first so that the file is
  // closed even after a failed write.
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0)
    unlink(temp.c_str());
}

// Each entry is the palette colour nearest to the mix of its column's colour
// (weight tran_filter_pct) over its row's; ties go to the highest index.
static void R_ComputeTranMap(const byte *playpal, byte *map, int progress)
{
  // Weights are in 4096ths: 66 percent gives w1 = 2703 and w2 = 1393. Taking w2 as the remainder
  // keeps the sum exact despite the rounding.
  const int64_t w1 = (int64_t)tran_filter_pct * 4096 / 100, w2 = 4096 - w1;
  int64_t r[256], g[256], b[256], t[256];
  for (int c = 0; c < 256; c++) {
    r[c] = playpal[3 * c];
    g[c] = playpal[3 * c + 1];
    b[c] = playpal[3 * c + 2];
    // The squared distance |c - m|^2 is |c|^2 - 2 c.m + |m|^2. The last term is the same for every
    // c, so comparing |c|^2 / 2 - c.m is enough. With m scaled by 4096, the first term becomes
    // |c|^2 * 2048, a shift by 11.
    t[c] = (r[c] * r[c] + g[c] * g[c] + b[c] * b[c]) << 11;
  }
  if (progress)
    lprintf(LO_INFO, "Tranmap build [        ]\b\b\b\b\b\b\b\b\b");
  for (int i = 0; i < 256; i++) {
    // One dot per 32 rows fills the eight places between the brackets.
    if (progress && !(i & 31))
      lprintf(LO_INFO, ".");
    for (int j = 0; j < 256; j++) {
      const int64_t R = r[j] * w1 + r[i] * w2, G = g[j] * w1 + g[i] * w2, B = b[j] * w1 + b[i] * w2;
      int64_t best = INT64_MAX;
      int color = 255;
      // Counting down with a strict comparison is what gives ties to the highest index.
      for (int c = 255; c >= 0; c--) {
        int64_t d = t[c] - (r[c] * R + g[c] * G + b[c] * B);
        if (d < best) {
          best = d;
          color = c;
        }
      }
      map[i * 256 + j] = (byte)color;
    }
  }
}

// Sources are tried in order: the TRANMAP lump, the cache file, then a fresh computation that is
// written back. With neither TRANMAP nor PLAYPAL, main_tranmap stays as it was.
void R_InitTranMap(int progress)
{
  int lump = W_CheckNumForName("TRANMAP", ns_global);
  if (lump >= 0) {
    if (W_LumpLength(lump) < TRANMAP_SIZE)
      I_Error("R_InitTranMap: TRANMAP holds %d bytes, less than %d", W_LumpLength(lump), TRANMAP_SIZE);
    main_tranmap = (const byte *)W_CacheLumpNum(lump);
    return;
  }
  if (W_CheckNumForName("PLAYPAL", ns_global) < 0)
    return;
  const byte *playpal = V_GetPlaypal();

  // The buffer is reused by later calls, so pointers to it stay valid but its contents may change.
  if (!own_tranmap)
    own_tranmap = (byte *)Z_Malloc(TRANMAP_SIZE, PU_STATIC, NULL);
  main_tranmap = own_tranmap;
  std::string path = R_TranMapPath();
  if (R_ReadTranMapCache(path, playpal, own_tranmap))
    return;
  R_ComputeTranMap(playpal, own_tranmap, progress);
  R_WriteTranMapCache(path, playpal, own_tranmap);
}

// --- Sprite definitions

typedef struct {
  int rotate;  // -1 while no lump is installed
  // Lump numbers relative to firstspritelump, -1 while empty. Even slots hold rotations 1 to 8,
  // odd slots 9 to 16.
  int lump[16];
  // One bit per slot, set when the picture is drawn mirrored.
  unsigned flip;
} workframe_t;

static void R_InstallSpriteLump(workframe_t *frames, int *maxframe, int lump, unsigned frame,
                                char rotchar, vboolean flipped)
{
  // Digits give 0 to 9, and 'A' (65) to 'G' give 10 to 16. Other characters end above 16 and are
  // refused below.
  unsigned rotation = rotchar >= '0' && rotchar <= '9' ? (unsigned)(rotchar - '0')
                      : rotchar >= 'A'                 ? (unsigned)(rotchar - 55)
                                                       : 17;
  // frame is unsigned, so a letter before 'A' has wrapped to a huge value and fails here too.
  if (frame >= MAX_SPRITE_FRAMES || rotation > 16)
    I_Error("R_InstallSpriteLump: Bad frame characters in lump %i", lump);
  if ((int)frame > *maxframe)
    *maxframe = (int)frame;

  workframe_t *f = &frames[frame];
  const int relative = lump - firstspritelump;
  if (rotation == 0) {
    // One picture for all directions fills the even slots that are still empty; R_InitSpriteDefs
    // later spreads slot 0 over all sixteen.
    for (int pos = 14; pos >= 0; pos -= 2) {
      if (f->lump[pos] == -1) {
        f->lump[pos] = relative;
        if (flipped)
          f->flip |= 1u << pos;
      }
    }
    f->rotate = 0;
    return;
  }
  // Rotation 1 goes to slot 0, 2 to slot 2 and 8 to slot 14; 9 goes to slot 1 and 16 to slot 15.
  const int pos = rotation <= 8 ? 2 * ((int)rotation - 1) : 2 * ((int)rotation - 9) + 1;
  // The first lump installed keeps the slot. Lumps arrive last first, so this is how a later file
  // overrides an earlier one.
  if (f->lump[pos] == -1) {
    f->lump[pos] = relative;
    if (flipped)
      f->flip |= 1u << pos;
  }
  f->rotate = 1;
}

static unsigned R_SpriteNameHash(const char *s, int n)
{
  const byte *c = (const byte *)s;
  // Reads four characters, so s must have at least that many. The sum can be negative and is made
  // unsigned before the modulo to stay a valid index.
  return (unsigned)(((c[3] * 2 + c[2] - c[1] * 3) * 2 + c[0])) % (unsigned)n;
}

void R_InitSpriteDefs(const char *const *namelist)
{
  // n is the modulus of the hash, so it must not be 0 further down.
  if (!numspritelumps || !namelist || !namelist[0])
    return;
  numsprites = 0;
  while (namelist[numsprites])
    numsprites++;
  sprites = (spritedef_t *)Z_Calloc((size_t)numsprites, sizeof(*sprites), PU_STATIC, NULL);

  // Chains by the first four characters; pushed in directory order, so a
  // chain meets later lumps first, and a later lump's picture wins.
  const int n = numspritelumps;
  std::vector<int> head((size_t)n, -1), next((size_t)n, -1);
  for (int i = 0; i < n; i++) {
    unsigned h = R_SpriteNameHash(lumpinfo[firstspritelump + i].name, n);
    next[(size_t)i] = head[h];
    head[h] = i;
  }

  for (int s = 0; s < numsprites; s++) {
    const char *spritename = namelist[s];
    workframe_t frames[MAX_SPRITE_FRAMES];
    for (workframe_t &f : frames) {
      f.rotate = -1;
      f.flip = 0;
      for (int &l : f.lump)
        l = -1;
    }
    int maxframe = -1;

    for (int j = head[R_SpriteNameHash(spritename, n)]; j != -1; j = next[(size_t)j]) {
      const int lump = firstspritelump + j;
      const char *name = lumpinfo[lump].name;
      // Different names can share a chain, so the four characters are compared as well.
      if (memcmp(name, spritename, 4))
        continue;
      // A lump TROOA2A8 serves frame A twice: as rotation 2, and mirrored as rotation 8.
      R_InstallSpriteLump(frames, &maxframe, lump, (unsigned)(name[4] - 'A'), name[5], vfalse);
      if (name[6])
        R_InstallSpriteLump(frames, &maxframe, lump, (unsigned)(name[6] - 'A'), name[7], vtrue);
    }

    sprites[s].numframes = maxframe + 1;
    // No picture found: numframes is 0 and spriteframes stays null from the zeroed allocation, so
    // users must test numframes first.
    if (maxframe < 0)
      continue;
    for (int fr = 0; fr <= maxframe; fr++) {
      workframe_t *f = &frames[fr];
      switch (f->rotate) {
      case -1:  // a gap in the frame letters: an empty frame
        for (int &l : f->lump)
          l = 0;
        f->flip = 0;
        f->rotate = 0;
        break;
      case 0:
        for (int &l : f->lump)
          l = f->lump[0];
        // Slot 0's mirror bit is spread over all sixteen bits, to match the copied lump.
        f->flip = (f->flip & 1) ? 0xFFFF : 0;
        break;
      default:
        // Slots are completed in pairs. A sprite with eight rotations has only even slots, so
        // rotation 9 in slot 1 repeats rotation 1 from slot 0, mirror bit included.
        for (int k = 0; k < 16; k += 2) {
          if (f->lump[k] == -1) {
            f->lump[k] = f->lump[k + 1];
            f->flip |= ((f->flip >> (k + 1)) & 1) << k;
          }
          if (f->lump[k + 1] == -1) {
            f->lump[k + 1] = f->lump[k];
            f->flip |= ((f->flip >> k) & 1) << (k + 1);
          }
        }
        // A slot still empty here had an empty partner too, so no neighbour could supply a
        // picture.
        for (int k = 0; k < 16; k++)
          if (f->lump[k] == -1)
            I_Error("R_InitSprites: Sprite %.8s frame %c is missing rotations", spritename, 'A' + fr);
        break;
      }
    }

    sprites[s].spriteframes =
        (spriteframe_t *)Z_Malloc(sizeof(spriteframe_t) * (size_t)(maxframe + 1), PU_STATIC, NULL);
    for (int fr = 0; fr <= maxframe; fr++) {
      spriteframe_t *out = &sprites[s].spriteframes[fr];
      out->rotate = frames[fr].rotate;
      for (int k = 0; k < 16; k++)
        out->lump[k] = (short)frames[fr].lump[k];
      out->flip = (uint16_t)frames[fr].flip;
    }
  }
}

void R_InitSprites(const char *const *namelist)
{
  // negonearray, the sprites' clip row of -1s, belongs to their
  // per-resolution arrays and is filled with them.
  R_InitSpriteDefs(namelist);
}

// --- Precaching

void R_PrecacheLevel(void)
{
  if (timingdemo)
    return;

  // One mark per flat, texture or sprite, reused for each.
  const int most = std::max(std::max(numflats, numtextures), numsprites);
  std::vector<byte> hit((size_t)std::max(most, 1));
  auto mark = [&](int n) {
    // Numbers outside the table are dropped, so callers may pass values without checking them.
    if (n >= 0 && n < most)
      hit[(size_t)n] = 1;
  };

  for (int i = 0; i < numsectors; i++) {
    mark(sectors[i].floorpic);
    mark(sectors[i].ceilingpic);
  }
  for (int i = 0; i < numflats; i++) {
    if (hit[(size_t)i]) {
      // Lock and unlock come in pairs, so precaching leaves no lump locked.
      W_LockLumpNum(firstflat + i);
      W_UnlockLumpNum(firstflat + i);
    }
  }

  std::fill(hit.begin(), hit.end(), 0);
  for (int i = 0; i < numsides; i++) {
    mark(sides[i].toptexture);
    mark(sides[i].midtexture);
    mark(sides[i].bottomtexture);
  }
  // The sky texture need not be on any side, so it is marked on its own.
  mark(skytexture);
  for (int i = 0; i < numtextures; i++) {
    if (!hit[(size_t)i])
      continue;
    const texture_t *t = textures[i];
    for (int j = 0; j < t->patchcount; j++) {
      // No picture is -1 here, because R_InitTextures stops when a texture misses one.
      W_LockLumpNum(t->patches[j].patch);
      W_UnlockLumpNum(t->patches[j].patch);
    }
  }

  std::fill(hit.begin(), hit.end(), 0);
  // The function is compared before the cast, as only these thinkers are known to be mobj_t.
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (th->function == P_MobjThinker)
      mark(((mobj_t *)th)->sprite);
  for (int i = 0; i < numsprites; i++) {
    if (!hit[(size_t)i])
      continue;
    for (int j = 0; j < sprites[i].numframes; j++) {
      const short *lumps = sprites[i].spriteframes[j].lump;
      for (int k = 0; k < 8; k++) {
        W_LockLumpNum(firstspritelump + lumps[k]);
        W_UnlockLumpNum(firstspritelump + lumps[k]);
      }
    }
  }
}

// --- Pictures for the screens

static void R_SetPatchFromLump(patchnum_t *patchnum, int lump)
{
  const rpatch_t *patch = R_CachePatchNum(lump);
  patchnum->width = patch->width;
  patchnum->height = patch->height;
  patchnum->leftoffset = patch->leftoffset;
  patchnum->topoffset = patch->topoffset;
  patchnum->lumpnum = lump;
  // Released only after the sizes have been copied; patch must not be used beyond this point.
  R_UnlockPatchNum(lump);
}

void R_SetPatchNum(patchnum_t *patchnum, const char *name)
{
  R_SetPatchFromLump(patchnum, W_GetNumForName(name));
}

vboolean R_SetPatchByName(patchnum_t *patchnum, const char *name)
{
  int lump = W_CheckNumForName(name, ns_global);
  // A missing name leaves patchnum as it was, unlike R_SetSpriteByName, which sets lumpnum to -1.
  if (lump < 0)
    return vfalse;
  R_SetPatchFromLump(patchnum, lump);
  return vtrue;
}

// Takes an absolute lump number, not a sprite index or a number relative to firstspritelump.
void R_SetSpriteByNum(patchnum_t *patchnum, int lump)
{
  R_SetPatchFromLump(patchnum, lump);
}

vboolean R_SetSpriteByName(patchnum_t *patchnum, const char *name)
{
  int lump = W_CheckNumForName(name, ns_sprites);
  if (lump < 0) {
    patchnum->lumpnum = -1;
    return vfalse;
  }
  R_SetSpriteByNum(patchnum, lump);
  return vtrue;
}

// A sprite without frames (no pictures in the data) gives false too.
vboolean R_SetSpriteByIndex(patchnum_t *patchnum, int sprite)
{
  if (sprite < 0 || sprite >= numsprites || sprite >= NUMSPRITES || !sprites[sprite].numframes)
    return vfalse;
  // Takes slot 0 of the first frame and makes its relative number absolute. The mirror bit is not
  // passed on.
  R_SetSpriteByNum(patchnum, firstspritelump + sprites[sprite].spriteframes[0].lump[0]);
  return vtrue;
}

void R_SetFloorNum(patchnum_t *patchnum, const char *name)
{
  patchnum->width = 64;
  patchnum->height = 64;
  patchnum->leftoffset = 0;
  patchnum->topoffset = 0;
  // This is a flat number counted from firstflat, while the other setters store an absolute lump
  // number.
  patchnum->lumpnum = R_FlatNumForName(name);
}

// --- Start-up

void R_InitData(void)
{
  lprintf(LO_INFO, "Textures ");
  R_InitTextures();
  lprintf(LO_INFO, "Flats ");
  R_InitFlats();
  lprintf(LO_INFO, "Sprites ");
  R_InitSpriteLumps();
  // With translucency off by default, main_tranmap is not set here; R_InitTranMap can still be
  // called later.
  if (default_translucency)
    R_InitTranMap(1);
  R_InitColormaps();
}
