// Palette data of our own: the gamma tables and colour ranges of ostrel.wad,
// and a reference PLAYPAL and COLORMAP for sample data and tests.
//
// The reference palette is sixteen ramps of sixteen shades, each ramp going
// from its full colour (first index) to near black (last index):
//
//   ramp  indices   colour        ramp  indices   colour
//   0     0..15     gray          8     128..143  light gray
//   1     16..31    brick         9     144..159  light blue
//   2     32..47    tan           10    160..175  dark green
//   3     48..63    brown         11    176..191  red
//   4     64..79    gold          12    192..207  blue
//   5     80..95    orange        13    208..223  purple
//   6     96..111   yellow        14    224..239  skin
//   7     112..127  green         15    240..255  cyan
//
// Index 0 is black. The green ramp is the one the player colour tables
// recolour; the red ramp is the text colour the colour ranges recolour.
// Palettes 1..8 are red flashes of growing strength, 9..12 gold flashes and
// 13 a green one.
#ifndef PALETTEGEN_H
#define PALETTEGEN_H

#include <cstdint>
#include <vector>

#include "wadwriter.h"

enum { PG_RAMP_SHADES = 16, PG_NUM_PALETTES = 14, PG_GAMMA_LEVELS = 5 };

// 14 palettes of 256 RGB triples.
std::vector<uint8_t> PG_Playpal(void);
// Five gamma tables of 256 bytes; table 0 maps every byte to itself.
std::vector<uint8_t> PG_GammaTables(void);
// 34 light tables for a palette (768 bytes): rows 0..31 fade to black, row 32
// is an inverse gray ramp, row 33 black; each entry the nearest colour.
std::vector<uint8_t> PG_Colormap(const uint8_t *palette);

// The colour-range lump names in colour-number order, and one range: the red
// ramp mapped shade for shade onto the range's ramp, every other index to
// itself ("CRRED" is the identity).
extern const char *const PG_colour_range_names[11];
std::vector<uint8_t> PG_ColourRange(int range);

// Adds "GAMMATBL" (for the engine's resource block) and the colour ranges.
void PG_AddGammaTables(ww_wad_t *wad);
void PG_AddColourRanges(ww_wad_t *wad);

#endif
