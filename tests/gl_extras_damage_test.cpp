// Damaged pictures of the OpenGL extras, over the recording fake: automap
// icons that are garbage or a cut PNG, a "GLSHADOW" cut inside its header
// and a detail picture that is no picture each log their warning and leave
// that icon, the shadows or that detail without a texture, while the rest
// works as before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_api.h"
#include "gl_detail.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_map.h"
#include "gl_scene.h"
#include "gl_shadow.h"
#include "gl_texture.h"
#include "imagegen.h"
#include "m_configvars.h"
#include "render_support.h"
#include "test_support.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

// The damaged icons and shadow picture go between the B_ markers and the detail picture between
// the HI_ markers, while the definitions text stands outside both.
std::string DamagedWad(void)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddMarker(&wad, "B_START");
  WW_AddText(&wad, "M_MARK", "not a picture at all");
  std::vector<uint8_t> png = IG_EncodePNG(32, 32, std::vector<uint8_t>(32 * 32 * 4, 255));
  // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes in all, so 40 bytes
  // keep a readable size but end before any pixel data.
  png.resize(40);
  WW_AddLump(&wad, "M_AMMO", png);
  std::vector<uint8_t> bmp = IG_ShadowBMP();
  // A BMP's file header takes 14 bytes, so a cut at 30 ends 16 bytes into the info header that
  // follows.
  bmp.resize(30);
  WW_AddLump(&wad, "GLSHADOW", bmp);
  WW_AddMarker(&wad, "B_END");
  WW_AddMarker(&wad, "HI_START");
  // The first four bytes match the PNG signature and the rest does not, so a look at the start
  // alone would take this for a PNG.
  WW_AddText(&wad, "DTBAD", "\x89PNG garbage");
  WW_AddMarker(&wad, "HI_END");
  // The size of 32 differs from the 16 an entry keeps by default, which lets the test tell whether
  // the numbers were read.
  WW_AddText(&wad, "DEFSBAD", "detail\n{\n  walls DTBAD 32 32\n  {\n  }\n}\n");
  return WriteWad(MakeTempDir() + "/damaged.wad", wad);
}

struct DamagedPictures : ::testing::Test {
  void SetUp() override
  {
    // Written once per process and shared by the tests; the data and the fake are set up anew for
    // each.
    static const std::string wad = DamagedWad();
    RS_SetResolution(320, 200);
    RS_LoadData({wad});
    FakeGL_Start("2.0", "GL_ARB_texture_non_power_of_two GL_ARB_multitexture GL_ARB_framebuffer_object");
  }
  void TearDown() override
  {
    // Undone here rather than in the test, so that it also happens after a failed assertion.
    gl_shadows = 0;
    glq_ShutdownDetail();
    glq_FlushTextures();
    FakeGL_Uninstall();
  }
};

TEST_F(DamagedPictures, IconsWithoutAPictureStayUntextured)
{
  testing::internal::CaptureStdout();
  glq_InitMapPics();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("glq_InitMapPics: cannot read M_MARK"), std::string::npos) << log;
  EXPECT_NE(log.find("glq_InitMapPics: cannot read M_AMMO"), std::string::npos) << log;
  // The lumps of the damaged icons are still found; only tex_id, negative without a texture, tells
  // them from the others.
  for (int k = 0; k < am_icon_count; k++) {
    const bool damaged = k == am_icon_mark || k == am_icon_ammo;
    EXPECT_GE(am_icons[k].lumpnum, 0) << am_icons[k].name;
    EXPECT_EQ(am_icons[k].tex_id < 0, damaged) << am_icons[k].name;
  }
  // They still draw, as plain quads.
  glq_ClearNiceThings();
  glq_AddNiceThing(am_icon_mark, 50, 50, 8, 0, 255, 255, 0, 255);
  glq_AddNiceThing(am_icon_ammo, 60, 50, 8, 0, 255, 255, 0, 255);
  FakeGL_ClearCalls();
  glq_DrawNiceThings(0, 0, 320, 200);
  // One draw call for each of the two icon kinds queued.
  EXPECT_EQ(FakeGL_Count("glDrawArrays"), 2);
  for (const FakeGLCall &c : fake_gl.calls) {
    if (c.name == "glBindTexture") {
      EXPECT_EQ(c.args[1], 0) << "the untextured kinds bind no texture";
    }
  }
  glq_ClearNiceThings();
}

TEST_F(DamagedPictures, ACutShadowPictureLeavesShadowsOff)
{
  // Switched on first, so that the empty call list below comes from the failed load and not from
  // the setting.
  gl_shadows = 1;
  testing::internal::CaptureStdout();
  glq_InitShadows();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(simple_shadows.loaded);
  EXPECT_EQ(simple_shadows.tex_id, -1);
  EXPECT_NE(log.find("glq_InitShadows: failed to initialise shadow texture"), std::string::npos) << log;
  FakeGL_ClearCalls();
  glq_RenderShadows();
  EXPECT_TRUE(fake_gl.calls.empty());
}

TEST_F(DamagedPictures, AnUnreadableDetailPictureGivesNoDetail)
{
  testing::internal::CaptureStdout();
  ASSERT_TRUE(glq_LoadGLDefs("DEFSBAD"));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("glq_LoadDetailName: cannot read DTBAD"), std::string::npos) << log;
  // The two entries are the wall and flat defaults, as the section's braces list no texture.
  EXPECT_EQ(details_count, 2);
  EXPECT_EQ(details[TAG_DETAIL_WALL].texid, 0u);
  EXPECT_FLOAT_EQ(details[TAG_DETAIL_WALL].width, 16.0f) << "its numbers were not read";
}

}  // namespace
