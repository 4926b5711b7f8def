// Menus.
#ifndef M_MENU_H
#define M_MENU_H

#include "d_event.h"
#include "vtypes.h"

typedef struct menu_s menu_t;
extern menu_t HelpDef, SoundDef, SetupDef;
extern short itemOn;
extern vboolean inhelpscreens;
extern vboolean BorderNeedRefresh;  // the view border and status bar are redrawn in full
extern int screenSize;  // the view size step, 0..8
extern int hud_displayed;

// Menu start-up, once.
void M_Init(void);
vboolean M_Responder(event_t *ev);
void M_Ticker(void);
void M_Drawer(void);
void M_StartControlPanel(void);
void M_SetCurrentMenu(menu_t *menu);
void M_SetupNextMenu(menu_t *menu);
void M_SaveGame(int choice);
void M_LoadGame(int choice);
void M_QuickSave(void);
void M_QuickLoad(void);
void M_EndGame(int choice);
void M_ChangeMessages(int choice);
void M_QuitVORN(int choice);
void M_SizeDisplay(int choice);

#endif
