// Weapons and player sprites: the weapon and its muzzle flash, each running
// through the state table on its own counter; raising, lowering, readying and
// firing; the choice of weapon when ammunition runs out; and the weapons'
// attacks.
#ifndef P_PSPR_H
#define P_PSPR_H

#include "d_player.h"
#include "info.h"
#include "m_fixed.h"
#include "vtypes.h"

// The weapon sprite's heights: fully raised, fully lowered.
#define WEAPONTOP (32 * FRACUNIT)
#define WEAPONBOTTOM (128 * FRACUNIT)

// Two orders of preference, each entry a weapon number plus 1 (1 the fist with
// berserk, 0 the fist). Row 0 comes from the configuration; row 1 is fixed
// and serves the first engine's levels 0 to 6.
extern int weapon_preferences[2][10];

// Recoil thrust per weapon, in units of 2048.
extern const int recoil_values[NUMWEAPONS];

// The vertical slope of the current hitscan shot.
extern fixed_t bulletslope;

// Whether the old BFG's shots aim (a network player's preference; 0 here).
extern int autoaim;

void P_SetPsprite(player_t *player, int position, statenum_t stnum);
// When the body is spawned: both sprites off, the ready weapon coming up.
void P_SetupPsprites(player_t *player);
// Once per command and per dead tic.
void P_MovePsprites(player_t *player);
void P_BringUpWeapon(player_t *player);
// Lowers the weapon for good (the player died).
void P_DropWeapon(player_t *player);
void P_FireWeapon(player_t *player);
// Whether the ready weapon can fire; at levels 0 to 6 an empty one is also
// switched away here.
vboolean P_CheckAmmo(player_t *player);
// The weapon to change to by preference and ammunition.
int P_SwitchWeapon(player_t *player);
// Whether w1 comes before w2 in the configured order.
vboolean P_WeaponPreferred(int w1, int w2);
void P_BulletSlope(mobj_t *mo);
void P_GunShot(mobj_t *mo, vboolean accurate);

#endif
