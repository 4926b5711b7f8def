// Frame composition, the screen wipe between game states, and the global
// hot keys.
#ifndef D_DISPLAY_H
#define D_DISPLAY_H

#include "d_event.h"
#include "g_state.h"
#include "vtypes.h"

extern gamestate_t wipegamestate;  // the state the screen shows
extern int render_wipescreen;

extern int key_autorun, key_help, key_savegame, key_loadgame, key_soundvolume;
extern int key_quicksave, key_endgame, key_messages, key_quickload, key_quit;
extern int key_gamma, key_zoomout, key_zoomin;
extern int key_speed_default, key_speed_up, key_speed_down;
extern int key_nextlevel, key_level_restart, key_demo_endlevel, key_demo_skip;
extern int key_walkcamera, key_showalive, key_mlook, key_hud, key_setup, key_screenshot;

// The responder chain behind D_PostEvent.
void D_RespondToEvent(event_t *ev);
vboolean D_Responder(event_t *ev);
void D_Display(void);
void D_Wipe(void);

#endif
