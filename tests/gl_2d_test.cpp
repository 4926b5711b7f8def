// The OpenGL side of the video layer. In a window on a private X server:
// the main menu over the title page, a finale text page, the cast call, the
// statistics screen of the intermission, and a screen of the video layer's own calls (background flat, filled
// rectangle, stretched, translated and flipped pictures, a tiled picture),
// each at 320x200 and 640x400, equal the
// software frames except within one pixel of picture edges, and are pinned
// as OpenGL golden images; a flipped picture keeps its place. Headless, over
// the recording fake: the palette flash of every palette, the automap's
// line queue, the alignment rows and the sector colormap of the tilers, and
// the weapon sprite's place and its ghost look.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "am_map.h"
#include "d_files.h"
#include "g_compat.h"
#include "d_event.h"
#include "d_title.h"
#include "f_finale.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "m_random.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_drawflush.h"
#include "r_things.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wi_stuff.h"
#include "z_zone.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

typedef std::vector<uint32_t> Frame;

Frame Capture(void)
{
  Frame f;
  for (int y = 0; y < RS_Height(); y++)
    for (int x = 0; x < RS_Width(); x++)
      f.push_back(RS_Pixel(x, y));
  return f;
}

// Pixels that differ other than by a picture edge moved by one pixel: a
// difference is an edge's when the software frame changes colour within one
// pixel of it and shows the OpenGL pixel's colour there.
int DifferencesOffEdges(const Frame &soft, const Frame &gl, int w, int h, int *at_edges)
{
  int off = 0;
  *at_edges = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t s = soft[(size_t)y * w + x], g = gl[(size_t)y * w + x];
      if (s == g)
        continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; dy++)
        for (int dx = -1; dx <= 1 && !edge; dx++) {
          int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < w && ny < h)
            edge = soft[(size_t)ny * w + nx] == g;
        }
      if (edge)
        (*at_edges)++;
      else
        off++;
    }
  return off;
}

void LoadData(void)
{
  static std::string flats;
  if (flats.empty()) {
    RS_SetResolution(320, 200);
    flats = RS_WriteFixtureWad({});
  }
  RS_LoadData({flats});
}

// The main menu over the title page.
void MenuOverTitle(void)
{
  ResetGameState();
  // The OpenGL pictures take PLAYPAL as it stands: the software frame with
  // the identity gamma row is the one to compare with.
  usegamma = 0;
  gamemode = commercial;
  compatibility_level = best_compatibility;
  gamestate = GS_DEMOSCREEN;
  static char *saves = Z_Strdup(MakeTempDir().c_str(), PU_STATIC, NULL);
  basesavegame = saves;
  pagename = "TITLEPIC";
  {
    TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
    M_Init();
  }
  gametic = 1;
  std::string err;
  ASSERT_TRUE(RS_PostKeys("escape", &err)) << err;
  RS_RenderFrame();
  menuactive = 0;
}

// MAP06 finished: its story text over the finale's flat, 100 tics on; and
// MAP30 finished: the cast call, its first monster 20 tics into the row.
void Finale(int map)
{
  ResetGameState();
  usegamma = 0;
  RS_SetScreenBlocks(11);
  RS_StartLevel(map);
  compatibility_level = best_compatibility;
  G_Compatibility();
  RS_RunTics(1);
  G_ExitLevel();
  RS_RunTics(1);
  ASSERT_TRUE(RS_LeaveIntermission());
  for (int i = 0; i < 5 && gamestate != GS_FINALE; i++)
    RS_RunTics(1);
  ASSERT_EQ(gamestate, GS_FINALE);
  if (map == 30) {
    for (int tic = 1; tic < 3000 && finalestage != 2; tic++) {
      if (tic == 2)
        PostKey(ev_keydown, key_fire);
      RS_RunTics(1);
      if (tic == 2)
        PostKey(ev_keyup, key_fire);
    }
    ASSERT_EQ(finalestage, 2);
  }
  RS_RunTics(map == 30 ? 20 : 100);
  RS_RenderFrame();
}

void FinaleText(void)
{
  Finale(6);
}

void CastCall(void)
{
  Finale(30);
}

// The statistics screen of a finished level, its counters skipped to the
// end by use: 5 of 10 kills, 4 of 4 items, 1 of 3 secrets.
void Statistics(void)
{
  ResetGameState();
  usegamma = 0;
  V_SetPalette(0);
  gamestate = GS_INTERMISSION;
  gamemode = commercial;
  gamemission = vorn2;
  gamemap = 2;
  playeringame[0] = vtrue;
  M_ClearRandom();
  static wbstartstruct_t w;
  w = wbstartstruct_t{};
  w.last = 1;
  w.next = 2;
  w.maxkills = 10;
  w.maxitems = 4;
  w.maxsecret = 3;
  w.partime = 35 * 20;
  w.plyr[0].in = vtrue;
  w.plyr[0].skills = 5;
  w.plyr[0].sitems = 4;
  w.plyr[0].ssecret = 1;
  w.plyr[0].stime = 35 * 30;
  w.totaltimes = 35 * 60;
  WI_Start(&w);
  players[0].cmd.buttons = BT_USE;
  WI_Ticker();
  players[0].cmd.buttons = 0;
  WI_Drawer();
  WI_End();
  gamestate = GS_LEVEL;
  if (V_GetMode() == VID_MODEGL)
    RS_PresentAndRead();
}

// A screen of the video layer's calls, presented as a frame is.
void PictureCalls(void)
{
  usegamma = 0;
  V_SetPalette(0);
  V_DrawBackground("RSBLUE", 0);
  V_FillRect(0, SCREENWIDTH / 8, SCREENHEIGHT / 8, SCREENWIDTH / 4, SCREENHEIGHT / 10, 4);
  const int title = W_GetNumForName("M_VORN");
  V_DrawNumPatch(40, 60, 0, title, CR_RED, VPT_STRETCH);
  V_DrawNumPatch(40, 110, 0, title, CR_GOLD, (patch_translation_e)(VPT_STRETCH | VPT_TRANS));
  V_DrawNumPatch(40, 160, 0, title, CR_RED, (patch_translation_e)(VPT_STRETCH | VPT_FLIP));
  // Whole tiles: the software tiler lets a last tile stick out, OpenGL's
  // quads stop at the area.
  const int skull = W_GetNumForName("M_SKULL1");
  V_FillPatch(skull, 0, SCREENWIDTH / 2, SCREENHEIGHT / 8, 5 * R_NumPatchWidth(skull), 3 * R_NumPatchHeight(skull),
              VPT_NONE);
  if (V_GetMode() == VID_MODEGL)
    RS_PresentAndRead();
}

struct Case {
  const char *name;
  void (*draw)(void);
  int width, height;
  const char *md5;
};

const Case cases[] = {
  {"menu_main", MenuOverTitle, 320, 200, "173e790eb09643a98522ab56ab474e47"},
  {"menu_main_640", MenuOverTitle, 640, 400, "1df1f499dedeeed7024dec5bef4075f2"},
  {"finale_text", FinaleText, 320, 200, "2daea52fc21d4615c91460f3959bebcd"},
  {"finale_text_640", FinaleText, 640, 400, "d81e218e90c8118dc26a77e47d5a12ec"},
  {"finale_cast", CastCall, 320, 200, "241313b1e6e11eb0efcd98f2aec89739"},
  {"finale_cast_640", CastCall, 640, 400, "88f0d9f97ef6b5c17ee7641d6ba9a217"},
  {"statistics", Statistics, 320, 200, "817e82622a32383c22d937f5f6a72d3e"},
  {"statistics_640", Statistics, 640, 400, "0b385954e6a3fe4c7d3331314e7d143d"},
  {"pictures", PictureCalls, 320, 200, "cccf29af7949924052469c3c921b58ff"},
  {"pictures_640", PictureCalls, 640, 400, "30b1a05320e77ddad0634504e46a7248"},
};

TEST(GL2D, ScreensEqualTheSoftwareFrames)
{
  LoadData();
  // The software frames first, before any window.
  std::vector<Frame> soft;
  for (const Case &c : cases) {
    RS_SetResolution(c.width, c.height);
    c.draw();
    soft.push_back(Capture());
  }

  std::string why;
  if (!RS_SetVideoMode(RS_MODE_GL, &why))
    GTEST_SKIP() << why;
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case &c = cases[i];
    RS_SetResolution(c.width, c.height);
    c.draw();
    Frame gl = Capture();
    ASSERT_EQ(gl.size(), soft[i].size()) << c.name;
    int at_edges = 0;
    int off = DifferencesOffEdges(soft[i], gl, c.width, c.height, &at_edges);
    EXPECT_EQ(off, 0) << c.name << " (" << at_edges << " more at picture edges)";
    // The frame is not empty: the picture reached the read-back.
    EXPECT_GT(std::count_if(gl.begin(), gl.end(), [](uint32_t p) { return p != 0; }), 1000) << c.name;
    RS_ExpectGLGolden(c.name, c.md5);
  }
}

TEST(GL2D, FlippedPictureKeepsItsPlace)
{
  LoadData();
  std::string why;
  if (!RS_SetVideoMode(RS_MODE_GL, &why))
    GTEST_SKIP() << why;
  RS_SetResolution(320, 200);
  const int lump = W_GetNumForName("M_SKULL1");
  Frame frames[2];
  for (int flip = 0; flip < 2; flip++) {
    V_FillRect(0, 0, 0, 320, 200, 0);
    V_DrawNumPatch(100, 50, 0, lump, CR_RED, (patch_translation_e)(VPT_STRETCH | (flip ? VPT_FLIP : 0)));
    RS_PresentAndRead();
    frames[flip] = Capture();
  }
  // Mirrored within the same box.
  int minx = 320, maxx = -1, black = frames[0][0];
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++)
      if (frames[0][(size_t)y * 320 + x] != (uint32_t)black) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
      }
  ASSERT_LT(minx, maxx);
  int differ = 0;
  for (int y = 0; y < 200; y++)
    for (int x = minx; x <= maxx; x++)
      differ += frames[0][(size_t)y * 320 + x] != frames[1][(size_t)y * 320 + (minx + maxx - x)];
  EXPECT_EQ(differ, 0);
}

//
// Over the fake
//

struct Fake2D : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    FakeGL_Install("2.0", "GL_ARB_texture_non_power_of_two");
    testing::internal::CaptureStdout();
    glq_InitOpenGL(0);
    glq_InitTextureParams();
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    glq_FlushTextures();
    FakeGL_Uninstall();
    automapmode = 0;
  }
};

TEST_F(Fake2D, PaletteFlash)
{
  struct Flash {
    float r, g, b, a;
  };
  const Flash flashes[15] = {
    {0, 0, 0, 0},          {0.5f, 0, 0, 0.1f}, {1, 0, 0, 0.2f},           {1, 0, 0, 0.3f},
    {1, 0, 0, 0.4f},       {1, 0, 0, 0.5f},    {1, 0, 0, 0.6f},           {1, 0, 0, 0.7f},
    {1, 0, 0, 0.8f},       {1, 0.8f, 0.1f, 1 / 11.0f}, {1, 1, 0.2f, 2 / 11.0f}, {1, 1, 0.3f, 3 / 11.0f},
    {1, 1, 0.4f, 4 / 11.0f}, {0.4f, 1, 0, 0.2f}, {0, 0, 0, 0},
  };
  for (int p = 0; p < 15; p++) {
    glq_SetPalette(p);
    EXPECT_FLOAT_EQ(extra_red, flashes[p].r) << p;
    EXPECT_FLOAT_EQ(extra_green, flashes[p].g) << p;
    EXPECT_FLOAT_EQ(extra_blue, flashes[p].b) << p;
    EXPECT_FLOAT_EQ(extra_alpha, flashes[p].a) << p;
  }
  // -1 repeats the last palette.
  glq_SetPalette(12);
  glq_SetPalette(0);
  glq_SetPalette(-1);
  EXPECT_EQ(last_palette, 0);
  EXPECT_FLOAT_EQ(extra_alpha, 0);
  glq_SetPalette(12);
  glq_SetPalette(-1);
  EXPECT_EQ(last_palette, 12);
  EXPECT_FLOAT_EQ(extra_blue, 0.4f);
  EXPECT_FLOAT_EQ(extra_alpha, 4 / 11.0f);
  glq_SetPalette(0);
}

TEST_F(Fake2D, AutomapLineQueue)
{
  M_ArrayClear(&map_lines);
  glq_DrawLine(1, 2, 30, 40, 176);
  ASSERT_EQ(map_lines.count, 1);
  const map_line_t *line = (const map_line_t *)map_lines.data;
  const byte *c = V_GetPlaypal() + 176 * 3;
  EXPECT_EQ(sizeof(map_line_t), 24u);
  EXPECT_FLOAT_EQ(line->point[0].x, 1);
  EXPECT_FLOAT_EQ(line->point[1].y, 40);
  EXPECT_EQ(line->point[0].r, c[0]);
  EXPECT_EQ(line->point[1].b, c[2]);
  EXPECT_EQ(line->point[0].a, 255);

  // In the overlay the setting's transparency; 0 queues nothing.
  automapmode = am_active | am_overlay;
  map_lines_overlay_trans = 50;
  glq_DrawLine_f(0.5f, 0.5f, 9.5f, 9.5f, 4);
  ASSERT_EQ(map_lines.count, 2);
  EXPECT_EQ(((const map_line_t *)map_lines.data)[1].point[0].a, 127);
  map_lines_overlay_trans = 0;
  glq_DrawLine_f(0, 0, 10, 10, 4);
  V_InitMode(VID_MODEGL);
  V_PlotPixel(0, 5, 5, 4);  // a pixel is two short lines
  EXPECT_EQ(map_lines.count, 2);
  automapmode = 0;
  V_PlotPixel(0, 5, 5, 4);
  EXPECT_EQ(map_lines.count, 4);
  V_InitMode(VID_MODE32);
  M_ArrayClear(&map_lines);
}

// The four vertices of the last quad drawn, as (x, y) pairs.
std::vector<double> LastQuad(void)
{
  std::vector<double> v;
  for (const FakeGLCall &c : fake_gl.calls)
    if (c.name == "glVertex2f")
      v.insert(v.end(), c.args.begin(), c.args.end());
  return std::vector<double>(v.end() - std::min<size_t>(v.size(), 8), v.end());
}

TEST_F(Fake2D, AlignmentRowsAndTilers)
{
  const int lump = W_GetNumForName("M_SKULL1");
  FakeGL_ClearCalls();
  glq_DrawNumPatch(10, 20, lump, CR_RED, VPT_STRETCH);
  std::vector<double> row0 = LastQuad();
  ASSERT_EQ(row0.size(), 8u);
  // The alignment values past the table's ten rows take row 0.
  for (int align = 10; align < 16; align++) {
    FakeGL_ClearCalls();
    glq_DrawNumPatch(10, 20, lump, CR_RED, (patch_translation_e)(VPT_STRETCH | align));
    EXPECT_EQ(LastQuad(), row0) << align;
  }
  // Flipping mirrors the texture coordinates, not the place.
  FakeGL_ClearCalls();
  glq_DrawNumPatch(10, 20, lump, CR_RED, (patch_translation_e)(VPT_STRETCH | VPT_FLIP));
  EXPECT_EQ(LastQuad(), row0);
  // Without offsets the picture moves by them.
  GLTexture *t = glq_RegisterPatch(lump);
  FakeGL_ClearCalls();
  glq_DrawNumPatch(10, 20, lump, CR_RED, VPT_NOOFFSET);
  std::vector<double> plain = LastQuad();
  EXPECT_DOUBLE_EQ(plain[0], 10);
  EXPECT_DOUBLE_EQ(plain[1], 20);
  EXPECT_DOUBLE_EQ(plain[6], 10 + t->realtexwidth);
  EXPECT_DOUBLE_EQ(plain[7], 20 + t->realtexheight);

  // The tilers draw without the sector colormap and put it back, also for
  // a picture that is missing.
  zell_cm = 3;
  glq_FillPatch(W_GetNumForName("PLAYPAL"), 0, 0, 50, 50, VPT_NONE);
  EXPECT_EQ(zell_cm, 3);
  glq_FillFlat(R_FlatNumForName("RSRED"), 0, 0, 50, 50, VPT_NONE);
  EXPECT_EQ(zell_cm, 3);
  zell_cm = 0;

  // A tiled picture is one quad per tile, the last ones cut at the area.
  FakeGL_ClearCalls();
  const int w = t->realtexwidth, h = t->realtexheight;
  glq_FillPatch(lump, 0, 0, w * 2 + w / 2, h, VPT_NOOFFSET);
  EXPECT_EQ(FakeGL_Count("glBegin"), 3);
  std::vector<double> last = LastQuad();
  EXPECT_DOUBLE_EQ(last[6], w * 2 + w / 2 - t->leftoffset);
}

TEST_F(Fake2D, WeaponSprite)
{
  viewwindowx = 8;
  viewwindowy = 4;
  centery = 100;
  pspritexscale_f = 2.0f;
  pspriteyscale_f = 1.5f;
  vissprite_t vis = {};
  vis.x1 = 30;
  vis.texturemid = 20 * FRACUNIT + FRACUNIT / 2;
  static const lighttable_t light[256] = {};
  vis.colormap = light;
  GLTexture *t = glq_RegisterPatch(firstspritelump);
  ASSERT_NE(t, nullptr);
  FakeGL_ClearCalls();
  glq_DrawWeapon(0, &vis, 255);
  const std::vector<double> q = LastQuad();
  ASSERT_EQ(q.size(), 8u);
  const int x1 = 8 + 30, y1 = 4 + 100 - (int)(1.5f * 20.5f);
  EXPECT_DOUBLE_EQ(q[0], x1);
  EXPECT_DOUBLE_EQ(q[1], y1);
  EXPECT_DOUBLE_EQ(q[6], x1 + (int)(2.0f * t->realtexwidth));
  EXPECT_DOUBLE_EQ(q[7], y1 + (int)(1.5f * t->realtexheight) + 1);
  EXPECT_EQ(FakeGL_Count("glBlendFunc"), 0);

  // The partial-invisibility look blends with the frame and is undone.
  vis.colormap = NULL;
  FakeGL_ClearCalls();
  glq_DrawWeapon(0, &vis, 255);
  std::vector<std::vector<double>> blends;
  for (const FakeGLCall &c : fake_gl.calls)
    if (c.name == "glBlendFunc")
      blends.push_back(c.args);
  ASSERT_EQ(blends.size(), 2u);
  EXPECT_EQ(blends[0], (std::vector<double>{GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(blends[1], (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(FakeGL_Count("glAlphaFunc"), 2);
}

}  // namespace
