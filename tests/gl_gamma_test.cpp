// The hardware gamma ramp over a fake ramp source: the ramp of each level,
// the judgement of the display's ramps (usable, suspicious, broken,
// unreadable), restoring, the full-screen first call, a refused ramp, and
// the ramp applied to read-back pixels.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl_gamma.h"
#include "gl_light.h"
#include "i_gl.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_configvars.h"

namespace {

struct FakeRamps {
  uint16_t display[3][256];  // what the display holds
  bool readable = true, settable = true;
  int sets = 0;
  std::vector<std::string> set_channels;  // "rgb", "b", ... per set
} fake;

int FakeGet(uint16_t *r, uint16_t *g, uint16_t *b)
{
  if (!fake.readable)
    return -1;
  memcpy(r, fake.display[0], 512);
  memcpy(g, fake.display[1], 512);
  memcpy(b, fake.display[2], 512);
  return 0;
}

int FakeSet(const uint16_t *r, const uint16_t *g, const uint16_t *b)
{
  fake.sets++;
  if (!fake.settable)
    return -1;
  std::string which;
  const uint16_t *in[3] = {r, g, b};
  for (int c = 0; c < 3; c++)
    if (in[c]) {
      memcpy(fake.display[c], in[c], 512);
      which += "rgb"[c];
    }
  fake.set_channels.push_back(which);
  return 0;
}

void Linear(uint16_t ramp[3][256])
{
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++)
      ramp[c][i] = (uint16_t)(i * 257);
}

struct GammaRamp : ::testing::Test {
  void SetUp() override
  {
    fake = FakeRamps();
    Linear(fake.display);
    glq_GetRamp = FakeGet;
    glq_SetRamp = FakeSet;
    cons_output_mask = LO_INFO | LO_WARN | LO_ERROR;
    desired_fullscreen = 0;
  }
  void TearDown() override
  {
    glq_GetRamp = I_GetGammaRamp;
    glq_SetRamp = I_SetGammaRamp;
    gl_hardware_gamma = 0;
  }
  static std::string Check(void)
  {
    testing::internal::CaptureStdout();
    glq_CheckHardwareGamma();
    return testing::internal::GetCapturedStdout();
  }
};

// First in the file: the only first call of the run.
TEST_F(GammaRamp, FullScreenFirstCallSetsBlueAlone)
{
  Check();
  desired_fullscreen = 1;
  EXPECT_TRUE(glq_SetGammaRamp(0));
  ASSERT_EQ(fake.set_channels.size(), 2u);
  EXPECT_EQ(fake.set_channels[0], "b");
  EXPECT_EQ(fake.set_channels[1], "rgb");
  EXPECT_TRUE(glq_SetGammaRamp(0));
  EXPECT_EQ(fake.set_channels.size(), 3u);
}

TEST_F(GammaRamp, LevelsAndTheirRamps)
{
  EXPECT_EQ(Check(), "");
  EXPECT_TRUE(gl_DeviceSupportsGamma);

  struct Case {
    int level;
    double gamma;
  };
  const Case cases[] = {{0, 1.0}, {6, 1.6}, {32, 4.2}, {33, 4.2}, {100, 4.2}, {-5, 1.0}};
  for (const Case &c : cases) {
    ASSERT_TRUE(glq_SetGammaRamp(c.level)) << c.level;
    uint16_t expected[256];
    CalculateGammaRamp(c.gamma, expected);
    for (int ch = 0; ch < 3; ch++)
      EXPECT_EQ(memcmp(fake.display[ch], expected, sizeof(expected)), 0) << c.level;
  }
  // Level 0 is the identity, i in both bytes.
  glq_SetGammaRamp(0);
  for (int i = 0; i < 256; i++)
    ASSERT_EQ(fake.display[1][i], i * 257);
  // Level 6 brightens mid tones.
  glq_SetGammaRamp(6);
  EXPECT_EQ(fake.display[0][64] >> 8, 107);
  EXPECT_EQ(fake.display[0][128] >> 8, 165);
  EXPECT_EQ(fake.display[0][192] >> 8, 213);

  // -1 puts back what the display had.
  ASSERT_TRUE(glq_SetGammaRamp(-1));
  uint16_t linear[3][256];
  Linear(linear);
  EXPECT_EQ(memcmp(fake.display, linear, sizeof(linear)), 0);

  uint16_t zeros[256];
  CalculateGammaRamp(0.0, zeros);
  for (int i = 0; i < 256; i++)
    ASSERT_EQ(zeros[i], 0);
}

TEST_F(GammaRamp, JudgedDisplays)
{
  // Suspicious: red already at 0xFF00 by entry 181; 0..254 restore linearly.
  for (int i = 0; i < 256; i++)
    fake.display[0][i] = (uint16_t)std::min(65535, i * 400);
  const uint16_t last = fake.display[0][255];
  std::string log = Check();
  EXPECT_NE(log.find("glq_CheckHardwareGamma: suspicious gamma tables, using linear ramp for restoration\n"),
            std::string::npos);
  EXPECT_TRUE(gl_DeviceSupportsGamma);
  for (int i = 0; i < 255; i++)
    ASSERT_EQ(gl_oldHardwareGamma[0][i], i * 256);
  EXPECT_EQ(gl_oldHardwareGamma[0][255], last);

  // Broken: a channel that does not rise. Nothing is set then.
  Linear(fake.display);
  fake.display[2][0] = 0xFF00;
  log = Check();
  EXPECT_NE(log.find("glq_CheckHardwareGamma: device has broken gamma support\n"), std::string::npos);
  EXPECT_FALSE(gl_DeviceSupportsGamma);
  fake.sets = 0;
  EXPECT_FALSE(glq_SetGammaRamp(6));
  EXPECT_FALSE(glq_SetGammaRamp(-1));
  EXPECT_EQ(fake.sets, 0);

  // Unreadable.
  fake.readable = false;
  log = Check();
  EXPECT_NE(log.find("device has broken gamma support"), std::string::npos);
  EXPECT_FALSE(gl_DeviceSupportsGamma);
}

TEST_F(GammaRamp, RefusedRampFallsBackToLightModeZero)
{
  Check();
  gl_lightmode_default = gl_lightmode = 1;
  fake.settable = false;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(glq_SetGammaRamp(6));
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("glq_SetGammaRamp: hardware gamma adjustment is not supported\n"), std::string::npos);
  EXPECT_EQ(gl_lightmode_default, 0);
  EXPECT_EQ(gl_lightmode, 0);
}

TEST_F(GammaRamp, AppliedToReadBackPixels)
{
  byte pixels[2 * 3 * 2];  // two rows of two pixels, no padding
  const byte original[12] = {64, 128, 192, 0, 255, 10, 1, 2, 3, 200, 100, 50};
  uint16_t ramp[256];
  CalculateGammaRamp(1.6, ramp);
  for (int c = 0; c < 3; c++)
    memcpy(fake.display[c], ramp, sizeof(ramp));

  // Only while the light mode uses the ramp.
  memcpy(pixels, original, sizeof(pixels));
  gl_hardware_gamma = 0;
  glq_ApplyGammaRamp(pixels, 6, 2, 2);
  EXPECT_EQ(memcmp(pixels, original, sizeof(pixels)), 0);

  gl_hardware_gamma = 1;
  glq_ApplyGammaRamp(pixels, 6, 2, 2);
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(pixels[i], ramp[original[i]] >> 8) << i;
  EXPECT_EQ(pixels[0], 107);

  // Ramps that cannot be read leave the pixels alone.
  memcpy(pixels, original, sizeof(pixels));
  fake.readable = false;
  glq_ApplyGammaRamp(pixels, 6, 2, 2);
  EXPECT_EQ(memcmp(pixels, original, sizeof(pixels)), 0);
}

}  // namespace
