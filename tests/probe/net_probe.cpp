// The test build of the engine (ostrel_probe, never installed): from the
// environment it binds the sync log to a file (OSTREL_PROBE_SYNC) and, with
// OSTREL_PROBE_WALK set, holds the forward key down from the 70th tic on and
// taps the right-turn key every 35 tics, so a client moves on its own.

#include <cstdlib>

#include "d_event.h"
#include "g_game.h"
#include "g_state.h"
#include "lprintf.h"
#include "p_checksum.h"

static void post_key(evtype_t type, int key)
{
  event_t ev = {};
  ev.type = type;
  ev.data1 = key;
  D_PostEvent(&ev);
}

static void probe_tic(int tic)
{
  static bool walking;
  if (tic >= 70 && !walking) {
    walking = true;
    post_key(ev_keydown, key_up);
  }
  if (walking && tic % 35 == 0)
    post_key(ev_keydown, key_right);
  else if (walking && tic % 35 == 5)
    post_key(ev_keyup, key_right);
}

static struct probe_s {
  probe_s()
  {
    if (const char *path = getenv("OSTREL_PROBE_SYNC"))
      D_EnableLogChannel(LOG_SYNC, path);
    if (getenv("OSTREL_PROBE_WALK"))
      P_Checksum = probe_tic;
  }
} probe;
