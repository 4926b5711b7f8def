// The setting handlers: the game-speed step rule, the pitch limits of each
// video mode, mouse acceleration at its extremes, the projection values of
// the field of view and "-aspect", the sprite-clip and colormap rules, and
// the edge smoothing of RGBA textures.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "g_game.h"
#include "gl_sprite.h"
#include "gl_texture.h"
#include "m_configvars.h"
#include "m_settings.h"
#include "r_main.h"
#include "v_patch.h"
#include "v_video.h"
#include "wad_fixtures.h"

namespace {

TEST(Settings, StepwiseSumStepsBackAndStopsAtTheDefault)
{
  struct Step {
    int value, direction, step, expect;
  } steps[] = {
    // Step 0 follows the size of the value: 50 above 100, halved below 5x.
    {100, 1, 0, 150},
    {150, -1, 0, 100},  // the previous change went up: back to it
    {95, 1, 0, 100},    // the next multiple of 10
    {100, 0, 0, 100},   // direction 0 gives the default
    {7, 1, 0, 8},       // below 10 the step is 1, never halved
    {1000, 1, 0, 1500},
    {2000, 1, 0, 2500},
    {10000, 1, 0, 10000},  // the upper limit
    {3, -1, 0, 3},         // the lower limit
    // A fixed step; a step the other way returns the value before.
    {120, 1, 10, 130},
    {130, -1, 10, 120},
    {90, 1, 20, 100},  // never jumps over the default
  };
  for (const Step &s : steps)
    EXPECT_EQ(StepwiseSum(s.value, s.direction, s.step, 3, 10000, 100), s.expect)
        << s.value << " " << s.direction << " " << s.step;
}

TEST(Settings, PitchLimitsFollowTheVideoMode)
{
  struct Case {
    video_mode_t mode;
    int setting, up, down;  // degrees
  } cases[] = {
    {VID_MODE32, 90, 61, 36},
    {VID_MODE32, 20, 20, 20},
    {VID_MODEGL, 90, 90, 90},
  };
  const video_mode_t saved = current_videomode;
  for (const Case &c : cases) {
    current_videomode = c.mode;
    movement_maxviewpitch = c.setting;
    viewpitch = 12345;
    M_ChangeMaxViewPitch();
    EXPECT_EQ(viewpitch, 0u);
    EXPECT_EQ(maxViewPitch, (int)(c.up / 45.0 * 536870912) - 524288) << c.setting;
    EXPECT_EQ(minViewPitch, 524288 - (int)(c.down / 45.0 * 536870912)) << c.setting;

    // A pitch far beyond either limit is held at it, low bits cleared.
    angle_t p = (angle_t)0x7FFFFFFF;
    CheckPitch(&p);
    EXPECT_EQ(p, (angle_t)maxViewPitch & 0xFFFF0000u);
    p = (angle_t)INT_MIN;
    CheckPitch(&p);
    EXPECT_EQ(p, (angle_t)minViewPitch & 0xFFFF0000u);
    p = 0x12345;
    CheckPitch(&p);
    EXPECT_EQ(p, 0x10000u);
  }
  current_videomode = saved;
  movement_maxviewpitch = 90;
  M_ChangeMaxViewPitch();
}

TEST(Settings, MouseAccelerationCurveAndItsEnds)
{
  mouse_acceleration = 0;
  MouseAccelChanging();
  EXPECT_EQ(AccelerateMouse(37), 37);
  mouse_acceleration = 50;
  MouseAccelChanging();
  EXPECT_EQ(AccelerateMouse(16), (int)pow(16.0, 1.5));
  EXPECT_EQ(AccelerateMouse(-16), -64);
  // A motion whose power leaves the int range stops at its end.
  EXPECT_EQ(AccelerateMouse(INT_MAX), INT_MAX);
  EXPECT_EQ(AccelerateMouse(INT_MIN), -INT_MAX);
  mouse_acceleration = 0;
  MouseAccelChanging();
}

TEST(Settings, FieldOfViewGivesTheProjectionValues)
{
  SCREENWIDTH = 640;
  SCREENHEIGHT = 480;
  render_fov = 90;
  SetCommandLine({"ostrel"});
  M_ChangeFOV();
  EXPECT_FLOAT_EQ(render_ratio, gl_ratio);
  EXPECT_FLOAT_EQ(render_fovratio, 1.6f);
  EXPECT_FLOAT_EQ(render_multiplier, (float)ratio_multiplier);
  EXPECT_NEAR(render_fovy, 2 * atan(1 / 1.6) * 180 / M_PI, 1e-4);
  EXPECT_NEAR(screen_skybox_zplane, 160.0, 1e-3);
  EXPECT_NEAR(skyscale, 1.0, 1e-6);
  EXPECT_NEAR(skyUpShift, 1 / 1.6, 1e-6);
  EXPECT_NEAR(skyUpAngle, -asin(1.4 - 1 / 1.6) * 180 / M_PI, 1e-3);

  SetCommandLine({"ostrel", "-aspect", "16x9"});
  M_ChangeFOV();
  EXPECT_FLOAT_EQ(render_fovratio, 1.7777778f);
  EXPECT_FLOAT_EQ(render_ratio, 1.7777778f * 1.2000003f);
  EXPECT_NEAR(render_multiplier, 64 / (16.0 / 9) / 1.2000003, 1e-4);

  // Values that do not read as a size, or that would divide by zero, leave
  // the screen's own aspect in place.
  for (const char *bad : {"16", "0x9", "16x0", "sixteen", "1234567890123x45678901"}) {
    SetCommandLine({"ostrel", "-aspect", bad});
    M_ChangeFOV();
    EXPECT_FLOAT_EQ(render_fovratio, 1.6f) << bad;
  }
  // A very tall aspect keeps the sky's tilt a number.
  SetCommandLine({"ostrel", "-aspect", "1x9"});
  render_fov = 160;
  M_ChangeFOV();
  EXPECT_FALSE(std::isnan(skyUpAngle));
  render_fov = 90;
  SetCommandLine({"ostrel"});
  M_ChangeFOV();
}

TEST(Settings, SpriteClipAndColormapRules)
{
  gl_spriteclip = spriteclip_const;
  gl_sprite_offset_default = 3;
  gl_spriteclip_threshold = 64;
  M_ChangeSpriteClip();
  EXPECT_FLOAT_EQ(gl_sprite_offset, 0.03f);
  EXPECT_FLOAT_EQ(gl_spriteclip_threshold_f, 0.5f);
  gl_spriteclip = spriteclip_smart;
  M_ChangeSpriteClip();
  EXPECT_FLOAT_EQ(gl_sprite_offset, 0.0f);

  // The colormaps stay on only while no high-resolution texture is in use,
  // whatever the user chose.
  gl_zell_colormaps_default = 0;
  r_have_internal_hires = vfalse;
  gl_texture_external_hires = 0;
  M_ChangeAllowZellColormaps();
  EXPECT_EQ(gl_zell_colormaps, 1);
  gl_texture_external_hires = 1;
  M_ChangeTextureUseHires();
  EXPECT_EQ(gl_zell_colormaps, 0);
  gl_texture_external_hires = 0;
}

// An RGBA image with the given alpha per texel and colour (x, y, 7).
std::vector<byte> Image(int w, int h, bool (*opaque)(int x, int y))
{
  std::vector<byte> img((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      byte *t = &img[((size_t)y * w + x) * 4];
      bool o = opaque(x, y);
      t[0] = o ? (byte)x : 0;
      t[1] = o ? (byte)y : 0;
      t[2] = o ? 7 : 0;
      t[3] = o ? 255 : 0;
    }
  return img;
}

TEST(Settings, SmoothEdgesFillsTheFirstTransparentTexelsOnly)
{
  auto left_half = [](int x, int) { return x < 8; };
  std::vector<byte> img = Image(16, 16, left_half);
  EXPECT_TRUE(SmoothEdges(img.data(), 16, 16));
  for (int y = 0; y < 16; y++)
    for (int x = 8; x < 16; x++) {
      const byte *t = &img[((size_t)y * 16 + x) * 4];
      EXPECT_EQ(t[3], 0) << "alpha stays 0";
      if (x == 8) {
        EXPECT_EQ(t[0], 7);  // the colour of its left neighbour
        EXPECT_EQ(t[1], y);
        EXPECT_EQ(t[2], 7);
      } else {
        EXPECT_EQ(t[0] | t[1] | t[2], 0) << x << "," << y << ": a filled texel is no source";
      }
    }

  // Above comes before left: the texel under an opaque one takes that one's
  // colour.
  auto top_row_and_left = [](int x, int y) { return y == 0 || x == 0; };
  img = Image(16, 16, top_row_and_left);
  SmoothEdges(img.data(), 16, 16);
  EXPECT_EQ(img[(16 + 1) * 4 + 0], 1);
  EXPECT_EQ(img[(16 + 1) * 4 + 1], 0);

  // All opaque: nothing to do; the first texel transparent: true anyway.
  auto all = [](int, int) { return true; };
  img = Image(16, 16, all);
  EXPECT_FALSE(SmoothEdges(img.data(), 16, 16));
  auto none = [](int, int) { return false; };
  img = Image(16, 16, none);
  EXPECT_TRUE(SmoothEdges(img.data(), 16, 16));

  // 8 texels across or down is too small to touch.
  img = Image(8, 8, left_half);
  std::vector<byte> copy = img;
  EXPECT_FALSE(SmoothEdges(img.data(), 8, 8));
  EXPECT_EQ(img, copy);
  img = Image(16, 8, left_half);
  copy = img;
  EXPECT_FALSE(SmoothEdges(img.data(), 16, 8));
  EXPECT_EQ(img, copy);
}

}  // namespace
