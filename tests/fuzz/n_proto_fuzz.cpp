// Fuzz target: a packet of unknown bytes from a client, handled by a delta
// server with clients in slots 1 to 3 and a refused peer without a slot.
// The first byte picks the sending peer; the rest is the packet. Whatever
// it holds, the server's tables stay within their bounds.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "d_player.h"
#include "g_state.h"
#include "n_msg.h"
#include "n_peer.h"
#include "n_proto.h"
#include "p_cmd.h"
#include "p_user.h"
#include "z_zone.h"

static void check_bounds(void)
{
  for (unsigned peernum = 1; peernum <= 4; peernum++) {
    netpeer_t *np = N_PeerGet(peernum);
    if (!np)
      continue;
    for (const command_queue_t &q : np->sync.commands) {
      if (q.run_queue.size() > N_MAX_QUEUED_COMMANDS ||
          q.sync_queue.size() > N_MAX_FORWARDED_COMMANDS) {
        fprintf(stderr, "a queue outgrew its bound\n");
        __builtin_trap();
      }
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready;
  if (!ready) {
    ready = true;
    netgame = netserver = vtrue;
    netsync = NET_SYNC_TYPE_DELTA;
    P_InitCommands();
    for (int i = 0; i < MAXPLAYERS; i++)
      P_SetName(i, Z_Strdup("Player", PU_STATIC, NULL));
    playeringame[0] = vtrue;
  }
  if (!size)
    return 0;
  N_InitPeers();
  for (int i = 0; i < MAXPLAYERS; i++) {
    playeringame[i] = i == 0;
    players[i].playerstate = PST_LIVE;
  }
  for (int i = 0; i < 4; i++)
    SV_SetupNewPeer(N_PeerAdd());
  unsigned from = 1 + data[0] % 4;
  N_HandlePacket(from, data + 1, size - 1);
  check_bounds();
  return 0;
}
