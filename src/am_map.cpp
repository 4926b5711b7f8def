// Automap. Stand-ins until the screens are built: the map never opens.

#include "am_map.h"

int mapcolor_plyr[4] = {112, 88, 64, 32};
int vmq_cheating;

vboolean AM_Responder(event_t *) { return vfalse; }
void AM_Drawer(void) {}
void AM_Ticker(void) {}
void AM_Stop(void) { automapmode &= ~am_active; }
void AM_clearMarks(void) {}
void M_ChangeMapMultisamling(void) {}
void M_ChangeMapTextured(void) {}
