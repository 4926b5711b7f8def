// A UDP relay between network clients and one server, for tests of the
// transport under bad conditions. It listens on a port of 127.0.0.1; each
// client (by source address) gets its own upstream socket to the server, so
// the server sees every client apart. Datagrams in both directions can be
// dropped (at a rate, or all of them for a set time), delayed (fixed plus
// jitter) and reordered (held back so later ones overtake them).
//
// The decisions come from a seeded generator per client and direction, drawn
// in datagram order: the same seed and the same datagrams give the same
// drops, delays and reorderings. Datagrams and bytes are counted per client
// and direction. The relay runs on a thread of its own; its waits sleep in
// poll().
#ifndef UDP_RELAY_H
#define UDP_RELAY_H

#include <cstddef>
#include <cstdint>

struct RelayConfig {
  double drop_rate = 0;      // share of datagrams dropped, 0 to 1
  int delay_ms = 0;          // every datagram waits this long
  int jitter_ms = 0;         // plus up to this much more, evenly drawn
  double reorder_rate = 0;   // share of datagrams held back ...
  int reorder_ms = 40;       // ... this much longer than the rest
  uint32_t seed = 1;
};

enum RelayDirection {
  RELAY_TO_SERVER,  // client -> server
  RELAY_TO_CLIENT,  // server -> client
};

struct RelayCounts {
  uint64_t datagrams = 0;  // received by the relay
  uint64_t bytes = 0;
  uint64_t dropped = 0;
  uint64_t reordered = 0;  // held back
  uint64_t delivered = 0;  // sent on
};

struct UdpRelay;

// Starts a relay to the server at 127.0.0.1:server_port; null when its
// sockets cannot be opened.
UdpRelay *RelayStart(int server_port, const RelayConfig &config);
// The port clients send to.
int RelayPort(const UdpRelay *relay);
// From now on, drops every datagram in both directions for ms milliseconds.
void RelayDropAllFor(UdpRelay *relay, int ms);
// Clients seen so far, numbered from 0 in the order they first sent.
size_t RelayClientCount(UdpRelay *relay);
RelayCounts RelayCount(UdpRelay *relay, size_t client, RelayDirection direction);
void RelayStop(UdpRelay *relay);

#endif
