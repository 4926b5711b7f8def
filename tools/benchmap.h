// The level-scale benchmark map: a generated level of the size and busyness
// of a real one, drawn with the sample's textures and flats, so that the
// renderer's and the simulation's benchmarks carry a real load.
//
// Three regions share one sky at height 384:
//   - the field, 32 x 20 cells of 128 units from (0,0) to (4096,2560), each
//     its own sector: terraced floors from -64 to 96, four light bands, three
//     flats by height, a pillar in about one cell of six, barred fences
//     (masked middle textures) across some cell edges, and a thing in most
//     cells (monsters, items, barrels);
//   - the town north of it, 8 x 5 lots of 512 from (0,2560) to (4096,5120):
//     streets round a block each, the block a building, a pavilion on
//     pillars under a low roof, a stepped pyramid, a pool, or a yard fenced
//     with bars;
//   - the hall east of the field, from (4112,0) to (5136,2560): ten stripes
//     of different ceilings and lights with pillars, looking out on the field
//     through a row of windows in the wall between them.
#ifndef BENCHMAP_H
#define BENCHMAP_H

#include "mapbuilder.h"

// The map's marker in the benchmark WAD (a PWAD over the sample data).
#define BW_MAPNAME "MAP31"
#define BW_MAPNUM 31

// Draws the map.
void BW_MakeBenchMap(mb_map_t *map);

// The fixed viewpoints of the benchmarks: map units and degrees, as the
// render harness takes them.
struct bw_view_t {
  const char *name;
  double x, y, angle, pitch;
};

// Across the field from its south-west corner (most things in view), from
// the field's middle towards the town, along a town street, down the hall's
// pillars, and from a window sill over the field.
inline const bw_view_t bw_views[] = {
  {"field", 40, 40, 38, 0},
  {"middle", 2048, 1200, 95, 0},
  {"street", 40, 2632, 2, 0},
  {"hall", 4180, 60, 80, 0},
  {"sill", 4860, 1250, 185, 8},
};
inline const int bw_numviews = (int)(sizeof(bw_views) / sizeof(bw_views[0]));

#endif
