// The weapon table: each weapon's ammunition and its player-sprite states.
#ifndef D_ITEMS_H
#define D_ITEMS_H

#include <cstdint>

typedef enum weapontype_e : int32_t {
  wp_fist,
  wp_pistol,
  wp_shotgun,
  wp_chaingun,
  wp_missile,
  wp_plasma,
  wp_bfg,
  wp_chainsaw,
  wp_supershotgun,
  NUMWEAPONS,
  wp_nochange = 10  // no weapon change is pending
} weapontype_t;

typedef enum ammotype_e : int32_t {
  am_clip,
  am_shell,
  am_cell,
  am_misl,
  NUMAMMO,
  am_noammo = 5  // fist and chainsaw
} ammotype_t;

typedef struct weaponinfo_s {
  ammotype_t ammo;
  int32_t upstate;
  int32_t downstate;
  int32_t readystate;
  int32_t atkstate;
  int32_t flashstate;
} weaponinfo_t;

// Two rows past the last weapon stay zero: patches and the heads-up display
// index the table by numbers up to 10.
#define NUMWEAPONINFO 11

extern weaponinfo_t weaponinfo[NUMWEAPONINFO];

// The ammunition one shot uses, as the heads-up display shows it.
extern int ammopershot[NUMWEAPONINFO];

#endif
