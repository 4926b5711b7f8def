// Finale screens. Stand-ins until the screens are built: starting the
// finale only changes the game state, as the real one does first.

#include "f_finale.h"

#include "g_state.h"

vboolean F_Responder(event_t *) { return vfalse; }
void F_Ticker(void) {}
void F_Drawer(void) {}
void F_StartFinale(void)
{
  gameaction = ga_nothing;
  gamestate = GS_FINALE;
}
