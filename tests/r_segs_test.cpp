// Wall segments at the edges of their arithmetic: the openings pool growing
// in the middle of a frame keeps the clip arrays of the walls already
// stored, a viewer standing on a wall's first vertex sees it at the
// largest scale, and a texture whose width is not a power of two tiles by
// the power of two within it.

#include <gtest/gtest.h>

#include <string>

#include "info.h"
#include "level_support.h"
#include "picture_lumps.h"
#include "r_main.h"
#include "r_segs.h"
#include "render_support.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

// MAP31: a wide hall crossed by low walls rising one behind the other, each
// a two-sided wall higher than the eye, so that each stores a silhouette's
// clip array cut from the openings pool; a monster stands behind the first,
// so that its clips come from a wall stored before the pool grew.
std::string FencesMap(void)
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
  return text;
}

// The fixture of this program, with the fences as MAP31 and, as MAP30, a
// long room whose north wall carries "WIDE96", a texture 96 wide of one
// picture: green in its first 8 columns, blue up to the 64th, red in the
// 32 beyond. The sample's picture names come first in the
// fixture's own PNAMES, so that its TEXTURE2 adds to the sample's textures.
std::string SegsWad(void)
{
  static std::string wad;
  if (!wad.empty())
    return wad;
  ww_wad_t sample;
  std::string err;
  EXPECT_TRUE(WW_ReadFile(SampleWadPath(), &sample, &err)) << err;
  int n;
  std::vector<uint8_t> pnames = PNamesWith(sample.lumps[(size_t)WW_FindLump(&sample, "PNAMES")].data, {"RSW96"}, &n);

  std::vector<TestColumn> columns;
  for (int x = 0; x < 96; x++) {
    int colour = x >= 64 ? RS_RED : x < 8 ? RS_GREEN : RS_BLUE;
    columns.push_back({PostRun(0, 128, (uint8_t)RS_FlatColourIndex(colour))});
  }
  std::vector<ww_lump_t> extra = {
      {"RSW96", PictureLump(96, 128, 0, 0, columns)},
      {"PNAMES", pnames},
      {"TEXTURE2", WW_TextureLump({{"WIDE96", 96, 128, {{0, 0, n}}}})},
  };
  const char *text =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1 light=255\n"
      "sector floor=0 ceil=128\n"
      "  rect 0,0 768,256\n"
      "line 768,256 0,256 front.mid=WIDE96\n"
      "thing 1 384,32 angle=90\n";
  wad = RS_WriteFixtureWad({{"MAP30", text}, {"MAP31", FencesMap()}}, extra);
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
  RS_LoadData({SegsWad()});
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
  RS_LoadData({SegsWad()});
  RS_StartLevel(31);
  // The hall's corner vertex (0, -1024), looking along its south wall.
  RS_SetView(0, -1024, 45);
  RS_Render();
  EXPECT_EQ(R_PointToDist(0, -1024 * FRACUNIT), 0);
  EXPECT_NE(RS_Pixel(320, 200), 0u);
}

// Head-on, the wall shows its first 64 columns again and again; the red
// columns past them never come up.
TEST(Segs, ATextureTilesByThePowerOfTwoWithinItsWidth)
{
  RS_SetResolution(640, 400);
  RS_LoadData({SegsWad()});
  RS_StartLevel(30);
  RS_SetView(384, 32, 90);
  RS_Render();
  const uint32_t red = RS_FlatColourPixel(RS_RED);
  int green = 0;
  for (int x = 0; x < RS_Width(); x++) {
    ASSERT_NE(RS_Pixel(x, 200), red) << x;
    green += RS_Pixel(x, 200) == RS_FlatColourPixel(RS_GREEN);
  }
  EXPECT_GT(green, 0);
  RS_ExpectGolden("texture_width96", "f52cbbcdd4d546e3cb54fa5cfc940a39");
}

}  // namespace
