// Lifts and platforms: floors that go down, wait and come back, go up and
// down for ever, rise once taking over a flat, or toggle between floor and
// ceiling; and the list through which they are paused and restarted.
#ifndef P_PLATS_H
#define P_PLATS_H

#include "m_fixed.h"
#include "p_tick.h"
#include "r_defs.h"
#include "vtypes.h"

typedef enum { up, down, waiting, in_stasis } plat_e;

typedef enum {
  perpetualRaise,
  downWaitUpStay,
  raiseAndChange,
  raiseToNearestAndChange,
  blazeDWUS,
  genLift,
  genPerpetual,
  toggleUpDn,
} plattype_e;

#define PLATSPEED FRACUNIT
#define PLATWAIT 3  // seconds

struct platlist;

typedef struct {
  thinker_t thinker;  // T_PlatRaise, NULL while paused
  sector_t *sector;   // the platform is its floordata
  fixed_t speed;
  fixed_t low;
  fixed_t high;
  int wait;           // tics to wait at each end
  int count;          // tics left of the current wait
  plat_e status;
  plat_e oldstatus;
  vboolean crush;
  int tag;            // the activating line's tag
  plattype_e type;
  struct platlist *list;
} plat_t;

typedef struct platlist {
  plat_t *plat;
  struct platlist *next;
  struct platlist **prev;
} platlist_t;

extern platlist_t *activeplats;

void T_PlatRaise(void *thinker);  // a plat_t
// amount: the rise in whole units of raiseAndChange.
int EV_DoPlat(line_t *line, plattype_e type, int amount);
int EV_StopPlat(line_t *line);
void P_ActivateInStasis(int tag);
void P_AddActivePlat(plat_t *plat);
void P_RemoveActivePlat(plat_t *plat);
void P_RemoveAllActivePlats(void);

#endif
