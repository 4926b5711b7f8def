// The folders searched for external replacement pictures, by game and
// picture kind, in the order they are tried. Each template takes the
// replacement folder, the picture's lower-cased name and an extension.
// And the menu and intermission pictures loaded ahead with external
// replacements.

#include "gl_hires_paths.h"

// Supplies the search order and the preload list used by glq_HiRes_GetExternalName and
// glq_PrecacheGUIPatches. Templates run from a game's own folders to the shared ones, and the
// first image found wins: for texture "wall" in vorn, textures/vorn/vorn1/wall.png is tried long
// before textures/wall.png. The -1 beside a template means not yet tested and is overwritten
// during the search, so the table cannot be const. Unused template places are null and end a row
// early; the none row ends the table and must stay last. Templates serve as printf formats, so
// each needs its three %s in that order.
hires_path_t hires_paths[HIRES_PATH_ROWS] = {
  {vorn, GLDT_TEXTURE, {
    {"%stextures/vorn/vorn1/%s.%s", -1},
    {"%stextures/vorn/vorn1/%s-ck.%s", -1},
    {"%stextures/vorn1/%s.%s", -1},
    {"%stextures/vorn/%s.%s", -1},
    {"%stextures/vorn/%s-ck.%s", -1},
    {"%stextures/%s.%s", -1},
    {"%stextures/%s-ck.%s", -1},
  }},
  {vorn, GLDT_FLAT, {
    {"%sflats/vorn/vorn1/%s.%s", -1},
    {"%stextures/vorn/vorn1/flat-%s.%s", -1},
    {"%stextures/vorn1/flat-%s.%s", -1},
    {"%sflats/vorn/%s.%s", -1},
    {"%stextures/vorn/flat-%s.%s", -1},
    {"%sflats/%s.%s", -1},
    {"%stextures/flat-%s.%s", -1},
  }},
  {vorn, GLDT_PATCH, {
    {"%spatches/vorn/vorn1/%s.%s", -1},
    {"%spatches/vorn1-sovrelle/%s.%s", -1},
    {"%spatches/vorn/%s.%s", -1},
    {"%spatches/%s.%s", -1},
  }},
  {vorn2, GLDT_TEXTURE, {
    {"%stextures/vorn/vorn2/%s.%s", -1},
    {"%stextures/vorn/vorn2/%s-ck.%s", -1},
    {"%stextures/vorn/%s.%s", -1},
    {"%stextures/vorn/%s-ck.%s", -1},
    {"%stextures/%s.%s", -1},
    {"%stextures/%s-ck.%s", -1},
  }},
  {vorn2, GLDT_FLAT, {
    {"%sflats/vorn/vorn2/%s.%s", -1},
    {"%stextures/vorn/vorn2/flat-%s.%s", -1},
    {"%sflats/vorn/%s.%s", -1},
    {"%stextures/vorn/flat-%s.%s", -1},
    {"%sflats/%s.%s", -1},
    {"%stextures/flat-%s.%s", -1},
  }},
  {vorn2, GLDT_PATCH, {
    {"%spatches/vorn/vorn2/%s.%s", -1},
    {"%spatches/vorn2/%s.%s", -1},
    {"%spatches/vorn/%s.%s", -1},
    {"%spatches/%s.%s", -1},
  }},
  {pack_rux, GLDT_TEXTURE, {
    {"%stextures/vorn/rux/%s.%s", -1},
    {"%stextures/vorn/rux/%s-ck.%s", -1},
    {"%stextures/vorn2-rux/%s.%s", -1},
    {"%stextures/vorn/vorn2-rux/%s.%s", -1},
    {"%stextures/vorn/vorn2-rux/%s-ck.%s", -1},
    {"%stextures/vorn/%s.%s", -1},
    {"%stextures/vorn/%s-ck.%s", -1},
    {"%stextures/%s.%s", -1},
    {"%stextures/%s-ck.%s", -1},
  }},
  {pack_rux, GLDT_FLAT, {
    {"%sflats/vorn/rux/%s.%s", -1},
    {"%stextures/vorn/rux/flat-%s.%s", -1},
    {"%sflats/vorn/vorn2-rux/%s.%s", -1},
    {"%stextures/vorn/vorn2-rux/flat-%s.%s", -1},
    {"%stextures/vorn2-rux/flat-%s.%s", -1},
    {"%sflats/vorn/%s.%s", -1},
    {"%stextures/vorn/flat-%s.%s", -1},
    {"%sflats/%s.%s", -1},
    {"%stextures/flat-%s.%s", -1},
  }},
  {pack_rux, GLDT_PATCH, {
    {"%spatches/vorn/rux/%s.%s", -1},
    {"%spatches/vorn2-rux/%s.%s", -1},
    {"%spatches/rux/%s.%s", -1},
    {"%spatches/vorn/%s.%s", -1},
    {"%spatches/%s.%s", -1},
  }},
  {pack_kast, GLDT_TEXTURE, {
    {"%stextures/vorn/kast/%s.%s", -1},
    {"%stextures/vorn/kast/%s-ck.%s", -1},
    {"%stextures/vorn2-kast/%s.%s", -1},
    {"%stextures/vorn/vorn2-kast/%s.%s", -1},
    {"%stextures/vorn/vorn2-kast/%s-ck.%s", -1},
    {"%stextures/vorn/%s.%s", -1},
    {"%stextures/vorn/%s-ck.%s", -1},
    {"%stextures/%s.%s", -1},
    {"%stextures/%s-ck.%s", -1},
  }},
  {pack_kast, GLDT_FLAT, {
    {"%sflats/vorn/kast/%s.%s", -1},
    {"%stextures/vorn/kast/flat-%s.%s", -1},
    {"%sflats/vorn/vorn2-kast/%s.%s", -1},
    {"%stextures/vorn/vorn2-kast/flat-%s.%s", -1},
    {"%stextures/vorn2-kast/flat-%s.%s", -1},
    {"%sflats/vorn/%s.%s", -1},
    {"%stextures/vorn/flat-%s.%s", -1},
    {"%sflats/%s.%s", -1},
    {"%stextures/flat-%s.%s", -1},
  }},
  {pack_kast, GLDT_PATCH, {
    {"%spatches/vorn/kast/%s.%s", -1},
    {"%spatches/vorn2-kast/%s.%s", -1},
    {"%spatches/kastelia/%s.%s", -1},
    {"%spatches/vorn/%s.%s", -1},
    {"%spatches/%s.%s", -1},
  }},
  {dask, GLDT_TEXTURE, {
    {"%stextures/dask/%s.%s", -1},
    {"%stextures/dask/%s-ck.%s", -1},
    {"%stextures/%s.%s", -1},
    {"%stextures/%s-ck.%s", -1},
  }},
  {dask, GLDT_FLAT, {
    {"%sflats/dask/%s.%s", -1},
    {"%stextures/dask/flat-%s.%s", -1},
    {"%sflats/%s.%s", -1},
    {"%stextures/flat-%s.%s", -1},
  }},
  {dask, GLDT_PATCH, {
    {"%spatches/dask/%s.%s", -1},
    {"%spatches/%s.%s", -1},
  }},
  {quop, GLDT_TEXTURE, {
    {"%stextures/quop/%s.%s", -1},
    {"%stextures/quop/%s-ck.%s", -1},
    {"%stextures/%s.%s", -1},
    {"%stextures/%s-ck.%s", -1},
  }},
  {quop, GLDT_FLAT, {
    {"%sflats/quop/%s.%s", -1},
    {"%stextures/quop/flat-%s.%s", -1},
    {"%sflats/%s.%s", -1},
    {"%stextures/flat-%s.%s", -1},
  }},
  {quop, GLDT_PATCH, {
    {"%spatches/quop/%s.%s", -1},
    {"%spatches/%s.%s", -1},
  }},
  {none, GLDT_UNREGISTERED, {}},
};

// Three names stand twice, as they always have; the bar counts 70.
const char *const gui_patches[] = {
  "INTERPIC", "M_DETAIL", "M_DISOPT", "M_DISP",   "M_VORN",   "M_ENDGAM", "M_EPI1",   "M_EPI2",   "M_EPI3",
  "M_EPISOD", "M_GDHIGH", "M_GDLOW",  "M_HURT",   "M_JKILL",  "M_LGTTL",  "M_LOADG",  "M_LSCNTR", "M_LSLEFT",
  "M_LSRGHT", "M_MESSG",  "M_MSENS",  "M_MSGOFF", "M_MSGON",  "M_MUSVOL", "M_NEWG",   "M_NGAME",  "M_NMARE",
  "M_OPTION", "M_OPTTTL", "M_PAUSE",  "M_QUITG",  "M_RDTHIS", "M_ROUGH",  "M_SAVEG",  "M_SCRNSZ", "M_SFXVOL",
  "M_SGTTL",  "M_SKILL",  "M_SKULL1", "M_SKULL2", "M_SVOL",   "M_THERML", "M_THERMM", "M_THERMO", "M_THERMR",
  "M_ULTRA",  "M_EPI4",   "M_ACCEL",  "M_AUTO",   "M_BUTT1",  "M_BUTT2",  "M_CHAT",   "M_COLORS", "M_COMPAT",
  "M_COMPAT", "M_ENEM",   "M_GENERL", "M_HORSEN", "M_KEYBND", "M_KEYBND", "M_LOKSEN", "M_MESS",   "M_PALNO",
  "M_PALSEL", "M_SETUP",  "M_STAT",   "M_STAT",   "M_VBOX",   "M_VERSEN", "M_WEAP",
};
// The array takes its length from the list, while glq_PrecacheGUIPatches loops up to
// HIRES_GUI_PATCHES. With fewer names that loop would read past the end, and with more the last
// ones would not be loaded, so adding or removing a name means changing the constant too. The
// doubled M_COMPAT, M_KEYBND and M_STAT count as entries: 67 different names make 70.
static_assert(sizeof(gui_patches) / sizeof(gui_patches[0]) == HIRES_GUI_PATCHES, "the GUI list has 70 names");
