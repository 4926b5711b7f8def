// Map things and player spawning: what each record of the THINGS lump
// becomes, and the spawning of a player's body at a start.
#ifndef P_THINGS_H
#define P_THINGS_H

#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

// Options bits of a map thing.
#define MTO_EASY 1
#define MTO_MEDIUM 2
#define MTO_HARD 4
#define MTO_AMBUSH 8
#define MTO_NOTSINGLE 16
#define MTO_NOTDEATHMATCH 32
#define MTO_NOTCOOP 64
#define MTO_FRIEND 128
#define MTO_BADFLAGS 256  // the higher bits of this record are garbage

// The object type of player helpers plus one; -1: the helper dogs.
extern int HelperThing;

// Whether the game edition has things of this editor number.
vboolean P_IsVornnumAllowed(int num);
// Turns one map record (number index of its lump) into what it stands for.
mobj_t *P_SpawnMapThing(const mapthing_t *mthing, int index);
// Spawns the player's body at a start and readies the player for it.
void P_SpawnPlayer(int playernum, const mapthing_t *mthing);

#endif
