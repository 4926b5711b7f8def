// The software renderer's frames shown through OpenGL ("use_gl_surface" 1),
// in a window on a private X server: golden views of the software renderer
// read back equal to their pictures; with pixel buffer objects the frame
// shown is the one before, without them (Mesa's extension override, in a
// process of its own) the current one; an 800x600 window without
// non-power-of-two textures takes a 1024x1024 texture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gl_main.h"
#include "i_video.h"
#include "render_support.h"
#include "test_support.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

struct View {
  const char *name;
  int width, height;
  double x, y, angle, pitch;
  const char *md5;  // the software golden's
};

// Views of tests/golden (r_golden_test.cpp draws the same in software).
const View views[] = {
  {"room", 640, 400, 256, 256, 225, 0, "4c89cc22b5325029b7b1d41d2f7f638b"},
  {"window", 640, 400, 300, 384, 0, 0, "a70328a1f0dec41241e72718e34e10fe"},
  {"wide", 1280, 720, 1000, 800, 10, 20, "5da0c68e171ecf6c2ede67c342087f11"},
};

bool OpenSurface(std::string *why)
{
  RS_SetResolution(640, 400);
  RS_LoadData();
  return RS_SetVideoMode(RS_MODE_SURFACE, why);
}

void Place(const View &v)
{
  RS_SetResolution(v.width, v.height);
  RS_StartLevel(1);
  RS_SetView(v.x, v.y, v.angle, v.pitch);
}

// In a child process without pixel buffer objects or non-power-of-two
// textures: the frame shown is the current one, and the texture's sizes.
void Child(void)
{
  std::string why;
  if (!OpenSurface(&why)) {
    printf("%s\n", why.c_str());
    return;
  }
  RS_SetResolution(800, 600);
  printf("pbo %d npot %d texture %dx%d u %.8f v %.8f\n", vid_8ingl.pboids[0] != 0, gl_arb_texture_non_power_of_two,
         vid_8ingl.width, vid_8ingl.height, vid_8ingl.fU2, vid_8ingl.fV2);
  const View &v = views[0];
  Place(v);
  RS_Render();
  printf("current %s\n", RS_MD5() == v.md5 ? "yes" : "no");
  fflush(stdout);
}

TEST(SoftwareThroughGL, GoldenViewsReadBackEqual)
{
  std::string why;
  if (!OpenSurface(&why))
    GTEST_SKIP() << why;
  ASSERT_TRUE(vid_8ingl.enabled);
  ASSERT_NE(vid_8ingl.pboids[0], 0u);
  for (const View &v : views) {
    Place(v);
    // One frame late: the second presentation shows the first frame.
    RS_Render();
    RS_Render();
    RS_ExpectGolden(v.name, v.md5);
  }

  // A view, then another: the first is what is shown after the second.
  Place(views[0]);
  RS_Render();
  RS_SetView(views[1].x, views[1].y, views[1].angle);
  RS_Render();
  EXPECT_EQ(RS_MD5(), views[0].md5);
  ASSERT_TRUE(RS_PresentAndRead());
  EXPECT_EQ(RS_MD5(), views[1].md5);
}

TEST(SoftwareThroughGL, WithoutBufferObjectsOrAnySize)
{
  if (getenv("OSTREL_SURFACE_CHILD")) {
    Child();
    return;
  }
  const std::string &display = RS_Display();
  if (display.empty())
    GTEST_SKIP() << "no OpenGL context: no private X server (Xvfb) could be started";
  RunResult r = RunProgram(
    {"/proc/self/exe", "--gtest_filter=SoftwareThroughGL.WithoutBufferObjectsOrAnySize"},
    {"OSTREL_SURFACE_CHILD=1", "MESA_EXTENSION_OVERRIDE=-GL_ARB_pixel_buffer_object -GL_ARB_texture_non_power_of_two",
     "OSTREL_TEST_DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("pbo 0 npot 0 texture 1024x1024 u 0.78125000 v 0.58593750\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("current yes\n"), std::string::npos) << r.out;
}

}  // namespace
