// Pictures encoded in memory, and the engine's own icons and shadow.

#include "imagegen.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "wadwriter.h"

// Shapes, grey levels and a block of text become finished picture bytes and lumps without touching
// the disk. An icon starts as a function from a point to its coverage; IG_MapIcons hands each to
// IconPNG, which samples it into an alpha channel for IG_EncodePNG. Libpng writes through
// AppendBytes, which adds each chunk to the vector registered as its I/O pointer. The blob shadow
// goes through IG_EncodeBMP24 instead, which builds header and rows with Put16 and Put32. The
// detail pictures are flat PNGs added to the caller's wad between two markers, followed by the
// definitions that name them.
static void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
  auto *out = (std::vector<uint8_t> *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> IG_EncodePNG(int width, int height, const std::vector<uint8_t> &rgba)
{
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  // Libpng reports an error by jumping back to this setjmp with a nonzero value, so one branch
  // handles both a failed setup and a failure halfway through writing. The caller then gets an
  // empty vector, never a truncated picture.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, NULL);
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; y++)
    png_write_row(png, (png_const_bytep)&rgba[(size_t)y * (size_t)width * 4]);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Low byte first whatever the host's byte order, as BMP wants: 0x1234 is stored as 34 12. Put32
// relies on this by writing its low half first.
static void Put16(std::vector<uint8_t> *v, uint32_t x)
{
  v->push_back((uint8_t)x);
  v->push_back((uint8_t)(x >> 8));
}

static void Put32(std::vector<uint8_t> *v, uint32_t x)
{
  Put16(v, x & 0xffff);
  Put16(v, x >> 16);
}

std::vector<uint8_t> IG_EncodeBMP24(int width, int height, const std::vector<uint8_t> &rgb)
{
  // Rounds the row up to a multiple of 4 bytes: 3 texels take 9 bytes and give a stride of 12,
  // while 64 texels take 192 and need no padding.
  const uint32_t stride = ((uint32_t)width * 3 + 3) & ~3u;
  const uint32_t image = stride * (uint32_t)height;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The 54 is the 14-byte file header plus the 40-byte info header; it appears again below as the
  // offset of the first pixel, so all three numbers must change together.
  Put32(&out, 54 + image);
  Put32(&out, 0);
  Put32(&out, 54);
  Put32(&out, 40);
  Put32(&out, (uint32_t)width);
  Put32(&out, (uint32_t)height);
  Put16(&out, 1);
  Put16(&out, 24);
  Put32(&out, 0);  // no compression
  Put32(&out, image);
  Put32(&out, 2835);
  Put32(&out, 2835);
  Put32(&out, 0);
  Put32(&out, 0);
  // Bottom row first, each pixel B G R.
  for (int y = height - 1; y >= 0; y--) {
    const size_t start = out.size();
    for (int x = 0; x < width; x++) {
      const uint8_t *p = &rgb[((size_t)y * (size_t)width + (size_t)x) * 3];
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
    // Resizing to a full stride from the row's start adds the zero padding, and does nothing when
    // the row already ends on a multiple of 4.
    out.resize(start + stride, 0);
  }
  return out;
}

// ---------------------------------------------------------------------------
// The icons: shapes in u, v from -1 to 1 (u right, v down), 4x4 samples a
// texel for soft edges. Arrows point right, the direction of angle 0.
// ---------------------------------------------------------------------------

typedef std::function<float(float u, float v)> shape_t;

// Colour stays 255 from the fill and only every fourth byte, the alpha, is written. The samples
// sit at the centres of a 4x4 grid in the texel, so the leftmost u is 0.125 / 32 * 2 - 1, about
// -0.992, and the picture is symmetrical about 0.
static std::vector<uint8_t> IconPNG(const shape_t &coverage)
{
  const int size = 32, samples = 4;
  std::vector<uint8_t> rgba((size_t)size * size * 4, 255);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      float sum = 0;
      for (int sy = 0; sy < samples; sy++)
        for (int sx = 0; sx < samples; sx++) {
          const float u = ((float)x + ((float)sx + 0.5f) / samples) / size * 2.0f - 1.0f;
          const float v = ((float)y + ((float)sy + 0.5f) / samples) / size * 2.0f - 1.0f;
          // The clamp matters for shapes that return more than a yes or no: the soft disc goes
          // below 0 in the corners, where the radius exceeds 1, and would otherwise subtract from
          // the texel's sum.
          sum += std::clamp(coverage(u, v), 0.0f, 1.0f);
        }
      rgba[((size_t)y * size + (size_t)x) * 4 + 3] = (uint8_t)lroundf(sum / (samples * samples) * 255.0f);
    }
  return IG_EncodePNG(size, size, rgba);
}

static float Inside(bool b)
{
  return b ? 1.0f : 0.0f;
}

static float Radius(float u, float v)
{
  return sqrtf(u * u + v * v);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> IG_MapIcons(void)
{
  const std::vector<std::pair<std::string, shape_t>> shapes = {
    // A soft disc, fading from the middle out.
    {"M_SHADOW", [](float u, float v) { return 1.0f - Radius(u, v); }},
    // Head and shaft.
    {"M_ARROW",
     [](float u, float v) {
       const bool head = u >= 0.0f && u <= 0.95f && fabsf(v) <= (0.95f - u) * 0.9f;
       const bool shaft = u >= -0.9f && u < 0.0f && fabsf(v) <= 0.22f;
       return Inside(head || shaft);
     }},
    // A ring around a dot.
    {"M_NORMAL",
     [](float u, float v) {
       const float r = Radius(u, v);
       return Inside(r <= 0.3f || (r >= 0.55f && r <= 0.85f));
     }},
    {"M_HEALTH",
     [](float u, float v) {
       return Inside((fabsf(u) <= 0.28f && fabsf(v) <= 0.85f) || (fabsf(v) <= 0.28f && fabsf(u) <= 0.85f));
     }},
    // A shield: square shoulders, a point below.
    {"M_ARMOUR",
     [](float u, float v) {
       if (v < -0.8f || v > 0.9f)
         return 0.0f;
       // The half width is 0.75 down to v = 0.1 and then shrinks evenly to 0 at v = 0.9; at v =
       // 0.5 it is 0.75 * 0.4 / 0.8 = 0.375. Both formulas give 0.75 at 0.1, so the side has no
       // step.
       const float half = v <= 0.1f ? 0.75f : 0.75f * (0.9f - v) / 0.8f;
       return Inside(fabsf(u) <= half);
     }},
    // Three rounds standing side by side.
    {"M_AMMO",
     [](float u, float v) {
       for (float cx : {-0.55f, 0.0f, 0.55f}) {
         const float du = u - cx;
         if (fabsf(du) <= 0.18f && v >= -0.45f && v <= 0.8f)
           return 1.0f;
         // The rounded tip is a half disc centred on the top of the case, with the case's half
         // width as its radius so that the two join flush.
         if (v < -0.45f && Radius(du, v + 0.45f) <= 0.18f)
           return 1.0f;
       }
       return 0.0f;
     }},
    // A bow on the left, the blade and two teeth to the right.
    {"M_KEY",
     [](float u, float v) {
       const float r = Radius(u + 0.5f, v);
       const bool bow = r >= 0.18f && r <= 0.42f;
       const bool blade = u >= -0.1f && u <= 0.9f && fabsf(v) <= 0.12f;
       const bool teeth = v > 0.0f && v <= 0.45f && ((u >= 0.45f && u <= 0.6f) || (u >= 0.75f && u <= 0.9f));
       return Inside(bow || blade || teeth);
     }},
    // A four-pointed star.
    {"M_POWER",
     [](float u, float v) {
       const float au = fabsf(u), av = fabsf(v);
       // The square roots bend the sides inwards: the tips reach 1 on the axes, but on the
       // diagonal the edge is already at u = v = 0.25.
       return Inside(sqrtf(au) + sqrtf(av) <= 1.0f);
     }},
    // A gun seen from the side: barrel, body and grip.
    {"M_WEAP",
     [](float u, float v) {
       const bool barrel = u >= -0.4f && u <= 0.95f && v >= -0.35f && v <= -0.1f;
       const bool body = u >= -0.8f && u <= 0.2f && v >= -0.45f && v <= 0.1f;
       const bool grip = u >= -0.75f && u <= -0.4f && v > 0.1f && v <= 0.8f;
       return Inside(barrel || body || grip);
     }},
    // A ring with a cross through it.
    {"M_MARK",
     [](float u, float v) {
       const float r = Radius(u, v);
       const bool ring = r >= 0.65f && r <= 0.9f;
       const bool cross = (fabsf(u) <= 0.1f || fabsf(v) <= 0.1f) && r <= 0.9f;
       return Inside(ring || cross);
     }},
  };
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  for (const auto &s : shapes)
    out.push_back({s.first, IconPNG(s.second)});
  return out;
}

std::vector<uint8_t> IG_ShadowBMP(void)
{
  const int size = 64;
  std::vector<uint8_t> rgb((size_t)size * size * 3);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      const float u = ((float)x + 0.5f) / size * 2.0f - 1.0f, v = ((float)y + 0.5f) / size * 2.0f - 1.0f;
      // Full darkness up to half the radius, then a smooth fall to none.
      const float t = std::clamp((Radius(u, v) - 0.5f) / 0.45f, 0.0f, 1.0f);
      // A smoothstep from 255 down to 0: t is 0 up to radius 0.5 and 1 from 0.95, and both ends of
      // the curve are flat, so no ring shows where the fall starts or stops. At radius 0.725 t is
      // 0.5 and the level is about half.
      const uint8_t level = (uint8_t)lroundf((1.0f - t * t * (3.0f - 2.0f * t)) * 255.0f);
      for (int c = 0; c < 3; c++)
        rgb[((size_t)y * size + (size_t)x) * 3 + (size_t)c] = level;
    }
  return IG_EncodeBMP24(size, size, rgb);
}

// ---------------------------------------------------------------------------
// Detail-texture test data
// ---------------------------------------------------------------------------

static std::vector<uint8_t> GreyPNG(int size, uint8_t level)
{
  // The fill makes every texel opaque; the loop then overwrites only the three colour bytes.
  std::vector<uint8_t> rgba((size_t)size * size * 4, 255);
  for (size_t i = 0; i < (size_t)size * size; i++)
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = level;
  return IG_EncodePNG(size, size, rgba);
}

static const char kDetailDefs[] = R"(// Detail textures of the test data: grain on every wall, a coarser
// brightening on one flat.
detail
{
  walls DTGREY
  {
  }
  flats
  {
    FLOOR1 DTWHITE 32 32
  }
}
)";

void IG_AddDetailPictures(ww_wad_t *wad)
{
  WW_AddMarker(wad, "HI_START");
  WW_AddLump(wad, "DTGREY", GreyPNG(16, 128));
  WW_AddLump(wad, "DTWHITE", GreyPNG(16, 255));
  WW_AddLump(wad, "DTDARK", GreyPNG(16, 64));
  WW_AddMarker(wad, "HI_END");
}

// The names in kDetailDefs must match the lumps that IG_AddDetailPictures adds. DTDARK is added
// too, though the definitions do not use it.
void IG_AddDetailTestData(ww_wad_t *wad)
{
  IG_AddDetailPictures(wad);
  WW_AddText(wad, "GLDEFS", kDetailDefs);
}
