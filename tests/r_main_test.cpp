// The shared geometry (angles from the arctangent table, the side of a
// partition, the subsector of a point) and the software view: view size and
// projection, computed checks of whole frames (a head-on wall's rows, a
// mirror-symmetric room, repeatable frames, every resolution), and the frame
// set-up's guards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "d_player.h"
#include "g_state.h"
#include "i_video.h"
#include "r_main.h"
#include "render_support.h"
#include "wad_fixtures.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_patch.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "w_wad.h"
#include "vtypes.h"
#include "tables.h"
#include "v_video.h"

namespace {

struct GeometryTest : ::testing::Test {
  static void SetUpTestSuite() { LoadEngineTables(); }
};

TEST_F(GeometryTest, PointToAngleByOctant)
{
  const fixed_t far = 1000 << 16;
  EXPECT_EQ(R_PointToAngle2(5, 5, 5, 5), 0u);
  EXPECT_EQ(R_PointToAngle2(0, 0, far, 0), 0u);
  EXPECT_EQ(R_PointToAngle2(0, 0, 0, far), 0x3FFFFFFFu);
  EXPECT_EQ(R_PointToAngle2(0, 0, -far, 0), 0x7FFFFFFFu);
  EXPECT_EQ(R_PointToAngle2(0, 0, 0, -far), 0xC0000000u);
  // Nearer than 512 units (of 1/65536) the slope saturates at 45 degrees.
  EXPECT_EQ(R_PointToAngle2(0, 0, 0, 300), ANG90 - 1 - tantoangle[SLOPERANGE]);

  // Every octant within the table's step of the true angle.
  const double step = 4294967296.0 / 8 / SLOPERANGE * 2;
  for (int deg = 1; deg < 360; deg += 7) {
    double a = deg * M_PI / 180;
    fixed_t x = (fixed_t)lround(cos(a) * far), y = (fixed_t)lround(sin(a) * far);
    double want = deg / 360.0 * 4294967296.0;
    double got = R_PointToAngle2(0, 0, x, y);
    EXPECT_NEAR(got, want, step) << deg;
  }
  // The difference of two coordinates wraps like 32-bit numbers: from far
  // east to far west is two units east.
  EXPECT_EQ(R_PointToAngle2(0x7FFF0000, 0, -0x7FFF0000, 0), 0u);
}

TEST_F(GeometryTest, PointOnSideOfAPartition)
{
  node_t vertical = {0, 0, 0, 10 << 16, {}, {}};
  EXPECT_EQ(R_PointOnSide(1 << 16, 5 << 16, &vertical), 0);   // east of a line going north: front
  EXPECT_EQ(R_PointOnSide(-1 << 16, 5 << 16, &vertical), 1);
  EXPECT_EQ(R_PointOnSide(0, 5 << 16, &vertical), 1);         // on the line: the lower side rule
  node_t horizontal = {0, 0, 10 << 16, 0, {}, {}};
  EXPECT_EQ(R_PointOnSide(5 << 16, 1 << 16, &horizontal), 1);
  EXPECT_EQ(R_PointOnSide(5 << 16, -1 << 16, &horizontal), 0);
  node_t diagonal = {0, 0, 10 << 16, 10 << 16, {}, {}};
  EXPECT_EQ(R_PointOnSide(5 << 16, 0, &diagonal), 0);
  EXPECT_EQ(R_PointOnSide(0, 5 << 16, &diagonal), 1);
  EXPECT_EQ(R_PointOnSide(3 << 16, 3 << 16, &diagonal), 1);  // on it
  EXPECT_EQ(R_PointOnSide(-5 << 16, 1 << 16, &diagonal), 1);  // signs decide alone
}



// MAP31: a room 512 by 512 centred on y = 0, floor 0, ceiling 128, full
// light, with the player start at (128, 0) facing east. The floor is red,
// the ceiling blue and the walls the sample's stone, so that a pixel tells
// which it shows.
const char *const kRoom =
    "sector floor=0 ceil=128 floorflat=RSRED ceilflat=RSBLUE wall=STONE1 light=255\n"
    "  rect 0,-256 512,256\n"
    "thing 1 128,0\n";

// MAP32: the same room with its east wall left without a texture, so that
// the view's background shows through it.
const char *const kHoleRoom =
    "sector floor=0 ceil=128 floorflat=RSRED ceilflat=RSBLUE wall=STONE1 light=255\n"
    "  rect 0,-256 512,256\n"
    "line 512,256 512,-256 front.mid=-\n"
    "thing 1 128,0\n";

std::string FixtureWad(void)
{
  static std::string path = RS_WriteFixtureWad({{"MAP31", kRoom}, {"MAP32", kHoleRoom}});
  return path;
}

enum Surface { FLOOR, CEILING, WALL };

Surface SurfaceAt(int x, int y)
{
  uint32_t p = RS_Pixel(x, y);
  if (p == RS_FlatColourPixel(RS_RED))
    return FLOOR;
  if (p == RS_FlatColourPixel(RS_BLUE))
    return CEILING;
  return WALL;
}

class View : public ::testing::Test {
protected:
  void SetUp() override
  {
    RS_SetResolution(640, 480);
    RS_LoadData({FixtureWad()});
    RS_StartLevel(31);
  }
};

TEST_F(View, SizeByScreenBlocks)
{
  struct Case {
    int blocks, viewwidth, viewheight;
  } cases[] = {
    {11, 640, 480},
    {10, 640, 480 - 64},                      // above the status bar
    {9, 576, ((480 - 64) * 9 / 10) & ~7},     // a multiple of 8: 368
    {3, 192, ((480 - 64) * 3 / 10) & ~7},
  };
  for (const Case &c : cases) {
    R_SetViewSize(c.blocks);
    R_ExecuteSetViewSize();
    EXPECT_EQ(viewwidth, c.viewwidth) << c.blocks;
    EXPECT_EQ(viewheight, c.viewheight) << c.blocks;
    EXPECT_EQ(centery, c.viewheight / 2) << c.blocks;
  }
  R_SetViewSize(11);
  R_ExecuteSetViewSize();
}

TEST_F(View, FieldOfViewWidensWithTheScreen)
{
  struct Case {
    int width, height, fov;
  } cases[] = {
    {640, 480, 2048},   // 4:3: a quarter turn
    {1280, 1024, 2048}, // narrower than 4:3: the height is corrected instead
    {1920, 1080, 2418}, // 16:9: 2 atan(4/3)
    {8192, 1080, 3640}, // capped
  };
  for (const Case &c : cases) {
    RS_SetResolution(c.width, c.height);
    EXPECT_EQ(FieldOfView, c.fov) << c.width << "x" << c.height;
    EXPECT_EQ(clipangle, xtoviewangle[0]);
  }
  RS_SetResolution(640, 480);
}

// Straight ahead of the viewer, 384 units from the east wall, the wall's
// rows are those of the projection: centery - (height - viewz) * scale, with
// projectiony 384 at 640x480, so the scale is exactly 1.
TEST_F(View, HeadOnWallRowsFollowTheProjection)
{
  RS_RemoveThings();
  RS_SetView(128, 0, 0, 0, 41);
  RS_Render();
  ASSERT_EQ(projectiony, 384 << FRACBITS);
  ASSERT_EQ(xtoviewangle[320], 0u);

  const int top = 240 - (128 - 41), bottom = 240 + 41;  // 153 and 281
  for (int y = 0; y < 480; y++) {
    Surface expect = y < top ? CEILING : y <= bottom ? WALL : FLOOR;
    ASSERT_EQ(SurfaceAt(320, y), expect) << "row " << y;
  }
}

// From the room's axis, column 320 + k sees what 320 - k sees mirrored: the
// same rows of ceiling, wall and floor, but for the rounding of the wall
// edges, stepped from each wall's first column, which may move an edge by
// one row.
TEST_F(View, SymmetricRoomRendersMirrorSymmetric)
{
  RS_RemoveThings();
  RS_SetView(128, 0, 0, 0, 41);
  RS_Render();
  // The first and last wall row of a column, each column holding ceiling,
  // wall and floor in that order.
  auto edges = [](int x, int *top, int *bottom) {
    int y = 0;
    while (y < 480 && SurfaceAt(x, y) == CEILING)
      y++;
    *top = y;
    while (y < 480 && SurfaceAt(x, y) == WALL)
      y++;
    *bottom = y - 1;
    while (y < 480 && SurfaceAt(x, y) == FLOOR)
      y++;
    return y == 480;
  };
  int moved = 0;
  for (int k = 1; k < 320; k++) {
    int t1, b1, t2, b2;
    ASSERT_TRUE(edges(320 + k, &t1, &b1)) << 320 + k;
    ASSERT_TRUE(edges(320 - k, &t2, &b2)) << 320 - k;
    ASSERT_LE(abs(t1 - t2), 1) << "columns 320+-" << k;
    ASSERT_LE(abs(b1 - b2), 1) << "columns 320+-" << k;
    moved += (t1 != t2) + (b1 != b2);
  }
  EXPECT_LT(moved, 100);
}

TEST_F(View, SameFrameTwiceIsIdentical)
{
  RS_SetView(300, 100, 135, 10);
  RS_Render();
  std::string first = RS_MD5();
  RS_Render();
  EXPECT_EQ(RS_MD5(), first);

  // The masked pass's column lists change how wall ranges are found, not
  // what is drawn.
  try_to_reduce_cpu_cache_misses = !try_to_reduce_cpu_cache_misses;
  RS_Render();
  EXPECT_EQ(RS_MD5(), first);
  try_to_reduce_cpu_cache_misses = !try_to_reduce_cpu_cache_misses;
}

// Every resolution from 320x200 to 8192x8192 draws the whole view: no pixel
// of the closed room is left black.
TEST_F(View, EveryResolutionFillsTheView)
{
  const int sizes[][2] = {{320, 200}, {321, 201}, {1920, 1080}, {2560, 1440}, {8192, 1080}, {8192, 8192}};
  for (const auto &s : sizes) {
    RS_SetResolution(s[0], s[1]);
    RS_SetView(128, 0, 0, 0);
    RS_Render();
    int black = 0;
    for (int y = 0; y < s[1]; y += 7)
      for (int x = 0; x < s[0]; x += 7)
        black += RS_Pixel(x, y) == 0;
    EXPECT_EQ(black, 0) << s[0] << "x" << s[1];
    EXPECT_EQ(SurfaceAt(s[0] / 2, 0), CEILING);
    EXPECT_EQ(SurfaceAt(s[0] / 2, s[1] - 1), FLOOR);
  }
  RS_SetResolution(640, 480);
}

// A pitch beyond straight down or up (a savegame or a peer may carry one)
// draws as the steepest pitch the tangent table holds.
TEST_F(View, PitchOutsideTheTableIsHeld)
{
  RS_SetView(128, 0, 0, 90);
  RS_Render();
  std::string down = RS_MD5();
  int down_centery = centery;
  RS_SetView(128, 0, 0, 135);
  RS_Render();
  EXPECT_EQ(centery, down_centery);
  EXPECT_EQ(RS_MD5(), down);

  RS_SetView(128, 0, 0, -135);
  RS_Render();
  EXPECT_GT(centery, viewheight);
}

// With "flashing_hom" the view is first filled with colour 176 for tics 0..8
// of every 20 and colour 0 for 9..19: a wall without a texture shows it.
TEST_F(View, FlashingBackgroundAlternatesEveryTwentyTics)
{
  RS_StartLevel(32);
  RS_SetView(128, 0, 0);
  flashing_hom = 1;
  const uint32_t flash = VID_PAL32(176) & 0xFFFFFF, dark = VID_PAL32(0) & 0xFFFFFF;
  for (int tic : {0, 8, 9, 19, 20, 28, 29}) {
    gametic = tic - 1;  // the harness counts one tic per frame
    RS_Render();
    EXPECT_EQ(RS_Pixel(320, 240), tic % 20 <= 8 ? flash : dark) << tic;
  }
  flashing_hom = 0;
}

// The camera matrices put a point straight ahead at eye height in the middle
// of the viewport, and one to the left of it left of the middle.
TEST_F(View, ProjectedPointsLandInTheViewport)
{
  RS_SetView(128, 0, 0);
  RS_Render();
  R_SetupMatrix();
  float x, y, z;
  // Camera space: (-x, z, y) in map units / 128.
  ASSERT_TRUE(R_Project(-256 / 128.0f, 41 / 128.0f, 0, &x, &y, &z));
  EXPECT_NEAR(x, 320, 0.01);
  EXPECT_NEAR(y, 240, 0.01);
  ASSERT_TRUE(R_Project(-256 / 128.0f, 41 / 128.0f, 64 / 128.0f, &x, &y, &z));
  EXPECT_LT(x, 320);
  EXPECT_NEAR(y, 240, 0.01);
}

// With "render_precise" the angles of points come from the floating-point
// arctangent, within a few units of the true angle, also in software.
TEST_F(View, PreciseAnglesInSoftware)
{
  RS_SetView(128, 0, 0);
  RS_Render();
  const fixed_t x = viewx + 1000 * FRACUNIT, y = viewy + 333 * FRACUNIT;
  const double truth = atan2(333.0, 1000.0) / M_PI * 2147483648.0;
  render_precise = 0;
  EXPECT_EQ(R_PointToAngleEx(x, y), R_PointToAngle(x, y));
  render_precise = 1;
  EXPECT_NEAR((double)R_PointToAngleEx(x, y), truth, 256.0);
  EXPECT_NE(R_PointToAngleEx(x, y), R_PointToAngle(x, y));
  render_precise = 0;
}

TEST_F(View, APlayerWithoutABodyDrawsNothing)
{
  RS_SetView(128, 0, 0);
  mobj_t *mo = players[0].mo;
  players[0].mo = nullptr;
  RS_Render();
  players[0].mo = mo;
  EXPECT_EQ(RS_Pixel(320, 240), 0u);
}

TEST_F(View, FixedColormapOutOfRangeIsFatal)
{
  RS_SetView(128, 0, 0);
  players[0].fixedcolormap = 33;
  EXPECT_EXIT(
      {
        StdoutToStderr();
        RS_Render();
      },
      ::testing::ExitedWithCode(255), "<fixedcolormap> value out of range: 33");
  players[0].fixedcolormap = 0;
}

}  // namespace
