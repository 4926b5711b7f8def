// Input events and their routing through the responders: while a menu is
// open only the menus see events; otherwise each responder is asked in turn
// until one takes the event, and the game's own responder gets the rest.

#include "d_event.h"

#include "am_map.h"
#include "d_display.h"
#include "d_interim.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "i_system.h"
#include "i_video.h"
#include "m_menu.h"
#include "st_stuff.h"

keybindings_t keybindings;

void D_PostEvent(event_t *ev)
{
  int mods = I_GetModifierState();
  keybindings.shiftdown = (mods & IMOD_SHIFT) != 0;
  keybindings.ctrldown = (mods & IMOD_CTRL) != 0;
  keybindings.altdown = (mods & IMOD_ALT) != 0;
  keybindings.metadown = (mods & IMOD_META) != 0;
  if (ev->type == ev_keydown || ev->type == ev_keyup) {
    vboolean down = ev->type == ev_keydown;
    if (ev->data1 == KEYD_LSUPER)
      keybindings.lsuperdown = down;
    else if (ev->data1 == KEYD_RSUPER)
      keybindings.rsuperdown = down;
  }

  // A demo being skipped through answers only to use, skip and quit.
  if (doSkip && (ev->type == ev_keydown || ev->type == ev_keyup)) {
    if (ev->data1 == key_quit)
      I_SafeExit(0);
    if (ev->data1 != key_use && ev->data1 != key_demo_skip)
      return;
  }

  if (nodrawers) {
    G_Responder(ev);
    return;
  }

  if (ev->type == ev_keydown && ev->data1 == key_screenshot)
    M_ScreenShot();

  if (menuactive) {
    M_Responder(ev);
    return;
  }

  if (HU_Responder(ev) || M_Responder(ev) || D_Responder(ev) || ST_Responder(ev) || AM_Responder(ev))
    return;
  G_Responder(ev);
}
