// Screenshots as PNG files: the header, the tIME chunk and the pixels of a
// window surface of each depth, read back with libpng; failures give -1.

#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "i_sshot.h"
#include "i_video.h"
#include "test_support.h"

namespace {

// Paints an SDL surface with known colours, hands it over through the global screen pointer, lets
// I_ScreenShot write it, and decodes the file into a Png for comparison. The expected pixels are
// computed afresh, from the palette formula at 8 bpp and from the surface's pixel format
// otherwise, not read from the surface memory. screen is shared state: it is set before the call
// and cleared before its surface is freed.
struct Png {
  png_uint_32 width = 0, height = 0;
  int depth = 0, color = 0;
  bool has_time = false;
  std::vector<png_byte> rgb;
};

bool ReadPng(const std::string &path, Png *out)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  // With no error callbacks given, libpng reports a bad file by jumping back here, so this branch
  // has to release both the reader and the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, NULL);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out->width, &out->height, &out->depth, &out->color, NULL, NULL, NULL);
  png_timep t;
  // t is read only if the chunk exists, and the year test keeps a zeroed time from passing.
  out->has_time = png_get_tIME(png, info, &t) != 0 && t->year >= 2024;
  // Three bytes per pixel, as no transformation is requested: 61 by 37 needs 6771 bytes.
  out->rgb.resize((size_t)out->width * out->height * 3);
  for (png_uint_32 y = 0; y < out->height; y++)
    png_read_row(png, out->rgb.data() + (size_t)y * out->width * 3, NULL);
  png_destroy_read_struct(&png, &info, NULL);
  fclose(f);
  return true;
}

// The colour the test paints at (x, y).
void Colour(int x, int y, uint8_t rgb[3])
{
  // Nothing wraps within 61 by 37 pixels: the last one, (60, 36), gives 240, 144, 96.
  rgb[0] = (uint8_t)(x * 4);
  rgb[1] = (uint8_t)(y * 4);
  rgb[2] = (uint8_t)((x + y) & 0xF0);
}

TEST(ScreenShot, WindowSurfacesOfEveryDepthBecomeRgbPngs)
{
  std::string dir = MakeTempDir();
  struct Case {
    int bpp;
    Uint32 r, g, b;
  };
  // The 24-bit case swaps the red and blue masks, so a writer that assumes one byte order fails.
  // The 8-bit case has no masks, since its colours come from the palette.
  const Case cases[] = {
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {24, 0x000000FF, 0x0000FF00, 0x00FF0000},
    {16, 0xF800, 0x07E0, 0x001F},  // lossy: the test colours keep their top bits
    {8, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 61, 37, c.bpp, c.r, c.g, c.b, 0);
    ASSERT_NE(s, nullptr);
    if (c.bpp == 8) {
      SDL_Color pal[256];
      for (int i = 0; i < 256; i++)
        pal[i] = {(Uint8)i, (Uint8)(255 - i), (Uint8)(i ^ 0x55), 0};
      SDL_SetColors(s, pal, 0, 256);
    }
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++)
      for (int x = 0; x < s->w; x++) {
        uint8_t rgb[3];
        Colour(x, y, rgb);
        Uint32 v = c.bpp == 8 ? (Uint32)((x + y) & 0xFF) : SDL_MapRGB(s->format, rgb[0], rgb[1], rgb[2]);
        uint8_t *p = (uint8_t *)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
        // Copies just the pixel's own bytes; storing all four would run past the buffer at the
        // last pixel of a narrower format.
        memcpy(p, &v, s->format->BytesPerPixel);  // little-endian host
      }
    SDL_UnlockSurface(s);
    screen = s;
    std::string path = dir + "/shot" + std::to_string(c.bpp) + ".png";
    EXPECT_EQ(I_ScreenShot(path.c_str()), 0) << c.bpp;
    // Cleared at once, because a failed ASSERT below leaves the test early.
    screen = nullptr;

    Png png;
    ASSERT_TRUE(ReadPng(path, &png)) << c.bpp;
    EXPECT_EQ(png.width, 61u);
    EXPECT_EQ(png.height, 37u);
    EXPECT_EQ(png.depth, 8);
    EXPECT_EQ(png.color, PNG_COLOR_TYPE_RGB);
    EXPECT_TRUE(png.has_time);
    int bad = 0;
    for (int y = 0; y < 37; y++)
      for (int x = 0; x < 61; x++) {
        uint8_t want[3];
        if (c.bpp == 8) {
          int i = (x + y) & 0xFF;
          want[0] = (uint8_t)i, want[1] = (uint8_t)(255 - i), want[2] = (uint8_t)(i ^ 0x55);
        } else {
          // Each component by mask, shift and loss, without filling the lost bits.
          const SDL_PixelFormat *f = s->format;
          Colour(x, y, want);
          Uint32 v = SDL_MapRGB(f, want[0], want[1], want[2]);
          // At 16 bpp, red 100 is stored as 100 >> 3 = 12 and comes back as 12 << 3 = 96. At 24
          // and 32 bpp the loss is 0 and the value is exact.
          want[0] = (uint8_t)(((v & f->Rmask) >> f->Rshift) << f->Rloss);
          want[1] = (uint8_t)(((v & f->Gmask) >> f->Gshift) << f->Gloss);
          want[2] = (uint8_t)(((v & f->Bmask) >> f->Bshift) << f->Bloss);
        }
        const png_byte *got = &png.rgb[((size_t)y * 61 + x) * 3];
        bad += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
      }
    EXPECT_EQ(bad, 0) << c.bpp << " bpp";
    SDL_FreeSurface(s);
  }
}

TEST(ScreenShot, FailuresGiveMinusOne)
{
  std::string dir = MakeTempDir();
  screen = nullptr;
  EXPECT_EQ(I_ScreenShot((dir + "/none.png").c_str()), -1);  // no window

  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  screen = s;
  // The surface is valid here, which leaves the missing folder as the cause.
  EXPECT_EQ(I_ScreenShot((dir + "/missing/folder.png").c_str()), -1);
  screen = nullptr;
  SDL_FreeSurface(s);

  const uint8_t rgb[12] = {0};
  // Two by two pixels use all 12 bytes; this success shows that the zero width alone makes the
  // next call fail.
  EXPECT_EQ(I_WritePNG((dir + "/tiny.png").c_str(), rgb, 2, 2), 0);
  EXPECT_EQ(I_WritePNG((dir + "/empty.png").c_str(), rgb, 0, 2), -1);
}

}  // namespace
