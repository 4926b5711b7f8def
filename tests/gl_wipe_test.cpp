// The OpenGL melt wipe. Over the recording fake: a step draws the new frame
// over the screen and each old column as a quad lowered by max(0, its
// offset); the exit deletes both frames and the next cached bind reaches GL.
// In a window on a private X server: the start capture holds the frame
// presented last (not the undefined back buffer), the end capture the frame
// just drawn; a step with all offsets negative shows the old frame exactly,
// chosen offsets show every old column lowered over the new frame pixel for
// pixel; and mid-melt golden images of a seeded wipe between two views.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "d_player.h"
#include "f_wipe.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "gl_wipe.h"
#include "m_configvars.h"
#include "m_random.h"
#include "r_data.h"
#include "r_main.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

// Column offsets covering every case: waiting, just started, moved a few
// rows, moved past the middle, done.
std::vector<int> ChosenOffsets(void)
{
  std::vector<int> y((size_t)SCREENWIDTH);
  for (int i = 0; i < SCREENWIDTH; i++)
    y[(size_t)i] = (i * 37) % 230 - 15;
  y[0] = -1;
  y[1] = 0;
  y[(size_t)SCREENWIDTH - 1] = 7;  // the last column moves like the others
  return y;
}

struct FakeWipe : ::testing::Test {
  void SetUp() override
  {
    RS_LoadFixtureData();
    FakeGL_Install("1.5", "");
    testing::internal::CaptureStdout();
    glq_InitOpenGL(0);
    glq_InitTextureParams();
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    glq_wipe_exitMelt();
    glq_FlushTextures();
    FakeGL_Uninstall();
  }
};

// The vertices of the calls from `from` on, as (x, y), with the texture
// coordinates before each.
struct Vertex {
  float x, y, u, v;
};
std::vector<Vertex> Vertices(size_t from, size_t to)
{
  std::vector<Vertex> out;
  float u = 0, v = 0;
  for (size_t i = from; i < to; i++) {
    const FakeGLCall &c = fake_gl.calls[i];
    if (c.name == "glTexCoord2f") {
      u = (float)c.args[0];
      v = (float)c.args[1];
    } else if (c.name == "glVertex2f") {
      out.push_back({(float)c.args[0], (float)c.args[1], u, v});
    }
  }
  return out;
}

}  // namespace

TEST_F(FakeWipe, StepLowersEachOldColumnAndTheExitRebinds)
{
  GLTexture *flat = glq_RegisterFlat(R_FlatNumForName("RSRED"), 0);
  glq_BindFlat(flat, 0);
  FakeGL_ClearCalls();
  glq_BindFlat(flat, 0);
  EXPECT_EQ(FakeGL_Count("glBindTexture"), 0);  // cached

  glq_wipe_StartScreen();
  glq_wipe_EndScreen();
  ASSERT_NE(wipe_scr_start_tex, 0u);
  ASSERT_NE(wipe_scr_end_tex, 0u);
  ASSERT_NE(wipe_scr_start_tex, wipe_scr_end_tex);

  std::vector<int> offsets = ChosenOffsets();
  FakeGL_ClearCalls();
  glq_wipe_doMelt(1, offsets.data());
  // The new frame, then the old one.
  std::vector<size_t> binds;
  for (size_t i = 0; i < fake_gl.calls.size(); i++)
    if (fake_gl.calls[i].name == "glBindTexture")
      binds.push_back(i);
  ASSERT_EQ(binds.size(), 2u);
  EXPECT_EQ(fake_gl.calls[binds[0]].args[1], (double)wipe_scr_end_tex);
  EXPECT_EQ(fake_gl.calls[binds[1]].args[1], (double)wipe_scr_start_tex);

  // Without non-power-of-two textures the screen is in a 512 x 256 one.
  const float right = 320.0f / 512, top = 200.0f / 256;
  std::vector<Vertex> screen = Vertices(binds[0], binds[1]);
  ASSERT_EQ(screen.size(), 4u);
  for (const Vertex &p : screen) {
    EXPECT_TRUE(p.x == 0 || p.x == 320) << p.x;
    EXPECT_TRUE(p.y == 0 || p.y == 200) << p.y;
    EXPECT_FLOAT_EQ(p.u, p.x ? right : 0);
    EXPECT_FLOAT_EQ(p.v, p.y ? 0 : top);  // the capture is bottom-up
  }

  std::vector<Vertex> old = Vertices(binds[1], fake_gl.calls.size());
  ASSERT_EQ(old.size(), 4u * 320);
  int wrong = 0;
  for (int i = 0; i < 320; i++) {
    const float y = (float)std::max(0, offsets[(size_t)i]);
    const Vertex *q = &old[(size_t)i * 4];
    for (int k = 0; k < 4; k++) {
      const bool rightside = k == 1 || k == 2, bottom = k >= 2;
      wrong += q[k].x != (float)(i + rightside);
      wrong += q[k].y != y + (bottom ? 200.0f : 0.0f);
      wrong += q[k].u != (float)(i + rightside) / 512;
      wrong += q[k].v != (bottom ? 0.0f : top);
    }
  }
  EXPECT_EQ(wrong, 0);

  FakeGL_ClearCalls();
  glq_wipe_exitMelt();
  EXPECT_EQ(FakeGL_Count("glDeleteTextures"), 2);
  EXPECT_EQ(wipe_scr_start_tex, 0u);
  EXPECT_EQ(wipe_scr_end_tex, 0u);
  glq_BindFlat(flat, 0);
  EXPECT_EQ(FakeGL_Count("glBindTexture"), 1);

  // Without frames (a new context forgot them) a step draws nothing.
  FakeGL_ClearCalls();
  glq_wipe_doMelt(1, offsets.data());
  EXPECT_TRUE(fake_gl.calls.empty());
}

//
// In a window
//

namespace {

struct WindowWipe : ::testing::Test {
  void SetUp() override
  {
    RS_LoadFixtureData();
    std::string why;
    if (!RS_SetVideoMode(RS_MODE_GL, &why))
      GTEST_SKIP() << why;
    render_wipescreen = 1;
  }
  void TearDown() override
  {
    // A melt left running ends with its frames.
    glq_wipe_exitMelt();
  }
};

// Palette entries of pairwise different colours.
std::vector<int> DistinctColours(int n)
{
  const byte *pal = V_GetPlaypal();
  std::vector<int> out;
  for (int c = 0; c < 256 && (int)out.size() < n; c++) {
    bool unique = true;
    for (int o : out)
      unique &= memcmp(pal + c * 3, pal + o * 3, 3) != 0;
    if (unique)
      out.push_back(c);
  }
  return out;
}

uint32_t PaletteRGB(int c)
{
  const byte *p = V_GetPlaypal() + c * 3;
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

typedef std::vector<uint32_t> Frame;

Frame ReadFrame(void)
{
  Frame f;
  for (int y = 0; y < RS_Height(); y++)
    for (int x = 0; x < RS_Width(); x++)
      f.push_back(RS_Pixel(x, y));
  return f;
}

}  // namespace

TEST_F(WindowWipe, CapturesAndStepsShowColumnsLoweredExactly)
{
  const std::vector<int> colours = DistinctColours(13);
  ASSERT_EQ(colours.size(), 13u);
  // The old frame: rows in a cycle of 7 colours, so that any shift shows;
  // the new one: columns in a cycle of 5 others.
  auto old_pixel = [&](int, int y) { return PaletteRGB(colours[(size_t)(y % 7)]); };
  auto new_pixel = [&](int x, int) { return PaletteRGB(colours[7 + (size_t)(x % 5)]); };

  glq_Set2DMode();
  for (int y = 0; y < 200; y++)
    glq_FillBlock(0, y, 320, 1, colours[(size_t)(y % 7)]);
  ASSERT_TRUE(RS_PresentAndRead());
  // The back buffer after a swap is undefined: here it holds a third
  // picture, which the start capture must not take.
  glq_FillBlock(0, 0, 320, 200, colours[12]);
  wipe_StartScreen();
  for (int x = 0; x < 320; x++)
    glq_FillBlock(x, 0, 1, 200, colours[7 + (size_t)(x % 5)]);
  wipe_EndScreen();
  ASSERT_NE(wipe_scr_start_tex, 0u);
  ASSERT_NE(wipe_scr_end_tex, 0u);

  std::vector<int> waiting((size_t)SCREENWIDTH, -3);
  struct Case {
    const char *what;
    std::vector<int> offsets;
  };
  const Case cases[] = {{"all waiting", waiting}, {"chosen", ChosenOffsets()}};
  for (const Case &c : cases) {
    glq_wipe_doMelt(1, (int *)c.offsets.data());
    ASSERT_TRUE(RS_PresentAndRead());
    const Frame f = ReadFrame();
    int wrong = 0;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++) {
        const int off = std::max(0, c.offsets[(size_t)x]);
        const uint32_t want = y < off ? new_pixel(x, y) : old_pixel(x, y - off);
        wrong += f[(size_t)y * 320 + x] != want;
      }
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

namespace {

// Draws the view of MAP01 from a spot into the back buffer, unpresented.
void DrawView(double x, double y, double angle)
{
  glapi.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glapi.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  RS_SetView(x, y, angle);
  gametic++;
  R_InterpolateView(&players[0]);
  R_ClearStats();
  R_RenderPlayerView(&players[0]);
  glq_Set2DMode();
}

}  // namespace

TEST_F(WindowWipe, SeededMeltGoldens)
{
  RS_StartLevel(1);
  RS_RemoveThings();
  RS_SetView(256, 256, 225);
  RS_Render();  // presented: the old frame
  wipe_StartScreen();
  DrawView(256, 256, 45);
  wipe_EndScreen();

  M_ClearRandom();
  const struct {
    int steps;
    const char *name, *md5;
  } goldens[] = {{6, "wipe_melt_6", "b5e9117c0e19f7ee9b31888639874986"}, {14, "wipe_melt_20", "5e1fa45670693811fd7cf037e2e142db"}};
  for (const auto &g : goldens) {
    ASSERT_EQ(wipe_ScreenWipe(g.steps), 0);
    ASSERT_TRUE(RS_PresentAndRead());
    RS_ExpectGLGolden(g.name, g.md5);
  }
  // Done within the longest delay and the 200 rows; then no frames remain.
  int calls = 0;
  while (!wipe_ScreenWipe(1) && calls < 100)
    calls++;
  EXPECT_LT(calls, 100);
  EXPECT_EQ(wipe_scr_start_tex, 0u);
  EXPECT_EQ(wipe_scr_end_tex, 0u);
}
