// The shader light mode's program. Over the recording fake: making the same
// program current twice sends one call, and nothing outside the shader
// mode; a missing source builds nothing, a failed link cleans up. In a window on a private X server: the engine's own programs
// compile ("compiled OK"), the mode holds and draws MAP01 (golden); and in
// processes of their own, without shader support the warning comes and the
// mode falls back to 0, and beside a copy of this test program a broken
// fragment program in "shaders" falls back with the link error, while a
// vertex program alone there is taken from its file and the fragment
// program from its lump.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl_api.h"
#include "gl_fake.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_shader.h"
#include "gl_texture.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "render_support.h"
#include "test_support.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

const char kShaderExtensions[] =
    "GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_shading_language_100";

}  // namespace

TEST(FakeShader, OneCallPerChangeAndOnlyInTheShaderMode)
{
  RS_LoadFixtureData();
  FakeGL_Install("2.0", kShaderExtensions);
  testing::internal::CaptureStdout();
  glq_InitOpenGL(0);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(gl_arb_shader_objects);

  GLShader program = {};
  program.hShader = 7;
  program.lightlevel_index = 3;
  const int kept = gl_lightmode;
  struct Step {
    int mode;
    GLShader *shader;
    int calls;       // glUseProgramObjectARB calls so far
    double current;  // the program the last call named
  };
  const Step steps[] = {
    {gl_lightmode_krobel, &program, 0, -1},   // another mode: nothing
    {gl_lightmode_shaders, &program, 1, 7},
    {gl_lightmode_shaders, &program, 1, 7},   // already current
    {gl_lightmode_shaders, nullptr, 2, 0},
    {gl_lightmode_shaders, nullptr, 2, 0},
  };
  FakeGL_ClearCalls();
  for (const Step &s : steps) {
    gl_lightmode = s.mode;
    glsl_SetActiveShader(s.shader);
    EXPECT_EQ(FakeGL_Count("glUseProgramObjectARB"), s.calls);
    if (s.calls) {
      EXPECT_EQ(fake_gl.calls.back().args[0], s.current);
    }
  }

  // The light level goes to the loaded program's uniform.
  sh_main = &program;
  FakeGL_ClearCalls();
  glsl_SetLightLevel(0.25f);
  ASSERT_EQ(FakeGL_Count("glUniform1fARB"), 1);
  EXPECT_EQ(fake_gl.calls[0].args[0], 3);
  EXPECT_EQ(fake_gl.calls[0].args[1], 0.25);
  EXPECT_TRUE(glsl_IsActive());
  sh_main = active_shader = nullptr;
  glsl_SetLightLevel(0.5f);  // no program: nothing
  EXPECT_EQ(FakeGL_Count("glUniform1fARB"), 1);
  EXPECT_FALSE(glsl_IsActive());
  gl_lightmode = kept;

  // A program without a source is not built, silently; one that does not
  // link (the fake reports no link) logs and leaves no object behind.
  cons_output_mask = LO_INFO | LO_WARN | LO_ERROR;
  FakeGL_ClearCalls();
  testing::internal::CaptureStdout();
  EXPECT_EQ(glq_LoadShader("glvp", "nosuch"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(FakeGL_Count("glCreateShaderObjectARB"), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(glq_LoadShader("glvp", "glfp"), nullptr);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("glq_LoadShader: Error compiling shader \"glvp+glfp\": "), std::string::npos) << log;
  EXPECT_EQ(FakeGL_Count("glCreateShaderObjectARB"), 2);
  EXPECT_EQ(FakeGL_Count("glDeleteObjectARB"), 3);
  EXPECT_EQ(FakeGL_Count("glUseProgramObjectARB"), 0);
  FakeGL_Uninstall();
}

namespace {

struct WindowShader : ::testing::Test {
  void SetUp() override
  {
    RS_LoadFixtureData();
    std::string why;
    if (!RS_SetVideoMode(RS_MODE_GL, &why))
      GTEST_SKIP() << why;
    cons_output_mask = LO_INFO | LO_WARN | LO_ERROR;
  }
  void TearDown() override
  {
    gl_lightmode_default = 0;
    M_ChangeLightMode();
  }
};

// Switches to the shader mode; its log.
std::string ShaderMode(void)
{
  testing::internal::CaptureStdout();
  gl_lightmode_default = gl_lightmode_shaders;
  M_ChangeLightMode();
  return testing::internal::GetCapturedStdout();
}

void RenderRoom(void)
{
  RS_StartLevel(1);
  RS_RemoveThings();
  RS_SetView(256, 256, 225);
  RS_Render();
}

std::string CopyOfThisProgram(const std::string &dir)
{
  const std::string copy = dir + "/gl_shader_test";
  // Named here: in the copying process /proc/self is the copier.
  char self[4096] = {0};
  EXPECT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  RunResult r = RunProgram({"/bin/cp", self, copy});
  EXPECT_EQ(r.status, 0) << r.out;
  return copy;
}

}  // namespace

TEST_F(WindowShader, ProgramsCompileAndTheModeHolds)
{
  const std::string log = ShaderMode();
  EXPECT_NE(log.find("glq_LoadShader: Shader \"glvp+glfp\" compiled OK: "), std::string::npos) << log;
  EXPECT_EQ(gl_lightmode, gl_lightmode_shaders);
  ASSERT_NE(sh_main, nullptr);
  EXPECT_GE(sh_main->lightlevel_index, 0);
  // Back into the mode later: the same program, not compiled again.
  GLShader *first = sh_main;
  gl_lightmode_default = 0;
  M_ChangeLightMode();
  EXPECT_EQ(ShaderMode().find("compiled OK"), std::string::npos);
  EXPECT_EQ(sh_main, first);

  RenderRoom();
  RS_ExpectGLGolden("scene_room_shaders", "a822e4de5c0db616bdec64fd0bc544dd");
}

// One child run: the shader mode, its log, the mode that holds and the
// frame's mean colour.
TEST_F(WindowShader, Child)
{
  if (!getenv("OSTREL_SHADER_CHILD"))
    return;
  const std::string log = ShaderMode();
  RenderRoom();
  long sum[3] = {0, 0, 0};
  for (int y = 0; y < RS_Height(); y++)
    for (int x = 0; x < RS_Width(); x++) {
      const uint32_t p = RS_Pixel(x, y);
      sum[0] += p >> 16 & 255;
      sum[1] += p >> 8 & 255;
      sum[2] += p & 255;
    }
  const long n = (long)RS_Width() * RS_Height();
  printf("%smode %d colour %ld %ld %ld\n", log.c_str(), gl_lightmode, sum[0] / n, sum[1] / n, sum[2] / n);
  fflush(stdout);
}

TEST_F(WindowShader, FallbacksAndSourcesBesideTheProgram)
{
  const std::string &display = RS_Display();
  ASSERT_FALSE(display.empty());
  auto run = [&](const std::string &program, const std::string &extra_env) {
    std::vector<std::string> env = {"OSTREL_SHADER_CHILD=1", "OSTREL_TEST_DISPLAY=" + display,
                                    "ASAN_OPTIONS=detect_leaks=0"};
    if (!extra_env.empty())
      env.push_back(extra_env);
    RunResult r = RunProgram({program, "--gtest_filter=WindowShader.Child"}, env);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  };

  // Without shader support.
  std::string out = run("/proc/self/exe", "MESA_EXTENSION_OVERRIDE=-GL_ARB_shader_objects");
  EXPECT_NE(out.find("glsl_Init: shaders expects OpenGL 2.0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("mode 0 "), std::string::npos) << out;

  // A fragment program that does not compile, beside a copy of this program.
  const std::string broken = MakeTempDir();
  mkdir((broken + "/shaders").c_str(), 0755);
  WriteFileText(broken + "/shaders/glfp.txt", "#version 110\nvoid main() { gl_FragColor = nothing; }\n");
  out = run(CopyOfThisProgram(broken), "");
  EXPECT_NE(out.find("glq_LoadShader: Error compiling shader \"glvp+glfp\": "), std::string::npos) << out;
  EXPECT_EQ(out.find("compiled OK"), std::string::npos) << out;
  EXPECT_NE(out.find("mode 0 "), std::string::npos) << out;

  // A vertex program alone, painting every vertex pure red: the fragment
  // program comes from its lump and multiplies the texels by that colour.
  const std::string red = MakeTempDir();
  mkdir((red + "/shaders").c_str(), 0755);
  WriteFileText(red + "/shaders/glvp.txt",
                "#version 110\nvarying float eyedist;\nvoid main() {\n  eyedist = 0.0;\n"
                "  gl_FrontColor = vec4(1.0, 0.0, 0.0, 1.0);\n  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                "  gl_Position = ftransform();\n}\n");
  out = run(CopyOfThisProgram(red), "");
  EXPECT_NE(out.find("compiled OK"), std::string::npos) << out;
  int mode = -1, r = -1, g = -1, b = -1;
  const size_t at = out.rfind("mode ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(sscanf(out.c_str() + at, "mode %d colour %d %d %d", &mode, &r, &g, &b), 4) << out;
  EXPECT_EQ(mode, gl_lightmode_shaders);
  EXPECT_GT(r, 10);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
}
