// Generalised line specials. Stand-ins until the generalised movers are
// built: every action starts nothing.

#include "p_genlin.h"

// Stand-in: starts nothing.
int EV_DoGenFloor(line_t *) { return 0; }
// Stand-in: starts nothing.
int EV_DoGenCeiling(line_t *) { return 0; }
// Stand-in: starts nothing.
int EV_DoGenDoor(line_t *) { return 0; }
// Stand-in: starts nothing.
int EV_DoGenLockedDoor(line_t *) { return 0; }
// Stand-in: starts nothing.
int EV_DoGenLift(line_t *) { return 0; }
// Stand-in: starts nothing.
int EV_DoGenStairs(line_t *) { return 0; }
// Stand-in: starts nothing.
int EV_DoGenCrusher(line_t *) { return 0; }
// Stand-in: no key is asked for, so the dispatchers go on to the action,
// which starts nothing.
vboolean P_CanUnlockGenDoor(line_t *, player_t *) { return vtrue; }
