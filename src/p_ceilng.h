// Ceilings and crushers: ceilings that lower or raise once, crushers that go
// up and down for ever, and the list through which crushers are paused and
// restarted.
#ifndef P_CEILNG_H
#define P_CEILNG_H

#include "m_fixed.h"
#include "p_tick.h"
#include "r_defs.h"
#include "vtypes.h"

typedef enum {
  lowerToFloor,
  raiseToHighest,
  lowerToLowest,
  lowerToMaxFloor,
  lowerAndCrush,
  crushAndRaise,
  fastCrushAndRaise,
  silentCrushAndRaise,
  genCeiling,
  genCeilingChg,
  genCeilingChg0,
  genCeilingChgT,
  genCrusher,
  genSilentCrusher,
} ceiling_e;

#define CEILSPEED FRACUNIT

struct ceilinglist;

typedef struct {
  thinker_t thinker;  // T_MoveCeiling, NULL while paused
  ceiling_e type;
  sector_t *sector;   // the mover is its ceilingdata
  fixed_t bottomheight;
  fixed_t topheight;
  fixed_t speed;
  fixed_t oldspeed;   // the set speed of generalised crushers
  vboolean crush;
  int newspecial;     // set on arrival by the change kinds
  int oldspecial;
  short texture;      // ceiling flat set on arrival by the change kinds
  int direction;      // 1 up, -1 down, 0 paused
  int tag;            // the sector's tag when made: pauses and restarts match it
  int olddirection;   // the direction before the pause
  struct ceilinglist *list;
} ceiling_t;

typedef struct ceilinglist {
  ceiling_t *ceiling;
  struct ceilinglist *next;
  struct ceilinglist **prev;  // the pointer that points at this entry
} ceilinglist_t;

extern ceilinglist_t *activeceilings;

void T_MoveCeiling(void *thinker);  // a ceiling_t
int EV_DoCeiling(line_t *line, ceiling_e type);
int EV_CeilingCrushStop(line_t *line);
int P_ActivateInStasisCeiling(line_t *line);
void P_AddActiveCeiling(ceiling_t *ceiling);
void P_RemoveActiveCeiling(ceiling_t *ceiling);
void P_RemoveAllActiveCeilings(void);

#endif
