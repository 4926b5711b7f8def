// Fixed-point arithmetic, the slope index and bounding boxes: exact results,
// the saturation edges, and the pairs that must not trap.

#include <gtest/gtest.h>

#include "m_bbox.h"
#include "m_fixed.h"
#include "tables.h"

namespace {

struct Case {
  int32_t a, b, want;
};

}  // namespace

TEST(FixedPoint, FixedMul)
{
  const Case cases[] = {
      {65536, 65536, 65536},
      {-65536, 32768, -32768},
      {0x7FFFFFFF, 0x7FFFFFFF, (int32_t)0xFFFF0000},  // only the low 32 bits of the shifted product
      {3, 5, 0},
      {-3, 5, -1},                                    // the shift rounds toward minus infinity
      {INT32_MIN, INT32_MIN, 0},
      {INT32_MIN, 65536, INT32_MIN},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, FixedMul(c.a, c.b)) << c.a << " * " << c.b;
}

TEST(FixedPoint, FixedDiv)
{
  const Case cases[] = {
      {65536, 2, 0x7FFFFFFF},        // 65536 >> 14 = 4 is at least 2: saturates
      {-65536, 2, INT32_MIN},
      {65536, 131072, 32768},
      {5, 0, 0x7FFFFFFF},
      {0, 0, 0x7FFFFFFF},
      {-5, 0, INT32_MIN},
      {INT32_MIN, 0, INT32_MIN},     // would divide by zero: saturates instead
      {0, INT32_MIN, INT32_MIN},     // |INT_MIN| stays negative, so 0 >= it
      {-1, INT32_MIN, 0x7FFFFFFF},
      {INT32_MIN, -1, 0},            // the 64-bit quotient 2^47 keeps its low 32 bits
      {INT32_MIN, 1, 0},
      {0x40000, 16, 0x7FFFFFFF},     // at the saturation edge
      {0x40000, 17, 0x3C3C3C3C},     // just inside it
      {-0x40000, 17, -0x3C3C3C3C},   // truncated toward zero
      {3 * 65536, -2 * 65536, -98304},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, FixedDiv(c.a, c.b)) << c.a << " / " << c.b;
}

TEST(FixedPoint, FixedMod)
{
  const Case cases[] = {
      {5 * 65536 + 7, 65536, 7},  // a power of two masks
      {-1, 8, 7},
      {-1, 3, 2},                 // a negative remainder is moved up by b
      {7, 3, 1},
      {-9, 3, 0},
      {INT32_MIN, -1, 0},         // no trap
      {12345, 0, 12345},
      {-5, INT32_MIN, 0x7FFFFFFB},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, FixedMod(c.a, c.b)) << c.a << " mod " << c.b;
}

TEST(FixedPoint, SlopeDiv)
{
  const struct {
    uint32_t num, den;
    int want;
  } cases[] = {
      {0, 511, 2048},
      {0xFFFFFFFF, 511, 2048},
      {256, 512, 1024},
      {1024, 512, 2048},
      {0, 512, 0},
      {0x20000000, 0x10000, 0},   // num * 8 wraps in 32 bits
      {0x1000, 0x10000, 128},
      {0xFFFFFFFF, 0xFFFFFFFF, 256},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.want, SlopeDiv(c.num, c.den)) << c.num << " / " << c.den;
}

TEST(BoundingBox, FirstPointSetsOnlyLeftAndBottom)
{
  fixed_t box[4];
  M_ClearBox(box);
  EXPECT_EQ(INT32_MIN, box[BOXTOP]);
  EXPECT_EQ(INT32_MIN, box[BOXRIGHT]);
  EXPECT_EQ(INT32_MAX, box[BOXBOTTOM]);
  EXPECT_EQ(INT32_MAX, box[BOXLEFT]);

  M_AddToBox(box, 5, 7);
  EXPECT_EQ(5, box[BOXLEFT]);
  EXPECT_EQ(7, box[BOXBOTTOM]);
  EXPECT_EQ(INT32_MIN, box[BOXRIGHT]);
  EXPECT_EQ(INT32_MIN, box[BOXTOP]);

  M_AddToBox(box, 3, 9);
  EXPECT_EQ(3, box[BOXLEFT]);
  EXPECT_EQ(9, box[BOXTOP]);
  EXPECT_EQ(7, box[BOXBOTTOM]);
  EXPECT_EQ(INT32_MIN, box[BOXRIGHT]);

  M_AddToBox(box, 8, 8);
  EXPECT_EQ(8, box[BOXRIGHT]);
  EXPECT_EQ(9, box[BOXTOP]);
}
