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

#include "wadwriter.h"

// A PWAD for views of drawn maps: the flats "RSRED", "RSBLUE" and "RSGREEN",
// each of one palette colour (RS_RED, RS_BLUE, RS_GREEN below), "RSSHORT" and
// "RSSHORT2", flats of 100 bytes of RS_GREEN and of RS_RED (shorter than a
// flat), the maps (marker name, text form), then the `extra` lumps. Fails
// the test when a map does not build.
std::string RS_WriteFixtureWad(const std::vector<std::pair<std::string, std::string>> &maps,
                               const std::vector<ww_lump_t> &extra = {});
enum { RS_RED, RS_BLUE, RS_GREEN };
// The palette index of a fixture flat's colour, and its pixel at full light.
int RS_FlatColourIndex(int colour);
uint32_t RS_FlatColourPixel(int colour);

// Loads the data files once per process: the sample main data file (or
// `iwad`, whose lumps say the game mode), ostrel.wad (or `resource`, a file
// named "ostrel.wad") and the PWADs, then the renderer's, the menus' and the
// heads-up display's start-up. A later call with other files is a test error.
void RS_LoadData(const std::vector<std::string> &pwads = {}, const std::string &iwad = "",
                 const std::string &resource = "");

// RS_LoadData at 320x200 with the fixture PWAD of no maps: the data of the
// window tests that draw their own scenes.
void RS_LoadFixtureData(void);

// The renderer's start-up over a lump directory its caller has loaded (as
// RS_LoadData does after W_Init): for code that manages its own data files,
// such as the map loader's fuzz target. The pixel settings are pinned.
void RS_InitRenderer(void);

// The rendering resolution: screens, the per-resolution arrays and the view.
void RS_SetResolution(int width, int height);

// The screen size setting (3..11; 11, the whole screen, unless changed).
void RS_SetScreenBlocks(int blocks);

// Starts map MAPnn of the loaded data with player 1 in the game, at the
// compatibility level in force (level 0 unless set below).
void RS_StartLevel(int map);

// The compatibility level of the levels started from now on (-1: the best),
// with the switches derived from it as the engine derives them; the
// configured switches stand above level 10. Only above level 6 does a level
// start apply the transfer lines (lights, heights and deep water, line
// skies).
void RS_SetCompatibilityLevel(int level);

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

// Draws one frame of the view into screen 0, cleared to black first.
void RS_Render(void);

// Posts key presses through the responder chain, each down then up, by the
// platform's key names joined by commas ("escape,down,return,y,f10"; "enter"
// stands for "return"). False, with a message, on a name no key has.
bool RS_PostKeys(const std::string &names, std::string *err);
// The key code of a key name, or -1.
int RS_KeyCode(const std::string &name);
// Runs n game tics, each built from the input as the main loop builds it.
void RS_RunTics(int n);
// Presses use, one tic down and one up, until the intermission gives way
// (its counters finished, then on to what follows); false when it did not
// within 100 presses. The key is left up.
bool RS_LeaveIntermission(void);
// Draws one whole frame into screen 0 (cleared first) through the frame
// composer: the view, the status bar, the heads-up display and the menus.
void RS_RenderFrame(void);
// The same over the last frame, as the engine draws frame after frame: what
// draws only what changed (the status bar) finds its pixels there.
void RS_RenderFrameOver(void);
// The second drawing thread ("render_smp") on or off for the next frames.
// False when it was asked for and did not start.
bool RS_SetDrawingThread(bool on);

int RS_Width(void);
int RS_Height(void);
// The pixel at (x, y) of screen 0, 0x00RRGGBB.
uint32_t RS_Pixel(int x, int y);
// The visible pixels, 0x00RRGGBB, row by row.
std::vector<uint32_t> RS_Frame(void);
// The MD5 of the visible pixels (4 bytes each, row by row), as hex.
std::string RS_MD5(void);
// Writes the visible pixels as a PNG; false on failure.
bool RS_WritePNG(const std::string &path);
// The pixels of a PNG as 0x00RRGGBB, rows top first; false when it cannot
// be read.
bool RS_ReadPNG(const std::string &path, int *width, int *height, std::vector<uint32_t> *pixels);
// --- The OpenGL modes
//
// By default the harness draws the software frame into screen 0 with no
// platform at all. The OpenGL modes open a window on a private X server
// (tests/support/xvfb) through SDL's x11 driver: "gl" draws through the
// OpenGL renderer, "surface" shows the software frame through OpenGL
// ("use_gl_surface" 1). Frames are presented as the engine presents them
// and read back through the renderer's read-back of the presented frame;
// RS_Pixel, RS_MD5 and the PNG and golden checks then use those pixels.
// The pixel settings of these modes are pinned too: nearest filters, no
// anisotropy, multisampling or depth trick, light mode 0.
// "window" is the software frame presented in a plain window, as the engine
// shows it by default; its pixels are read from screen 0.
enum RS_VideoMode { RS_MODE_SOFTWARE, RS_MODE_GL, RS_MODE_SURFACE, RS_MODE_WINDOW };
// Switches the mode at the current resolution; false when no window with an
// OpenGL context can be made, *why then beginning "no OpenGL context: " (for
// the plain window: when no window can be made, "no window: ").
bool RS_SetVideoMode(RS_VideoMode mode, std::string *why);
RS_VideoMode RS_GetVideoMode(void);
// The X display of the OpenGL modes, started on first use ("" when none);
// OSTREL_TEST_DISPLAY in the environment names one to use instead (a test's
// child processes take their parent's).
const std::string &RS_Display(void);
// The GL_VERSION of the window's context ("" in the software mode).
std::string RS_GLVersion(void);
// Presents the frame drawn and reads it back (the OpenGL modes; RS_Render
// and RS_RenderFrame do this themselves). False when nothing was read.
bool RS_PresentAndRead(void);

// Compares screen 0 with a kept golden picture tests/golden/<name>.png and
// its MD5; with OSTREL_UPDATE_GOLDEN set in the environment it rewrites the
// picture instead and prints the MD5 to pin. Reports failures to the test.
void RS_ExpectGolden(const std::string &name, const std::string &md5);
// The same for an OpenGL frame, kept in tests/golden/gl/<name>.png with the
// GL_VERSION it was drawn under in its text. Under another GL_VERSION the
// picture and MD5 are not compared (the test says so, naming both). Up to
// `allowed` pixels may differ; the MD5 is then not compared.
void RS_ExpectGLGolden(const std::string &name, const std::string &md5, int allowed = 0);

#endif
