// Doors: sectors whose ceiling opens to the lowest neighbouring ceiling and
// closes to the floor, started by tagged lines, by using a door line, by
// key-locked switches and by the timed sector specials.
#ifndef P_DOORS_H
#define P_DOORS_H

#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tick.h"
#include "r_defs.h"

typedef enum {
  normal,
  close30ThenOpen,
  closeDoor,
  openDoor,
  raiseIn5Mins,
  blazeRaise,
  blazeOpen,
  blazeClose,
  genRaise,
  genBlazeRaise,
  genOpen,
  genBlazeOpen,
  genClose,
  genBlazeClose,
  genCdO,
  genBlazeCdO,
} vldoor_e;

#define VDOORSPEED (FRACUNIT * 2)
#define VDOORWAIT 150

typedef struct {
  thinker_t thinker;  // T_VerticalDoor
  vldoor_e type;
  sector_t *sector;   // the door is its ceilingdata
  fixed_t topheight;
  fixed_t speed;
  // 1 up, 0 waiting at the top (closed, for the close-then-open kinds),
  // -1 down, 2 the first wait of the five-minute door
  int direction;
  int topwait;
  int topcountdown;
  line_t *line;       // the activating line, NULL for sector specials
  int lighttag;       // non-zero: the line's tagged sectors' light follows the door
} vldoor_t;

void T_VerticalDoor(void *thinker);  // a vldoor_t
int EV_DoDoor(line_t *line, vldoor_e type);
int EV_DoLockedDoor(line_t *line, vldoor_e type, mobj_t *thing);
// A thing uses a manual door line: opens, or reverses, the sector behind it.
int EV_VerticalDoor(line_t *line, mobj_t *thing);
void P_SpawnDoorCloseIn30(sector_t *sec);
void P_SpawnDoorRaiseIn5Mins(sector_t *sec, int secnum);

#endif
