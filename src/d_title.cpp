// The title loop. Stand-ins until the attract sequence is built: advancing
// shows the title screen state and clears the request, nothing more.

#include "d_title.h"

#include "d_loop.h"
#include "g_state.h"

void D_DoAdvanceDemo(void)
{
  advancedemo = vfalse;
  gameaction = ga_nothing;
  gamestate = GS_DEMOSCREEN;
}
void D_PageTicker(void) {}
void D_PageDrawer(void) {}
