// Zone memory: tagged heap blocks with owner slots, and fixed-size block pools.
// Each block is one allocation of the C runtime; the zone keeps no arena.
#ifndef Z_ZONE_H
#define Z_ZONE_H

#include "vtypes.h"

enum {
  PU_FREE,      // never a live block; Z_FreeTags never frees it
  PU_STATIC,    // freed explicitly
  PU_SOUND,
  PU_MUSIC,
  PU_LEVEL,     // freed wholesale at the next level set-up
  PU_LEVSPEC,
  PU_CACHE,     // purgeable: all freed when the system allocator fails
  PU_MAX
};

#define HEADER_SIZE 32

void Z_Init(void);
void Z_Close(void);
void Z_CheckHeap(void);
void Z_DumpHistory(void);

void *Z_Malloc(size_t size, int tag, void **user);
void *Z_Calloc(size_t n1, size_t n2, int tag, void **user);
void *Z_Realloc(void *ptr, size_t n, int tag, void **user);
char *Z_Strdup(const char *s, int tag, void **user);
void Z_Free(void *ptr);
void Z_FreeTags(int lowtag, int hightag);
void Z_ChangeTag(void *ptr, int tag);

// The system allocator behind the zone. Tests replace it to inject failures.
extern void *(*Z_SystemAlloc)(size_t size);

// Zone introspection, for tests and debugging: blocks and bytes held by a tag.
size_t Z_BlockCount(int tag);
size_t Z_TagBytes(int tag);
int Z_BlockTag(const void *ptr);
size_t Z_BlockSize(const void *ptr);
// The data address of the n-th block of a tag, oldest first; null past the end.
void *Z_NthBlock(int tag, size_t n);

// Block pools: one zone block holds `perpool` elements of `size` bytes.
typedef struct bmalpool_s {
  struct bmalpool_s *nextpool;
  size_t blocks;
  byte used[1];   // `blocks` bytes, then the elements
} bmalpool_t;

struct block_memory_alloc_s {
  bmalpool_t *firstpool;
  size_t size;
  size_t perpool;
  int tag;
  const char *desc;
};

void *Z_BMalloc(struct block_memory_alloc_s *pzone);
void Z_BFree(struct block_memory_alloc_s *pzone, void *p);

// Element n of a pool, and the index of an address in a pool (-1 when outside).
void *getelem(bmalpool_t *p, size_t size, size_t n);
long iselem(const bmalpool_t *pool, size_t size, const void *p);

#endif
