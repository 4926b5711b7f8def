// Levels for tests: the sample main data file with fixture maps drawn by the
// map builder over it, loaded into the lump directory with the tables and
// names that map loading needs.
#ifndef LEVEL_SUPPORT_H
#define LEVEL_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

#include "mapbuilder.h"

// The sample main data file the build makes.
std::string SampleWadPath(void);

// A PWAD holding each map (marker name, text form) built in one node format.
// The test fails at once when a map does not build.
std::string WriteMapWad(const std::string &path,
                        const std::vector<std::pair<std::string, std::string>> &maps,
                        mb_nodes_e nodes = MB_NODES_CLASSIC, mb_gl_e gl = MB_GL_NONE);

// The sample, ostrel.wad and the PWADs become the resource files; the lump
// directory, the trigonometric tables and the texture and flat names are
// read; the game mode is the second game's.
// Music and sound effects are switched off.
void LoadLevelWads(const std::vector<std::string> &pwads = {});

// Sets up a level of one square room and nothing else, with no player in the
// game: objects can then be spawned anywhere (the map has no nodes, so every
// point is in its one subsector).
void LoadBareLevel(void);

#endif
