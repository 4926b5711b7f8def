// A bare ENet client for tests that talk to a server directly: it connects
// with the transport's two channels and reads the server's compressed
// packets, but sends whatever bytes the test gives it, uncompressed, as any
// client may.
#ifndef RAW_CLIENT_H
#define RAW_CLIENT_H

#include <cstdint>
#include <vector>

#include <enet/enet.h>

struct RawClient {
  ENetHost *host = nullptr;
  ENetPeer *peer = nullptr;
};

// Called between the client's own services, for a server in the same process.
typedef void (*raw_pump_t)(void);

// Connects to 127.0.0.1:port; false when no connection is made in timeout_ms.
bool RawConnect(RawClient *client, int port, int timeout_ms, raw_pump_t pump = nullptr);
// Services the client until an event of the type arrives (a received packet
// is then the caller's) or timeout_ms pass; the pump runs before each service.
bool RawWait(RawClient *client, ENetEvent *event, ENetEventType type, int timeout_ms,
             raw_pump_t pump = nullptr);
void RawSend(RawClient *client, const std::vector<uint8_t> &bytes, int channel = 0);
// Sends what is queued.
void RawFlush(RawClient *client);
void RawClose(RawClient *client);
// Sends the transport's connect datagram (52 bytes) to 127.0.0.1:port from a
// socket of its own and never answers the server's reply: a half-open
// connection. Returns the socket for the caller to close; -1 on failure.
int RawHalfOpenConnect(int port);

#endif
