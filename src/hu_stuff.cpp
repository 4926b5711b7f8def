// Heads-up display. Stand-ins until the screens are built: the display takes
// no event and draws nothing.

#include "hu_stuff.h"

vboolean BorderNeedRefresh;
const char *player_names[4] = {"Player 1: ", "Player 2: ", "Player 3: ", "Player 4: "};

vboolean HU_Responder(event_t *) { return vfalse; }
void HU_Drawer(void) {}
void HU_Erase(void) {}
void HU_Start(void) {}
void HU_Ticker(void) {}
void HU_NextHud(void) {}
void HU_MoveHud(int) {}
vboolean HU_DrawDemoProgress(vboolean) { return vfalse; }
void HU_Init(void) {}
