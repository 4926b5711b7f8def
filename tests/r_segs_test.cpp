// Wall segments at the edges of their arithmetic: the openings pool growing
// in the middle of a frame keeps the clip arrays of the walls already
// stored, and a viewer standing on a wall's first vertex sees it at the
// largest scale.

#include <gtest/gtest.h>

#include <string>

#include "info.h"
#include "r_main.h"
#include "r_segs.h"
#include "render_support.h"

namespace {

// MAP31: a wide hall crossed by low walls rising one behind the other, each
// a two-sided wall higher than the eye, so that each stores a silhouette's
// clip array cut from the openings pool; a monster stands behind the first,
// so that its clips come from a wall stored before the pool grew.
std::string FencesWad(void)
{
  std::string text =
      "defaults wall=STONE1 floorflat=RSRED ceilflat=RSBLUE light=200\n"
      "sector floor=0 ceil=192\n"
      "  rect 0,-1024 1024,1024\n";
  for (int i = 0; i < 8; i++) {
    int x = 96 + 96 * i;
    text += "  holerect " + std::to_string(x) + ",-960 " + std::to_string(x + 16) + ",960\n";
  }
  for (int i = 0; i < 8; i++) {
    int x = 96 + 96 * i;
    text += "sector floor=" + std::to_string(44 + 6 * i) + " ceil=192\n  rect " + std::to_string(x) +
            ",-960 " + std::to_string(x + 16) + ",960\n";
  }
  text += "thing 1 32,0\nthing 3004 150,0 angle=180\n";
  static std::string wad = RS_WriteFixtureWad({{"MAP31", text}});
  return wad;
}

void FencesScene(void)
{
  RS_StartLevel(31);
  RS_SetView(32, 0, 0);
}

TEST(Segs, OpeningsGrowingMidFrameKeepStoredClips)
{
  // At 640 wide the pool never needs more than its first 16384 entries.
  RS_SetResolution(640, 400);
  RS_LoadData({FencesWad()});
  FencesScene();
  RS_Render();
  ASSERT_EQ(maxopenings, 16384u);

  // 4096 columns: the ranges together need more, so the pool doubles while
  // the frame stores its walls, the first time only.
  RS_SetResolution(4096, 3072);
  FencesScene();
  RS_Render();
  EXPECT_GT(maxopenings, 16384u);
  EXPECT_EQ(rendered_vissprites, 1);
  size_t grown = maxopenings;
  std::string first = RS_MD5();
  RS_Render();
  EXPECT_EQ(maxopenings, grown);
  EXPECT_EQ(RS_MD5(), first);
}

TEST(Segs, ViewerOnAVertex)
{
  RS_SetResolution(640, 400);
  RS_LoadData({FencesWad()});
  RS_StartLevel(31);
  // The hall's corner vertex (0, -1024), looking along its south wall.
  RS_SetView(0, -1024, 45);
  RS_Render();
  EXPECT_EQ(R_PointToDist(0, -1024 * FRACUNIT), 0);
  EXPECT_NE(RS_Pixel(320, 200), 0u);
}

}  // namespace
