// Palette data of our own: the gamma tables and colour ranges of ostrel.wad,
// and a reference PLAYPAL and COLORMAP for sample data and tests.

#include "palettegen.h"

#include <cmath>

// Derives a palette, its tinted copies, light tables, gamma tables and text recolouring tables by
// arithmetic. Each base colour below becomes a ramp of sixteen shades, and an index is ramp times
// 16 plus shade, which the recolouring tables rely on too. The light tables instead work on the
// palette the caller passes, by nearest-colour search. Only the gamma and recolouring tables are
// added to a WAD here; the palettes and light tables are just returned.
static const uint8_t ramp_colours[16][3] = {
  {255, 255, 255}, {184, 72, 52},   {216, 184, 132}, {148, 100, 52},
  {240, 192, 32},  {255, 128, 16},  {255, 255, 64},  {48, 224, 48},
  {168, 176, 184}, {96, 160, 255},  {32, 128, 32},   {255, 32, 32},
  {32, 48, 255},   {192, 64, 224},  {255, 192, 160}, {64, 224, 224},
};

// Shade 0 is the full colour, shade 15 an eighth of it.
static uint8_t Shade(int v, int s)
{
  return (uint8_t)lround(v * (1.0 - s * (7.0 / 8.0) / 15.0));
}

static void BasePalette(uint8_t *pal)
{
  for (int r = 0; r < 16; r++)
    for (int s = 0; s < PG_RAMP_SHADES; s++)
      for (int ch = 0; ch < 3; ch++)
        pal[(r * 16 + s) * 3 + ch] = Shade(ramp_colours[r][ch], s);
  // Shade 0 of the gray ramp has just put white here. The last light table sends everything to
  // index 0, so it has to be black; the brightest gray left is index 1, at 240.
  pal[0] = pal[1] = pal[2] = 0;
}

std::vector<uint8_t> PG_Playpal(void)
{
  std::vector<uint8_t> out(PG_NUM_PALETTES * 768);
  BasePalette(out.data());
  // Palette 0 stays untouched as the source of every blend, so tints never pile up. Black in
  // palette 9 gets red 215 / 8, rounded to 27.
  for (int p = 1; p < PG_NUM_PALETTES; p++) {
    int tint[3];
    double f;
    if (p <= 8) {
      tint[0] = 255, tint[1] = 0, tint[2] = 0;
      f = p / 9.0;
    } else if (p <= 12) {
      tint[0] = 215, tint[1] = 186, tint[2] = 69;
      f = (p - 8) / 8.0;
    } else {
      tint[0] = 0, tint[1] = 255, tint[2] = 0;
      f = 1 / 8.0;
    }
    for (int i = 0; i < 768; i++) {
      int v = out[i];
      out[p * 768 + i] = (uint8_t)lround(v + (tint[i % 3] - v) * f);
    }
  }
  return out;
}

std::vector<uint8_t> PG_GammaTables(void)
{
  std::vector<uint8_t> out(PG_GAMMA_LEVELS * 256);
  for (int g = 0; g < PG_GAMMA_LEVELS; g++) {
    // Table 4 uses 1 / 1.8, which lifts 128 to 174; 0 and 255 stay put in every table.
    double exponent = 1.0 / (1.0 + 0.2 * g);
    for (int i = 0; i < 256; i++)
      out[g * 256 + i] = (uint8_t)lround(255.0 * pow(i / 255.0, exponent));
  }
  return out;
}

static int BestColour(const uint8_t *pal, int r, int g, int b)
{
  // Starts above the largest distance, 3 * 255 * 255, so entry 0 always registers; a tie keeps the
  // lower index.
  int best = 0, bestdist = 3 * 257 * 257;
  for (int i = 0; i < 256; i++) {
    int dr = r - pal[i * 3], dg = g - pal[i * 3 + 1], db = b - pal[i * 3 + 2];
    int d = dr * dr + dg * dg + db * db;
    if (d < bestdist) {
      if (d == 0)
        return i;
      bestdist = d;
      best = i;
    }
  }
  return best;
}

std::vector<uint8_t> PG_Colormap(const uint8_t *pal)
{
  std::vector<uint8_t> out(34 * 256);
  for (int row = 0; row < 32; row++)
    for (int c = 0; c < 256; c++) {
      double f = (32 - row) / 32.0;
      out[row * 256 + c] = (uint8_t)BestColour(pal, (int)lround(pal[c * 3] * f),
                                               (int)lround(pal[c * 3 + 1] * f),
                                               (int)lround(pal[c * 3 + 2] * f));
    }
  for (int c = 0; c < 256; c++) {
    // The weights add up to 10, so grey and its inverse both stay within 0..255.
    int grey = (pal[c * 3] * 3 + pal[c * 3 + 1] * 6 + pal[c * 3 + 2]) / 10;
    out[32 * 256 + c] = (uint8_t)BestColour(pal, 255 - grey, 255 - grey, 255 - grey);
    out[33 * 256 + c] = 0;
  }
  return out;
}

const char *const PG_colour_range_names[11] = {
  "CRBRICK", "CRTAN", "CRGRAY", "CRGREEN", "CRBROWN", "CRGOLD",
  "CRRED",   "CRBLUE", "CRORANGE", "CRYELLOW", "CRBLUE2",
};

// The reference palette's ramp for each colour range, in colour-number order.
static const int range_ramps[11] = {1, 2, 0, 7, 3, 4, 11, 12, 5, 6, 9};

std::vector<uint8_t> PG_ColourRange(int range)
{
  std::vector<uint8_t> out(256);
  for (int i = 0; i < 256; i++)
    out[i] = (uint8_t)i;
  // range must be 0..10. Green, range 3, uses ramp 7, so 176..191 become 112..127.
  for (int s = 0; s < PG_RAMP_SHADES; s++)
    out[11 * 16 + s] = (uint8_t)(range_ramps[range] * 16 + s);
  return out;
}

void PG_AddGammaTables(ww_wad_t *wad)
{
  WW_AddLump(wad, "GAMMATBL", PG_GammaTables());
}

void PG_AddColourRanges(ww_wad_t *wad)
{
  for (int r = 0; r < 11; r++)
    WW_AddLump(wad, PG_colour_range_names[r], PG_ColourRange(r));
}
