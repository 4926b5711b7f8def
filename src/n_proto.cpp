// The protocol's behaviour. The packet walk is built: every message of a
// packet is taken in TOC order and unknown types are reported. What each
// type does, admission, the setup and the sync messages are stand-ins until
// the messages and their handlers are built; each stand-in is marked.

#include "n_proto.h"

#include "g_state.h"
#include "lprintf.h"
#include "n_peer.h"
#include "p_user.h"

const char *const nm_names[9] = {
  "setup", "auth response", "server message", "sync", "player message",
  "player preference change", "auth request", "RCON command", "vote request",
};

void N_HandlePacket(unsigned int peernum, const unsigned char *data, size_t size)
{
  if (!N_PeerLoadIncoming(peernum, data, size)) {
    D_Log(LOG_NET, "N_HandlePacket: Ignoring packet with malformed TOC.\n");
    return;
  }

  unsigned char type;
  while (N_PeerLoadNextMessage(peernum, &type)) {
    if (type < nm_setup || type > nm_voterequest) {
      netpeer_t *np = N_PeerGet(peernum);
      P_Printf(consoleplayer, "Received unknown message type %u from peer %s:%u.\n", type,
               N_PeerAddress(np), N_PeerPort(np));
      continue;
    }
    if (type != nm_sync)
      D_Log(LOG_NET, "Handling [%s] message.\n", nm_names[type - 1]);
    // Stand-in: the role checks and the handlers of the nine types come with
    // the protocol; until then a known message is walked past unread.
  }
}

// Stand-in: admission is not built, so a new peer gets no player slot.
void SV_SetupNewPeer(unsigned int) {}

// Stand-in: no setup message is sent.
void SV_SendSetup(unsigned int) {}

// Stand-in: with no setup sent there is nothing to send again.
void SV_ResyncPeers(void) {}

// Stand-in: preference changes are not sent.
void CL_SendColorIndexChange(int) {}

// Stand-in: no sync message is packed.
void N_UpdateSync(void) {}
