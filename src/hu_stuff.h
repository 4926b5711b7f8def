// Heads-up display.
#ifndef HU_STUFF_H
#define HU_STUFF_H

#include "d_event.h"
#include "hu_lib.h"
#include "vtypes.h"

// The fonts, filled once by HU_Init: the small font (HUD text, menus, the
// finale), the digit font of the alternative HUD lines, the alternative
// HUD's big numbers and icons, the key icons; and the nine pieces of the
// message box.
extern patchnum_t hu_font[HU_FONTSIZE];
extern patchnum_t hu_font2[HU_FONTSIZE];
extern patchnum_t hu_font_hud[HU_FONTSIZE];
extern patchnum_t hu_fontk[HU_FONTSIZE];
extern patchnum_t hu_msgbg[9];

// What a character becomes typed with Shift, for the menus' text entry.
extern const char *shiftxform;
extern const char english_shiftxform[128];

// Marks a lump as recolourable by colour range (lump flag 2), when it exists.
void HU_SetLumpTrans(const char *name);
// The players' name labels, "Player 1: " to "Player 4: ".
extern const char *player_names[4];

// Loads the display's fonts, once; nothing while drawing is off. A font
// picture the data lacks is fatal.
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
