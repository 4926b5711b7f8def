// The level-scale benchmark map (see benchmap.h for its plan).
//
// Everything comes from one fixed seed, so the map, and with it every
// benchmark figure and test that uses it, is the same on every build.

#include "benchmap.h"

#include "mksample_maps.h"

#include <cmath>
#include <cstdint>

namespace {

const int SKY = 384;  // the outdoor ceiling
const int CELL = 128, FIELD_W = 32, FIELD_H = 20;
const int FIELD_X1 = CELL * FIELD_W, FIELD_Y1 = CELL * FIELD_H;
const int LOT = 512, TOWN_W = 8, TOWN_H = 5;
const int WALL_X0 = FIELD_X1, HALL_X0 = FIELD_X1 + 16, HALL_X1 = HALL_X0 + 1024;
const int STRIPE = 256;

// A barred fence on the edge from a to b, standing on the higher floor.
void Fence(mb_map_t *map, mb_point_t a, mb_point_t b)
{
  mb_linespec_t l;
  l.a = a;
  l.b = b;
  l.flags = MB_ML_DONTPEGBOTTOM;
  l.front.middle = "MIDBARS";
  l.back.middle = "MIDBARS";
  map->lines.push_back(l);
}

const int monsters[] = {3004, 9, 3001, 3002, 65, 3005, 3006, 58};
const int items[] = {2011, 2012, 2007, 2008, 2048, 2049, 2001, 2002, 2018, 2019, 2014, 2015, 2035, 2035};

int RandomThing(sm_rng_t *rng)
{
  int r = rng->Next(10);
  if (r < 4)
    return monsters[rng->Next(8)];
  return items[rng->Next(14)];
}

// Terraces: a few smooth waves summed and cut into steps of 16.
int FieldFloor(int i, int j)
{
  double h = 40 * std::sin(i * 0.35) + 32 * std::cos(j * 0.45 + i * 0.15) + 24 * std::sin((i + j) * 0.25);
  int f = 16 * (int)std::floor(h / 16);
  return f < -64 ? -64 : f > 96 ? 96 : f;
}

void MakeField(mb_map_t *map, sm_rng_t *rng)
{
  static const int bands[] = {144, 176, 208, 240};
  for (int j = 0; j < FIELD_H; j++)
    for (int i = 0; i < FIELD_W; i++) {
      int floor = FieldFloor(i, j);
      const char *flat = floor < 0 ? "GRASS1" : floor < 48 ? "FLOOR3" : "FLOOR2";
      int light = bands[(i / 8 + j / 5) % 4];
      mb_sector_t s = SM_Sector(floor, SKY, "BRICK1", flat, "F_SKY1", light);
      s.lower = "STONE2";
      int x0 = i * CELL, y0 = j * CELL, cx = x0 + CELL / 2, cy = y0 + CELL / 2;
      s.loops.push_back(SM_Rect(x0, y0, x0 + CELL, y0 + CELL));
      // No pillar in the corners where the views stand.
      bool pillar = rng->Next(6) == 0 && !(i < 2 && j < 2);
      if (pillar)
        s.holes.push_back(SM_Rect(cx - 16, cy - 16, cx + 16, cy + 16));
      map->sectors.push_back(s);
      if (rng->Next(8) != 0 && !(i == 0 && j == 0))
        SM_Thing(map, RandomThing(rng), cx + (pillar ? 36 : rng->Next(33) - 16), cy + rng->Next(33) - 16,
              45 * rng->Next(8));
    }
  // Fences across a few of the cells' inner edges.
  for (int k = 0; k < 60; k++) {
    int i = 1 + rng->Next(FIELD_W - 2), j = 1 + rng->Next(FIELD_H - 2);
    int x = i * CELL, y = j * CELL;
    if (rng->Next(2))
      Fence(map, {x, y}, {x + CELL, y});
    else
      Fence(map, {x, y}, {x, y + CELL});
  }
}

void MakeTown(mb_map_t *map, sm_rng_t *rng)
{
  for (int b = 0; b < TOWN_H; b++)
    for (int a = 0; a < TOWN_W; a++) {
      int x0 = a * LOT, y0 = FIELD_Y1 + b * LOT;
      int bx0 = x0 + 96, by0 = y0 + 96, bx1 = x0 + LOT - 96, by1 = y0 + LOT - 96;
      int light = 160 + 16 * ((a + 2 * b) % 5);
      mb_sector_t street = SM_Sector(0, SKY, "BRICK1", "FLOOR1", "F_SKY1", light);
      street.loops.push_back(SM_Rect(x0, y0, x0 + LOT, y0 + LOT));
      street.holes.push_back(SM_Rect(bx0, by0, bx1, by1));
      int kind = rng->Next(6);
      if (kind == 0 || kind == 5)
        street.wall = kind ? "STONE1" : "WOOD1";  // a building: the block stays void
      map->sectors.push_back(street);

      if (kind == 1) {  // a pavilion: a low roof on four pillars
        mb_sector_t p = SM_Sector(16, 176, "METAL1", "FLOOR2", "CEIL2", light - 32);
        p.outerlower = "STEP1";
        p.outerupper = "METAL1";
        p.loops.push_back(SM_Rect(bx0, by0, bx1, by1));
        for (int k = 0; k < 4; k++) {
          int px = k & 1 ? bx1 - 80 : bx0 + 48, py = k & 2 ? by1 - 80 : by0 + 48;
          p.holes.push_back(SM_Rect(px, py, px + 32, py + 32));
        }
        map->sectors.push_back(p);
        SM_Thing(map, RandomThing(rng), (bx0 + bx1) / 2, (by0 + by1) / 2, 270);
      } else if (kind == 2) {  // a pyramid of five steps
        for (int k = 0; k < 5; k++) {
          int in = 32 * k;
          mb_sector_t r = SM_Sector(24 * (k + 1), SKY, "STONE2", k == 4 ? "FLOOR1" : "FLOOR2", "F_SKY1",
                                 light + 8 * k);
          r.outerlower = "STEP1";
          r.loops.push_back(SM_Rect(bx0 + in, by0 + in, bx1 - in, by1 - in));
          if (k < 4)
            r.holes.push_back(SM_Rect(bx0 + in + 32, by0 + in + 32, bx1 - in - 32, by1 - in - 32));
          map->sectors.push_back(r);
        }
        SM_Thing(map, monsters[rng->Next(8)], (bx0 + bx1) / 2, (by0 + by1) / 2, 270);
      } else if (kind == 3) {  // a pool
        mb_sector_t p = SM_Sector(-40, SKY, "STONE1", "NUKAGE1", "F_SKY1", light - 48);
        p.loops.push_back(SM_Rect(bx0, by0, bx1, by1));
        map->sectors.push_back(p);
      } else if (kind == 4) {  // a yard behind bars
        mb_sector_t y = SM_Sector(0, SKY, "BRICK1", "GRASS1", "F_SKY1", light + 32);
        y.loops.push_back(SM_Rect(bx0, by0, bx1, by1));
        map->sectors.push_back(y);
        Fence(map, {bx0, by0}, {bx1, by0});
        Fence(map, {bx0, by1}, {bx1, by1});
        Fence(map, {bx0, by0}, {bx0, by1});
        Fence(map, {bx1, by0}, {bx1, by1});
        for (int k = 0; k < 4; k++)
          SM_Thing(map, RandomThing(rng), bx0 + 64 + 64 * k, (by0 + by1) / 2, 90 * k);
      }
      // Things along the street.
      for (int k = 0; k < 3; k++)
        SM_Thing(map, RandomThing(rng), x0 + 48 + rng->Next(LOT - 96), y0 + 24 + rng->Next(16), 90);
    }
}

void MakeHall(mb_map_t *map, sm_rng_t *rng)
{
  for (int s = 0; s < FIELD_Y1 / STRIPE; s++) {
    int y0 = s * STRIPE;
    mb_sector_t st = SM_Sector(32, 192 + 32 * (s % 3), "METAL1", "FLOOR1", s & 1 ? "CEIL1" : "CEIL2",
                            112 + 24 * (s % 5));
    st.loops.push_back(SM_Rect(HALL_X0, y0, HALL_X1, y0 + STRIPE));
    for (int i = 0; i < 4; i++) {
      int px = HALL_X0 + 104 + 256 * i, py = y0 + 104;
      st.holes.push_back(SM_Rect(px, py, px + 48, py + 48));
    }
    map->sectors.push_back(st);
    for (int k = 0; k < 3; k++)
      SM_Thing(map, RandomThing(rng), HALL_X0 + 64 + 256 * k + rng->Next(96), y0 + 32 + rng->Next(48), 180);
  }
  // The windows onto the field: one per field row, in the wall between.
  for (int j = 0; j < FIELD_H; j++) {
    mb_sector_t w = SM_Sector(72, 160, "STONE2", "FLOOR1", "CEIL1", 160);
    w.outerlower = w.outerupper = "STONE2";
    w.loops.push_back(SM_Rect(WALL_X0, j * CELL + 32, HALL_X0, j * CELL + 96));
    map->sectors.push_back(w);
  }
}

}  // namespace

void BW_MakeBenchMap(mb_map_t *map)
{
  *map = mb_map_t();
  sm_rng_t rng = {31};
  MakeField(map, &rng);
  MakeTown(map, &rng);
  MakeHall(map, &rng);
  // Four player starts in the field's south-west corner, facing the field.
  for (int p = 0; p < 4; p++)
    SM_Thing(map, 1 + p, 32 + 48 * (p & 1), 32 + 48 * (p >> 1), 45);
}
