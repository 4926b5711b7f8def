// The palette data of ostrel.wad and the reference palette: gamma tables,
// colour ranges, the palette's ramps and its light tables.

#include <gtest/gtest.h>

#include "palettegen.h"
#include "v_palette.h"

namespace {

TEST(PaletteGen, GammaTables)
{
  std::vector<uint8_t> g = PG_GammaTables();
  ASSERT_EQ(g.size(), 5u * 256);
  for (int i = 0; i < 256; i++)
    EXPECT_EQ(g[i], i);  // level 0 leaves colours alone
  for (int level = 1; level < 5; level++) {
    EXPECT_EQ(g[level * 256], 0);
    EXPECT_EQ(g[level * 256 + 255], 255);
    for (int i = 1; i < 256; i++) {
      ASSERT_GE(g[level * 256 + i], g[level * 256 + i - 1]);  // monotone
      ASSERT_GE(g[level * 256 + i], g[(level - 1) * 256 + i]); // each level brighter
    }
    EXPECT_GT(g[level * 256 + 64], g[(level - 1) * 256 + 64]);
  }
}

TEST(PaletteGen, ColourRangesRecolourTheRedRamp)
{
  std::vector<uint8_t> pal = PG_Playpal();
  ASSERT_EQ(pal.size(), 14u * 768);
  for (int r = 0; r < 11; r++) {
    std::vector<uint8_t> t = PG_ColourRange(r);
    ASSERT_EQ(t.size(), 256u);
    for (int i = 0; i < 256; i++) {
      if (i < 176 || i > 191 || r == CR_RED) {
        ASSERT_EQ(t[i], i) << PG_colour_range_names[r] << " " << i;
      }
    }
    // Shade for shade: the brightest red becomes the range's brightest colour.
    EXPECT_EQ(t[176] % 16, 0);
    EXPECT_EQ(t[191] - t[176], 15);
  }
  EXPECT_EQ(PG_ColourRange(CR_GREEN)[176], 112);
  EXPECT_EQ(PG_ColourRange(CR_BLUE)[180], 196);
  EXPECT_STREQ(PG_colour_range_names[CR_BLUE2], "CRBLUE2");
}

TEST(PaletteGen, ReferencePaletteAndLightTables)
{
  std::vector<uint8_t> pal = PG_Playpal();
  EXPECT_EQ(pal[0] + pal[1] + pal[2], 0);           // index 0 black
  EXPECT_EQ(pal[112 * 3 + 1], 224);                  // green ramp at 112
  EXPECT_GT(pal[176 * 3], pal[191 * 3]);             // ramps run bright to dark
  EXPECT_GT(pal[768 * 8 + 3 * 3], pal[768 * 1 + 3 * 3]);  // stronger red flashes
  std::vector<uint8_t> cm = PG_Colormap(pal.data());
  ASSERT_EQ(cm.size(), 34u * 256);
  for (int c = 0; c < 256; c++) {
    EXPECT_EQ(cm[c], V_BestColor(pal.data(), pal[c * 3], pal[c * 3 + 1], pal[c * 3 + 2]));
    EXPECT_EQ(cm[33 * 256 + c], 0);
  }
  // Row 31 is nearly black for every colour.
  for (int c = 0; c < 256; c++)
    EXPECT_LE(pal[cm[31 * 256 + c] * 3], 48) << c;
}

}  // namespace
