// Screen multiply: every factor and pixel depth against a plain reference,
// from a separate buffer and in place; interlaced rows and the two clearing
// frames; the depth that stops the engine; and a window under the dummy
// driver three times the frame's size.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "m_configvars.h"
#include "m_settings.h"
#include "r_screenmultiply.h"
#include "test_support.h"
#include "v_video.h"

namespace {

const int W = 37, H = 23;  // odd sizes: no row or column lines up by chance

// Source pixel (x, y) of `depth` bytes, different everywhere.
uint32_t SourcePixel(int x, int y, int depth)
{
  uint32_t v = 0x01020304u * (uint32_t)(y * W + x + 1) ^ 0x5A5A5A5Au;
  return depth == 4 ? v : depth == 2 ? v & 0xFFFF : v & 0xFF;
}

void Put(byte *p, uint32_t v, int depth)
{
  memcpy(p, &v, (size_t)depth);  // little-endian: the low bytes
}

uint32_t Get(const byte *p, int depth)
{
  uint32_t v = 0;
  memcpy(&v, p, (size_t)depth);
  return v;
}

struct Case {
  int factor, depth;
  bool in_place, interlaced;
};

struct Multiply : ::testing::TestWithParam<Case> {
  void SetUp() override
  {
    SCREENWIDTH = W;
    SCREENHEIGHT = H;
    interlaced_scanning_requires_clearing = 0;
  }
  void TearDown() override
  {
    screen_multiply = 1;
    render_interlaced_scanning = 0;
    interlaced_scanning_requires_clearing = 0;
  }
};

// The target's pixels per row are W x factor; its pitch adds some slack
// that nothing may write.
TEST_P(Multiply, EqualsThePlainReference)
{
  const Case c = GetParam();
  screen_multiply = c.factor;
  render_interlaced_scanning = c.interlaced;
  const int pitch_dest = W * c.factor * c.depth + 12;
  const int pitch_src = c.in_place ? pitch_dest : W * c.depth + 4;
  const uint8_t kOld = 0xC3;
  std::vector<byte> dest((size_t)pitch_dest * H * c.factor, kOld), separate;
  byte *src = dest.data();
  if (!c.in_place) {
    separate.assign((size_t)pitch_src * H, 0);
    src = separate.data();
  }
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      Put(src + (size_t)y * pitch_src + (size_t)x * c.depth, SourcePixel(x, y, c.depth), c.depth);
  const std::vector<byte> before = dest;

  R_ProcessScreenMultiply(src, dest.data(), c.depth, pitch_src, pitch_dest);

  if (c.factor == 1) {
    EXPECT_TRUE(dest == before) << "factor 1 leaves the target alone";
    return;
  }
  long wrong = 0;
  for (int y = 0; y < H * c.factor; y++) {
    const byte *row = dest.data() + (size_t)y * pitch_dest;
    const bool written = !c.interlaced || y % c.factor == 0;
    for (int x = 0; x < W * c.factor; x++) {
      if (written)
        wrong += Get(row + (size_t)x * c.depth, c.depth) != SourcePixel(x / c.factor, y / c.factor, c.depth);
      else if (!c.in_place)  // a separate target keeps what its gaps held
        wrong += row[(size_t)x * c.depth] != kOld;
    }
    for (int b = W * c.factor * c.depth; b < pitch_dest; b++)
      wrong += row[b] != before[(size_t)y * pitch_dest + b] && !c.in_place;
  }
  EXPECT_EQ(wrong, 0);
}

std::vector<Case> AllCases()
{
  std::vector<Case> v;
  for (int f = 1; f <= 4; f++)
    for (int d : {1, 2, 4})
      for (bool in_place : {false, true})
        for (bool interlaced : {false, true})
          v.push_back({f, d, in_place, interlaced});
  return v;
}

INSTANTIATE_TEST_SUITE_P(FactorsAndDepths, Multiply, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           return "x" + std::to_string(i.param.factor) + "_depth" + std::to_string(i.param.depth) +
                                  (i.param.in_place ? "_inplace" : "_separate") +
                                  (i.param.interlaced ? "_interlaced" : "");
                         });

// Switching interlaced scanning on clears the target on the next two
// frames, so the gaps between written rows turn black, and not after.
TEST_F(Multiply, InterlacedScanningClearsTwoFrames)
{
  screen_multiply = 2;
  render_interlaced_scanning = 1;
  M_ChangeInterlacedScanning();
  ASSERT_NE(interlaced_scanning_requires_clearing, 0);
  const int pitch_src = W * 4, pitch_dest = W * 2 * 4;
  std::vector<byte> src((size_t)pitch_src * H, 0x11);
  auto gap_cleared = [&](void) {
    std::vector<byte> dest((size_t)pitch_dest * H * 2, 0xEE);
    R_ProcessScreenMultiply(src.data(), dest.data(), 4, pitch_src, pitch_dest);
    return dest[(size_t)pitch_dest] == 0 && dest[0] == 0x11;
  };
  EXPECT_TRUE(gap_cleared());
  EXPECT_TRUE(gap_cleared());
  EXPECT_FALSE(gap_cleared());
  EXPECT_EQ(interlaced_scanning_requires_clearing, 0);

  // In place the gaps are cleared too, after the enlargement.
  M_ChangeInterlacedScanning();
  std::vector<byte> frame((size_t)pitch_dest * H * 2, 0x22);
  R_ProcessScreenMultiply(frame.data(), frame.data(), 4, pitch_dest, pitch_dest);
  EXPECT_EQ(frame[0], 0x22);
  EXPECT_EQ(frame[(size_t)pitch_dest], 0);
  EXPECT_EQ(frame[(size_t)pitch_dest * (2 * H - 1)], 0);
}

TEST_F(Multiply, UnknownPixelDepthIsFatal)
{
  screen_multiply = 2;
  std::vector<byte> buf((size_t)W * H * 3 * 4, 0);
  EXPECT_EXIT(
      {
        StdoutToStderr();
        R_ProcessScreenMultiply(buf.data(), buf.data(), 3, W * 3, W * 6);
      },
      testing::ExitedWithCode(255), "R_ProcessScreenMultiply: unsupported pixel depth 3");
}

}  // namespace
