// Weapons. Stand-ins until weapons are built: ammunition never runs out and
// no automatic switch is wanted.

#include "p_pspr.h"

vboolean P_CheckAmmo(player_t *) { return vtrue; }
int P_SwitchWeapon(player_t *) { return wp_nochange; }
vboolean P_WeaponPreferred(int, int) { return vfalse; }
