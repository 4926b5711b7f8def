// High-resolution replacements on a real level: MAP01 of the sample with
// the test-data PWAD (tools/mktestdata) in a window on a private X server.
// Its first room shows the PNG wall and the TGA floor at their own sizes
// (golden), and the ceiling's lump, which is no picture, logs
// "glq_LoadHiresTex: ..." once and keeps the plain texture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_hires.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "level_support.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "r_data.h"
#include "render_support.h"
#include "test_support.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

TEST(HiresMap, MAP01ShowsItsReplacementsAndKeepsTheCorruptOnesTexture)
{
  RS_SetResolution(320, 200);
  RS_LoadData({TestDataWadPath()});
  std::string why;
  if (!RS_SetVideoMode(RS_MODE_GL, &why))
    GTEST_SKIP() << why;
  cons_output_mask = LO_INFO | LO_WARN | LO_ERROR;
  gl_texture_internal_hires = 1;
  gl_texture_external_hires = 0;
  glq_FlushTextures();

  // The level's precache binds every picture it shows.
  testing::internal::CaptureStdout();
  RS_StartLevel(1);
  RS_RemoveThings();
  RS_SetView(256, 256, 225);
  RS_Render();
  const std::string log = testing::internal::GetCapturedStdout();
  const size_t warn = log.find("glq_LoadHiresTex: ");
  EXPECT_NE(warn, std::string::npos) << log;
  EXPECT_EQ(warn, log.rfind("glq_LoadHiresTex: ")) << log;  // once

  struct Case {
    GLTexture *t;
    const char *name;
    bool replaced;
    int width, height;  // the GL texture of a replacement: the picture's own size
  };
  const Case cases[] = {
    {glq_RegisterTexture(R_TextureNumForName("STONE1"), 1, 0), "STONE1", true, 256, 512},
    {glq_RegisterFlat(R_FlatNumForName("FLOOR1"), 1), "FLOOR1", true, 128, 128},
    {glq_RegisterFlat(R_FlatNumForName("CEIL1"), 1), "CEIL1", false, 64, 64},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.t, nullptr) << c.name;
    EXPECT_EQ(!!(c.t->flags & GLTEXTURE_HIRES), c.replaced) << c.name;
    EXPECT_EQ(!!(c.t->flags & GLTEXTURE_HASNOHIRES), !c.replaced) << c.name;
    int w = 0, h = 0;
    ASSERT_NE(glq_GetTextureBuffer(*c.t->texid_p, 0, &w, &h), nullptr) << c.name;
    glq_ResetLastTexture();
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
  }
  EXPECT_EQ(gl_has_hires, 1u | 2u);

  RS_Render();
  RS_ExpectGLGolden("hires_map01", "0b630d024a461404d0e6ae4c7dbf5fa9");
}
