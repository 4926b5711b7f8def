// Zone memory: tagged heap blocks with owner slots, and fixed-size block pools.
// Blocks of one tag form a circular list whose head is the oldest block.

#include "z_zone.h"

#include <cstdlib>
#include <cstring>

#include "lprintf.h"

// The header must stay 32 bytes so that data stays 32-byte aligned relative to
// the allocation; with 64-bit pointers the size is kept in 32 bits to fit.
typedef struct memblock {
  struct memblock *next, *prev;
  // The owner's pointer variable, or null. Z_Free writes NULL through it, so it must stay valid as
  // long as the block does.
  void **user;
  // Data bytes after rounding, without the header.
  uint32_t size;
  uint8_t tag;
} memblock_t;

static_assert(sizeof(memblock_t) <= HEADER_SIZE, "zone header must fit in 32 bytes");

// Null for a tag without blocks. The head's prev is the newest block, so appending needs no walk.
static memblock_t *blockbytag[PU_MAX];

static void *Z_DefaultAlloc(size_t size) { return malloc(size); }
// A replacement must return memory that free() accepts, since Z_Free releases blocks with it. A
// null result makes Z_Malloc purge the cache and try again.
void *(*Z_SystemAlloc)(size_t size) = Z_DefaultAlloc;

// Valid only for the exact data pointer a block was handed out with, not for one inside the data.
static inline memblock_t *Z_Header(const void *ptr)
{
  return (memblock_t *)((byte *)ptr - HEADER_SIZE);
}

void Z_Init(void) {}
void Z_Close(void) {}
void Z_CheckHeap(void) {}
void Z_DumpHistory(void) {}

static void Z_Link(memblock_t *block, int tag)
{
  memblock_t *head = blockbytag[tag];
  if (!head) {
    blockbytag[tag] = block;
    block->next = block->prev = block;
  } else {
    head->prev->next = block;
    block->prev = head->prev;
    block->next = head;
    head->prev = block;
  }
  block->tag = (uint8_t)tag;
}

// Reads the list from the block's own tag, so the tag may change only after unlinking. The next
// block, the second oldest, takes over when the head leaves.
static void Z_Unlink(memblock_t *block)
{
  int tag = block->tag;
  if (block->next == block)
    blockbytag[tag] = NULL;
  else if (blockbytag[tag] == block)
    blockbytag[tag] = block->next;
  block->prev->next = block->next;
  block->next->prev = block->prev;
}

void *Z_Malloc(size_t size, int tag, void **user)
{
  if (!size) {
    if (user)
      *user = NULL;
    return NULL;
  }

  // Rounding and the header must neither wrap nor exceed the 32-bit size field.
  const size_t limit = (size_t)UINT32_MAX - 2 * HEADER_SIZE;
  // Rounds up to a multiple of 32: 1 gives 32, 33 gives 64. As size is not 0 here, a result of 0
  // can only mean a request over the limit.
  size_t rounded = size > limit ? 0 : (size + HEADER_SIZE - 1) & ~(size_t)(HEADER_SIZE - 1);
  // I_Error returns only when the process is already exiting.
  if (!rounded) {
    I_Error("Z_Malloc: Failure trying to allocate %lu bytes", (unsigned long)size);
    return NULL;
  }

  memblock_t *block;
  while (!(block = (memblock_t *)Z_SystemAlloc(rounded + HEADER_SIZE))) {
    if (!blockbytag[PU_CACHE]) {
      I_Error("Z_Malloc: Failure trying to allocate %lu bytes", (unsigned long)rounded);
      return NULL;
    }
    // Frees every PU_CACHE block and clears the owner slots, which is how owners learn that their
    // data is gone. The next failure finds the list empty and ends the loop.
    Z_FreeTags(PU_CACHE, PU_CACHE);
  }

  Z_Link(block, tag);
  block->size = (uint32_t)rounded;
  block->user = user;

  void *data = (byte *)block + HEADER_SIZE;
  if (user)
    *user = data;
  return data;
}

void *Z_Calloc(size_t n1, size_t n2, int tag, void **user)
{
  if (!n1 || !n2)
    return NULL;
  // Dividing tests the product without computing it, as n1 * n2 could wrap to a small size.
  if (n1 > SIZE_MAX / n2) {
    I_Error("Z_Malloc: Failure trying to allocate %lu bytes", (unsigned long)SIZE_MAX);
    return NULL;
  }
  size_t n = n1 * n2;
  void *p = Z_Malloc(n, tag, user);
  return p ? memset(p, 0, n) : NULL;
}

void *Z_Realloc(void *ptr, size_t n, int tag, void **user)
{
  void *p = Z_Malloc(n, tag, user);
  if (ptr) {
    memblock_t *block = Z_Header(ptr);
    if (p)
      memcpy(p, ptr, n <= block->size ? n : block->size);
    // The old block may have the same owner slot, and freeing it clears that slot, so the new
    // address is stored again afterwards. With n of 0 this amounts to a plain free.
    Z_Free(ptr);
    if (user)
      *user = p;
  }
  return p;
}

char *Z_Strdup(const char *s, int tag, void **user)
{
  size_t n = strlen(s) + 1;
  void *p = Z_Malloc(n, tag, user);
  return p ? (char *)memcpy(p, s, n) : NULL;
}

void Z_Free(void *ptr)
{
  if (!ptr)
    return;
  memblock_t *block = Z_Header(ptr);
  if (block->user)
    *block->user = NULL;
  Z_Unlink(block);
  free(block);
}

void Z_FreeTags(int lowtag, int hightag)
{
  // Tags outside PU_STATIC to PU_CACHE are left alone, whatever range is asked for.
  if (lowtag < PU_STATIC)
    lowtag = PU_STATIC;
  if (hightag > PU_CACHE)
    hightag = PU_CACHE;

  for (int tag = lowtag; tag <= hightag; tag++) {
    memblock_t *block = blockbytag[tag];
    if (!block)
      continue;
    // The end is fixed beforehand because the head moves with each free. The successor is likewise
    // read before its block goes.
    memblock_t *last = block->prev;
    for (;;) {
      memblock_t *next = block->next;
      Z_Free((byte *)block + HEADER_SIZE);
      if (block == last)
        break;
      block = next;
    }
  }
}

// The block becomes the newest of its new tag and keeps its owner slot. Once it is PU_CACHE, any
// Z_Malloc that runs short of memory may free it.
void Z_ChangeTag(void *ptr, int tag)
{
  if (!ptr)
    return;
  memblock_t *block = Z_Header(ptr);
  if (block->tag == tag)
    return;
  Z_Unlink(block);
  Z_Link(block, tag);
}

size_t Z_BlockCount(int tag)
{
  size_t n = 0;
  if (memblock_t *head = blockbytag[tag]) {
    memblock_t *b = head;
    do {
      n++;
      b = b->next;
    } while (b != head);
  }
  return n;
}

size_t Z_TagBytes(int tag)
{
  size_t n = 0;
  if (memblock_t *head = blockbytag[tag]) {
    memblock_t *b = head;
    do {
      n += b->size;
      b = b->next;
    } while (b != head);
  }
  return n;
}

int Z_BlockTag(const void *ptr) { return Z_Header(ptr)->tag; }
size_t Z_BlockSize(const void *ptr) { return Z_Header(ptr)->size; }

// Counts from the oldest block at 0. With three blocks, n of 3 comes back to the head and gives
// null.
void *Z_NthBlock(int tag, size_t n)
{
  memblock_t *head = blockbytag[tag];
  if (!head)
    return NULL;
  memblock_t *b = head;
  for (size_t i = 0; i < n; i++) {
    b = b->next;
    if (b == head)
      return NULL;
  }
  return (byte *)b + HEADER_SIZE;
}

//
// Block pools
//

// Elements start on an 8-byte boundary after the used map, so that records
// with pointers in them are naturally aligned on 64-bit machines.
static inline size_t Z_PoolDataOffset(size_t blocks)
{
  return (offsetof(bmalpool_t, used) + blocks + 7) & ~(size_t)7;
}

void *getelem(bmalpool_t *p, size_t size, size_t n)
{
  return (byte *)p + Z_PoolDataOffset(p->blocks) + n * size;
}

long iselem(const bmalpool_t *pool, size_t size, const void *p)
{
  const byte *first = (const byte *)pool + Z_PoolDataOffset(pool->blocks);
  // Tested first, because a negative difference would wrap to a huge size_t.
  if ((const byte *)p < first)
    return -1;
  // Division maps any address within an element to its index: with size 24, offset 50 gives 2.
  size_t dif = (size_t)((const byte *)p - first) / size;
  if (dif >= pool->blocks)
    return -1;
  return (long)dif;
}

void *Z_BMalloc(struct block_memory_alloc_s *pzone)
{
  // Points at the link rather than the pool, so after a fruitless search it is the null link at
  // the end, where the new pool is attached.
  bmalpool_t **pool = &pzone->firstpool;
  for (; *pool; pool = &(*pool)->nextpool) {
    byte *used = (byte *)memchr((*pool)->used, 0, (*pool)->blocks);
    if (used) {
      *used = 1;
      return getelem(*pool, pzone->size, (size_t)(used - (*pool)->used));
    }
  }

  // Zeroed memory marks all elements as free. Elements of a new pool therefore start zeroed, while
  // a reused one keeps its old contents.
  bmalpool_t *newpool = (bmalpool_t *)Z_Calloc(
      Z_PoolDataOffset(pzone->perpool) + pzone->perpool * pzone->size, 1, pzone->tag, NULL);
  newpool->nextpool = NULL;
  newpool->blocks = pzone->perpool;
  newpool->used[0] = 1;
  *pool = newpool;
  return getelem(newpool, pzone->size, 0);
}

void Z_BFree(struct block_memory_alloc_s *pzone, void *p)
{
  for (bmalpool_t **pool = &pzone->firstpool; *pool; pool = &(*pool)->nextpool) {
    long n = iselem(*pool, pzone->size, p);
    if (n < 0)
      continue;
    (*pool)->used[n] = 0;
    // Map bytes are only 0 or 1, so finding no 1 means the pool is empty. It is taken out of the
    // chain before its memory is released.
    if (!memchr((*pool)->used, 1, (*pool)->blocks)) {
      bmalpool_t *oldpool = *pool;
      *pool = (*pool)->nextpool;
      Z_Free(oldpool);
    }
    return;
  }
  I_Error("Z_BFree: Free not in zone %s", pzone->desc);
}
