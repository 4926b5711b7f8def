// Zone blocks, tags, owner slots, the cache purge and block pools.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "test_support.h"
#include "z_zone.h"

namespace {

// Drives the zone allocator through its own calls and reads the result back from owner slots,
// block sizes, per-tag counts and list positions. The tests share one zone and the Z_SystemAlloc
// hook, so a test may leave tagged blocks behind or install a failing allocator: teardown frees
// the tag range and puts malloc back before the next test counts blocks. Fatal errors are checked
// in a child process, which leaves the parent's zone and hook as they were.
struct ZoneTest : ::testing::Test {
  void TearDown() override
  {
    Z_FreeTags(PU_FREE, PU_MAX);
    Z_SystemAlloc = malloc;
  }
};

TEST_F(ZoneTest, ZeroSizesAndNull)
{
  // A junk non-null value makes a write to the slot visible: Z_Malloc(0) has to store null over
  // it.
  void *p = (void *)0x1;
  EXPECT_EQ(Z_Malloc(0, PU_STATIC, &p), nullptr);
  EXPECT_EQ(p, nullptr);

  p = (void *)0x1;
  EXPECT_EQ(Z_Calloc(0, 8, PU_STATIC, &p), nullptr);
  EXPECT_EQ(p, (void *)0x1);  // a zero product leaves the slot alone
  EXPECT_EQ(Z_Calloc(8, 0, PU_STATIC, &p), nullptr);

  Z_Free(nullptr);
  Z_ChangeTag(nullptr, PU_CACHE);
}

TEST_F(ZoneTest, SizesRoundToThirtyTwo)
{
  void *a = Z_Malloc(1, PU_STATIC, nullptr);
  // One byte past a multiple of 32 takes the next step, so 33 becomes 64.
  void *b = Z_Malloc(33, PU_STATIC, nullptr);
  EXPECT_EQ(Z_BlockSize(a), 32u);
  EXPECT_EQ(Z_BlockSize(b), 64u);
  EXPECT_EQ((uintptr_t)a % 16, 0u);
}

TEST_F(ZoneTest, OwnerSlotsClearedOnEveryFreePath)
{
  void *s = nullptr, *l = nullptr, *c = nullptr;
  Z_Malloc(10, PU_STATIC, &s);
  Z_Malloc(10, PU_LEVEL, &l);
  Z_Malloc(10, PU_CACHE, &c);
  ASSERT_TRUE(s && l && c);

  Z_Free(s);
  EXPECT_EQ(s, nullptr);
  Z_FreeTags(PU_LEVEL, PU_LEVSPEC);
  EXPECT_EQ(l, nullptr);
  EXPECT_NE(c, nullptr);  // other tags untouched
  Z_FreeTags(PU_CACHE, PU_CACHE);
  EXPECT_EQ(c, nullptr);
}

TEST_F(ZoneTest, FreeTagsRangeSparesFreeTagAndOthers)
{
  void *f = Z_Malloc(8, PU_FREE, nullptr);
  void *st = Z_Malloc(8, PU_STATIC, nullptr), *snd = Z_Malloc(8, PU_SOUND, nullptr);
  void *mus = Z_Malloc(8, PU_MUSIC, nullptr), *cache = Z_Malloc(8, PU_CACHE, nullptr);
  Z_Malloc(8, PU_LEVEL, nullptr);
  Z_Malloc(8, PU_LEVSPEC, nullptr);
  (void)st; (void)snd; (void)mus; (void)cache;

  Z_FreeTags(PU_LEVEL, PU_LEVSPEC);
  EXPECT_EQ(Z_BlockCount(PU_LEVEL) + Z_BlockCount(PU_LEVSPEC), 0u);
  for (int tag : {PU_STATIC, PU_SOUND, PU_MUSIC, PU_CACHE})
    EXPECT_EQ(Z_BlockCount(tag), 1u) << tag;

  Z_FreeTags(0, 7);
  for (int tag = PU_STATIC; tag <= PU_CACHE; tag++)
    EXPECT_EQ(Z_BlockCount(tag), 0u);
  EXPECT_EQ(Z_BlockCount(PU_FREE), 1u);
  // The range call has just left the PU_FREE block in place, so it is freed by hand rather than
  // left to TearDown.
  Z_Free(f);
}

TEST_F(ZoneTest, BlocksOfOneTagFreedOldestFirstAndChangeTagOrder)
{
  void *a = Z_Malloc(8, PU_LEVEL, nullptr);
  void *b = Z_Malloc(8, PU_LEVEL, nullptr);
  void *c = Z_Malloc(8, PU_LEVEL, nullptr);
  EXPECT_EQ(Z_NthBlock(PU_LEVEL, 0), a);
  EXPECT_EQ(Z_NthBlock(PU_LEVEL, 2), c);

  Z_ChangeTag(a, PU_LEVEL);  // same tag: keeps its place
  EXPECT_EQ(Z_NthBlock(PU_LEVEL, 0), a);

  void *x = Z_Malloc(8, PU_CACHE, nullptr);
  Z_ChangeTag(a, PU_CACHE);  // another tag: becomes its newest block
  EXPECT_EQ(Z_NthBlock(PU_CACHE, 0), x);
  EXPECT_EQ(Z_NthBlock(PU_CACHE, 1), a);
  EXPECT_EQ(Z_NthBlock(PU_LEVEL, 0), b);
  EXPECT_EQ(Z_BlockTag(a), PU_CACHE);
}

TEST_F(ZoneTest, ReallocCopiesTheOldRoundedSize)
{
  char *p = (char *)Z_Malloc(10, PU_STATIC, nullptr);
  // Filling 22 bytes beyond the 10 requested shows that the copy length comes from the rounded
  // size, not from the request.
  memset(p, 'x', 32);  // the rounded block is 32 bytes
  void *owner = nullptr;
  char *q = (char *)Z_Realloc(p, 40, PU_STATIC, &owner);
  EXPECT_EQ(owner, q);
  EXPECT_EQ(memcmp(q, std::string(32, 'x').data(), 32), 0);

  char *r = (char *)Z_Realloc(nullptr, 20, PU_STATIC, &owner);
  EXPECT_EQ(owner, r);
  EXPECT_EQ(Z_BlockSize(r), 32u);

  // Size zero frees the block, and the slot that still named r becomes null.
  Z_Realloc(r, 0, PU_STATIC, &owner);
  EXPECT_EQ(owner, nullptr);
}

static int fail_next;
// Fails the next fail_next calls, then hands over to malloc.
static void *FailingAlloc(size_t n)
{
  if (fail_next > 0) {
    fail_next--;
    return nullptr;
  }
  return malloc(n);
}

TEST_F(ZoneTest, FailedAllocationPurgesEveryCacheBlock)
{
  void *c1 = nullptr, *c2 = nullptr, *st = nullptr;
  Z_Malloc(100, PU_CACHE, &c1);
  Z_Malloc(100, PU_CACHE, &c2);
  Z_Malloc(100, PU_STATIC, &st);
  Z_SystemAlloc = FailingAlloc;
  // One failure is enough: the first attempt fails, the cache is purged and the retry gets memory.
  fail_next = 1;
  void *p = Z_Malloc(16, PU_STATIC, nullptr);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(c1, nullptr);  // all of them, not only enough of them
  EXPECT_EQ(c2, nullptr);
  EXPECT_NE(st, nullptr);
}

TEST_F(ZoneTest, FailureWithNothingToPurgeIsFatal)
{
  EXPECT_EXIT(
      {
        StdoutToStderr();
        void *c = nullptr;
        Z_Malloc(8, PU_CACHE, &c);
        Z_SystemAlloc = FailingAlloc;
        fail_next = 1000;
        Z_Malloc(33, PU_STATIC, nullptr);
      },
      ::testing::ExitedWithCode(255), "Z_Malloc: Failure trying to allocate 64 bytes");
}

TEST_F(ZoneTest, HugeSizesAreFatalNotWrapped)
{
  // Rounding SIZE_MAX - 5 up to a multiple of 32 would wrap to 0, and SIZE_MAX / 2 * 4 wraps to
  // SIZE_MAX - 3.
  EXPECT_EXIT(Z_Malloc(SIZE_MAX - 5, PU_STATIC, nullptr), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(Z_Calloc(SIZE_MAX / 2, 4, PU_STATIC, nullptr), ::testing::ExitedWithCode(255), "");
}

struct Node {
  void *a, *b;
  int32_t v[3];
};

TEST_F(ZoneTest, PoolsReuseLowestFreeAndReleaseEmptyPools)
{
  // With four elements to a pool, six allocations fill the first pool and put e[4] and e[5] in a
  // second.
  block_memory_alloc_s pool = {nullptr, sizeof(Node), 4, PU_LEVEL, "SecNodes"};
  Node *e[6];
  for (auto &p : e)
    p = (Node *)Z_BMalloc(&pool);
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), 2u);
  EXPECT_EQ((uintptr_t)e[1] % 8, 0u);
  EXPECT_EQ((char *)e[1] - (char *)e[0], (ptrdiff_t)sizeof(Node));
  EXPECT_EQ(iselem(pool.firstpool, sizeof(Node), e[3]), 3);
  EXPECT_EQ(iselem(pool.firstpool, sizeof(Node), e[4]), -1);

  e[2]->v[0] = 77;
  // e[0] and e[3] stay in use, so the first pool is not released and the 77 written to e[2]
  // survives.
  Z_BFree(&pool, e[2]);
  Z_BFree(&pool, e[1]);
  Node *again = (Node *)Z_BMalloc(&pool);
  EXPECT_EQ(again, e[1]);  // lowest free element of the earliest pool
  EXPECT_EQ((Node *)Z_BMalloc(&pool), e[2]);
  EXPECT_EQ(e[2]->v[0], 77);  // a reused element keeps what it held

  Z_BFree(&pool, e[4]);
  Z_BFree(&pool, e[5]);
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), 1u);  // the emptied second pool is gone
  EXPECT_EQ(pool.firstpool->nextpool, nullptr);

  for (int i = 0; i < 4; i++)
    Z_BFree(&pool, e[i]);
  EXPECT_EQ(pool.firstpool, nullptr);
  Node *fresh = (Node *)Z_BMalloc(&pool);
  EXPECT_EQ(fresh->v[0], 0);  // a new pool starts zeroed

  // The address of the pool descriptor lies in no pool, so the free is fatal and names the
  // descriptor's text.
  EXPECT_EXIT((StdoutToStderr(), Z_BFree(&pool, &pool)), ::testing::ExitedWithCode(255),
              "Z_BFree: Free not in zone SecNodes");
}

}  // namespace
