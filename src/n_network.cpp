// Network roles and the transport. One process plays one role for its whole
// run: single play, solo-net, client, command server or delta server. The
// transport is ENet: one host per process, two channels per connection (0
// reliable, 1 unsequenced) and the range coder on every packet. ENet is
// serviced only from the main thread: the main loop's passes and the
// client's set-up wait.
//
// Sections: roles and set-up; the host; the service pass; disconnecting;
// address conversions.

#include "n_network.h"

#include <enet/enet.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cl_main.h"
#include "d_player.h"
#include "g_level.h"
#include "i_system.h"
#include "i_timer.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_delta.h"
#include "n_peer.h"
#include "n_proto.h"
#include "n_state.h"
#include "p_cmd.h"
#include "p_user.h"
#include "z_zone.h"

ENetHost *net_host;
char *previous_host;
unsigned short previous_port;

static time_t N_WallClock(void)
{
  return time(NULL);
}

time_t (*N_Clock)(void) = N_WallClock;

static const char *event_address(const ENetEvent *event)
{
  return N_IPToConstString(event->peer ? ntohl(event->peer->address.host) : 0);
}

static unsigned int event_port(const ENetEvent *event)
{
  return event->peer ? event->peer->address.port : 0;
}

// ---------------------------------------------------------------------------
// Roles and set-up

// The client waits here, inside the start-up, for the server's setup; a
// termination request is carried out here, as the main loop would.
static void wait_for_setup(void)
{
  time_t start = N_Clock();
  G_ReloadDefaults();
  P_Echo(consoleplayer, "N_InitNetGame: Waiting for setup information...");
  for (;;) {
    time_t now = N_Clock();
    N_ServiceNetwork();
    if (CL_ReceivedSetup()) {
      P_Echo(consoleplayer, "N_InitNetGame: Setup information received!");
      return;
    }
    // A setup that could not be unpacked disconnects: there is nothing left
    // to wait for.
    if (!net_host)
      I_Error("N_InitNetGame: Disconnected while waiting for setup information");
    if (now - start > 1000)
      I_Error("N_InitNetGame: Timed out waiting for setup information");
    I_CheckTermination();
    I_Sleep(1);
  }
}

static void start_client(const char *address)
{
  netgame = vtrue;
  N_Init();
  CL_Init();

  char buffer[N_MAX_ADDRESS_LENGTH + 1];
  char *host = buffer;
  int port = 0;
  if (!N_ParseAddressString(address, &host, &port, sizeof(buffer)))
    I_Error("N_InitNetGame: No server host in '%s'", address);
  if (port < 0)
    I_Error("N_InitNetGame: Invalid port in '%s' (1 to 65535)", address);

  if (!port)
    port = DEFAULT_PORT;  // as N_Connect takes it; the log names the real one
  P_Printf(consoleplayer, "N_InitNetGame: Connecting to server %s:%u...\n", host, (unsigned)port);
  if (!N_Connect(host, (unsigned short)port))
    I_Error("N_InitNetGame: Connection refused");
  // The attempt is under way; the handshake completes while waiting.
  P_Echo(consoleplayer, "N_InitNetGame: Connected!");
  if (!CL_GetServerPeer())
    I_Error("N_InitNetGame: Server peer was NULL");
  wait_for_setup();
}

static void start_server(int parm)
{
  netsync = M_CheckParm("-commandserve") ? NET_SYNC_TYPE_COMMAND : NET_SYNC_TYPE_DELTA;
  netgame = netserver = vtrue;
  nodrawers = nosfxparm = nomusicparm = vtrue;
  N_Init();

  char host[N_MAX_ADDRESS_LENGTH + 1] = "";
  char *hostp = host;
  int port = DEFAULT_PORT;
  size_t hostlen = 0;
  // The address is optional: an option after it is not one.
  if (parm < myargc - 1 && myargv[parm + 1][0] != '-') {
    hostlen = N_ParseAddressString(myargv[parm + 1], &hostp, &port, sizeof(host));
    if (port < 0)
      I_Error("N_InitNetGame: Invalid port in '%s' (1 to 65535)", myargv[parm + 1]);
  }
  if (!hostlen)
    strcpy(host, "0.0.0.0");

  if (!N_Listen(host, (unsigned short)port))
    I_Error("Startup aborted");
  P_Printf(consoleplayer, "N_InitNetGame: Listening on %s:%u.\n", host, (unsigned)port);
}

void N_InitNetGame(void)
{
  netgame = solonet = netserver = vfalse;
  netsync = NET_SYNC_TYPE_NONE;
  consoleplayer = displayplayer = 0;
  playeringame[0] = vtrue;

  M_InitDeltas();

  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!players[i].messages)
      players[i].messages = new std::vector<player_message_t *>;
    players[i].name = NULL;
    char name[16];
    int len = snprintf(name, sizeof(name), "Player %d", i);
    char *zname = (char *)Z_Malloc((size_t)len + 1, PU_STATIC, NULL);
    memcpy(zname, name, (size_t)len + 1);
    P_SetName(i, zname);
  }

  P_InitCommands();

  if (M_CheckParm("-solo-net")) {
    netgame = solonet = vtrue;
    return;
  }

  int p = M_CheckParm("-net");
  if (p && p < myargc - 1) {
    start_client(myargv[p + 1]);
    return;
  }

  int command = M_CheckParm("-commandserve");
  int delta = M_CheckParm("-deltaserve");
  if (command && delta)
    I_Error("Cannot specify both '-commandserve' and '-deltaserve'");
  if (command || delta)
    start_server(command ? command : delta);
}

vboolean N_GetWad(const char *)
{
  return vfalse;
}

// ---------------------------------------------------------------------------
// The host

void N_Init(void)
{
  static vboolean registered;
  if (enet_initialize() != 0)
    I_Error("Error initializing ENet");
  N_InitPeers();
  N_InitStates();
  if (!registered) {
    registered = vtrue;
    atexit(N_Shutdown);
  }
}

void N_Shutdown(void)
{
  P_Echo(consoleplayer, "N_Shutdown: shutting down");
  N_Disconnect();
  enet_deinitialize();
}

static vboolean add_range_coder(const char *failure)
{
  if (enet_host_compress_with_range_coder(net_host) < 0) {
    P_Echo(consoleplayer, failure);
    enet_host_destroy(net_host);
    net_host = NULL;
    return vfalse;
  }
  return vtrue;
}

vboolean N_Listen(const char *host, unsigned short port)
{
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port ? port : DEFAULT_PORT;
  if (host && enet_address_set_host(&address, host) < 0) {
    P_Printf(consoleplayer, "N_Listen: Error creating host on %s:%u\n", host, address.port);
    return vfalse;
  }

  net_host = enet_host_create(&address, N_TRANSPORT_SLOTS, 2, 0, 0);
  if (!net_host) {
    P_Printf(consoleplayer, "N_Listen: Error creating host on %s:%u\n", host ? host : "0.0.0.0",
             address.port);
    return vfalse;
  }
  return add_range_coder("N_Listen: Error activating range coder");
}

vboolean N_Connect(const char *host, unsigned short port)
{
  // A second connect replaces the first host; the server peer is 1 again.
  if (net_host)
    N_Disconnect();

  net_host = enet_host_create(NULL, 1, 2, 0, 0);
  if (!net_host) {
    P_Echo(consoleplayer, "N_Connect: Error creating host");
    return vfalse;
  }
  if (!add_range_coder("N_Connect: Error activating range coder"))
    return vfalse;

  ENetAddress address;
  address.port = port ? port : DEFAULT_PORT;
  unsigned int peernum = N_PeerAdd();
  ENetPeer *peer = NULL;
  if (enet_address_set_host(&address, host) == 0)
    peer = enet_host_connect(net_host, &address, 2, 0);
  if (!peer) {
    P_Echo(consoleplayer, "N_Connect: Error connecting to server");
    N_Disconnect();
    return vfalse;
  }

  // A server that goes away without its disconnect reaching us (a lossy
  // link, a killed process) is noticed only by the transport's time-out.
  // Its own upper bound is checked only when a resend falls due, and the
  // resend intervals double: with a slow link that comes to a minute or
  // more, so the bound is kept lower here (noticed after 10 to 20 s).
  enet_peer_timeout(peer, 0, N_SERVER_TIMEOUT_MIN_MS, N_SERVER_TIMEOUT_MAX_MS);
  N_PeerGet(peernum)->peer = peer;
  if (previous_host != host) {
    free(previous_host);
    previous_host = strdup(host);
  }
  previous_port = address.port;
  return vtrue;
}

vboolean N_Reconnect(void)
{
  if (!previous_host || !previous_port) {
    P_Echo(consoleplayer, "No previous connection");
    return vfalse;
  }
  return N_Connect(previous_host, previous_port);
}

vboolean N_ConnectToServer(const char *address)
{
  char *host = NULL;
  int port = DEFAULT_PORT;
  if (!N_ParseAddressString(address, &host, &port, 0))
    return vfalse;
  vboolean connected = port > 0 && N_Connect(host, (unsigned short)port);
  Z_Free(host);
  return connected;
}

// ---------------------------------------------------------------------------
// The service pass

static void handle_connect(const ENetEvent *event)
{
  if (N_IsNetServer()) {
    unsigned int peernum = N_PeerAdd();
    if (!N_PeerGet(peernum)) {
      P_Echo(consoleplayer, "N_ServiceNetwork: Getting new peer failed");
      return;
    }
    N_PeerSetConnected(peernum, event->peer);
    SV_SetupNewPeer(peernum);
    return;
  }
  netpeer_t *server = CL_GetServerPeer();
  if (!server) {
    P_Echo(consoleplayer,
           "N_ServiceNetwork: Received a 'connect' event but no connection was requested.");
    return;
  }
  N_PeerSetConnected(server->peernum, event->peer);
}

// The peer number of the event's sender; 0, with a line naming the event,
// for a sender outside the table.
static unsigned int event_peer(const ENetEvent *event, const char *kind)
{
  unsigned int peernum = N_PeerForPeer(event->peer);
  if (!peernum)
    P_Printf(consoleplayer, "N_ServiceNetwork: Received '%s' event from unknown peer %s:%u.\n",
             kind, event_address(event), event_port(event));
  return peernum;
}

static void handle_disconnect(const ENetEvent *event)
{
  unsigned int peernum = event_peer(event, "disconnect");
  if (!peernum)
    return;
  if (N_IsNetClient()) {
    if (event->data == N_DISCONNECT_SERVER_FULL) {
      N_Disconnect();
      I_Error("N_ServiceNetwork: The server is full");
    }
    P_Echo(consoleplayer, "N_ServiceNetwork: Lost the connection to the server");
    N_Disconnect();
    I_SafeExit(0);
    return;
  }
  N_PeerRemove(N_PeerGet(peernum));
}

static void handle_receive(const ENetEvent *event)
{
  unsigned int peernum = event_peer(event, "packet");
  if (!peernum)
    return;
  if (!N_PeerGet(peernum)) {
    P_Echo(consoleplayer, "N_ServiceNetwork: Error getting peer that just sent data");
    return;
  }

  const ENetPacket *packet = event->packet;
  // An empty packet has no first byte to test; an oversized one from a client
  // is no honest message. Both are dropped unread.
  if (packet->dataLength == 0)
    return;
  if (N_IsNetServer() && packet->dataLength > N_MAX_CLIENT_PACKET_SIZE) {
    D_Log(LOG_NET, "N_ServiceNetwork: Dropping a packet of %zu bytes from peer %u.\n",
          packet->dataLength, peernum);
    return;
  }
  // Every packet starts with a map header, whose top bit is set.
  if (packet->data[0] < 0x80)
    return;
  N_HandlePacket(peernum, packet->data, packet->dataLength);
}

// Drops the transport's connections whose handshake has waited too long for
// the connecting side's answer. The transport keeps such a half-open slot
// for half a minute, and it never reaches the peer table.
static void reset_half_open_connections(void)
{
  struct half_open_s {
    enet_uint32 connect_id, since;
  };
  static std::vector<half_open_s> seen;
  seen.resize(net_host->peerCount);
  enet_uint32 now = enet_time_get();
  for (size_t i = 0; i < net_host->peerCount; i++) {
    ENetPeer *peer = &net_host->peers[i];
    if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
      seen[i].since = 0;
      continue;
    }
    if (!seen[i].since || seen[i].connect_id != peer->connectID) {
      seen[i] = {peer->connectID, now ? now : 1};
    } else if ((enet_uint32)(now - seen[i].since) > N_HALF_OPEN_TIMEOUT_MS) {
      D_Log(LOG_NET, "N_ServiceNetwork: Dropping a half-open connection from %s:%u.\n",
            N_IPToConstString(ntohl(peer->address.host)), peer->address.port);
      enet_peer_reset(peer);
      seen[i].since = 0;
    }
  }
}

// Every datagram the transport cannot take (one larger than its buffer, for
// one) fails a service call. The first of a second is reported at once; the
// rest are counted and told in one line once the second is over, so that a
// flood cannot fill the log.
static unsigned int service_errors;        // not yet reported
static time_t service_error_second = -1;   // when the last line was printed

static void report_service_errors(vboolean new_error)
{
  if (new_error)
    service_errors++;
  if (!service_errors)
    return;
  time_t now = N_Clock();
  if (now == service_error_second)
    return;
  if (service_errors == 1)
    P_Echo(consoleplayer, "N_ServiceNetwork: Unknown error occurred while servicing host");
  else
    P_Printf(consoleplayer,
             "N_ServiceNetwork: Unknown error occurred while servicing host (%u times)\n",
             service_errors);
  service_errors = 0;
  service_error_second = now;
}

// Sends what the peers' channels hold, then handles the events.
static void service_host(int timeout_ms)
{
  report_service_errors(vfalse);

  netpeer_iter_t *it = NULL;
  netpeer_t *np;
  while (N_PeerIter(&it, &np)) {
    if (N_PeerCheckTimeout(np->peernum)) {
      P_Printf(consoleplayer, "Peer %s:%u timed out.\n", N_PeerAddress(np), N_PeerPort(np));
      if (np->peer)
        enet_peer_reset(np->peer);
      N_PeerIterRemove(it);
    } else {
      N_PeerFlushBuffers(np->peernum);
    }
  }

  for (int handled = 0; net_host && handled < N_MAX_EVENTS_PER_PASS; handled++) {
    ENetEvent event;
    int result = enet_host_service(net_host, &event, (enet_uint32)timeout_ms);
    if (result == 0)
      return;
    if (result < 0) {
      report_service_errors(vtrue);
      return;
    }
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      handle_connect(&event);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      handle_disconnect(&event);
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      handle_receive(&event);
      enet_packet_destroy(event.packet);
      break;
    default:
      P_Printf(consoleplayer, "N_ServiceNetwork: Received unknown event from peer %s:%u.\n",
               event_address(&event), event_port(&event));
      break;
    }
    // With a time-out a pass handles one event; without, all that are pending.
    if (timeout_ms)
      return;
  }
}

void N_ServiceNetworkTimeout(int timeout_ms)
{
  if (!net_host)
    return;
  service_host(timeout_ms);
  // After the events: an answer that came in while the process was held up
  // completes its handshake first.
  if (net_host && N_IsNetServer())
    reset_half_open_connections();
}

void N_ServiceNetwork(void)
{
  N_ServiceNetworkTimeout(0);
}

void N_WaitForPacket(int ms)
{
  if (!net_host)
    return;
  ENetEvent event;
  if (enet_host_service(net_host, &event, (enet_uint32)ms) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
    enet_packet_destroy(event.packet);
}

void N_DisconnectPeer(unsigned int peernum, unsigned int reason)
{
  P_Printf(consoleplayer, "N_DisconnectPeer: Disconnecting peer %d\n", (int)peernum);
  if (!N_PeerGet(peernum))
    I_Error("N_DisconnectPeer: Invalid peer %d.\n", (int)peernum);
  N_PeerSetDisconnected(peernum, reason);
}

void N_DisconnectPlayer(unsigned int playernum)
{
  P_Printf(consoleplayer, "N_DisconnectPlayer: Disconnecting player %d\n", (int)playernum);
  unsigned int peernum = N_PeerGetNumForPlayer(playernum);
  if (!peernum)
    I_Error("N_DisconnectPlayer: Invalid player %d.\n", (int)playernum);
  N_DisconnectPeer(peernum);
}

void N_PrintAddress(FILE *fp, unsigned int peernum)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    I_Error("N_PrintAddress: Invalid peer %d.\n", (int)peernum);
  fprintf(fp, "%s:%u", N_PeerAddress(np), N_PeerPort(np));
}

// Bytes per millisecond of the host's total since the previous call; the
// total is reset each time.
static unsigned int bandwidth(unsigned int *last_ticks, vboolean *started, enet_uint32 *total)
{
  if (!net_host || !CL_GetServerPeer())
    return 0;
  unsigned int now = I_GetTicks();
  if (!*started) {
    *started = vtrue;
    *last_ticks = now;
    return 0;
  }
  unsigned int elapsed =
      now >= *last_ticks ? now - *last_ticks : (0xFFFFFFFFu - *last_ticks) + now;
  if (!elapsed)
    return 0;
  *last_ticks = now;
  unsigned int bytes = *total;
  *total = 0;
  return bytes / elapsed;
}

unsigned int N_GetUploadBandwidth(void)
{
  static unsigned int last;
  static vboolean started;
  return net_host ? bandwidth(&last, &started, &net_host->totalSentData) : 0;
}

unsigned int N_GetDownloadBandwidth(void)
{
  static unsigned int last;
  static vboolean started;
  return net_host ? bandwidth(&last, &started, &net_host->totalReceivedData) : 0;
}

// ---------------------------------------------------------------------------
// Disconnecting: each peer is asked to leave, then the host is serviced until
// a whole second passes without an event, so this takes at least a second.

void N_Disconnect(void)
{
  if (!net_host)
    return;

  netpeer_iter_t *it = NULL;
  netpeer_t *np;
  while (N_PeerIter(&it, &np)) {
    P_Printf(consoleplayer, "Disconnecting peer %d\n", (int)np->peernum);
    if (np->peer)
      enet_peer_disconnect(np->peer, 0);
  }

  if (N_IsNetClient())
    CL_SetReceivedSetup(vfalse);

  // Peers that are leaving send nothing ENet delivers, so the wait ends; the
  // bound keeps a stream of new connections from holding the exit.
  for (int events = 0; events < N_MAX_EVENTS_PER_PASS; events++) {
    ENetEvent event;
    int result = enet_host_service(net_host, &event, 1000);
    if (result == 0)
      break;
    if (result < 0) {
      P_Echo(consoleplayer, "N_Disconnect: Unknown error disconnecting");
      break;
    }
    unsigned int peernum = N_PeerForPeer(event.peer);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT && peernum)
      N_PeerRemove(N_PeerGet(peernum));
    else if (!peernum)
      P_Printf(consoleplayer, "N_Disconnect: Received network event from unknown peer %s:%u\n",
               event_address(&event), event_port(&event));
    if (event.type == ENET_EVENT_TYPE_RECEIVE)
      enet_packet_destroy(event.packet);
  }

  it = NULL;
  while (N_PeerIter(&it, &np)) {
    if (np->peer)
      enet_peer_reset(np->peer);
    N_PeerIterRemove(it);
  }
  enet_host_destroy(net_host);
  net_host = NULL;
}

// ---------------------------------------------------------------------------
// Address conversions

void N_IPToString(unsigned int address, char *buffer)
{
  snprintf(buffer, 16, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
           (address >> 8) & 0xFF, address & 0xFF);
}

const char *N_IPToConstString(unsigned int address)
{
  static char buffer[16];
  N_IPToString(address, buffer);
  return buffer;
}

unsigned int N_IPToInt(const char *address)
{
  size_t len = strlen(address);
  unsigned int parts[4];
  int count = 0;
  const char *s = address;
  if (len >= 7 && len <= 16) {
    while (count < 4) {
      unsigned int value = 0;
      int digits = 0;
      while (*s >= '0' && *s <= '9' && digits < 4) {
        value = value * 10 + (unsigned int)(*s++ - '0');
        digits++;
      }
      if (!digits || digits > 3 || value > 255)
        break;
      parts[count++] = value;
      if (count < 4 && *s++ != '.')
        break;
    }
  }
  if (count != 4 || *s) {
    P_Printf(consoleplayer, "Malformed IP address %s.\n", address);
    return 0;
  }
  return (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
}

// 1 to 65535 in decimal digits, else -1.
static int parse_port(const char *text)
{
  long value = 0;
  if (!*text)
    return -1;
  for (const char *s = text; *s; s++) {
    if (*s < '0' || *s > '9')
      return -1;
    value = value * 10 + (*s - '0');
    if (value > 65535)
      return -1;
  }
  return value ? (int)value : -1;
}

static vboolean copy_host(const char *address, size_t hostlen, char **host, size_t host_size)
{
  if (*host) {
    if (hostlen >= host_size)
      return vfalse;
    memset(*host, 0, host_size);
    memcpy(*host, address, hostlen);
    return vtrue;
  }
  *host = (char *)Z_Malloc(hostlen + 1, PU_STATIC, NULL);
  memcpy(*host, address, hostlen);
  (*host)[hostlen] = '\0';
  return vtrue;
}

size_t N_ParseAddressString(const char *address, char **host, int *port, size_t host_size)
{
  size_t len = address ? strlen(address) : 0;
  if (!len || len > N_MAX_ADDRESS_LENGTH)
    return 0;
  const char *colon = strchr(address, ':');
  size_t hostlen = colon ? (size_t)(colon - address) : len;
  if (hostlen && !copy_host(address, hostlen, host, host_size))
    return 0;
  if (colon && colon[1])
    *port = parse_port(colon + 1);
  return hostlen;
}

size_t N_GetHostFromAddressString(const char *address, char **host, size_t host_size)
{
  int port = 0;
  return N_ParseAddressString(address, host, &port, host_size);
}

vboolean N_GetPortFromAddressString(const char *address, unsigned short *port)
{
  *port = 0;
  if (!address || strlen(address) > N_MAX_ADDRESS_LENGTH)
    return vfalse;
  const char *colon = strchr(address, ':');
  if (!colon)
    return vfalse;
  int value = parse_port(colon + 1);
  if (value < 0)
    return vfalse;
  *port = (unsigned short)value;
  return vtrue;
}
