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
// Its bare twins, of the second game's kind and of the episode kind: without
// what the main data files of each kind lack (tools/mksample.cpp).
std::string BareSampleWadPath(bool episodes = false);
// The level-scale benchmark map the build makes (tools/benchmap.h), a PWAD
// over the sample.
std::string BenchWadPath(void);
// The OpenGL extras' test data (tools/mktestdata), a PWAD over the sample.
std::string TestDataWadPath(void);

typedef std::vector<std::pair<std::string, std::string>> map_texts_t;

// Appends each map (marker name, text form) built in one node format to a
// WAD being made; the process stops at once when a map does not build.
void AddMaps(ww_wad_t *wad, const map_texts_t &maps, mb_nodes_e nodes = MB_NODES_CLASSIC,
             mb_gl_e gl = MB_GL_NONE);
// The data of lump `offset` after the marker of a map in a WAD being made.
std::vector<uint8_t> &MapLump(ww_wad_t *wad, const std::string &marker, int offset);

// A PWAD holding each map built in one node format.
std::string WriteMapWad(const std::string &path,
                        const map_texts_t &maps, mb_nodes_e nodes = MB_NODES_CLASSIC,
                        mb_gl_e gl = MB_GL_NONE);

// The text of one of the drawn maps of the sample (1 to 3).
std::string SampleMapText(int map);

// Resets the game state for a game of the second game's mode with the first
// player in it at a compatibility level (ResetGameState captures standard
// output for a moment, so a test's own capture comes after it).
void PrepareGame(int level = 17);
// Starts a new game on a map of the loaded WADs with the first player in
// it, at a compatibility level, as the game actions do: the game state is
// reset first.
void StartLevel(int map, int skill = 2, int level = 17);

// The sample (or `iwad`), ostrel.wad and the PWADs become the resource files;
// the lump directory, the trigonometric tables and the texture and flat names
// are read; the game mode is the one the main data file's maps say.
// Music and sound effects are switched off.
void LoadLevelWads(const std::vector<std::string> &pwads = {}, const std::string &iwad = "");

// As LoadLevelWads for one PWAD, but the tables of texture and flat names
// are read only on the first call: for callers whose PWADs always hold the
// same lumps (the fuzz targets), whose numbers then stay those of the first
// directory.
void ReloadLevelWad(const std::string &pwad);

// Sets up a level of one square room and nothing else, with no player in the
// game: objects can then be spawned anywhere (the map has no nodes, so every
// point is in its one subsector).
void LoadBareLevel(void);

#endif
