// Peers, channels and packet framing: one record per remote party, its three
// message channels, the packets built from them (a table of contents, then
// the message bodies) and the accessors of its players' command queues.
#ifndef N_PEER_H
#define N_PEER_H

#include <cstddef>
#include <ctime>
#include <vector>

#include "d_player.h"
#include "m_buf.h"
#include "m_pbuf.h"
#include "p_cmd.h"
#include "vtypes.h"

typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

// Message types; a TOC entry carries one.
typedef enum {
  nm_setup = 1,
  nm_authresponse,
  nm_servermessage,
  nm_sync,
  nm_playermessage,
  nm_playerpreferencechange,
  nm_authrequest,
  nm_rconcommand,
  nm_voterequest,
} net_message_e;

typedef enum {
  NET_CHANNEL_RELIABLE,    // transport channel 0, reliable packets
  NET_CHANNEL_UNRELIABLE,  // transport channel 1, unsequenced packets
  NET_CHANNEL_MAX,
} net_channel_e;

typedef struct tocentry_s {
  unsigned int index;  // offset of the body from the start of the bodies
  unsigned char type;
} tocentry_t;

typedef struct netchan_s {
  std::vector<tocentry_t> toc;
  size_t toc_next;  // incoming: the entry the next message is taken from
  pbuf_t messages;  // the bodies, back to back
  pbuf_t packet_data;
  pbuf_t packed_toc;
} netchan_t;

typedef struct netcom_s {
  netchan_t incoming;
  netchan_t reliable;
  netchan_t unreliable;
} netcom_t;

typedef struct game_state_delta_s {
  int from_tic;
  int to_tic;
  buf_t data;
} game_state_delta_t;

typedef struct netsync_s {
  vboolean initialized;  // server: the peer has been sent its setup
  vboolean outdated;     // a new sync message is due at the next sync update
  int tic;               // server: the client's acknowledged tic; client: the newest state's
  command_queue_t commands[MAXPLAYERS];
  game_state_delta_t delta;  // the last built (server) or received (client)
} netsync_t;

typedef struct netpeer_s {
  unsigned int peernum;    // the table key: the lowest free number from 1
  unsigned int playernum;  // the slot it plays; 0 until a server gives one
  ENetPeer *peer;          // null until the connection exists
  netcom_t netcom;
  netsync_t sync;
  time_t connect_time;     // when it was added; 0 once connected
  time_t disconnect_time;  // when a disconnection was asked for; 0 otherwise
} netpeer_t;

typedef struct netpeer_iter_s netpeer_iter_t;

// Peers connecting or disconnecting for longer than this many seconds are
// given up.
#define N_PEER_TIMEOUT 1000

// The peer table
void N_InitPeers(void);
unsigned int N_PeerAdd(void);
void N_PeerSetConnected(unsigned int peernum, ENetPeer *peer);
void N_PeerSetDisconnected(unsigned int peernum, unsigned int reason = 0);
void N_PeerRemove(netpeer_t *np);
void N_PeerIterRemove(netpeer_iter_t *it);
unsigned int N_PeerGetCount(void);
netpeer_t *N_PeerGet(unsigned int peernum);
netpeer_t *CL_GetServerPeer(void);
unsigned int N_PeerForPeer(const ENetPeer *peer);
netpeer_t *N_PeerForPlayer(unsigned int playernum);
unsigned int N_PeerGetNumForPlayer(unsigned int playernum);
// Walks the table in ascending peer number. Start with a null iterator; the
// walk frees it at its end, so every walk must run to the end.
vboolean N_PeerIter(netpeer_iter_t **it, netpeer_t **np);
vboolean N_PeerCheckTimeout(unsigned int peernum);
void N_PeerResetSync(unsigned int peernum);

// The peer's transport address as a dotted quad and its port ("0.0.0.0", 0
// without a connection).
const char *N_PeerAddress(const netpeer_t *np);
unsigned int N_PeerPort(const netpeer_t *np);

// Channels and packets
pbuf_t *N_PeerBeginMessage(unsigned int peernum, int chan_type, unsigned char type);
ENetPacket *N_PeerGetPacket(unsigned int peernum, int chan_type);
void N_PeerFlushBuffers(unsigned int peernum);
vboolean N_PeerLoadIncoming(unsigned int peernum, const unsigned char *data, size_t size);
vboolean N_PeerLoadNextMessage(unsigned int peernum, unsigned char *message_type);
// The incoming channel, positioned at the body of the message just taken.
pbuf_t *N_PeerGetIncomingMessageData(unsigned int peernum);
void N_PeerClearReliable(unsigned int peernum);
void N_PeerClearUnreliable(unsigned int peernum);

// Command queue accessors; every output may be null. CL_ reads the server
// peer; SV_ reads player playernum2's record in the peer playing playernum1.
vboolean CL_GetCommandSync(int playernum, int *commands_received, int *commands_run,
                           netticcmd_queue_t **sync_commands, netticcmd_queue_t **run_commands);
vboolean SV_GetCommandSync(int playernum1, int playernum2, int *commands_received,
                           int *commands_run, netticcmd_queue_t **sync_commands,
                           netticcmd_queue_t **run_commands);
vboolean CL_UpdateCommandsRunSync(int playernum, int commands_run);
vboolean SV_UpdateCommandsRunSync(int playernum1, int playernum2, int commands_run);
vboolean CL_UpdateCommandsReceivedSync(int playernum, int commands_received);
vboolean SV_UpdateCommandsReceivedSync(int playernum1, int playernum2, int commands_received);

#endif
