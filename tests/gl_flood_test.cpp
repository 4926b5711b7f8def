// The OpenGL renderer's missing textures, headless over the recording fake:
// the sector flags and their log lines, the fake-plane groups (also over a
// chain of 200 000 untextured sectors), a lift whose gap shows its
// neighbour's floor through the BSP walk until it rises above it, no groups
// with the stencil, and the stencil steps and strip of a flooded plane.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_main.h"
#include "gl_api.h"
#include "gl_fake.h"
#include "gl_flood.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_texture.h"
#include "lift_room.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "p_floor.h"
#include "p_setup.h"
#include "r_data.h"
#include "r_fps.h"
#include "r_main.h"
#include "render_support.h"
#include "v_video.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

struct Flood : ::testing::Test {
  static void SetUpTestSuite()
  {
    RS_SetResolution(320, 200);
    RS_LoadData({RS_WriteFixtureWad({{"MAP01", lift_room_map}})});
  }
  void SetUp() override
  {
    FakeGL_Install("2.0", "GL_ARB_texture_non_power_of_two GL_ARB_multitexture");
    testing::internal::CaptureStdout();
    glq_InitOpenGL(0);
    glq_InitTextureParams();
    V_InitMode(VID_MODEGL);
    testing::internal::GetCapturedStdout();
    glq_InitLightTable();
    gl_use_stencil = vfalse;
    RS_StartLevel(1);
    Preprocess();
  }
  void TearDown() override
  {
    gl_use_stencil = vfalse;
    testing::internal::CaptureStdout();
    V_InitMode(VID_MODE32);
    testing::internal::GetCapturedStdout();
    glq_FlushTextures();
    FakeGL_Uninstall();
  }
  // The level's preprocessing again, its log returned.
  static std::string Preprocess(void)
  {
    testing::internal::CaptureStdout();
    glq_PreprocessLevel();
    return testing::internal::GetCapturedStdout();
  }
  // One frame of the OpenGL view from A's west side, eye 41 over A's floor,
  // looking east over the lift; the items stay for inspection.
  static void Frame(void)
  {
    RS_SetView(64, 256, 0);
    R_InterpolateView(&players[0]);
    R_RenderPlayerView(&players[0]);
  }
  static std::vector<GLFlat *> FloorsOf(int sector)
  {
    std::vector<GLFlat *> r;
    for (int i = 0; i < glq_drawinfo.num_items[GLDIT_FLOOR]; i++)
      if (glq_drawinfo.items[GLDIT_FLOOR][i].flat->sectornum == sector)
        r.push_back(glq_drawinfo.items[GLDIT_FLOOR][i].flat);
    return r;
  }
};

TEST_F(Flood, SectorFlagsAndLogLines)
{
  // The lift's lines are all two-sided and untextured above and below; A's
  // one-sided walls clear both of its flags. Each flagged sector says so.
  const std::string log = Preprocess();
  EXPECT_EQ(sectors[0].flags, 0u);
  EXPECT_EQ(sectors[1].flags, (unsigned)(NO_TOPTEXTURES | NO_BOTTOMTEXTURES));
  EXPECT_NE(log.find("Sector 1 has no toptextures\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Sector 1 has no bottomtextures\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Sector 0 has"), std::string::npos) << log;

  // One texture on either side of one line clears its bit alone; a missing
  // side clears both. The flags are rewritten, not added to.
  const line_t *l = sectors[1].lines[0];
  side_t *front = &sides[l->sidenum[0]], *back = &sides[l->sidenum[1]];
  const short stone = (short)R_TextureNumForName("STONE1");
  struct Texture {
    side_t *side;
    short side_t::*which;
    unsigned want;
  };
  for (const Texture &c : {Texture{front, &side_t::toptexture, NO_BOTTOMTEXTURES},
                           Texture{back, &side_t::toptexture, NO_BOTTOMTEXTURES},
                           Texture{front, &side_t::bottomtexture, NO_TOPTEXTURES},
                           Texture{back, &side_t::bottomtexture, NO_TOPTEXTURES}}) {
    c.side->*c.which = stone;
    sectors[1].flags |= 0x100;
    testing::internal::CaptureStdout();
    glq_PrepareSectorSpecialEffects();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sectors[1].flags, c.want);
    c.side->*c.which = 0;
  }
  line_t *lm = sectors[1].lines[0];
  const unsigned short sidenum = lm->sidenum[1];
  lm->sidenum[1] = NO_INDEX;
  testing::internal::CaptureStdout();
  glq_PrepareSectorSpecialEffects();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(sectors[1].flags, 0u);
  lm->sidenum[1] = sidenum;
}

TEST_F(Flood, GroupsAndTheLiftsFloor)
{
  // One floor group and one ceiling group, each claimed by A, the lift a
  // member; only A is eligible as best.
  ASSERT_EQ(numfakeplanes, 2);
  EXPECT_EQ(sectors[0].fakegroup[0], 0);
  EXPECT_EQ(sectors[1].fakegroup[0], 0);
  EXPECT_EQ(sectors[0].fakegroup[1], 1);
  EXPECT_EQ(sectors[1].fakegroup[1], 1);
  for (int g = 0; g < 2; g++) {
    EXPECT_EQ(fakeplanes[g].ceiling, g);
    ASSERT_EQ(fakeplanes[g].count, 1);
    EXPECT_EQ(fakeplanes[g].list[0], &sectors[0]);
  }

  // Through the BSP walk: the lowered lift shows A's floor at A's height,
  // with A's flat; once it rises above A, its own floor.
  const int red = R_FlatNumForName("RSRED"), green = R_FlatNumForName("RSGREEN");
  struct Step {
    int floor;
    float z;
    int flat;
  };
  for (const Step &s : {Step{0, 64 / 128.0f, red}, Step{32, 64 / 128.0f, red}, Step{64, 64 / 128.0f, green},
                        Step{96, 96 / 128.0f, green}, Step{0, 64 / 128.0f, red}}) {
    for (int step = 0; step < 64 && sectors[1].floorheight != s.floor << 16; step++)
      T_MovePlane(&sectors[1], 8 << 16, s.floor << 16, vfalse, 0, s.floor << 16 > sectors[1].floorheight ? 1 : -1);
    ASSERT_EQ(sectors[1].floorheight, s.floor << 16);
    Frame();
    const std::vector<GLFlat *> floors = FloorsOf(1);
    ASSERT_EQ(floors.size(), 1u) << s.floor;
    EXPECT_FLOAT_EQ(floors[0]->z, s.z) << s.floor;
    EXPECT_EQ(floors[0]->gltexture, glq_RegisterFlat(s.flat, 1)) << s.floor;
    EXPECT_EQ(GetBestFake(&sectors[1], 0, validcount), s.floor <= 64 ? &sectors[0] : &sectors[1]) << s.floor;
  }
  // The ceilings are level: the best is A, and the lift's own ceiling shows.
  EXPECT_EQ(GetBestFake(&sectors[1], 1, validcount), &sectors[0]);

  // With the stencil: no groups, and the lift's far wall is a flooded lower
  // plane instead, the lift's floor its own.
  gl_use_stencil = vtrue;
  Preprocess();
  EXPECT_EQ(numfakeplanes, 0);
  EXPECT_EQ(sectors[1].fakegroup[0], -1);
  EXPECT_EQ(GetBestFake(&sectors[1], 0, validcount + 1), nullptr);
  Frame();
  const std::vector<GLFlat *> floors = FloorsOf(1);
  ASSERT_EQ(floors.size(), 1u);
  EXPECT_FLOAT_EQ(floors[0]->z, 0.0f);
  ASSERT_GT(glq_drawinfo.num_items[GLDIT_FWALL], 0);
  for (int i = 0; i < glq_drawinfo.num_items[GLDIT_FWALL]; i++) {
    const GLWall *w = glq_drawinfo.items[GLDIT_FWALL][i].wall;
    EXPECT_EQ(w->flag, GLWF_LOWER_FLOOD);
    EXPECT_EQ(w->gltexture, glq_RegisterFlat(red, 1));
  }
}

// A chain of untextured sectors as long as a map can hold, in memory: one
// group per plane, claimed by the chain's one textured end, without a
// call-stack frame per link.
TEST_F(Flood, ALongChainGroupsWithoutDeepRecursion)
{
  const int n = 200000;
  std::vector<sector_t> chain((size_t)n);
  std::vector<line_t> links((size_t)n);
  std::vector<line_t *> refs((size_t)n * 2);
  std::vector<side_t> twosides(2);
  // Line 0 is the textured end's one-sided wall; line j joins j-1 and j.
  for (int j = 0; j < n; j++) {
    links[(size_t)j] = line_t{};
    links[(size_t)j].sidenum[0] = 0;
    links[(size_t)j].sidenum[1] = j ? 1 : NO_INDEX;
    links[(size_t)j].frontsector = &chain[(size_t)(j ? j - 1 : 0)];
    links[(size_t)j].backsector = j ? &chain[(size_t)j] : nullptr;
  }
  size_t used = 0;
  for (int i = 0; i < n; i++) {
    chain[(size_t)i] = sector_t{};
    chain[(size_t)i].floorheight = (i == 0 ? 16 : 0) << 16;
    chain[(size_t)i].lines = &refs[used];
    refs[used++] = &links[(size_t)i];
    if (i + 1 < n)
      refs[used++] = &links[(size_t)i + 1];
    chain[(size_t)i].linecount = (int)(&refs[used] - chain[(size_t)i].lines);
  }
  sector_t *const saved_sectors = sectors;
  side_t *const saved_sides = sides;
  const int saved_numsectors = numsectors;
  sectors = chain.data();
  numsectors = n;
  sides = twosides.data();
  const int mask = cons_output_mask;
  cons_output_mask = 0;
  glq_PreprocessFakeSectors();
  cons_output_mask = mask;

  EXPECT_EQ(numfakeplanes, 2);
  int grouped = 0;
  for (int i = 0; i < n; i++)
    grouped += chain[(size_t)i].fakegroup[0] == 0 && chain[(size_t)i].fakegroup[1] == 1;
  EXPECT_EQ(grouped, n);
  EXPECT_EQ(chain[1].flags, (unsigned)(NO_TOPTEXTURES | NO_BOTTOMTEXTURES));
  EXPECT_EQ(chain[0].flags, 0u);
  for (int g = 0; g < numfakeplanes; g++) {
    ASSERT_EQ(fakeplanes[g].count, 1);
    EXPECT_EQ(fakeplanes[g].list[0], &chain[0]);
  }
  EXPECT_EQ(GetBestFake(&chain[(size_t)n - 1], 0, validcount + 7), &chain[0]);

  sectors = saved_sectors;
  numsectors = saved_numsectors;
  sides = saved_sides;
  Preprocess();
}

// The flooded plane's steps over a wall of its own: the gap marked in the
// stencil, the plane's strip reaching halfway to the eye when the eye is 64
// units above the plane and 128 above the gap's far edge, the back
// sector's light, and the gap cleared again.
TEST_F(Flood, StencilStepsAndStrip)
{
  GLSeg glseg = {1.0f, 1.0f, 0.0f, 1.0f, vfalse, vfalse};
  GLWall wall = {};
  wall.glseg = &glseg;
  wall.light = 0.25f;
  wall.alpha = 1.0f;
  wall.gltexture = glq_RegisterFlat(R_FlatNumForName("RSRED"), 1);
  xCamera = 0.0f;
  yCamera = 0.0f;

  struct Case {
    byte flag;
    float eye, ytop, ybottom, plane;
  };
  for (const Case &c : {Case{GLWF_LOWER_FLOOD, 1.0f, 0.5f, 0.0f, 0.5f}, Case{GLWF_UPPER_FLOOD, 0.0f, 1.0f, 0.5f, 0.5f}}) {
    wall.flag = c.flag;
    wall.ytop = c.ytop;
    wall.ybottom = c.ybottom;
    zCamera = c.eye;
    gl_strip_coords_t strip;
    glq_SetupFloodedPlaneCoords(&wall, &strip);
    const float want_v[4][3] = {{1, c.plane, 0}, {0.5f, c.plane, 0}, {1, c.plane, 1}, {0.5f, c.plane, 0.5f}};
    const float want_t[4][2] = {{-2, 0}, {-1, 0}, {-2, -2}, {-1, -1}};
    for (int i = 0; i < 4; i++) {
      for (int k = 0; k < 3; k++)
        EXPECT_FLOAT_EQ(strip.v[i][k], want_v[i][k]) << (int)c.flag << " v" << i << "." << k;
      for (int k = 0; k < 2; k++)
        EXPECT_FLOAT_EQ(strip.t[i][k], want_t[i][k]) << (int)c.flag << " t" << i << "." << k;
    }
  }

  // The state sequence of the whole wall, and the plane drawn in the marked
  // gap only, without depth, between the marking and the clearing.
  auto colour_of = [](float light, float alpha) {
    FakeGL_ClearCalls();
    glq_StaticLightAlpha(light, alpha);
    for (const FakeGLCall &c : fake_gl.calls)
      if (c.name == "glColor4f")
        return c.args;
    return std::vector<double>();
  };
  const std::vector<double> own = colour_of(0.25f, 1.0f);
  FakeGL_ClearCalls();
  glq_DrawWall(&wall);
  std::vector<std::string> seq;
  std::vector<double> plane_colour;
  for (const FakeGLCall &c : fake_gl.calls) {
    auto arg = [&](size_t i) { return std::to_string((long long)c.args[i]); };
    if (c.name == "glStencilFunc")
      seq.push_back("func " + arg(1));
    else if (c.name == "glStencilOp")
      seq.push_back(c.args[2] == GL_INCR ? "op incr" : c.args[2] == GL_DECR ? "op decr" : "op keep");
    else if (c.name == "glColorMask")
      seq.push_back("colour " + arg(0));
    else if (c.name == "glDepthMask")
      seq.push_back("depthmask " + arg(0));
    else if ((c.name == "glEnable" || c.name == "glDisable") && c.args[0] == GL_DEPTH_TEST)
      seq.push_back(c.name == "glEnable" ? "depth on" : "depth off");
    else if (c.name == "glBegin")
      seq.push_back(c.args[0] == GL_TRIANGLE_FAN ? "quad" : "strip");
    else if (c.name == "glColor4f" && seq.size() > 2 && seq.back() == "depthmask 0")
      plane_colour = c.args;
  }
  const std::vector<std::string> want = {"func 0",      "op incr",  "colour 0",    "depth on",   "depthmask 1",
                                         "quad",        "func 1",   "op keep",     "colour 1",   "depth off",
                                         "depthmask 0", "strip",    "op decr",     "colour 0",   "quad",
                                         "op keep",     "func 0",   "colour 1",    "depth on",   "depthmask 1"};
  EXPECT_EQ(seq, want);
  EXPECT_EQ(plane_colour, own);

  // With a seg that has a back sector, its light shows (and the flash's).
  seg_t seg = {};
  sector_t back = {};
  back.lightlevel = 96;
  seg.backsector = &back;
  wall.seg = &seg;
  extralight = 1;
  const std::vector<double> lit = colour_of(glq_CalcLightLevel(96 + 32), 1.0f);
  FakeGL_ClearCalls();
  glq_SetupFloodedPlaneLight(&wall);
  extralight = 0;
  std::vector<double> got;
  for (const FakeGLCall &c : fake_gl.calls)
    if (c.name == "glColor4f")
      got = c.args;
  EXPECT_EQ(got, lit);
  EXPECT_NE(lit, own);
}

}  // namespace
