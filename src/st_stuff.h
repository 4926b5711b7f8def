// Status bar: the strip at the bottom of the 320x200 screen with the
// displayed player's ammunition, health, weapons or frags, face, armour,
// keys and ammunition counts; the screen palette effects of damage,
// pickups and powers; and the cheat keys handed on to the matcher.
#ifndef ST_STUFF_H
#define ST_STUFF_H

#include "d_event.h"
#include "d_player.h"
#include "r_data.h"
#include "vtypes.h"

// The bar's size and place in the virtual screen.
#define ST_HEIGHT 32
#define ST_WIDTH 320
#define ST_Y (200 - ST_HEIGHT)

// The face pictures: five pain levels of eight faces, then god and dead.
#define ST_NUMPAINFACES 5
#define ST_FACESTRIDE 8
#define ST_NUMFACES (ST_FACESTRIDE * ST_NUMPAINFACES + 2)
#define ST_GODFACE (ST_NUMPAINFACES * ST_FACESTRIDE)
#define ST_DEADFACE (ST_GODFACE + 1)

// The choices of the setting "ammo_colour_behaviour": whether a backpack
// changes the ammunition colour thresholds.
enum {
  ammo_colour_behaviour_no,
  ammo_colour_behaviour_full_only,
  ammo_colour_behaviour_yes,
  ammo_colour_behaviour_max
};

// The pictures of the view border: its fill flat and the eight bevel pieces.
extern patchnum_t grnrock;
extern patchnum_t brdr_t, brdr_b, brdr_l, brdr_r, brdr_tl, brdr_tr, brdr_bl, brdr_br;

// The palette number last selected, -1 after a start; the input layer selects
// it again when the full-screen window regains the focus.
extern int st_palette;

// What the bar shows, kept from tic to tic.
extern player_t *plyr;             // the displayed player
extern vboolean st_statusbaron;
extern int st_faceindex;           // into the face pictures
extern int st_fragscount;
extern int keyboxes[3];            // key picture per colour, -1 none

// Loads every picture of the bar and of the view border, once; a missing
// one is fatal.
void ST_Init(void);
void ST_Start(void);
void ST_Stop(void);
void ST_Ticker(void);
void ST_Drawer(vboolean statusbaron, vboolean refresh, vboolean fullmenu);
// The bar's pixels on screen 0 are not to be trusted: the next frame draws
// it whole.
void ST_ForgetPixels(void);
// Key-downs go to the cheat matcher; true when a cheat took the key.
vboolean ST_Responder(event_t *ev);
// After a video mode change.
void ST_SetResolution(void);
// The screen palette for the displayed player's damage, pickups and powers.
void ST_doPaletteStuff(void);
// The applier of the palette settings.
void M_ChangeApplyPalette(void);

#endif
