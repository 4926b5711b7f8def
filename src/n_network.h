// Network roles and the transport: the role chosen at start-up, the ENet host
// (listening on a server, connecting on a client), the service pass the main
// loop runs, disconnecting, and the address conversions.
#ifndef N_NETWORK_H
#define N_NETWORK_H

#include <cstddef>
#include <cstdio>
#include <ctime>

#include "g_state.h"
#include "vtypes.h"

typedef struct _ENetHost ENetHost;

#define DEFAULT_PORT 10666
// Addresses (host[:port]) longer than this are refused.
#define N_MAX_ADDRESS_LENGTH 500
// A client packet above this size is dropped unread: honest ones are a few KiB.
#define N_MAX_CLIENT_PACKET_SIZE (64 * 1024)
// Events one service pass handles at most; the rest wait for the next pass,
// so a flood cannot keep the server from its tics.
#define N_MAX_EVENTS_PER_PASS 1024
// The transport's time-out of a client's server: unanswered resends for at
// least the minimum, or anything unanswered past the maximum.
#define N_SERVER_TIMEOUT_MIN_MS 5000
#define N_SERVER_TIMEOUT_MAX_MS 10000
// A server's transport slots: far more than players, since every connect
// datagram takes one until its handshake completes or is given up.
#define N_TRANSPORT_SLOTS 64
// A connection whose handshake has not completed by then is dropped, so that
// a few datagrams that never complete it cannot keep the slots.
#define N_HALF_OPEN_TIMEOUT_MS 3000
// The data of the disconnect by which a full server refuses a newcomer.
#define N_DISCONNECT_SERVER_FULL 1

// The roles as the rest of the engine tests them.
static inline vboolean N_IsNetClient(void)
{
  return netgame && !solonet && !netserver;
}

static inline vboolean N_IsNetServer(void)
{
  return netgame && !solonet && netserver;
}

extern ENetHost *net_host;
extern char *previous_host;
extern unsigned short previous_port;

// The wall clock, in seconds, behind the set-up wait and the peers'
// time-outs. Tests replace it.
extern time_t (*N_Clock)(void);

// Decides the role at start-up, prepares every player's message queue and
// name and, for the network roles, opens the transport; a client returns once
// the server's setup has been handled.
void N_InitNetGame(void);
// Fetching a missing data file from the server is not offered: always false.
vboolean N_GetWad(const char *name);

// The transport
void N_Init(void);
void N_Shutdown(void);
vboolean N_Listen(const char *host, unsigned short port);
vboolean N_Connect(const char *host, unsigned short port);
vboolean N_Reconnect(void);
vboolean N_ConnectToServer(const char *address);
void N_Disconnect(void);
void N_ServiceNetwork(void);
void N_ServiceNetworkTimeout(int timeout_ms);
void N_WaitForPacket(int ms);
// `reason` travels with the disconnect (0, or N_DISCONNECT_SERVER_FULL).
void N_DisconnectPeer(unsigned int peernum, unsigned int reason = 0);
void N_DisconnectPlayer(unsigned int playernum);
void N_PrintAddress(FILE *fp, unsigned int peernum);
// Bytes per millisecond since the previous call; 0 on the first.
unsigned int N_GetUploadBandwidth(void);
unsigned int N_GetDownloadBandwidth(void);

// Address conversions; addresses are host order, most significant byte first.
void N_IPToString(unsigned int address, char *buffer);  // buffer of 16 bytes
const char *N_IPToConstString(unsigned int address);    // overwritten by the next call
// 0, with a message, for anything but four decimal parts of 0 to 255.
unsigned int N_IPToInt(const char *address);
// Splits host[:port]. Returns the host's length (0: no host, nothing
// written). The host goes into *host when it is given, which has room for
// host_size bytes (a host that does not fit is refused), else into a new
// zone string. A port after a colon sets *port: 1 to 65535, or -1 for
// anything else; without one *port is left alone.
size_t N_ParseAddressString(const char *address, char **host, int *port, size_t host_size);
size_t N_GetHostFromAddressString(const char *address, char **host, size_t host_size);
// Sets *port to 0, then to the port after a colon; false without a valid one.
vboolean N_GetPortFromAddressString(const char *address, unsigned short *port);

#endif
