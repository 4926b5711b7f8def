// Intermission screen.
#ifndef WI_STUFF_H
#define WI_STUFF_H

#include "d_player.h"

void WI_Start(wbstartstruct_t *wbstartstruct);
void WI_Ticker(void);
void WI_Drawer(void);
void WI_End(void);

// A player asked to hurry: set by WI_checkForAccelerate, also read by the
// finale.
extern int acceleratestage;
// A fire or use button of any player in the game, pressed since the last
// tic, sets acceleratestage.
void WI_checkForAccelerate(void);

#endif
