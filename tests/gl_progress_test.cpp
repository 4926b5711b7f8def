// The OpenGL progress bar and the GUI pictures' precache, in a window on a
// private X server: the bar stands over the frame presented last, its
// pixels at chosen counts (none for a total of 0 or less, full width at and
// past the total, the inner bar only past 4 pixels), updates within 100 ms
// of the last one present nothing, a second start does nothing, a long
// caption is cut, and the end puts the old frame back. With external
// replacements the GUI list's pictures outlive levels and those replaced
// are loaded.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "g_state.h"
#include "gl_2d.h"
#include "gl_hires.h"
#include "gl_main.h"
#include "gl_progress.h"
#include "gl_texture.h"
#include "hu_stuff.h"
#include "m_configvars.h"
#include "SDL/i_sshot.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

struct WindowProgress : ::testing::Test {
  void SetUp() override
  {
    RS_LoadFixtureData();
    std::string why;
    if (!RS_SetVideoMode(RS_MODE_GL, &why))
      GTEST_SKIP() << why;
  }
  void TearDown() override { glq_ProgressEnd(); }
};

uint32_t PaletteRGB(int c)
{
  const byte *p = V_GetPlaypal() + c * 3;
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

// The frame presented last, 0x00RRGGBB top row first.
std::vector<uint32_t> Presented(void)
{
  std::vector<uint32_t> f;
  const byte *rgb = glq_ReadScreen();
  if (!rgb)
    return f;
  for (int i = 0; i < SCREENWIDTH * SCREENHEIGHT; i++)
    f.push_back((uint32_t)rgb[i * 3] << 16 | (uint32_t)rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
  return f;
}

// Past the throttle.
void Wait(void)
{
  usleep(110 * 1000);
}

}  // namespace

TEST_F(WindowProgress, BarPixelsAtChosenCounts)
{
  // A background of its own colour, unlike both of the bar's.
  int back = 100;
  while (PaletteRGB(back) == PaletteRGB(4) || PaletteRGB(back) == PaletteRGB(31))
    back++;
  glq_Set2DMode();
  glq_FillBlock(0, 0, 320, 200, back);
  ASSERT_TRUE(RS_PresentAndRead());
  const std::vector<uint32_t> old = Presented();
  ASSERT_EQ(old.size(), 320u * 200u);

  ASSERT_TRUE(glq_ProgressStart());
  EXPECT_FALSE(glq_ProgressStart());  // already shown

  struct Case {
    int done, total, len;  // len -1: no bar at all
  };
  const Case cases[] = {
    {0, 10, 0},         {1, 10, 32},  {3, 320, 3},   {5, 320, 5},  {6, 320, 6},   {7, 7, 320},
    {20, 10, 320},      {-3, 10, 0},  {5, 0, -1},    {5, -2, -1},  {1 << 30, 3, 320},
  };
  for (const Case &c : cases) {
    Wait();
    glq_ProgressUpdate(NULL, c.done, c.total);
    const std::vector<uint32_t> f = Presented();
    ASSERT_EQ(f.size(), old.size());
    const int len = c.len < 0 ? 0 : c.len;
    int wrong = 0;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++) {
        uint32_t want = old[(size_t)y * 320 + x];
        if (y >= 196 && x < len)
          want = PaletteRGB(4);
        if (len > 4 && (y == 197 || y == 198) && x >= 2 && x < len - 2)
          want = PaletteRGB(31);
        wrong += f[(size_t)y * 320 + x] != want;
      }
    EXPECT_EQ(wrong, 0) << c.done << "/" << c.total;
  }

  // Within 100 ms of the last update nothing is presented.
  Wait();
  glq_ProgressUpdate(NULL, 1, 2);
  glq_ProgressUpdate(NULL, 2, 2);
  EXPECT_EQ(Presented()[(size_t)199 * 320 + 200], old[(size_t)199 * 320 + 200]);

  // A caption goes to the precache line, cut to 31 characters.
  Wait();
  glq_ProgressUpdate("Loading Textures... and a good deal more", 1, 2);
  EXPECT_STREQ(w_precache.l, "Loading Textures... and a good ");

  glq_ProgressEnd();
  EXPECT_EQ(Presented(), old);
  glq_ProgressUpdate(NULL, 2, 2);  // no bar: nothing
  EXPECT_EQ(Presented(), old);
}

namespace {

void MakeDirs(const std::string &path)
{
  for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
  mkdir(path.c_str(), 0755);
}

}  // namespace

TEST_F(WindowProgress, GUIPicturesOutliveLevelsAndLoadTheirReplacements)
{
  // The sample's GUI pictures, and a replacement for the first of them.
  std::vector<int> gui;
  for (const char *name : {"M_PAUSE", "M_SKULL1", "M_NGAME", "M_OPTION", "INTERPIC"}) {
    const int lump = W_CheckNumForName(name, ns_global);
    if (lump > 0)
      gui.push_back(lump);
  }
  ASSERT_GE(gui.size(), 2u);
  const std::string tree = MakeTempDir();
  MakeDirs(tree + "/patches");
  std::string name = lumpinfo[gui[0]].name;
  for (char &c : name)
    c = (char)tolower((unsigned char)c);
  std::vector<uint8_t> rgb(16 * 16 * 3, 200);
  ASSERT_EQ(I_WritePNG((tree + "/patches/" + name + ".png").c_str(), rgb.data(), 16, 16), 0);

  gl_texture_internal_hires = 0;
  gl_texture_external_hires = 1;
  gl_texture_hires_dir = strdup(tree.c_str());
  const GameMission_t kept = gamemission;
  gamemission = vorn2;
  glq_HiRes_ResetSearch();
  glq_FlushTextures();

  glq_PrecacheGUIPatches();
  for (int lump : gui) {
    EXPECT_TRUE(lumpinfo[lump].flags & LUMP_STATIC) << lumpinfo[lump].name;
    GLTexture *t = glq_GLStaticPatchTextures ? glq_GLStaticPatchTextures[lump] : NULL;
    ASSERT_NE(t, nullptr) << lumpinfo[lump].name;
    EXPECT_EQ(!!(t->flags & GLTEXTURE_HIRES), lump == gui[0]) << lumpinfo[lump].name;
  }
  EXPECT_EQ(gl_has_hires, 4u);
  EXPECT_TRUE(glq_ProgressStart());  // the precache ended its bar
  glq_ProgressEnd();

  gamemission = kept;
  gl_texture_internal_hires = 1;
  gl_texture_external_hires = 0;
  gl_texture_hires_dir = "";
  glq_HiRes_ResetSearch();
  glq_FlushTextures();
}
