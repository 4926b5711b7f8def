// Menus. Stand-ins until the screens are built: opening a menu marks it
// open, so that the world stands still as it will, and the view size steps;
// nothing is drawn.

#include "m_menu.h"

#include "d_interim.h"
#include "g_state.h"

struct menu_s {
  int unused;
};
menu_t HelpDef, SoundDef, SetupDef;
short itemOn;
vboolean inhelpscreens;
vboolean BorderNeedRefresh;
int screenSize = 8;

vboolean M_Responder(event_t *) { return vfalse; }
void M_Ticker(void) {}
void M_Drawer(void) {}
void M_StartControlPanel(void)
{
  if (!menuactive)
    menuactive = 1;
}
void M_SetCurrentMenu(menu_t *) {}
void M_SetupNextMenu(menu_t *) {}
void M_SaveGame(int) {}
void M_LoadGame(int) {}
void M_QuickSave(void) {}
void M_QuickLoad(void) {}
void M_EndGame(int) {}
void M_ChangeMessages(int) {}
void M_QuitVORN(int) {}
// The view size steps 0..8; growing at the largest size toggles the HUD.
void M_SizeDisplay(int choice)
{
  if (choice) {
    if (screenSize < 8)
      screenSize++;
    else
      hud_displayed = !hud_displayed;
  } else if (screenSize > 0) {
    screenSize--;
  }
}
void M_Init(void) {}
