// Generated maps of the sample main data file: the levels after the drawn
// ones, each a chain of rooms made from its map number.
#ifndef MKSAMPLE_MAPS_H
#define MKSAMPLE_MAPS_H

#include "mapbuilder.h"

// A playable map: rooms joined by doors, steps, lifts and corridors with
// windows, sky over some rooms, monsters and items, four player starts and
// deathmatch starts in the rooms, a teleporter from the last room back to the
// first, and an exit switch in the last room.
void SM_MakeChainMap(int mapnum, mb_map_t *map);

#endif
