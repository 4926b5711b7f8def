// The OpenGL 3-D frame, headless over the recording fake: the angle
// clipper's ranges and the frustum, the item pools, the light and fog modes,
// the frame's decisions (fog, invulnerability, depth trick, flashing
// background, weapon), and the items that walls and flats of map-builder
// fixtures produce.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "d_player.h"
#include "d_main.h"
#include "g_compat.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_clipper.h"
#include "gl_fake.h"
#include "gl_gamma.h"
#include "gl_hires.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_sky.h"
#include "gl_sprite.h"
#include "gl_texture.h"
#include "gl_vertex.h"
#include "i_timer.h"
#include "info.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_settings.h"
#include "p_floor.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_walkcam.h"
#include "p_tick.h"
#include "r_data.h"
#include "r_fps.h"
#include "r_main.h"
#include "r_plane.h"
#include "r_sky.h"
#include "r_things.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

//
// The angle clipper
//

std::vector<std::pair<angle_t, angle_t>> Ranges(void)
{
  std::vector<std::pair<angle_t, angle_t>> r;
  for (const clipnode_t *c = cliphead; c; c = c->next)
    r.push_back({c->start, c->end});
  return r;
}

typedef std::vector<std::pair<angle_t, angle_t>> ranges_t;

TEST(GLClipper, ClosingAndChecking)
{
  struct Case {
    const char *what;
    ranges_t close;
    ranges_t want;
  };
  const Case cases[] = {
    {"apart by one", {{10, 20}, {21, 30}}, {{10, 20}, {21, 30}}},
    {"sharing an end", {{10, 20}, {20, 30}}, {{10, 30}}},
    {"inside an existing one", {{10, 30}, {12, 28}}, {{10, 30}}},
    {"over two", {{10, 20}, {40, 50}, {0, 100}}, {{0, 100}}},
    {"bridging two", {{10, 20}, {40, 50}, {15, 45}}, {{10, 50}}},
    {"before, between and after", {{40, 50}, {10, 20}, {60, 70}, {25, 30}}, {{10, 20}, {25, 30}, {40, 50}, {60, 70}}},
    {"wrapping through 0", {{0xF0000000u, 0x10000000u}}, {{0, 0x10000000u}, {0xF0000000u, 0xFFFFFFFFu}}},
  };
  for (const Case &c : cases) {
    glq_clipper_Clear();
    for (const auto &r : c.close)
      glq_clipper_SafeAddClipRange(r.first, r.second);
    EXPECT_EQ(Ranges(), c.want) << c.what;
  }

  glq_clipper_Clear();
  glq_clipper_SafeAddClipRange(10, 30);
  EXPECT_FALSE(glq_clipper_SafeCheckRange(12, 28));
  EXPECT_FALSE(glq_clipper_SafeCheckRange(10, 30));
  EXPECT_TRUE(glq_clipper_SafeCheckRange(5, 15));
  EXPECT_TRUE(glq_clipper_SafeCheckRange(25, 35));

  glq_clipper_Clear();
  glq_clipper_SafeAddClipRange(0xF0000000u, 0x10000000u);
  EXPECT_FALSE(glq_clipper_SafeCheckRange(0xF8000000u, 0x08000000u));
  EXPECT_TRUE(glq_clipper_SafeCheckRange(0xE8000000u, 0x08000000u));

  // A query ending at 0 is hidden by a range starting there.
  glq_clipper_Clear();
  glq_clipper_SafeAddClipRange(0, 100);
  EXPECT_FALSE(glq_clipper_IsRangeVisible(0xFFFF0000u, 0));

  // Nodes are recycled: clearing and closing again allocates nothing new.
  glq_clipper_Clear();
  EXPECT_TRUE(Ranges().empty());
  EXPECT_TRUE(glq_clipper_SafeCheckRange(0, 0xFFFFFFFFu));
}

TEST(GLClipper, PseudoAnglesAndFrustumAngle)
{
  EXPECT_EQ(glq_clipper_AngleToPseudo(0), 0u);
  EXPECT_EQ(glq_clipper_AngleToPseudo(ANG90), 1u << 30);
  // The sine of half a turn is not quite 0 in double precision.
  EXPECT_NEAR(glq_clipper_AngleToPseudo(ANG180), 1u << 31, 1);
  EXPECT_EQ(glq_clipper_AngleToPseudo(ANG45), 1u << 29);
  EXPECT_EQ(glq_clipper_AngleToPseudo(ANG270), 3u << 30);

  const int fov = render_fov;
  const unsigned scale = ratio_scale;
  const float mult = render_multiplier;
  render_fov = 90;
  ratio_scale = 1;
  render_multiplier = 1.0f;
  const angle_t degree = 11930464;
  struct Case {
    double pitch;  // degrees, up negative
    angle_t want;
  };
  const Case cases[] = {
    {0, 47 * degree}, {30, 62 * degree}, {-30, 62 * degree}, {50, 0xFFFFFFFFu}, {-50, 0xFFFFFFFFu},
  };
  for (const Case &c : cases) {
    viewpitch = (angle_t)(int32_t)lround(c.pitch * degree);
    EXPECT_EQ(glq_FrustumAngle(), c.want) << c.pitch;
  }
  // The most negative pitch has no magnitude in 32 bits: still nothing culled.
  viewpitch = 0x80000000u;
  EXPECT_EQ(glq_FrustumAngle(), 0xFFFFFFFFu);
  // A field of view wide enough to keep half a turn or more culls nothing.
  viewpitch = 0;
  render_fov = 160;
  ratio_scale = 4;
  EXPECT_EQ(glq_FrustumAngle(), 0xFFFFFFFFu);
  render_fov = fov;
  ratio_scale = scale;
  render_multiplier = mult;
}

TEST(GLClipper, FrustumPlanesAndSpheres)
{
  // Identity matrices: the planes of the unit cube, normalised.
  for (int i = 0; i < 16; i++)
    projMatrix[i] = modelMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
  glq_FrustrumSetup();
  const float want[6][4] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
  for (int p = 0; p < 6; p++)
    for (int c = 0; c < 4; c++)
      EXPECT_FLOAT_EQ(frustum[p][c], want[p][c]) << p << "," << c;

  EXPECT_TRUE(glq_SphereInFrustum(0, 0, 0, 0.1f));
  // Touching the right plane from outside: outside.
  EXPECT_FALSE(glq_SphereInFrustum(1.5f, 0, 0, 0.5f));
  EXPECT_TRUE(glq_SphereInFrustum(1.4f, 0, 0, 0.5f));
  // Near and far are not tested.
  EXPECT_TRUE(glq_SphereInFrustum(0, 0, 5, 0.1f));
}

//
// Item pools
//

TEST(GLItems, PoolsGrowAndAreReused)
{
  glq_FreeDrawInfo();
  for (int k = 1; k < GLDIT_TYPES; k++)
    EXPECT_EQ(glq_itemsizes[k] % 8, 0) << k;
  EXPECT_GE(glq_itemsizes[GLDIT_WALL], (int)sizeof(GLWall));

  GLWall wall = {};
  glq_AddDrawItem(GLDIT_WALL, &wall);
  ASSERT_EQ(glq_drawinfo.maxsize, 1);
  EXPECT_EQ(glq_drawinfo.data[0].maxsize, 65536);

  // Health bars take 32 bytes: 2048 of them fill a pool exactly, so the
  // 2048th (counting the wall) opens the next one.
  glq_ResetDrawInfo();
  ASSERT_EQ(glq_itemsizes[GLDIT_HBAR], 32);
  GLHealthBar bar = {};
  for (int i = 0; i < 2047; i++)
    glq_AddDrawItem(GLDIT_HBAR, &bar);
  EXPECT_EQ(glq_drawinfo.maxsize, 1);
  EXPECT_EQ(glq_drawinfo.data[0].size, 65504);
  glq_AddDrawItem(GLDIT_HBAR, &bar);
  EXPECT_EQ(glq_drawinfo.maxsize, 2);
  EXPECT_EQ(glq_drawinfo.size, 1);
  EXPECT_EQ(glq_drawinfo.data[1].size, 32);

  // Copies: the caller's record may change after adding.
  glq_FreeDrawInfo();
  for (int i = 0; i < 200; i++) {
    wall.ytop = (float)i;
    glq_AddDrawItem(GLDIT_WALL, &wall);
  }
  EXPECT_EQ(glq_drawinfo.items[GLDIT_WALL][17].wall->ytop, 17.0f);
  EXPECT_EQ(glq_drawinfo.max_items[GLDIT_WALL], 256);
  glq_InitDrawScene();
  for (int i = 0; i < 10; i++)
    glq_AddDrawItem(GLDIT_WALL, &wall);
  EXPECT_EQ(glq_drawinfo.maxsize, 1);
  EXPECT_EQ(glq_drawinfo.num_items[GLDIT_WALL], 10);
  EXPECT_EQ(glq_drawinfo.max_items[GLDIT_WALL], 256);
  glq_FreeDrawInfo();
  EXPECT_EQ(glq_drawinfo.maxsize, 0);
  EXPECT_EQ(glq_drawinfo.items[GLDIT_WALL], nullptr);
}

TEST(GLItemsDeathTest, UnknownKindIsFatal)
{
  GLWall wall = {};
  for (int kind : {(int)GLDIT_NONE, (int)GLDIT_TYPES})
    EXPECT_EXIT(
        {
          StdoutToStderr();
          glq_AddDrawItem((GLDrawItemType)kind, &wall);
        },
        testing::ExitedWithCode(255), "glq_AddDrawItem: unknown GLDrawItemType " + std::to_string(kind));
}

//
// Over the fake driver
//

// MAP31: room A (a pentagon: two walls along the axes, one diagonal) and,
// east of it, room B raised 32 and lowered 32, behind a two-sided line with
// its back side (A's) offset by 8 and a masked middle; room C, east again,
// with a sky floor.
const char *const kItemRooms =
    "sector floor=0 ceil=128 floorflat=RSRED ceilflat=RSBLUE wall=STONE1 light=160\n"
    "  poly 0,0 256,0 256,256 32,256 0,224\n"
    "sector floor=32 ceil=96 floorflat=RSGREEN ceilflat=RSGREEN wall=STONE1 light=160\n"
    "  rect 256,0 512,256\n"
    "sector floor=0 ceil=128 floorflat=F_SKY1 ceilflat=RSBLUE wall=STONE1 light=160\n"
    "  rect 512,0 768,256\n"
    "line 256,0 256,256 back.xoff=8 back.upper=STONE1 back.lower=STONE1 back.mid=MIDBARS\n"
    "thing 1 128,128\n";

// The data of every test here: the sample with the fixture maps over it.
// Sky boxes: three faces, four (dropped), six with a long name and
// "fliptop", one named after the sky, one with a face that is no texture,
// one never closed.
const char *const kSkyDefs =
    "skybox BOX3 { STONE1 MIDBARS STONE1 }\n"
    "skybox BOX4 { STONE1 STONE1 STONE1 STONE1 }\n"
    "skybox longboxname fliptop other\n{ STONE1 MIDBARS STONE1 STONE1 MIDBARS STONE1 }\n"
    "skybox SKY1 { MIDBARS STONE1 STONE1 }\n"
    "skybox BADFACE { STONE1 NOSUCHTX STONE1 }\n"
    "skybox OPEN { STONE1 STONE1 STONE1\n";

void LoadFixtures(void)
{
  static const std::string wad = RS_WriteFixtureWad({{"MAP31", kItemRooms}});
  static std::string defs;
  if (defs.empty()) {
    ww_wad_t w;
    WW_Init(&w, "PWAD");
    WW_AddText(&w, "GLDEFS", kSkyDefs);
    defs = WriteWad(MakeTempDir() + "/skydefs.wad", w);
  }
  RS_SetResolution(320, 200);
  RS_LoadData({wad, defs});
}

// The OpenGL branch of the renderer for a scope, headless.
struct GLMode {
  GLMode()
  {
    testing::internal::CaptureStdout();
    V_InitMode(VID_MODEGL);
    testing::internal::GetCapturedStdout();
  }
  ~GLMode()
  {
    testing::internal::CaptureStdout();
    V_InitMode(VID_MODE32);
    testing::internal::GetCapturedStdout();
  }
};

struct FakeScene : ::testing::Test {
  static void SetUpTestSuite() { LoadFixtures(); }
  void SetUp() override
  {
    FakeGL_Install("2.0", "GL_ARB_texture_non_power_of_two GL_ARB_multitexture");
    testing::internal::CaptureStdout();
    glq_InitOpenGL(0);
    glq_InitTextureParams();
    testing::internal::GetCapturedStdout();
    glq_InitLightTable();
    M_ChangeAllowFog();
    FakeGL_ClearCalls();
  }
  void TearDown() override
  {
    glq_FlushTextures();
    FakeGL_Uninstall();
    players[displayplayer].fixedcolormap = 0;
    extralight = 0;
    gl_compatibility = 0;
    gl_lightmode_default = 0;
    M_ChangeLightMode();
    gl_ztrick = 0;
    flashing_hom = 0;
    viewangleoffset = 0;
  }
  // The arguments of the calls of one name.
  static std::vector<std::vector<double>> Calls(const std::string &name)
  {
    std::vector<std::vector<double>> r;
    for (const FakeGLCall &c : fake_gl.calls)
      if (c.name == name)
        r.push_back(c.args);
    return r;
  }
};

TEST_F(FakeScene, LightModeValues)
{
  gl_light_ambient = 20;
  glq_InitLightTable();
  gl_lightmode_default = gl_lightmode_hobrik;
  M_ChangeLightMode();
  EXPECT_EQ(gl_lightmode, 1);
  EXPECT_EQ(gl_rellight, 8);
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(0), 0.0f);
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(100), 20 / 255.0f);
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(200), 200 / 255.0f);
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(300), 1.0f);  // clamped

  gl_lightmode_default = gl_lightmode_krobel;
  M_ChangeLightMode();
  const int gamma = usegamma;
  usegamma = 0;
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(255), 1.0f);
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(0), 0.0f);
  // Stronger gamma rows keep dark levels brighter, read at lookup time.
  const float dark = glq_CalcLightLevel(64);
  usegamma = 4;
  EXPECT_GT(glq_CalcLightLevel(64), dark);
  usegamma = gamma;
  EXPECT_EQ(glq_CalcFogDensity(NULL, 100, GLDIT_WALL), 0.0f);

  // Fog based: full brightness, the darkness in the fog; floors twice as thick.
  gl_lightmode_default = gl_lightmode_fogbased;
  M_ChangeLightMode();
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(100), 1.0f);
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(230), 230 / 255.0f);
  const float d = glq_CalcFogDensity(NULL, 100, GLDIT_WALL);
  EXPECT_NEAR(d, 578.2, 0.1);
  EXPECT_FLOAT_EQ(glq_CalcFogDensity(NULL, 100, GLDIT_FLOOR), 2 * d);
  EXPECT_FLOAT_EQ(glq_CalcFogDensity(NULL, 100, GLDIT_CEILING), 2 * d);
  extralight = 1;
  EXPECT_FLOAT_EQ(glq_CalcLightLevel(100), 1.0f);
  EXPECT_FLOAT_EQ(glq_CalcFogDensity(NULL, 100, GLDIT_WALL), d - d / 3);
  extralight = 0;
  FakeGL_ClearCalls();
  glq_SetFog(d);
  glq_SetFog(d);  // sent once
  auto sent = Calls("glFogf");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], GL_FOG_DENSITY);
  EXPECT_NEAR(sent[0][1], 1.129, 0.001);
  EXPECT_EQ(FakeGL_Count("glEnable"), 1);
  glq_SetFog(0);
  EXPECT_EQ(FakeGL_Count("glDisable"), 1);
  EXPECT_EQ(gl_CurrentFogDensity, -1.0f);

  // Hobrik's fog: none under a sky, none while fog is off for the frame.
  gl_lightmode_default = gl_lightmode_hobrik;
  M_ChangeLightMode();
  sector_t sky = {}, plain = {};
  sky.ceilingpic = (short)skyflatnum;
  plain.floorpic = plain.ceilingpic = (short)(skyflatnum + 1);
  gl_use_fog = 1;
  EXPECT_EQ(glq_CalcFogDensity(&sky, 100, GLDIT_WALL), 0.0f);
  EXPECT_EQ(glq_CalcFogDensity(&plain, 100, GLDIT_WALL), distfogtable[1][100]);
  EXPECT_GT(distfogtable[1][100], 0.0f);
  gl_use_fog = 0;
  EXPECT_EQ(glq_CalcFogDensity(&plain, 100, GLDIT_WALL), 0.0f);
}

TEST_F(FakeScene, LightModeRefusalsAndGamma)
{
  gl_compatibility = 1;
  for (int mode : {2, 3}) {
    gl_lightmode_default = mode;
    testing::internal::CaptureStdout();
    M_ChangeLightMode();
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string name = mode == 2 ? "fog based" : "shaders";
    EXPECT_NE(log.find("M_ChangeLightMode: '" + name + "' sector light mode is not allowed in gl_compatibility mode\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(gl_lightmode, 0);
  }
  gl_compatibility = 0;
  // The shader program cannot be set up yet: mode 3 falls back silently.
  gl_lightmode_default = gl_lightmode_shaders;
  M_ChangeLightMode();
  EXPECT_EQ(gl_lightmode, 0);

  // From 1 to 0 the desktop ramp comes back and every texture is rebuilt.
  static int ramp_sets;
  static uint16_t last_red0;
  auto *const saved_set = glq_SetRamp;
  const int saved_support = gl_DeviceSupportsGamma;
  glq_SetRamp = [](const uint16_t *r, const uint16_t *, const uint16_t *) {
    ramp_sets++;
    last_red0 = r ? r[1] : 0;
    return 0;
  };
  gl_DeviceSupportsGamma = 1;
  gl_oldHardwareGamma[0][1] = 1234;
  gl_lightmode_default = gl_lightmode_hobrik;
  M_ChangeLightMode();
  EXPECT_EQ(gl_hardware_gamma, 1);
  glq_BindFlat(glq_RegisterFlat(0, 1), 0);
  const int built = FakeGL_Count("glGenTextures");
  EXPECT_GT(built, 0);
  ramp_sets = 0;
  FakeGL_ClearCalls();
  gl_lightmode_default = gl_lightmode_krobel;
  M_ChangeLightMode();
  EXPECT_EQ(gl_hardware_gamma, 0);
  EXPECT_EQ(ramp_sets, 1);
  EXPECT_EQ(last_red0, 1234);
  EXPECT_GT(FakeGL_Count("glDeleteTextures"), 0);
  glq_SetRamp = saved_set;
  gl_DeviceSupportsGamma = saved_support;
}

TEST_F(FakeScene, FrameDecisions)
{
  RS_StartLevel(1);
  player_t *p = &players[displayplayer];

  // Fog: on by the setting or the fog-based mode, never under a fixed colormap
  // or in compatibility mode.
  struct FogCase {
    int compat, fog, mode, fixed;
    int want;
  };
  const FogCase fogs[] = {
    {0, 1, 0, 0, 1}, {0, 0, 0, 0, 0}, {0, 0, 2, 0, 1}, {0, 1, 0, 1, 0}, {0, 0, 2, 32, 0}, {1, 1, 0, 0, 0},
  };
  const int fog = gl_fog;
  for (const FogCase &c : fogs) {
    gl_compatibility = c.compat;
    gl_fog = c.fog;
    gl_lightmode_default = c.mode;
    M_ChangeLightMode();
    p->fixedcolormap = c.fixed;
    frame_fixedcolormap = c.fixed;
    glq_StartDrawScene();
    EXPECT_EQ(gl_use_fog, c.want) << c.compat << c.fog << c.mode << c.fixed;
  }
  gl_fog = fog;
  gl_compatibility = 0;
  frame_fixedcolormap = 0;

  // Invulnerability.
  struct InvulCase {
    int zell, hires, version;
    unsigned want;
  };
  const InvulCase invuls[] = {
    {1, 0, OPENGL_VERSION_1_3, INVUL_COLORMAP},
    {1, 1, OPENGL_VERSION_1_3, INVUL_GREY},
    {0, 0, OPENGL_VERSION_1_3, INVUL_GREY},
    {0, 0, OPENGL_VERSION_1_2, INVUL_INVERT},
  };
  const int zell = gl_zell_colormaps, version = gl_version;
  const unsigned hires = gl_has_hires;
  p->fixedcolormap = 32;
  for (const InvulCase &c : invuls) {
    gl_zell_colormaps = c.zell;
    gl_has_hires = c.hires;
    gl_version = c.version;
    glq_StartDrawScene();
    EXPECT_EQ(invul_method, c.want) << c.zell << c.hires << c.version;
  }
  p->fixedcolormap = 1;  // light amplification: no effect
  glq_StartDrawScene();
  EXPECT_EQ(invul_method, 0u);
  p->fixedcolormap = 0;
  gl_zell_colormaps = zell;
  gl_has_hires = hires;
  gl_version = version;

  // The frame stamp wraps.
  rendermarker = 255;
  glq_StartDrawScene();
  EXPECT_EQ(rendermarker, 0);

  // The depth trick: disjoint halves in turn, the depth buffer never cleared.
  gl_ztrick = 1;
  FakeGL_ClearCalls();
  glq_Clear();
  glq_Clear();
  auto ranges = Calls("glDepthRange");
  ASSERT_EQ(ranges.size(), 2u);
  std::vector<double> a = {ranges[0][0], ranges[0][1]}, b = {ranges[1][0], ranges[1][1]};
  if (a[0] != 0)
    std::swap(a, b);
  EXPECT_EQ(a[0], 0.0);
  EXPECT_NEAR(a[1], 0.49998999, 1e-7);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(b[1], 0.5);
  for (const auto &c : Calls("glClear"))
    EXPECT_FALSE((int)c[0] & GL_DEPTH_BUFFER_BIT);
  gl_ztrick = 0;

  // The flashing background: red at remainders 0..8 of 20, black otherwise.
  flashing_hom = 1;
  const int tic = gametic;
  int red = 0;
  for (gametic = 0; gametic < 20; gametic++) {
    FakeGL_ClearCalls();
    glq_Clear();
    auto colours = Calls("glClearColor");
    ASSERT_FALSE(colours.empty());
    const bool is_red = colours[0][0] == 1.0 && colours[0][1] == 0.0;
    EXPECT_EQ(is_red, gametic % 20 <= 8) << gametic;
    red += is_red;
  }
  EXPECT_EQ(red, 9);
  gametic = tic;
  flashing_hom = 0;
}

TEST_F(FakeScene, WeaponOnlyWithinAnEighthOfATurn)
{
  RS_StartLevel(1);
  RS_SetView(256, 256, 0);
  RS_SetWeapon(S_PISTOL);
  glq_SetPalette(0);
  GLMode gl;
  for (const auto &c : std::vector<std::pair<int, bool>>{
           {0, true}, {1 << 29, true}, {-(1 << 29), true}, {1 << 30, false}, {(int)0x80000000u, false}}) {
    viewangleoffset = c.first;
    R_SetupFrame(&players[0]);
    FakeGL_ClearCalls();
    glq_EndDrawScene();
    EXPECT_EQ(FakeGL_Count("glBegin") > 0, c.second) << c.first;
  }
  RS_SetWeapon(0);
}

//
// Items of map-builder fixtures
//

struct FakeItems : FakeScene {
  GLMode *gl = nullptr;
  void SetUp() override
  {
    FakeScene::SetUp();
    gl = new GLMode;
    RS_StartLevel(31);
    gl_preprocessed = vfalse;
    glq_PreprocessLevel();
    Frame(128, 128, 0);
  }
  void TearDown() override
  {
    render_precise = 0;
    M_ChangeRenderPrecise();
    delete gl;
    gl_blend_animations = 0;
    general_translucency = 1;
    fake_contrast = 1;
    FakeScene::TearDown();
  }
  // A new frame from a viewpoint: the lists empty, the stamps new.
  static void Frame(double x, double y, double angle, double eye = 41)
  {
    RS_SetView(x, y, angle, 0, eye);
    R_InterpolateView(&players[0]);
    R_SetupFrame(&players[0]);
    glq_InitDrawScene();
    glq_StartDrawScene();
  }
  static std::vector<GLWall *> Walls(GLDrawItemType kind)
  {
    std::vector<GLWall *> r;
    for (int i = 0; i < glq_drawinfo.num_items[kind]; i++)
      r.push_back(glq_drawinfo.items[kind][i].wall);
    return r;
  }
  static std::vector<GLFlat *> Flats(GLDrawItemType kind)
  {
    std::vector<GLFlat *> r;
    for (int i = 0; i < glq_drawinfo.num_items[kind]; i++)
      r.push_back(glq_drawinfo.items[kind][i].flat);
    return r;
  }
  static int Line(int x1, int y1, int x2, int y2)
  {
    for (int i = 0; i < numlines; i++) {
      const line_t *l = &lines[i];
      if ((l->v1->x == x1 << 16 && l->v1->y == y1 << 16 && l->v2->x == x2 << 16 && l->v2->y == y2 << 16) ||
          (l->v2->x == x1 << 16 && l->v2->y == y1 << 16 && l->v1->x == x2 << 16 && l->v1->y == y2 << 16))
        return i;
    }
    ADD_FAILURE() << "no line " << x1 << "," << y1 << " " << x2 << "," << y2;
    return 0;
  }
  // The segs of a line's side facing the sector.
  static std::vector<seg_t *> Segs(int line, const sector_t *facing)
  {
    std::vector<seg_t *> r;
    for (int i = 0; i < numsegs; i++)
      if (segs[i].linedef == &lines[line] && segs[i].frontsector == facing)
        r.push_back(&segs[i]);
    return r;
  }
  static void AddLine(int line, const sector_t *facing)
  {
    for (seg_t *seg : Segs(line, facing))
      glq_AddWall(seg);
  }
  static sector_t *SectorAt(int x, int y) { return R_PointInSubsector(x << 16, y << 16)->sector; }
};

TEST_F(FakeItems, WallsOfASide)
{
  sector_t *a = SectorAt(128, 128), *c = SectorAt(600, 128);
  const int border = Line(256, 0, 256, 256);

  // Seen from A: the upper and lower walls of B's heights, the masked middle,
  // and on the back side u runs from ur = 8/64 to ul = ur + 256/64.
  AddLine(border, a);
  auto walls = Walls(GLDIT_WALL);
  ASSERT_EQ(walls.size(), 2u);
  for (const GLWall *w : walls) {
    EXPECT_EQ(w->glseg, &gl_lines[border]);
    EXPECT_FLOAT_EQ(w->ur, 0.125f);
    EXPECT_FLOAT_EQ(w->ul, 4.125f);
  }
  EXPECT_EQ(walls[0]->flag, GLWF_UPPER);
  EXPECT_FLOAT_EQ(walls[0]->ytop, 128 / 128.0f + 0.001f);
  EXPECT_FLOAT_EQ(walls[0]->ybottom, 96 / 128.0f - 0.001f);
  EXPECT_EQ(walls[1]->flag, GLWF_LOWER);
  EXPECT_FLOAT_EQ(walls[1]->ytop, 32 / 128.0f + 0.001f);
  // The masked middle: opaque with tranlump -1, in the opening B leaves, v
  // a fraction of the picture's height (not an integer division's 0).
  auto masked = Walls(GLDIT_MWALL);
  ASSERT_EQ(masked.size(), 1u);
  EXPECT_EQ(masked[0]->flag, GLWF_MIDDLE_TWOSIDED);
  EXPECT_FLOAT_EQ(masked[0]->ytop, 96 / 128.0f);
  EXPECT_FLOAT_EQ(masked[0]->ybottom, 32 / 128.0f);
  EXPECT_FLOAT_EQ(masked[0]->alpha, 1.0f);
  EXPECT_GT(masked[0]->vb, masked[0]->vt);
  EXPECT_GT(masked[0]->vb, 0.0f);
  EXPECT_TRUE(Walls(GLDIT_TWALL).empty());

  // The same side again in the frame adds nothing; a new frame adds it again.
  AddLine(border, a);
  EXPECT_EQ(Walls(GLDIT_WALL).size(), 2u);
  Frame(128, 128, 0);
  // With tranlump 0 and translucency on: translucent at the filter's share.
  lines[border].tranlump = 0;
  AddLine(border, a);
  lines[border].tranlump = -1;
  auto translucent = Walls(GLDIT_TWALL);
  ASSERT_EQ(translucent.size(), 1u);
  EXPECT_FLOAT_EQ(translucent[0]->alpha, tran_filter_pct / 100.0f);
  EXPECT_TRUE(Walls(GLDIT_MWALL).empty());

  // Fake contrast: +16 along the y axis, -16 along the x axis, 0 diagonal.
  struct Contrast {
    int x1, y1, x2, y2, rel;
  };
  const Contrast contrasts[] = {{0, 0, 0, 224, 16}, {0, 0, 256, 0, -16}, {0, 224, 32, 256, 0}};
  for (const Contrast &k : contrasts) {
    Frame(128, 128, 0);
    AddLine(Line(k.x1, k.y1, k.x2, k.y2), a);
    auto one = Walls(GLDIT_WALL);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->flag, GLWF_MIDDLE_ONESIDED);
    EXPECT_FLOAT_EQ(one[0]->light, glq_CalcLightLevel(160 + k.rel)) << k.rel;
  }

  // Without an upper texture and with the stencil: a flooded upper plane,
  // only while the eye is at or below the back ceiling; none without it.
  const int stencil = gl_use_stencil;
  side_t *back = &sides[lines[border].sidenum[1]];
  const short upper = back->toptexture;
  back->toptexture = 0;
  struct Flood {
    int use_stencil;
    double eye;
    size_t want;
  };
  for (const Flood &f : {Flood{1, 41, 1}, Flood{1, 100, 0}, Flood{0, 41, 0}}) {
    gl_use_stencil = f.use_stencil;
    Frame(128, 128, 0, f.eye);
    AddLine(border, a);
    auto flooded = Walls(GLDIT_FWALL);
    ASSERT_EQ(flooded.size(), f.want) << f.use_stencil << " " << f.eye;
    if (f.want) {
      EXPECT_EQ(flooded[0]->flag, GLWF_UPPER_FLOOD);
    }
    EXPECT_EQ(Walls(GLDIT_WALL).size(), 1u);  // the lower wall alone
  }
  back->toptexture = upper;
  gl_use_stencil = stencil;

  // Every sky wall below a sky floor is a floor sky.
  Frame(600, 128, 0);
  for (int i = 0; i < numlines; i++)
    AddLine(i, c);
  EXPECT_GT(glq_drawinfo.num_items[GLDIT_SWALL], 0);
  EXPECT_EQ(SkyBox.type, 2u);
}

TEST_F(FakeItems, ASideOfThreeSegsIsOneWall)
{
  // The sample's first map has sides the nodes split into three segs or more.
  RS_StartLevel(1);
  gl_preprocessed = vfalse;
  glq_PreprocessLevel();
  Frame(256, 256, 0);
  int line = -1;
  for (int i = 0; i < numlines && line < 0; i++)
    if (!lines[i].backsector && Segs(i, lines[i].frontsector).size() >= 3)
      line = i;
  ASSERT_GE(line, 0);
  AddLine(line, lines[line].frontsector);
  auto walls = Walls(GLDIT_WALL);
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(walls[0]->glseg, &gl_lines[line]);
  EXPECT_FLOAT_EQ(walls[0]->glseg->x1, -(float)lines[line].v1->x / 8388608.0f);
  EXPECT_FLOAT_EQ(walls[0]->glseg->z2, (float)lines[line].v2->y / 8388608.0f);
}

TEST_F(FakeItems, BlendedAnimationOverlay)
{
  sector_t *a = SectorAt(128, 128);
  const int stone = R_TextureNumForName("STONE1");
  static anim_t anim;
  anim = {vtrue, stone + 2, stone, 3, 8};
  std::vector<TAnimItemParam> table((size_t)numtextures + 1);
  table[(size_t)stone].anim = &anim;
  TAnimItemParam *const saved = anim_textures;
  anim_textures = table.data();
  gl_blend_animations = 1;
  const int level = leveltime;
  const fixed_t frac = tic_vars.frac;
  leveltime = 9;  // one tic after a frame change
  tic_vars.frac = FRACUNIT / 2;
  AddLine(Line(0, 0, 0, 224), a);
  auto overlay = Walls(GLDIT_AWALL);
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_FLOAT_EQ(overlay[0]->alpha, 0.9375f);
  EXPECT_EQ(overlay[0]->gltexture->index, stone);
  auto wall = Walls(GLDIT_WALL);
  ASSERT_EQ(wall.size(), 1u);
  EXPECT_FLOAT_EQ(wall[0]->alpha, 1.0f);
  EXPECT_EQ(wall[0]->gltexture->index, stone + 1);
  leveltime = level;
  tic_vars.frac = frac;
  anim_textures = saved;
}

// Seamless walls: a vertex that A and B share holds both rooms' plane
// heights, a wall ending there gets extra edge vertices between its own
// top and bottom, and a moving floor's vertices are recomputed lazily, once
// per frame.
TEST_F(FakeItems, SeamlessEdgesSplitAtNeighbourHeights)
{
  sector_t *b = SectorAt(384, 128);
  auto heights = [](int x, int y) {
    for (int i = 0; i < numvertexes; i++)
      if (vertexes[i].x == x << 16 && vertexes[i].y == y << 16) {
        const vertexsplit_info_t *vi = &gl_vertexsplit[i];
        return std::vector<float>(vi->heightlist, vi->heightlist + vi->numheights);
      }
    ADD_FAILURE() << "no vertex " << x << "," << y;
    return std::vector<float>();
  };
  auto expect_heights = [&](int x, int y, std::vector<float> want) {
    const std::vector<float> got = heights(x, y);
    ASSERT_EQ(got.size(), want.size()) << x << "," << y;
    for (size_t i = 0; i < want.size(); i++)
      EXPECT_FLOAT_EQ(got[i], want[i]) << x << "," << y << " [" << i << "]";
  };

  // Built at once when "render_precise" is switched on mid-level.
  ASSERT_EQ(gl_vertexsplit, nullptr);
  render_precise = 1;
  M_ChangeRenderPrecise();
  ASSERT_TRUE(gl_seamless);
  ASSERT_NE(gl_vertexsplit, nullptr);
  const float a_floor = -0.001f, a_ceil = 1.001f;
  expect_heights(256, 0, {a_floor, 0.25f - 0.001f, 0.75f + 0.001f, a_ceil});
  expect_heights(512, 256, {a_floor, 0.25f - 0.001f, 0.75f + 0.001f, a_ceil});
  expect_heights(0, 0, {});  // A's alone

  // A's wall along y = 0 gets B's two heights on its edge at (256, 0), in
  // the fan's order (up the left edge, down the right one), and nothing at
  // (0, 0).
  auto drawn = [&](int line) {
    Frame(128, 128, 0);
    AddLine(line, SectorAt(128, 128));
    auto walls = Walls(GLDIT_WALL);
    EXPECT_EQ(walls.size(), 1u);
    FakeGL_ClearCalls();
    if (!walls.empty())
      glq_ProcessWall(walls[0]);
    std::vector<float> ys;
    for (const auto &v : Calls("glVertex3f"))
      ys.push_back((float)v[1]);
    return ys;
  };
  const int south = Line(0, 0, 256, 0);
  const bool ends_at_b = lines[south].v2->x == 256 << 16;
  std::vector<float> ys = drawn(south);
  ASSERT_EQ(ys.size(), 6u);
  const float low = 0.25f - 0.001f, high = 0.75f + 0.001f;
  if (ends_at_b) {
    EXPECT_FLOAT_EQ(ys[3], high);
    EXPECT_FLOAT_EQ(ys[4], low);
  } else {
    EXPECT_FLOAT_EQ(ys[1], low);
    EXPECT_FLOAT_EQ(ys[2], high);
  }
  EXPECT_EQ(FakeGL_Count("glTexCoord2f"), 6);

  // B's floor moves up 16: its vertices are marked, and recomputed only
  // when next drawn in a new frame; A's own corner is left alone.
  T_MovePlane(b, 16 << 16, 48 << 16, vfalse, 0, 1);
  ASSERT_EQ(b->floorheight, 48 << 16);
  const float raised = 48 / 128.0f - 0.001f;
  expect_heights(256, 0, {a_floor, low, high, a_ceil});
  Frame(128, 128, 0);
  const vertex_t *corner = lines[south].v1->x == 256 << 16 ? lines[south].v1 : lines[south].v2;
  glq_RecalcVertexHeights(corner);
  expect_heights(256, 0, {a_floor, raised, high, a_ceil});
  expect_heights(512, 0, {a_floor, 0.25f - 0.001f, high, a_ceil});  // not drawn yet
  EXPECT_FALSE(gl_vertexsplit[corner - vertexes].changed);

  // A second move in the same frame waits for the next one.
  T_MovePlane(b, 16 << 16, 64 << 16, vfalse, 0, 1);
  ASSERT_EQ(b->floorheight, 64 << 16);
  glq_RecalcVertexHeights(corner);
  expect_heights(256, 0, {a_floor, raised, high, a_ceil});
  ys = drawn(south);  // a new frame
  ASSERT_EQ(ys.size(), 6u);
  EXPECT_FLOAT_EQ(ends_at_b ? ys[4] : ys[1], 0.5f - 0.001f);

  // Off: the data goes, and walls are drawn as four corners.
  render_precise = 0;
  M_ChangeRenderPrecise();
  EXPECT_FALSE(gl_seamless);
  EXPECT_EQ(gl_vertexsplit, nullptr);
  EXPECT_EQ(gl_splitsbysector, nullptr);
  EXPECT_EQ(drawn(south).size(), 4u);
}

TEST_F(FakeItems, FlatsOfAPlane)
{
  sector_t *a = SectorAt(128, 128);
  const int sector = a->iSectorID;
  const int red = R_FlatNumForName("RSRED");
  visplane_t floor = {}, ceiling = {};
  floor.picnum = red;
  floor.lightlevel = 160;
  floor.height = a->floorheight;
  ceiling = floor;
  ceiling.height = a->ceilingheight;

  // Nothing at eye height, either way.
  Frame(128, 128, 0, 0);
  floor.height = viewz;
  ceiling.height = viewz;
  glq_AddPlane((int)(R_PointInSubsector(128 << 16, 128 << 16) - subsectors), &floor, &ceiling);
  EXPECT_TRUE(Flats(GLDIT_FLOOR).empty());
  EXPECT_TRUE(Flats(GLDIT_CEILING).empty());

  // Lit by the weapon's flash (160 + 32), fogged by the plane's own 160.
  gl_lightmode_default = gl_lightmode_hobrik;
  M_ChangeLightMode();
  Frame(128, 128, 0);
  extralight = 1;
  floor.height = a->floorheight;
  ceiling.height = a->ceilingheight;
  glq_AddPlane((int)(R_PointInSubsector(128 << 16, 128 << 16) - subsectors), &floor, &ceiling);
  extralight = 0;
  auto floors = Flats(GLDIT_FLOOR), ceilings = Flats(GLDIT_CEILING);
  ASSERT_EQ(floors.size(), 1u);
  ASSERT_EQ(ceilings.size(), 1u);
  EXPECT_FLOAT_EQ(floors[0]->light, 192 / 255.0f);
  EXPECT_FLOAT_EQ(floors[0]->fogdensity, gl_use_fog ? distfogtable[1][160] : 0.0f);
  EXPECT_EQ(floors[0]->sectornum, sector);
  EXPECT_EQ(floors[0]->flags, 0u);
  EXPECT_EQ(ceilings[0]->flags, (unsigned)GLFLAT_CEILING);
  EXPECT_FLOAT_EQ(ceilings[0]->z, 128 / 128.0f);

  // An offset of 32 map units is half a flat, and never clamps.
  Frame(128, 128, 0);
  a->floor_xoffs = 32 << 16;
  glq_AddFlat(sector, vfalse, &floor);
  a->floor_xoffs = 0;
  floors = Flats(GLDIT_FLOOR);
  ASSERT_EQ(floors.size(), 1u);
  EXPECT_FLOAT_EQ(floors[0]->uoffs, 0.5f);
  EXPECT_FLOAT_EQ(floors[0]->voffs, 0.0f);
  EXPECT_EQ(floors[0]->flags, (unsigned)GLFLAT_HAVE_OFFSET);
  sectorloops[sector].flags |= GLSECTOR_CLAMPED;
  tex_filter[MIP_TEXTURE].mag_filter = GL_NEAREST;
  auto clamps = [](void) {
    int n = 0;
    for (const FakeGLCall &c : fake_gl.calls)
      if (c.name == "glTexParameteri" && (c.args[1] == GL_TEXTURE_WRAP_S || c.args[1] == GL_TEXTURE_WRAP_T) &&
          c.args[2] != GL_REPEAT)
        n++;
    return n;
  };
  FakeGL_ClearCalls();
  glq_DrawFlat(floors[0]);
  EXPECT_EQ(clamps(), 0);
  EXPECT_EQ(FakeGL_Count("glDrawArrays"), sectorloops[sector].loopcount);
  floors[0]->flags = 0;
  FakeGL_ClearCalls();
  glq_DrawFlat(floors[0]);
  EXPECT_GT(clamps(), 0);

  // A sky ceiling adds nothing.
  sector_t *c = SectorAt(600, 128);
  Frame(600, 128, 0);
  glq_AddFlat(c->iSectorID, vfalse, &floor);
  EXPECT_TRUE(Flats(GLDIT_FLOOR).empty());
}

//
// Sprites, health bars and the draw passes
//

struct FakeSprites : FakeItems {
  void SetUp() override
  {
    FakeItems::SetUp();
    RS_RemoveThings();
    Frame(128, 128, 0);
  }
  void TearDown() override
  {
    health_bar = 0;
    health_bar_full_length = 1;
    gl_spriteclip = spriteclip_smart;
    gl_spriteclip_threshold = 10;
    M_ChangeSpriteClip();
    gl_sprites_frustum_culling = 1;
    sprites_vorn_order = 1;
    show_alive = 0;
    gl_use_display_lists = 0;
    glq_CleanDisplayLists();
    walkcamera.type = 0;
    FakeItems::TearDown();
  }
  static std::vector<GLSprite *> Sprites(GLDrawItemType kind)
  {
    std::vector<GLSprite *> r;
    for (int i = 0; i < glq_drawinfo.num_items[kind]; i++)
      r.push_back(glq_drawinfo.items[kind][i].sprite);
    return r;
  }
  static int Filed(void)
  {
    return glq_drawinfo.num_items[GLDIT_SPRITE] + glq_drawinfo.num_items[GLDIT_TSPRITE];
  }
  // Projects one thing of the type at the spot from the current frame's view,
  // and removes it again; the items it filed stay.
  static int Project(int type, double x, double y, int health_pct = 100)
  {
    mobj_t *mo = RS_SpawnThing(type, x, y);
    mo->health = mo->info->spawnhealth * health_pct / 100;
    const int before = Filed();
    glq_ProjectSprite(mo);
    P_RemoveMobj(mo);
    return Filed() - before;
  }
};

TEST_F(FakeSprites, ProjectionCases)
{
  // Depth and side: {ahead, aside, pitch, filed}. The near plane is 4 units;
  // a pitched view keeps what lies within 32 times its depth aside.
  gl_sprites_frustum_culling = 0;
  struct Case {
    double ahead, aside, pitch;
    int filed;
  };
  const Case cases[] = {
      {100, 401, 0, 0}, {100, 40, 0, 1}, {100, 401, 20, 1}, {100, 3300, 20, 0},
  };
  for (const Case &k : cases) {
    RS_SetView(128, 128, 0, k.pitch, 41);
    R_InterpolateView(&players[0]);
    R_SetupFrame(&players[0]);
    glq_StartDrawScene();
    EXPECT_EQ(Project(MT_POSSESSED, 128 + k.ahead, 128 + k.aside), k.filed)
        << k.ahead << " ahead, " << k.aside << " aside, pitch " << k.pitch;
  }

  // A thing exactly at the near plane's depth is kept, one closer is not.
  for (int closer : {0, 1}) {
    Frame(128, 128, 0);
    mobj_t *mo = RS_SpawnThing(MT_POSSESSED, 132, 128);
    const fixed_t tz = FixedMul(mo->x - viewx, viewcos) + FixedMul(mo->y - viewy, viewsin);
    const fixed_t saved = r_near_clip_plane;
    r_near_clip_plane = tz + closer;
    glq_ProjectSprite(mo);
    r_near_clip_plane = saved;
    EXPECT_EQ(Filed(), 1 - closer) << closer;
    P_RemoveMobj(mo);
  }

  // The viewer's own body is not drawn from its eyes.
  Frame(128, 128, 0);
  glq_ProjectSprite(players[displayplayer].mo);
  EXPECT_EQ(Filed(), 0);

  // Partial invisibility and translucency file the blended list; the map
  // key wraps like the loader's.
  Frame(128, 128, 0);
  mobj_t *ghost = RS_SpawnThing(MT_POSSESSED, 200, 100, 0, MF_SHADOW);
  glq_ProjectSprite(ghost);
  ASSERT_EQ(Sprites(GLDIT_TSPRITE).size(), 1u);
  const GLSprite *g = Sprites(GLDIT_TSPRITE)[0];
  EXPECT_EQ(g->xy, (int)((uint32_t)ghost->x + (uint32_t)(ghost->y >> 16)));
  EXPECT_EQ(g->cm, 11);
  EXPECT_FLOAT_EQ(g->x, -200 / 128.0f);
  EXPECT_FLOAT_EQ(g->z, 100 / 128.0f);

  // A ghost draws dark whatever its light, and restores the blending.
  FakeGL_ClearCalls();
  glq_DrawSprite(Sprites(GLDIT_TSPRITE)[0]);
  auto colours = Calls("glColor4f");
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0], (std::vector<double>{0.2f, 0.2f, 0.2f, 0.33f}));
  auto blends = Calls("glBlendFunc");
  ASSERT_EQ(blends.size(), 2u);
  EXPECT_EQ(blends[0], (std::vector<double>{GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}));
  P_RemoveMobj(ghost);
}

struct FakeSpritesDeathTest : FakeSprites {};

TEST_F(FakeSpritesDeathTest, FramePastItsSpritesFramesIsFatal)
{
  mobj_t *mo = RS_SpawnThing(MT_POSSESSED, 200, 128);
  mo->frame = sprites[mo->sprite].numframes;
  EXPECT_EXIT(
      {
        StdoutToStderr();
        glq_ProjectSprite(mo);
      },
      testing::ExitedWithCode(255), "R_ProjectSprite: Missing spriteframes");
  P_RemoveMobj(mo);
}

TEST_F(FakeSprites, SinkingCorrection)
{
  // Smart clipping at threshold 10: a live monster sunk 5 is lifted, a
  // corpse at rest sunk 5 is not, nor anything sunk 20.
  gl_spriteclip = spriteclip_smart;
  gl_spriteclip_threshold = 10;
  M_ChangeSpriteClip();
  struct Case {
    int sunk;
    bool corpse;
    bool lifted;
  };
  const Case cases[] = {{5, false, true}, {5, true, false}, {20, false, false}};
  for (const Case &k : cases) {
    Frame(128, 128, 0);
    mobj_t *mo = RS_SpawnThing(MT_POSSESSED, 200, 128);
    if (k.corpse) {
      mo->flags |= MF_CORPSE;
      mo->tics = -1;
    }
    const spriteframe_t *f = &sprites[mo->sprite].spriteframes[mo->frame & FF_FRAMEMASK];
    // Every rotation of the frame sinks the same.
    std::vector<std::pair<rpatch_t *, int>> saved;
    for (int r = 0; r < 16; r++) {
      rpatch_t *p = const_cast<rpatch_t *>(R_CachePatchNum(firstspritelump + f->lump[r]));
      saved.push_back({p, p->topoffset});
      p->topoffset = p->height - k.sunk;
    }
    glq_ProjectSprite(mo);
    for (int r = 15; r >= 0; r--) {
      saved[(size_t)r].first->topoffset = saved[(size_t)r].second;
      R_UnlockPatchNum(firstspritelump + f->lump[r]);
    }
    ASSERT_EQ(Sprites(GLDIT_SPRITE).size(), 1u);
    const GLSprite *s = Sprites(GLDIT_SPRITE)[0];
    if (k.lifted)
      EXPECT_FLOAT_EQ(s->y2, 0.0f) << k.sunk << (k.corpse ? " corpse" : "");
    else
      EXPECT_FLOAT_EQ(s->y2, -k.sunk / 128.0f) << k.sunk << (k.corpse ? " corpse" : "");
    P_RemoveMobj(mo);
  }
}

TEST_F(FakeSprites, UprightAndTiltedQuads)
{
  // Pitched 89 degrees down: a barrel stays upright, a bonus tilts by 87.
  RS_SetView(128, 128, 0, 89, 41);
  R_InterpolateView(&players[0]);
  R_SetupFrame(&players[0]);
  glq_StartDrawScene();
  EXPECT_FLOAT_EQ(paperitems_pitch, 87.0f);
  gl_sprites_frustum_culling = 0;
  struct Case {
    int type;
    bool upright;
  };
  for (const Case &k : {Case{MT_BARREL, true}, Case{MT_MISC2, false}}) {
    glq_ResetDrawInfo();
    ASSERT_EQ(Project(k.type, 200, 128), 1);
    FakeGL_ClearCalls();
    glq_DrawSprite(Sprites(GLDIT_SPRITE)[0]);
    auto v = Calls("glVertex3f");
    ASSERT_EQ(v.size(), 4u);
    // Top and bottom of the left edge: the same point in the map plane
    // when upright, apart by the tilt otherwise.
    const double dx = v[2][0] - v[0][0], dy = v[0][1] - v[2][1];
    if (k.upright) {
      EXPECT_NEAR(dx, 0.0, 1e-6);
    } else {
      const GLSprite *s = Sprites(GLDIT_SPRITE)[0];
      const double h = s->y1 - s->y2;
      EXPECT_NEAR(dy, h * cos(87 * M_PI / 180), 1e-5);
      EXPECT_NEAR(std::fabs(dx), h * sin(87 * M_PI / 180), 1e-5);
    }
  }
}

TEST_F(FakeSprites, HealthBars)
{
  // {health %, spawn health, colour or -1 for none}.
  health_bar = 1;
  health_bar_full_length = 1;
  struct Case {
    int pct, spawnhealth, cm;
  };
  const Case cases[] = {{60, 20, CR_YELLOW}, {50, 20, CR_RED}, {100, 20, -1}, {100, 0, -1}};
  for (const Case &k : cases) {
    Frame(128, 128, 0);
    const int saved = mobjinfo[MT_POSSESSED].spawnhealth;
    mobj_t *mo = RS_SpawnThing(MT_POSSESSED, 200, 128);
    mobjinfo[MT_POSSESSED].spawnhealth = k.spawnhealth;
    mo->health = 20 * k.pct / 100;
    glq_ProjectSprite(mo);
    mobjinfo[MT_POSSESSED].spawnhealth = saved;
    const int bars = glq_drawinfo.num_items[GLDIT_HBAR];
    if (k.cm < 0) {
      EXPECT_EQ(bars, 0) << k.pct << "% of " << k.spawnhealth;
    } else {
      ASSERT_EQ(bars, 1) << k.pct << "%";
      const GLHealthBar *b = glq_drawinfo.items[GLDIT_HBAR][0].hbar;
      EXPECT_EQ(b->cm, k.cm);
      // Seen along +x the bar runs along GL z: its coloured part is the
      // share of the radius-wide bar, the rest grey.
      const double r = mo->radius / 8388608.0;
      EXPECT_NEAR(std::fabs(b->z2 - b->z1), r * k.pct / 100, 1e-6);
      EXPECT_NEAR(std::fabs(b->z2 - b->z3), r, 1e-6);
      FakeGL_ClearCalls();
      glq_DrawHealthBars();
      EXPECT_EQ(FakeGL_Count("glVertex3f"), 4);
      auto colours = Calls("glColor4f");
      ASSERT_EQ(colours.size(), 2u);
      EXPECT_FLOAT_EQ(colours[0][0], cm2RGB[k.cm][0]);
      EXPECT_FLOAT_EQ(colours[0][1], cm2RGB[k.cm][1]);
      EXPECT_EQ(colours[1], (std::vector<double>{0.5, 0.5, 0.5, 1}));
    }
    P_RemoveMobj(mo);
  }
}

// The last switch of a client array in the recorded calls.
std::string LastClientState(double array)
{
  std::string last;
  for (const FakeGLCall &c : fake_gl.calls)
    if ((c.name == "glEnableClientState" || c.name == "glDisableClientState") && c.args[0] == array)
      last = c.name;
  return last;
}

// A sprite item of its own, for the sorting cases.
GLSprite MakeSprite(GLTexture *t, fixed_t scale, int xy, int index)
{
  GLSprite s = {};
  s.gltexture = t;
  s.scale = scale;
  s.xy = xy;
  s.index = index;
  s.light = 1.0f;
  s.x2 = 0.1f;
  s.y1 = 0.1f;
  return s;
}

TEST_F(FakeSprites, PassesOfAnEmptySceneAndSkyModes)
{
  // An empty scene still sets and restores its state; the background sky
  // follows the sky mode (only the box sky's attempt is left when none is
  // defined).
  for (int mode : {skytype_none, skytype_standard, skytype_skydome, skytype_screen}) {
    gl_drawskys = mode;
    Frame(128, 128, 0);
    FakeGL_ClearCalls();
    glq_DrawScene(&players[0]);
    for (double array : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY})
      EXPECT_EQ(LastClientState(array), "glDisableClientState") << mode;
    EXPECT_EQ(Calls("glBlendFunc").back(), (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(FakeGL_Count("glDepthMask"), 0);
  }
  gl_drawskys = skytype_standard;
}

TEST_F(FakeSprites, SortingOfSprites)
{
  GLTexture *a = glq_RegisterPatch(firstspritelump), *b = glq_RegisterPatch(firstspritelump + 1);
  ASSERT_TRUE(a && b);

  // Translucent ones draw far first; opaque ones of one texture together.
  GLSprite near = MakeSprite(a, 4 * FRACUNIT, 1, 0), far = MakeSprite(a, FRACUNIT, 2, 1);
  glq_AddDrawItem(GLDIT_TSPRITE, &near);
  glq_AddDrawItem(GLDIT_TSPRITE, &far);
  GLSprite o1 = MakeSprite(a, FRACUNIT, 3, 2), o2 = MakeSprite(b, FRACUNIT, 4, 3), o3 = MakeSprite(a, 2, 5, 4);
  glq_AddDrawItem(GLDIT_SPRITE, &o1);
  glq_AddDrawItem(GLDIT_SPRITE, &o2);
  glq_AddDrawItem(GLDIT_SPRITE, &o3);
  FakeGL_ClearCalls();
  glq_DrawScene(&players[0]);
  // The lists as the passes walked them, from the end.
  std::vector<const GLTexture *> opaque;
  for (int i = glq_drawinfo.num_items[GLDIT_SPRITE] - 1; i >= 0; i--)
    opaque.push_back(glq_drawinfo.items[GLDIT_SPRITE][i].sprite->gltexture);
  ASSERT_EQ(opaque.size(), 3u);
  EXPECT_TRUE(opaque[0] == opaque[1] || opaque[1] == opaque[2]);
  auto t = Sprites(GLDIT_TSPRITE);
  EXPECT_EQ(t.back()->scale, FRACUNIT);  // walked from the end: far first
  EXPECT_EQ(FakeGL_Count("glDepthMask"), 2);

  // Order 2: of three sprites on one spot the one projected last is nudged
  // 0.2 map units toward the viewer.
  Frame(128, 128, 30);
  sprites_vorn_order = 2;
  gl_spriteindex = 10;
  GLSprite s[3] = {MakeSprite(a, FRACUNIT, 7, 4), MakeSprite(a, FRACUNIT, 7, 6), MakeSprite(a, FRACUNIT, 7, 5)};
  for (GLSprite &x : s)
    glq_AddDrawItem(GLDIT_SPRITE, &x);
  glq_DrawItemsSortSprites(GLDIT_SPRITE);
  int nudged = 0;
  for (const GLSprite *x : Sprites(GLDIT_SPRITE))
    if (x->x != 0.0f || x->z != 0.0f) {
      nudged++;
      EXPECT_EQ(x->index, 10);
      EXPECT_FLOAT_EQ(x->x, -0.0015625f * sin_inv_yaw);
      EXPECT_FLOAT_EQ(x->z, -0.0015625f * cos_inv_yaw);
    }
  EXPECT_EQ(nudged, 1);
  EXPECT_EQ(no_overlapped_sprites, 0);
}

TEST_F(FakeSprites, ShowAlivePulse)
{
  float lo = 2, hi = -1;
  for (unsigned ms = 0; ms < 1000; ms++) {
    lo = std::min(lo, glq_ShowAliveAlpha(ms));
    hi = std::max(hi, glq_ShowAliveAlpha(ms));
  }
  EXPECT_FLOAT_EQ(lo, 0.1f);
  EXPECT_FLOAT_EQ(hi, 1.0f);
  EXPECT_FLOAT_EQ(glq_ShowAliveAlpha(249), 1.0f);
  EXPECT_FLOAT_EQ(glq_ShowAliveAlpha(499), 0.1f);

  // Live monsters draw again through walls in the tint.
  show_alive = 1;
  mobj_t *mo = RS_SpawnThing(MT_POSSESSED, 200, 128);
  uint32_t (*const clock)(void) = I_MillisecondCounter;
  I_MillisecondCounter = [](void) -> uint32_t { return 125; };
  FakeGL_ClearCalls();
  glq_DrawScene(&players[0]);
  I_MillisecondCounter = clock;
  EXPECT_EQ(glq_drawinfo.num_items[GLDIT_ASPRITE], 1);
  const float a = glq_ShowAliveAlpha(125);
  int tinted = 0;
  for (const auto &c : Calls("glColor4f"))
    tinted += c == std::vector<double>{1.0, a, a, 1.0};
  EXPECT_EQ(tinted, 1);
  P_RemoveMobj(mo);
}

TEST_F(FakeSprites, DisplayListsDrawFlats)
{
  gl_use_display_lists = 1;
  glq_InitDisplayLists();
  ASSERT_EQ(flats_display_list_size, numsectors);
  Frame(128, 128, 0);
  sector_t *a = SectorAt(128, 128);
  visplane_t floor = {};
  floor.height = 0;
  floor.picnum = a->floorpic;
  floor.lightlevel = 160;
  glq_AddFlat(a->iSectorID, vfalse, &floor);
  ASSERT_EQ(glq_drawinfo.num_items[GLDIT_FLOOR], 1);
  FakeGL_ClearCalls();
  glq_DrawScene(&players[0]);
  EXPECT_EQ(FakeGL_Count("glCallList"), 1);
  EXPECT_EQ(FakeGL_Count("glDrawArrays"), 0);
  EXPECT_EQ(FakeGL_Count("glEnableClientState"), 0);
  glq_CleanDisplayLists();
  EXPECT_EQ(flats_display_list_size, 0);
  EXPECT_EQ(FakeGL_Count("glDeleteLists"), 1);
}

//
// The sky
//

struct FakeSky : FakeSprites {
  void SetUp() override
  {
    FakeSprites::SetUp();
    // The dome's buffers show its rebuilds.
    fake_gl.extensions += " GL_ARB_vertex_buffer_object";
    testing::internal::CaptureStdout();
    glq_InitOpenGL(0);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(gl_ext_arb_vertex_buffer_object);
    glq_InitSky();
  }
  void TearDown() override
  {
    glq_ClearBoxSkyboxes();
    gl_drawskys = skytype_standard;
    invul_method = 0;
    frame_fixedcolormap = 0;
    glq_InitSky();
    FakeSprites::TearDown();
  }
  static std::string LoadDefs(void)
  {
    glq_ClearBoxSkyboxes();
    const int mask = cons_output_mask;
    cons_output_mask = LO_INFO | LO_WARN | LO_ERROR;
    testing::internal::CaptureStdout();
    glq_LoadGLDefs("GLDEFS");
    cons_output_mask = mask;
    return testing::internal::GetCapturedStdout();
  }
  // A sky wall of the first linedef, from the level's sky.
  static void AddSkyWall(int sky = 0)
  {
    static GLWall wall;
    wall = {};
    wall.glseg = &gl_lines[0];
    wall.ytop = GLQ_SKY_EDGE;
    wall.ybottom = 1.0f;
    glq_AddSkyTexture(&wall, sky, sky, 1);
  }
};

TEST_F(FakeSky, SkyboxDefinitions)
{
  const std::string log = LoadDefs();
  struct Case {
    const char *name;
    bool kept;
    const char *why;  // in the warning of a dropped one
  };
  const Case cases[] = {
      {"BOX3", true, nullptr},
      {"BOX4", false, "neither 3 nor 6"},
      {"LONGBOXN", true, nullptr},
      {"SKY1", true, nullptr},
      {"BADFACE", false, "no wall texture"},
      {"OPEN", false, "not closed"},
  };
  for (const Case &k : cases) {
    EXPECT_EQ(R_BoxSkyboxNumForName(k.name) >= 0, k.kept) << k.name;
    if (!k.kept) {
      EXPECT_NE(log.find(std::string("skybox ") + k.name + " dropped: "), std::string::npos) << log;
      EXPECT_NE(log.find(k.why), std::string::npos) << k.name;
    }
  }
  const box_skybox_t *six = R_GetBoxSkybox(R_BoxSkyboxNumForName("longboxname"));
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->fliptop, 1);
  EXPECT_STREQ(six->faces[4], "MIDBARS");
  const box_skybox_t *three = R_GetBoxSkybox(R_BoxSkyboxNumForName("BOX3"));
  EXPECT_EQ(three->fliptop, 0);
  EXPECT_STREQ(three->faces[3], "");
  EXPECT_EQ(R_GetBoxSkybox(99), nullptr);
  // The box named after the level's sky is its default.
  const int sky = R_CheckTextureNumForName("SKY1");
  ASSERT_GE(sky, 0);
  R_SetBoxSkybox(sky);
  EXPECT_EQ(BoxSkybox_default, R_GetBoxSkybox(R_BoxSkyboxNumForName("SKY1")));
  R_SetBoxSkybox(R_CheckTextureNumForName("STONE1"));
  EXPECT_EQ(BoxSkybox_default, nullptr);
}

TEST_F(FakeSky, BoxFacesAndBackgroundModes)
{
  LoadDefs();
  // A three-face box wraps face 0 around the walls in quarters.
  BoxSkybox_default = R_GetBoxSkybox(R_BoxSkyboxNumForName("BOX3"));
  FakeGL_ClearCalls();
  EXPECT_TRUE(glq_DrawBoxSkyBox());
  std::set<double> us;
  for (const auto &c : Calls("glTexCoord2f"))
    us.insert(c[0]);
  EXPECT_EQ(us, (std::set<double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(FakeGL_Count("glBegin"), 6);
  // A scene with a box draws it and neither dome nor strips.
  gl_drawskys = skytype_skydome;
  AddSkyWall();
  FakeGL_ClearCalls();
  glq_DrawScene(&players[0]);
  EXPECT_EQ(FakeGL_Count("glGenBuffersARB"), 0);
  // No box: the dome (two buffers), or the screen quad.
  BoxSkybox_default = NULL;
  FakeGL_ClearCalls();
  glq_DrawScene(&players[0]);
  EXPECT_EQ(FakeGL_Count("glGenBuffersARB"), 2);
  gl_drawskys = skytype_screen;
  FakeGL_ClearCalls();
  glq_DrawScene(&players[0]);
  EXPECT_EQ(FakeGL_Count("glGenBuffersARB"), 0);
  EXPECT_GE(FakeGL_Count("glTexCoord2f"), 4);
  // Mode none paints the sky walls red.
  gl_drawskys = skytype_none;
  FakeGL_ClearCalls();
  glq_DrawScene(&players[0]);
  bool red = false;
  for (const auto &c : Calls("glColor4f"))
    red |= c == std::vector<double>{1, 0, 0, 1};
  EXPECT_TRUE(red);
}

TEST_F(FakeSky, DomeRebuildsAndInvulnerability)
{
  gl_drawskys = skytype_skydome;
  AddSkyWall();
  ASSERT_NE(SkyBox.wall.gltexture, nullptr);
  auto builds = [](void) {
    FakeGL_ClearCalls();
    glq_DrawDomeSkyBox();
    return FakeGL_Count("glGenBuffersARB");
  };
  EXPECT_EQ(builds(), 2);
  Frame(100, 100, 45);
  AddSkyWall();
  EXPECT_EQ(builds(), 0);  // a new view only
  SkyBox.y_offset = 8;
  EXPECT_EQ(builds(), 2);  // the row offset
  EXPECT_EQ(builds(), 0);
  SkyBox.index = -2;
  EXPECT_EQ(builds(), 2);  // the texture

  // Invulnerability with colormapped textures draws the second dome.
  invul_method = INVUL_COLORMAP;
  frame_fixedcolormap = 32;
  builds();
  bool second = false;
  for (const auto &c : Calls("glBindBufferARB"))
    second |= c[1] == sky_vbo[1].id;
  EXPECT_TRUE(second);
  EXPECT_NE(sky_vbo[0].id, sky_vbo[1].id);

  // A sky 128 high is squashed by 128/230.
  SkyBox.wall.gltexture->buffer_height = 128;
  builds();
  bool squashed = false;
  for (const auto &c : Calls("glScalef"))
    squashed |= c[0] == 1 && std::fabs(c[1] - 128 / 230.0) < 1e-6;
  EXPECT_TRUE(squashed);
}

TEST_F(FakeSky, TransferValuesNamingNoLine)
{
  // A sky value with the top bit naming no line is the level's own sky.
  const int none = (int)(0x80000000u | 0x7FFFFFu);
  AddSkyWall(none);
  EXPECT_EQ(SkyBox.side, nullptr);
  ASSERT_NE(SkyBox.wall.gltexture, nullptr);
  EXPECT_EQ(SkyBox.wall.gltexture->index, skytexture);
  EXPECT_EQ(SkyBox.wall.flag, GLWF_SKY);
  // Naming line 0 takes its front side's upper texture.
  Frame(128, 128, 0);
  AddSkyWall((int)0x80000000u);
  EXPECT_EQ(SkyBox.side, &sides[lines[0].sidenum[0]]);
}

}  // namespace
