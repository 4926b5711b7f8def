// Teleporters: a thing crossing a teleporter line moves to a marker in a
// tagged sector, or to another line with the same tag.
#ifndef P_TELEPT_H
#define P_TELEPT_H

#include "p_mobj.h"
#include "r_defs.h"

// The first marker standing in a sector tagged like the line, or NULL.
mobj_t *P_TeleportDestination(line_t *line);

// side: the side the thing came from. Each returns 1 when it teleported.
int EV_Teleport(line_t *line, int side, mobj_t *thing);
int EV_SilentTeleport(line_t *line, int side, mobj_t *thing);
int EV_SilentLineTeleport(line_t *line, int side, mobj_t *thing, int reverse);

#endif
