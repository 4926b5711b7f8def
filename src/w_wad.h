// The lump directory: every lump of the ordered resource files in one table,
// with marker namespaces, a name hash and read-only mapped lump data.
#ifndef W_WAD_H
#define W_WAD_H

#include <cstddef>
#include <cstdint>

#include "d_files.h"

// On disk, little-endian.
typedef struct {
  char identification[4];  // "IWAD" or "PWAD"
  int32_t numlumps;
  int32_t infotableofs;
} wadinfo_t;

typedef struct {
  int32_t filepos;
  int32_t size;
  char name[8];  // NUL-padded; not terminated when 8 long
} filelump_t;

typedef enum {
  ns_global,
  ns_sprites,    // S_START .. S_END
  ns_flats,      // F_START .. F_END
  ns_colormaps,  // C_START .. C_END
  ns_turvel,     // B_START .. B_END: the engine's extras
  ns_demos,      // every lump of a single demo file
  ns_hires,      // HI_START .. HI_END: high-resolution textures
} li_namespace_e;

// lumpinfo_t.flags: bits 1 and 2 belong to the renderers.
#define LUMP_INTERNAL 4  // from the engine's own resource file, auto-loaded

typedef struct {
  char name[9];   // 8 significant characters; comparisons use exactly 8
  int size;
  int index;      // head of the hash chain of the bucket numbered like this entry
  int next;       // next older lump in the same bucket, -1 at the end
  li_namespace_e li_namespace;
  int wadfile;    // index in resource_files, -1 for markers made here
  int position;   // file offset of the data
  wad_source_t source;
  int flags;
} lumpinfo_t;

extern lumpinfo_t *lumpinfo;
extern int numlumps;

// Directory
void W_Init(void);
void W_ReleaseAllWads(void);
void W_AddFile(size_t wadfile_index);
int W_CoalesceMarkedResource(const char *start_marker, const char *end_marker,
                             li_namespace_e li_namespace);
vboolean IsMarker(const char *marker, const char *name);
unsigned W_LumpNameHash(const char *s);
void W_HashLumps(void);

// Lookups: names compare without regard to case, over at most 8 characters.
// i = -1 gives the newest lump of the name in exactly that namespace; a lump
// number gives the next older one; -1 when there is none. The engine's own
// resource file counts as older than every other file, whatever its place in
// the load order: it only supplies what the data files lack.
int W_FindNumFromName(const char *name, int li_namespace, int i);
static inline int W_CheckNumForName(const char *name, int li_namespace = ns_global)
{
  return W_FindNumFromName(name, li_namespace, -1);
}
int W_GetNumForName(const char *name);      // absent is fatal
int W_SafeGetNumForName(const char *name);  // absent: -1, after a debug line
// The global lumps of a name, oldest first: -1 gives the oldest, a lump the
// next newer one, and -1 follows the newest.
int W_ListNumFromName(const char *name, int lump);
// The oldest global lump of the name from the engine's own resource file.
int W_CheckNumForNameInternal(const char *name);
const lumpinfo_t *W_GetLumpInfoByNum(int lump);
int W_LumpLength(int lump);

// Data
void W_InitCache(void);
void W_DoneCache(void);
// Read-only bytes inside the mapped file: no copy, no lock; null without a file.
const void *W_CacheLumpNum(int lump);
// A private zone copy, PU_STATIC while locked and PU_CACHE after the last unlock.
const void *W_LockLumpNum(int lump);
// Unlocking a lump that nobody locked changes nothing.
void W_UnlockLumpNum(int lump);
void W_ReadLump(int lump, void *dest);

// The lump cache, one record per lump.
typedef struct {
  void *cache;  // the private zone copy; its owner slot, cleared when purged
  int locks;    // -1 never locked, 0 unlocked, n locked n times
} lumpcache_t;

// The mapping of one resource file.
typedef struct {
  int hnd;           // a descriptor of its own for the mapping
  size_t size;       // bytes mapped
  const void *data;  // the read-only view of the whole file, null when not mapped
} mmap_info_t;

extern lumpcache_t *cachelump;
extern mmap_info_t *mapped_wad;

#endif
