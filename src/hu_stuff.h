// Heads-up display.
#ifndef HU_STUFF_H
#define HU_STUFF_H

#include "d_event.h"
#include "vtypes.h"

extern vboolean BorderNeedRefresh;
// The players' name labels, "Player 1: " to "Player 4: ".
extern const char *player_names[4];

// Loads the display's fonts, once.
void HU_Init(void);
vboolean HU_Responder(event_t *ev);
void HU_Drawer(void);
void HU_Erase(void);
void HU_Start(void);
void HU_Ticker(void);
void HU_NextHud(void);
void HU_MoveHud(int force);
// The demo progress bar; true when the frame should be presented.
vboolean HU_DrawDemoProgress(vboolean force);

#endif
