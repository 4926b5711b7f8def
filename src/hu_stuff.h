// Heads-up display.
#ifndef HU_STUFF_H
#define HU_STUFF_H

#include "d_event.h"
#include "d_player.h"
#include "hu_layout.h"
#include "hu_lib.h"
#include "p_tick.h"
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

// The crosshair: its picture by "hudadd_crosshair" and, while locked on,
// where the aimed-at thing is.
typedef struct {
  int lump;  // -1: no picture
  int w, h;
  int flags;  // VPT_TRANS, with VPT_STRETCH when scaled
  int target_x, target_y, target_z;  // fixed_t: the aimed-at thing's point
  int target_sprite;                 // -1: no target this frame
  float target_screen_x, target_screen_y;  // 0: not locked on
} crosshair_t;

#define HU_CROSSHAIRS 4
extern crosshair_t crosshair;
extern const char *crosshair_nam[HU_CROSSHAIRS];      // lump names; the first is none
extern const char *crosshair_str[HU_CROSSHAIRS + 1];  // their names on the settings screen

// A message shown on a player's display for a while, such as the one of a
// secret found.
typedef struct {
  int ticks;        // tics still to show it
  int cm;           // colour range
  int sfx;          // the sound it starts with
  const char *msg;  // not owned
} custom_message_t;

// A message that waits before it shows; a level thinker.
typedef struct {
  thinker_t thinker;
  int plr;
  int delay;  // tics left
  custom_message_t msg;
} message_thinker_t;

extern custom_message_t custom_message[MAXPLAYERS];
extern custom_message_t *custom_message_p;  // the display player's
extern vboolean headsupactive;
// The display's lines: the level title; the automap's coordinates and
// statistics; the custom message of the displayed player; the OpenGL
// texture precaching's progress.
extern hu_textline_t w_title;
extern hu_textline_t w_coordx, w_coordy, w_coordz;
extern hu_textline_t w_map_monsters, w_map_secrets, w_map_items, w_map_time, w_map_totaltime;
extern hu_textline_t w_custom_message;
extern hu_textline_t w_precache;

// Loads the display's fonts, once; nothing while drawing is off. A font
// picture the data lacks is fatal.
void HU_Init(void);
vboolean HU_Responder(event_t *ev);
void HU_Drawer(void);
void HU_Erase(void);
// Sets up every line for the level and the displayed player; nothing while
// drawing is off.
void HU_Start(void);
void HU_Stop(void);
void HU_Ticker(void);
void HU_init_crosshair(void);
void HU_draw_crosshair(void);
// The demo progress bar; true when the frame should be presented.
vboolean HU_DrawDemoProgress(vboolean force);

// Shows msg on player plr's display for `ticks` tics in colour range cm and
// starts sound sfx, after `delay` tics when above 0. False, with nothing
// changed, when an argument is out of range.
vboolean SetCustomMessage(int plr, const char *msg, int delay, int ticks, int cm, int sfx);
// The think function of a waiting message.
void T_ShowMessage(void *thinker);

// The chat line: nothing creates it, so there is never one to ask or close.
vboolean HU_ChatActive(void);
void HU_DeactivateChat(void);

#endif
