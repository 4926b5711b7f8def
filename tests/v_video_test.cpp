// The video layer: the drawing table before and after a mode is chosen, the
// software fills, copies and both line algorithms, clipping at the screen's
// edges, screen allocation and the border.

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "test_support.h"
#include "r_data.h"
#include "v_palette.h"
#include "video_data.h"
#include "w_wad.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "vtypes.h"
#include "v_video.h"
#include "wad_fixtures.h"
#include "z_zone.h"

namespace {

// Screens of W x H pixels inside guard bands of 8 rows and 8 columns on
// every side, so that any write outside a screen shows.
constexpr int W = 40, H = 30, GUARD = 8;
constexpr int PITCHW = W + 2 * GUARD;
constexpr uint32_t GUARDWORD = 0xDEADBEEF;

uint32_t Word(int c)
{
  return 0x00400000u | (uint32_t)c << 8 | (uint32_t)c;
}

struct VideoTest : ::testing::Test {
  std::vector<uint32_t> mem[2];
  std::vector<uint32_t> palette;

  void SetUp() override
  {
    V_Init();
    palette.assign(256 * 64, 0);
    for (int c = 0; c < 256; c++)
      palette[c * 64 + 63] = Word(c);
    V_Palette32 = palette.data();
    for (int s = 0; s < 2; s++) {
      mem[s].assign((size_t)PITCHW * (H + 2 * GUARD), GUARDWORD);
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
          At(s, x, y) = 0;
      screens[s].data = (byte *)&mem[s][(size_t)GUARD * PITCHW + GUARD];
      screens[s].not_on_heap = vtrue;
      screens[s].width = W;
      screens[s].height = H;
      screens[s].byte_pitch = PITCHW * 4;
      screens[s].int_pitch = PITCHW;
    }
    SCREENWIDTH = W;
    SCREENHEIGHT = H;
  }
  void TearDown() override
  {
    V_Palette32 = nullptr;
    V_Init();
    render_stretch_hud = 0;
    wide_offsetx = wide_offset2x = wide_offsety = wide_offset2y = 0;
  }

  uint32_t &At(int s, int x, int y) { return mem[s][(size_t)(y + GUARD) * PITCHW + (x + GUARD)]; }

  // Every word outside the screen still holds the guard.
  bool GuardsIntact(int s)
  {
    for (int y = -GUARD; y < H + GUARD; y++)
      for (int x = -GUARD; x < W + GUARD; x++)
        if ((x < 0 || y < 0 || x >= W || y >= H) && At(s, x, y) != GUARDWORD)
          return false;
    return true;
  }

  std::set<std::pair<int, int>> Painted(int s)
  {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        if (At(s, x, y))
          out.insert({x, y});
    return out;
  }
};

TEST_F(VideoTest, TableDrawsNothingBeforeAMode)
{
  fline_t fl = {{1, 1, 1, 1}, {20, 9, 20, 9}};
  V_CopyRect(1, 0, 0, 0, W, H, VPT_NONE);
  V_FillRect(0, 0, 0, W, H, 7);
  V_DrawNumPatch(0, 0, 0, 1, CR_RED, VPT_STRETCH);
  V_DrawNumPatchPrecise(0, 0, 0, 1, CR_RED, VPT_STRETCH);
  V_FillFlat(0, 0, 0, 0, W, H, VPT_NONE);
  V_FillPatch(1, 0, 0, 0, W, H, VPT_NONE);
  V_DrawBackground("FLAT", 0);
  V_PlotPixel(0, 3, 3, 7);
  V_PlotPixelWu(0, 3, 3, 7, 32);
  V_DrawLine(&fl, 7);
  V_DrawLineWu(&fl, 7);
  EXPECT_TRUE(Painted(0).empty());
}

TEST_F(VideoTest, ModeChoosesTheTable)
{
  V_InitMode(VID_MODEGL);
  EXPECT_EQ(V_GetMode(), VID_MODEGL);
  EXPECT_EQ(V_DrawLine, V_DrawLineWu);  // OpenGL lines are never split into Wu pairs
  EXPECT_EQ(V_GetPixelDepth(), 0);
  EXPECT_EQ(V_GetNumPixelBits(), 0);

  V_InitMode(VID_MODEMAX);  // no such mode: nothing changes
  EXPECT_EQ(V_GetMode(), VID_MODEGL);

  V_InitMode(VID_MODE32);
  EXPECT_EQ(V_GetMode(), VID_MODE32);
  EXPECT_NE(V_DrawLine, V_DrawLineWu);
  EXPECT_EQ(V_GetPixelDepth(), 4);
  EXPECT_EQ(V_GetModePixelDepth(VID_MODEGL), 0);
  EXPECT_EQ(V_GetNumPixelBits(), 32);
}

TEST_F(VideoTest, FillRectWritesThePaletteWordAndClips)
{
  V_InitMode(VID_MODE32);
  V_FillRect(0, 2, 3, 4, 5, 9);
  auto p = Painted(0);
  EXPECT_EQ(p.size(), 20u);
  EXPECT_EQ(At(0, 2, 3), Word(9));
  EXPECT_EQ(At(0, 5, 7), Word(9));
  EXPECT_EQ(At(0, 6, 7), 0u);

  // Rectangles partly or wholly outside, and extreme sizes, stay inside.
  const int cases[][4] = {
    {-5, -5, 10, 10}, {W - 3, H - 3, 10, 10}, {-100, 0, 50, 5}, {0, 0, INT_MAX, INT_MAX},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {W, 0, 5, 5}, {0, H, 5, 5}, {3, 3, -4, 6},
  };
  for (const auto &c : cases)
    V_FillRect(0, c[0], c[1], c[2], c[3], 1);
  EXPECT_TRUE(GuardsIntact(0));
  EXPECT_EQ(At(0, 0, 0), Word(1));
  EXPECT_EQ(At(0, W - 1, H - 1), Word(1));

  V_FillRect(NUM_SCREENS, 0, 0, 4, 4, 1);  // no such screen: nothing
  V_FillRect(-1, 0, 0, 4, 4, 1);
}

TEST_F(VideoTest, CopyRectCopiesRowsAndClipsToBothScreens)
{
  V_InitMode(VID_MODE32);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      At(1, x, y) = (uint32_t)(y * 100 + x);
  V_CopyRect(1, 0, 3, 4, 5, 6, VPT_NONE);
  EXPECT_EQ(Painted(0).size(), 30u);
  EXPECT_EQ(At(0, 3, 4), 403u);
  EXPECT_EQ(At(0, 7, 9), 907u);
  EXPECT_EQ(At(0, 8, 9), 0u);

  V_CopyRect(1, 0, -10, -10, W + 20, H + 20, VPT_NONE);
  EXPECT_TRUE(GuardsIntact(0));
  EXPECT_EQ(At(0, W - 1, H - 1), (uint32_t)((H - 1) * 100 + W - 1));
}

TEST_F(VideoTest, PlotPixelClips)
{
  V_InitMode(VID_MODE32);
  V_PlotPixel(0, 5, 6, 3);
  EXPECT_EQ(At(0, 5, 6), Word(3));
  for (auto xy : {std::pair{-1, 0}, {0, -1}, {W, 0}, {0, H}, {INT_MIN, INT_MAX}})
    V_PlotPixel(0, xy.first, xy.second, 3);
  EXPECT_TRUE(GuardsIntact(0));
  EXPECT_EQ(Painted(0).size(), 1u);
}

std::set<std::pair<int, int>> Bresenham(VideoTest &t, int x0, int y0, int x1, int y1)
{
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      t.At(0, x, y) = 0;
  fline_t fl = {{x0, y0, (float)x0, (float)y0}, {x1, y1, (float)x1, (float)y1}};
  V_DrawLine(&fl, 5);
  return t.Painted(0);
}

TEST_F(VideoTest, BresenhamLines)
{
  V_InitMode(VID_MODE32);
  using P = std::set<std::pair<int, int>>;
  EXPECT_EQ(Bresenham(*this, 2, 3, 6, 3), (P{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}));
  EXPECT_EQ(Bresenham(*this, 4, 5, 4, 1), (P{{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}));
  EXPECT_EQ(Bresenham(*this, 0, 0, 3, 3), (P{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  // A shallow line: x steps every pixel, y once half way (d starts at ay - ax/2).
  EXPECT_EQ(Bresenham(*this, 0, 0, 4, 1), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(Bresenham(*this, 7, 7, 7, 7), (P{{7, 7}}));
  EXPECT_EQ(At(0, 7, 7), Word(5));

  // A line through and beyond the screen draws its visible part only.
  auto p = Bresenham(*this, -20, 10, W + 20, 10);
  EXPECT_EQ(p.size(), (size_t)W);
  EXPECT_TRUE(GuardsIntact(0));
}

struct WuPlot {
  int x, y, weight;
};
std::vector<WuPlot> wu_plots;
void RecordWu(int scrn, int x, int y, byte colour, int weight)
{
  (void)scrn, (void)colour;
  wu_plots.push_back({x, y, weight});
}

TEST_F(VideoTest, WuLinesOnStraightLinesEqualBresenham)
{
  V_InitMode(VID_MODE32);
  V_PlotPixelWu = RecordWu;
  const int lines[][4] = {{2, 3, 12, 3}, {4, 20, 4, 2}, {1, 1, 11, 11}, {11, 1, 1, 11}};
  for (const auto &l : lines) {
    auto expect = Bresenham(*this, l[0], l[1], l[2], l[3]);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        At(0, x, y) = 0;
    wu_plots.clear();
    fline_t fl = {{l[0], l[1], 0, 0}, {l[2], l[3], 0, 0}};
    V_DrawLineWu(&fl, 5);
    EXPECT_EQ(Painted(0), expect) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
    EXPECT_TRUE(wu_plots.empty());
  }
}

TEST_F(VideoTest, WuLineSwapsEndsAndPlotsWeightedPairs)
{
  LoadEngineTables();  // the weights come from the sine table
  V_InitMode(VID_MODE32);
  V_PlotPixelWu = RecordWu;

  // Steep: 3 across, 9 down, given bottom first.
  fline_t fl = {{8, 12, 8.5f, 12.5f}, {5, 3, 5.5f, 3.5f}};
  wu_plots.clear();
  V_DrawLineWu(&fl, 5);
  EXPECT_EQ(fl.a.x, 5);  // the caller's line comes back top first
  EXPECT_EQ(fl.a.y, 3);
  EXPECT_FLOAT_EQ(fl.a.fx, 5.5f);
  EXPECT_EQ(fl.b.y, 12);
  // Both ends at full intensity, and dy - 1 weighted pairs side by side.
  EXPECT_EQ(At(0, 5, 3), Word(5));
  EXPECT_EQ(At(0, 8, 12), Word(5));
  ASSERT_EQ(wu_plots.size(), 16u);
  for (size_t i = 0; i < wu_plots.size(); i += 2) {
    EXPECT_EQ(wu_plots[i].y, 4 + (int)i / 2);
    EXPECT_EQ(wu_plots[i + 1].y, wu_plots[i].y);
    EXPECT_EQ(wu_plots[i + 1].x, wu_plots[i].x + 1);
    // Weights are the cosine and sine of the error: together a full pixel.
    int a = wu_plots[i].weight, b = wu_plots[i + 1].weight;
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 64);
    EXPECT_NEAR(a * a + b * b, 64 * 64, 200);
  }
  // The error grows by 21845 (1/3 in 16 bits) a row and first wraps on the
  // fourth row: the pair moves one column across there.
  EXPECT_EQ(wu_plots[0].x, 5);
  EXPECT_EQ(wu_plots[4].x, 5);
  EXPECT_EQ(wu_plots[6].x, 6);

  // Shallow, leftwards: pairs stacked vertically.
  fline_t f2 = {{20, 5, 0, 0}, {10, 8, 0, 0}};
  wu_plots.clear();
  V_DrawLineWu(&f2, 5);
  ASSERT_EQ(wu_plots.size(), 18u);
  EXPECT_EQ(wu_plots[0].x, 19);
  EXPECT_EQ(wu_plots[1].y, wu_plots[0].y + 1);
  EXPECT_EQ(wu_plots.back().x, 11);
}

TEST_F(VideoTest, WuPixelIsPaletteZeroScaledAndPacked)
{
  LoadVideoData(nullptr);
  V_FreePlaypal();
  V_InitMode(VID_MODE32);
  At(0, 3, 3) = 0x00FFFFFF;  // replaced, not blended
  V_PlotPixelWu(0, 3, 3, 5, 32);  // (255, 128, 0) at half weight
  EXPECT_EQ(At(0, 3, 3), 0x7F4000u);
  V_PlotPixelWu(0, 4, 3, 5, 64);
  EXPECT_EQ(At(0, 4, 3), 0xFF8000u);
  v_pixelformat = {3, 2, 3, 11, 5, 0};  // a 16-bit 5-6-5 surface
  V_PlotPixelWu(0, 5, 3, 5, 64);
  EXPECT_EQ(At(0, 5, 3), (uint32_t)(31 << 11 | 32 << 5 | 0));
  v_pixelformat = {0, 0, 0, 16, 8, 0};
  V_PlotPixelWu(0, -1, 3, 5, 64);
  V_PlotPixelWu(0, W, H, 5, 64);
  EXPECT_TRUE(GuardsIntact(0));
  V_FreePlaypal();
  W_ReleaseAllWads();
}

TEST_F(VideoTest, FillFlatTilesFromTheRectanglesOrigin)
{
  LoadVideoData(nullptr);
  firstflat = W_CheckNumForName("TESTFLAT", ns_flats);
  ASSERT_GE(firstflat, 0);
  V_InitMode(VID_MODE32);
  auto texel = [](int u, int v) { return Word((u + 3 * v) & 255); };

  // A wide screen of its own: 100 pixels from x = 10 are a full 64-pixel
  // tile and a 36-pixel one, both from texel column 0.
  std::vector<uint32_t> wide(200 * 80, GUARDWORD);
  screens[2] = {(byte *)wide.data(), vtrue, 200, 80, 200 * 4, 200};
  V_FillFlat(0, 2, 10, 5, 100, 70, VPT_NONE);
  auto at = [&](int x, int y) { return wide[(size_t)y * 200 + x]; };
  EXPECT_EQ(at(9, 5), GUARDWORD);
  EXPECT_EQ(at(10, 5), texel(0, 0));
  EXPECT_EQ(at(73, 5), texel(63, 0));
  EXPECT_EQ(at(74, 5), texel(0, 0));
  EXPECT_EQ(at(109, 5), texel(35, 0));
  EXPECT_EQ(at(110, 5), GUARDWORD);
  EXPECT_EQ(at(10, 68), texel(0, 63));
  EXPECT_EQ(at(10, 69), texel(0, 0));  // the second tile row
  EXPECT_EQ(at(109, 74), texel(35, 5));
  EXPECT_EQ(at(10, 75), GUARDWORD);

  // Clipped at the screen's edges, each pixel keeps its own texel.
  V_FillFlat(0, 0, -5, -7, W + 20, H + 20, VPT_NONE);
  EXPECT_TRUE(GuardsIntact(0));
  EXPECT_EQ(At(0, 0, 0), texel(5, 7));
  EXPECT_EQ(At(0, W - 1, H - 1), texel(W - 1 + 5, H - 1 + 7));

  // The lump is unlocked again, and OpenGL mode draws nothing here.
  int lump = firstflat;
  EXPECT_EQ(cachelump[lump].locks, 0);
  At(0, 0, 0) = 0;
  V_InitMode(VID_MODEGL);
  V_FillFlat(0, 0, 0, 0, 4, 4, VPT_NONE);
  EXPECT_EQ(At(0, 0, 0), 0u);
  firstflat = 0;
  W_ReleaseAllWads();
}

struct PatchPlot {
  int x, y, scrn, lump, cm, flags;
};
std::vector<PatchPlot> patch_plots;
void RecordPatch(int x, int y, int scrn, int lump, int cm, patch_translation_e flags)
{
  patch_plots.push_back({x, y, scrn, lump, cm, (int)flags});
}

void AddTilePatch(ww_wad_t *wad)
{
  // A 60x50 picture whose columns are all empty.
  std::vector<uint8_t> p;
  WW_PutLE16(&p, 60);
  WW_PutLE16(&p, 50);
  WW_PutLE32(&p, 0);
  for (int x = 0; x < 60; x++)
    WW_PutLE32(&p, 8 + 60 * 4);
  WW_PutU8(&p, 255);
  WW_AddLump(wad, "TILEPAT", p);
}

TEST_F(VideoTest, FillPatchTilesWholePatchesFromTheCorner)
{
  LoadVideoData(nullptr, TestPlaypal(), AddTilePatch);
  R_InitPatches();
  int lump = W_CheckNumForName("TILEPAT", ns_global);
  ASSERT_GE(lump, 0);
  V_InitMode(VID_MODE32);
  V_DrawNumPatch = RecordPatch;
  patch_plots.clear();
  V_FillPatch(lump, 1, 7, 3, 100, 60, VPT_STRETCH);
  // Two across (the second ends 20 past the rectangle), two down.
  ASSERT_EQ(patch_plots.size(), 4u);
  EXPECT_EQ(patch_plots[0].x, 7);
  EXPECT_EQ(patch_plots[1].x, 67);
  EXPECT_EQ(patch_plots[1].x + 60 - (7 + 100), 20);
  EXPECT_EQ(patch_plots[2].y, 53);
  for (const PatchPlot &p : patch_plots) {
    EXPECT_EQ(p.scrn, 1);
    EXPECT_EQ(p.cm, CR_RED);
    EXPECT_EQ(p.flags, VPT_STRETCH);
  }
  R_FlushAllPatches();
  W_ReleaseAllWads();
}

TEST_F(VideoTest, FillBorderPaintsOnlyTheBands)
{
  V_InitMode(VID_MODE32);
  render_stretch_hud = 2;
  wide_offsetx = 5;
  wide_offset2x = 10;
  V_FillBorder(-1, 4);
  EXPECT_TRUE(Painted(0).empty());

  render_stretch_hud = 0;
  V_FillBorder(-1, 4);  // left and right bands, 5 wide each, full height
  EXPECT_EQ(Painted(0).size(), (size_t)(10 * H));
  EXPECT_EQ(At(0, 4, 0), Word(4));
  EXPECT_EQ(At(0, 5, 0), 0u);
  EXPECT_EQ(At(0, W - 5, H - 1), Word(4));

  SetUp();
  V_InitMode(VID_MODE32);
  wide_offsetx = wide_offset2x = 0;
  wide_offsety = 3;
  wide_offset2y = 7;  // 3 rows on top, 4 at the foot
  V_FillBorder(-1, 4);
  EXPECT_EQ(Painted(0).size(), (size_t)(7 * W));
  EXPECT_EQ(At(0, 0, 2), Word(4));
  EXPECT_EQ(At(0, 0, 3), 0u);
  EXPECT_EQ(At(0, 0, H - 4), Word(4));
  EXPECT_EQ(At(0, 0, H - 5), 0u);
}

TEST(VideoScreens, AllocateAndFree)
{
  V_Init();
  screens[0] = {nullptr, vfalse, 10, 0, 40, 10};  // no height
  byte own[4];
  screens[1] = {own, vtrue, 10, 10, 40, 10};      // the platform's memory
  screens[2] = {nullptr, vfalse, 10, 10, 40, 10};
  size_t before = Z_BlockCount(PU_STATIC);
  V_AllocScreens();
  EXPECT_EQ(screens[0].data, nullptr);
  EXPECT_EQ(screens[1].data, own);
  ASSERT_NE(screens[2].data, nullptr);
  EXPECT_EQ(Z_BlockSize(screens[2].data) >= 400, true);
  EXPECT_EQ(screens[2].data[399], 0);
  EXPECT_EQ(Z_BlockCount(PU_STATIC), before + 1);
  V_FreeScreens();
  EXPECT_EQ(screens[1].data, own);
  EXPECT_EQ(screens[2].data, nullptr);
  EXPECT_EQ(screens[2].width, 10);  // the geometry stays
  EXPECT_EQ(Z_BlockCount(PU_STATIC), before);
  V_Init();
}

}  // namespace
