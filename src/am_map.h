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

// A mark set on the map: its position (automap units, x -1 an empty slot),
// the size of its label in 320x200 pixels, the label (the mark's number) and
// the width of each of its digits.
typedef struct {
  int x, y;
  int w, h;
  char label[16];
  int widths[16];
} markpoint_t;

extern markpoint_t *markpoints;  // static zone memory, markpointnum_max entries
extern int markpointnum;         // marks in use
extern int markpointnum_max;
extern int mapcolor_me;    // the local player's chosen colour
extern int mapcolor_plyr[4];
extern int map_always_updates;
// The map cheat's level: 1 shows every line, 2 the things too.
extern int vmq_cheating;

vboolean AM_Responder(event_t *ev);
void AM_Drawer(void);
void AM_Ticker(void);
void AM_Start(void);
void AM_Stop(void);
void AM_clearMarks(void);
// Writes and measures the label of mark num from the digit patches.
void AM_setMarkParams(int num);
// The appliers of "map_use_multisamling" and "map_textured".
void M_ChangeMapMultisamling(void);
void M_ChangeMapTextured(void);

#endif
