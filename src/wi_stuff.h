// Intermission screen.
#ifndef WI_STUFF_H
#define WI_STUFF_H

#include "d_player.h"

void WI_Start(wbstartstruct_t *wbstartstruct);
void WI_Ticker(void);
void WI_Drawer(void);
void WI_End(void);

#endif
