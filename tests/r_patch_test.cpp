// The picture cache: crafted pictures (solid, with holes, tall, cut, an empty
// first column, damaged) and composite textures (overlapping pictures,
// negative origins) convert to the posts, slopes and pixels they should;
// locks keep a conversion, purges rebuild it; column lookups.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "picture_lumps.h"
#include "r_data.h"
#include "r_patch.h"
#include "test_support.h"
#include "v_video.h"
#include "video_data.h"
#include "w_wad.h"
#include "z_zone.h"

namespace {

std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;

void AddPictures(ww_wad_t *wad)
{
  for (const auto &p : pictures)
    WW_AddLump(wad, p.first, p.second);
}

struct PatchTest : ::testing::Test {
  void TearDown() override
  {
    R_FlushAllPatches();
    textures = nullptr;
    numtextures = 0;
    W_ReleaseAllWads();
    pictures.clear();
  }

  void Load()
  {
    LoadVideoData(nullptr, TestPlaypal(), AddPictures);
    R_InitPatches();
  }

  const rpatch_t *Cache(const char *name)
  {
    int lump = W_CheckNumForName(name, ns_global);
    EXPECT_GE(lump, 0) << name;
    return R_CachePatchNum(lump);
  }

  // Posts of a column as (topdelta, length, slope) triples.
  static std::vector<std::vector<int>> Posts(const rpatch_t *p, int x)
  {
    std::vector<std::vector<int>> out;
    const rcolumn_t *c = &p->columns[x];
    for (int i = 0; i < c->numPosts; i++)
      out.push_back({c->posts[i].topdelta, c->posts[i].length, (int)c->posts[i].slope});
    return out;
  }

  static std::vector<int> Pixels(const rpatch_t *p, int x)
  {
    return std::vector<int>(p->columns[x].pixels, p->columns[x].pixels + p->height);
  }
};

using Triples = std::vector<std::vector<int>>;

TEST_F(PatchTest, ASolidPictureTilesAndKeepsItsLayout)
{
  pictures = {{"SOLID", SolidPicture(3, 4, 10, -2, 7)}};
  Load();
  const rpatch_t *p = Cache("SOLID");
  EXPECT_EQ(p->width, 3);
  EXPECT_EQ(p->height, 4);
  EXPECT_EQ(p->leftoffset, -2);
  EXPECT_EQ(p->topoffset, 7);
  EXPECT_EQ(p->widthmask, 0u);
  EXPECT_EQ(p->flags, 0u);
  for (int x = 0; x < 3; x++) {
    EXPECT_EQ(Posts(p, x), (Triples{{0, 4, 0}}));
    EXPECT_EQ(Pixels(p, x), std::vector<int>(4, 10 + x));
    EXPECT_EQ(p->columns[x].pixels, p->pixels + x * 4);
  }
  // One block: pixels, then the columns, then the posts.
  EXPECT_EQ(p->pixels, p->data);
  EXPECT_GE((byte *)p->columns, p->pixels + 3 * 4 + 1);
  EXPECT_EQ((byte *)p->posts, (byte *)(p->columns + 3));
  EXPECT_EQ(p->columns[2].posts, p->posts + 2);
  R_UnlockPatchNum(W_CheckNumForName("SOLID", ns_global));
}

TEST_F(PatchTest, EdgeSlopesLeanTowardTheLongerNeighbour)
{
  // A staircase down to the right, the mirrored one, and a column whose run
  // starts below its left neighbour's and above its right one's.
  pictures = {
      {"STAIRDN", PictureLump(3, 6, 0, 0, {{PostRun(0, 2, 1)}, {PostRun(0, 4, 2)}, {PostRun(0, 6, 3)}})},
      {"STAIRUP", PictureLump(3, 6, 0, 0, {{PostRun(0, 6, 1)}, {PostRun(0, 4, 2)}, {PostRun(0, 2, 3)}})},
      {"STEPTOP", PictureLump(3, 6, 0, 0, {{PostRun(0, 6, 1)}, {PostRun(2, 4, 2)}, {PostRun(4, 2, 3)}})},
      // The row just below a run still counts as solid.
      {"TOUCH", PictureLump(3, 6, 0, 0, {{PostRun(0, 4, 1)}, {PostRun(0, 4, 2)}, {PostRun(0, 6, 3)}})},
  };
  Load();
  const rpatch_t *down = Cache("STAIRDN");
  EXPECT_EQ(down->flags & PATCH_ISNOTTILEABLE, 0u);
  EXPECT_EQ(Posts(down, 1), (Triples{{0, 4, RDRAW_EDGESLOPE_BOT_UP}}));
  EXPECT_EQ(Posts(down, 0), (Triples{{0, 2, 0}}));  // wrapped: its left neighbour is column 2
  const rpatch_t *up = Cache("STAIRUP");
  EXPECT_EQ(Posts(up, 1), (Triples{{0, 4, RDRAW_EDGESLOPE_BOT_DOWN}}));
  const rpatch_t *step = Cache("STEPTOP");
  EXPECT_NE(step->flags & PATCH_ISNOTTILEABLE, 0u);  // differing first rows, two corners
  EXPECT_EQ(Posts(step, 1), (Triples{{2, 4, RDRAW_EDGESLOPE_TOP_DOWN}}));
  const rpatch_t *touch = Cache("TOUCH");
  EXPECT_EQ(Posts(touch, 1), (Triples{{0, 4, 0}}));
  for (const char *n : {"STAIRDN", "STAIRUP", "STEPTOP", "TOUCH"})
    R_UnlockPatchNum(W_CheckNumForName(n, ns_global));
}

TEST_F(PatchTest, HolesAreFilledFromTheLeftOrFromAbove)
{
  // Column 1 has a gap at rows 2..3; column 0 is empty; column 2 starts low.
  pictures = {{"HOLES", PictureLump(3, 6, 0, 0,
                                    {{},
                                     {PostRun(0, 2, 20), PostRun(4, 2, 21)},
                                     {{3, {30, 31, 32}}}})}};
  Load();
  const rpatch_t *p = Cache("HOLES");
  EXPECT_NE(p->flags & PATCH_HASHOLES, 0u);
  EXPECT_NE(p->flags & PATCH_ISNOTTILEABLE, 0u);
  EXPECT_EQ(Pixels(p, 0), std::vector<int>(6, 255));  // a wholly empty first column
  // Rows 2 and 3: the left column has no colour, so the pixel above.
  EXPECT_EQ(Pixels(p, 1), (std::vector<int>{20, 20, 20, 20, 21, 21}));
  // Row 0 takes the first colour below; rows 1 and 2 the left column's.
  EXPECT_EQ(Pixels(p, 2), (std::vector<int>{30, 20, 20, 30, 31, 32}));
  EXPECT_EQ(Posts(p, 0), Triples{});
  EXPECT_EQ(Posts(p, 1).size(), 2u);
  R_UnlockPatchNum(W_CheckNumForName("HOLES", ns_global));
}

TEST_F(PatchTest, TallPicturesPlaceLaterPostsFromThePreviousOne)
{
  pictures = {{"TALL", PictureLump(1, 260, 0, 0, {{PostRun(100, 3, 1), PostRun(50, 4, 2), PostRun(200, 5, 3)}})},
              {"CUT", PictureLump(2, 4, 0, 0, {{PostRun(2, 5, 1), PostRun(5, 2, 2), PostRun(1, 1, 3)}, {PostRun(0, 4, 4)}})}};
  Load();
  const rpatch_t *tall = Cache("TALL");
  ASSERT_EQ(tall->columns[0].numPosts, 3);
  EXPECT_EQ(tall->columns[0].posts[0].topdelta, 100);
  EXPECT_EQ(tall->columns[0].posts[1].topdelta, 150);  // 50 is not below 100
  EXPECT_EQ(tall->columns[0].posts[2].topdelta, 200);
  EXPECT_EQ(tall->columns[0].pixels[151], 2);

  // Cut at the height; a post starting at or below it keeps a zeroed record.
  const rpatch_t *cut = Cache("CUT");
  EXPECT_EQ(Posts(cut, 0)[0][0], 2);
  EXPECT_EQ(Posts(cut, 0)[0][1], 2);
  EXPECT_EQ(Posts(cut, 0)[1], (std::vector<int>{0, 0, 0}));
  // The third post: 1 is not below 5, so it lies at 6, past the height too.
  EXPECT_EQ(Posts(cut, 0)[2], (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Pixels(cut, 0), (std::vector<int>{1, 1, 1, 1}));  // row 0 from below, row 1 from above
  R_UnlockPatchNum(W_CheckNumForName("TALL", ns_global));
  R_UnlockPatchNum(W_CheckNumForName("CUT", ns_global));
}

TEST_F(PatchTest, DamagedPicturesAreFatal)
{
  std::vector<uint8_t> good = SolidPicture(2, 3, 5);
  std::vector<uint8_t> header12(good.begin(), good.begin() + 12);
  std::vector<uint8_t> intoheader = good;
  intoheader[8] = 4;  // column 0 at byte 4, inside the header
  std::vector<uint8_t> pastend = good;
  pastend[12] = (uint8_t)good.size();
  std::vector<uint8_t> unterminated = good;
  unterminated.pop_back();  // column 1 loses its 255
  std::vector<uint8_t> longpost = PictureLump(1, 3, 0, 0, {{PostRun(0, 3, 7)}});
  longpost[9 + 4] = 200;  // the post claims 200 pixels
  pictures = {{"HDR12", header12}, {"INHDR", intoheader}, {"PASTEND", pastend},
              {"NOEND", unterminated}, {"LONGPOST", longpost}};
  Load();
  for (const auto &p : pictures) {
    std::string name = p.first;
    EXPECT_EXIT((StdoutToStderr(), Cache(name.c_str())), testing::ExitedWithCode(255),
                "createPatch: Unknown patch format " + name + "\\.")
        << name;
  }
  EXPECT_EXIT((StdoutToStderr(), R_CachePatchNum(-1)), testing::ExitedWithCode(255),
              "R_CachePatchNum: lump number -1 out of range");
  EXPECT_EXIT((StdoutToStderr(), R_CachePatchNum(numlumps)), testing::ExitedWithCode(255),
              "out of range");
}

TEST_F(PatchTest, LocksKeepAConversionAndPurgesRebuildIt)
{
  EXPECT_EXIT((StdoutToStderr(), R_CachePatchNum(0)), testing::ExitedWithCode(255),
              "R_CachePatchNum: Patches not initialized");
  pictures = {{"SOLID", SolidPicture(2, 2, 40)}};
  Load();
  int lump = W_CheckNumForName("SOLID", ns_global);
  const rpatch_t *p = R_CachePatchNum(lump);
  R_CachePatchNum(lump);
  EXPECT_EQ(p->locks, 2u);
  EXPECT_EQ(Z_BlockTag(p->data), PU_STATIC);
  Z_FreeTags(PU_CACHE, PU_CACHE);
  ASSERT_NE(p->data, nullptr);  // locked: never purged
  EXPECT_EXIT((StdoutToStderr(), R_FlushAllPatches()), testing::ExitedWithCode(255),
              "R_FlushAllPatches: patch number " + std::to_string(lump) + " still locked");

  R_UnlockPatchNum(lump);
  EXPECT_EQ(Z_BlockTag(p->data), PU_STATIC);
  R_UnlockPatchNum(lump);
  EXPECT_EQ(p->locks, 0u);
  EXPECT_EQ(Z_BlockTag(p->data), PU_CACHE);
  R_UnlockPatchNum(lump);  // one too many: no effect
  EXPECT_EQ(p->locks, 0u);

  Z_FreeTags(PU_CACHE, PU_CACHE);
  EXPECT_EQ(p->data, nullptr);  // purged: the entry is empty
  EXPECT_EQ(R_NumPatchWidth(lump), 2);  // and converted again on use
  EXPECT_EQ(Pixels(p, 1), (std::vector<int>{41, 41}));
  EXPECT_EQ(p->locks, 0u);
}

// The zone purges its cache only when the system allocator fails, which on
// this platform never happens: a file of huge pictures would grow the cache
// until the memory ran out. Past the bound, unlocked conversions are purged
// before a new one is made; locked ones stay.
TEST_F(PatchTest, TheCacheIsPurgedBeforeItPassesItsBound)
{
  for (int i = 0; i < 8; i++)
    pictures.push_back({"BIG" + std::to_string(i), SolidPicture(200, 200, (uint8_t)(10 + i))});
  Load();
  size_t saved = patch_cache_limit;
  patch_cache_limit = 150000;  // about three of the 40000-pixel pictures
  int kept = W_CheckNumForName("BIG0", ns_global);
  const rpatch_t *locked = R_CachePatchNum(kept);
  for (int round = 0; round < 3; round++)
    for (int i = 1; i < 8; i++) {
      EXPECT_EQ(R_NumPatchWidth(W_CheckNumForName(("BIG" + std::to_string(i)).c_str(), ns_global)), 200);
      EXPECT_LE(Z_TagBytes(PU_CACHE), patch_cache_limit);
    }
  ASSERT_NE(locked->data, nullptr);
  EXPECT_EQ(Pixels(locked, 3)[0], 13);
  R_UnlockPatchNum(kept);
  patch_cache_limit = saved;
}

TEST_F(PatchTest, TheOpenGLModeNarrowsTheSliderPiece)
{
  pictures = {{"M_THERMM", SolidPicture(9, 2, 1)}, {"M_THERMX", SolidPicture(9, 2, 1)}};
  Load();
  V_InitMode(VID_MODEGL);
  EXPECT_EQ(R_NumPatchWidth(W_CheckNumForName("M_THERMM", ns_global)), 8);
  EXPECT_EQ(R_NumPatchWidth(W_CheckNumForName("M_THERMX", ns_global)), 9);
  R_FlushAllPatches();
  R_InitPatches();
  V_InitMode(VID_MODE32);
  EXPECT_EQ(R_NumPatchWidth(W_CheckNumForName("M_THERMM", ns_global)), 9);
}

TEST_F(PatchTest, ColumnLookupsWrapOrClampByTileability)
{
  pictures = {{"SOLID", SolidPicture(3, 2, 10)},
              {"HOLEY", PictureLump(3, 4, 0, 0, {{PostRun(0, 1, 1)}, {PostRun(0, 1, 2), PostRun(2, 1, 2)}, {PostRun(3, 1, 3)}})}};
  Load();
  const rpatch_t *solid = Cache("SOLID"), *holey = Cache("HOLEY");
  ASSERT_EQ(solid->flags & PATCH_ISNOTTILEABLE, 0u);
  ASSERT_NE(holey->flags & PATCH_ISNOTTILEABLE, 0u);
  EXPECT_EQ(R_GetPatchColumn(solid, -1), &solid->columns[2]);
  EXPECT_EQ(R_GetPatchColumn(solid, 4), &solid->columns[1]);
  EXPECT_EQ(R_GetPatchColumnWrapped(solid, -7), &solid->columns[2]);
  EXPECT_EQ(R_GetPatchColumn(holey, -1), &holey->columns[0]);
  EXPECT_EQ(R_GetPatchColumn(holey, 9), &holey->columns[2]);
  EXPECT_EQ(R_GetPatchColumnClamped(solid, 3), &solid->columns[2]);
  R_UnlockPatchNum(W_CheckNumForName("SOLID", ns_global));
  R_UnlockPatchNum(W_CheckNumForName("HOLEY", ns_global));
}

//
// Composite textures
//

struct CompositeTest : PatchTest {
  std::vector<texture_t> store;
  std::vector<texture_t *> table;
  std::vector<std::vector<texpatch_t>> lists;

  // Textures by (name, width, height, pictures with origins).
  void Define(const std::vector<std::tuple<std::string, int, int, std::vector<std::tuple<std::string, int, int>>>> &defs)
  {
    Load();
    store.resize(defs.size());
    lists.resize(defs.size());
    for (size_t i = 0; i < defs.size(); i++) {
      texture_t &t = store[i];
      t = texture_t{};
      std::string name = std::get<0>(defs[i]);
      memcpy(t.name, name.c_str(), std::min<size_t>(name.size() + 1, 8));
      t.width = std::get<1>(defs[i]);
      t.height = std::get<2>(defs[i]);
      int m = 1;
      while (m * 2 <= t.width)
        m *= 2;
      t.widthmask = m - 1;
      for (const auto &pic : std::get<3>(defs[i]))
        lists[i].push_back({std::get<1>(pic), std::get<2>(pic), W_CheckNumForName(std::get<0>(pic).c_str(), ns_global)});
      t.patchcount = (short)lists[i].size();
      t.patches = lists[i].data();
      table.push_back(&t);
    }
    textures = table.data();
    numtextures = (int)table.size();
    R_InitPatches();
  }
};

TEST_F(CompositeTest, OverlappingPicturesWithANegativeOriginMergeTheirRuns)
{
  pictures = {{"PA", SolidPicture(2, 4, 10)}, {"PB", SolidPicture(3, 4, 20)}};
  // PB's second column has two colours so that the shortened run shows.
  pictures[1].second = PictureLump(3, 4, 0, 0, {{{0, {20, 21, 22, 23}}}, {PostRun(0, 4, 24)}, {PostRun(0, 4, 25)}});
  Define({{"WALL", 4, 8, {{"PA", 0, 0}, {"PB", 1, -2}}}});
  const rpatch_t *t = R_CacheTextureCompositePatchNum(0);
  EXPECT_EQ(t->width, 4);
  EXPECT_EQ(t->height, 8);
  EXPECT_EQ(t->widthmask, 3u);
  EXPECT_EQ(t->leftoffset, 0);
  EXPECT_EQ(Z_BlockTag(t->data), PU_STATIC);

  // Column 0: PA alone.
  EXPECT_EQ(Posts(t, 0), (Triples{{0, 4, 0}}));
  // Column 1: PA drawn first, then PB reaching above the top: shortened by
  // its origin to 2 rows and kept at its own row 0; the runs merge.
  ASSERT_EQ(t->columns[1].numPosts, 1);
  EXPECT_EQ(t->columns[1].posts[0].topdelta, 0);
  EXPECT_EQ(t->columns[1].posts[0].length, 4);
  EXPECT_EQ(Pixels(t, 1), (std::vector<int>{20, 21, 11, 11, 10, 10, 10, 10}));
  // Columns 2 and 3: PB alone, its y origin not used.
  EXPECT_EQ(Posts(t, 2)[0][0], 0);
  EXPECT_EQ(Posts(t, 2)[0][1], 4);
  EXPECT_EQ(Pixels(t, 2), (std::vector<int>{24, 24, 24, 24, 10, 10, 10, 10}));
  EXPECT_NE(t->flags & PATCH_HASHOLES, 0u);
  EXPECT_EQ(R_GetTextureColumn(t, 5), t->columns[1].pixels);
  EXPECT_EQ(R_GetTextureColumn(t, -1), t->columns[3].pixels);
  R_UnlockTextureCompositePatchNum(0);
  EXPECT_EQ(Z_BlockTag(t->data), PU_CACHE);
}

// A wall texture tiles by the largest power of two within its width: of one
// 96 wide, columns 64 to 95 are never drawn, and a negative column is first
// brought into the width.
TEST_F(CompositeTest, WallColumnsAreMaskedNotWrappedByTheWidth)
{
  pictures = {{"P96", SolidPicture(96, 2, 0)}};
  Define({{"WALL96", 96, 2, {{"P96", 0, 0}}}});
  const rpatch_t *t = R_CacheTextureCompositePatchNum(0);
  ASSERT_EQ(t->widthmask, 63u);
  const struct {
    int x, column;
  } cases[] = {{0, 0}, {63, 63}, {64, 0}, {95, 31}, {96, 32}, {100, 36}, {-1, 31}, {-96, 0}, {-97, 31}, {-200, 24}};
  for (auto c : cases)
    EXPECT_EQ(R_GetTextureColumn(t, c.x), t->columns[c.column].pixels) << c.x;
  R_UnlockTextureCompositePatchNum(0);
}

TEST_F(CompositeTest, RunsAreCutAtTheTextureAndPicturesLeftOfItSkipped)
{
  pictures = {{"PA", PictureLump(3, 12, 0, 0, {{PostRun(0, 2, 1)}, {PostRun(0, 2, 2), PostRun(10, 2, 3)}, {PostRun(5, 6, 4)}})},
              {"PB", SolidPicture(2, 3, 50)}};
  Define({{"CUTS", 2, 8, {{"PA", -1, 0}}}, {"TWO", 2, 8, {{"PB", 0, 3}, {"PB", 0, 6}}}});
  const rpatch_t *cuts = R_CacheTextureCompositePatchNum(0);
  // PA's column 0 lies left of the texture; column 1 becomes texture column 0.
  EXPECT_EQ(Posts(cuts, 0), (Triples{{0, 2, (int)Posts(cuts, 0)[0][2]}, {10, 0, (int)Posts(cuts, 0)[1][2]}}));
  EXPECT_EQ(Posts(cuts, 1)[0][0], 5);
  EXPECT_EQ(Posts(cuts, 1)[0][1], 3);  // 5 + 6 cut at 8

  // Two copies of PB one over the other: 3..5 and 6..7 (cut at the height)
  // touch and merge.
  const rpatch_t *two = R_CacheTextureCompositePatchNum(1);
  ASSERT_EQ(two->columns[0].numPosts, 1);
  EXPECT_EQ(two->columns[0].posts[0].topdelta, 3);
  EXPECT_EQ(two->columns[0].posts[0].length, 5);
  EXPECT_EQ(Pixels(two, 1)[7], 51);
  R_UnlockTextureCompositePatchNum(0);
  R_UnlockTextureCompositePatchNum(1);
}

TEST_F(CompositeTest, AMissingPictureIsFatal)
{
  pictures = {{"NOTAPIC", std::vector<uint8_t>(20, 0)}};
  Define({{"BADWALL", 8, 8, {{"NOTAPIC", 0, 0}}}});
  EXPECT_EXIT((StdoutToStderr(), R_CacheTextureCompositePatchNum(0)), testing::ExitedWithCode(255),
              "createTextureCompositePatch: Unknown patch format NOTAPIC in texture BADWALL\\.");
  EXPECT_EXIT((StdoutToStderr(), R_CacheTextureCompositePatchNum(1)), testing::ExitedWithCode(255),
              "R_CacheTextureCompositePatchNum: texture number 1 out of range");
}

}  // namespace
