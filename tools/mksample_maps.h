// Generated maps of the sample main data file: the levels after the drawn
// ones, each a chain of rooms made from its map number.
#ifndef MKSAMPLE_MAPS_H
#define MKSAMPLE_MAPS_H

#include <cstdint>
#include <vector>

#include "mapbuilder.h"

// The generators' helpers: a repeatable random sequence, a sector of given
// heights, textures and light, a rectangle outline and a thing (options 7:
// every skill).
struct sm_rng_t {
  uint32_t s;
  int Next(int n)  // 0..n-1
  {
    s = s * 1664525u + 1013904223u;
    return (int)((s >> 16) % (uint32_t)n);
  }
};
mb_sector_t SM_Sector(int floor, int ceiling, const char *wall, const char *floorflat, const char *ceilflat,
                      int light);
std::vector<mb_point_t> SM_Rect(int x0, int y0, int x1, int y1);
void SM_Thing(mb_map_t *map, int type, int x, int y, int angle, int options = 7);

// A playable map: rooms joined by doors, steps, lifts and corridors with
// windows, sky over some rooms, monsters and items, four player starts and
// deathmatch starts in the rooms, a teleporter from the last room back to the
// first, and an exit switch in the last room.
void SM_MakeChainMap(int mapnum, mb_map_t *map);

#endif
