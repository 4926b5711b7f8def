// OpenGL start-up and state. Headless, over the recording fake: the version
// rules, the extension table (settings, whole names, entry points, version
// limits, compatibility mode, palettes), texture parameters and formats,
// the cached enables, the definitions lumps and a whole glq_Init. Under a
// private X server: the engine's own start-up log in an OpenGL window, with
// Mesa's version and extension overrides, and "-resetgamma".

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "gl_api.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "level_support.h"
#include "lprintf.h"
#include "am_map.h"
#include "m_configvars.h"
#include "render_support.h"
#include "test_support.h"
#include "wad_fixtures.h"
#include "wadwriter.h"
#include "xvfb.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

// Every extension the detection knows, offered whole.
const char *const all_extensions =
  "GL_EXT_texture_filter_anisotropic GL_ARB_texture_non_power_of_two GL_ARB_multitexture "
  "GL_ARB_texture_compression GL_ARB_framebuffer_object GL_EXT_packed_depth_stencil GL_EXT_blend_color "
  "GL_ARB_vertex_buffer_object GL_ARB_pixel_buffer_object GL_ARB_shader_objects GL_ARB_vertex_shader "
  "GL_ARB_fragment_shader GL_ARB_shading_language_100";

// The sample data with a PWAD of definitions lumps: one without a keyword,
// one with both.
void LoadData(void)
{
  static std::string pwad;
  if (pwad.empty()) {
    ww_wad_t wad;
    WW_Init(&wad, "PWAD");
    WW_AddText(&wad, "GLKDEFS", "// nothing but words\nsky box details\n");
    WW_AddText(&wad, "GLDEFS", "SkyBox SKY1 { A B C D E F }\ndetail\n{\n}\n");
    pwad = WriteWad(MakeTempDir() + "/defs.wad", wad);
    RS_SetResolution(320, 200);
  }
  RS_LoadData({pwad});
}

struct GLStartup : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    cons_output_mask = LO_INFO | LO_WARN | LO_ERROR;
  }
  void TearDown() override { FakeGL_Uninstall(); }

  // glq_InitOpenGL over a fake driver; its log.
  static std::string Detect(const std::string &version, const std::string &extensions, int compatibility = 0)
  {
    FakeGL_Install(version, extensions);
    testing::internal::CaptureStdout();
    glq_InitOpenGL(compatibility);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(GLStartup, VersionStrings)
{
  struct Case {
    const char *version;
    int expected;
    bool compatibility;
  };
  const Case cases[] = {
    {"3.0", OPENGL_VERSION_2_0, false},
    {"4.5 (Compatibility Profile) Mesa", OPENGL_VERSION_2_1, false},
    {"2.1 Mesa", OPENGL_VERSION_2_1, false},
    {"1.7", OPENGL_VERSION_1_5, false},
    {"1.3", OPENGL_VERSION_1_3, false},
    {"1.2", OPENGL_VERSION_1_2, false},
    // Compatibility mode from 1.1 down: the version itself reads 1.1.
    {"1.0", OPENGL_VERSION_1_1, true},
    {"garbage", OPENGL_VERSION_1_1, true},
    {"", OPENGL_VERSION_1_1, true},
  };
  for (const Case &c : cases) {
    std::string log = Detect(c.version, "");
    EXPECT_EQ(gl_version, c.expected) << c.version;
    EXPECT_EQ(log.find("glq_InitOpenGL: Compatibility mode is used.\n") != std::string::npos, c.compatibility)
      << c.version;
  }

  // A driver answering null to every string reads as empty: 1.0, so
  // compatibility mode, and no extension.
  FakeGL_Install("2.0", all_extensions);
  fake_gl.null_strings = true;
  testing::internal::CaptureStdout();
  glq_InitOpenGL(0);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(gl_version, OPENGL_VERSION_1_1);
  EXPECT_FALSE(gl_ext_texture_filter_anisotropic);
  EXPECT_NE(log.find("Compatibility mode is used."), std::string::npos);
}

TEST_F(GLStartup, ExtensionTable)
{
  // Everything offered on 2.0: every flag, each logged.
  std::string log = Detect("2.0", all_extensions);
  for (vboolean flag : {gl_ext_texture_filter_anisotropic, gl_arb_texture_non_power_of_two, gl_arb_multitexture,
                        gl_arb_texture_compression, gl_arb_framebuffer_object, gl_ext_packed_depth_stencil,
                        gl_ext_blend_color, gl_ext_arb_vertex_buffer_object, gl_arb_pixel_buffer_object,
                        gl_arb_shader_objects})
    EXPECT_TRUE(flag);
  for (const char *line : {"using GL_ARB_multitexture\n", "using GL_ARB_shader_objects\n",
                           "using GL_ARB_vertex_shader\n", "using GL_ARB_fragment_shader\n",
                           "using GL_ARB_shading_language_100\n", "GL_MAX_TEXTURE_SIZE=2048\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(GLEXT_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(gl_max_texture_size, 2048);
  // The mipmap builder resolved under its proper name.
  EXPECT_NE((void *)GLEXT_glGenerateMipmapEXT, nullptr);

  // Names match whole: a longer extension does not offer a shorter one.
  Detect("2.0", "GL_ARB_texture_compression_bptc GL_EXT_blend_color_extended");
  EXPECT_FALSE(gl_arb_texture_compression);
  EXPECT_FALSE(gl_ext_blend_color);

  // A setting forbids its extension.
  gl_arb_multitexture_default = 0;
  log = Detect("2.0", all_extensions);
  EXPECT_FALSE(gl_arb_multitexture);
  EXPECT_EQ(log.find("using GL_ARB_multitexture"), std::string::npos);
  gl_arb_multitexture_default = 1;

  // A missing entry point clears its flag, silently.
  FakeGL_Install("2.0", all_extensions);
  fake_gl.missing = {"glClientActiveTextureARB", "glGenerateMipmapEXT", "glGetUniformfvARB"};
  testing::internal::CaptureStdout();
  glq_InitOpenGL(0);
  log = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(gl_arb_multitexture);
  EXPECT_FALSE(gl_arb_framebuffer_object);
  EXPECT_FALSE(gl_arb_shader_objects);
  EXPECT_TRUE(gl_ext_blend_color);
  EXPECT_EQ(log.find("using GL_ARB_multitexture"), std::string::npos);
  EXPECT_EQ(log.find("using GL_ARB_vertex_shader"), std::string::npos);

  // The shaders need more than 1.5; 1.2 and below have no framebuffer
  // objects or blend colour; 1.1 is compatibility mode, which keeps only
  // the anisotropic filter.
  Detect("1.5", all_extensions);
  EXPECT_FALSE(gl_arb_shader_objects);
  EXPECT_TRUE(gl_arb_framebuffer_object);
  Detect("1.2", all_extensions);
  EXPECT_FALSE(gl_arb_framebuffer_object);
  EXPECT_FALSE(gl_ext_blend_color);
  EXPECT_TRUE(gl_arb_multitexture);
  EXPECT_EQ(GLEXT_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  Detect("1.1", all_extensions);
  EXPECT_TRUE(gl_ext_texture_filter_anisotropic);
  EXPECT_FALSE(gl_arb_texture_non_power_of_two);
  EXPECT_FALSE(gl_arb_multitexture);
  EXPECT_FALSE(gl_arb_pixel_buffer_object);
  EXPECT_FALSE(gl_use_stencil);
  EXPECT_EQ(GLEXT_CLAMP_TO_EDGE, GL_CLAMP);
  // The setting asks for it on any version.
  log = Detect("2.0", all_extensions, 1);
  EXPECT_TRUE(gl_compatibility_mode);
  EXPECT_FALSE(gl_arb_multitexture);
  EXPECT_EQ(gl_version, OPENGL_VERSION_1_1);
  EXPECT_NE(log.find("glq_InitOpenGL: Compatibility mode is used.\n"), std::string::npos);
}

TEST_F(GLStartup, PaletteExtensions)
{
  gl_use_paletted_texture = gl_use_shared_texture_palette = 1;
  const std::string both = "GL_EXT_paletted_texture GL_EXT_shared_texture_palette";
  std::string log = Detect("1.3", both);
  EXPECT_TRUE(gl_paletted_texture);
  EXPECT_FALSE(gl_shared_texture_palette);
  EXPECT_NE(log.find("using GL_EXT_paletted_texture\n"), std::string::npos);

  // With the paletted one present only it is ever considered.
  gl_use_paletted_texture = 0;
  Detect("1.3", both);
  EXPECT_FALSE(gl_paletted_texture);
  EXPECT_FALSE(gl_shared_texture_palette);

  log = Detect("1.3", "GL_EXT_shared_texture_palette");
  EXPECT_TRUE(gl_shared_texture_palette);
  EXPECT_NE(log.find("using GL_EXT_shared_texture_palette\n"), std::string::npos);
  // Mipmapped world textures switch the shared palette off.
  gl_texture_filter = 5;
  glq_InitTextureParams();
  EXPECT_FALSE(gl_shared_texture_palette);
  EXPECT_EQ(tex_filter[MIP_TEXTURE].mipmap, 1);
  EXPECT_EQ(tex_filter[MIP_TEXTURE].min_filter, GL_LINEAR_MIPMAP_LINEAR);
  gl_use_shared_texture_palette = 0;
}

TEST_F(GLStartup, TextureParameters)
{
  Detect("2.0", all_extensions);
  gl_texture_filter = 3;
  gl_sprite_filter = 1;
  gl_patch_filter = 0;
  gl_tex_format_string = "gl_rgba8";
  testing::internal::CaptureStdout();
  glq_InitTextureParams();
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "Using texture format GL_RGBA8.\n");
  EXPECT_EQ(gl_tex_format, GL_RGBA8);
  EXPECT_EQ(tex_filter[MIP_TEXTURE].mipmap, 1);
  EXPECT_EQ(tex_filter[MIP_TEXTURE].mag_filter, GL_NEAREST);
  EXPECT_EQ(tex_filter[MIP_TEXTURE].min_filter, GL_NEAREST_MIPMAP_LINEAR);
  EXPECT_EQ(tex_filter[MIP_SPRITE].mipmap, 0);
  EXPECT_EQ(tex_filter[MIP_SPRITE].min_filter, GL_LINEAR);
  EXPECT_EQ(tex_filter[MIP_PATCH].mag_filter, GL_NEAREST);

  // An unknown name keeps the format and logs nothing.
  gl_tex_format_string = "GL_RGB10";
  testing::internal::CaptureStdout();
  glq_InitTextureParams();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(gl_tex_format, GL_RGBA8);
  gl_tex_format_string = "GL_RGBA";
}

TEST_F(GLStartup, CachedEnables)
{
  Detect("2.0", all_extensions);
  FakeGL_ClearCalls();
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  EXPECT_EQ(FakeGL_Count("glEnable"), 1);
  EXPECT_EQ(FakeGL_Count("glActiveTextureARB"), 0);
  // Another unit is switched to and back.
  glq_EnableTexture2D(GL_TEXTURE1_ARB, 1);
  EXPECT_EQ(FakeGL_Count("glActiveTextureARB"), 2);
  EXPECT_EQ(fake_gl.calls.back().args, std::vector<double>{GL_TEXTURE0_ARB});
  glq_EnableClientCoordArray(GL_TEXTURE1_ARB, 1);
  glq_EnableClientCoordArray(GL_TEXTURE1_ARB, 1);
  EXPECT_EQ(FakeGL_Count("glEnableClientState"), 1);
  EXPECT_EQ(FakeGL_Count("glClientActiveTextureARB"), 2);
  glq_EnableMultisample(1);
  glq_EnableMultisample(1);
  glq_EnableMultisample(0);
  EXPECT_EQ(FakeGL_Count("glEnable"), 3);
  EXPECT_EQ(FakeGL_Count("glDisable"), 1);

  // Without multitexture other units are left alone.
  Detect("1.1", "");
  FakeGL_ClearCalls();
  glq_EnableTexture2D(GL_TEXTURE1_ARB, 1);
  EXPECT_TRUE(fake_gl.calls.empty());
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  EXPECT_EQ(FakeGL_Count("glEnable"), 1);

  // Multisampling follows the full-screen automap only when the map does
  // not keep it.
  render_multisampling = 4;
  map_use_multisamling = 0;
  glq_EnableMultisample(1);
  FakeGL_ClearCalls();
  automapmode = am_active;
  glq_MultisamplingSet();
  EXPECT_EQ(FakeGL_Count("glDisable"), 1);
  automapmode = am_active | am_overlay;
  glq_MultisamplingSet();
  EXPECT_EQ(FakeGL_Count("glEnable"), 1);
  automapmode = 0;
  render_multisampling = 0;
}

// The value a texture-environment parameter was last set to, -1 when never.
double LastTexEnv(GLenum pname)
{
  double v = -1;
  for (const FakeGLCall &c : fake_gl.calls)
    if (c.name == "glTexEnvi" && c.args[1] == pname)
      v = c.args[2];
  return v;
}

TEST_F(GLStartup, TextureEnvironmentModes)
{
  struct Case {
    int mode;
    double env, operand0_rgb, combine_alpha;
  };
  const Case cases[] = {
    {TM_MODULATE, GL_MODULATE, -1, -1},
    {TM_MASK, GL_COMBINE_ARB, GL_SRC_COLOR, GL_MODULATE},
    {TM_OPAQUE, GL_COMBINE_ARB, GL_SRC_COLOR, GL_REPLACE},
    {TM_INVERT, GL_COMBINE_ARB, GL_ONE_MINUS_SRC_COLOR, GL_MODULATE},
    {TM_INVERTOPAQUE, GL_COMBINE_ARB, GL_ONE_MINUS_SRC_COLOR, GL_REPLACE},
    {3, GL_MODULATE, -1, -1},
  };
  for (const Case &c : cases) {
    Detect("2.0", "");
    FakeGL_ClearCalls();
    SetTextureMode(c.mode);
    EXPECT_EQ(LastTexEnv(GL_TEXTURE_ENV_MODE), c.env) << c.mode;
    EXPECT_EQ(LastTexEnv(GL_OPERAND0_RGB_ARB), c.operand0_rgb) << c.mode;
    EXPECT_EQ(LastTexEnv(GL_COMBINE_ALPHA_ARB), c.combine_alpha) << c.mode;
  }
  // Compatibility mode takes every mode as plain modulation.
  Detect("2.0", "", 1);
  FakeGL_ClearCalls();
  SetTextureMode(TM_INVERT);
  EXPECT_EQ(LastTexEnv(GL_TEXTURE_ENV_MODE), GL_MODULATE);
  EXPECT_EQ(LastTexEnv(GL_OPERAND0_RGB_ARB), -1);

  // The grey invulnerability look: a dot product of colour and texture.
  invul_method = INVUL_GREY;
  FakeGL_ClearCalls();
  SetFrameTextureMode();
  EXPECT_EQ(LastTexEnv(GL_COMBINE_RGB_ARB), GL_DOT3_RGB_ARB);
  EXPECT_EQ(LastTexEnv(GL_SOURCE0_ALPHA_ARB), GL_TEXTURE);
  invul_method = 0;
  FakeGL_ClearCalls();
  SetFrameTextureMode();
  EXPECT_EQ(LastTexEnv(GL_COMBINE_RGB_ARB), -1);
}

TEST_F(GLStartup, DefinitionsLumps)
{
  EXPECT_FALSE(glq_LoadGLDefs("NOSUCH"));
  // A lump without a keyword reads as false, so GLDEFS is read after it.
  EXPECT_FALSE(glq_LoadGLDefs("GLKDEFS"));
  EXPECT_TRUE(glq_LoadGLDefs("GLDEFS"));
}

TEST_F(GLStartup, WholeInitOverTheFake)
{
  FakeGL_Install("2.1", all_extensions);
  testing::internal::CaptureStdout();
  glq_Init();
  std::string log = testing::internal::GetCapturedStdout();
  for (const char *line : {"GL_VENDOR: fake\n", "GL_RENDERER: fake\n", "GL_VERSION: 2.1\n", "GL_EXTENSIONS:\n",
                           "\tGL_ARB_multitexture\n", "Using texture format GL_RGBA.\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // The fixed state ends 2-D texturing on, and the first frame presented.
  EXPECT_EQ(active_texture_enabled[0], 1);
  EXPECT_EQ(FakeGL_Count("SwapBuffers"), 1);
  EXPECT_EQ(gl_tex_format, GL_RGBA);

  // An extension name longer than 255 characters is cut.
  std::string longname = "GL_" + std::string(300, 'x');
  FakeGL_Install("2.1", longname);
  testing::internal::CaptureStdout();
  glq_Init();
  log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("\t" + longname.substr(0, 255) + "\n"), std::string::npos);
}

//
// The engine in an OpenGL window
//

// Runs the engine in an OpenGL window until its start-up is logged (or it
// ends); its output, and its exit status in *status when it ended by itself.
std::string EngineStartup(const std::vector<std::string> &env_extra, const std::vector<std::string> &args_extra,
                          int *status = nullptr)
{
  const std::string &display = RS_Display();
  const std::string home = MakeTempDir();
  std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-vidmode", "gl", "-width", "640",
                                   "-height", "480", "-nosound", "-window"};
  argv.insert(argv.end(), args_extra.begin(), args_extra.end());
  std::vector<std::string> env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + home,
                                  "ASAN_OPTIONS=detect_leaks=0"};
  env.insert(env.end(), env_extra.begin(), env_extra.end());
  Background b = StartInBackground(argv, env, home);
  for (int i = 0; i < 300 && StillRunning(&b); i++) {
    if (ReadFileText(b.log).find("X_Init:") != std::string::npos)
      break;
    usleep(50000);
  }
  std::string out = StopBackground(&b);
  if (status)
    *status = b.status;
  return out;
}

struct GLWindow : ::testing::Test {
  void SetUp() override
  {
    std::string why;
    LoadData();
    if (!RS_SetVideoMode(RS_MODE_GL, &why))
      GTEST_SKIP() << why;
  }
};

TEST_F(GLWindow, EngineStartupLog)
{
  std::string out = EngineStartup({}, {});
  for (const char *line : {"GL_VERSION: 4.5 (Compatibility Profile) Mesa", "\nusing GL_ARB_multitexture\n",
                           "\nGL_MAX_TEXTURE_SIZE=", "\nUsing texture format GL_RGBA.\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(out.find("Compatibility mode is used"), std::string::npos);

  out = EngineStartup({"MESA_GL_VERSION_OVERRIDE=1.1"}, {});
  EXPECT_NE(out.find("glq_InitOpenGL: Compatibility mode is used.\n"), std::string::npos) << out;

  out = EngineStartup({"MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture"}, {});
  EXPECT_NE(out.find("GL_MAX_TEXTURE_SIZE="), std::string::npos) << out;
  EXPECT_EQ(out.find("using GL_ARB_multitexture"), std::string::npos) << out;
}

TEST_F(GLWindow, ResetGammaWarnsAndEnds)
{
  int status = -1;
  std::string out = EngineStartup({}, {"-resetgamma"}, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("glq_ResetGammaRamp: suspicious gamma tables, using linear ramp for restoration"),
            std::string::npos)
    << out;
  EXPECT_EQ(out.find("X_Init:"), std::string::npos);
}

}  // namespace
