// Weapons and player sprites, as the tic-command builder asks about them.
#ifndef P_PSPR_H
#define P_PSPR_H

#include "d_interim.h"

vboolean P_CheckAmmo(player_t *player);
int P_SwitchWeapon(player_t *player);
vboolean P_WeaponPreferred(int w1, int w2);

#endif
