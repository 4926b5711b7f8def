// The lump directory: every lump of the ordered resource files in one table,
// with marker namespaces, a name hash and read-only mapped lump data.
//
// Sections: adding files (with the directory checks), namespaces, the hash
// and lookups, the lump cache and mappings.

#include "w_wad.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "i_posix.h"
#include "lprintf.h"
#include "m_file.h"
#include "r_main.h"
#include "v_palette.h"
#include "z_zone.h"

lumpinfo_t *lumpinfo;
int numlumps;
lumpcache_t *cachelump;
mmap_info_t *mapped_wad;

static size_t num_mapped;  // entries of mapped_wad

static vboolean HasSuffix(const char *path, const char *suffix)
{
  size_t n = strlen(path), m = strlen(suffix);
  return n >= m && !strcasecmp(path + n - m, suffix);
}

// ---------------------------------------------------------------------------
// Adding files
// ---------------------------------------------------------------------------

static int32_t LE32(const void *p)
{
  const byte *b = (const byte *)p;
  return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

// Reads the header and directory of a WAD file and checks every entry against
// the file's size, so that no lump can reach past the mapping later.
static filelump_t *W_ReadWadDirectory(const wadfile_info_t *wad, int *count, vboolean *is_iwad)
{
  const char *path = wad->name;
  int64_t length = M_FDLength(wad->handle);
  byte header[12];
  if (length < 12 || !M_Seek(wad->handle, 0, SEEK_SET) || !M_Read(wad->handle, header, sizeof(header)))
    I_Error("W_AddFile: Wad file %s is too short for a WAD header", path);
  if (memcmp(header, "IWAD", 4) && memcmp(header, "PWAD", 4))
    I_Error("W_AddFile: Wad file %s doesn't have IWAD or PWAD id", path);
  *is_iwad = !memcmp(header, "IWAD", 4);

  int32_t n = LE32(header + 4), ofs = LE32(header + 8);
  if (n < 0 || ofs < 0 || (int64_t)ofs + 16 * (int64_t)n > length)
    I_Error("W_AddFile: Wad file %s has a bad directory (%d lumps at offset %d, file size %lld)", path, n,
            ofs, (long long)length);
  if (n > INT_MAX - numlumps)
    I_Error("W_AddFile: Wad file %s has too many lumps (%d)", path, n);

  *count = n;
  if (!n)
    return NULL;
  byte *raw = (byte *)Z_Malloc(16 * (size_t)n, PU_STATIC, NULL);
  if (!M_Seek(wad->handle, ofs, SEEK_SET) || !M_Read(wad->handle, raw, 16 * (size_t)n))
    I_Error("W_AddFile: Wad file %s: reading its directory failed: %s", path, M_GetFileError());

  filelump_t *dir = (filelump_t *)Z_Malloc(sizeof(filelump_t) * (size_t)n, PU_STATIC, NULL);
  for (int32_t i = 0; i < n; i++) {
    const byte *e = raw + 16 * i;
    dir[i].filepos = LE32(e);
    dir[i].size = LE32(e + 4);
    memcpy(dir[i].name, e + 8, 8);
    if (dir[i].filepos < 0 || dir[i].size < 0 || (int64_t)dir[i].filepos + dir[i].size > length)
      I_Error("W_AddFile: Wad file %s: lump %d (%.8s) lies outside the file (offset %d, size %d, "
              "file size %lld)",
              path, i, dir[i].name, dir[i].filepos, dir[i].size, (long long)length);
  }
  Z_Free(raw);
  return dir;
}

void W_AddFile(size_t wadfile_index)
{
  if (wadfile_index >= resource_files.size())
    I_Error("W_AddFile: Invalid wadfile index %zu\n", wadfile_index);
  wadfile_info_t *wad = resource_files[wadfile_index];

  // The network fetch of a missing file would be retried here; no transport
  // can fetch one yet, so a missing file is missing.
  wad->handle = M_Open(wad->name, O_RDONLY, 0);
  if (wad->handle == -1) {
    wad->handle = 0;
    size_t n = strlen(wad->name);
    if (n > 4 && (HasSuffix(wad->name, ".lmp") || HasSuffix(wad->name, ".gwa")))
      return;
    I_Error("W_AddFile: couldn't open %s", wad->name);
  }

  lprintf(LO_INFO, " adding %s\n", wad->name);

  int flags = 0;
  if (wad->src == source_auto_load && strlen(wad->name) >= 10 && HasSuffix(wad->name, "ostrel.wad"))
    flags = LUMP_INTERNAL;

  filelump_t single;
  filelump_t *dir;
  int count;
  vboolean is_iwad = vfalse;
  vboolean is_wad = strlen(wad->name) > 4 && (HasSuffix(wad->name, ".wad") || HasSuffix(wad->name, ".gwa"));
  if (is_wad) {
    dir = W_ReadWadDirectory(wad, &count, &is_iwad);
  } else {
    int64_t length = M_FDLength(wad->handle);
    if (length < 0 || length > INT_MAX)
      I_Error("W_AddFile: cannot take %s as a lump (size %lld)", wad->name, (long long)length);
    single.filepos = 0;
    single.size = (int32_t)length;
    M_ExtractFileBase(wad->name, single.name);
    dir = &single;
    count = 1;
  }

  lumpinfo = (lumpinfo_t *)Z_Realloc(lumpinfo, sizeof(lumpinfo_t) * (size_t)(numlumps + count), PU_STATIC,
                                     NULL);
  for (int i = 0; i < count; i++) {
    lumpinfo_t *l = &lumpinfo[numlumps + i];
    memset(l, 0, sizeof(*l));
    memcpy(l->name, dir[i].name, 8);
    l->size = dir[i].size;
    l->position = dir[i].filepos;
    l->wadfile = (int)wadfile_index;
    l->source = wad->src;
    l->flags = flags;
    l->li_namespace = wad->src == source_lmp ? ns_demos : ns_global;
    l->index = l->next = -1;
    // A second main data file loaded as an add-on must not replace the
    // texture definitions of the first.
    if (is_iwad && wad->src != source_iwad &&
        (!strncasecmp(l->name, "TEXTURE1", 8) || !strncasecmp(l->name, "PNAMES", 6)))
      memcpy(l->name, "-IGNORE-", 8);
  }
  numlumps += count;
  if (dir != &single)
    Z_Free(dir);
}

void W_Init(void)
{
  if (cachelump || mapped_wad)
    W_DoneCache();
  Z_Free(lumpinfo);
  lumpinfo = NULL;
  numlumps = 0;
  for (size_t i = 0; i < resource_files.size(); i++)
    W_AddFile(i);
  if (!numlumps)
    I_Error("W_Init: No files found");

  W_CoalesceMarkedResource("S_START", "S_END", ns_sprites);
  W_CoalesceMarkedResource("F_START", "F_END", ns_flats);
  W_CoalesceMarkedResource("C_START", "C_END", ns_colormaps);
  W_CoalesceMarkedResource("B_START", "B_END", ns_turvel);
  r_have_internal_hires = W_CoalesceMarkedResource("HI_START", "HI_END", ns_hires) > 0;

  W_HashLumps();
  W_InitCache();
  V_FreePlaypal();
}

void W_ReleaseAllWads(void)
{
  W_DoneCache();
  D_ClearResourceFiles();
  numlumps = 0;
  Z_Free(lumpinfo);
  lumpinfo = NULL;
  V_FreePlaypal();
}

// ---------------------------------------------------------------------------
// Namespaces
// ---------------------------------------------------------------------------

vboolean IsMarker(const char *marker, const char *name)
{
  // "S_START" also matches the doubled first letter (SS_START), the doubled
  // letter compared exactly.
  return !strncasecmp(name, marker, 8) ||
         (marker[1] == '_' && *name == *marker && !strncasecmp(name + 1, marker, 7));
}

static lumpinfo_t MarkerEntry(const char *text)
{
  lumpinfo_t m;
  memset(&m, 0, sizeof(m));
  strncpy(m.name, text, 8);
  m.li_namespace = ns_global;
  m.wadfile = -1;
  m.index = m.next = -1;
  return m;
}

int W_CoalesceMarkedResource(const char *start_marker, const char *end_marker, li_namespace_e li_namespace)
{
  std::vector<lumpinfo_t> marked;
  marked.reserve((size_t)numlumps);
  int kept = 0, counted = 0;
  vboolean inside = vfalse, end_seen = vfalse;
  int inside_file = -1;  // the file whose start marker opened the block
  auto end_block = [&]() {
    lprintf(LO_WARN, "W_CoalesceMarkedResource: %s has %s but no %s; the block ends with the file\n",
            inside_file >= 0 ? resource_files[(size_t)inside_file]->name : "?", start_marker, end_marker);
    inside = vfalse;
    end_seen = vtrue;
  };

  for (int i = 0; i < numlumps; i++) {
    lumpinfo_t *l = &lumpinfo[i];
    // A block never runs on into the next file: without its end marker it
    // ends with its file (else the next files' lumps would be taken in, and
    // the error come later naming one of them).
    if (inside && l->wadfile != inside_file)
      end_block();
    if (IsMarker(start_marker, l->name)) {
      if (marked.empty())
        marked.push_back(MarkerEntry(start_marker));
      inside = vtrue;
      inside_file = l->wadfile;
    } else if (IsMarker(end_marker, l->name)) {
      inside = vfalse;
      end_seen = vtrue;
    } else if (!inside && l->li_namespace != li_namespace) {
      lumpinfo[kept++] = *l;
    } else if (li_namespace == ns_sprites && l->size <= 8) {
      // Too small to be a picture: dropped from the directory.
    } else {
      marked.push_back(*l);
      marked.back().li_namespace = li_namespace;
      counted++;
    }
  }

  if (inside)
    end_block();

  int total = kept + (int)marked.size() + (end_seen ? 1 : 0);
  if (total > numlumps)
    lumpinfo = (lumpinfo_t *)Z_Realloc(lumpinfo, sizeof(lumpinfo_t) * (size_t)total, PU_STATIC, NULL);
  if (!marked.empty())
    memcpy(&lumpinfo[kept], marked.data(), sizeof(lumpinfo_t) * marked.size());
  if (end_seen)
    lumpinfo[total - 1] = MarkerEntry(end_marker);
  numlumps = total;
  return counted;
}

// ---------------------------------------------------------------------------
// Hash and lookups
// ---------------------------------------------------------------------------

// Characters are upper-cased and taken as signed bytes: other modules hash
// names with this same function, so its exact values are part of the interface.
unsigned W_LumpNameHash(const char *s)
{
  auto ch = [](char c) -> uint32_t {
    unsigned char u = (unsigned char)c;
    return (uint32_t)(int32_t)(signed char)(u < 128 ? toupper(u) : u);
  };
  uint32_t h = 0;
  if (!s[0])
    return 0;
  h = ch(s[0]);
  if (!s[1])
    return h;
  h = 3 * h + ch(s[1]);
  for (int k = 2; k < 8 && s[k]; k++)
    h = 2 * h + ch(s[k]);
  return h;
}

// The engine's own resource file is loaded after the main data file, yet what
// it carries are defaults: a lump of the same name in the main data file or
// an add-on must win. Its lumps therefore go on the chains first, so that
// every chain leads through all other files' lumps (newest first) before it
// reaches the engine's own.
void W_HashLumps(void)
{
  for (int i = 0; i < numlumps; i++)
    lumpinfo[i].index = -1;
  for (int internal_pass = 1; internal_pass >= 0; internal_pass--)
    for (int i = 0; i < numlumps; i++) {
      if ((lumpinfo[i].flags & LUMP_INTERNAL ? 1 : 0) != internal_pass)
        continue;
      int b = (int)(W_LumpNameHash(lumpinfo[i].name) % (unsigned)numlumps);
      lumpinfo[i].next = lumpinfo[b].index;
      lumpinfo[b].index = i;
    }
}

int W_FindNumFromName(const char *name, int li_namespace, int i)
{
  if (numlumps <= 0 || i < -1 || i >= numlumps)
    return -1;
  i = i == -1 ? lumpinfo[W_LumpNameHash(name) % (unsigned)numlumps].index : lumpinfo[i].next;
  while (i >= 0 && (strncasecmp(lumpinfo[i].name, name, 8) || lumpinfo[i].li_namespace != li_namespace))
    i = lumpinfo[i].next;
  return i;
}

int W_GetNumForName(const char *name)
{
  int i = W_CheckNumForName(name, ns_global);
  if (i == -1)
    I_Error("W_GetNumForName: %.8s not found", name);
  return i;
}

int W_SafeGetNumForName(const char *name)
{
  int i = W_CheckNumForName(name, ns_global);
  if (i == -1)
    lprintf(LO_DEBUG, "W_GetNumForName: %.8s not found\n", name);
  return i;
}

int W_ListNumFromName(const char *name, int lump)
{
  int prev = -1;
  for (int i = W_FindNumFromName(name, ns_global, -1); i != lump && i != -1;
       i = W_FindNumFromName(name, ns_global, i))
    prev = i;
  return prev;
}

int W_CheckNumForNameInternal(const char *name)
{
  int oldest = -1;
  for (int i = W_FindNumFromName(name, ns_global, -1); i != -1; i = W_FindNumFromName(name, ns_global, i))
    if (lumpinfo[i].flags & LUMP_INTERNAL)
      oldest = i;
  return oldest;
}

const lumpinfo_t *W_GetLumpInfoByNum(int lump)
{
  if (lump < 0 || lump >= numlumps)
    I_Error("W_GetLumpInfoByNum: lump num %d out of range", lump);
  return &lumpinfo[lump];
}

int W_LumpLength(int lump)
{
  if (lump >= numlumps)
    I_Error("W_LumpLength: %i >= numlumps", lump);
  if (lump < 0)
    I_Error("W_LumpLength: %i < 0", lump);
  return lumpinfo[lump].size;
}

// ---------------------------------------------------------------------------
// Lump cache and mappings
// ---------------------------------------------------------------------------

void W_InitCache(void)
{
  cachelump = (lumpcache_t *)Z_Calloc((size_t)numlumps, sizeof(lumpcache_t), PU_STATIC, NULL);
  num_mapped = resource_files.size();
  mapped_wad = (mmap_info_t *)Z_Calloc(num_mapped ? num_mapped : 1, sizeof(mmap_info_t), PU_STATIC, NULL);
  for (size_t w = 0; w < num_mapped; w++)
    mapped_wad[w].hnd = -1;

  for (int i = 0; i < numlumps; i++) {
    cachelump[i].locks = -1;
    int w = lumpinfo[i].wadfile;
    if (w < 0 || mapped_wad[w].hnd != -1)
      continue;
    const char *path = resource_files[(size_t)w]->name;
    lprintf(LO_INFO, "Mapping %s (%d/%d)\n", path, w, (int)num_mapped);
    // A descriptor of the mapping's own, on the file the directory was read
    // from, so a file replaced on disk meanwhile cannot be mapped in its place.
    mmap_info_t *m = &mapped_wad[w];
    m->hnd = dup(resource_files[(size_t)w]->handle);
    if (m->hnd == -1)
      I_Error("W_InitCache: CreateFile for memory mapping %s failed (LastError %d)", path, errno);
    int64_t length = M_FDLength(m->hnd);
    if (length < 0)
      I_Error("W_InitCache: CreateFileMapping for memory mapping %s failed (LastError %d)", path, errno);
    m->size = (size_t)length;
    m->data = IP_MapFile(m->hnd, m->size);
    // An empty file has nothing to map; its one lump has no bytes to read.
    if (!m->data && m->size)
      I_Error("W_InitCache: MapViewOfFile for memory mapping %s failed (LastError %d)", path, errno);
    lprintf(LO_INFO, "W_InitCache: Mapped %s.\n", path);
  }
}

void W_DoneCache(void)
{
  if (cachelump) {
    for (int i = 0; i < numlumps; i++)
      Z_Free(cachelump[i].cache);
    Z_Free(cachelump);
    cachelump = NULL;
  }
  if (mapped_wad) {
    for (size_t w = 0; w < num_mapped; w++) {
      IP_UnmapFile(mapped_wad[w].data, mapped_wad[w].size);
      if (mapped_wad[w].hnd != -1)
        close(mapped_wad[w].hnd);
    }
    Z_Free(mapped_wad);
    mapped_wad = NULL;
  }
  num_mapped = 0;
}

const void *W_CacheLumpNum(int lump)
{
  W_LumpLength(lump);
  int w = lumpinfo[lump].wadfile;
  if (w < 0 || !mapped_wad || (size_t)w >= num_mapped || !mapped_wad[w].data)
    return NULL;
  return (const byte *)mapped_wad[w].data + lumpinfo[lump].position;
}

const void *W_LockLumpNum(int lump)
{
  int len = W_LumpLength(lump);
  const void *data = W_CacheLumpNum(lump);
  lumpcache_t *c = &cachelump[lump];
  if (!c->cache) {
    Z_Malloc((size_t)len, PU_CACHE, &c->cache);
    if (c->cache)
      memcpy(c->cache, data, (size_t)len);
  }
  if (c->locks > 0) {
    c->locks++;
  } else {
    Z_ChangeTag(c->cache, PU_STATIC);
    c->locks = 1;
  }
  return c->cache;
}

void W_UnlockLumpNum(int lump)
{
  W_LumpLength(lump);
  lumpcache_t *c = &cachelump[lump];
  if (c->locks == -1)
    return;
  c->locks -= 1;
  // Still in memory for the next lock, but the zone may purge it now.
  if (c->locks == 0)
    Z_ChangeTag(c->cache, PU_CACHE);
}

void W_ReadLump(int lump, void *dest)
{
  const lumpinfo_t *l = W_GetLumpInfoByNum(lump);
  if (l->wadfile < 0 || (size_t)l->wadfile >= resource_files.size())
    return;
  int fd = resource_files[(size_t)l->wadfile]->handle;
  if (!M_Seek(fd, l->position, SEEK_SET))
    I_Error("W_ReadLump: seek failed: %s.\n", M_GetFileError());
  if (!M_Read(fd, dest, (size_t)l->size))
    I_Error("W_ReadLump: read failed: %s\n", M_GetFileError());
}
