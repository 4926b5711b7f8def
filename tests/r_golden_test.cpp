// Golden images of the software view: fixed views of the sample maps, each
// checked by eye once and kept as a PNG beside this file (tests/golden/), and
// pinned by the MD5 of its visible pixels. A view must match both, with the
// second drawing thread as without it.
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
#include "golden_views.h"
#include "r_drawflush.h"
#include "render_support.h"
#include "test_support.h"

namespace {

class GoldenImage : public ::testing::TestWithParam<GoldenView> {};

TEST_P(GoldenImage, MatchesItsPictureAndMD5)
{
  const GoldenView &g = GetParam();
  RS_SetResolution(g.width, g.height);
  RS_LoadData();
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

}  // namespace
