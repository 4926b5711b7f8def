// Menus. Stand-ins until the screens are built: opening a menu marks it
// open, so that the world stands still as it will; nothing is drawn.

#include "m_menu.h"

#include "g_state.h"

struct menu_s {
  int unused;
};
menu_t HelpDef, SoundDef, SetupDef;
short itemOn;
vboolean inhelpscreens;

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
void M_SizeDisplay(int) {}
