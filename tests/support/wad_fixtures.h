// WAD fixtures for the tests: files written with the project's WAD writer,
// and minimal main data files whose lump census names each game mode.
#ifndef WAD_FIXTURES_H
#define WAD_FIXTURES_H

#include <cstdint>
#include <string>
#include <vector>

#include "wadwriter.h"

// Writes the WAD at path (the test fails at once when it cannot) and returns path.
std::string WriteWad(const std::string &path, const ww_wad_t &wad);

// Zero-size map markers that make the census of a main data file see a mode:
// "shareware" E1M1-E1M9, "registered" E1-E3, "retail" E1-E4, "commercial"
// MAP01-MAP32 (with the two secret levels).
void AddCensusMaps(ww_wad_t *wad, const std::string &mode);

// The least of a texture directory, a sprite range and a flat range that the
// renderer's start-up reads: no patches, the textures of the skies, no
// sprites, the placeholder flat; and empty switch and animation tables.
void AddPictureTables(ww_wad_t *wad);

// Every picture the status bar loads at start-up (its digits, keys, faces,
// backgrounds and the view border's pieces), each a small solid block.
void AddStatusBarPictures(ww_wad_t *wad);

// An "IWAD" holding the census maps of a mode (each a room with the first
// player's start), the least picture tables and the status bar's pictures,
// at dir/name; `extra` lumps follow them.
std::string WriteCensusWad(const std::string &dir, const std::string &name, const std::string &mode,
                           const std::vector<ww_lump_t> &extra = {});

// A PNAMES lump with `names` appended to those of `pnames`; *first is the
// number of the first of them, for texture directories that add to a main
// data file's own.
std::vector<uint8_t> PNamesWith(const std::vector<uint8_t> &pnames, const std::vector<std::string> &names,
                                int *first);

// Loads the built ostrel.wad as the only resource file and reads the
// trigonometric tables from it, for tests of code that uses them.
void LoadEngineTables(void);

// The lumps of the built ostrel.wad that main data files lack: its default
// lists and pictures (those after its own extras and the colour ranges) and
// the stand-in flat. Markers are not among them.
std::vector<std::string> ResourceSuppliedNames(void);
// A copy of the built ostrel.wad without the named lumps, written as
// dir/ostrel.wad (the name the engine knows its own file by); returns it.
std::string WriteResourceWithout(const std::string &dir, const std::vector<std::string> &names);

// Sets myargv/myargc (zone copies) for code that reads the command line.
void SetCommandLine(const std::vector<std::string> &args);
// The current myargv[1..] as strings.
std::vector<std::string> CommandLine(void);

#endif
