// High-resolution replacement pictures: the search for external ones, and
// the ".cache" files of decoded external images.
//
// Replacement names come from WAD directories: one that could leave the
// replacement folder is never looked for, and a path that does not fit is
// never cut into another one. A cache file is outside input like the image itself:
// it counts only when its sizes are those of a texture and its length is
// exactly what they announce, and it is never replaced, so a stale one
// costs a decode on every start but is never trusted.

#include "gl_hires.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "d_files.h"
#include "g_state.h"
#include "gl_api.h"
#include "gl_hires_paths.h"
#include "gl_main.h"
#include "gl_progress.h"
#include "gl_texture.h"
#include "SDL/i_image.h"
#include "SDL/i_sysfile.h"
#include "gl_dds.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_file.h"
#include "m_settings.h"
#include "r_draw.h"
#include "r_data.h"
#include "r_main.h"
#include "v_palette.h"
#include "w_wad.h"
#include "z_zone.h"

// Finds, loads and binds replacement pictures and recolours them for sector colormaps.
// glq_LoadHiresTex drives it: it fills a picture's base slot from an internal lump, else from an
// external DDS, cache file or image, then derives the slot for the requested colour range from
// that base texture. A cache file is a 12-byte header (width, height and image time,
// little-endian) followed by RGBA texels. glq_InitHiRes must build RGB2PAL before pictures load,
// because glq_HiRes_ProcessColormap leaves texels unchanged without it. Flags on the picture
// record whether a replacement was found, so a failed search is not repeated.
enum { CACHE_HEADER_SIZE = 12 };

// Without a context the driver's limit is not known; this is the largest
// texture any driver takes.
static const int CACHE_MAX_SIDE = 16384;

// Assembles the value byte by byte, so neither the machine's byte order nor the alignment of p
// matters. Widening to uint32_t comes before the shifts because a byte of 128 or more shifted by
// 24 does not fit an int.
static int32_t ReadLE32(const byte *p)
{
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

static void WriteLE32(byte *p, int32_t v)
{
  const uint32_t u = (uint32_t)v;
  p[0] = (byte)u;
  p[1] = (byte)(u >> 8);
  p[2] = (byte)(u >> 16);
  p[3] = (byte)(u >> 24);
}

//
// External names
//

static const char *const image_extensions[] = {"png", "jpg", "tga", "pcx", "gif", "bmp"};

// The replacement folder with its closing slash; computed once per run.
static char hires_dir[HIRES_PATH_MAX];
// The first flag says that the folder was worked out, the second that it fitted. Both are needed
// so that a folder that is too long is remembered as a failure and not computed again for each
// picture.
static bool hires_dir_known, hires_dir_usable;

void glq_HiRes_ResetSearch(void)
{
  // Both levels of remembered results must go together: the folder itself, and each template's
  // exists, which was found under the old folder. A row's templates end at the first null one or
  // at the array's end.
  hires_dir_known = false;
  for (hires_path_t *row = hires_paths; row->gamemission != none; row++)
    for (hires_template_t *t = row->templates; t < row->templates + HIRES_PATH_TEMPLATES && t->tmpl; t++)
      t->exists = -1;
}

static void FindHiresDir(void)
{
  if (hires_dir_known)
    return;
  hires_dir_known = true;
  std::string dir = gl_texture_hires_dir && *gl_texture_hires_dir ? gl_texture_hires_dir : I_VornExeDir();
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\'))
    dir += '/';
  // A folder that does not fit is not cut into another one.
  hires_dir_usable = dir.size() < HIRES_PATH_MAX;
  snprintf(hires_dir, sizeof(hires_dir), "%s", hires_dir_usable ? dir.c_str() : "");
}

// Formats a path; false when it does not fit.
static bool FormatPath(char out[HIRES_PATH_MAX], const char *tmpl, const char *name, const char *ext)
{
  // snprintf returns the length the whole path would have had, so a result of 261 or more means it
  // was cut. The buffer is then emptied, so that a cut path cannot be taken for a real one.
  const int n = snprintf(out, HIRES_PATH_MAX, tmpl, hires_dir, name, ext);
  if (n < 0 || n >= HIRES_PATH_MAX) {
    out[0] = 0;
    return false;
  }
  return true;
}

// A negative or too large lump number counts as not from the main file, so a texture with a
// missing patch is refused unless overriding is on.
static bool FromMainData(int lump)
{
  return lump >= 0 && lump < numlumps && lumpinfo[lump].source == source_iwad;
}

// The picture's hi-res name: 8 characters at most, lower-cased.
static void HiresName(const GLTexture *t, char name[9])
{
  // A lump name of full length need not end in a zero, hence the stop at 8. The cast to unsigned
  // char is required by tolower, which is undefined for negative values other than EOF.
  const char *src = t->textype == GLDT_TEXTURE ? textures[t->index]->name : lumpinfo[t->index].name;
  int n = 0;
  while (n < 8 && src[n]) {
    name[n] = (char)tolower((unsigned char)src[n]);
    n++;
  }
  name[n] = 0;
}

// The picture's own name and whether its pictures come from the main data
// file; false when it gets no external replacement.
static bool ExternalCandidate(const GLTexture *t, char name[9])
{
  switch (t->textype) {
  case GLDT_TEXTURE: {
    if (t->index < 0 || t->index >= numtextures || !textures[t->index])
      return false;
    const texture_t *tex = textures[t->index];
    // One patch from an add-on file is enough to refuse the whole wall texture, since the
    // replacement would hide that file's change.
    if (!gl_hires_override_pwads)
      for (int i = 0; i < tex->patchcount; i++)
        if (!FromMainData(tex->patches[i].patch))
          return false;
    break;
  }
  case GLDT_FLAT:
  case GLDT_PATCH:
    if (t->index < 0 || t->index >= numlumps)
      return false;
    if (!gl_hires_override_pwads && !FromMainData(t->index))
      return false;
    break;
  default:
    return false;
  }
  HiresName(t, name);
  return name[0] && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

vboolean glq_HiRes_GetExternalName(GLTexture *t, char img_path[HIRES_PATH_MAX], char dds_path[HIRES_PATH_MAX])
{
  img_path[0] = 0;
  dds_path[0] = 0;
  hires_path_t *row = hires_paths;
  // The row must match both the game and the picture kind. The row marked none ends the table, so
  // this loop needs no count.
  while (row->gamemission != none && (row->gamemission != gamemission || row->textype != t->textype))
    row++;
  char name[9];
  if (row->gamemission == none || !ExternalCandidate(t, name))
    return vfalse;
  FindHiresDir();
  if (!hires_dir_usable)
    return vfalse;

  const bool compressed = gl_arb_texture_compression && GLEXT_glCompressedTexImage2DARB;
  char path[HIRES_PATH_MAX];
  for (hires_template_t *tp = row->templates; tp < row->templates + HIRES_PATH_TEMPLATES && tp->tmpl; tp++) {
    // -1 means not tested yet. The answer is stored in the table itself, so later pictures skip
    // absent folders without touching the disk until glq_HiRes_ResetSearch.
    if (tp->exists == -1)
      tp->exists = FormatPath(path, tp->tmpl, "", "") && M_PathExists(path) ? 1 : 0;
    if (!tp->exists)
      continue;
    // The DDS test precedes the image loop because the first image found ends the search. A DDS
    // file therefore comes from the same folder as that image or an earlier one, and a DDS alone
    // lets the search go on for an image to fall back on.
    if (compressed && !dds_path[0] && FormatPath(path, tp->tmpl, name, "dds") && M_IsFile(path))
      snprintf(dds_path, HIRES_PATH_MAX, "%s", path);
    for (const char *ext : image_extensions)
      if (FormatPath(path, tp->tmpl, name, ext) && M_IsFile(path)) {
        snprintf(img_path, HIRES_PATH_MAX, "%s", path);
        return vtrue;
      }
  }
  return dds_path[0] ? vtrue : vfalse;
}

//
// Cache files
//

vboolean glq_HiRes_FileTime(const char *path, int32_t *mtime)
{
  // The time is cut to 32 bits, as in the cache header. That is enough because CheckHeader
  // compares it for equality and not for order.
  struct stat st;
  if (!path || stat(path, &st) != 0)
    return vfalse;
  *mtime = (int32_t)(uint32_t)st.st_mtime;
  return vtrue;
}

// Whether a header announces a usable picture, and its texel bytes.
static bool CheckHeader(const byte *header, long long size, int32_t image_mtime, int *width, int *height)
{
  const int32_t w = ReadLE32(header), h = ReadLE32(header + 4), t = ReadLE32(header + 8);
  const int max_side = gl_max_texture_size > 0 ? gl_max_texture_size : CACHE_MAX_SIDE;
  // The sides are checked before they are multiplied, so negative or huge values from a damaged
  // header do not reach the size calculation.
  if (t != image_mtime || w < 1 || h < 1 || w > max_side || h > max_side)
    return false;
  // 4LL makes the product 64-bit. A 64 x 32 picture needs 12 + 4 x 64 x 32 = 8204 bytes; a file
  // one byte shorter or longer is refused.
  if (size != CACHE_HEADER_SIZE + 4LL * w * h)
    return false;
  *width = w;
  *height = h;
  return true;
}

byte *glq_HiRes_ParseCache(const byte *data, size_t size, int32_t image_mtime, int *width, int *height)
{
  int w, h;
  // The length test must come first, because CheckHeader reads 12 bytes unconditionally. On
  // failure the caller's width and height are not written.
  if (!data || size < CACHE_HEADER_SIZE || !CheckHeader(data, (long long)size, image_mtime, &w, &h))
    return NULL;
  const size_t bytes = (size_t)w * h * 4;
  byte *pixels = (byte *)Z_Malloc(bytes, PU_STATIC, NULL);
  memcpy(pixels, data + CACHE_HEADER_SIZE, bytes);
  *width = w;
  *height = h;
  return pixels;
}

byte *glq_HiRes_ReadCache(const char *cache_path, int32_t image_mtime, int *width, int *height)
{
  FILE *f = cache_path ? fopen(cache_path, "rb") : NULL;
  if (!f)
    return NULL;
  byte *pixels = NULL;
  byte header[CACHE_HEADER_SIZE];
  // Stays -1 when seeking to the end fails, which the size test below then refuses.
  long long size = -1;
  int w, h;
  if (fseek(f, 0, SEEK_END) == 0)
    size = ftell(f);
  // The header is checked against the real file length before anything is allocated, so a damaged
  // header cannot ask for a block larger than the file justifies.
  if (size >= CACHE_HEADER_SIZE && fseek(f, 0, SEEK_SET) == 0 &&
      fread(header, 1, sizeof(header), f) == sizeof(header) && CheckHeader(header, size, image_mtime, &w, &h)) {
    const size_t bytes = (size_t)w * h * 4;
    pixels = (byte *)Z_Malloc(bytes, PU_STATIC, NULL);
    if (fread(pixels, 1, bytes, f) == bytes) {
      *width = w;
      *height = h;
    } else {
      // The file can still come up short while being read; a partly filled block is given back and
      // not returned.
      Z_Free(pixels);
      pixels = NULL;
    }
  }
  fclose(f);
  return pixels;
}

vboolean glq_HiRes_WriteCache(const char *cache_path, int width, int height, int32_t image_mtime,
                              const byte *pixels)
{
  struct stat st;
  if (stat(cache_path, &st) == 0)
    return vtrue;  // never replaced, stale or not

  bool ok = width > 0 && height > 0 && pixels;
  std::string temp = std::string(cache_path) + ".XXXXXX";
  // The temporary file gets a unique name in the cache's own folder. Being on the same file
  // system, it can be renamed into place in one step, and a reader sees no half-written cache.
  int fd = ok ? mkstemp(temp.data()) : -1;
  FILE *f = fd >= 0 ? fdopen(fd, "wb") : NULL;
  if (!f) {
    // When fdopen fails the descriptor still belongs to this function; once it succeeds, fclose
    // closes it.
    if (fd >= 0) {
      close(fd);
      unlink(temp.c_str());
    }
    ok = false;
  } else {
    byte header[CACHE_HEADER_SIZE];
    WriteLE32(header, width);
    WriteLE32(header + 4, height);
    WriteLE32(header + 8, image_mtime);
    const size_t bytes = (size_t)width * height * 4;
    ok = fwrite(header, 1, sizeof(header), f) == sizeof(header) && fwrite(pixels, 1, bytes, f) == bytes;
    // fclose stands first so that it runs even after a failed write. Its result counts too,
    // because buffered data may reach the disk only here and a full disk shows up then.
    ok = fclose(f) == 0 && ok;
    // The temporary file was made private; the cache is an ordinary file.
    ok = ok && chmod(temp.c_str(), 0644) == 0 && rename(temp.c_str(), cache_path) == 0;
    if (!ok)
      unlink(temp.c_str());
  }
  if (!ok)
    lprintf(LO_WARN, "glq_HiRes_WriteCache: error writing '%s'.\n", cache_path);
  return ok ? vtrue : vfalse;
}

//
// The colour table
//

byte *RGB2PAL;

// Tries all 256 palette entries for each colour. The table must hold n x n x n bytes: 32768 at 5
// bits, 16777216 at 8. It is filled in order with red slowest and blue fastest, which is the index
// layout glq_HiRes_ProcessColormap computes.
void glq_HiRes_ComputeRGB2PAL(const byte *palette, int bits, byte *table, void (*progress)(int done, int total))
{
  const int n = 1 << bits;
  // Squared differences of every channel value to every palette entry.
  std::vector<int> diff[3];
  for (int ch = 0; ch < 3; ch++) {
    diff[ch].resize((size_t)n * 256);
    for (int v = 0; v < n; v++) {
      // Spreads 5 bits over the full range: 0 stays 0, 16 becomes 128 + 4 = 132 and 31 becomes 248
      // + 7 = 255.
      const int value = bits == 5 ? v * 8 + v / 4 : v;
      for (int c = 0; c < 256; c++) {
        const int d = value - palette[c * 3 + ch];
        diff[ch][(size_t)v * 256 + c] = d * d;
      }
    }
  }
  // Red and green sums are shared by a whole run of blue values, leaving one addition per palette
  // entry in the innermost loop. At 8 bits that loop still runs about 4.3 billion times, hence the
  // progress calls.
  std::vector<int> rg(256);
  byte *out = table;
  for (int r = 0; r < n; r++) {
    const int *dr = &diff[0][(size_t)r * 256];
    for (int g = 0; g < n; g++) {
      const int *dg = &diff[1][(size_t)g * 256];
      for (int c = 0; c < 256; c++)
        rg[(size_t)c] = dr[c] + dg[c];
      for (int b = 0; b < n; b++) {
        const int *db = &diff[2][(size_t)b * 256];
        int best = 0, bestdist = rg[0] + db[0];
        for (int c = 1; c < 256; c++) {
          const int d = rg[(size_t)c] + db[c];
          // The strict comparison keeps the lowest index when two entries are equally near.
          if (d < bestdist) {
            bestdist = d;
            best = c;
          }
        }
        *out++ = (byte)best;
      }
    }
    if (progress)
      progress(r + 1, n);
  }
}

static void TableProgress(int done, int total)
{
  glq_ProgressUpdate(NULL, done, total);
}

// Reads a whole file of exactly `size` bytes into `dest`.
static bool ReadExactly(const char *path, byte *dest, long size)
{
  FILE *f = fopen(path, "rb");
  if (!f)
    return false;
  // The length is compared before reading, so a file of another size leaves dest untouched. After
  // a failed read dest may be partly filled; glq_HiRes_BuildTables then overwrites it completely.
  bool ok = fseek(f, 0, SEEK_END) == 0 && ftell(f) == size && fseek(f, 0, SEEK_SET) == 0 &&
            fread(dest, 1, (size_t)size, f) == (size_t)size;
  fclose(f);
  return ok;
}

void glq_HiRes_BuildTables(void)
{
  if (gl_zell_colormaps <= 0 || (!gl_texture_internal_hires && !gl_texture_external_hires))
    return;
  if (RGB2PAL)
    return;
  const int lump = W_CheckNumForName("PLAYPAL");
  // 768 bytes are one palette of 256 RGB entries; a shorter lump would be read past its end.
  if (lump < 0 || W_LumpLength(lump) < 768)
    return;

  const bool full = gl_hires_24bit_colormap;
  const long size = full ? RGB2PAL_24BIT_SIZE : RGB2PAL_5BIT_SIZE;
  byte *table = (byte *)Z_Malloc((size_t)size, PU_STATIC, NULL);
  std::string created, temp;
  if (full) {
    const int stored = W_CheckNumForName("RGB2PAL");
    if (stored >= 0 && W_LumpLength(stored) == size) {
      W_ReadLump(stored, table);
      RGB2PAL = table;
      return;
    }
    char *found = I_FindFile("RGB2PAL.dat", NULL);
    const bool read = found && ReadExactly(found, table, size);
    Z_Free(found);
    if (read) {
      RGB2PAL = table;
      return;
    }
    // Written beside the executable through a temporary file, so that an
    // interrupted build leaves no short table to be refused next time.
    created = std::string(I_VornExeDir()) + "/RGB2PAL.dat";
    temp = created + ".XXXXXX";
    // The file is created before the long calculation, so a folder that cannot be written is
    // noticed at once. The table is then released and RGB2PAL stays null.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
      Z_Free(table);
      gl_zell_colormaps_default = 0;
      M_ChangeAllowZellColormaps();
      return;
    }
    // Just the reserved name is needed for now; the file is opened again by name once the table is
    // ready.
    close(fd);
  }

  const vboolean bar = glq_ProgressStart();
  glq_HiRes_ComputeRGB2PAL((const byte *)W_CacheLumpNum(lump), full ? 8 : 5, table, bar ? TableProgress : NULL);
  W_UnlockLumpNum(lump);
  if (bar)
    glq_ProgressEnd();
  // Set before the file is written: a failed write costs a new calculation on the next start,
  // while this run still has its table. The 5-bit table is not stored at all.
  RGB2PAL = table;

  if (full) {
    FILE *f = fopen(temp.c_str(), "wb");
    bool ok = f && fwrite(table, 1, (size_t)size, f) == (size_t)size;
    ok = f && fclose(f) == 0 && ok;
    ok = ok && chmod(temp.c_str(), 0644) == 0 && rename(temp.c_str(), created.c_str()) == 0;
    if (!ok) {
      unlink(temp.c_str());
      lprintf(LO_WARN, "glq_HiRes_BuildTables: error writing '%s'.\n", created.c_str());
    }
  }
}

void glq_HiRes_ProcessColormap(byte *buffer, int bufSize)
{
  if (!RGB2PAL || !buffer)
    return;
  // A fixed colormap on the player takes precedence over the one of the sector.
  const lighttable_t *colormap = fixedcolormap ? fixedcolormap : fullcolormap;
  const int lump = W_CheckNumForName("PLAYPAL");
  if (!colormap || lump < 0 || W_LumpLength(lump) < 768)
    return;
  const byte *palette = (const byte *)W_CacheLumpNum(lump);
  const bool full = gl_hires_24bit_colormap;
  for (byte *p = buffer; p + 4 <= buffer + bufSize; p += 4) {
    // The index must match the table's layout. Colour (255, 128, 0) gives 31 x 1024 + 16 x 32 + 0
    // = 32256 at 5 bits, and 255 x 65536 + 128 x 256 + 0 = 16744448 at 8 bits.
    const int index = full ? p[0] << 16 | p[1] << 8 | p[2] : (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3;
    // Two lookups follow each other: RGB2PAL turns the colour into a palette index, and the
    // colormap turns that into the index whose RGB is written back. Byte 3, the alpha, is not
    // touched.
    const byte *rgb = palette + colormap[RGB2PAL[index]] * 3;
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
  }
  W_UnlockLumpNum(lump);
}

//
// Loading a replacement
//

unsigned int gl_has_hires;

// The slot a replacement goes into, named and bound.
static void HiResBind(GLTexture *t, unsigned int *slot)
{
  switch (t->textype) {
  case GLDT_TEXTURE: gl_has_hires |= 1; break;
  case GLDT_FLAT: gl_has_hires |= 2; break;
  case GLDT_PATCH: gl_has_hires |= 4; break;
  default: break;
  }
  // Decides mipmapping by picture kind. LoadDDSTexture changes the flag afterwards, since there it
  // depends on the levels in the file.
  if (t->textype == GLDT_PATCH)
    t->flags &= ~(unsigned int)GLTEXTURE_MIPMAP;
  else
    t->flags |= GLTEXTURE_MIPMAP;
  t->flags |= GLTEXTURE_HIRES;
  // The replacement fills its GL texture: a mipmapped one is stretched over
  // it, a patch is uploaded at its own size.
  t->scalexfac = 1.0f;
  t->scaleyfac = 1.0f;
  // A slot that already holds a texture name is reused, so loading again does not leak the old
  // name.
  if (!*slot)
    glapi.GenTextures(1, slot);
  glapi.BindTexture(GL_TEXTURE_2D, *slot);
}

static void UploadPicture(GLTexture *t, unsigned int *slot, byte *pixels, int width, int height)
{
  // The flag is set or cleared before glq_BuildTexture receives the picture, so a value left by an
  // earlier load does not remain.
  if (SmoothEdges(pixels, width, height))
    t->flags |= GLTEXTURE_HASHOLES;
  else
    t->flags &= ~(unsigned int)GLTEXTURE_HASHOLES;
  HiResBind(t, slot);
  glq_BuildTexture(t, pixels, vfalse, width, height);
}

static bool LoadDDSTexture(GLTexture *t, unsigned int *slot, const char *path)
{
  if (!GLEXT_glCompressedTexImage2DARB)
    return false;
  int bufsize = 0, mipmaps = 0;
  dds_image_t *dds = ReadDDSFile(path, &bufsize, &mipmaps);
  if (!dds)
    return false;
  const int block = dds->format == 0x83F1 ? 8 : 16;
  // Compressed data comes in 4 x 4 blocks, rounded up on each side. At 8 bytes a block, 64 x 32
  // takes 16 x 8 x 8 = 1024 bytes, and a 1 x 1 level still takes a whole block.
  auto level_size = [block](int w, int h) { return ((std::max(w, 1) + 3) / 4) * ((std::max(h, 1) + 3) / 4) * block; };
  // Refused at any other size than its GL one, and when not even its first
  // level arrived.
  const bool ok = dds->width == glq_GetTexDimension(dds->width) && dds->height == glq_GetTexDimension(dds->height) &&
                  level_size(dds->width, dds->height) <= bufsize;
  if (ok) {
    HiResBind(t, slot);
    // Replaces the choice made in HiResBind: with a single level in the file, a mipmapping filter
    // would find the smaller levels missing.
    if (mipmaps >= 2)
      t->flags |= GLTEXTURE_MIPMAP;
    else
      t->flags &= ~(unsigned int)GLTEXTURE_MIPMAP;
    int offset = 0, w = dds->width, h = dds->height;
    // Halving can bring one side to 0 before the other, as in 8 x 2, 4 x 1, 2 x 0; the loop goes
    // on and passes that side as 1. It ends when both are 0.
    for (int i = 0; i < std::max(1, mipmaps) && (w || h); i++) {
      const int size = level_size(w, h);
      // Stops at the first level that is not wholly in the buffer, so a shortened file does not
      // make the driver read past the data.
      if (size > bufsize - offset)
        break;
      GLEXT_glCompressedTexImage2DARB(GL_TEXTURE_2D, i, dds->format, std::max(w, 1), std::max(h, 1), 0, size,
                                      dds->pixels + offset);
      offset += size;
      w /= 2;
      h /= 2;
    }
    glq_SetTexFilters(t);
  }
  // The driver has copied the levels by the time the calls return, so the image can go on both the
  // success and the refusal path.
  FreeDDSImage(dds);
  return ok;
}

static void LoadInternal(GLTexture *t, unsigned int *slot)
{
  char name[9];
  HiresName(t, name);
  const int lump = W_CheckNumForName(name, ns_hires);
  // Leaving the slot at 0 is how failure is reported; glq_LoadHiresTex then tries the external
  // files.
  if (lump < 0)
    return;
  int w = 0, h = 0;
  const char *error = "";
  byte *pixels = I_DecodeImage(W_CacheLumpNum(lump), W_LumpLength(lump), &w, &h, &error);
  W_UnlockLumpNum(lump);
  if (!pixels) {
    lprintf(LO_WARN, "glq_LoadHiresTex: %s\n", error);
    return;
  }
  UploadPicture(t, slot, pixels, w, h);
}

static void LoadExternal(GLTexture *t, unsigned int *slot)
{
  char img[HIRES_PATH_MAX], dds[HIRES_PATH_MAX];
  if (!glq_HiRes_GetExternalName(t, img, dds))
    return;
  // A DDS file that is refused is no failure yet; the ordinary image, if one was found, is tried
  // next.
  if (dds[0] && LoadDDSTexture(t, slot, dds))
    return;
  if (!img[0])
    return;
  char cache[HIRES_PATH_MAX];
  int32_t mtime = 0;
  const int n = snprintf(cache, sizeof(cache), "%s.cache", img);
  // The suffix takes 6 characters, so an image path of more than 254 is loaded without a cache.
  // The time is taken before decoding: if the image changes meanwhile, the cache carries the old
  // time and is refused later.
  const bool cacheable = n > 0 && n < (int)sizeof(cache) && glq_HiRes_FileTime(img, &mtime);
  int w = 0, h = 0;
  byte *pixels = cacheable ? glq_HiRes_ReadCache(cache, mtime, &w, &h) : NULL;
  if (pixels) {
    HiResBind(t, slot);
    glq_BuildTexture(t, pixels, vfalse, w, h);
    return;
  }
  const char *error = "";
  pixels = I_LoadImageFile(img, &w, &h, &error);
  if (!pixels) {
    lprintf(LO_WARN, "glq_HiRes_LoadExternal: %s\n", error);
    return;
  }
  UploadPicture(t, slot, pixels, w, h);
  // A picture that needed rescaling is kept as it went up, so that later
  // starts skip decoding it.
  if (cacheable && (t->realtexwidth != t->tex_width || t->realtexheight != t->tex_height)) {
    int rw = 0, rh = 0;
    // Reads the texture back at its final size, so the cache holds the rescaled texels and not the
    // decoded ones.
    const byte *back = glq_GetTextureBuffer(*slot, 0, &rw, &rh);
    if (back && rw > 0 && rh > 0)
      glq_HiRes_WriteCache(cache, rw, rh, mtime, back);
  }
}

vboolean glq_LoadHiresTex(GLTexture *t, int cm)
{
  if ((!gl_texture_internal_hires && !gl_texture_external_hires) || !t || !t->glTexExID ||
      (t->flags & GLTEXTURE_HASNOHIRES))
    return vfalse;
  unsigned int *base = &t->glTexExID[GLQ_CM_UNTRANSLATED][0][0];
  // The base slot was already filled by something other than a replacement. The picture is marked
  // so that later calls leave at the first test.
  if (*base && !(t->flags & GLTEXTURE_HIRES)) {
    t->flags |= GLTEXTURE_HASNOHIRES;
    return vfalse;
  }
  if (!*base && gl_texture_internal_hires)
    LoadInternal(t, base);
  if (!*base && gl_texture_external_hires)
    LoadExternal(t, base);
  if (!*base) {
    t->flags |= GLTEXTURE_HASNOHIRES;
    return vfalse;
  }

  // Selects the slot for this colour range in t->texid_p, which may be the base slot itself. The
  // replacement is loaded first because the other slots are made from it.
  glq_GetTextureTexID(t, cm);
  // Slots are compared by address, so a picture bound last time needs no further GL call.
  if (last_glTexID == t->texid_p)
    return vtrue;
  if (t->texid_p == base) {
    glapi.BindTexture(GL_TEXTURE_2D, *base);
  } else if (!zell_cm || !use_zell_cm || gl_zell_colormaps <= 0) {
    *t->texid_p = *base;  // shared with the base slot
    glapi.BindTexture(GL_TEXTURE_2D, *base);
  } else if (*t->texid_p) {
    glapi.BindTexture(GL_TEXTURE_2D, *t->texid_p);
  } else {
    // A sector colormap: the base texture's texels recoloured.
    int w = 0, h = 0;
    byte *texels = glq_GetTextureBuffer(*base, 0, &w, &h);
    if (!texels || w <= 0 || h <= 0) {
      // Pointing back at the base slot keeps last_glTexID in step with what is really bound.
      t->texid_p = base;
      glapi.BindTexture(GL_TEXTURE_2D, *base);
    } else {
      glapi.GenTextures(1, t->texid_p);
      glapi.BindTexture(GL_TEXTURE_2D, *t->texid_p);
      // Recolouring must precede the upload, and it works on the copy read back, so the base
      // texture keeps its original colours for other colormaps.
      glq_HiRes_ProcessColormap(texels, w * h * 4);
      glq_BuildTexture(t, texels, vtrue, w, h);
    }
  }
  last_glTexID = t->texid_p;
  return vtrue;
}

//
// The GUI pictures
//

void glq_PrecacheGUIPatches(void)
{
  if (!gl_texture_external_hires)
    return;
  // Inside a level's precache the bar is already shown, and stays.
  const vboolean bar = glq_ProgressStart();
  int done = 0;
  for (int i = 0; i < HIRES_GUI_PATCHES; i++) {
    const int lump = W_CheckNumForName(gui_patches[i], ns_global);
    // Lump 0 is passed over along with names that were not found.
    if (lump <= 0)
      continue;
    lumpinfo[lump].flags |= LUMP_STATIC;
    GLTexture *t = glq_RegisterPatch(lump);
    if (!t)
      continue;
    glq_BindPatch(t, CR_RED);
    // Counts pictures that really have a replacement, so the bar may stop short of its total.
    if (t->flags & GLTEXTURE_HIRES)
      glq_ProgressUpdate("Loading GUI Patches...", ++done, HIRES_GUI_PATCHES);
  }
  // The bar is ended here only if it was started here; otherwise it belongs to the caller.
  if (bar)
    glq_ProgressEnd();
}

void glq_InitHiRes(void)
{
  glq_HiRes_BuildTables();
  // Must be cleared before the precache, since HiResBind sets its bits for the menu pictures
  // loaded there.
  gl_has_hires = 0;
  glq_PrecacheGUIPatches();
}
