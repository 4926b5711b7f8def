// The title loop. Stand-ins until the attract sequence is built: advancing
// shows the title screen state and clears the request, nothing more.

#include "d_title.h"

#include "d_loop.h"
#include "g_state.h"

int demosequence = -1;

void D_StartTitle(void)
{
  gameaction = ga_nothing;
  demosequence = -1;
  D_AdvanceDemo();
}

void D_AdvanceDemo(void) { advancedemo = vtrue; }

void D_DoAdvanceDemo(void)
{
  advancedemo = vfalse;
  gameaction = ga_nothing;
  gamestate = GS_DEMOSCREEN;
}
void D_PageTicker(void) {}
void D_PageDrawer(void) {}
