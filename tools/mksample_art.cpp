// Sample art: computed pictures, flats, switches and animations.
//
// Sections:
//   1. Palette ramps
//   2. Noise and drawing helpers
//   3. Wall pictures and textures
//   4. Flats
//   5. Switches and animations
//   6. Composite textures
//   7. Shapes and text
//   8. Screen pictures
//   9. Lumps
// The drawing helpers the sprites share are in mksample_draw.h, the sprites
// in mksample_sprites.cpp.

#include "mksample_art.h"

#include "mksample_draw.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "palettegen.h"
#include "wadwriter.h"

// ---------------------------------------------------------------------------
// 1. Palette ramps
// ---------------------------------------------------------------------------
//
// The art is drawn in the reference palette (palettegen.h): sixteen ramps of
// sixteen shades from full colour to an eighth of it. Index 0 is black where
// the gray ramp would start, and 255 (the last cyan) is the picture cache's
// missing-pixel mark, so neither is ever drawn. The ramps and Shade are in
// mksample_draw.h.

// ---------------------------------------------------------------------------
// 2. Noise and drawing helpers
// ---------------------------------------------------------------------------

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
  for (int f = 1; f <= 4; f++)
    AddWall(art, "WFALL" + std::to_string(f), "PWFALL" + std::to_string(f), Waterfall(f));
  // The level sky textures of the second game's map ranges, and of the
  // first game's episodes (the fourth has its own).
  AddWall(art, "SKY1", "PSKY1", Sky(LIGHTBLUE, DARKGREEN, 21));
  AddWall(art, "SKY2", "PSKY2", Sky(ORANGE, BROWN, 22));
  AddWall(art, "SKY3", "PSKY3", Sky(RED, PURPLE, 23));
  AddWall(art, "SKY4", "PSKY4", Sky(GOLD, BRICK, 24));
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
  f.name = "NUKAGE" + std::to_string(frame);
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
  // The cycle keeps the standard name, so that the engine's default list
  // animates it in a file without its own.
  for (int f = 1; f <= 3; f++)
    art->flats.push_back(Slime(f));
  // The flat that marks sky; the engine draws the sky texture instead.
  art->flats.push_back(Flat("F_SKY1", LIGHTBLUE, 0.3, 0.1, 0, 58));
  // The screens' backgrounds: the full-screen menus, the credits page and
  // the first episode's credits page.
  art->flats.push_back(Flat("FLOOR4_6", BROWN, 0.25, 0.25, 16, 59));
  art->flats.push_back(Flat("MFLR8_4", GRAY, 0.2, 0.3, 0, 60));
  art->flats.push_back(Flat("CEIL5_1", BLUE, 0.2, 0.2, 32, 61));
  // The finale's backgrounds: the four episodes' and the second game's six
  // texts'.
  art->flats.push_back(Flat("FLOOR4_8", BROWN, 0.3, 0.2, 32, 62));
  art->flats.push_back(Flat("SFLR6_1", GRAY, 0.25, 0.3, 16, 63));
  art->flats.push_back(Flat("MFLR8_3", RED, 0.2, 0.3, 0, 64));
  art->flats.push_back(Flat("SLIME16", DARKGREEN, 0.2, 0.4, 0, 65));
  art->flats.push_back(Flat("RROCK14", BROWN, 0.2, 0.4, 0, 66));
  art->flats.push_back(Flat("RROCK13", TAN, 0.2, 0.4, 0, 67));
  art->flats.push_back(Flat("RROCK07", ORANGE, 0.2, 0.4, 0, 68));
  art->flats.push_back(Flat("RROCK17", PURPLE, 0.2, 0.4, 0, 69));
  art->flats.push_back(Flat("RROCK19", GRAY, 0.2, 0.4, 0, 70));
  // The view border's fill: the second game's, and the first game's.
  art->flats.push_back(Flat("GRNROCK", DARKGREEN, 0.35, 0.3, 0, 71));
  art->flats.push_back(Flat("FLOOR7_2", BROWN, 0.4, 0.25, 16, 72));
}

// ---------------------------------------------------------------------------
// 5. Switches and animations
// ---------------------------------------------------------------------------

static void MakeSwitchesAndAnims(sa_art_t *art)
{
  art->switches.push_back({"SW1METAL", "SW2METAL", 1});
  art->switches.push_back({"SW1EXIT", "SW2EXIT", 1});
  art->anims.push_back({false, "NUKAGE1", "NUKAGE3", 8});
  art->anims.push_back({true, "WFALL1", "WFALL4", 8});
}

// ---------------------------------------------------------------------------
// 6. Composite textures
// ---------------------------------------------------------------------------
//
// Walls made of several patches, as the picture cache must compose them:
// side by side, one set into others and cut at the texture's foot, patches
// with negative origins overlapping, and a masked picture over a solid one.

static void MakeComposites(sa_art_t *art)
{
  art->textures.push_back({"STONEWID", 128, 128, {{"PSTONE1", 0, 0}, {"PSTONE2", 64, 0}}});
  art->textures.push_back({"STONEDR", 128, 128, {{"PSTONE1", 0, 0}, {"PSTONE1", 64, 0}, {"PDOOR1", 32, 16}}});
  art->textures.push_back({"METALSUP", 64, 128, {{"PMETAL1", 0, 0}, {"PSUPPRT1", -8, -16}, {"PSUPPRT1", 40, 8}}});
  art->textures.push_back({"BRICKBAR", 64, 128, {{"PBRICK1", 0, 0}, {"PMIDBARS", 0, 0}}});
}

// ---------------------------------------------------------------------------
// 7. Shapes and text
// ---------------------------------------------------------------------------

// A 5x7 font of our own for the codes 33..96 and 123..127: seven rows top
// to bottom, each a base-32 digit whose five bits are the pixels, the high
// bit leftmost.
static const char *const kGlyphs[] = {
  "4444404", "AA00000", "AAVAVAA", "4FKE5U4", "PP248JJ", "CIK8LID", "4400000", "2488842",
  "8422248", "0LEVEL0", "044V440", "0000C48", "000V000", "00000CC", "11248GG", "EHJLPHE",
  "4C4444E", "EH1248V", "U11E11U", "26AIV22", "VGU11HE", "68GUHHE", "V124888", "EHHEHHE",
  "EHHF12C", "0CC0CC0", "0CC0C48", "248G842", "00V0V00", "8421248", "EH12404", "EHNLNGE",
  "EHHVHHH", "UHHUHHU", "EHGGGHE", "SIHHHIS", "VGGUGGV", "VGGUGGG", "EHGNHHF", "HHHVHHH",
  "E44444E", "72222IC", "HIKOKIH", "GGGGGGV", "HRLLHHH", "HHPLJHH", "EHHHHHE", "UHHUGGG",
  "EHHHLID", "UHHUKIH", "FGGE11U", "V444444", "HHHHHHE", "HHHHHA4", "HHHLLLA", "HHA4AHH",
  "HHA4444", "V1248GV", "E88888E", "GG84211", "E22222E", "4AH0000", "000000V", "8400000",
  "3448443", "4444444", "O44244O", "008L200", "VHHHHHV",
};

static bool GlyphPixel(int code, int x, int y)
{
  int i = code >= 33 && code <= 96 ? code - 33 : code >= 123 && code <= 127 ? 64 + code - 123 : -1;
  if (i < 0)
    return false;
  char c = kGlyphs[i][y];
  int row = c <= '9' ? c - '0' : c - 'A' + 10;
  return (row >> (4 - x)) & 1;
}

// Text at `scale` pixels a font pixel, shaded down the ramp from top to
// bottom, with a dark shadow one font pixel down and right. A character
// outside the font is a gap of four font pixels.
static sa_picture_t TextPicture(const std::string &text, int scale, int ramp)
{
  int w = 0;
  for (char ch : text)
    w += (ch == ' ' ? 4 : 6) * scale;
  sa_picture_t p = Blank(std::max(w, 1), 8 * scale);
  for (int pass = 0; pass < 2; pass++) {
    int at = 0;
    for (char ch : text) {
      int code = (unsigned char)ch;
      for (int y = 0; y < 7 * scale; y++)
        for (int x = 0; x < 5 * scale; x++)
          if (GlyphPixel(code, x / scale, y / scale)) {
            if (pass == 0)
              Put(&p, at + x + scale, y + scale, Shade(GRAY, 0.95));
            else
              Put(&p, at + x, y, Shade(ramp, 0.05 + 0.5 * y / (7.0 * scale)));
          }
      at += code == ' ' ? 4 * scale : 6 * scale;
    }
  }
  return p;
}

// A full screen: smooth noise in a ramp with a title and a line below it.
static sa_picture_t Backdrop(int ramp, const std::string &title, const std::string &line, int seed)
{
  sa_picture_t p = Blank(320, 200);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++)
      Put(&p, x, y, Shade(ramp, 0.45 + 0.4 * SmoothNoise(x, y, 32, 320, 224, seed) + 0.05 * Noise(x, y, seed)));
  auto stamp = [&](const sa_picture_t &t, int y) {
    for (int ty = 0; ty < t.height; ty++)
      for (int tx = 0; tx < t.width; tx++)
        if (t.pixels[(size_t)ty * t.width + tx] >= 0)
          Put(&p, 160 - t.width / 2 + tx, y + ty, t.pixels[(size_t)ty * t.width + tx]);
  };
  stamp(TextPicture(title, 3, YELLOW), 40);
  stamp(TextPicture(line, 1, LIGHTGRAY), 120);
  return p;
}

// ---------------------------------------------------------------------------
// 8. Screen pictures
// ---------------------------------------------------------------------------

static void AddGraphic(sa_art_t *art, const std::string &name, sa_picture_t pic, int left = 0, int top = 0)
{
  pic.leftoffset = left;
  pic.topoffset = top;
  art->graphics.push_back({name, pic});
}

static std::string Num(const char *format, int n)
{
  char s[16];
  snprintf(s, sizeof(s), format, n);
  return s;
}

// The status bar's face: an oval with eyes looking left, ahead or right,
// a mouth by mood, and blood by the pain level 0..4.
enum { FACE_CALM, FACE_OUCH, FACE_EVIL, FACE_KILL, FACE_GOD, FACE_DEAD };
static sa_picture_t Face(int pain, int look, int mood)
{
  sa_picture_t p = Blank(24, 29);
  Disc(&p, 12, 14.5, 10.5, 13.5, SKIN, 0.2, 0.6);
  FillRect(&p, 3, 1, 21, 6, Shade(BROWN, 0.6));  // hair
  int ex = look == 0 ? -2 : look == 2 ? 2 : 0;
  int eye = mood == FACE_GOD ? Shade(YELLOW, 0.0) : mood == FACE_DEAD ? Shade(GRAY, 0.9) : Shade(LIGHTBLUE, 0.5);
  FillRect(&p, 6 + ex, 10, 10 + ex, 13, Shade(LIGHTGRAY, 0.0));
  FillRect(&p, 14 + ex, 10, 18 + ex, 13, Shade(LIGHTGRAY, 0.0));
  FillRect(&p, 7 + ex + (look == 2), 11, 9 + ex + (look == 2), 13, eye);
  FillRect(&p, 15 + ex + (look == 2), 11, 17 + ex + (look == 2), 13, eye);
  int mouth = Shade(RED, 0.5);
  switch (mood) {
  case FACE_OUCH: FillRect(&p, 9, 19, 15, 25, mouth); break;
  case FACE_EVIL: Line(&p, 7, 20, 12, 23, 1, mouth), Line(&p, 12, 23, 17, 20, 1, mouth); break;
  case FACE_KILL: FillRect(&p, 8, 20, 16, 23, mouth), FillRect(&p, 9, 20, 15, 21, Shade(LIGHTGRAY, 0.0)); break;
  case FACE_DEAD: Line(&p, 8, 22, 16, 22, 1, Shade(GRAY, 0.9)); break;
  default: Line(&p, 9, 21, 15, 21, 1, mouth); break;
  }
  for (int i = 0; i < pain * 6; i++)
    Put(&p, 3 + (int)(Hash(i, pain, 7) % 18), 6 + (int)(Hash(i, pain, 8) % 20), Shade(RED, 0.3));
  return p;
}

// Key k of the status bar: blue, yellow, red cards (0..2), then the skulls
// (3..5), then card and skull of a colour together (6..8).
static sa_picture_t KeyPicture(int k)
{
  static const int keyramps[3] = {BLUE, YELLOW, RED};
  sa_picture_t key = Blank(7, 7);
  int ramp = keyramps[k % 3];
  if (k < 3) {
    FillRect(&key, 1, 0, 6, 7, Shade(ramp, 0.2));
  } else if (k < 6) {
    Disc(&key, 3.5, 3.5, 3.5, 3.5, ramp, 0.1, 0.5);
  } else {
    FillRect(&key, 0, 0, 3, 7, Shade(ramp, 0.2));
    Disc(&key, 5, 3.5, 2, 3.5, ramp, 0.1, 0.5);
  }
  Put(&key, 2, 2, Shade(GRAY, 0.95));
  Put(&key, 4, 2, Shade(GRAY, 0.95));
  return key;
}

static void MakeStatusBar(sa_art_t *art)
{
  sa_picture_t bar = Panels(320, 32, GRAY, 0.55, 61);
  for (int x : {48, 104, 236, 268})
    FillRect(&bar, x, 2, x + 1, 30, Shade(GRAY, 0.9));
  AddGraphic(art, "STBAR", bar);
  sa_picture_t arms = Panels(40, 32, GRAY, 0.45, 62);
  for (int i = 0; i < 6; i++) {
    sa_picture_t d = TextPicture(std::string(1, (char)('2' + i)), 1, GRAY);
    for (int y = 0; y < d.height; y++)
      for (int x = 0; x < d.width; x++)
        if (d.pixels[(size_t)y * d.width + x] >= 0)
          Put(&arms, 4 + 12 * (i % 3) + x, 4 + 10 * (i / 3) + y, d.pixels[(size_t)y * d.width + x]);
  }
  AddGraphic(art, "STARMS", arms);

  for (int d = 0; d <= 9; d++) {
    std::string digit(1, (char)('0' + d));
    AddGraphic(art, "STTNUM" + digit, TextPicture(digit, 2, RED));
    AddGraphic(art, "STYSNUM" + digit, TextPicture(digit, 1, YELLOW));
    AddGraphic(art, "STGNUM" + digit, TextPicture(digit, 1, GRAY));
    AddGraphic(art, "WINUM" + digit, TextPicture(digit, 2, RED));
  }
  AddGraphic(art, "STTPRCNT", TextPicture("%", 2, RED));
  AddGraphic(art, "STTMINUS", TextPicture("-", 2, RED));

  // The six classic keys; the pairs of card and skull are the engine's own.
  for (int k = 0; k < 6; k++)
    AddGraphic(art, "STKEYS" + std::to_string(k), KeyPicture(k));

  // Face backgrounds by player colour.
  const int playerramps[4] = {GREEN, GRAY, BROWN, RED};
  for (int i = 0; i < 4; i++) {
    sa_picture_t bg = Blank(24, 29);
    FillRect(&bg, 0, 0, 24, 29, Shade(playerramps[i], 0.5));
    AddGraphic(art, "STFB" + std::to_string(i), bg);
    AddGraphic(art, "STPB" + std::to_string(i), bg);
  }
  for (int pain = 0; pain < 5; pain++) {
    for (int look = 0; look < 3; look++)
      AddGraphic(art, Num("STFST%d", pain) + std::to_string(look), Face(pain, look, FACE_CALM));
    AddGraphic(art, Num("STFTR%d0", pain), Face(pain, 2, FACE_OUCH));
    AddGraphic(art, Num("STFTL%d0", pain), Face(pain, 0, FACE_OUCH));
    AddGraphic(art, Num("STFOUCH%d", pain), Face(pain, 1, FACE_OUCH));
    AddGraphic(art, Num("STFEVL%d", pain), Face(pain, 1, FACE_EVIL));
    AddGraphic(art, Num("STFKILL%d", pain), Face(pain, 1, FACE_KILL));
  }
  AddGraphic(art, "STFGOD0", Face(0, 1, FACE_GOD));
  AddGraphic(art, "STFDEAD0", Face(4, 1, FACE_DEAD));

  // The bevel around a view smaller than the screen: edges 8 pixels thick,
  // lit from the top left, and the corners where they meet.
  auto bevel = [](int w, int h, bool light) {
    sa_picture_t p = Blank(w, h);
    FillRect(&p, 0, 0, w, h, Shade(GRAY, light ? 0.35 : 0.8));
    return p;
  };
  AddGraphic(art, "brdr_t", bevel(8, 8, false));
  AddGraphic(art, "brdr_b", bevel(8, 8, true));
  AddGraphic(art, "brdr_l", bevel(8, 8, false));
  AddGraphic(art, "brdr_r", bevel(8, 8, true));
  AddGraphic(art, "brdr_tl", bevel(8, 8, false));
  sa_picture_t tr = bevel(8, 8, false), bl = bevel(8, 8, false);
  for (int i = 0; i < 8; i++) {
    FillRect(&tr, 8 - i, i, 8, i + 1, Shade(GRAY, 0.35));
    FillRect(&bl, i, 8 - i, i + 1, 8, Shade(GRAY, 0.35));
  }
  AddGraphic(art, "brdr_tr", tr);
  AddGraphic(art, "brdr_bl", bl);
  AddGraphic(art, "brdr_br", bevel(8, 8, true));
}

static void MakeFonts(sa_art_t *art)
{
  // The small font in the red ramp (the colour ranges recolour it).
  for (int c = 33; c <= 96; c++)
    AddGraphic(art, Num("STCFN%.3d", c), TextPicture(std::string(1, (char)c), 1, RED));
}

static void MakeMenuPictures(sa_art_t *art)
{
  const char *const titles[][2] = {
    {"M_VORN", "VORN"}, {"M_NGAME", "NEW GAME"}, {"M_OPTION", "OPTIONS"}, {"M_LOADG", "LOAD GAME"},
    {"M_SAVEG", "SAVE GAME"}, {"M_RDTHIS", "READ THIS!"}, {"M_QUITG", "QUIT GAME"}, {"M_NEWG", "NEW GAME"},
    {"M_SKILL", "CHOOSE SKILL LEVEL:"}, {"M_EPISOD", "WHICH EPISODE?"}, {"M_EPI1", "FIRST STEPS"},
    {"M_EPI2", "DEEPER DOWN"}, {"M_EPI3", "THE PIT"}, {"M_EPI4", "LAST LIGHT"}, {"M_JKILL", "TOO YOUNG TO DIE"},
    {"M_ROUGH", "NOT TOO ROUGH"}, {"M_HURT", "HURT ME PLENTY"}, {"M_ULTRA", "ULTRA-VIOLENCE"},
    {"M_NMARE", "NIGHTMARE!"}, {"M_OPTTTL", "OPTIONS"}, {"M_ENDGAM", "END GAME"}, {"M_MESSG", "MESSAGES:"},
    {"M_MSGON", "ON"}, {"M_MSGOFF", "OFF"}, {"M_SCRNSZ", "SCREEN SIZE"}, {"M_MSENS", "MOUSE SENSITIVITY"},
    {"M_SVOL", "SOUND VOLUME"}, {"M_SFXVOL", "SFX VOLUME"}, {"M_MUSVOL", "MUSIC VOLUME"}, {"M_SETUP", "SETUP"},
    {"M_KEYBND", "KEY BINDINGS"}, {"M_WEAP", "WEAPONS"}, {"M_STAT", "STATUS BAR / HUD"}, {"M_AUTO", "AUTOMAP"},
    {"M_ENEM", "ENEMIES"}, {"M_MESS", "MESSAGES"}, {"M_CHAT", "CHAT STRINGS"}, {"M_GENERL", "GENERAL"},
    {"M_COMPAT", "COMPATIBILITY"}, {"M_HORSEN", "HORIZONTAL"}, {"M_VERSEN", "VERTICAL"}, {"M_LOKSEN", "MOUSE LOOK"},
    {"M_ACCEL", "ACCELERATION"}, {"M_HEALTH", "HEALTH"},
    {"M_ARMOUR", "ARMOR"}, {"M_AMMO", "AMMO"}, {"M_KEY", "KEYS"}, {"M_POWER", "POWER"}, {"M_SHADOW", "SHADOW"},
    {"M_NORMAL", "NORMAL"}, {"M_MARK", "MARK"}, {"M_PAUSE", "PAUSE"},
  };
  for (const auto &t : titles)
    AddGraphic(art, t[0], TextPicture(t[1], 2, RED));

  // The cursor skull's two frames.
  for (int f = 0; f < 2; f++) {
    sa_picture_t skull = Blank(20, 19);
    Disc(&skull, 10, 8, 9, 8, LIGHTGRAY, 0.0, 0.5);
    FillRect(&skull, 6, 12, 14, 19, Shade(LIGHTGRAY, 0.3));
    FillRect(&skull, 5, 6, 9, 10, f ? Shade(RED, 0.0) : Shade(GRAY, 0.9));
    FillRect(&skull, 11, 6, 15, 10, f ? Shade(RED, 0.0) : Shade(GRAY, 0.9));
    AddGraphic(art, "M_SKULL" + std::to_string(f + 1), skull);
  }
  // The slider: left end, a middle piece, right end, knob; the save slot's
  // border pieces; an arrow and the cells beside entries.
  sa_picture_t piece = Blank(8, 13);
  FillRect(&piece, 0, 2, 8, 11, Shade(GRAY, 0.6));
  FillRect(&piece, 0, 3, 8, 10, Shade(RED, 0.6));
  sa_picture_t left = piece, right = piece;
  FillRect(&left, 0, 0, 2, 13, Shade(GRAY, 0.4));
  FillRect(&right, 6, 0, 8, 13, Shade(GRAY, 0.4));
  sa_picture_t knob = Blank(6, 13);
  FillRect(&knob, 0, 0, 6, 13, Shade(YELLOW, 0.2));
  AddGraphic(art, "M_THERML", left);
  AddGraphic(art, "M_THERMM", piece);
  AddGraphic(art, "M_THERMR", right);
  AddGraphic(art, "M_THERMO", knob);
  sa_picture_t slot = Blank(8, 13);
  FillRect(&slot, 0, 0, 8, 13, Shade(BROWN, 0.7));
  FillRect(&slot, 0, 1, 8, 12, Shade(BROWN, 0.4));
  AddGraphic(art, "M_LSLEFT", slot);
  AddGraphic(art, "M_LSCNTR", slot);
  AddGraphic(art, "M_LSRGHT", slot);
  sa_picture_t arrow = Blank(8, 9);
  for (int y = 0; y < 9; y++)
    FillRect(&arrow, 0, y, 8 - 2 * std::abs(y - 4), y + 1, Shade(YELLOW, 0.1));
  AddGraphic(art, "M_ARROW", arrow);
  for (int b = 0; b < 2; b++) {
    sa_picture_t cell = Blank(8, 8);
    FillRect(&cell, 0, 0, 8, 8, Shade(GRAY, b ? 0.1 : 0.7));
    AddGraphic(art, "M_CELL" + std::to_string(b + 1), cell);
  }
}

// The automap's mark digits: small, each cut to its own width, so that a
// label's digits stand at different steps.
static void MakeAutomapDigits(sa_art_t *art)
{
  for (int d = 0; d <= 9; d++) {
    sa_picture_t p = TextPicture(std::string(1, (char)('0' + d)), 1, YELLOW);
    int x0 = p.width, x1 = -1;
    for (int y = 0; y < p.height; y++)
      for (int x = 0; x < p.width; x++)
        if (p.pixels[(size_t)y * p.width + x] >= 0)
          x0 = std::min(x0, x), x1 = std::max(x1, x);
    sa_picture_t cut = Blank(x1 - x0 + 1, p.height);
    for (int y = 0; y < p.height; y++)
      for (int x = x0; x <= x1; x++)
        cut.pixels[(size_t)y * cut.width + (x - x0)] = p.pixels[(size_t)y * p.width + x];
    AddGraphic(art, "AMMNUM" + std::to_string(d), cut);
  }
}

static void MakeIntermission(sa_art_t *art)
{
  const char *const words[][2] = {
    {"WIOSTK", "KILLS"}, {"WIOSTI", "ITEMS"}, {"WIOSTS", "SCRT"}, {"WISCRT2", "SECRET"}, {"WITIME", "TIME"},
    {"WIPAR", "PAR"}, {"WISUCKS", "SUCKS"}, {"WIF", "FINISHED"}, {"WIENTER", "ENTERING"},
    {"WIKILRS", "KILLERS"}, {"WIVCTMS", "VICTIMS"}, {"WIFRGS", "FRAGS"}, {"WIMSTT", "TOTAL"},
    {"WIMINUS", "-"}, {"WIPCNT", "%"}, {"WICOLON", ":"},
  };
  for (const auto &w : words)
    AddGraphic(art, w[0], TextPicture(w[1], 2, RED));
  // The level names of the second game's maps, by map number - 1.
  for (int m = 0; m < 32; m++)
    AddGraphic(art, Num("CWILV%2.2d", m), TextPicture(Num("LEVEL %d", m + 1), 2, RED));
  // "You are here", pointing left and right, and the splat of a level done.
  for (int d = 0; d < 2; d++) {
    sa_picture_t here = Blank(16, 12);
    for (int x = 0; x < 16; x++) {
      int h = d ? 15 - x : x;
      FillRect(&here, x, 6 - h * 6 / 15, x + 1, 6 + h * 6 / 15 + 1, Shade(RED, 0.1));
    }
    AddGraphic(art, "WIURH" + std::to_string(d), here, d ? 16 : 0, 6);
  }
  sa_picture_t splat = Blank(12, 12);
  Disc(&splat, 6, 6, 6, 5, RED, 0.2, 0.5);
  AddGraphic(art, "WISPLAT", splat, 6, 6);
  for (int e = 0; e < 3; e++)
    AddGraphic(art, Num("WIMAP%d", e), Backdrop(e == 0 ? DARKGREEN : e == 1 ? BROWN : RED, "", "", 70 + e));

  // Only the episode kind has the first game's level names and the
  // animations of its three episode maps: a flickering light per animation,
  // brighter frame by frame (the second episode's lone frames are lit doors).
  for (int e = 0; e < 3; e++)
    for (int m = 0; m < 9; m++) {
      sa_picture_t name = TextPicture("E" + std::to_string(e + 1) + "M" + std::to_string(m + 1), 2, RED);
      art->episode_graphics.push_back({Num("WILV%d", e) + std::to_string(m), name});
    }
  static const int counts[3] = {10, 8, 6};
  static const int ramps[3] = {YELLOW, ORANGE, CYAN};
  for (int e = 0; e < 3; e++)
    for (int a = 0; a < counts[e]; a++) {
      int frames = e == 1 && a < 7 ? 1 : 3;
      for (int f = 0; f < frames; f++) {
        sa_picture_t light = Blank(16, 16);
        FillRect(&light, 0, 0, 16, 16, Shade(GRAY, 0.9));
        Disc(&light, 8, 8, 3 + 2 * f, 3 + 2 * f, ramps[e], 0.0, 0.6);
        char name[40];
        snprintf(name, sizeof(name), "WIA%d%.2d%.2d", e, a, f);
        art->episode_graphics.push_back({name, light});
      }
    }
}

static void MakeFullScreens(sa_art_t *art)
{
  AddGraphic(art, "TITLEPIC", Backdrop(RED, "VORN", "A SAMPLE FOR OSTREL", 80));
  AddGraphic(art, "INTERPIC", Backdrop(GRAY, "", "", 81));
  AddGraphic(art, "CREDIT", Backdrop(BLUE, "CREDITS", "ALL ART IS COMPUTED", 82));
  AddGraphic(art, "HELP", Backdrop(GRAY, "HELP", "MOVE, FIRE, USE", 83));
  AddGraphic(art, "HELP1", Backdrop(GRAY, "HELP", "MOVE, FIRE, USE", 83));
  AddGraphic(art, "HELP2", Backdrop(GRAY, "KEYS", "ARROWS, CTRL, SPACE", 84));
  // The extended help pages.
  AddGraphic(art, "HELP01", Backdrop(DARKGREEN, "HELP 1", "MENUS: ESCAPE, ARROWS, ENTER", 90));
  AddGraphic(art, "HELP02", Backdrop(DARKGREEN, "HELP 2", "SAVE F2, LOAD F3, QUIT F10", 91));
  AddGraphic(art, "BOSSBACK", Backdrop(BROWN, "", "", 85));
  AddGraphic(art, "ENDPIC", Backdrop(PURPLE, "THE END", "", 86));
  AddGraphic(art, "VICTORY2", Backdrop(GOLD, "VICTORY", "", 87));
  AddGraphic(art, "PFUB1", Backdrop(TAN, "", "", 88));
  AddGraphic(art, "PFUB2", Backdrop(TAN, "", "", 89));
  for (int e = 0; e <= 6; e++)
    AddGraphic(art, Num("END%d", e), TextPicture(Num("THE END %d", e), 3, YELLOW));
}

// The engine's own pictures, which it draws and main data files do not carry:
// the engine's resource file supplies them, and the sample carries copies of
// them (which its bare twins leave out). Each has the size its screen expects.

static void AddEngineGraphic(sa_art_t *art, const std::string &name, const sa_picture_t &pic)
{
  art->engine_graphics.push_back({name, pic});
}

static void MakeEngineFonts(sa_art_t *art)
{
  // The bar glyphs of the small font, in its red ramp, and the digit font of
  // the alternative HUD in gold, its digits as high as the status bar's
  // small ones.
  for (int c = 123; c <= 127; c++)
    AddEngineGraphic(art, Num("STBR%.3d", c), TextPicture(std::string(1, (char)c), 1, RED));
  for (int d = 0; d <= 9; d++)
    AddEngineGraphic(art, Num("DIG%.1d", d), TextPicture(std::to_string(d), 1, GOLD));
  for (char c = 'A'; c <= 'Z'; c++)
    AddEngineGraphic(art, std::string("DIG") + c, TextPicture(std::string(1, c), 1, GOLD));
  for (int c : {45, 47, 58, 91, 93})
    AddEngineGraphic(art, "DIG" + std::to_string(c), TextPicture(std::string(1, (char)c), 1, GOLD));
}

static void MakeSetupPictures(sa_art_t *art)
{
  // The reset question's panel: its text stands 8 pixels in from the corner.
  sa_picture_t box = Blank(196, 24);
  FillRect(&box, 0, 0, 196, 24, Shade(GRAY, 0.4));
  FillRect(&box, 2, 2, 194, 22, Shade(GRAY, 0.9));
  AddEngineGraphic(art, "M_VBOX", box);
  // The reset button, in the 19 pixels right of its column at 301.
  for (int b = 0; b < 2; b++) {
    sa_picture_t button = Blank(16, 9);
    FillRect(&button, 0, 0, 16, 9, Shade(b ? GREEN : RED, 0.3));
    AddEngineGraphic(art, "M_BUTT" + std::to_string(b + 1), button);
  }
  // The palette picker: the 256 colours as 16 rows of 7-pixel chips 8
  // apart inside a 5-pixel frame, and the frame around the chosen chip.
  sa_picture_t colours = Blank(138, 138);
  FillRect(&colours, 0, 0, 138, 138, Shade(GRAY, 0.5));
  FillRect(&colours, 3, 3, 135, 135, Shade(GRAY, 0.95));
  for (int c = 0; c < 256; c++) {
    int x = 5 + 8 * (c % 16), y = 5 + 8 * (c / 16);
    FillRect(&colours, x, y, x + 7, y + 7, c == SA_UNUSED_COLOR ? Shade(GRAY, 0.95) : c);
  }
  AddEngineGraphic(art, "M_COLORS", colours);
  sa_picture_t frame = Blank(9, 9);
  FillRect(&frame, 0, 0, 9, 9, Shade(LIGHTGRAY, 0.0));
  for (int y = 1; y < 8; y++)
    for (int x = 1; x < 8; x++)
      frame.pixels[y * 9 + x] = -1;
  AddEngineGraphic(art, "M_PALSEL", frame);
  // "No colour" over the 6x6 box of a colour setting: a cross.
  sa_picture_t none = Blank(6, 6);
  for (int i = 0; i < 6; i++)
    Put(&none, i, i, Shade(RED, 0.0)), Put(&none, 5 - i, i, Shade(RED, 0.0));
  AddEngineGraphic(art, "M_PALNO", none);
}

static void MakeHudPictures(sa_art_t *art)
{
  // The status bar's pairs of card and skull.
  for (int k = 6; k < 9; k++)
    AddEngineGraphic(art, "STKEYS" + std::to_string(k), KeyPicture(k));
  sa_picture_t med = Blank(12, 10);
  FillRect(&med, 0, 0, 12, 10, Shade(LIGHTGRAY, 0.0));
  FillRect(&med, 5, 1, 7, 9, Shade(RED, 0.1));
  FillRect(&med, 2, 4, 10, 6, Shade(RED, 0.1));
  AddEngineGraphic(art, "HUDMED", med);
  for (int a = 1; a <= 2; a++) {
    sa_picture_t vest = Blank(12, 10);
    FillRect(&vest, 1, 0, 11, 10, Shade(a == 1 ? GREEN : BLUE, 0.3));
    FillRect(&vest, 4, 0, 8, 3, Shade(GRAY, 0.9));
    AddEngineGraphic(art, "HUDARM" + std::to_string(a), vest);
  }
  // Crosshairs: a cross, an angle, a dot. The display centres them by their
  // size, so they carry no offsets.
  sa_picture_t cross = Blank(9, 9);
  FillRect(&cross, 4, 0, 5, 9, Shade(RED, 0.0));
  FillRect(&cross, 0, 4, 9, 5, Shade(RED, 0.0));
  AddEngineGraphic(art, "CROSS1", cross);
  sa_picture_t angle = Blank(9, 9);
  for (int i = 0; i < 5; i++)
    Put(&angle, i, 4 + i, Shade(RED, 0.0)), Put(&angle, 8 - i, 4 + i, Shade(RED, 0.0));
  AddEngineGraphic(art, "CROSS2", angle);
  sa_picture_t dot = Blank(3, 3);
  FillRect(&dot, 0, 0, 3, 3, Shade(RED, 0.0));
  AddEngineGraphic(art, "CROSS3", dot);
  // The message box: nine pieces by row (upper, centre, lower) and column.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      sa_picture_t piece = Blank(8, 8);
      FillRect(&piece, 0, 0, 8, 8, Shade(GRAY, 0.75));
      if (r != 1)
        FillRect(&piece, 0, r == 0 ? 0 : 6, 8, r == 0 ? 2 : 8, Shade(GRAY, 0.4));
      if (c != 1)
        FillRect(&piece, c == 0 ? 0 : 6, 0, c == 0 ? 2 : 8, 8, Shade(GRAY, 0.4));
      AddEngineGraphic(art, std::string("BOX") + "UCL"[r] + "LCR"[c], piece);
    }
}

void SA_MakeEngineArt(sa_art_t *art)
{
  MakeEngineFonts(art);
  MakeSetupPictures(art);
  MakeHudPictures(art);
  // The engine's title on the credits page.
  AddEngineGraphic(art, "TURVEL", TextPicture("OSTREL", 3, RED));
  // What a missing flat name is drawn with.
  sa_flat_t missing;
  missing.name = "-N0_TEX-";
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      missing.pixels.push_back((uint8_t)(((x / 8) ^ (y / 8)) & 1 ? Shade(PURPLE, 0.0) : Shade(GRAY, 1.0)));
  art->engine_flats.push_back(missing);
}

void SA_MakeArt(sa_art_t *art)
{
  *art = sa_art_t();
  MakeWalls(art);
  MakeComposites(art);
  MakeFlats(art);
  MakeSwitchesAndAnims(art);
  MakeFonts(art);
  MakeStatusBar(art);
  MakeMenuPictures(art);
  MakeIntermission(art);
  MakeFullScreens(art);
  MakeAutomapDigits(art);
  SA_MakeSprites(art);
  SA_MakeEngineArt(art);
}

// ---------------------------------------------------------------------------
// 9. Lumps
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

std::vector<uint8_t> SA_SwitchesLump(const std::vector<sa_switch_t> &switches)
{
  std::vector<uint8_t> out;
  for (const sa_switch_t &s : switches) {
    WW_PutName(&out, s.off, 9);
    WW_PutName(&out, s.on, 9);
    WW_PutLE16(&out, (uint16_t)s.episode);
  }
  out.insert(out.end(), 20, 0);
  return out;
}

std::vector<uint8_t> SA_AnimatedLump(const std::vector<sa_anim_t> &anims)
{
  std::vector<uint8_t> out;
  for (const sa_anim_t &a : anims) {
    WW_PutU8(&out, a.istexture ? 1 : 0);
    WW_PutName(&out, a.last, 9);
    WW_PutName(&out, a.first, 9);
    WW_PutLE32(&out, (uint32_t)a.speed);
  }
  WW_PutU8(&out, 0xFF);
  out.insert(out.end(), 22, 0);
  return out;
}
