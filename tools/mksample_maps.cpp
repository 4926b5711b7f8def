// Generated maps of the sample main data file.
//
// A map is a row of rooms along x, centred on y = 0, each joined to the next
// by a connector across a gap: a door, four steps, a lift, or a corridor with
// a window beside it. Everything is drawn with the map builder's records, so
// the node builder sees the same kind of input as from the text form.

#include "mksample_maps.h"

#include <algorithm>
#include <cstdint>

mb_sector_t SM_Sector(int floor, int ceiling, const char *wall, const char *floorflat, const char *ceilflat,
                      int light)
{
  mb_sector_t s;
  s.floor = floor;
  s.ceiling = ceiling;
  s.wall = wall;
  s.floorflat = floorflat;
  s.ceilingflat = ceilflat;
  s.light = light;
  return s;
}

std::vector<mb_point_t> SM_Rect(int x0, int y0, int x1, int y1)
{
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

void SM_Thing(mb_map_t *map, int type, int x, int y, int angle, int options)
{
  mb_thing_t t;
  t.type = type;
  t.x = x;
  t.y = y;
  t.angle = angle;
  t.options = options;
  map->things.push_back(t);
}

namespace {

struct Room {
  int x0, x1, y0, y1;  // y0 = -y1
  int floor;
  bool octagon, pillar;
};

const char *const walls[] = {"STONE1", "STONE2", "BRICK1", "METAL1", "WOOD1"};
const char *const floors[] = {"FLOOR1", "FLOOR2", "FLOOR3"};
const char *const ceils[] = {"CEIL1", "CEIL2"};
const int monsters[] = {3004, 9, 3001, 3002, 58, 3005, 65, 3006, 69};
const int items[] = {2011, 2012, 2007, 2008, 2048, 2049, 2001, 2002, 82, 2018, 2019, 2014, 2015, 8, 2035};
const int skills[] = {7, 7, 6, 4};

}  // namespace

void SM_MakeChainMap(int mapnum, mb_map_t *map)
{
  *map = mb_map_t();
  sm_rng_t rng = {(uint32_t)mapnum * 2654435761u};
  int nrooms = 3 + rng.Next(3);
  std::vector<Room> rooms;
  int x = 0, floor = 0;
  for (int i = 0; i < nrooms; i++) {
    Room r;
    int w = 256 + 64 * rng.Next(5), h = 256 + 64 * rng.Next(4);
    r.x0 = x;
    r.x1 = x + w;
    r.y0 = -h / 2;
    r.y1 = h / 2;
    r.floor = floor;
    r.octagon = rng.Next(2);
    r.pillar = w >= 384 && h >= 384 && rng.Next(2);
    bool sky = rng.Next(3) == 0;
    mb_sector_t s = SM_Sector(floor, floor + (sky ? 192 : 128 + 32 * rng.Next(3)), walls[rng.Next(5)],
                           sky ? "GRASS1" : floors[rng.Next(3)], sky ? "F_SKY1" : ceils[rng.Next(2)],
                           sky ? 224 : 144 + 16 * rng.Next(4));
    if (r.octagon)
      s.loops.push_back({{r.x0 + 64, r.y0}, {r.x0, r.y0 + 64}, {r.x0, r.y1 - 64}, {r.x0 + 64, r.y1},
                         {r.x1 - 64, r.y1}, {r.x1, r.y1 - 64}, {r.x1, r.y0 + 64}, {r.x1 - 64, r.y0}});
    else
      s.loops.push_back(SM_Rect(r.x0, r.y0, r.x1, r.y1));
    int cx = (r.x0 + r.x1) / 2;
    if (r.pillar)
      s.holes.push_back({{cx, -48}, {cx + 48, 0}, {cx, 48}, {cx - 48, 0}});
    // Teleporter pads: the destination in the first room's south half, the
    // pad that sends there in the last room's north half.
    if (i == 0)
      s.holes.push_back(SM_Rect(cx - 32, r.y0 + 48, cx + 32, r.y0 + 112));
    if (i == nrooms - 1)
      s.holes.push_back(SM_Rect(cx - 32, r.y1 - 112, cx + 32, r.y1 - 48));
    map->sectors.push_back(s);
    const mb_sector_t room = map->sectors.back();

    if (i == 0 || i == nrooms - 1) {
      mb_sector_t pad = SM_Sector(floor, room.ceiling, room.wall.c_str(), "TELEPAD", room.ceilingflat.c_str(), 255);
      if (i == 0) {
        pad.tag = 90;
        pad.loops.push_back(SM_Rect(cx - 32, r.y0 + 48, cx + 32, r.y0 + 112));
        SM_Thing(map, 14, cx, r.y0 + 80, 0);
      } else {
        pad.edgespecial = 97;
        pad.edgetag = 90;
        pad.loops.push_back(SM_Rect(cx - 32, r.y1 - 112, cx + 32, r.y1 - 48));
      }
      map->sectors.push_back(pad);
    }
    rooms.push_back(r);
    if (i == nrooms - 1)
      break;

    // The connector to the next room.
    std::string wall = room.wall, floorflat = room.floorflat;
    int light = room.light;
    int kind = rng.Next(4);
    int gap = 64, next = floor;
    if (kind == 0) {  // door
      gap = 16;
      mb_sector_t d = SM_Sector(floor, floor, "DOORTRAK", floorflat.c_str(), "CEIL2", light);
      d.wallflags = MB_ML_DONTPEGBOTTOM;
      d.outerupper = "DOOR1";
      d.edgespecial = 1;
      d.loops.push_back(SM_Rect(r.x1, -48, r.x1 + gap, 48));
      map->sectors.push_back(d);
    } else if (kind == 1) {  // steps
      gap = 128;
      int dir = rng.Next(2) ? 1 : -1;
      next = floor + dir * 80;
      for (int k = 1; k <= 4; k++) {
        mb_sector_t st = SM_Sector(floor + dir * 16 * k, std::max(floor, next) + 128, wall.c_str(), "FLOOR1", "CEIL1",
                                light);
        st.outerlower = "STEP1";
        st.loops.push_back(SM_Rect(r.x1 + 32 * (k - 1), -48, r.x1 + 32 * k, 48));
        map->sectors.push_back(st);
      }
    } else if (kind == 2) {  // lift
      int dir = rng.Next(2) ? 1 : -1;
      next = floor + dir * 96;
      int top = std::max(floor, next);
      mb_sector_t l = SM_Sector(top, top + 128, "SUPPORT1", "LIFTFLAT", "CEIL2", light);
      l.tag = 10 + i;
      l.edgespecial = 88;
      l.edgetag = 10 + i;
      l.outerlower = "LIFT1";
      l.loops.push_back(SM_Rect(r.x1, -48, r.x1 + gap, 48));
      map->sectors.push_back(l);
    } else {  // corridor; its window is added once the next room is known
      mb_sector_t c = SM_Sector(floor, floor + 112, wall.c_str(), floorflat.c_str(), "CEIL1", light - 16);
      c.loops.push_back(SM_Rect(r.x1, -48, r.x1 + gap, 48));
      map->sectors.push_back(c);
    }
    x = r.x1 + gap;
    floor = next;
  }

  // Windows beside corridors: a corridor is the only connector whose gap is
  // 64 with equal floors on both sides. The window needs the straight part of
  // both walls to reach y = 120.
  for (size_t i = 0; i + 1 < rooms.size(); i++) {
    const Room &a = rooms[i], &b = rooms[i + 1];
    if (b.x0 - a.x1 != 64 || a.floor != b.floor)
      continue;
    auto reach = [](const Room &r) { return r.octagon ? r.y1 - 64 : r.y1 - 8; };
    if (reach(a) < 120 || reach(b) < 120)
      continue;
    mb_sector_t w = SM_Sector(a.floor + 40, a.floor + 96, "STONE1", "FLOOR1", "CEIL1", 160);
    w.outerupper = w.outerlower = "STONE1";
    w.loops.push_back(SM_Rect(a.x1, 72, b.x0, 120));
    map->sectors.push_back(w);
  }

  // Things.
  const Room &first = rooms.front(), &last = rooms.back();
  for (int p = 0; p < 4; p++)
    SM_Thing(map, 1 + p, first.x0 + 64 + 48 * (p / 2), p % 2 ? 32 : -32, 0);
  for (size_t i = 0; i < rooms.size(); i++) {
    const Room &r = rooms[i];
    int w = r.x1 - r.x0, h = r.y1 - r.y0, cx = (r.x0 + r.x1) / 2;
    SM_Thing(map, 11, cx - w / 4, 0, 0);
    if (i < 2)
      SM_Thing(map, 11, cx + w / 4, 0, 180);
    SM_Thing(map, items[rng.Next(15)], r.x0 + w / 4, h / 4, 0);
    SM_Thing(map, items[rng.Next(15)], r.x0 + 3 * w / 4, h / 4, 0);
    if (i == 0)
      continue;
    int m = 1 + rng.Next(3);
    for (int k = 0; k < m; k++)
      SM_Thing(map, monsters[rng.Next(9)], r.x0 + w * (k + 1) / (m + 1), -h / 4, 180, skills[rng.Next(4)]);
  }

  mb_linespec_t exit;
  exit.a = {last.x1, 32};
  exit.b = {last.x1, -32};
  exit.special = 11;
  exit.front.middle = "SW1EXIT";
  map->lines.push_back(exit);
}
