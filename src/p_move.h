// Map object movement: horizontal momentum in steps with friction, vertical
// momentum with gravity, floors and ceilings, sector friction and the
// tipping of things that rest half over a ledge.
#ifndef P_MOVE_H
#define P_MOVE_H

#include "p_mobj.h"

#define MAXMOVE (30 * FRACUNIT)    // largest momentum per axis
#define STOPSPEED 0x1000           // below it on both axes a thing may stop dead
#define ORIG_FRICTION 0xE800       // normal friction, about 0.906
#define FLY_FRICTION 0xEB00
#define ORIG_FRICTION_FACTOR 2048  // normal move factor
#define VIEWHEIGHT (41 * FRACUNIT) // a player's eye above the feet
#define GRAVITY FRACUNIT
#define FLOATSPEED (4 * FRACUNIT)
#define MAXGEAR 22                 // the tipping push stops weakening here

// Sector special bit of a friction sector.
#define FRICTION_MASK 0x100

void P_XYMovement(mobj_t *mo);
void P_ZMovement(mobj_t *mo);
// The friction acting on the thing; writes the matching move factor when
// movefactor is not NULL.
int P_GetFriction(const mobj_t *mo, int *movefactor);
// The scale of the thing's own thrust (2048 normal). The newer rules also
// write the friction when frictionp is not NULL; callers preset it.
int P_GetMoveFactor(mobj_t *mo, int *frictionp);
void P_ApplyTorque(mobj_t *mo);

#endif
