// Packets as a peer would send them, built with the engine's own framing on
// a scratch peer that no handler sees: for tests that hand a packet to the
// handlers in process or send it to a real server over a raw connection.
#ifndef NET_PACKETS_H
#define NET_PACKETS_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "m_pbuf.h"

typedef std::vector<uint8_t> Bytes;
// Writes one message's body.
typedef std::function<void(pbuf_t *)> Writer;

// The scratch peer's number; the peer table must be set up (N_InitPeers).
extern const unsigned kScratchPeer;

// The packet a channel of a peer would send now; the channel is emptied.
Bytes TakePacket(unsigned peernum, int chan);
// One packet of messages, each type with the body its writer makes.
Bytes Packet(const std::vector<std::pair<unsigned char, Writer>> &messages);

void WriteStr(pbuf_t *pb, const std::string &s);
// A player message from `sender` to the recipients.
Writer Chat(int sender, const std::string &text, std::vector<int16_t> recipients);

struct Cmd {
  int index;
  int forward;
};

// A client's sync: four blocks, commands for `own` (and `list_for`), the
// acknowledgements for the rest, then the acknowledged tic.
Writer ClientSync(int own, std::vector<Cmd> cmds, int ack_tic = 0, int list_for = -1);

#endif
