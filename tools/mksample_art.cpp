// Sample art: computed pictures, flats, switches and animations.
//
// Sections:
//   1. Palette ramps
//   2. Noise and drawing helpers
//   3. Wall pictures and textures
//   4. Flats
//   5. Switches and animations
//   6. Lumps

#include "mksample_art.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "palettegen.h"
#include "wadwriter.h"

// ---------------------------------------------------------------------------
// 1. Palette ramps
// ---------------------------------------------------------------------------
//
// The art is drawn in the reference palette (palettegen.h): sixteen ramps of
// sixteen shades from full colour to an eighth of it. Index 0 is black where
// the gray ramp would start, and 255 (the last cyan) is the picture cache's
// missing-pixel mark, so neither is ever drawn.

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

// A shade of a ramp: t = 0 the brightest, 1 the darkest.
static int Shade(int ramp, double t)
{
  int s = (int)std::lround(std::clamp(t, 0.0, 1.0) * (PG_RAMP_SHADES - 1));
  int c = ramp * PG_RAMP_SHADES + s;
  if (c == 0)
    c = 1;
  if (c == SA_UNUSED_COLOR)
    c--;
  return c;
}

// ---------------------------------------------------------------------------
// 2. Noise and drawing helpers
// ---------------------------------------------------------------------------

static uint32_t Hash(int x, int y, int seed)
{
  uint32_t h = (uint32_t)x * 0x8DA6B343u ^ (uint32_t)y * 0xD8163841u ^ (uint32_t)seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

static double Noise(int x, int y, int seed) { return (Hash(x, y, seed) & 0xFFFF) / 65535.0; }

// Smooth noise that tiles with the given period (a multiple of cell).
static double SmoothNoise(int x, int y, int cell, int periodx, int periody, int seed)
{
  int cx = periodx / cell, cy = periody / cell;
  int gx = x / cell, gy = y / cell;
  double fx = (double)(x % cell) / cell, fy = (double)(y % cell) / cell;
  auto at = [&](int i, int j) { return Noise(((i % cx) + cx) % cx, ((j % cy) + cy) % cy, seed); };
  double top = at(gx, gy) * (1 - fx) + at(gx + 1, gy) * fx;
  double bot = at(gx, gy + 1) * (1 - fx) + at(gx + 1, gy + 1) * fx;
  return top * (1 - fy) + bot * fy;
}

static sa_picture_t Blank(int w, int h)
{
  sa_picture_t p;
  p.width = w;
  p.height = h;
  p.pixels.assign((size_t)w * h, -1);
  return p;
}

static void Put(sa_picture_t *p, int x, int y, int color)
{
  if (x >= 0 && y >= 0 && x < p->width && y < p->height)
    p->pixels[(size_t)y * p->width + x] = (int16_t)color;
}

static void FillRect(sa_picture_t *p, int x0, int y0, int x1, int y1, int color)
{
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      Put(p, x, y, color);
}

// ---------------------------------------------------------------------------
// 3. Wall pictures and textures
// ---------------------------------------------------------------------------

// Staggered blocks with dark joints: stone and brick walls.
static sa_picture_t Blocks(int w, int h, int bw, int bh, int ramp, double light, double spread, int seed)
{
  sa_picture_t p = Blank(w, h);
  for (int y = 0; y < h; y++) {
    int row = y / bh;
    int shift = (row & 1) ? bw / 2 : 0;
    for (int x = 0; x < w; x++) {
      int bx = (x + shift) % w / bw;
      bool joint = y % bh == bh - 1 || (x + shift) % bw == bw - 1;
      double t = light + spread * Noise(bx, row, seed) + 0.12 * SmoothNoise(x, y, 8, w, h, seed + 1) +
                 0.06 * Noise(x, y, seed + 2);
      if (joint)
        t = light + spread + 0.3;
      else if (y % bh == 0 || (x + shift) % bw == 0)
        t -= 0.08;  // lit top and left edges
      Put(&p, x, y, Shade(ramp, t));
    }
  }
  return p;
}

static sa_picture_t Panels(int w, int h, int ramp, double light, int seed)
{
  sa_picture_t p = Blank(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int px = x % 32, py = y % 64;
      double t = light + 0.08 * SmoothNoise(x, y, 16, w, h, seed) + 0.04 * Noise(x, y, seed + 1);
      if (px == 0 || py == 0)
        t -= 0.15;
      if (px == 31 || py == 63)
        t += 0.25;
      if ((px == 4 || px == 27) && (py == 4 || py == 59))
        t = 0.05;  // rivets
      Put(&p, x, y, Shade(ramp, t));
    }
  return p;
}

static sa_picture_t Planks(int w, int h, int seed)
{
  sa_picture_t p = Blank(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int plank = x / 16;
      double grain = SmoothNoise(x * 4, y / 2, 8, w * 4, h / 2, seed + plank);
      double t = 0.3 + 0.25 * Noise(plank, 0, seed) + 0.25 * grain;
      if (x % 16 == 15)
        t = 0.9;
      Put(&p, x, y, Shade(BROWN, t));
    }
  return p;
}

// A door: a frame, horizontal bands and a stripe of the given ramp.
static sa_picture_t Door(int stripe, int seed)
{
  sa_picture_t p = Panels(64, 128, GRAY, 0.35, seed);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 64; x++) {
      if (x < 3 || x > 60 || y < 3)
        Put(&p, x, y, Shade(GRAY, 0.7));
      else if (y % 24 == 0)
        Put(&p, x, y, Shade(GRAY, 0.75));
      if (y >= 56 && y < 72 && x >= 8 && x < 56)
        Put(&p, x, y, Shade(stripe, 0.2 + 0.3 * ((x + y) % 8 < 4)));
    }
  return p;
}

static sa_picture_t Track(void)
{
  sa_picture_t p = Blank(8, 128);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 8; x++)
      Put(&p, x, y, Shade(GRAY, x == 0 || x == 7 ? 0.8 : 0.45 + 0.1 * ((y / 4) & 1)));
  return p;
}

static sa_picture_t Step(void)
{
  sa_picture_t p = Blocks(64, 16, 32, 16, GRAY, 0.2, 0.15, 31);
  for (int x = 0; x < 64; x++)
    Put(&p, x, 0, Shade(GRAY, 0.0));
  return p;
}

static sa_picture_t Hazard(int w, int h)
{
  sa_picture_t p = Blank(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      bool band = ((x + y) / 8) & 1;
      Put(&p, x, y, band ? Shade(YELLOW, 0.3 + 0.2 * Noise(x, y, 5)) : Shade(GRAY, 0.95));
    }
  return p;
}

static sa_picture_t Support(void)
{
  sa_picture_t p = Blank(32, 128);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 32; x++) {
      double t = 0.25 + 0.5 * std::fabs(x - 15.5) / 16.0;
      if (y % 32 == 0)
        t = 0.85;
      Put(&p, x, y, Shade(GRAY, t));
    }
  return p;
}

// A switch plate: metal with a lamp that is red when off and green when on;
// the exit switch has an orange frame.
static sa_picture_t Switch(bool on, bool exit)
{
  sa_picture_t p = Panels(64, 128, GRAY, 0.4, 77);
  FillRect(&p, 16, 40, 48, 88, Shade(exit ? ORANGE : GRAY, exit ? 0.4 : 0.75));
  FillRect(&p, 20, 44, 44, 84, Shade(GRAY, 0.6));
  FillRect(&p, 26, on ? 50 : 66, 38, on ? 62 : 78, on ? Shade(GREEN, 0.1) : Shade(RED, 0.35));
  return p;
}

static sa_picture_t Waterfall(int frame)
{
  sa_picture_t p = Blank(64, 128);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 64; x++) {
      double streak = SmoothNoise(x * 8, (y + 128 - frame * 16) % 128, 16, 512, 128, 9);
      Put(&p, x, y, Shade(BLUE, 0.15 + 0.6 * streak));
    }
  return p;
}

// A sky: a gradient down to the horizon with a range of hills at the bottom.
static sa_picture_t Sky(int ramp, int hills, int seed)
{
  sa_picture_t p = Blank(256, 128);
  for (int x = 0; x < 256; x++) {
    int ridge = 96 + (int)(20 * SmoothNoise(x, 0, 32, 256, 32, seed) + 8 * SmoothNoise(x, 0, 8, 256, 8, seed + 1));
    for (int y = 0; y < 128; y++) {
      double cloud = SmoothNoise(x, y, 32, 256, 128, seed + 2);
      double t = 0.9 - 0.7 * y / 127.0 - (cloud > 0.7 ? 0.3 : 0.0);
      Put(&p, x, y, y >= ridge ? Shade(hills, 0.5 + 0.3 * Noise(x, y, seed)) : Shade(ramp, t));
    }
  }
  return p;
}

// Bars with gaps: a masked middle texture.
static sa_picture_t Bars(void)
{
  sa_picture_t p = Blank(64, 128);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 64; x++)
      if (x % 16 < 4 || y < 6 || y >= 122)
        Put(&p, x, y, Shade(BRICK, 0.2 + 0.5 * (x % 16) / 4.0 + 0.1 * Noise(x, y, 3)));
  return p;
}

static void AddWall(sa_art_t *art, const std::string &texture, const std::string &patch, const sa_picture_t &pic)
{
  art->patches.push_back({patch, pic});
  art->textures.push_back({texture, pic.width, pic.height, {{patch, 0, 0}}});
}

static void MakeWalls(sa_art_t *art)
{
  // Texture number 0 means "no texture", so the first one is never drawn.
  AddWall(art, "NULLTEX", "PNULLTEX", Blocks(64, 64, 64, 64, GRAY, 0.5, 0.0, 1));
  AddWall(art, "STONE1", "PSTONE1", Blocks(64, 128, 32, 32, GRAY, 0.25, 0.25, 11));
  AddWall(art, "STONE2", "PSTONE2", Blocks(64, 128, 64, 32, GRAY, 0.45, 0.3, 12));
  AddWall(art, "BRICK1", "PBRICK1", Blocks(64, 128, 16, 8, BRICK, 0.2, 0.25, 13));
  AddWall(art, "METAL1", "PMETAL1", Panels(64, 128, BLUE, 0.45, 14));
  AddWall(art, "WOOD1", "PWOOD1", Planks(64, 128, 15));
  AddWall(art, "DOOR1", "PDOOR1", Door(ORANGE, 16));
  AddWall(art, "DOORBLU", "PDOORBLU", Door(BLUE, 17));
  AddWall(art, "DOORTRAK", "PDOORTRK", Track());
  AddWall(art, "STEP1", "PSTEP1", Step());
  AddWall(art, "LIFT1", "PLIFT1", Hazard(64, 128));
  AddWall(art, "SUPPORT1", "PSUPPRT1", Support());
  AddWall(art, "SW1METAL", "PSW1METL", Switch(false, false));
  AddWall(art, "SW2METAL", "PSW2METL", Switch(true, false));
  AddWall(art, "SW1EXIT", "PSW1EXIT", Switch(false, true));
  AddWall(art, "SW2EXIT", "PSW2EXIT", Switch(true, true));
  AddWall(art, "MIDBARS", "PMIDBARS", Bars());
  for (int f = 1; f <= 3; f++)
    AddWall(art, "WFALL" + std::to_string(f), "PWFALL" + std::to_string(f), Waterfall(f));
  // The level sky textures of the second game's map ranges.
  AddWall(art, "SKY1", "PSKY1", Sky(LIGHTBLUE, DARKGREEN, 21));
  AddWall(art, "SKY2", "PSKY2", Sky(ORANGE, BROWN, 22));
  AddWall(art, "SKY3", "PSKY3", Sky(RED, PURPLE, 23));
}

// ---------------------------------------------------------------------------
// 4. Flats
// ---------------------------------------------------------------------------

static sa_flat_t Flat(const std::string &name, int ramp, double light, double spread, int tile, int seed)
{
  sa_flat_t f;
  f.name = name;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double t = light + spread * SmoothNoise(x, y, 8, 64, 64, seed) + 0.05 * Noise(x, y, seed + 1);
      if (tile && (x % tile == 0 || y % tile == 0))
        t += 0.2;
      f.pixels.push_back((uint8_t)Shade(ramp, t));
    }
  return f;
}

static sa_flat_t Slime(int frame)
{
  sa_flat_t f;
  f.name = "SLIME" + std::to_string(frame);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double t = SmoothNoise((x + frame * 8) % 64, (y + frame * 4) % 64, 16, 64, 64, 41);
      f.pixels.push_back((uint8_t)Shade(GREEN, 0.2 + 0.6 * t));
    }
  return f;
}

static void MakeFlats(sa_art_t *art)
{
  art->flats.push_back(Flat("FLOOR1", GRAY, 0.35, 0.2, 32, 51));
  art->flats.push_back(Flat("FLOOR2", BROWN, 0.3, 0.3, 16, 52));
  art->flats.push_back(Flat("FLOOR3", DARKGREEN, 0.3, 0.4, 0, 53));
  art->flats.push_back(Flat("CEIL1", GRAY, 0.15, 0.1, 32, 54));
  art->flats.push_back(Flat("CEIL2", GRAY, 0.55, 0.15, 16, 55));
  art->flats.push_back(Flat("GRASS1", DARKGREEN, 0.1, 0.4, 0, 56));
  sa_flat_t lift = Flat("LIFTFLAT", GRAY, 0.4, 0.1, 0, 57);
  for (int i = 0; i < 64 * 64; i++)
    if (i % 64 < 4 || i % 64 >= 60)
      lift.pixels[i] = ((i % 64 + i / 64) / 4) & 1 ? (uint8_t)Shade(YELLOW, 0.3) : (uint8_t)Shade(GRAY, 0.95);
  art->flats.push_back(lift);
  sa_flat_t pad;
  pad.name = "TELEPAD";
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      int r = (int)std::hypot(x - 31.5, y - 31.5);
      pad.pixels.push_back((uint8_t)(r % 8 < 4 ? Shade(RED, 0.1 + r / 64.0) : Shade(PURPLE, 0.6)));
    }
  art->flats.push_back(pad);
  for (int f = 1; f <= 3; f++)
    art->flats.push_back(Slime(f));
  // The flat that marks sky; the engine draws the sky texture instead.
  art->flats.push_back(Flat("F_SKY1", LIGHTBLUE, 0.3, 0.1, 0, 58));
  // What a missing flat name is drawn with.
  sa_flat_t missing;
  missing.name = "-N0_TEX-";
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      missing.pixels.push_back((uint8_t)(((x / 8) ^ (y / 8)) & 1 ? Shade(PURPLE, 0.0) : Shade(GRAY, 1.0)));
  art->flats.push_back(missing);
}

// ---------------------------------------------------------------------------
// 5. Switches and animations
// ---------------------------------------------------------------------------

static void MakeSwitchesAndAnims(sa_art_t *art)
{
  art->switches.push_back({"SW1METAL", "SW2METAL", 1});
  art->switches.push_back({"SW1EXIT", "SW2EXIT", 1});
  art->anims.push_back({false, "SLIME1", "SLIME3", 8});
  art->anims.push_back({true, "WFALL1", "WFALL3", 8});
}

void SA_MakeArt(sa_art_t *art)
{
  *art = sa_art_t();
  MakeWalls(art);
  MakeFlats(art);
  MakeSwitchesAndAnims(art);
}

// ---------------------------------------------------------------------------
// 6. Lumps
// ---------------------------------------------------------------------------

// Columns of posts: a run of opaque pixels is one post, at most 128 long. A
// post's row is its topdelta while rows fit in a byte; lower down, topdelta
// counts from the previous post's row, with empty posts as stepping stones.
std::vector<uint8_t> SA_PictureLump(const sa_picture_t &pic)
{
  std::vector<uint8_t> out;
  WW_PutLE16(&out, (uint16_t)pic.width);
  WW_PutLE16(&out, (uint16_t)pic.height);
  WW_PutLE16(&out, (uint16_t)pic.leftoffset);
  WW_PutLE16(&out, (uint16_t)pic.topoffset);
  size_t dir = out.size();
  out.resize(dir + 4 * (size_t)pic.width);
  auto post = [&](int delta, int len, const int16_t *px, int stride) {
    out.push_back((uint8_t)delta);
    out.push_back((uint8_t)len);
    out.push_back(0);
    for (int i = 0; i < len; i++) {
      assert(px[i * stride] >= 0 && px[i * stride] != SA_UNUSED_COLOR);
      out.push_back((uint8_t)px[i * stride]);
    }
    out.push_back(0);
  };
  for (int x = 0; x < pic.width; x++) {
    uint32_t at = (uint32_t)out.size();
    for (int i = 0; i < 4; i++)
      out[dir + 4 * x + i] = (uint8_t)(at >> (8 * i));
    int top = -1;
    int y = 0;
    while (y < pic.height) {
      const int16_t *col = &pic.pixels[x];
      if (col[y * pic.width] < 0) {
        y++;
        continue;
      }
      int start = y;
      while (y < pic.height && col[y * pic.width] >= 0 && y - start < 128)
        y++;
      int delta;
      if (start > top && start <= 254) {
        delta = start;
      } else {
        if (top < 254) {
          post(254, 0, nullptr, 0);
          top = 254;
        }
        while (start - top > 254) {
          post(254, 0, nullptr, 0);
          top += 254;
        }
        delta = start - top;
      }
      post(delta, y - start, &col[start * pic.width], pic.width);
      top = start;
    }
    out.push_back(0xFF);
  }
  return out;
}

std::vector<uint8_t> SA_PnamesLump(const sa_art_t *art)
{
  std::vector<uint8_t> out;
  WW_PutLE32(&out, (uint32_t)art->patches.size());
  for (const sa_named_picture_t &p : art->patches)
    WW_PutName(&out, p.name);
  return out;
}

std::vector<uint8_t> SA_Texture1Lump(const sa_art_t *art)
{
  std::vector<uint8_t> head, body;
  size_t n = art->textures.size();
  WW_PutLE32(&head, (uint32_t)n);
  size_t base = 4 + 4 * n;
  for (const sa_texture_t &t : art->textures) {
    WW_PutLE32(&head, (uint32_t)(base + body.size()));
    WW_PutName(&body, t.name);
    WW_PutLE32(&body, 0);  // masked
    WW_PutLE16(&body, (uint16_t)t.width);
    WW_PutLE16(&body, (uint16_t)t.height);
    WW_PutLE32(&body, 0);  // column directory
    WW_PutLE16(&body, (uint16_t)t.patches.size());
    for (const sa_texpatch_t &tp : t.patches) {
      int index = -1;
      for (size_t i = 0; i < art->patches.size(); i++)
        if (art->patches[i].name == tp.patch)
          index = (int)i;
      assert(index >= 0);
      WW_PutLE16(&body, (uint16_t)(int16_t)tp.x);
      WW_PutLE16(&body, (uint16_t)(int16_t)tp.y);
      WW_PutLE16(&body, (uint16_t)index);
      WW_PutLE16(&body, 0);
      WW_PutLE16(&body, 0);
    }
  }
  head.insert(head.end(), body.begin(), body.end());
  return head;
}

std::vector<uint8_t> SA_SwitchesLump(const sa_art_t *art)
{
  std::vector<uint8_t> out;
  for (const sa_switch_t &s : art->switches) {
    WW_PutName(&out, s.off, 9);
    WW_PutName(&out, s.on, 9);
    WW_PutLE16(&out, (uint16_t)s.episode);
  }
  out.insert(out.end(), 20, 0);
  return out;
}

std::vector<uint8_t> SA_AnimatedLump(const sa_art_t *art)
{
  std::vector<uint8_t> out;
  for (const sa_anim_t &a : art->anims) {
    WW_PutU8(&out, a.istexture ? 1 : 0);
    WW_PutName(&out, a.last, 9);
    WW_PutName(&out, a.first, 9);
    WW_PutLE32(&out, (uint32_t)a.speed);
  }
  WW_PutU8(&out, 0xFF);
  out.insert(out.end(), 22, 0);
  return out;
}
