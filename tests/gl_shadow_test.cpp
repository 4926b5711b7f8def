// Blob shadows.
//
// Headless, over the recording fake and a room of the map builder
// triangulated as the OpenGL renderer has it: the shadow texture made from
// ostrel.wad's "GLSHADOW" as luminance from packed RGB rows (an odd-width
// BMP decodes to exactly its pixels); the rules of a thing's shadow as a
// table (distance 1000 and 1001, full, half and no strength at 0, 42 and
// 56 units up, radius from the sprite's width and the 80-unit cap, the
// partially invisible, unlinked and full-bright things, a sky floor, a
// thing below the floor); and the draw calls of a frame's shadows, none
// under a fixed colormap. In a window on a private X server: the dark disc
// under a monster pinned as a golden image, and none under invulnerability.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SDL/i_image.h"
#include "d_player.h"
#include "g_state.h"
#include "gl_api.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_shadow.h"
#include "gl_texture.h"
#include "imagegen.h"
#include "info.h"
#include "m_configvars.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "r_fps.h"
#include "r_main.h"
#include "render_support.h"
#include "z_zone.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

// MAP31: a room at light 192 with the player at its west end, and beside it
// a room whose floor is the sky.
const char *const kRooms =
    "sector floor=0 ceil=256 floorflat=RSRED ceilflat=RSBLUE wall=STONE1 light=192\n"
    "  rect 0,-256 1536,256\n"
    "sector floor=0 ceil=256 floorflat=F_SKY1 ceilflat=RSBLUE wall=STONE1 light=192\n"
    "  rect 1536,-256 2048,256\n"
    "thing 1 32,0\n";

void LoadData(void)
{
  static std::string wad;
  if (wad.empty()) {
    RS_SetScreenBlocks(11);
    RS_SetResolution(640, 400);
    wad = RS_WriteFixtureWad({{"MAP31", kRooms}});
  }
  RS_LoadData({wad});
}

TEST(ShadowPicture, OddWidthBMPDecodesToItsPixels)
{
  const int w = 5, h = 3;
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  for (size_t i = 0; i < rgb.size(); i++)
    rgb[i] = (uint8_t)(i * 7 + 1);
  const std::vector<uint8_t> bmp = IG_EncodeBMP24(w, h, rgb);
  int dw = 0, dh = 0;
  const char *err = "";
  byte *got = I_DecodeImageRGB(bmp.data(), (int)bmp.size(), vtrue, &dw, &dh, &err);
  ASSERT_NE(got, nullptr) << err;
  EXPECT_EQ(dw, w);
  EXPECT_EQ(dh, h);
  EXPECT_EQ(std::vector<uint8_t>(got, got + rgb.size()), rgb) << "rows neither skewed nor padded";
  Z_Free(got);
  // Not a BMP, and nothing at all.
  EXPECT_EQ(I_DecodeImageRGB("BMxxxxxxxx", 10, vtrue, &dw, &dh, &err), nullptr);
  EXPECT_EQ(I_DecodeImageRGB(nullptr, 0, vtrue, &dw, &dh, &err), nullptr);
}

struct ShadowRules : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    FakeGL_Start("2.0", "GL_ARB_texture_non_power_of_two");
    testing::internal::CaptureStdout();
    RS_StartLevel(31);
    RS_RemoveThings();
    gl_preprocessed = vfalse;
    glq_PreprocessLevel();
    testing::internal::GetCapturedStdout();
    gl_shadows = 1;
    FakeGL_ClearCalls();
    glq_InitShadows();
    movement_smooth = 0;
    viewx = 32 * FRACUNIT;
    viewy = 0;
  }
  void TearDown() override
  {
    gl_shadows = 0;
    glq_InitShadows();
    glq_ResetDrawInfo();
    players[0].fixedcolormap = 0;
    glq_FlushTextures();
    FakeGL_Uninstall();
  }
};

TEST_F(ShadowRules, TheTextureIsLuminanceFromTheBMP)
{
  EXPECT_TRUE(simple_shadows.loaded);
  EXPECT_EQ(simple_shadows.width, 64);
  EXPECT_EQ(simple_shadows.height, 64);
  EXPECT_GT(simple_shadows.tex_id, 0);
  int uploads = 0;
  for (const FakeGLCall &c : fake_gl.calls)
    if (c.name == "glTexImage2D") {
      uploads++;
      EXPECT_EQ(c.args[2], GL_LUMINANCE);
      EXPECT_EQ(c.args[3], 64);
      EXPECT_EQ(c.args[6], GL_RGB);
    }
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(simple_shadows.max_radius, 80);
  EXPECT_EQ(simple_shadows.max_dist, 1000);
  EXPECT_FLOAT_EQ(simple_shadows.factor, 0.5f);
}

TEST_F(ShadowRules, WhoCastsWhat)
{
  struct Case {
    const char *what;
    int type;
    double x;          // map units east of the viewer's 32; y 0
    double up;         // above the floor
    int patch_width;
    uint64_t flags;
    int frame_bits;
    bool cast;
    float radius;      // map units
    float strength;    // of the factor x light / 255
  };
  const Case cases[] = {
    {"1000 away", MT_POSSESSED, 1000, 0, 60, 0, 0, true, 20, 1},
    {"1001 away", MT_POSSESSED, 1001, 0, 60, 0, 0, false, 0, 0},
    {"28 up: still full", MT_POSSESSED, 500, 28, 60, 0, 0, true, 20, 1},
    {"42 up: half", MT_POSSESSED, 500, 42, 60, 0, 0, true, 20, 0.5f},
    {"56 up: none", MT_POSSESSED, 500, 56, 60, 0, 0, false, 0, 0},
    {"below the floor", MT_POSSESSED, 500, -1, 60, 0, 0, false, 0, 0},
    {"a 30-texel sprite", MT_POSSESSED, 500, 0, 30, 0, 0, true, 15, 1},
    {"radius 128, 160 texels", MT_SPIDER, 500, 0, 160, 0, 0, true, 80, 1},
    {"no sprite width", MT_POSSESSED, 500, 0, 0, 0, 0, false, 0, 0},
    {"partially invisible", MT_POSSESSED, 500, 0, 60, MF_SHADOW, 0, false, 0, 0},
    {"not in the blockmap", MT_POSSESSED, 500, 0, 60, MF_NOBLOCKMAP, 0, false, 0, 0},
    {"full bright", MT_POSSESSED, 500, 0, 60, 0, FF_FULLBRIGHT, false, 0, 0},
    {"on the sky floor", MT_POSSESSED, 1700 - 32, 0, 60, 0, 0, false, 0, 0},
  };
  const float full = 0.5f * 192.0f / 255.0f;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    glq_ResetDrawInfo();
    mobj_t *mo = RS_SpawnThing(c.type, 32 + c.x, 0);
    mo->z += (fixed_t)lround(c.up * FRACUNIT);
    mo->patch_width = (int16_t)c.patch_width;
    mo->flags |= c.flags;
    mo->frame |= c.frame_bits;
    glq_ProcessThingShadow(mo);
    mo->flags &= ~c.flags;
    P_RemoveMobj(mo);
    ASSERT_EQ(glq_drawinfo.num_items[GLDIT_SHADOW], c.cast ? 1 : 0);
    if (!c.cast)
      continue;
    const GLShadow *s = glq_drawinfo.items[GLDIT_SHADOW][0].shadow;
    EXPECT_NEAR(s->radius * 128.0f, c.radius, 1e-4);
    EXPECT_NEAR(s->light, full * c.strength, 1e-5);
    EXPECT_NEAR(s->x, -(32 + c.x) / 128.0, 1e-5);
    EXPECT_NEAR(s->y, 0, 1e-6);
    EXPECT_NEAR(s->z, 0.0015625, 1e-7) << "on the floor, whatever the height";
  }
}

TEST_F(ShadowRules, FramesShadowsDrawLastFirstAndNoneUnderAFixedColormap)
{
  glq_ResetDrawInfo();
  mobj_t *near = RS_SpawnThing(MT_POSSESSED, 300, 0);
  mobj_t *far = RS_SpawnThing(MT_POSSESSED, 600, 0);
  near->patch_width = far->patch_width = 60;
  far->z += 42 * FRACUNIT;
  glq_ProcessThingShadow(near);
  glq_ProcessThingShadow(far);
  ASSERT_EQ(glq_drawinfo.num_items[GLDIT_SHADOW], 2);

  FakeGL_ClearCalls();
  glq_RenderShadows();
  std::vector<double> colours;
  for (const FakeGLCall &c : fake_gl.calls)
    if (c.name == "glColor3f")
      colours.push_back(c.args[0]);
  const float full = 0.5f * 192.0f / 255.0f;
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_NEAR(colours[0], full / 2, 1e-6) << "the last item first";
  EXPECT_NEAR(colours[1], full, 1e-6);
  auto calls = [](const std::string &name) {
    std::vector<std::vector<double>> out;
    for (const FakeGLCall &c : fake_gl.calls)
      if (c.name == name)
        out.push_back(c.args);
    return out;
  };
  const auto ranges = calls("glDepthRange"), blends = calls("glBlendFunc"), masks = calls("glDepthMask");
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_NEAR(ranges[0][0], 0.0044, 1e-7);
  EXPECT_EQ(ranges[1], (std::vector<double>{0, 1}));
  ASSERT_EQ(blends.size(), 2u);
  EXPECT_EQ(blends[0], (std::vector<double>{GL_ZERO, GL_ONE_MINUS_SRC_COLOR}));
  EXPECT_EQ(blends[1], (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(masks, (std::vector<std::vector<double>>{{0}, {1}}));
  EXPECT_EQ(FakeGL_Count("glBegin"), 2);
  EXPECT_EQ(FakeGL_Count("glPushMatrix"), FakeGL_Count("glPopMatrix"));

  players[displayplayer].fixedcolormap = 32;
  FakeGL_ClearCalls();
  glq_RenderShadows();
  EXPECT_TRUE(fake_gl.calls.empty());
  P_RemoveMobj(near);
  P_RemoveMobj(far);
}

// ---------------------------------------------------------------------------
// In a window
// ---------------------------------------------------------------------------

TEST(ShadowWindow, ADarkDiscUnderAMonsterAndNoneUnderInvulnerability)
{
  LoadData();
  std::string why;
  RS_SetResolution(640, 400);
  if (!RS_SetVideoMode(RS_MODE_GL, &why))
    GTEST_SKIP() << why;
  RS_SetResolution(640, 400);
  gl_shadows = 1;
  glq_InitShadows();
  ASSERT_TRUE(simple_shadows.loaded);

  auto draw = [](bool shadows, int colormap) {
    RS_StartLevel(31);
    RS_RemoveThings();
    RS_SpawnThing(MT_POSSESSED, 256, 0, 180);
    RS_SetView(32, 0, 0, 20);
    simple_shadows.enable = shadows;
    players[0].fixedcolormap = colormap;
    RS_Render();
    std::vector<uint32_t> f;
    for (int y = 0; y < RS_Height(); y++)
      for (int x = 0; x < RS_Width(); x++)
        f.push_back(RS_Pixel(x, y));
    return f;
  };
  const auto plain = draw(false, 0);
  const auto shadowed = draw(true, 0);
  RS_ExpectGLGolden("shadow_monster", "dcd3f882c6e2a282d3aca824ead50003");
  // Darker pixels, none brighter, and nearly all of them the red floor's
  // (the disc also darkens the feet standing in it).
  int darker = 0, brighter = 0, off_floor = 0;
  for (size_t i = 0; i < plain.size(); i++) {
    const uint32_t a = plain[i], b = shadowed[i];
    const int sa = (int)((a >> 16 & 255) + (a >> 8 & 255) + (a & 255));
    const int sb = (int)((b >> 16 & 255) + (b >> 8 & 255) + (b & 255));
    if (sb < sa) {
      darker++;
      off_floor += (a >> 16 & 255) <= 2 * ((a >> 8 & 255) + (a & 255));
    }
    brighter += sb > sa;
  }
  EXPECT_GT(darker, 200);
  EXPECT_EQ(brighter, 0);
  EXPECT_LT(off_floor, darker / 10);

  EXPECT_EQ(draw(true, 32), draw(false, 32)) << "no shadows under invulnerability";
  players[0].fixedcolormap = 0;
  gl_shadows = 0;
  glq_InitShadows();
}

}  // namespace
