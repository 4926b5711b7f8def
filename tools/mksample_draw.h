// Sample art: the palette ramps and the drawing helpers that the screen
// pictures and walls (mksample_art.cpp) and the sprites (mksample_sprites.cpp)
// share. Everything here is static inline, so each file keeps its own copy.
#ifndef MKSAMPLE_DRAW_H
#define MKSAMPLE_DRAW_H

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mksample_art.h"
#include "palettegen.h"

// The sixteen ramps of the reference palette (palettegen.h), each sixteen
// shades from full colour to an eighth of it.
enum {
  GRAY = 0,
  BRICK = 1,
  TAN = 2,
  BROWN = 3,
  GOLD = 4,
  ORANGE = 5,
  YELLOW = 6,
  GREEN = 7,
  LIGHTGRAY = 8,
  LIGHTBLUE = 9,
  DARKGREEN = 10,
  RED = 11,
  BLUE = 12,
  PURPLE = 13,
  SKIN = 14,
  CYAN = 15,
};

// A shade of a ramp: t = 0 the brightest, 1 the darkest. Never index 0
// (black where the gray ramp would start) or the missing-pixel mark.
static inline int Shade(int ramp, double t)
{
  int s = (int)std::lround(std::clamp(t, 0.0, 1.0) * (PG_RAMP_SHADES - 1));
  int c = ramp * PG_RAMP_SHADES + s;
  if (c == 0)
    c = 1;
  if (c == SA_UNUSED_COLOR)
    c--;
  return c;
}

static inline uint32_t Hash(int x, int y, int seed)
{
  uint32_t h = (uint32_t)x * 0x8DA6B343u ^ (uint32_t)y * 0xD8163841u ^ (uint32_t)seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

static inline sa_picture_t Blank(int w, int h)
{
  sa_picture_t p;
  p.width = w;
  p.height = h;
  p.pixels.assign((size_t)w * h, -1);
  return p;
}

static inline void Put(sa_picture_t *p, int x, int y, int color)
{
  if (x >= 0 && y >= 0 && x < p->width && y < p->height)
    p->pixels[(size_t)y * p->width + x] = (int16_t)color;
}

static inline void FillRect(sa_picture_t *p, int x0, int y0, int x1, int y1, int color)
{
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      Put(p, x, y, color);
}

// A disc, each pixel shaded by its distance from the centre (0 centre, 1 rim).
static inline void Disc(sa_picture_t *p, double cx, double cy, double rx, double ry, int ramp, double t0, double t1)
{
  for (int y = (int)(cy - ry); y <= (int)(cy + ry) + 1; y++)
    for (int x = (int)(cx - rx); x <= (int)(cx + rx) + 1; x++) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, d = dx * dx + dy * dy;
      if (d <= 1.0)
        Put(p, x, y, Shade(ramp, t0 + (t1 - t0) * d));
    }
}

static inline void Line(sa_picture_t *p, double x0, double y0, double x1, double y1, double width, int color)
{
  int steps = (int)std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2 + 1;
  for (int i = 0; i <= steps; i++) {
    double x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
    FillRect(p, (int)(x - width / 2), (int)(y - width / 2), (int)(x + width / 2) + 1, (int)(y + width / 2) + 1,
             color);
  }
}

// The sprites of the art (mksample_sprites.cpp), appended to art->sprites.
void SA_MakeSprites(sa_art_t *art);

#endif
