// Status bar.
#ifndef ST_STUFF_H
#define ST_STUFF_H

#include "d_event.h"
#include "vtypes.h"

// Loads the status bar's graphics, once.
void ST_Init(void);
vboolean ST_Responder(event_t *ev);
void ST_Drawer(vboolean statusbaron, vboolean refresh, vboolean fullmenu);
void ST_Ticker(void);
void ST_Start(void);
// The applier of the three palette settings: the palette effects again.
void M_ChangeApplyPalette(void);

#endif
