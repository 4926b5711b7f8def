// The weapon table.

#include "d_items.h"

#include "info.h"

// ammo, upstate, downstate, readystate, atkstate, flashstate
weaponinfo_t weaponinfo[NUMWEAPONINFO] = {
  {am_noammo, S_PUNCHUP, S_PUNCHDOWN, S_PUNCH, S_PUNCH1, S_NULL},              // wp_fist
  {am_clip, S_PISTOLUP, S_PISTOLDOWN, S_PISTOL, S_PISTOL1, S_PISTOLFLASH},     // wp_pistol
  {am_shell, S_SGUNUP, S_SGUNDOWN, S_SGUN, S_SGUN1, S_SGUNFLASH1},             // wp_shotgun
  {am_clip, S_CHAINUP, S_CHAINDOWN, S_CHAIN, S_CHAIN1, S_CHAINFLASH1},         // wp_chaingun
  {am_misl, S_MISSILEUP, S_MISSILEDOWN, S_MISSILE, S_MISSILE1, S_MISSILEFLASH1},  // wp_missile
  {am_cell, S_PLASMAUP, S_PLASMADOWN, S_PLASMA, S_PLASMA1, S_PLASMAFLASH1},    // wp_plasma
  {am_cell, S_BFGUP, S_BFGDOWN, S_BFG, S_BFG1, S_BFGFLASH1},                   // wp_bfg
  {am_noammo, S_SAWUP, S_SAWDOWN, S_SAW, S_SAW1, S_NULL},                      // wp_chainsaw
  {am_shell, S_DSGUNUP, S_DSGUNDOWN, S_DSGUN, S_DSGUN1, S_DSGUNFLASH1},        // wp_supershotgun
  {am_clip, S_NULL, S_NULL, S_NULL, S_NULL, S_NULL},
  {am_clip, S_NULL, S_NULL, S_NULL, S_NULL, S_NULL},
};

// Entries follow the row order of weaponinfo, so a weapon's number indexes both tables and a
// reordering must change both: wp_bfg is 6 and gives 40 am_cell, wp_supershotgun is 8 and gives 2
// am_shell. The zeros at 0 and 7 match the am_noammo rows; those at 9 and 10 keep wp_nochange (10)
// inside the array.
int ammopershot[NUMWEAPONINFO] = {0, 1, 1, 1, 1, 1, 40, 0, 2, 0, 0};
