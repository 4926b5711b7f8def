// The headless render harness: the software view of a level drawn into
// screen 0 with no platform at all, at any resolution, from any position,
// angle and pitch; the visible pixels as an MD5 and a PNG file.
//
// The settings that decide pixels are pinned (point filters, table angles,
// full-screen view, mouse look on, no interpolation, gamma 0), so that a
// view renders the same on every machine.
#ifndef RENDER_SUPPORT_H
#define RENDER_SUPPORT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A PWAD for views of drawn maps: the flats "RSRED", "RSBLUE" and "RSGREEN",
// each of one palette colour (RS_RED, RS_BLUE, RS_GREEN below), "RSSHORT", a
// flat of 100 bytes of RS_GREEN (shorter than a flat), and the maps
// (marker name, text form). Fails the test when a map does not build.
std::string RS_WriteFixtureWad(const std::vector<std::pair<std::string, std::string>> &maps);
enum { RS_RED, RS_BLUE, RS_GREEN };
// The palette index of a fixture flat's colour, and its pixel at full light.
int RS_FlatColourIndex(int colour);
uint32_t RS_FlatColourPixel(int colour);

// Loads the data files once per process: the sample main data file (or
// `iwad`), ostrel.wad and the PWADs, then the renderer's start-up. A later
// call with other files is a test error.
void RS_LoadData(const std::vector<std::string> &pwads = {}, const std::string &iwad = "");

// The renderer's start-up over a lump directory its caller has loaded (as
// RS_LoadData does after W_Init): for code that manages its own data files,
// such as the map loader's fuzz target. The pixel settings are pinned.
void RS_InitRenderer(void);

// The rendering resolution: screens, the per-resolution arrays and the view.
void RS_SetResolution(int width, int height);

// The screen size setting (3..11; 11, the whole screen, unless changed).
void RS_SetScreenBlocks(int blocks);

// Starts map MAPnn of the loaded data with player 1 in the game.
void RS_StartLevel(int map);

// Removes every map object but player 1's body.
void RS_RemoveThings(void);

// Spawns a map object of a type (an mobjtype_t) on the floor at (x, y),
// facing `angle` degrees, with `flags` added to its own.
struct mobj_s *RS_SpawnThing(int type, double x, double y, double angle = 0, uint64_t flags = 0);

// Places the viewer: map units and degrees (angle 0 east, 90 north; pitch
// positive looks down). The eye is `eyeheight` above the floor under it.
void RS_SetView(double x, double y, double angle, double pitch = 0, double eyeheight = 41);

// The weapon sprite of the view: a state number, or 0 for none.
void RS_SetWeapon(int state, double sx = 0, double sy = 32);

// Draws one frame into screen 0, cleared to black first.
void RS_Render(void);

int RS_Width(void);
int RS_Height(void);
// The pixel at (x, y) of screen 0, 0x00RRGGBB.
uint32_t RS_Pixel(int x, int y);
// The MD5 of the visible pixels (4 bytes each, row by row), as hex.
std::string RS_MD5(void);
// Writes the visible pixels as a PNG; false on failure.
bool RS_WritePNG(const std::string &path);

#endif
