// Peers, channels and packet framing. Messages are never sent one by one:
// the packers append bodies to a channel and register each in its table of
// contents, and once per service pass each non-empty output channel becomes
// one packet:
//
//   TOC     a MessagePack map of N pairs {body offset: message type}, both
//           unsigned integers in their smallest form, in packing order
//   bodies  the N bodies back to back; offsets count from the first byte
//           after the TOC
//
// Received packets come from anyone: the TOC is read through a reader bound
// to the packet's bytes, its count is checked against what the packet can
// hold, and its offsets must lie inside the bodies and strictly ascend, as
// the packer writes them, so no body is handled twice.
//
// Sections: the peer table; channels and packets; command queue accessors.

#include "n_peer.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "d_player.h"
#include "g_state.h"
#include "lprintf.h"
#include "n_network.h"
#include "p_user.h"

// Bytes of a packet shown in the network log and in the dumps of bad packets.
#define PACKET_DUMP_BYTES 26

// ---------------------------------------------------------------------------
// The peer table: keyed by number, walked in ascending order.

typedef std::map<unsigned int, netpeer_t *> peer_table_t;

static peer_table_t *net_peers;

struct netpeer_iter_s {
  peer_table_t::iterator next;
  unsigned int current;  // the peer the walk stands on
};

static void init_channel(netchan_t *chan)
{
  chan->toc.clear();
  chan->toc_next = 0;
  M_PBufInit(&chan->messages);
  M_PBufInit(&chan->packet_data);
  M_PBufInit(&chan->packed_toc);
}

static void clear_channel(netchan_t *chan)
{
  chan->toc.clear();
  chan->toc_next = 0;
  M_PBufClear(&chan->messages);
  M_PBufClear(&chan->packet_data);
  M_PBufClear(&chan->packed_toc);
}

static void free_channel(netchan_t *chan)
{
  chan->toc.clear();
  chan->toc.shrink_to_fit();
  chan->toc_next = 0;
  M_PBufFree(&chan->messages);
  M_PBufFree(&chan->packet_data);
  M_PBufFree(&chan->packed_toc);
}

static netpeer_t *peer_or_fatal(unsigned int peernum, const char *what)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    I_Error("%s: Invalid peer number %d.\n", what, (int)peernum);
  return np;
}

const char *N_PeerAddress(const netpeer_t *np)
{
  return N_IPToConstString(np && np->peer ? ntohl(np->peer->address.host) : 0);
}

unsigned int N_PeerPort(const netpeer_t *np)
{
  return np && np->peer ? np->peer->address.port : 0;
}

// Only a server's peer that holds a client slot takes its player out of the
// game: a peer without a slot (refused at admission, or never admitted) and
// a client's server peer leave slot 0, the server's own, alone.
static void free_peer(netpeer_t *np)
{
  P_Printf(consoleplayer, "Removing peer %u %s:%u\n", np->peernum, N_PeerAddress(np),
           N_PeerPort(np));
  if (N_IsNetServer() && np->playernum >= 1 && np->playernum < MAXPLAYERS)
    players[np->playernum].playerstate = PST_DISCONNECTED;

  free_channel(&np->netcom.incoming);
  free_channel(&np->netcom.reliable);
  free_channel(&np->netcom.unreliable);
  for (command_queue_t &q : np->sync.commands) {
    P_RecycleCommandQueue(&q.sync_queue);
    P_RecycleCommandQueue(&q.run_queue);
    q.received = q.run = 0;
  }
  M_BufferFree(&np->sync.delta.data);
  delete np;
}

void N_InitPeers(void)
{
  if (net_peers) {
    while (!net_peers->empty())
      N_PeerRemove(net_peers->begin()->second);
    return;
  }
  net_peers = new peer_table_t;
}

unsigned int N_PeerAdd(void)
{
  if (!net_peers)
    N_InitPeers();

  netpeer_t *np = new netpeer_t();
  init_channel(&np->netcom.incoming);
  init_channel(&np->netcom.reliable);
  init_channel(&np->netcom.unreliable);
  M_BufferInit(&np->sync.delta.data);

  unsigned int num = 1;
  for (const auto &entry : *net_peers) {
    if (entry.first != num)
      break;
    num++;
  }
  np->peernum = num;
  np->connect_time = N_Clock();
  (*net_peers)[num] = np;
  return num;
}

void N_PeerSetConnected(unsigned int peernum, ENetPeer *peer)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    I_Error("N_PeerSetConnected: Invalid peer %d.\n", (int)peernum);
  np->peer = peer;
  np->connect_time = 0;
  if (N_IsNetClient() && peer)
    enet_peer_throttle_configure(peer, 5000, 1, 2);
}

void N_PeerSetDisconnected(unsigned int peernum, unsigned int reason)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    I_Error("N_PeerSetDisconnected: Invalid peer %d.\n", (int)peernum);
  np->disconnect_time = N_Clock();
  if (np->peer)
    enet_peer_disconnect(np->peer, reason);
}

void N_PeerRemove(netpeer_t *np)
{
  if (!net_peers || !np)
    return;
  auto it = net_peers->find(np->peernum);
  if (it == net_peers->end() || it->second != np)
    return;
  net_peers->erase(it);
  free_peer(np);
}

// Erasing from the map leaves the walk's next position valid.
void N_PeerIterRemove(netpeer_iter_t *it)
{
  netpeer_t *np = N_PeerGet(it->current);
  if (np)
    N_PeerRemove(np);
}

unsigned int N_PeerGetCount(void)
{
  return net_peers ? (unsigned int)net_peers->size() : 0;
}

netpeer_t *N_PeerGet(unsigned int peernum)
{
  if (!net_peers)
    return NULL;
  auto it = net_peers->find(peernum);
  return it == net_peers->end() ? NULL : it->second;
}

netpeer_t *CL_GetServerPeer(void)
{
  return N_PeerGet(1);
}

// ENet resets its peer, connection identifier included, before it reports
// the disconnect, so the handle itself identifies the connection. A record
// goes with its connection's disconnect, so no stale record holds a handle
// that ENet has given to a new connection.
unsigned int N_PeerForPeer(const ENetPeer *peer)
{
  if (!net_peers || !peer)
    return 0;
  for (const auto &entry : *net_peers)
    if (entry.second->peer == peer)
      return entry.first;
  return 0;
}

// On a server slot 0 is its own: a peer that has not been given a slot
// (playernum still 0) plays nothing.
netpeer_t *N_PeerForPlayer(unsigned int playernum)
{
  if (!net_peers || (playernum == 0 && N_IsNetServer()))
    return NULL;
  for (const auto &entry : *net_peers)
    if (entry.second->playernum == playernum)
      return entry.second;
  return NULL;
}

unsigned int N_PeerGetNumForPlayer(unsigned int playernum)
{
  netpeer_t *np = N_PeerForPlayer(playernum);
  return np ? np->peernum : 0;
}

vboolean N_PeerIter(netpeer_iter_t **it, netpeer_t **np)
{
  if (!net_peers) {
    *np = NULL;
    return vfalse;
  }
  if (!*it) {
    *it = new netpeer_iter_t;
    (*it)->next = net_peers->begin();
    (*it)->current = 0;
  }
  if ((*it)->next == net_peers->end()) {
    delete *it;
    *it = NULL;
    *np = NULL;
    return vfalse;
  }
  *np = (*it)->next->second;
  (*it)->current = (*it)->next->first;
  ++(*it)->next;
  return vtrue;
}

vboolean N_PeerCheckTimeout(unsigned int peernum)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    return vfalse;
  time_t now = N_Clock();
  if (np->connect_time && now - np->connect_time > N_PEER_TIMEOUT)
    return vtrue;
  if (np->disconnect_time && now - np->disconnect_time > N_PEER_TIMEOUT)
    return vtrue;
  return vfalse;
}

void N_PeerResetSync(unsigned int peernum)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    I_Error("N_PeerResetSync: Invalid peer number %d.\n", (int)peernum);
  np->sync.initialized = vfalse;
  np->sync.outdated = vfalse;
}

// ---------------------------------------------------------------------------
// Channels and packets

static netchan_t *output_channel(netpeer_t *np, int chan_type, const char *what)
{
  if (chan_type == NET_CHANNEL_RELIABLE)
    return &np->netcom.reliable;
  if (chan_type == NET_CHANNEL_UNRELIABLE)
    return &np->netcom.unreliable;
  I_Error("%s: Invalid network channel %d.\n", what, chan_type);
  return NULL;
}

static void log_packet(const char *what, const unsigned char *data, size_t size)
{
  D_Log(LOG_NET, "%s (packet size %zu):\n", what, size);
  for (size_t i = 0; i < size && i < PACKET_DUMP_BYTES; i++)
    D_Log(LOG_NET, "%02X ", data[i]);
  D_Log(LOG_NET, "\n");
}

static void print_bytes(const unsigned char *data, size_t size)
{
  for (size_t i = 0; i < size && i < PACKET_DUMP_BYTES; i++)
    printf("%02X ", data[i]);
  printf("\n");
}

pbuf_t *N_PeerBeginMessage(unsigned int peernum, int chan_type, unsigned char type)
{
  netpeer_t *np = peer_or_fatal(peernum, "N_PeerBeginMessage");
  netchan_t *chan = output_channel(np, chan_type, "N_PeerBeginMessage");
  size_t end = M_PBufGetSize(&chan->messages);
  chan->toc.push_back({(unsigned int)end, type});
  M_PBufSeek(&chan->messages, end);
  return &chan->messages;
}

static void serialize_toc(netchan_t *chan)
{
  pbuf_t *out = &chan->packed_toc;
  M_PBufClear(out);
  if (!M_PBufWriteMap(out, (uint32_t)chan->toc.size()))
    I_Error("Error writing map: %s.\n", M_PBufGetError(out));
  D_Log(LOG_MEM, "serialize_toc: Buffer cursor, size, capacity: %zu/%zu/%zu\n",
        M_PBufGetCursor(out), M_PBufGetSize(out), M_PBufGetCapacity(out));
  for (const tocentry_t &entry : chan->toc) {
    if (!M_PBufWriteUInt(out, entry.index))
      I_Error("Error writing UInt: %s.\n", M_PBufGetError(out));
    if (!M_PBufWriteUChar(out, entry.type))
      I_Error("Error writing UChar: %s\n", M_PBufGetError(out));
  }
}

ENetPacket *N_PeerGetPacket(unsigned int peernum, int chan_type)
{
  netpeer_t *np = peer_or_fatal(peernum, "N_PeerGetPacket");
  netchan_t *chan = output_channel(np, chan_type, "N_PeerGetPacket");

  serialize_toc(chan);
  size_t toc_size = M_PBufGetSize(&chan->packed_toc);
  size_t body_size = M_PBufGetSize(&chan->messages);
  enet_uint32 flags =
      chan_type == NET_CHANNEL_RELIABLE ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
  ENetPacket *packet = enet_packet_create(NULL, toc_size + body_size, flags);
  if (!packet)
    I_Error("N_PeerGetPacket: Error allocating a packet of %zu bytes.\n", toc_size + body_size);
  memcpy(packet->data, M_PBufGetData(&chan->packed_toc), toc_size);
  if (body_size)
    memcpy(packet->data + toc_size, M_PBufGetData(&chan->messages), body_size);

  // Sync messages go out every tic; only the rest is worth a log line.
  if (packet->dataLength < 3 || packet->data[2] != nm_sync)
    log_packet("Sending packet", packet->data, packet->dataLength);
  return packet;
}

static void send_packet(netpeer_t *np, int chan_type)
{
  ENetPacket *packet = N_PeerGetPacket(np->peernum, chan_type);
  // On failure ENet has not taken the packet.
  if (enet_peer_send(np->peer, (enet_uint8)chan_type, packet) < 0)
    enet_packet_destroy(packet);
}

// Both channels are emptied once sent: what goes out again is only what the
// transport resends of the reliable one. The unreliable one holds the newest
// sync message, packed at most once a tic; a lost one is superseded by the
// next, which carries everything the other side has not acknowledged (the
// commands, and the delta from the acknowledged state), so sending it again
// at every pass would only repeat bytes at the service rate. Until the
// transport reports the connection the channels keep what they hold.
void N_PeerFlushBuffers(unsigned int peernum)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np || !np->peer || np->peer->state != ENET_PEER_STATE_CONNECTED)
    return;
  if (!np->netcom.reliable.toc.empty()) {
    send_packet(np, NET_CHANNEL_RELIABLE);
    N_PeerClearReliable(peernum);
  }
  if (!np->netcom.unreliable.toc.empty()) {
    send_packet(np, NET_CHANNEL_UNRELIABLE);
    N_PeerClearUnreliable(peernum);
  }
}

typedef struct packet_reader_s {
  const unsigned char *data;
  size_t size;
  size_t cursor;
} packet_reader_t;

static bool packet_read(zpk_ctx_t *ctx, void *data, size_t limit)
{
  packet_reader_t *reader = (packet_reader_t *)ctx->buf;
  if (limit > reader->size - reader->cursor)
    return false;
  memcpy(data, reader->data + reader->cursor, limit);
  reader->cursor += limit;
  return true;
}

// Reads the TOC into the channel; on success the reader's cursor stands at
// the first body.
static bool deserialize_toc(netchan_t *chan, packet_reader_t *reader)
{
  zpk_ctx_t ctx;
  zpk_init(&ctx, reader, packet_read, NULL);

  uint32_t count;
  bool read = zpk_read_map(&ctx, &count);
  // Each entry takes at least two bytes.
  if (!read || count > (reader->size - reader->cursor) / 2) {
    if (read)
      printf("Error reading map: %u entries do not fit in %zu bytes\n", count,
             reader->size - reader->cursor);
    else
      printf("Error reading map: %s\n", zpk_strerror(&ctx));
    printf("Packet data: ");
    print_bytes(reader->data, reader->size);
    return false;
  }

  chan->toc.resize(count);
  for (tocentry_t &entry : chan->toc) {
    uint32_t index;
    uint8_t type;
    if (!zpk_read_uint(&ctx, &index)) {
      P_Printf(consoleplayer, "Error reading message index: %s\n", zpk_strerror(&ctx));
      return false;
    }
    if (!zpk_read_uchar(&ctx, &type)) {
      P_Printf(consoleplayer, "Error reading message type: %s\n", zpk_strerror(&ctx));
      return false;
    }
    entry.index = index;
    entry.type = type;
  }
  return true;
}

vboolean N_PeerLoadIncoming(unsigned int peernum, const unsigned char *data, size_t size)
{
  netpeer_t *np = peer_or_fatal(peernum, "N_PeerLoadIncoming");
  netchan_t *chan = &np->netcom.incoming;
  clear_channel(chan);

  packet_reader_t reader = {data, size, 0};
  if (!deserialize_toc(chan, &reader)) {
    clear_channel(chan);
    print_bytes(data, size);
    return vfalse;
  }
  if (reader.cursor >= size) {
    clear_channel(chan);
    P_Printf(consoleplayer, "N_PeerLoadIncoming: Received empty packet.\n");
    return vfalse;
  }

  M_PBufSetData(&chan->messages, data + reader.cursor, size - reader.cursor);
  M_PBufSeek(&chan->messages, 0);
  if (size < 3 || data[2] != nm_sync)
    log_packet("Received packet", data, size);
  return vtrue;
}

vboolean N_PeerLoadNextMessage(unsigned int peernum, unsigned char *message_type)
{
  netpeer_t *np = peer_or_fatal(peernum, "N_PeerLoadNextMessage");
  netchan_t *chan = &np->netcom.incoming;
  if (chan->toc_next >= chan->toc.size())
    return vfalse;

  const tocentry_t &entry = chan->toc[chan->toc_next];
  size_t area = M_PBufGetSize(&chan->messages);
  if (entry.index >= area) {
    P_Printf(consoleplayer, "N_PeerLoadNextMessage: Invalid message index (%u >= %zu).\n",
             entry.index, area);
    chan->toc_next = chan->toc.size();
    return vfalse;
  }
  if (chan->toc_next > 0 && entry.index <= chan->toc[chan->toc_next - 1].index) {
    P_Printf(consoleplayer, "N_PeerLoadNextMessage: Invalid message index (%u <= %u).\n",
             entry.index, chan->toc[chan->toc_next - 1].index);
    chan->toc_next = chan->toc.size();
    return vfalse;
  }

  M_PBufSeek(&chan->messages, entry.index);
  *message_type = entry.type;
  chan->toc_next++;
  return vtrue;
}

pbuf_t *N_PeerGetIncomingMessageData(unsigned int peernum)
{
  return &peer_or_fatal(peernum, "N_PeerGetIncomingMessageData")->netcom.incoming.messages;
}

void N_PeerClearReliable(unsigned int peernum)
{
  clear_channel(&peer_or_fatal(peernum, "N_PeerClearReliable")->netcom.reliable);
}

void N_PeerClearUnreliable(unsigned int peernum)
{
  clear_channel(&peer_or_fatal(peernum, "N_PeerClearUnreliable")->netcom.unreliable);
}

// ---------------------------------------------------------------------------
// Command queue accessors

static vboolean read_queue(netpeer_t *np, int playernum, int *received, int *run,
                           netticcmd_queue_t **sync_commands, netticcmd_queue_t **run_commands)
{
  if (!np || playernum < 0 || playernum >= MAXPLAYERS)
    return vfalse;
  command_queue_t *q = &np->sync.commands[playernum];
  if (received)
    *received = q->received;
  if (run)
    *run = q->run;
  if (sync_commands)
    *sync_commands = &q->sync_queue;
  if (run_commands)
    *run_commands = &q->run_queue;
  return vtrue;
}

static netpeer_t *peer_of_slot(int playernum)
{
  return playernum < 0 ? NULL : N_PeerForPlayer((unsigned int)playernum);
}

vboolean CL_GetCommandSync(int playernum, int *commands_received, int *commands_run,
                           netticcmd_queue_t **sync_commands, netticcmd_queue_t **run_commands)
{
  return read_queue(CL_GetServerPeer(), playernum, commands_received, commands_run, sync_commands,
                    run_commands);
}

vboolean SV_GetCommandSync(int playernum1, int playernum2, int *commands_received,
                           int *commands_run, netticcmd_queue_t **sync_commands,
                           netticcmd_queue_t **run_commands)
{
  return read_queue(peer_of_slot(playernum1), playernum2, commands_received, commands_run,
                    sync_commands, run_commands);
}

static vboolean store_count(netpeer_t *np, int playernum, int value, bool run)
{
  if (!np || playernum < 0 || playernum >= MAXPLAYERS)
    return vfalse;
  if (run)
    np->sync.commands[playernum].run = value;
  else
    np->sync.commands[playernum].received = value;
  return vtrue;
}

vboolean CL_UpdateCommandsRunSync(int playernum, int commands_run)
{
  return store_count(CL_GetServerPeer(), playernum, commands_run, true);
}

vboolean SV_UpdateCommandsRunSync(int playernum1, int playernum2, int commands_run)
{
  return store_count(peer_of_slot(playernum1), playernum2, commands_run, true);
}

vboolean CL_UpdateCommandsReceivedSync(int playernum, int commands_received)
{
  return store_count(CL_GetServerPeer(), playernum, commands_received, false);
}

vboolean SV_UpdateCommandsReceivedSync(int playernum1, int playernum2, int commands_received)
{
  return store_count(peer_of_slot(playernum1), playernum2, commands_received, false);
}
