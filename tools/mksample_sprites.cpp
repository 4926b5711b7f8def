// Sample art: the sprites of the sample main data file, all computed here.
//
// Sections:
//   1. Creatures: the player and the monsters
//   2. Things seen alike from every side: items, decorations, missiles
//   3. The player's weapons
//
// Every frame that the built-in state table names has its pictures, so that
// every weapon, monster, item and effect can be shown (the sample test walks
// the table).
//
// A sprite's pictures are lumps named by the sprite, a frame letter and a
// rotation: 0 for all angles, 1..8 around the thing with 1 facing the
// viewer. Rotations 6..8 are the mirrors of 4..2, so each turning frame has
// the five lumps "A1", "A2A8", "A3A7", "A4A6" and "A5". Living frames of
// creatures turn; dying frames and all other things are seen alike from
// every side. The player is drawn in the green ramp, the one the player
// colour tables recolour.
//
// New pictures go at the end of their table: the lumps of the pictures
// before them, and so the golden pictures the tests draw, stay as they are.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "mksample_draw.h"

// ---------------------------------------------------------------------------
// 1. Creatures: the player and the monsters
// ---------------------------------------------------------------------------

enum { BODY_HUMAN, BODY_DEMON, BODY_BALL, BODY_SKULL };
static const double kPi = 3.14159265358979323846;

struct sa_creature_t {
  const char *name;
  const char *living, *dying;
  int body, ramp, width, height;
};

static const sa_creature_t kCreatures[] = {
  {"PLAY", "ABCDEFG", "HIJKLMNOPQRSTUVW", BODY_HUMAN, GREEN, 34, 56},
  {"POSS", "ABCDEFG", "HIJKLMNOPQRSTU", BODY_HUMAN, TAN, 34, 56},
  {"SPOS", "ABCDEFG", "HIJKLMNOPQRSTU", BODY_HUMAN, LIGHTGRAY, 34, 56},
  {"CPOS", "ABCDEFG", "HIJKLMNOPQRST", BODY_HUMAN, RED, 36, 58},
  {"TROO", "ABCDEFGH", "IJKLMNOPQRSTU", BODY_HUMAN, BROWN, 40, 58},
  {"BOS2", "ABCDEFGH", "IJKLMNO", BODY_HUMAN, TAN, 46, 72},
  {"SARG", "ABCDEFGH", "IJKLMN", BODY_DEMON, PURPLE, 52, 54},
  {"HEAD", "ABCDEF", "GHIJKL", BODY_BALL, RED, 60, 60},
  {"SKUL", "ABCDE", "FGHIJK", BODY_SKULL, LIGHTGRAY, 30, 36},
  // The rest of the cast call.
  {"BOSS", "ABCDEFGH", "IJKLMNO", BODY_HUMAN, RED, 46, 72},
  {"BSPI", "ABCDEFGHI", "JKLMNOP", BODY_DEMON, GRAY, 64, 56},
  {"PAIN", "ABCDEFG", "HIJKLM", BODY_BALL, BROWN, 62, 62},
  {"SKEL", "ABCDEFGHIJK", "LMNOPQ", BODY_HUMAN, LIGHTGRAY, 40, 72},
  {"FATT", "ABCDEFGHIJ", "KLMNOPQRST", BODY_DEMON, TAN, 64, 64},
  {"VILE", "ABCDEFGHIJKLMNOP[\\]", "QRSTUVWXYZ", BODY_HUMAN, YELLOW, 40, 72},
  {"SPID", "ABCDEFGHI", "JKLMNOPQRS", BODY_DEMON, DARKGREEN, 96, 80},
  {"CYBR", "ABCDEFG", "HIJKLMNOP", BODY_HUMAN, BROWN, 60, 100},
  // The second game's secret-level soldier and the helper dog.
  {"SSQV", "ABCDEFGH", "IJKLMNOPQRSTUV", BODY_HUMAN, BLUE, 34, 56},
  {"DOGS", "ABCDEFGH", "IJKLMN", BODY_DEMON, BROWN, 44, 30},
};

// One picture of a creature: frame index f among its living frames (walking
// for the first four, then attacking, the last one pain), seen from angle
// `view` (radians, 0 from the front); or dying step d of n.
static sa_picture_t CreaturePicture(const sa_creature_t &c, int f, int nliving, double view, int d, int n)
{
  const int w = c.width, h = c.height;
  sa_picture_t p = Blank(w, h);
  const bool dying = d >= 0;
  const double s = std::sin(view), front = std::cos(view);
  const bool pain = !dying && f == nliving - 1 && nliving > 4;
  const bool attack = !dying && f >= 4 && !pain;
  const double light = pain ? -0.15 : 0.0;

  if (dying) {
    // Falling and spreading out into a heap.
    double k = (d + 1.0) / n;
    double bh = h * (0.8 - 0.6 * k);
    Disc(&p, w / 2.0, h - bh / 2 - 1, w / 2.0 - 1, bh / 2, c.ramp, 0.3, 0.7);
    for (int i = 0; i < 8 + 4 * d; i++)
      Put(&p, (int)(Hash(i, d, 3) % w), h - 1 - (int)(Hash(i, d, 4) % (int)(bh + 2)), Shade(RED, 0.2 + 0.3 * k));
    return p;
  }

  const double cx = w / 2.0;
  switch (c.body) {
  case BODY_HUMAN: {
    const int phase = f % 4;
    const double stride = (phase == 1 ? 4 : phase == 3 ? -4 : 0) * std::fabs(front);
    const double leg = h * 0.42, top = h - leg;
    Line(&p, cx - 4, top, cx - 4 + stride, h - 2, 5, Shade(c.ramp, 0.55 + light));
    Line(&p, cx + 4, top, cx + 4 - stride, h - 2, 5, Shade(c.ramp, 0.55 + light));
    Disc(&p, cx, top - h * 0.16, w * 0.3, h * 0.22, c.ramp, 0.15 + light, 0.45 + light);
    Disc(&p, cx, h * 0.13, h * 0.1, h * 0.11, SKIN, 0.2, 0.5);
    // Arms: raised to the front when attacking.
    double ay = attack ? top - h * 0.3 : top - h * 0.05;
    Line(&p, cx - w * 0.3, top - h * 0.28, cx - w * 0.3 + 3 * s, ay, 4, Shade(c.ramp, 0.4 + light));
    Line(&p, cx + w * 0.3, top - h * 0.28, cx + w * 0.3 + 3 * s, ay, 4, Shade(c.ramp, 0.4 + light));
    if (attack && f % 2)
      Disc(&p, cx + s * w * 0.3, ay - 3, 4, 4, YELLOW, 0.0, 0.3);  // muzzle flash or fire
    break;
  }
  case BODY_DEMON: {
    const int phase = f % 4;
    for (int i = 0; i < 4; i++) {
      double lx = cx + (i - 1.5) * w * 0.2, off = ((phase + i) % 2 ? 3 : -3) * std::fabs(front);
      Line(&p, lx, h * 0.6, lx + off, h - 2, 5, Shade(c.ramp, 0.5 + light));
    }
    Disc(&p, cx, h * 0.45, w * 0.45, h * 0.3, c.ramp, 0.15 + light, 0.5 + light);
    if (attack)
      FillRect(&p, (int)(cx - 8 + 8 * s), (int)(h * 0.45), (int)(cx + 8 + 8 * s), (int)(h * 0.6), Shade(RED, 0.6));
    break;
  }
  case BODY_BALL:
    Disc(&p, cx, h / 2.0, w / 2.0 - 1, h / 2.0 - 1, c.ramp, 0.1 + light, 0.6 + light);
    if (attack)
      Disc(&p, cx + s * w * 0.25, h * 0.7, 8, 5, GRAY, 0.9, 0.9);  // the mouth open
    break;
  case BODY_SKULL:
    Disc(&p, cx, h * 0.6, w / 2.0 - 2, h * 0.38, c.ramp, 0.0 + light, 0.4 + light);
    for (int i = 0; i < 12; i++)  // flames above
      Line(&p, cx - 10 + 2 * i, h * 0.35, cx - 10 + 2 * i + (Hash(i, f, 5) % 5) - 2.0, 2 + (Hash(i, f, 6) % 8), 1,
           Shade(ORANGE, 0.1 + 0.3 * (i % 3) / 2.0));
    break;
  }
  // The face toward the viewer: eyes slide with the angle and are gone
  // from behind.
  if (front > -0.2) {
    double ex = cx + s * w * 0.22, ey = c.body == BODY_HUMAN ? h * 0.12 : h * 0.4;
    int eye = c.body == BODY_HUMAN ? Shade(GRAY, 0.9) : Shade(YELLOW, 0.0);
    FillRect(&p, (int)(ex - 4), (int)ey, (int)(ex - 2), (int)ey + 2, eye);
    FillRect(&p, (int)(ex + 2), (int)ey, (int)(ex + 4), (int)ey + 2, eye);
  }
  return p;
}

static void AddSprite(sa_art_t *art, const std::string &name, sa_picture_t pic, bool centred)
{
  pic.leftoffset = pic.width / 2;
  pic.topoffset = centred ? pic.height / 2 : pic.height;
  art->sprites.push_back({name, pic});
}

static void MakeCreatures(sa_art_t *art)
{
  for (const sa_creature_t &c : kCreatures) {
    const std::string base = c.name;
    const int nliving = (int)strlen(c.living), ndying = (int)strlen(c.dying);
    for (int f = 0; f < nliving; f++) {
      const char fr = c.living[f];
      // Rotations 1..5; 6..8 mirror 4..2.
      static const char *const rot[5] = {"1", "2%c8", "3%c7", "4%c6", "5"};
      for (int r = 0; r < 5; r++) {
        char suffix[8];
        snprintf(suffix, sizeof(suffix), rot[r], fr);
        AddSprite(art, base + fr + suffix, CreaturePicture(c, f, nliving, r * kPi / 4, -1, 0), false);
      }
    }
    for (int d = 0; d < ndying; d++)
      AddSprite(art, base + c.dying[d] + "0", CreaturePicture(c, 0, nliving, 0, d, ndying), false);
  }
}

// ---------------------------------------------------------------------------
// 2. Things seen alike from every side: items, decorations, missiles
// ---------------------------------------------------------------------------

enum { LOOK_BOX, LOOK_BOTTLE, LOOK_CARD, LOOK_VEST, LOOK_BARREL, LOOK_GUN, LOOK_PUFF, LOOK_BALL, LOOK_DROPS,
       LOOK_SPARKS, LOOK_BLAST, LOOK_MISSILE, LOOK_FLAME, LOOK_CUBE, LOOK_SPHERE, LOOK_SKULLKEY, LOOK_COLUMN,
       LOOK_TREE, LOOK_TORCH, LOOK_CORPSE, LOOK_POOL, LOOK_NONE };

struct sa_thing_t {
  const char *name, *frames;
  int look, ramp, width, height;
  bool centred;
};

static const sa_thing_t kThings[] = {
  {"AMMO", "A", LOOK_BOX, GOLD, 28, 16, false},   {"CLIP", "A", LOOK_BOX, GOLD, 8, 12, false},
  {"SHEL", "A", LOOK_BOX, RED, 12, 8, false},     {"SBOX", "A", LOOK_BOX, RED, 28, 14, false},
  {"CELL", "A", LOOK_BOX, GREEN, 16, 12, false},  {"ROCK", "A", LOOK_BOX, BROWN, 8, 24, false},
  {"BPAK", "A", LOOK_BOX, BROWN, 22, 24, false},  {"MEDI", "A", LOOK_BOX, LIGHTGRAY, 28, 18, false},
  {"STIM", "A", LOOK_BOX, LIGHTGRAY, 14, 14, false},
  {"BON1", "ABCD", LOOK_BOTTLE, LIGHTBLUE, 14, 18, false}, {"BON2", "ABCD", LOOK_BOTTLE, GREEN, 16, 14, false},
  {"BKEY", "AB", LOOK_CARD, BLUE, 14, 16, false},  {"RKEY", "AB", LOOK_CARD, RED, 14, 16, false},
  {"YKEY", "AB", LOOK_CARD, YELLOW, 14, 16, false},
  {"ARM1", "AB", LOOK_VEST, GREEN, 32, 22, false}, {"ARM2", "AB", LOOK_VEST, BLUE, 32, 22, false},
  {"BAR1", "AB", LOOK_BARREL, DARKGREEN, 24, 32, false},
  {"SHOT", "A", LOOK_GUN, BROWN, 54, 12, false},   {"MGUN", "A", LOOK_GUN, GRAY, 54, 16, false},
  {"SGN2", "A", LOOK_GUN, BROWN, 54, 14, false},
  {"PUFF", "ABCD", LOOK_PUFF, LIGHTGRAY, 16, 16, true}, {"TFOG", "ABCDEFGHIJ", LOOK_SPARKS, GREEN, 40, 56, false},
  {"IFOG", "ABCDE", LOOK_SPARKS, YELLOW, 28, 28, false}, {"BLUD", "ABC", LOOK_DROPS, RED, 12, 16, true},
  {"BAL1", "ABCDE", LOOK_BALL, ORANGE, 20, 20, true}, {"BAL2", "ABCDE", LOOK_BALL, PURPLE, 20, 20, true},
  {"BAL7", "ABCDE", LOOK_BALL, GREEN, 20, 20, true}, {"BEXP", "ABCDE", LOOK_BLAST, ORANGE, 40, 40, true},
  // Missiles and their bursts, the fires, the brain's spawn cubes.
  {"MISL", "ABCD", LOOK_MISSILE, ORANGE, 40, 40, true}, {"PLSS", "AB", LOOK_BALL, LIGHTBLUE, 14, 14, true},
  {"PLSE", "ABCDE", LOOK_BLAST, LIGHTBLUE, 32, 32, true}, {"BFS1", "AB", LOOK_BALL, GREEN, 30, 30, true},
  {"BFE1", "ABCDEF", LOOK_BLAST, GREEN, 60, 60, true},   {"BFE2", "ABCD", LOOK_SPARKS, GREEN, 40, 40, false},
  {"FATB", "AB", LOOK_BALL, ORANGE, 20, 20, true},       {"FBXP", "ABC", LOOK_BLAST, ORANGE, 40, 40, true},
  {"MANF", "AB", LOOK_BALL, RED, 20, 20, true},          {"APLS", "AB", LOOK_BALL, GREEN, 16, 16, true},
  {"APBX", "ABCDE", LOOK_BLAST, GREEN, 30, 30, true},    {"PLS1", "ABCDEFG", LOOK_BALL, LIGHTBLUE, 16, 16, true},
  {"PLS2", "ABCDE", LOOK_BALL, GREEN, 16, 16, true},     {"FIRE", "ABCDEFGH", LOOK_FLAME, ORANGE, 30, 60, false},
  {"BOSF", "ABCD", LOOK_CUBE, PURPLE, 30, 30, true},
  // The lost soul's later frames, which only a patch's states show.
  {"SKUL", "LMNOP", LOOK_BLAST, LIGHTGRAY, 30, 36, false},
  // Keys, powers, weapons and ammunition.
  {"BSKU", "AB", LOOK_SKULLKEY, BLUE, 14, 16, false},   {"RSKU", "AB", LOOK_SKULLKEY, RED, 14, 16, false},
  {"YSKU", "AB", LOOK_SKULLKEY, YELLOW, 14, 16, false},
  {"SOUL", "ABCD", LOOK_SPHERE, BLUE, 20, 20, false},   {"PINV", "ABCD", LOOK_SPHERE, GREEN, 20, 20, false},
  {"PINS", "ABCD", LOOK_SPHERE, RED, 20, 20, false},    {"MEGA", "ABCD", LOOK_SPHERE, GOLD, 24, 24, false},
  {"PSTR", "A", LOOK_BOX, RED, 22, 16, false},          {"SUIT", "A", LOOK_VEST, GREEN, 22, 46, false},
  {"PMAP", "ABCD", LOOK_CARD, GREEN, 26, 22, false},    {"PVIS", "AB", LOOK_CARD, DARKGREEN, 22, 10, false},
  {"BROK", "A", LOOK_BOX, BROWN, 54, 22, false},        {"CELP", "A", LOOK_BOX, GREEN, 32, 18, false},
  {"BFUG", "A", LOOK_GUN, GREEN, 62, 38, false},        {"CSAW", "A", LOOK_GUN, GRAY, 62, 24, false},
  {"LAUN", "A", LOOK_GUN, DARKGREEN, 62, 16, false},    {"PLAS", "A", LOOK_GUN, BLUE, 54, 16, false},
  {"BON3", "A", LOOK_BOX, GOLD, 12, 28, false},         {"BON4", "A", LOOK_BOX, BRICK, 20, 24, false},
  // Columns, trees, lights.
  {"COLU", "A", LOOK_COLUMN, LIGHTGRAY, 22, 46, false}, {"COL1", "A", LOOK_COLUMN, GREEN, 32, 52, false},
  {"COL2", "A", LOOK_COLUMN, GREEN, 32, 40, false},     {"COL3", "A", LOOK_COLUMN, RED, 32, 52, false},
  {"COL4", "A", LOOK_COLUMN, RED, 32, 40, false},       {"COL5", "AB", LOOK_COLUMN, RED, 32, 46, false},
  {"COL6", "A", LOOK_COLUMN, BRICK, 32, 40, false},     {"CEYE", "ABC", LOOK_COLUMN, DARKGREEN, 32, 58, false},
  {"FSKU", "ABC", LOOK_COLUMN, BROWN, 36, 56, false},   {"SMIT", "A", LOOK_COLUMN, BROWN, 34, 50, false},
  {"ELEC", "A", LOOK_COLUMN, GRAY, 28, 126, false},     {"SMT2", "A", LOOK_COLUMN, GRAY, 26, 48, false},
  {"TRE1", "A", LOOK_TREE, BROWN, 30, 68, false},       {"TRE2", "A", LOOK_TREE, BROWN, 60, 120, false},
  {"TBLU", "ABCD", LOOK_TORCH, BLUE, 16, 64, false},    {"TGRN", "ABCD", LOOK_TORCH, GREEN, 16, 64, false},
  {"TRED", "ABCD", LOOK_TORCH, RED, 16, 64, false},     {"SMBT", "ABCD", LOOK_TORCH, BLUE, 16, 42, false},
  {"SMGT", "ABCD", LOOK_TORCH, GREEN, 16, 42, false},   {"SMRT", "ABCD", LOOK_TORCH, RED, 16, 42, false},
  {"CAND", "A", LOOK_TORCH, YELLOW, 6, 14, false},      {"CBRA", "A", LOOK_TORCH, YELLOW, 28, 58, false},
  {"FCAN", "ABC", LOOK_TORCH, ORANGE, 36, 54, false},   {"TLMP", "ABCD", LOOK_TORCH, LIGHTBLUE, 24, 80, false},
  {"TLP2", "ABCD", LOOK_TORCH, LIGHTBLUE, 24, 60, false},
  // Bodies, hanging and impaled, and pools.
  {"GOR1", "ABC", LOOK_CORPSE, SKIN, 30, 68, false},    {"GOR2", "A", LOOK_CORPSE, SKIN, 30, 84, false},
  {"GOR3", "A", LOOK_CORPSE, SKIN, 30, 84, false},      {"GOR4", "A", LOOK_CORPSE, SKIN, 30, 68, false},
  {"GOR5", "A", LOOK_CORPSE, SKIN, 30, 52, false},      {"HDB1", "A", LOOK_CORPSE, SKIN, 24, 60, false},
  {"HDB2", "A", LOOK_CORPSE, SKIN, 24, 60, false},      {"HDB3", "A", LOOK_CORPSE, SKIN, 24, 46, false},
  {"HDB4", "A", LOOK_CORPSE, SKIN, 24, 46, false},      {"HDB5", "A", LOOK_CORPSE, SKIN, 24, 40, false},
  {"HDB6", "A", LOOK_CORPSE, SKIN, 24, 40, false},      {"POL1", "A", LOOK_CORPSE, SKIN, 26, 64, false},
  {"POL2", "A", LOOK_CORPSE, SKIN, 30, 64, false},      {"POL3", "AB", LOOK_CORPSE, SKIN, 30, 36, false},
  {"POL4", "A", LOOK_CORPSE, SKIN, 16, 60, false},      {"POL5", "A", LOOK_POOL, RED, 60, 10, false},
  {"POL6", "AB", LOOK_CORPSE, SKIN, 30, 64, false},     {"GORB", "ABCDEFGHIJKLM", LOOK_CORPSE, GREEN, 40, 72, false},
  {"POB1", "A", LOOK_POOL, RED, 44, 10, false},         {"POB2", "A", LOOK_POOL, RED, 30, 8, false},
  {"BRS1", "A", LOOK_POOL, SKIN, 20, 10, false},
  // The boss brain, and the sprite of things that are never drawn.
  {"BBRN", "AB", LOOK_SPHERE, SKIN, 64, 64, false},     {"RUX1", "A", LOOK_NONE, GRAY, 1, 1, false},
};

static sa_picture_t ThingPicture(const sa_thing_t &t, int f, int nframes)
{
  const int w = t.width, h = t.height;
  sa_picture_t p = Blank(w, h);
  const double k = nframes > 1 ? (double)f / (nframes - 1) : 0.0;
  switch (t.look) {
  case LOOK_BOX:
    FillRect(&p, 0, 0, w, h, Shade(t.ramp, 0.3));
    FillRect(&p, 1, 1, w - 1, 3, Shade(t.ramp, 0.1));
    if (t.ramp == LIGHTGRAY) {  // the medical kits' cross
      FillRect(&p, w / 2 - 2, 3, w / 2 + 2, h - 3, Shade(RED, 0.1));
      FillRect(&p, w / 2 - 6, h / 2 - 2, w / 2 + 6, h / 2 + 2, Shade(RED, 0.1));
    }
    break;
  case LOOK_BOTTLE:
    Disc(&p, w / 2.0, h * 0.62, w / 2.0 - 1, h * 0.36, t.ramp, 0.1 + 0.2 * k, 0.5 + 0.2 * k);
    FillRect(&p, w / 2 - 2, 0, w / 2 + 2, h / 3, Shade(GRAY, 0.5));
    break;
  case LOOK_CARD:
    FillRect(&p, 2, 2, w - 2, h - 2, Shade(t.ramp, f ? 0.0 : 0.35));
    FillRect(&p, 4, 4, w - 4, 7, Shade(GRAY, 0.95));
    break;
  case LOOK_VEST:
    Disc(&p, w / 2.0, h / 2.0, w / 2.0 - 1, h / 2.0 - 1, t.ramp, 0.15 + 0.2 * f, 0.5 + 0.2 * f);
    FillRect(&p, w / 2 - 4, 0, w / 2 + 4, h / 3, Shade(GRAY, 0.8));
    break;
  case LOOK_BARREL:
    FillRect(&p, 0, 0, w, h, Shade(GRAY, 0.6));
    FillRect(&p, 2, 0, w - 2, 4, Shade(t.ramp, 0.1 + 0.3 * f));
    for (int y = 8; y < h; y += 8)
      FillRect(&p, 0, y, w, y + 1, Shade(GRAY, 0.8));
    break;
  case LOOK_GUN:
    FillRect(&p, 0, h / 3, w, 2 * h / 3, Shade(t.ramp, 0.5));
    FillRect(&p, w / 3, 2 * h / 3, w / 3 + 8, h, Shade(BROWN, 0.4));
    break;
  case LOOK_PUFF:
    Disc(&p, w / 2.0, h / 2.0, 2 + (w / 2.0 - 3) * k, 2 + (h / 2.0 - 3) * k, t.ramp, 0.1 + 0.4 * k, 0.5 + 0.4 * k);
    break;
  case LOOK_DROPS:
    for (int i = 0; i < 3 + 2 * f; i++)
      Disc(&p, 2 + Hash(i, f, 9) % (w - 4), 2 + Hash(i, f, 10) % (h - 4), 1.5, 1.5, t.ramp, 0.2, 0.5);
    break;
  case LOOK_SPARKS:
    for (int i = 0; i < 20; i++) {
      double a = i * 2.4 + f, r = (0.2 + 0.8 * k) * (w / 2.0 - 2) * (Hash(i, 0, 11) % 100) / 100.0;
      Disc(&p, w / 2.0 + r * std::cos(a), h * (1 - 0.5 * k) - h * 0.3 + r * std::sin(a), 1.5, 1.5, t.ramp, 0.0, 0.4 * k);
    }
    break;
  case LOOK_BALL:
    // Flying (the first two frames), then bursting.
    if (f < 2)
      Disc(&p, w / 2.0, h / 2.0, w / 2.0 - 3 + f, h / 2.0 - 3 + f, t.ramp, 0.0, 0.4);
    else
      for (int i = 0; i < 10; i++)
        Disc(&p, w / 2.0 + (f - 1) * 2.5 * std::cos(i * 0.63), h / 2.0 + (f - 1) * 2.5 * std::sin(i * 0.63), 2.5,
             2.5, t.ramp, 0.2 + 0.15 * f, 0.6);
    break;
  case LOOK_BLAST:
    Disc(&p, w / 2.0, h / 2.0, 6 + (w / 2.0 - 7) * k, 6 + (h / 2.0 - 7) * k, t.ramp, 0.0 + 0.5 * k, 0.4 + 0.5 * k);
    break;
  case LOOK_MISSILE:
    // A rocket with its flame, then the blast.
    if (f == 0) {
      FillRect(&p, w / 2 - 3, h / 2 - 8, w / 2 + 3, h / 2 + 6, Shade(GRAY, 0.4));
      Disc(&p, w / 2.0, h / 2.0 + 9, 3, 4, t.ramp, 0.0, 0.5);
    } else {
      double b = (f - 1.0) / std::max(1, nframes - 2);
      Disc(&p, w / 2.0, h / 2.0, 8 + (w / 2.0 - 9) * b, 8 + (h / 2.0 - 9) * b, t.ramp, 0.5 * b, 0.4 + 0.5 * b);
    }
    break;
  case LOOK_FLAME:
    // Tongues rising and thinning out.
    for (int i = 0; i < 7; i++) {
      double x = w * (0.2 + 0.1 * i), top = h * (0.15 + 0.6 * k) + Hash(i, f, 12) % 10;
      Line(&p, x, h - 2, x + (double)(Hash(i, f, 13) % 7) - 3, top, 3, Shade(i % 2 ? YELLOW : t.ramp, 0.2 + 0.5 * k));
    }
    break;
  case LOOK_CUBE: {
    // A square turning a quarter over the frames.
    double a = k * kPi / 2, r = w / 2.0 - 2;
    for (int i = 0; i < 4; i++) {
      double a0 = a + i * kPi / 2, a1 = a0 + kPi / 2;
      Line(&p, w / 2.0 + r * std::cos(a0), h / 2.0 + r * std::sin(a0), w / 2.0 + r * std::cos(a1),
           h / 2.0 + r * std::sin(a1), 2, Shade(t.ramp, 0.1));
    }
    Disc(&p, w / 2.0, h / 2.0, r / 2, r / 2, t.ramp, 0.2, 0.6);
    break;
  }
  case LOOK_SPHERE:
    // A glowing ball that pulses from frame to frame, with a highlight.
    Disc(&p, w / 2.0, h / 2.0, w / 2.0 - 1, h / 2.0 - 1, t.ramp, 0.05 + 0.15 * (f % 2), 0.5 + 0.15 * (f % 2));
    Disc(&p, w / 3.0, h / 3.0, w / 8.0, h / 8.0, LIGHTGRAY, 0.0, 0.2);
    break;
  case LOOK_SKULLKEY:
    Disc(&p, w / 2.0, h * 0.45, w / 2.0 - 1, h * 0.4, LIGHTGRAY, 0.1, 0.4);
    FillRect(&p, w / 2 - 4, h / 3, w / 2 - 1, h / 3 + 3, Shade(t.ramp, f ? 0.0 : 0.4));
    FillRect(&p, w / 2 + 1, h / 3, w / 2 + 4, h / 3 + 3, Shade(t.ramp, f ? 0.0 : 0.4));
    FillRect(&p, w / 2 - 3, h - 4, w / 2 + 3, h, Shade(GRAY, 0.6));
    break;
  case LOOK_COLUMN:
    // A shaft on a foot under a cap, with a light in the cap that changes
    // from frame to frame.
    FillRect(&p, w / 4, h / 6, 3 * w / 4, h - 4, Shade(t.ramp, 0.35));
    FillRect(&p, w / 4 + 2, h / 6, w / 4 + 4, h - 4, Shade(t.ramp, 0.15));
    FillRect(&p, 0, h - 4, w, h, Shade(GRAY, 0.5));
    FillRect(&p, w / 8, 0, w - w / 8, h / 6, Shade(GRAY, 0.4));
    Disc(&p, w / 2.0, h / 12.0, w / 6.0, h / 16.0 + 1, f % 2 ? YELLOW : t.ramp, 0.0, 0.3);
    break;
  case LOOK_TREE:
    Line(&p, w / 2.0, h - 1, w / 2.0, h * 0.2, std::max(2.0, w / 8.0), Shade(t.ramp, 0.5));
    for (int i = 0; i < 6; i++) {
      double y = h * (0.25 + 0.1 * i), dir = i % 2 ? 1 : -1;
      Line(&p, w / 2.0, y, w / 2.0 + dir * w * (0.45 - 0.05 * i), y - h * 0.12, 2, Shade(t.ramp, 0.6));
    }
    break;
  case LOOK_TORCH: {
    // A stand with a flame that flickers from frame to frame.
    const double flame = h * (0.25 + 0.04 * (f % 3));
    FillRect(&p, w / 2 - std::max(1, w / 8), (int)flame, w / 2 + std::max(1, w / 8), h, Shade(GRAY, 0.5));
    FillRect(&p, w / 4, h - 3, 3 * w / 4, h, Shade(GRAY, 0.6));
    Disc(&p, w / 2.0, flame / 2, w / 2.0 - 1, flame / 2, t.ramp, 0.0, 0.4);
    Disc(&p, w / 2.0, flame * 0.6, w / 6.0 + 1, flame / 4, YELLOW, 0.0, 0.2);
    break;
  }
  case LOOK_CORPSE: {
    // A body, head up, swaying from frame to frame, with blood on it.
    const double sway = (f % 3 - 1) * 2.0;
    Disc(&p, w / 2.0 + sway, h * 0.12, w * 0.18, h * 0.1, SKIN, 0.2, 0.5);
    Disc(&p, w / 2.0 + sway / 2, h * 0.45, w * 0.3, h * 0.25, t.ramp, 0.3, 0.7);
    Line(&p, w / 2.0 - 3, h * 0.65, w / 2.0 - 4, h - 1, 3, Shade(t.ramp, 0.5));
    Line(&p, w / 2.0 + 3, h * 0.65, w / 2.0 + 4, h - 1, 3, Shade(t.ramp, 0.5));
    for (int i = 0; i < 10; i++)
      Put(&p, (int)(Hash(i, f, 14) % w), (int)(Hash(i, f, 15) % h), Shade(RED, 0.3));
    break;
  }
  case LOOK_POOL:
    Disc(&p, w / 2.0, h / 2.0, w / 2.0 - 1, h / 2.0 - 1, t.ramp, 0.3, 0.7);
    break;
  case LOOK_NONE:  // every pixel transparent
    break;
  }
  return p;
}

static void MakeThings(sa_art_t *art)
{
  for (const sa_thing_t &t : kThings) {
    const int n = (int)strlen(t.frames);
    for (int f = 0; f < n; f++)
      AddSprite(art, std::string(t.name) + t.frames[f] + "0", ThingPicture(t, f, n), t.centred);
  }
}

// ---------------------------------------------------------------------------
// 3. The player's weapons
// ---------------------------------------------------------------------------
//
// Seen from behind at the foot of the screen, each with its flash; the
// double-barrelled shotgun's flash frames are its own frames I and J. Their
// offsets put them in the middle, above the status bar.
static void MakeWeapons(sa_art_t *art)
{
  struct weapon_t {
    const char *name, *frames;
    int width, height, ramp;
    bool flash;
  };
  static const weapon_t weapons[] = {
    {"PUNG", "ABCD", 60, 40, SKIN, false}, {"PISG", "ABCDE", 40, 60, GRAY, false}, {"PISF", "A", 24, 20, ORANGE, true},
    {"SHTG", "ABCDE", 60, 70, BROWN, false}, {"SHTF", "AB", 40, 30, ORANGE, true},
    {"CHGG", "AB", 70, 70, GRAY, false},   {"CHGF", "AB", 40, 30, ORANGE, true},
    {"SAWG", "ABCD", 50, 64, GRAY, false},   {"SHT2", "ABCDEFGH", 64, 70, BROWN, false},
    {"SHT2", "IJ", 48, 30, ORANGE, true},    {"MISG", "AB", 56, 72, DARKGREEN, false},
    {"MISF", "ABCD", 44, 40, ORANGE, true},  {"PLSG", "AB", 60, 70, BLUE, false},
    {"PLSF", "AB", 40, 30, LIGHTBLUE, true}, {"BFGG", "AB", 80, 76, GREEN, false},
    {"BFGF", "AB", 60, 40, GREEN, true},
  };
  for (const weapon_t &wp : weapons) {
    const int n = (int)strlen(wp.frames);
    for (int f = 0; f < n; f++) {
      sa_picture_t p = Blank(wp.width, wp.height);
      if (wp.flash) {
        Disc(&p, wp.width / 2.0, wp.height / 2.0, wp.width / 2.0 - 1 - 2 * f, wp.height / 2.0 - 1 - 2 * f, wp.ramp,
             0.0, 0.5);
      } else {
        double lift = f * 4.0;
        FillRect(&p, wp.width / 2 - 5, (int)lift, wp.width / 2 + 5, wp.height, Shade(wp.ramp, 0.4 + 0.05 * f));
        FillRect(&p, wp.width / 4, wp.height / 2, 3 * wp.width / 4, wp.height, Shade(SKIN, 0.4));
      }
      // At the ready the top row is drawn at 32 - topoffset of the 320x200
      // screen: the weapon ends on the status bar, the flash above it.
      p.leftoffset = -(160 - wp.width / 2);
      p.topoffset = wp.height - (wp.flash ? 96 : 136);
      art->sprites.push_back({std::string(wp.name) + wp.frames[f] + "0", p});
    }
  }
}

void SA_MakeSprites(sa_art_t *art)
{
  MakeCreatures(art);
  MakeThings(art);
  MakeWeapons(art);
}
