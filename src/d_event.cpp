// Input events: the modifier-key record and the entry point of the responder
// chain.

#include "d_event.h"

#include "d_display.h"
#include "i_input.h"

keybindings_t keybindings;

void (*D_RouteEvent)(event_t *ev) = D_RespondToEvent;

void D_PostEvent(event_t *ev)
{
  int mods = I_GetModifierKeys();
  keybindings.shiftdown = (mods & IMOD_SHIFT) != 0;
  keybindings.ctrldown = (mods & IMOD_CTRL) != 0;
  keybindings.altdown = (mods & IMOD_ALT) != 0;
  keybindings.metadown = (mods & IMOD_META) != 0;
  // The super keys are tracked from their own presses and releases.
  if (ev->type == ev_keydown || ev->type == ev_keyup) {
    vboolean down = ev->type == ev_keydown;
    if (ev->data1 == KEYD_LSUPER)
      keybindings.lsuperdown = down;
    else if (ev->data1 == KEYD_RSUPER)
      keybindings.rsuperdown = down;
  }
  D_RouteEvent(ev);
}
