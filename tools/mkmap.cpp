// mkmap: builds one map from its text form into a WAD.
//
//   mkmap INPUT OUTPUT [--marker NAME] [--nodes classic|v4|xnod]
//                      [--gl none|inline|gwa] [--ident IWAD|PWAD]
//
// The text form is described at the top of mapbuilder.h. The marker defaults
// to MAP01, the nodes to classic, GL nodes to none and the identification to
// PWAD. With "--gl gwa" the GL nodes go to a companion file beside OUTPUT,
// named like it with the extension ".gwa".

#include <cstdio>
#include <cstring>
#include <string>

#include "mapbuilder.h"

static int Usage(void)
{
  fprintf(stderr, "usage: mkmap INPUT OUTPUT [--marker NAME] [--nodes classic|v4|xnod] "
                  "[--gl none|inline|gwa] [--ident IWAD|PWAD]\n");
  return 2;
}

static std::string GwaPath(const std::string &path)
{
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path + ".gwa";
  return path.substr(0, dot) + ".gwa";
}

int main(int argc, char **argv)
{
  if (argc < 3)
    return Usage();
  std::string input = argv[1], output = argv[2], marker = "MAP01", ident = "PWAD";
  mb_nodes_e nodes = MB_NODES_CLASSIC;
  mb_gl_e gl = MB_GL_NONE;
  for (int i = 3; i < argc; i++) {
    if (i + 1 >= argc)
      return Usage();
    std::string opt = argv[i], val = argv[++i];
    if (opt == "--marker" && !val.empty() && val.size() <= 5)
      marker = val;
    else if (opt == "--nodes" && MB_ParseNodesFormat(val, &nodes))
      continue;
    else if (opt == "--gl" && MB_ParseGlMode(val, &gl))
      continue;
    else if (opt == "--ident" && (val == "IWAD" || val == "PWAD"))
      ident = val;
    else
      return Usage();
  }

  std::string err;
  mb_map_t map;
  mb_level_t level;
  if (!MB_ParseFile(input, &map, &err) || !MB_Build(&map, &level, &err)) {
    fprintf(stderr, "mkmap: %s\n", err.c_str());
    return 1;
  }
  ww_wad_t wad, gwa;
  WW_Init(&wad, ident.c_str());
  WW_Init(&gwa, "PWAD");
  if (!MB_WriteLevel(&level, marker, nodes, gl, &wad, &gwa, &err) || !WW_WriteFile(&wad, output, &err) ||
      (gl == MB_GL_GWA && !WW_WriteFile(&gwa, GwaPath(output), &err))) {
    fprintf(stderr, "mkmap: %s\n", err.c_str());
    return 1;
  }
  printf("mkmap: %s: %zu lines, %zu sectors, %zu subsectors, %zu nodes\n", marker.c_str(),
         level.linedefs.size(), level.sectors.size(), level.subsectors.size(), level.nodes.size());
  return 0;
}
