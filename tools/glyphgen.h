// The text screen's glyphs, drawn here: an 8x16 and a 4x8 picture of each of
// the 256 codes of the PC's text-mode character set (letters, digits and
// signs, the accented letters, Greek and mathematical signs, the box-drawing
// lines, shades and blocks, and the pictures of the control codes).
//
// A glyph is one byte per row, bit 7 the leftmost pixel; the 4x8 glyphs use
// the left four bits. The letters and signs are designed by hand on a 5x9
// grid (3x5 for the small glyphs); accented letters are a letter and an
// accent put together; box-drawing lines, shades and blocks are computed; the
// small pictures of everything not designed at that size are the large ones
// halved.
//
// The same 8x16 glyphs become a TrueType font (GG_WriteFont) so that text the
// tests lay out with Pango never depends on the machine's fonts.
#ifndef GLYPHGEN_H
#define GLYPHGEN_H

#include <cstdint>
#include <string>
#include <vector>

enum { GG_MAIN_W = 8, GG_MAIN_H = 16, GG_SMALL_W = 4, GG_SMALL_H = 8 };

// 256 glyphs of 16 rows (4096 bytes) and of 8 rows (2048 bytes).
std::vector<uint8_t> GG_MainGlyphs(void);
std::vector<uint8_t> GG_SmallGlyphs(void);

// The Unicode character a code stands for (0 for code 0, which has none).
uint32_t GG_Unicode(int code);

// A TrueType font of the 8x16 glyphs, family "Monkirta Pursuit NC", style
// "Regular", one glyph per Unicode character of the 256 codes. One glyph
// pixel is one screen pixel at 10 points and 96 dots per inch.
std::vector<uint8_t> GG_TrueTypeFont(void);

#endif
