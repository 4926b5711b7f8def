// The geometry both renderers and the simulation share: angles from the
// arctangent table, the side of a partition, the subsector of a point.

#include <gtest/gtest.h>

#include <cmath>

#include "r_main.h"
#include "tables.h"
#include "wad_fixtures.h"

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

}  // namespace
