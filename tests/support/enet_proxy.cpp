/*
 * Relays ENet traffic between one client and a server on the loopback address, letting a callback
 * change or drop what goes to the client. ProxyStart opens a listening host and an outgoing one,
 * then starts a thread that connects to the server once a client has arrived and copies packets
 * across in both directions. From then on that thread alone uses the hosts and peers, since ENet
 * does not lock them. ProxyStop ends and joins the thread before it destroys the hosts.
 */
#include "enet_proxy.h"

#include <enet/enet.h>

#include <atomic>
#include <thread>

#include "loopback.h"

struct EnetProxy {
  ENetHost *front = nullptr;  // the client's side
  ENetHost *back = nullptr;   // the server's side
  ENetPeer *client = nullptr;
  ENetPeer *server = nullptr;
  // Separate from `server`, which is set as soon as the connection is attempted.
  bool server_connected = false;
  int server_port = 0;
  int port = 0;
  // Runs on the proxy's thread, so whatever it shares with the test needs its own synchronisation.
  ProxyMutator to_client;
  std::atomic<bool> stop{false};
  std::thread thread;
};

// Decompresses what the engine's range coder packed; sends uncompressed.
static void decompress_only(ENetHost *host)
{
  ENetCompressor c = {};
  c.context = enet_range_coder_create();
  // ENet takes a result of 0 as a failure to compress and sends the data as it is.
  c.compress = [](void *, const ENetBuffer *, size_t, size_t, enet_uint8 *, size_t) -> size_t {
    return 0;
  };
  c.decompress = enet_range_coder_decompress;
  // The host owns the context and frees it through this.
  c.destroy = enet_range_coder_destroy;
  enet_host_compress(host, &c);
}

static void forward(ENetPeer *to, const ENetEvent &event, std::vector<uint8_t> bytes)
{
  // Without a peer the data is dropped, and so is a packet the callback has emptied.
  if (!to || bytes.empty())
    return;
  // Only the delivery flags carry over; the new packet owns its own copy of the data.
  enet_uint32 flags =
      event.packet->flags & (ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED);
  ENetPacket *packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  // A successful send hands the packet to ENet, so it is destroyed here only on failure.
  if (packet && enet_peer_send(to, event.channelID, packet) < 0)
    enet_packet_destroy(packet);
}

static void proxy_loop(EnetProxy *p)
{
  // Each host is waited on for up to 1 ms, so an idle loop notices `stop` quickly.
  while (!p->stop) {
    ENetEvent event;
    while (enet_host_service(p->front, &event, 1) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT && !p->client) {
        p->client = event.peer;
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = (enet_uint16)p->server_port;
        p->server = enet_host_connect(p->back, &address, 2, 0);
      } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        // Nothing goes up before the server has answered.
        if (p->server_connected)
          forward(p->server, event,
                  std::vector<uint8_t>(event.packet->data,
                                       event.packet->data + event.packet->dataLength));
        enet_packet_destroy(event.packet);
      } else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == p->client) {
        // Cleared at once, so forward drops what the server still sends.
        p->client = nullptr;
        if (p->server)
          enet_peer_disconnect(p->server, 0);
      }
    }
    while (enet_host_service(p->back, &event, 1) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) {
        p->server_connected = true;
      } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        std::vector<uint8_t> bytes(event.packet->data, event.packet->data + event.packet->dataLength);
        p->to_client(bytes, event.channelID);
        forward(p->client, event, bytes);
        enet_packet_destroy(event.packet);
      } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        // ENet also reports a failed connection attempt this way, so the client is disconnected
        // then too.
        p->server = nullptr;
        p->server_connected = false;
        if (p->client)
          enet_peer_disconnect(p->client, 0);
      }
    }
  }
}

EnetProxy *ProxyStart(int server_port, ProxyMutator to_client)
{
  enet_initialize();
  EnetProxy *p = new EnetProxy;
  p->server_port = server_port;
  p->to_client = std::move(to_client);
  // Another process may take the free port before it is bound, hence a new port on each try.
  for (int tries = 0; tries < 10 && !p->front; tries++) {
    p->port = FreeUdpPort();
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = (enet_uint16)p->port;
    p->front = enet_host_create(&address, 1, 2, 0, 0);
  }
  p->back = enet_host_create(nullptr, 1, 2, 0, 0);
  if (!p->front || !p->back) {
    // ProxyStop copes with a half-built proxy: a null host or a thread that never started is
    // skipped.
    ProxyStop(p);
    return nullptr;
  }
  decompress_only(p->front);
  decompress_only(p->back);
  p->thread = std::thread(proxy_loop, p);
  return p;
}

int ProxyPort(const EnetProxy *proxy)
{
  return proxy->port;
}

void ProxyStop(EnetProxy *proxy)
{
  // The loop uses both hosts until it returns, so they may be destroyed only after the join.
  proxy->stop = true;
  if (proxy->thread.joinable())
    proxy->thread.join();
  if (proxy->front)
    enet_host_destroy(proxy->front);
  if (proxy->back)
    enet_host_destroy(proxy->back);
  delete proxy;
}
