// Scrollers, pushers and friction: the effects that lines read at level
// start give to walls, flats and the things standing on floors, and the
// thinkers that carry them out every tic.
#ifndef P_SCROLL_H
#define P_SCROLL_H

#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tick.h"
#include "r_defs.h"

// The sector special bit that keeps a sector's pushers working.
#define PUSH_MASK 0x200

// ---------------------------------------------------------------------------
// Scrollers
// ---------------------------------------------------------------------------

// sc_carry_ceiling is never made and does nothing.
typedef enum { sc_side, sc_floor, sc_ceiling, sc_carry, sc_carry_ceiling } scroll_type_e;

typedef struct {
  thinker_t thinker;  // T_Scroll
  fixed_t dx, dy;     // scroll per tic
  int affectee;       // side number for wall scrollers, sector number otherwise
  int control;        // control sector number, -1 none
  fixed_t last_height;  // the control sector's floor + ceiling at the last tic
  fixed_t vdx, vdy;   // the speed an accelerative scroller has reached
  int accel;          // 1 accelerative
  scroll_type_e type;
} scroll_t;

void T_Scroll(void *thinker);  // a scroll_t
void Add_Scroller(int type, fixed_t dx, fixed_t dy, int control, int affectee, int accel);
// A scroller of the line's front side, its rate turned into the line's own
// direction; nothing for a line of no length.
void Add_WallScroller(fixed_t dx, fixed_t dy, const line_t *l, int control, int accel);
void P_SpawnScrollers(void);

// ---------------------------------------------------------------------------
// Friction
// ---------------------------------------------------------------------------

typedef struct {
  thinker_t thinker;  // T_Friction
  int friction;
  int movefactor;
  int affectee;       // sector number
} friction_t;

void T_Friction(void *thinker);  // a friction_t
void Add_Friction(int friction, int movefactor, int affectee);
// Every sector gets normal ground, then the tagged sectors of each friction
// line that line's friction and move factor, with the thinkers below.
void P_SpawnFriction(void);
// The friction thinkers of the friction lines, at the levels that have them
// (7 to 10 without the option that does without); sector values are left
// alone. Friction thinkers are not archived, so a loaded game calls this
// again.
void P_SpawnFrictionThinkers(void);

// ---------------------------------------------------------------------------
// Pushers
// ---------------------------------------------------------------------------

// p_pull is never made: a pull thing works through p_push.
typedef enum { p_push, p_pull, p_wind, p_current } pusher_type_e;

typedef struct {
  thinker_t thinker;  // T_Pusher
  pusher_type_e type;
  mobj_t *source;     // the push or pull thing of a point pusher, else NULL
  int x_mag, y_mag;   // whole units per tic
  int magnitude;
  int radius;         // fixed point: where the push of a point pusher ends
  int x, y;           // fixed point: the source's position
  int affectee;       // sector number
} pusher_t;

extern pusher_t *tmpusher;  // the point pusher being applied

void T_Pusher(void *thinker);  // a pusher_t
void Add_Pusher(int type, int x_mag, int y_mag, mobj_t *source, int affectee);
vboolean PIT_PushThing(mobj_t *thing);
// The first push or pull thing whose centre is in the sector, or NULL.
mobj_t *P_GetPushThing(int sector);
void P_SpawnPushers(void);

#endif
