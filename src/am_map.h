// Automap.
#ifndef AM_MAP_H
#define AM_MAP_H

#include "d_event.h"
#include "vtypes.h"

typedef enum {
  am_active = 1,
  am_overlay = 2,
  am_rotate = 4,
  am_follow = 8,
  am_grid = 16,
} automapmode_e;

extern int automapmode;
extern int mapcolor_me;    // the local player's chosen colour
extern int mapcolor_plyr[4];
extern int map_always_updates;
// The map cheat's level: 1 shows every line, 2 the things too.
extern int vmq_cheating;

vboolean AM_Responder(event_t *ev);
void AM_Drawer(void);
void AM_Ticker(void);
void AM_Stop(void);
void AM_clearMarks(void);
// The appliers of "map_use_multisamling" and "map_textured".
void M_ChangeMapMultisamling(void);
void M_ChangeMapTextured(void);

#endif
