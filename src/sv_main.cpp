// The server's command limits and its clean-up after each pass of tics.

#include "sv_main.h"

#include <climits>

#include "d_player.h"
#include "g_state.h"
#include "m_configvars.h"
#include "n_network.h"
#include "n_peer.h"
#include "n_state.h"
#include "p_user.h"

// The slot the periodic catch-up went to last; kept across levels and
// connections.
static int catchup_playernum;

// Every 70 tics the catch-up moves on to the next slot in the game that is
// not the server's own; one full cycle at most.
static vboolean catchup_moves_on(void)
{
  for (int i = 0; i < MAXPLAYERS; i++) {
    catchup_playernum = (catchup_playernum + 1) % MAXPLAYERS;
    if (playeringame[catchup_playernum] && catchup_playernum != consoleplayer)
      return vtrue;
  }
  return vfalse;
}

unsigned int SV_GetPlayerCommandLimit(int playernum)
{
  player_t *player = &players[playernum];
  if (!player->mo)
    return 0;

  netticcmd_queue_t *run;
  if (!SV_GetCommandSync(playernum, playernum, NULL, NULL, NULL, &run)) {
    P_Printf(consoleplayer, "SV_GetPlayerCommandLimit: Player %d disconnected\n", playernum);
    return 0;
  }
  size_t queued = run->size();
  if (!queued)
    return 0;
  if (!sv_limit_player_commands || player->playerstate == PST_DEAD)
    return 8;
  if (!player->mo->momx && !player->mo->momy && !player->mo->momz)
    return 2;
  if (queued <= 2)
    return 1;
  if (gametic % 70 == 0 && catchup_moves_on())
    return 2;
  if (queued < 9)
    return 1;
  return 2;
}

// A peer whose acknowledged state is older than this holds no snapshot back:
// its base goes, and the next sync update sends it a fresh setup instead.
// Otherwise one peer that never acknowledges (its transport alive, its game
// stuck) would keep a snapshot of every tic for as long as it stays.
#define SV_MAX_DELTA_BASE_AGE (5 * 35)  // five seconds of tics

// Drops the forwarded commands each peer has acknowledged and the snapshots
// below the oldest tic any peer still needs as a delta base. The latest
// snapshot always stays: the next setup sends it.
void SV_CleanupOldCommandsAndStates(void)
{
  if (!N_IsNetServer())
    return;

  int oldest = gametic;
  int too_old = gametic - SV_MAX_DELTA_BASE_AGE;
  netpeer_iter_t *it = NULL;
  netpeer_t *np;
  while (N_PeerIter(&it, &np)) {
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (i == (int)np->playernum)
        continue;
      command_queue_t *q = &np->sync.commands[i];
      P_RemoveOldCommands(q->received < INT_MAX ? q->received + 1 : INT_MAX, &q->sync_queue);
    }
    if (np->sync.tic > 0 && np->sync.tic > too_old && np->sync.tic <= gametic &&
        np->sync.tic < oldest)
      oldest = np->sync.tic;
  }
  if (netsync != NET_SYNC_TYPE_DELTA)
    return;
  game_state_t *latest = N_GetLatestState();
  if (latest && latest->tic < oldest)
    oldest = latest->tic;
  N_RemoveOldStates(oldest);
}
