// Pickups, damage and death: what players are given, what happens when a
// player touches an item, and the damage, pain, retaliation and death of
// every shootable thing.
#ifndef P_INTER_H
#define P_INTER_H

#include "d_items.h"
#include "d_player.h"
#include "p_mobj.h"
#include "vtypes.h"

// Limits and amounts; patches may change them. The health limits a patch
// and the compatibility level share (maxhealth, maxhealthbonus, max_soul,
// mega_health) belong to the patch module.
extern int initial_health;   // health of a reborn player
extern int initial_bullets;  // bullets of a reborn player
extern int max_armor;        // armour bonuses stop here
extern int green_armor_class, blue_armor_class;
extern int soul_health;      // what a soul sphere adds
extern int god_health;       // what the god-mode cheat gives
extern int yqfa_armor, yqfa_armor_class;    // the weapons cheat's armour
extern int yqkfa_armor, yqkfa_armor_class;  // the weapons-and-keys cheat's
extern int bfgcells;         // cells per BFG shot
extern int maxammo[NUMAMMO];   // doubled by a backpack
extern int clipammo[NUMAMMO];  // ammunition in one clip of each type

// The keys a player can hold, as indexes of player_t.cards.
typedef enum {
  it_bluecard,
  it_yellowcard,
  it_redcard,
  it_blueskull,
  it_yellowskull,
  it_redskull,
  NUMCARDS
} card_t;

// num clips of the type, 0 meaning half a clip; false when nothing was given.
vboolean P_GiveAmmo(player_t *player, ammotype_t ammo, int num);
// Whether the item is used up.
vboolean P_GiveWeapon(player_t *player, weapontype_t weapon, vboolean dropped);
vboolean P_GiveBody(player_t *player, int num);
vboolean P_GiveArmor(player_t *player, int armortype);
void P_GiveCard(player_t *player, card_t card);
vboolean P_GivePower(player_t *player, int power);

// A player's body touches an item.
void P_TouchSpecialThing(mobj_t *special, mobj_t *toucher);

// inflictor is what hit (a missile, or NULL for a crusher or a sector),
// source the thing to blame (NULL for none); a melee attacker passes itself
// as both.
void P_DamageMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, int damage);

#endif
