// Position checks and moves: whether a thing may stand at a spot (with the
// contacts that happen on the way), the move itself with its line crossings,
// teleport moves, and the slide of a blocked player along walls.
#ifndef P_MAP_H
#define P_MAP_H

#include "p_mobj.h"

// Largest thing radius: widens the cells searched for things.
#define MAXRADIUS (32 * FRACUNIT)
// Highest step a thing climbs, deepest drop it takes without leave.
#define MAXSTEPHEIGHT (24 * FRACUNIT)

// The context a check leaves for its caller, until the next check.
extern mobj_t *tmthing;
extern fixed_t tmx, tmy;
extern fixed_t tmbbox[4];
extern fixed_t tmfloorz, tmceilingz, tmdropoffz;
extern line_t *blockline;    // the line that blocked or last set a limit
extern line_t *ceilingline;  // the line whose opening set tmceilingz
extern line_t *floorline;    // the line whose opening set tmfloorz
extern int tmunstuck;        // the player's own body may leave walls it is stuck in
extern line_t **spechit;     // special lines touched, in the order met
extern int numspechit;
extern vboolean floatok;     // it fits, but would have to change height
extern vboolean felldown;    // the move stepped off a drop of more than 24 units
extern vboolean telefrag;    // the teleport move kills what it lands on

vboolean P_CheckPosition(mobj_t *thing, fixed_t x, fixed_t y);
// dropoff: 0 none allowed, 1 allowed, 2 allowed toward a target below.
vboolean P_TryMove(mobj_t *thing, fixed_t x, fixed_t y, int dropoff);
vboolean P_TeleportMove(mobj_t *thing, fixed_t x, fixed_t y, vboolean boss);
// Whether a one-sided or blocking line lies between the actor and (x, y).
vboolean Check_Sides(mobj_t *actor, fixed_t x, fixed_t y);
void P_SlideMove(mobj_t *mo);

// The bracket around every entry into the simulation from outside.
void P_MapStart(void);
void P_MapEnd(void);

#endif
