// The menus: the engine that draws classic picture pages with their skull
// cursor and a centred message box over the game and takes every input
// while open, its small text and slider drawing, and the classic pages
// themselves (new game, options, sound, mouse, setup list, save and load,
// help and credits, quit, end game, quick save and quick load).
#ifndef M_MENU_H
#define M_MENU_H

#include "d_event.h"
#include "g_save.h"
#include "vtypes.h"

typedef enum {
  mnact_inactive,  // closed
  mnact_float,     // a page over the game
  mnact_full,      // a full-screen page (setup screens, key help)
} menuactive_e;

// One entry of a classic page.
typedef struct {
  short status;  // -1 a blank line the cursor skips, 1 an entry, 2 a slider, 0 not choosable
  char name[10];  // its picture's lump name; empty: none
  void (*routine)(int choice);
  char alphaKey;         // the shortcut key that moves the cursor here
  const char *alttext;   // drawn instead of the picture when pictures are missing
} menuitem_t;

typedef struct menu_s {
  short numitems;
  struct menu_s *prevMenu;  // where Backspace goes; null: nowhere
  menuitem_t *menuitems;
  void (*routine)(void);    // the page's drawer, before the entries
  short x, y;               // the first entry; entries are 16 apart
  short lastOn;             // the cursor when the page was last left
} menu_t;

extern menu_t MainDef, EpiDef, NewDef, LoadDef, SaveDef, OptionsDef, SoundDef, MouseDef, SetupDef;
extern menu_t ReadDef1, ReadDef2, HelpDef, ExtHelpDef;
extern menuitem_t MainMenu[], EpisodeMenu[], LoadMenu[];

extern menu_t *currentMenu;
extern short itemOn;
extern short whichSkull, skullAnimCounter;

// The message box.
extern int messageToPrint;
extern const char *messageString;
extern void (*messageRoutine)(int key);
extern vboolean messageNeedsInput;
extern int messageLastMenuActive;

extern vboolean inhelpscreens;      // a help or credits picture is drawn this frame
extern vboolean BorderNeedRefresh;  // the view border and status bar are redrawn in full
extern char menu_buffer[64];        // scratch text of the setup rows
extern int joywait, mousewait;      // I_GetTime before which joystick and mouse events are ignored

// The pages' state; a slot's description is as long as a savegame keeps.
extern char savegamestrings[10][SAVESTRINGSIZE];
extern vboolean saveStringEnter;
extern int quickSaveSlot;  // -1 none chosen, -2 the save page chooses it, else the slot
extern int screenSize;     // the view size step 0..8, beside "screenblocks" 3..11
extern int extended_help_count, extended_help_index;

// Start-up, once, after the configuration and the WADs are read.
void M_Init(void);
// The appliers start-up runs, in order, so that the configuration read
// takes effect; null-terminated.
extern void (*const M_StartupAppliers[])(void);
// True when the menus took the event.
vboolean M_Responder(event_t *ev);
void M_Ticker(void);
void M_Drawer(void);

void M_StartControlPanel(void);
void M_StartMessage(const char *text, void (*routine)(int key), vboolean needsinput);
void M_StopMessage(void);
void M_SetupNextMenu(menu_t *menu);
void M_SetCurrentMenu(menu_t *menu);
void M_ClearMenus(void);

// Text in 320x200 units with the small font, upper-cased; characters the
// font lacks advance 4. M_WriteText: "\n" goes 12 down to the first x, a
// glyph advances its width, drawing stops at the buffer's right edge.
void M_WriteText(int x, int y, const char *text, int cm);
int M_StringWidth(const char *text);
int M_StringHeight(const char *text);
// The setup rows' text: glyphs overlap by one pixel, drawing stops at 320.
void M_DrawString(int x, int y, int cm, const char *text);
void M_DrawMenuString(int x, int y, int cm);
int M_GetPixelWidth(const char *text);
void M_DrawStringCentered(int x, int y, int cm, const char *text);
// The picture when the data has it, else the text centred on the screen.
void M_DrawTitle(int x, int y, const char *patch, int cm, const char *alttext, int altcm);
// The key's printable name into menu_buffer at offset; the new end.
int M_GetKeyString(int key, int offset);
void M_DrawThermo(int x, int y, int width, int dot);
// A cell beside an entry of a page: empty ("M_CELL1") or chosen ("M_CELL2").
void M_DrawEmptyCell(const menu_t *menu, int item);
void M_DrawSelCell(const menu_t *menu, int item);
void M_DrawBackground(const char *flat, int screen);

// Page routines the global keys, the window and the savegame reader call.
void M_SaveGame(int choice);
void M_LoadGame(int choice);
void M_QuickSave(void);
void M_QuickLoad(void);
void M_EndGame(int choice);
void M_ChangeMessages(int choice);
void M_QuitVORN(int choice);
void M_SizeDisplay(int choice);
void M_ForcedLoadGame(const char *text);
// Steps a mouse setting by one within 0..99.
void M_Mouse(int choice, int *value);
// The credits page, also shown by the title loop.
void M_DrawCredits(void);
// Reads the eight slot descriptions from the savegame files.
void M_ReadSaveStrings(void);

#endif
