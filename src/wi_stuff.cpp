// Intermission screen. Stand-ins until the screens are built: an
// intermission ends at its first tic, as when every counter is skipped.

#include "wi_stuff.h"

#include "g_level.h"

static vboolean wi_running;

void WI_Start(wbstartstruct_t *) { wi_running = vtrue; }
void WI_Ticker(void)
{
  if (wi_running) {
    wi_running = vfalse;
    G_WorldDone();
  }
}
void WI_Drawer(void) {}
void WI_End(void) {}
