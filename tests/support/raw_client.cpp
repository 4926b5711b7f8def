// A bare ENet client for tests.

#include "raw_client.h"

#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <enet/protocol.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool RawConnect(RawClient *client, int port, int timeout_ms, raw_pump_t pump)
{
  enet_initialize();
  // A client host needs no address of its own; it has room for one peer and two channels.
  client->host = enet_host_create(nullptr, 1, 2, 0, 0);
  if (!client->host)
    return false;
  // The range coder cannot compress an empty packet, so this client never
  // compresses; it still decompresses what the server sends.
  ENetCompressor decompress_only = {};
  decompress_only.context = enet_range_coder_create();
  // A result of 0 tells ENet that compression gained nothing, so the datagram goes out as it is.
  decompress_only.compress = [](void *, const ENetBuffer *, size_t, size_t, enet_uint8 *,
                                size_t) -> size_t { return 0; };
  decompress_only.decompress = enet_range_coder_decompress;
  decompress_only.destroy = enet_range_coder_destroy;
  // ENet copies the structure, so the local one may go out of scope; the context then belongs to
  // the host, which destroys it with the decompressor's destroy callback.
  enet_host_compress(client->host, &decompress_only);

  ENetAddress address;
  enet_address_set_host(&address, "127.0.0.1");
  address.port = (enet_uint16)port;
  client->peer = enet_host_connect(client->host, &address, 2, 0);
  if (!client->peer)
    return false;
  ENetEvent event;
  // enet_host_connect only queues the request. The handshake takes place while RawWait services
  // the host.
  return RawWait(client, &event, ENET_EVENT_TYPE_CONNECT, timeout_ms, pump);
}

bool RawWait(RawClient *client, ENetEvent *event, ENetEventType type, int timeout_ms,
             raw_pump_t pump)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    if (pump)
      pump();
    // Each service waits at most 10 ms, so the pump gets its turn often. The body runs before the
    // deadline is tested, so a timeout of 0 still services once.
    if (enet_host_service(client->host, event, 10) > 0) {
      if (event->type == type)
        return true;
      // A received packet belongs to whoever took the event, so one that is not waited for must be
      // destroyed here.
      if (event->type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(event->packet);
    }
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

void RawSend(RawClient *client, const std::vector<uint8_t> &bytes, int channel)
{
  ENetPacket *packet = enet_packet_create(
      bytes.data(), bytes.size(), channel ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
  // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
  // destroy.
  if (packet && enet_peer_send(client->peer, (enet_uint8)channel, packet) < 0)
    enet_packet_destroy(packet);
}

void RawFlush(RawClient *client)
{
  enet_host_flush(client->host);
}

void RawClose(RawClient *client)
{
  // The host goes without a disconnect message, so the server is not told that the client left.
  if (client->host)
    enet_host_destroy(client->host);
  client->host = nullptr;
  client->peer = nullptr;
}

int RawHalfOpenConnect(int port)
{
  struct ENET_PACKED {
    enet_uint16 peer_id;
    enet_uint16 sent_time;
    ENetProtocolConnect connect;
  } d;
  static_assert(sizeof(d) == 52, "the transport's connect datagram");
  // The number goes up with each call, so repeated half-open connections carry different connect
  // IDs.
  static enet_uint32 next_id = 0x5EED0000;
  memset(&d, 0, sizeof(d));
  // The maximum peer ID marks a sender that has no peer number yet, and the flag says that the
  // sent time follows.
  d.peer_id = htons((unsigned)ENET_PROTOCOL_MAXIMUM_PEER_ID | (unsigned)ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
  d.sent_time = htons(1);
  d.connect.header.command =
      (enet_uint8)((unsigned)ENET_PROTOCOL_COMMAND_CONNECT | (unsigned)ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
  d.connect.header.channelID = 0xFF;
  d.connect.header.reliableSequenceNumber = htons(1);
  d.connect.incomingSessionID = d.connect.outgoingSessionID = 0xFF;
  d.connect.mtu = htonl(ENET_HOST_DEFAULT_MTU);
  d.connect.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
  d.connect.channelCount = htonl(2);
  d.connect.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
  d.connect.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
  d.connect.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
  d.connect.connectID = htonl(next_id++);

  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0)
    return -1;
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons((uint16_t)port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The socket is closed on a failed or short send, so the caller only ever owns one that sent the
  // whole datagram.
  if (sendto(fd, &d, sizeof(d), 0, (const sockaddr *)&to, sizeof(to)) != (ssize_t)sizeof(d)) {
    close(fd);
    return -1;
  }
  return fd;
}
