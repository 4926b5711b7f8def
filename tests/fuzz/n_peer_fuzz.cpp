// Fuzz target: a received packet of unknown bytes, as a peer's incoming
// channel takes it: the TOC read, then the walk of its messages in TOC order,
// each body read from its offset. Whatever the walk accepted is packed again
// and must walk back to the same message types.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <enet/enet.h>

#include "g_state.h"
#include "n_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static unsigned in, out;
  if (!in) {
    netgame = netserver = vtrue;
    N_InitPeers();
    in = N_PeerAdd();
    out = N_PeerAdd();
  }

  std::vector<unsigned char> types;
  if (N_PeerLoadIncoming(in, data, size)) {
    unsigned char type;
    pbuf_t *body = N_PeerGetIncomingMessageData(in);
    while (N_PeerLoadNextMessage(in, &type)) {
      types.push_back(type);
      size_t at = M_PBufGetCursor(body);
      // A handler reads a few values from the body's offset on.
      zpk_object_t obj;
      for (int i = 0; i < 4 && zpk_read_object(&body->zpk, &obj); i++) {
      }
      pbuf_t *copy = N_PeerBeginMessage(out, NET_CHANNEL_RELIABLE, type);
      M_PBufWriteBytes(copy, M_PBufGetData(body) + at, M_PBufGetSize(body) - at);
    }
  }

  if (!types.empty()) {
    ENetPacket *packet = N_PeerGetPacket(out, NET_CHANNEL_RELIABLE);
    N_PeerClearReliable(out);
    std::vector<unsigned char> again;
    if (N_PeerLoadIncoming(in, packet->data, packet->dataLength)) {
      unsigned char type;
      while (N_PeerLoadNextMessage(in, &type))
        again.push_back(type);
    }
    enet_packet_destroy(packet);
    if (again != types) {
      fprintf(stderr, "repacked packet walks differently\n");
      __builtin_trap();
    }
  }
  return 0;
}
