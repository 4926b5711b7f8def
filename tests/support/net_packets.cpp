/*
 * Builds packets by queueing messages on a scratch peer's reliable channel and taking out what
 * that channel would send. Packet runs each writer on the buffer opened for its message, then
 * TakePacket copies the framed bytes and clears the channel, so nothing is left over for the next
 * packet. Chat and ClientSync return closures holding copies of their arguments, so they may run
 * after the caller's values are gone.
 */
#include "net_packets.h"

#include <enet/enet.h>

#include "n_peer.h"

const unsigned kScratchPeer = 9;

Bytes TakePacket(unsigned peernum, int chan)
{
  netpeer_t *np = N_PeerGet(peernum);
  netchan_t *c = chan == NET_CHANNEL_RELIABLE ? &np->netcom.reliable : &np->netcom.unreliable;
  if (c->toc.empty())
    return {};
  ENetPacket *packet = N_PeerGetPacket(peernum, chan);
  Bytes bytes(packet->data, packet->data + packet->dataLength);
  enet_packet_destroy(packet);
  if (chan == NET_CHANNEL_RELIABLE)
    N_PeerClearReliable(peernum);
  else
    N_PeerClearUnreliable(peernum);
  return bytes;
}

Bytes Packet(const std::vector<std::pair<unsigned char, Writer>> &messages)
{
  if (!N_PeerGet(kScratchPeer)) {
    // Peers are added until number 9 is handed out, which happens only on the first call while
    // that peer exists.
    while (N_PeerAdd() != kScratchPeer) {
    }
  }
  for (const auto &m : messages)
    m.second(N_PeerBeginMessage(kScratchPeer, NET_CHANNEL_RELIABLE, m.first));
  return TakePacket(kScratchPeer, NET_CHANNEL_RELIABLE);
}

void WriteStr(pbuf_t *pb, const std::string &s)
{
  M_PBufWriteString(pb, s.data(), s.size());
}

Writer Chat(int sender, const std::string &text, std::vector<int16_t> recipients)
{
  return [=](pbuf_t *pb) {
    M_PBufWriteUShort(pb, (uint16_t)sender);
    WriteStr(pb, text);
    M_PBufWriteArray(pb, (uint32_t)recipients.size());
    for (int16_t r : recipients)
      M_PBufWriteShort(pb, r);
  };
}

Writer ClientSync(int own, std::vector<Cmd> cmds, int ack_tic, int list_for)
{
  return [=](pbuf_t *pb) {
    M_PBufWriteInt(pb, 4);
    for (int p = 0; p < 4; p++) {
      M_PBufWriteShort(pb, (int16_t)p);
      // With own = 1 and list_for = -1, block 1 carries the commands and blocks 0, 2 and 3 carry
      // two zeros each.
      if (p == own || p == list_for) {
        M_PBufWriteUShort(pb, (uint16_t)cmds.size());
        for (const Cmd &c : cmds) {
          M_PBufWriteInt(pb, c.index);
          M_PBufWriteInt(pb, 100 + c.index);
          M_PBufWriteChar(pb, (int8_t)c.forward);
          M_PBufWriteChar(pb, 0);
          M_PBufWriteShort(pb, 0);
          M_PBufWriteShort(pb, 0);
          M_PBufWriteUChar(pb, 0);
          M_PBufWriteUChar(pb, 0);
        }
      } else {
        M_PBufWriteInt(pb, 0);
        M_PBufWriteInt(pb, 0);
      }
    }
    M_PBufWriteInt(pb, ack_tic);
  };
}
