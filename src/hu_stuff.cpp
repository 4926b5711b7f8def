// Heads-up display. Stand-ins until the screens are built: the display takes
// no event and draws nothing but the demo progress bar.

#include "hu_stuff.h"

#include <cstdint>

#include "g_demo.h"
#include "g_state.h"
#include "i_timer.h"
#include "m_configvars.h"
#include "v_video.h"

vboolean BorderNeedRefresh;
const char *player_names[4] = {"Player 1: ", "Player 2: ", "Player 3: ", "Player 4: "};

vboolean HU_Responder(event_t *) { return vfalse; }
void HU_Drawer(void) {}
void HU_Erase(void) {}
void HU_Start(void) {}
void HU_Ticker(void) {}
void HU_NextHud(void) {}
void HU_MoveHud(int) {}
void HU_Init(void) {}

// --- The demo progress bar

vboolean HU_DrawDemoProgress(vboolean force)
{
  static int last_len = -1;
  static unsigned last_time;

  if (gamestate == GS_DEMOSCREEN || !(demoplayback || democontinue) || !hudadd_demoprogressbar)
    return vfalse;

  int64_t total = demo_tics_count;
  if (doSkip && demo_skiptics > 0 && demo_skiptics < demo_tics_count)
    total = demo_skiptics;
  int64_t scale = total * demo_playerscount;
  if (scale <= 0)
    return vfalse;
  int64_t len = (int64_t)SCREENWIDTH * demo_curr_tic / scale;
  if (len > SCREENWIDTH)
    len = SCREENWIDTH;

  if (!force) {
    unsigned now = I_GetTicks();
    int64_t left = total - demo_curr_tic / demo_playerscount;
    unsigned wait = left > 35 ? 500 : 15;
    if (now - last_time < wait)
      return vfalse;
    if (len == last_len || len == last_len + 1)
      return vfalse;
    last_time = now;
  }
  last_len = (int)len;

  V_FillRect(0, 0, SCREENHEIGHT - 4, (int)len, 4, 4);
  if (len > 4)
    V_FillRect(0, 2, SCREENHEIGHT - 3, (int)len - 4, 2, 0);
  return vtrue;
}
