// Golden images of the software view: fixed views of the sample maps and of
// two maps of this program's own, each checked by eye once and kept as a PNG
// beside this file (tests/golden/), and pinned by the MD5 of its visible
// pixels. A view must match both, with the second drawing thread as without
// it. The own maps' views, of what the transfer lines make of a level
// (deep water from above and from below, the skies of lines 271 and 272),
// are drawn at level 17 and must differ from the same views at level 0,
// where the lines do nothing.
//
// To accept changed pictures after checking them by eye:
//   OSTREL_UPDATE_GOLDEN=1 build/tests/r_golden_test
// rewrites the PNGs; then pin the MD5s it prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "golden_views.h"
#include "r_drawflush.h"
#include "render_support.h"
#include "test_support.h"

namespace {

// MAP31: a hall with a pool whose line 242 makes it deep water: its surface
// at -24, above its floor at -96. The control sector, a closet apart, gives
// the pool's underside its flats: the bottom green, the surface blue.
const char *const kDeepWater =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1 light=192\n"
    "sector ceil=160\n"
    "  rect 0,0 512,512\n"
    "  holerect 128,256 384,448\n"
    "sector floor=-96 ceil=160 floorflat=RSBLUE tag=1\n"
    "  rect 128,256 384,448\n"
    "sector floor=-24 ceil=160 floorflat=RSGREEN ceilflat=RSBLUE light=128\n"
    "  rect 600,0 664,64\n"
    "line 600,0 664,0 special=242 tag=1\n"
    "thing 1 256,64 angle=90\n";

// MAP32: a yard of three sectors under the sky, west to east: the level's
// sky, the sky of line 271 and that of line 272, both the texture SKY2 on
// the front of a wall of a closet apart.
const char *const kLineSkies =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=F_SKY1 light=192\n"
    "sector ceil=256\n"
    "  rect 0,0 512,1024\n"
    "sector ceil=256 tag=1\n"
    "  rect 512,0 1024,1024\n"
    "sector ceil=256 tag=2\n"
    "  rect 1024,0 1536,1024\n"
    "sector ceil=64 ceilflat=CEIL1\n"
    "  rect 1700,0 1764,64\n"
    "line 1700,0 1764,0 special=271 tag=1 front.upper=SKY2\n"
    "line 1764,64 1700,64 special=272 tag=2 front.upper=SKY2\n"
    "thing 1 256,64 angle=90\n";

void LoadData(void)
{
  static std::string wad = RS_WriteFixtureWad({{"MAP31", kDeepWater}, {"MAP32", kLineSkies}});
  RS_LoadData({wad});
}

void Draw(const GoldenView &g, int complevel)
{
  RS_SetResolution(g.width, g.height);
  LoadData();
  RS_SetCompatibilityLevel(complevel);
  RS_StartLevel(g.map);
  RS_SetView(g.x, g.y, g.angle, g.pitch);
  if (g.extra)
    g.extra();
  RS_Render();
}

class GoldenImage : public ::testing::TestWithParam<GoldenView> {};

TEST_P(GoldenImage, MatchesItsPictureAndMD5)
{
  const GoldenView &g = GetParam();
  RS_SetResolution(g.width, g.height);
  LoadData();
  RS_SetCompatibilityLevel(g.complevel);
  RS_StartLevel(g.map);
  RS_SetView(g.x, g.y, g.angle, g.pitch);
  if (g.extra)
    g.extra();
  const int fuzz = fuzzpos;  // the shadows' pattern runs on from frame to frame
  RS_Render();
  RS_ExpectGolden(g.name, g.md5);

  // The second drawing thread draws the very same frame.
  const std::string md5 = RS_MD5();
  ASSERT_TRUE(RS_SetDrawingThread(true));
  fuzzpos = fuzz;
  RS_Render();
  EXPECT_EQ(RS_MD5(), md5) << "with the drawing thread";
  RS_SetDrawingThread(false);
}

INSTANTIATE_TEST_SUITE_P(SampleMaps, GoldenImage, ::testing::ValuesIn(golden_views, golden_views + golden_view_count),
                         [](const ::testing::TestParamInfo<GoldenView> &info) { return std::string(info.param.name); });

const GoldenView transfer_views[] = {
  // The pool from the hall: its floor drawn at the surface.
  {"deepwater_above", 31, 640, 400, 256, 180, 90, 35, nullptr, "fddeb1eaa7454b9fe08fd5edef657d1d", best_compatibility},
  // From the pool's floor: the surface is its ceiling, and its walls close
  // it off from the hall above.
  {"deepwater_below", 31, 640, 400, 256, 300, 90, 0, nullptr, "c86ab832c6e8324e81b30d2b07a25c49", best_compatibility},
  // From the 271 sky's sector, the level's sky to the left, 272's to the
  // right.
  {"linesky_271", 32, 640, 400, 768, 200, 90, -30, nullptr, "95c53c34712339f05fc97d57d59ce3b0", best_compatibility},
  // From the 272 sky's sector, 271's to the left.
  {"linesky_272", 32, 640, 400, 1280, 200, 90, -30, nullptr, "d1a32687c0ab3541c1313b4e146b0872", best_compatibility},
};

INSTANTIATE_TEST_SUITE_P(TransferMaps, GoldenImage, ::testing::ValuesIn(transfer_views),
                         [](const ::testing::TestParamInfo<GoldenView> &info) { return std::string(info.param.name); });

// At level 0 the transfer lines do nothing: each view shows the plain map.
TEST(TransferMaps, TheViewsAtLevel0ShowThePlainMaps)
{
  for (const GoldenView &g : transfer_views) {
    Draw(g, g.complevel);
    const std::string transferred = RS_MD5();
    Draw(g, vorn_12_compatibility);
    EXPECT_NE(RS_MD5(), transferred) << g.name;
  }
}

}  // namespace
