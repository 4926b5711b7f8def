// Status bar. Stand-ins until the screens are built: no cheat is matched and
// nothing is drawn.

#include "st_stuff.h"

vboolean ST_Responder(event_t *) { return vfalse; }
void ST_Drawer(vboolean, vboolean, vboolean) {}
void ST_Ticker(void) {}
void ST_Start(void) {}
void ST_Init(void) {}
