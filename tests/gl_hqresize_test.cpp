// Texture upscaling: the exact Scale2x, Scale3x and Scale4x results of a
// small diagonal, clamped and wrapped; a uniform picture stays uniform; a
// wrapping tile scales seamlessly (shifting the tile shifts the result);
// the size limit and the switch pass the buffer through; and, through the
// texture cache over the recording fake, a Scale3x patch without
// non-power-of-two support goes up padded with scale factors that show only
// its enlarged picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gl_fake.h"
#include "gl_hqresize.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "m_configvars.h"
#include "picture_lumps.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "z_zone.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

const uint32_t A = 0xff0000ffu, B = 0xff00ff00u;

// Rows of 'A' and 'B' to texels and back.
std::vector<uint32_t> Texels(const std::vector<std::string> &rows)
{
  std::vector<uint32_t> out;
  for (const std::string &r : rows)
    for (char c : r)
      out.push_back(c == 'A' ? A : B);
  return out;
}

std::vector<std::string> Rows(const std::vector<uint32_t> &texels, int width)
{
  std::vector<std::string> rows;
  for (size_t i = 0; i < texels.size(); i += (size_t)width) {
    std::string r;
    for (int x = 0; x < width; x++)
      r += texels[i + (size_t)x] == A ? 'A' : texels[i + (size_t)x] == B ? 'B' : '?';
    rows.push_back(r);
  }
  return rows;
}

byte *ZoneCopy(const std::vector<uint32_t> &texels)
{
  byte *b = (byte *)Z_Malloc(texels.size() * 4, PU_STATIC, NULL);
  memcpy(b, texels.data(), texels.size() * 4);
  return b;
}

// A texture entry of the cache's kind, as registration leaves it.
GLTexture Entry(GLTexType type, int width, int height, unsigned int flags)
{
  GLTexture t{};
  t.textype = type;
  t.flags = flags;
  t.realtexwidth = width;
  t.realtexheight = height;
  t.tex_width = t.width = width;
  t.tex_height = t.height = height;
  t.scalexfac = t.scaleyfac = 1.0f;
  return t;
}

struct Upscaling : ::testing::Test {
  void SetUp() override
  {
    gl_texture_hqresize = 1;
    gl_texture_hqresize_textures = 1;
    gl_texture_hqresize_sprites = 0;
    gl_texture_hqresize_patches = 1;
    gl_arb_texture_non_power_of_two = 1;
    gl_max_texture_size = 2048;
  }
  void TearDown() override
  {
    gl_texture_hqresize = 0;
    gl_arb_texture_non_power_of_two = 0;
  }
};

}  // namespace

TEST_F(Upscaling, ExactPatternsClampedAndWrapped)
{
  const std::vector<std::string> diagonal = {"AB", "BB"};
  struct Case {
    hq_scaler_f scaler;
    int N;
    vboolean wrap;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
    {scale2x, 2, vfalse, {"AABB", "ABBB", "BBBB", "BBBB"}},
    // Wrapped, the top-left texel has B on both sides: no edge to follow.
    {scale2x, 2, vtrue, {"AABB", "AABB", "BBBB", "BBBB"}},
    {scale3x, 3, vfalse, {"AAABBB", "AABBBB", "ABBBBB", "BBBBBB", "BBBBBB", "BBBBBB"}},
    {scale3x, 3, vtrue, {"AAABBB", "AAABBB", "AAABBB", "BBBBBB", "BBBBBB", "BBBBBB"}},
    {scale4x, 4, vfalse,
     {"AAAABBBB", "AAABBBBB", "AAABBBBB", "ABBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB"}},
    // The second pass rounds the corners of the first one's square.
    {scale4x, 4, vtrue,
     {"BAABBBBB", "AAAABBBB", "AAAABBBB", "BAABBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB"}},
  };
  for (const Case &c : cases) {
    int w = 0, h = 0;
    byte *out = HQScaleHelper(c.scaler, c.N, ZoneCopy(Texels(diagonal)), 2, 2, &w, &h, c.wrap, c.wrap);
    ASSERT_EQ(w, 2 * c.N);
    ASSERT_EQ(h, 2 * c.N);
    std::vector<uint32_t> texels((const uint32_t *)out, (const uint32_t *)out + (size_t)w * h);
    EXPECT_EQ(Rows(texels, w), c.expected) << "N " << c.N << " wrap " << c.wrap;
    Z_Free(out);
  }
}

TEST_F(Upscaling, UniformStaysUniformAndTilesStaySeamless)
{
  for (hq_scaler_f scaler : {scale2x, scale3x, scale4x}) {
    const int N = scaler == scale2x ? 2 : scaler == scale3x ? 3 : 4;
    std::vector<uint32_t> in(5 * 3, A), out((size_t)5 * N * 3 * N, 0);
    scaler(in.data(), out.data(), 5, 3, vfalse, vfalse);
    for (uint32_t v : out)
      ASSERT_EQ(v, A) << "N " << N;
  }

  // A 64 x 64 flat at mode 3 is 256 x 256, and shifting the tile by (5, 9)
  // shifts the enlarged one by (20, 36): its edges join as its middle does.
  gl_texture_hqresize_textures = 3;
  std::vector<uint32_t> tile(64 * 64), shifted(64 * 64);
  uint32_t seed = 12345;
  for (uint32_t &v : tile) {
    seed = seed * 1103515245u + 12345u;
    v = (seed >> 16) % 3 == 0 ? A : B;
  }
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      shifted[(size_t)((y + 9) % 64) * 64 + (x + 5) % 64] = tile[(size_t)y * 64 + x];
  GLTexture flat = Entry(GLDT_FLAT, 64, 64, 0), flat2 = flat;
  int w = 0, h = 0;
  const uint32_t *big = (const uint32_t *)glq_HQResize(&flat, ZoneCopy(tile), 64, 64, &w, &h);
  const uint32_t *big2 = (const uint32_t *)glq_HQResize(&flat2, ZoneCopy(shifted), 64, 64, NULL, NULL);
  ASSERT_EQ(w, 256);
  ASSERT_EQ(h, 256);
  EXPECT_EQ(flat.tex_width, 256);
  EXPECT_EQ(flat.tex_height, 256);
  int mismatches = 0;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++)
      mismatches += big2[(size_t)((y + 36) % 256) * 256 + (x + 20) % 256] != big[(size_t)y * 256 + x];
  EXPECT_EQ(mismatches, 0);
  Z_Free((void *)big);
  Z_Free((void *)big2);
}

TEST_F(Upscaling, WhatPassesThrough)
{
  struct Case {
    const char *what;
    int on, width, height;
    GLTexType type;
    unsigned int flags;
  };
  const Case cases[] = {
    {"switched off", 0, 64, 64, GLDT_TEXTURE, 0},
    {"513 wide", 1, 513, 4, GLDT_TEXTURE, 0},
    {"513 high", 1, 4, 513, GLDT_FLAT, 0},
    {"sprite at mode 0", 1, 16, 16, GLDT_PATCH, GLTEXTURE_SPRITE},
    {"broken entry", 1, 16, 16, GLDT_BROKEN, 0},
  };
  for (const Case &c : cases) {
    gl_texture_hqresize = c.on;
    GLTexture t = Entry(c.type, c.width, c.height, c.flags);
    byte *in = ZoneCopy(std::vector<uint32_t>((size_t)c.width * c.height, A));
    int w = -1, h = -1;
    EXPECT_EQ(glq_HQResize(&t, in, c.width, c.height, &w, &h), in) << c.what;
    EXPECT_EQ(w, c.width) << c.what;
    EXPECT_EQ(h, c.height) << c.what;
    EXPECT_EQ(t.tex_width, c.width) << c.what;
    Z_Free(in);
  }
  gl_texture_hqresize = 1;
  EXPECT_EQ(glq_HQResize(NULL, NULL, 4, 4, NULL, NULL), nullptr);
}

TEST_F(Upscaling, PaddedPatchShowsOnlyItsPicture)
{
  // A 16 x 16 patch with holes, Scale3x, on a driver without
  // non-power-of-two textures: 48 x 48 texels padded into 64 x 64.
  static std::string pwad;
  if (pwad.empty()) {
    RS_SetResolution(320, 200);
    ww_wad_t wad;
    WW_Init(&wad, "PWAD");
    std::vector<TestColumn> columns;
    for (int x = 0; x < 16; x++)
      columns.push_back({PostRun(4, 8, (uint8_t)(100 + x))});
    WW_AddLump(&wad, "TPHOLES", PictureLump(16, 16, 0, 0, columns));
    pwad = WriteWad(MakeTempDir() + "/pictures.wad", wad);
  }
  RS_LoadData({RS_WriteFixtureWad({}), pwad});
  FakeGL_Install("1.5", "");
  testing::internal::CaptureStdout();
  glq_InitOpenGL(0);
  testing::internal::GetCapturedStdout();
  glq_FlushTextures();
  gl_texture_hqresize = 1;  // after the data's defaults
  gl_texture_hqresize_patches = 2;

  GLTexture *p = glq_RegisterPatch(W_GetNumForName("TPHOLES"));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->tex_width, 16);
  for (int cm : {(int)CR_RED, 13}) {  // a second colour variant gives the same sizes
    FakeGL_ClearCalls();
    glq_BindPatch(p, cm);
    ASSERT_EQ(FakeGL_Count("glTexImage2D"), 1);
    for (const FakeGLCall &call : fake_gl.calls)
      if (call.name == "glTexImage2D") {
        EXPECT_EQ(call.args[3], 64.0);
        EXPECT_EQ(call.args[4], 64.0);
      }
    EXPECT_EQ(p->tex_width, 64);
    EXPECT_EQ(p->width, 48);
    EXPECT_FLOAT_EQ(p->scalexfac, 0.75f);
    EXPECT_FLOAT_EQ(p->scaleyfac, 0.75f);
  }
  glq_FlushTextures();
  FakeGL_Uninstall();
}
