// Intermission screen. Stand-ins until the screens are built (an
// intermission ends at its first tic, as when every counter is skipped), but
// for the check for a hurrying player, which the finale shares.

#include "wi_stuff.h"

#include "d_ticcmd.h"
#include "g_level.h"
#include "g_state.h"

int acceleratestage;

void WI_checkForAccelerate(void)
{
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    player_t *player = &players[i];
    if (player->cmd.buttons & BT_ATTACK) {
      if (!player->attackdown)
        acceleratestage = 1;
      player->attackdown = vtrue;
    } else {
      player->attackdown = vfalse;
    }
    if (player->cmd.buttons & BT_USE) {
      if (!player->usedown)
        acceleratestage = 1;
      player->usedown = vtrue;
    } else {
      player->usedown = vfalse;
    }
  }
}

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
