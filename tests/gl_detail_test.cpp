// Detail textures.
//
// Headless, over the recording fake: the "detail" block reader as a table of
// definitions lumps (the brace on a later line or on the keyword's, a
// section default with a name-only entry that stays undetailed, a width of
// 0 and a negative height keeping 16, names over 8 characters, a missing
// picture, a missing block brace, a flats section, a second block replacing
// the first), the assignment to textures and the coordinates of both
// drawings (a width of 32 repeating four times over 128 texels, offsets of
// 8 shifting a quarter) and the distance rule (2040 and 2100 map units at
// the largest setting, everything at 0, a zero-length wall). In a window on
// a private X server: a white detail doubles a grey wall and a mid-grey one
// keeps it, drawn in the same pass with multitexturing and in the separate
// pass without it (the test runs itself again with the extension hidden).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl_api.h"
#include "gl_detail.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "gl_vertex.h"
#include "imagegen.h"
#include "level_support.h"
#include "m_configvars.h"
#include "picture_lumps.h"
#include "r_data.h"
#include "render_support.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

struct ParseCase {
  const char *lump;
  const char *what;
  const char *text;
};

const ParseCase kParseCases[] = {
  {"DEFS00", "the brace on a later line",
   "detail\n{\n  walls\n  {\n    GREYWALL DTWHITE 32 64 8 16\n  }\n}\n"},
  {"DEFS01", "the brace on the keyword's line", "detail {\n  walls DTGREY\n  {\n  }\n}\n"},
  {"DEFS02", "a default and a name-only entry", "detail\n{\n  walls DTGREY 8 8\n  {\n    GREYWALL\n  }\n}\n"},
  {"DEFS03", "width 0, height -4", "detail\n{\n  walls\n  {\n    GREYWALL DTGREY 0 -4 8\n  }\n}\n"},
  {"DEFS04", "names over 8 characters",
   "detail\n{\n  walls\n  {\n    LONGNAMEXX DTGREY 64\n    GREYWALL DTGREY 32\n  }\n}\n"},
  {"DEFS05", "a missing picture", "detail\n{\n  walls\n  {\n    GREYWALL NOSUCH 32\n  }\n}\n"},
  {"DEFS06", "no block brace", "detail\n  walls\n  {\n    GREYWALL DTGREY\n  }\n"},
  {"DEFS07", "flats", "detail\n{\n  FLATS\n  {\n    RSRED DTWHITE 32 32\n  }\n}\n"},
  {"DEFS08", "a second block",
   "detail\n{\n  walls\n  {\n    GREYWALL DTGREY\n  }\n}\ndetail\n{\n  flats DTDARK\n  {\n  }\n}\n"},
  {"DEFSWHT", "white over every wall", "detail\n{\n  walls DTWHITE\n  {\n  }\n}\n"},
  {"DEFSGRY", "mid-grey over every wall", "detail\n{\n  walls DTGREY\n  {\n  }\n}\n"},
};

// MAP31: a room at full light walled with "GREYWALL".
const char *const kRoom =
    "sector floor=0 ceil=128 floorflat=RSRED ceilflat=RSBLUE wall=GREYWALL light=255\n"
    "  rect 0,-256 512,256\n"
    "thing 1 128,0\n";

uint8_t grey_index;

// The detail test data, the definitions of the cases, and "GREYWALL": a
// 128x128 texture of one grey.
std::string DetailWad(void)
{
  ww_wad_t sample, wad;
  std::string err;
  EXPECT_TRUE(WW_ReadFile(SampleWadPath(), &sample, &err)) << err;
  int n;
  std::vector<uint8_t> pnames = PNamesWith(sample.lumps[(size_t)WW_FindLump(&sample, "PNAMES")].data, {"GREYPIC"}, &n);
  const std::vector<uint8_t> &pal = sample.lumps[(size_t)WW_FindLump(&sample, "PLAYPAL")].data;
  // The most neutral colour near a third of full brightness.
  int best = 1 << 30;
  for (int i = 0; i < 256; i++) {
    const int r = pal[(size_t)i * 3], g = pal[(size_t)i * 3 + 1], b = pal[(size_t)i * 3 + 2];
    const int d = 4 * (std::max({r, g, b}) - std::min({r, g, b})) + std::abs(r + g + b - 300);
    if (d < best) {
      best = d;
      grey_index = (uint8_t)i;
    }
  }
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "PNAMES", pnames);
  WW_AddLump(&wad, "TEXTURE2", WW_TextureLump({{"GREYWALL", 128, 128, {{0, 0, n}}}}));
  std::vector<TestColumn> cols(128, TestColumn{PostRun(0, 128, grey_index)});
  WW_AddLump(&wad, "GREYPIC", PictureLump(128, 128, 0, 0, cols));
  IG_AddDetailTestData(&wad);
  for (const ParseCase &c : kParseCases)
    WW_AddText(&wad, c.lump, c.text);
  return WriteWad(MakeTempDir() + "/detail.wad", wad);
}

void LoadData(void)
{
  static std::vector<std::string> pwads;
  if (pwads.empty()) {
    RS_SetResolution(640, 400);
    pwads = {RS_WriteFixtureWad({{"MAP31", kRoom}}), DetailWad()};
  }
  RS_LoadData(pwads);
}

struct DetailFake : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    FakeGL_Start("2.0", "GL_ARB_multitexture GL_ARB_framebuffer_object");
  }
  void TearDown() override
  {
    glq_ShutdownDetail();
    glq_FlushTextures();
    FakeGL_Uninstall();
    gl_detail_maxdist_sqrt = 0;
  }
  static void Read(const char *lump)
  {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(glq_LoadGLDefs(lump));
    testing::internal::GetCapturedStdout();
  }
};

TEST_F(DetailFake, TheBlockReader)
{
  const int greywall = R_CheckTextureNumForName("GREYWALL");
  const int rsred = W_CheckNumForName("RSRED", ns_flats);
  ASSERT_GE(greywall, 0);
  ASSERT_GE(rsred, 0);
  struct Want {
    int count;
    bool wall_default, flat_default;  // with a picture
    int texture_num;                  // of entry 2, when there is one
    bool own;                         // entry 2 has a picture
    float width, height, offsetx, offsety;
  };
  const Want want[] = {
    {3, false, false, greywall, true, 32, 64, 0.25f, 0.25f},
    {2, true, false, 0, false, 0, 0, 0, 0},
    {3, true, false, greywall, false, 16, 16, 0, 0},
    {3, false, false, greywall, true, 16, 16, 0.5f, 0},
    {3, false, false, greywall, true, 32, 16, 0, 0},
    {2, false, false, 0, false, 0, 0, 0, 0},
    {2, false, false, 0, false, 0, 0, 0, 0},
    {3, false, false, rsred, true, 32, 32, 0, 0},
    {2, false, true, 0, false, 0, 0, 0, 0},
  };
  for (size_t i = 0; i < std::size(want); i++) {
    SCOPED_TRACE(kParseCases[i].what);
    Read(kParseCases[i].lump);
    const Want &w = want[i];
    ASSERT_EQ(details_count, w.count);
    EXPECT_EQ(details[TAG_DETAIL_WALL].texid != 0, w.wall_default);
    EXPECT_EQ(details[TAG_DETAIL_FLAT].texid != 0, w.flat_default);
    if (w.count < 3)
      continue;
    const detail_t &d = details[2];
    EXPECT_EQ(d.texture_num, w.texture_num);
    EXPECT_EQ(d.texid != 0, w.own);
    if (!w.own)
      continue;
    EXPECT_FLOAT_EQ(d.width, w.width);
    EXPECT_FLOAT_EQ(d.height, w.height);
    EXPECT_FLOAT_EQ(d.offsetx, w.offsetx);
    EXPECT_FLOAT_EQ(d.offsety, w.offsety);
  }
}

TEST_F(DetailFake, TexturesTakeTheirEntryOrTheDefault)
{
  const int greywall = R_CheckTextureNumForName("GREYWALL");
  const int other = R_CheckTextureNumForName("STONE1");
  ASSERT_GE(other, 0);

  // Width 32 on 128 texels: four repetitions across, two down at 64.
  Read("DEFS00");
  GLTexture *t = glq_RegisterTexture(greywall, vfalse, vfalse);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->detail, &details[2]);
  EXPECT_FLOAT_EQ(t->detail_width, 4.0f);
  EXPECT_FLOAT_EQ(t->detail_height, 2.0f);
  EXPECT_EQ(glq_RegisterTexture(other, vfalse, vfalse)->detail, nullptr) << "no default";

  // The default everywhere but the texture listed without a picture.
  glq_FlushTextures();
  Read("DEFS02");
  EXPECT_EQ(glq_RegisterTexture(greywall, vfalse, vfalse)->detail, nullptr);
  t = glq_RegisterTexture(other, vfalse, vfalse);
  ASSERT_EQ(t->detail, &details[TAG_DETAIL_WALL]);
  EXPECT_FLOAT_EQ(t->detail_width, (float)t->realtexwidth / 8.0f);
  EXPECT_EQ(glq_RegisterFlat(W_CheckNumForName("RSRED", ns_flats) - firstflat, 0)->detail, nullptr)
      << "flats have their own default";
}

// A wall showing its 128-texel texture once across: the detail of width 32
// runs 0..4 across it in the same pass (unit 1) and in the separate one,
// shifted by the offsets of 8 texels (a quarter repetition).
TEST_F(DetailFake, AWidthOf32RepeatsFourTimesAcrossTheTexture)
{
  Read("DEFS00");
  GLTexture *t = glq_RegisterTexture(R_CheckTextureNumForName("GREYWALL"), vfalse, vfalse);
  ASSERT_TRUE(t && t->detail);
  GLSeg seg = {0, 1, 0, 0, vtrue, vtrue};
  GLWall wall = {};
  wall.glseg = &seg;
  wall.ytop = 1;
  wall.ul = 0;
  wall.ur = 1;
  wall.vt = 0;
  wall.vb = 1;
  wall.light = wall.alpha = 1;
  wall.gltexture = t;
  wall.flag = GLWF_MIDDLE_ONESIDED;
  const int seamless = gl_seamless;
  gl_seamless = 0;
  scene_has_details = 1;

  auto coords = [](const char *name, int unit_arg) {
    std::vector<std::pair<double, double>> out;
    for (const FakeGLCall &c : fake_gl.calls)
      if (c.name == name && (unit_arg < 0 || c.args[0] == GL_TEXTURE1_ARB))
        out.push_back({c.args[unit_arg < 0 ? 0 : 1], c.args[unit_arg < 0 ? 1 : 2]});
    return out;
  };
  // Corners: bottom left, top left, top right, bottom right.
  const std::vector<std::pair<double, double>> want = {{0.25, 2.25}, {0.25, 0.25}, {4.25, 0.25}, {4.25, 2.25}};
  FakeGL_ClearCalls();
  glq_DrawWallWithDetail(&wall);
  EXPECT_EQ(coords("glMultiTexCoord2fARB", 1), want);
  FakeGL_ClearCalls();
  glq_DrawWallDetail_NoARB(&wall);
  EXPECT_EQ(coords("glTexCoord2f", -1), want);
  gl_seamless = seamless;
  scene_has_details = 0;
}

TEST_F(DetailFake, NearWallsOnlyAtTheLargestDistance)
{
  struct Case {
    float maxdist;
    float x1, y1, x2, y2;  // map units, the camera at the origin
    bool visible;
  };
  const Case cases[] = {
    {65535, 2040, -100, 2040, 100, true},
    {65535, 2100, -100, 2100, 100, false},
    {65535, 100, 2040, 300, 2040, true},   // nearest at its end point... of the line through it
    {65535, 1500, 1500, 1800, 1800, false},  // past its end: the end's 2121
    {65535, 1400, 1400, 1400, 1400, true},   // no length: its point, 1980
    {0, 100000, 0, 100000, 10, true},
  };
  for (const Case &c : cases) {
    gl_detail_maxdist = (int)c.maxdist;
    glq_InitDetail();
    const float k = 1.0f / 128.0f;
    EXPECT_EQ(glq_IsDetailVisible(0, 0, c.x1 * k, c.y1 * k, c.x2 * k, c.y2 * k), c.visible)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  gl_detail_maxdist = 0;
}

// ---------------------------------------------------------------------------
// In a window
// ---------------------------------------------------------------------------

uint32_t CentrePixel(const char *defs, int allow)
{
  if (defs)
    glq_LoadGLDefs(defs);
  gl_allow_detail_textures = allow;
  M_ChangeUseDetail();
  RS_StartLevel(31);
  RS_RemoveThings();
  RS_SetView(128, 0, 0);
  RS_Render();
  return RS_Pixel(RS_Width() / 2, RS_Height() / 2);
}

TEST(DetailWindow, WhiteDoublesAGreyWallAndMidGreyKeepsIt)
{
  LoadData();
  std::string why;
  if (!RS_SetVideoMode(RS_MODE_GL, &why))
    GTEST_SKIP() << why;
  RS_SetResolution(640, 400);
  const char *override = getenv("MESA_EXTENSION_OVERRIDE");
  const bool hidden = override && std::string(override).find("-GL_ARB_multitexture") != std::string::npos;
  EXPECT_EQ((bool)gl_arb_multitexture, !hidden);

  const uint32_t plain = CentrePixel(nullptr, 0);
  const uint32_t white = CentrePixel("DEFSWHT", 1);
  const uint32_t grey = CentrePixel("DEFSGRY", 1);
  CentrePixel(nullptr, 0);
  for (int shift : {16, 8, 0}) {
    const int p = (int)(plain >> shift & 255), w = (int)(white >> shift & 255), g = (int)(grey >> shift & 255);
    EXPECT_NEAR(w, std::min(255, 2 * p), 3) << "white doubles: " << shift;
    EXPECT_NEAR(g, p, 3) << "mid-grey keeps: " << shift;
  }
  EXPECT_GT((int)(plain >> 8 & 255), 40) << "the wall is lit";
}

// The separate pass: the same checks in a child whose driver hides
// multitexturing.
TEST(DetailWindow, WithoutMultitexture)
{
  if (getenv("MESA_EXTENSION_OVERRIDE"))
    GTEST_SKIP() << "the child runs";
  RunResult r = RunProgram({"/proc/self/exe", "--gtest_filter=DetailWindow.WhiteDoublesAGreyWallAndMidGreyKeepsIt"},
                           {"MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture", "OSTREL_TEST_DISPLAY=" + RS_Display()});
  EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << "the child ran the check";
}

}  // namespace
