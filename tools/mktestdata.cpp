// mktestdata: generates the PWAD of test data for the OpenGL renderer's
// extras, loaded over the sample main data file (which stays as it is).
//
//   mktestdata OUTPUT
//
// Every picture is computed here. Sections (each a builder function below;
// add new content as new builders and call them from main):
//   - high-resolution replacements between HI_START and HI_END for what
//     MAP01's first room shows: the wall texture STONE1 as a PNG four
//     times its size, the floor FLOOR1 as a 24-bit TGA twice its size, and
//     the ceiling CEIL1 as a lump that is no picture at all (the engine
//     warns and keeps its own texture);
//   - detail textures: the grey detail pictures (imagegen.cpp) in a second
//     HI_START .. HI_END block and a "GLDEFS" "detail" block for textures
//     and a flat MAP01 does not show, so that its frames stay as they are.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imagegen.h"
#include "wadwriter.h"

// ---------------------------------------------------------------------------
// Picture files
// ---------------------------------------------------------------------------

// RGB pixels, rows top first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  void Set(int x, int y, int r, int g, int b)
  {
    uint8_t *p = &rgb[((size_t)y * (size_t)width + (size_t)x) * 3];
    p[0] = (uint8_t)std::clamp(r, 0, 255);
    p[1] = (uint8_t)std::clamp(g, 0, 255);
    p[2] = (uint8_t)std::clamp(b, 0, 255);
  }
};

static Picture NewPicture(int width, int height)
{
  Picture p;
  p.width = width;
  p.height = height;
  p.rgb.assign((size_t)width * (size_t)height * 3, 0);
  return p;
}

// Opaque RGBA, as the picture encoder takes it.
static std::vector<uint8_t> EncodePNG(const Picture &pic)
{
  std::vector<uint8_t> rgba;
  rgba.reserve(pic.rgb.size() / 3 * 4);
  for (size_t i = 0; i < pic.rgb.size(); i += 3) {
    rgba.insert(rgba.end(), pic.rgb.begin() + (long)i, pic.rgb.begin() + (long)i + 3);
    rgba.push_back(255);
  }
  return IG_EncodePNG(pic.width, pic.height, rgba);
}

// Uncompressed 24-bit true colour, bottom row first, pixels as B, G, R.
static std::vector<uint8_t> EncodeTGA(const Picture &pic)
{
  std::vector<uint8_t> tga(18, 0);
  tga[2] = 2;
  tga[12] = (uint8_t)pic.width;
  tga[13] = (uint8_t)(pic.width >> 8);
  tga[14] = (uint8_t)pic.height;
  tga[15] = (uint8_t)(pic.height >> 8);
  tga[16] = 24;
  for (int y = pic.height - 1; y >= 0; y--)
    for (int x = 0; x < pic.width; x++) {
      const uint8_t *p = &pic.rgb[((size_t)y * (size_t)pic.width + (size_t)x) * 3];
      tga.push_back(p[2]);
      tga.push_back(p[1]);
      tga.push_back(p[0]);
    }
  return tga;
}

// ---------------------------------------------------------------------------
// High-resolution replacements
// ---------------------------------------------------------------------------
//
// Their colours lie far from the sample's greys, so a frame shows at a
// glance which pictures were replaced.

// STONE1 (64 x 128) at 256 x 512: sandstone blocks of 128 x 128 in
// staggered rows, dark mortar 8 texels wide, each block shaded from its top
// left corner.
static Picture StoneWall(void)
{
  Picture p = NewPicture(256, 512);
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) {
      const int row = y / 128;
      const int bx = (x + (row % 2) * 64) % 128, by = y % 128;
      if (bx < 8 || by < 8) {
        p.Set(x, y, 60, 40, 30);
        continue;
      }
      const int shade = (bx + by) / 8;
      p.Set(x, y, 200 - shade, 150 - shade, 90 - shade / 2);
    }
  return p;
}

// FLOOR1 (64 x 64) at 128 x 128: blue tiles of 32 with a light diagonal
// across each.
static Picture BlueFloor(void)
{
  Picture p = NewPicture(128, 128);
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) {
      const int tx = x % 32, ty = y % 32;
      if (tx == 0 || ty == 0)
        p.Set(x, y, 20, 30, 60);
      else if (std::abs(tx - ty) <= 1)
        p.Set(x, y, 140, 180, 240);
      else
        p.Set(x, y, 40, 70, 160);
    }
  return p;
}

static bool AddHiresReplacements(ww_wad_t *wad)
{
  const std::vector<uint8_t> png = EncodePNG(StoneWall());
  if (png.empty())
    return false;
  WW_AddMarker(wad, "HI_START");
  WW_AddLump(wad, "STONE1", png);
  WW_AddLump(wad, "FLOOR1", EncodeTGA(BlueFloor()));
  // Neither PNG nor TGA (a TGA of image type 0x5a does not exist).
  WW_AddLump(wad, "CEIL1", std::vector<uint8_t>(100, 0x5a));
  WW_AddMarker(wad, "HI_END");
  return true;
}

// ---------------------------------------------------------------------------
// Detail textures
// ---------------------------------------------------------------------------

static const char kDetailDefs[] = R"(// Detail textures: mid-grey grain on one wall texture, a brightening
// twice the size on another and on a flat.
detail
{
  walls
  {
    WOOD1 DTGREY
    BRICKBAR DTWHITE 32 32
  }
  flats
  {
    FLOOR4_6 DTWHITE 32 32
  }
}
)";

static void AddDetailTextures(ww_wad_t *wad)
{
  IG_AddDetailPictures(wad);
  WW_AddText(wad, "GLDEFS", kDetailDefs);
}

// ---------------------------------------------------------------------------

int main(int argc, char **argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: mktestdata OUTPUT\n");
    return 2;
  }
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  if (!AddHiresReplacements(&wad)) {
    fprintf(stderr, "mktestdata: a picture could not be encoded\n");
    return 1;
  }
  AddDetailTextures(&wad);

  std::string err;
  if (!WW_WriteFile(&wad, argv[1], &err)) {
    fprintf(stderr, "mktestdata: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
