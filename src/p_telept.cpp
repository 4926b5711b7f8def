// Teleporters. Stand-ins until the teleports are built: nothing moves.

#include "p_telept.h"

// Stand-in: nothing teleports.
int EV_Teleport(line_t *, int, mobj_t *) { return 0; }
// Stand-in: nothing teleports.
int EV_SilentTeleport(line_t *, int, mobj_t *) { return 0; }
// Stand-in: nothing teleports.
int EV_SilentLineTeleport(line_t *, int, mobj_t *, int) { return 0; }
