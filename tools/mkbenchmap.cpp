// mkbenchmap: generates the level-scale benchmark map (see benchmap.h).
//
//   mkbenchmap OUTPUT
//
// A PWAD holding the one map, to be loaded over the sample main data file,
// whose textures and flats it uses: "-file OUTPUT -warp 31".

#include <cstdio>
#include <string>

#include "benchmap.h"

int main(int argc, char **argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: mkbenchmap OUTPUT\n");
    return 2;
  }
  mb_map_t map;
  BW_MakeBenchMap(&map);
  mb_level_t level;
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  std::string err;
  if (!MB_Build(&map, &level, &err) ||
      !MB_WriteLevel(&level, BW_MAPNAME, MB_NODES_CLASSIC, MB_GL_NONE, &wad, nullptr, &err) ||
      !WW_WriteFile(&wad, argv[1], &err)) {
    fprintf(stderr, "mkbenchmap: %s\n", err.c_str());
    return 1;
  }
  printf("mkbenchmap: %s: %zu lines, %zu sectors, %zu things, %zu segs, %zu subsectors\n", argv[1],
         level.linedefs.size(), level.sectors.size(), level.things.size(), level.segs.size(),
         level.subsectors.size());
  return 0;
}
