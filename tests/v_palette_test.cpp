// Palettes and translations: the 32-bit table's weights and gamma, when it is
// rebuilt, the nearest-colour search, the colour ranges from ostrel.wad and
// the player colour tables; the palette upload of the window.

#include <gtest/gtest.h>

#include <vector>

#include "i_video.h"
#include "palettegen.h"
#include "test_support.h"
#include "v_palette.h"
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
#include "r_data.h"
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
#include "video_data.h"
#include "w_wad.h"

namespace {

// Checks the software renderer's 32-bit colour table against expected words worked out from test
// palette data. The fixture loads the engine wad, selects the 32-bit mode and sets gamma 0.
// V_SetPalette then builds Palettes32 for every PLAYPAL palette and points V_Palette32 at the
// selected one. Tests set usegamma before calling V_SetPalette, since only that call picks it up.
// The nearest-colour, translation and flex table tests run without the fixture, so they set up and
// restore their own globals.
struct PaletteTest : ::testing::Test {
  void SetUp() override
  {
    LoadVideoData(OSTREL_BUILD_DIR "/ostrel.wad");
    V_InitMode(VID_MODE32);
    usegamma = 0;
  }
  void TearDown() override
  {
    V_DestroyTrueColorPalette(VID_MODE32);
    // No real gamma level equals -1, so the next test's first V_SetPalette sees a changed gamma
    // and builds a new table.
    usegammaOnLastPaletteGeneration = -1;
    V_FreePlaypal();
    W_ReleaseAllWads();
    usegamma = 3;
  }
};

// Each palette takes 256 * 64 = 16384 words: 64 weights for each colour, with weight 63 as full
// intensity. Weighted(13, 100, 63) reads word (13 * 256 + 100) * 64 + 63 = 219455.
uint32_t Weighted(int p, int c, int w)
{
  return Palettes32[((size_t)p * 256 + c) * 64 + w];
}

TEST_F(PaletteTest, WeightsRoundDarkChannelsAndTruncateBrightOnes)
{
  V_SetPalette(0);
  ASSERT_NE(V_Palette32, nullptr);
  EXPECT_EQ(VID_PAL32(5), 0xFF8000u);
  // 255 * 32/63 = 129.5 is truncated (above 220); 128 * 32/63 + 0.5 = 65.5 gives 65.
  EXPECT_EQ(V_Palette32[5 * 64 + 32], 0x814100u);
  EXPECT_EQ(V_Palette32[5 * 64 + 0], 0u);
  EXPECT_EQ(V_Palette32[200 * 64 + 63], 0x0A141Eu);
  // Every palette of PLAYPAL is in the table.
  std::vector<uint8_t> pal = TestPlaypal();
  int c = 100;
  // A PLAYPAL palette is 768 bytes of RGB triples, so colour 100 of palette 13 starts at byte 13 *
  // 768 + 300 = 10284. At gamma 0 and weight 63 its bytes must come through unchanged.
  uint32_t expect = (uint32_t)pal[13 * 768 + c * 3] << 16 | pal[13 * 768 + c * 3 + 1] << 8 |
                    pal[13 * 768 + c * 3 + 2];
  EXPECT_EQ(Weighted(13, c, 63), expect);
}

TEST_F(PaletteTest, GammaRowAppliesToEveryChannel)
{
  usegamma = 3;
  V_SetPalette(0);
  std::vector<uint8_t> g = PG_GammaTables();
  // Each gamma level is a row of 256 bytes, so level 3 starts at 768. Colour 5 is (255, 128, 0)
  // and therefore reads bytes 1023, 896 and 768.
  uint32_t expect = (uint32_t)g[3 * 256 + 255] << 16 | g[3 * 256 + 128] << 8 | g[3 * 256 + 0];
  EXPECT_EQ(VID_PAL32(5), expect);
  EXPECT_EQ(VID_PAL32(200), (uint32_t)g[3 * 256 + 10] << 16 | g[3 * 256 + 20] << 8 | g[3 * 256 + 30]);
}

TEST_F(PaletteTest, PaletteSwitchReselectsAndGammaChangeRebuilds)
{
  V_SetPalette(0);
  uint32_t *table = Palettes32;
  // A mark in the table survives as long as the table is not rebuilt.
  Palettes32[7] = 0x123456;
  V_SetPalette(3);
  // Selecting a palette only moves the pointer: palette 3 begins 3 * 16384 = 49152 words into the
  // same table.
  EXPECT_EQ(V_Palette32, table + 3 * 16384);
  EXPECT_EQ(currentPaletteIndex, 3);
  V_SetPalette(0);
  EXPECT_EQ(V_Palette32, table);
  EXPECT_EQ(Palettes32[7], 0x123456u);

  usegamma = 2;
  EXPECT_EQ(Palettes32[7], 0x123456u);  // nothing happens until the palette is set
  V_SetPalette(0);
  EXPECT_NE(Palettes32[7], 0x123456u);
  EXPECT_EQ(usegammaOnLastPaletteGeneration, 2);

  // A flash beyond PLAYPAL's palettes shows the last one.
  V_SetPalette(20);
  EXPECT_EQ(V_Palette32, Palettes32 + 13 * 16384);
  // A negative index is clamped to palette 0, just as 20 is clamped to 13 above.
  V_SetPalette(-1);
  EXPECT_EQ(V_Palette32, Palettes32);
}

TEST_F(PaletteTest, OpenGLModeDropsTheTable)
{
  V_SetPalette(0);
  ASSERT_NE(Palettes32, nullptr);
  V_DestroyUnusedTrueColorPalettes();  // still software: kept
  EXPECT_NE(Palettes32, nullptr);
  V_InitMode(VID_MODEGL);
  V_DestroyUnusedTrueColorPalettes();
  EXPECT_EQ(Palettes32, nullptr);
  EXPECT_EQ(V_Palette32, nullptr);
  V_SetPalette(2);  // handed to the OpenGL renderer: no table is built
  EXPECT_EQ(Palettes32, nullptr);
  // The index is recorded in OpenGL mode too, although no table exists for it to select from.
  EXPECT_EQ(currentPaletteIndex, 2);
}

TEST(BestColor, TiesKeepTheLowestIndex)
{
  std::vector<uint8_t> pal = TestPlaypal();
  EXPECT_EQ(V_BestColor(pal.data(), 10, 20, 30), 200);  // 200 and 201 are equal
  EXPECT_EQ(V_BestColor(pal.data(), 11, 20, 30), 200);
  EXPECT_EQ(V_BestColor(pal.data(), 0, 0, 0), 0);
  EXPECT_EQ(V_BestColor(pal.data(), 255, 128, 0), 5);
  // A colour equally far from two entries takes the first.
  std::vector<uint8_t> two(768, 255);
  // Every other entry is white, so only black and (20, 0, 0) compete. Red 10 is 10 away from both
  // and keeps index 0; red 11 is 11 from the first but 9 from the second, which wins.
  two[0] = 0, two[1] = 0, two[2] = 0;
  two[3] = 20, two[4] = 0, two[5] = 0;
  EXPECT_EQ(V_BestColor(two.data(), 10, 0, 0), 0);
  EXPECT_EQ(V_BestColor(two.data(), 11, 0, 0), 1);
}

TEST_F(PaletteTest, ColourRangesComeFromTheEngineWad)
{
  V_InitColorTranslation();
  for (int r = 0; r < CR_LIMIT; r++) {
    // An ASSERT rather than an EXPECT, because the loop below reads through this pointer.
    ASSERT_NE(colrngs[r], nullptr);
    std::vector<uint8_t> expect = PG_ColourRange(r);
    for (int i = 0; i < 256; i++)
      ASSERT_EQ(colrngs[r][i], expect[i]);
  }
  EXPECT_EQ(colrngs[CR_RED][180], 180);
  // The entry after the last range has a null name, which marks the end of crdefs.
  EXPECT_STREQ(crdefs[CR_LIMIT].name, nullptr);
}

// EXPECT_EXIT runs each block in a child process, so the wads loaded and the usegamma set there do
// not reach later tests. It matches the message against the child's stderr, which is why each
// block calls StdoutToStderr first.
TEST(PaletteFailures, MissingDataIsFatal)
{
  EXPECT_EXIT(
    {
      StdoutToStderr();
      LoadVideoData(nullptr);  // no engine wad: no colour ranges
      V_InitColorTranslation();
    },
    ::testing::ExitedWithCode(255), "W_GetNumForName: CRBRICK not found");
  EXPECT_EXIT(
    {
      StdoutToStderr();
      LoadVideoData(nullptr);  // no engine wad: no gamma tables
      V_InitMode(VID_MODE32);
      V_SetPalette(0);
    },
    ::testing::ExitedWithCode(255), "V_LockGammaTable: GAMMATBL not found");
  // 700 bytes is short of the 768 that one palette needs.
  EXPECT_EXIT(
    {
      StdoutToStderr();
      LoadVideoData(OSTREL_BUILD_DIR "/ostrel.wad", std::vector<uint8_t>(700, 1));
      V_GetPlaypal();
    },
    ::testing::ExitedWithCode(255), "V_GetPlaypal: PLAYPAL holds no palette");
  EXPECT_EXIT(
    {
      StdoutToStderr();
      LoadVideoData(OSTREL_BUILD_DIR "/ostrel.wad");
      usegamma = 5;  // past the five tables
      V_InitMode(VID_MODE32);
      V_SetPalette(0);
    },
    ::testing::ExitedWithCode(255), "GAMMATBL has no table for gamma level 5");
}

// Unlike the 700-byte lump above, which is fatal in V_GetPlaypal, empty palette data makes
// V_SetPalette skip the table and still record the index.
TEST_F(PaletteTest, NoPalettePlaypalSkipsTheTable)
{
  LoadVideoData(OSTREL_BUILD_DIR "/ostrel.wad", {});
  V_SetPalette(1);
  EXPECT_EQ(Palettes32, nullptr);
  EXPECT_EQ(currentPaletteIndex, 1);
}

TEST_F(PaletteTest, PlaypalCopyFollowsTheDirectory)
{
  // This pointer is good only until the next LoadVideoData, which drops the copy it points to.
  const byte *a = V_GetPlaypal();
  EXPECT_EQ(a[5 * 3], 255);
  EXPECT_EQ(V_GetPlaypalCount(), 14);
  std::vector<uint8_t> other(768, 7);
  LoadVideoData(OSTREL_BUILD_DIR "/ostrel.wad", other);  // a new directory drops the copy
  EXPECT_EQ(V_GetPlaypal()[5 * 3], 7);
  EXPECT_EQ(V_GetPlaypalCount(), 1);
}

TEST(Translations, PlayerColourTables)
{
  std::vector<uint8_t> pal = TestPlaypal();
  std::vector<uint8_t> cm = PG_Colormap(pal.data());
  const lighttable_t *rows[1] = {cm.data()};
  colormaps = rows;
  int saved[4];
  std::copy(mapcolor_plyr, mapcolor_plyr + 4, saved);
  // Players 0 and 2 have colour 112, the green the pictures are drawn in, and need no table
  // (number 0). Players 1 and 3 get tables 1 and 2. Table number n is stored at row n - 1 of
  // translationtables.
  const int colours[4] = {112, 88, 112, 32};
  std::copy(colours, colours + 4, mapcolor_plyr);

  R_InitTranslationTables();
  EXPECT_EQ(playernumtotrans[0], 0);
  EXPECT_EQ(playernumtotrans[1], 1);
  EXPECT_EQ(playernumtotrans[2], 0);
  EXPECT_EQ(playernumtotrans[3], 2);
  for (int i = 112; i <= 127; i++) {
    // The 16 greens step through every second light level, 0 to 30. For i = 120 the level is 16,
    // so the first table must hold cm[16 * 256 + 88] = cm[4184].
    int level = 2 * (i - 112);
    EXPECT_EQ(translationtables[0 * 256 + i], cm[level * 256 + 88]) << i;
    EXPECT_EQ(translationtables[1 * 256 + i], cm[level * 256 + 32]) << i;
    EXPECT_EQ(translationtables[2 * 256 + i], cm[level * 256 + 255]) << i;  // a free slot
  }
  // Colours outside 112 to 127 map to themselves; 111 and 128 are the neighbours on either side.
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(translationtables[k * 256 + 111], 111);
    EXPECT_EQ(translationtables[k * 256 + 128], 128);
    EXPECT_EQ(translationtables[k * 256 + 0], 0);
  }

  // All four distinct and none the first player's green: the fourth stays untranslated.
  const int four[4] = {88, 64, 32, 200};
  std::copy(four, four + 4, mapcolor_plyr);
  R_InitTranslationTables();
  EXPECT_EQ(playernumtotrans[0], 1);
  EXPECT_EQ(playernumtotrans[2], 3);
  EXPECT_EQ(playernumtotrans[3], 0);
  // The checks above are EXPECTs, so a failed one still reaches this restore; a failed ASSERT
  // would return early and leave the changed colours behind.
  std::copy(saved, saved + 4, mapcolor_plyr);
  // colormaps points at the local array rows, which ends with this test.
  colormaps = nullptr;
}

TEST(FlexTables, NearestColoursAndWeights)
{
  LoadVideoData(nullptr);
  V_InitFlexTranTable();
  std::vector<uint8_t> pal = TestPlaypal();
  EXPECT_EQ(RGB32k[31][31][31], V_BestColor(pal.data(), 255, 255, 255));
  EXPECT_EQ(RGB32k[0][0][0], 0);
  uint32_t red = pal[5 * 3], green = pal[5 * 3 + 1], blue = pal[5 * 3 + 2];
  // Three 10-bit fields hold red, blue and green from the top down. At weight 64 a channel is
  // multiplied by 4, so 255 gives 1020 and still fits its field. Colour 5 becomes 1020 << 20 | 0
  // << 10 | 512 = 0x3FC00200.
  EXPECT_EQ(Col2RGB8[64][5], ((64 * red) >> 4) << 20 | ((64 * blue) >> 4) << 10 | ((64 * green) >> 4));
  EXPECT_EQ(Col2RGB8[0][5], 0u);
  V_FreePlaypal();
  W_ReleaseAllWads();
}

}  // namespace
