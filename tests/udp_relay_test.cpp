// The test relay itself: its seeded drops repeat exactly, its delay and
// reordering show in what arrives, it drops everything for a set time on
// request, keeps clients apart on their own upstream sockets, and counts
// per client and direction.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopback.h"
#include "udp_relay.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Socket {
  int fd = -1;
  int port = 0;
  Socket() { fd = OpenLoopbackUdp(&port); }
  ~Socket() { close(fd); }
  void SendTo(int to, uint32_t value) const
  {
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons((uint16_t)to);
    sendto(fd, &value, sizeof(value), 0, (sockaddr *)&addr, sizeof(addr));
  }
  // The next datagram within ms, with where it came from; false on silence.
  bool Receive(int ms, uint32_t *value, sockaddr_in *from = nullptr) const
  {
    pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, ms) <= 0)
      return false;
    sockaddr_in addr;
    socklen_t len = sizeof(addr);
    ssize_t n = recvfrom(fd, value, sizeof(*value), 0, (sockaddr *)&addr, &len);
    if (from)
      *from = addr;
    return n == (ssize_t)sizeof(*value);
  }
};

struct Trip {
  std::vector<uint32_t> at_sink;  // in arrival order
  std::vector<uint32_t> arrived;  // back at the client, in arrival order
  double first_latency_ms = 0;
  RelayCounts up, down;
};

// Sends `count` numbered datagrams through a relay to a sink that echoes
// each one back; returns what came back, in order.
Trip RoundTrip(const RelayConfig &config, uint32_t count)
{
  Socket sink, client;
  UdpRelay *relay = RelayStart(sink.port, config);
  EXPECT_NE(relay, nullptr);
  Trip trip;
  if (!relay)
    return trip;
  Clock::time_point start = Clock::now();
  // Paced, so no socket buffer on the way overflows: the kernel's drops
  // would shift the relay's draws.
  for (uint32_t i = 0; i < count; i++) {
    client.SendTo(RelayPort(relay), i);
    if (i % 20 == 19)
      usleep(1000);
  }

  uint32_t value;
  sockaddr_in from;
  int quiet = config.delay_ms + config.jitter_ms + config.reorder_ms + 400;
  while (sink.Receive(quiet, &value, &from)) {
    trip.at_sink.push_back(value);
    sendto(sink.fd, &value, sizeof(value), 0, (sockaddr *)&from, sizeof(from));
  }
  while (client.Receive(quiet, &value)) {
    if (trip.arrived.empty())
      trip.first_latency_ms =
          std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    trip.arrived.push_back(value);
  }
  trip.up = RelayCount(relay, 0, RELAY_TO_SERVER);
  trip.down = RelayCount(relay, 0, RELAY_TO_CLIENT);
  RelayStop(relay);
  return trip;
}

TEST(UdpRelay, OneSeedGivesTheSameDropsDelaysAndReorderings)
{
  RelayConfig config;
  config.drop_rate = 0.2;
  config.delay_ms = 150;
  config.jitter_ms = 20;
  config.reorder_rate = 0.1;
  config.seed = 7;

  const uint32_t n = 200;
  Trip a = RoundTrip(config, n);
  Trip b = RoundTrip(config, n);
  // The way up sees the datagrams in the order they were sent, so its
  // decisions repeat exactly; the echoes leave the sink in an order the
  // delays decide, so only their count is checked.
  ASSERT_FALSE(a.at_sink.empty());
  EXPECT_GT(a.at_sink.size(), n * 70 / 100);
  EXPECT_LT(a.at_sink.size(), n * 90 / 100);
  EXPECT_EQ(std::set<uint32_t>(a.at_sink.begin(), a.at_sink.end()),
            std::set<uint32_t>(b.at_sink.begin(), b.at_sink.end()));
  EXPECT_GT(a.arrived.size(), n * 50 / 100);
  EXPECT_LT(a.arrived.size(), n * 78 / 100);
  // Two legs of 150 ms each.
  EXPECT_GE(a.first_latency_ms, 300);

  bool overtaken = false;
  for (size_t i = 1; i < a.at_sink.size(); i++)
    overtaken |= a.at_sink[i] < a.at_sink[i - 1];
  EXPECT_TRUE(overtaken);

  EXPECT_EQ(a.up.datagrams, n);
  EXPECT_EQ(a.up.bytes, n * 4u);
  EXPECT_EQ(a.up.dropped, b.up.dropped);
  EXPECT_EQ(a.up.delivered, n - a.up.dropped);
  EXPECT_EQ(a.down.datagrams, a.up.delivered);
  EXPECT_EQ(a.down.delivered, a.arrived.size());
  EXPECT_GT(a.up.reordered, 0u);

  config.seed = 8;
  Trip c = RoundTrip(config, n);
  EXPECT_NE(std::set<uint32_t>(a.at_sink.begin(), a.at_sink.end()),
            std::set<uint32_t>(c.at_sink.begin(), c.at_sink.end()));
}

TEST(UdpRelay, DropsEverythingForASetTimeAndKeepsClientsApart)
{
  Socket sink, first, second;
  UdpRelay *relay = RelayStart(sink.port, RelayConfig());
  ASSERT_NE(relay, nullptr);

  RelayDropAllFor(relay, 400);
  for (uint32_t i = 0; i < 5; i++)
    first.SendTo(RelayPort(relay), i);
  uint32_t value;
  EXPECT_FALSE(sink.Receive(200, &value));
  usleep(300 * 1000);

  first.SendTo(RelayPort(relay), 100);
  second.SendTo(RelayPort(relay), 200);
  sockaddr_in from_first, from_second;
  ASSERT_TRUE(sink.Receive(1000, &value, &from_first));
  EXPECT_EQ(value, 100u);
  ASSERT_TRUE(sink.Receive(1000, &value, &from_second));
  EXPECT_EQ(value, 200u);
  EXPECT_NE(from_first.sin_port, from_second.sin_port);

  // Each client's answer goes back to that client only.
  uint32_t reply = 7;
  sendto(sink.fd, &reply, sizeof(reply), 0, (sockaddr *)&from_second, sizeof(from_second));
  EXPECT_TRUE(second.Receive(1000, &value));
  EXPECT_EQ(value, 7u);
  EXPECT_FALSE(first.Receive(100, &value));

  ASSERT_EQ(RelayClientCount(relay), 2u);
  RelayCounts up0 = RelayCount(relay, 0, RELAY_TO_SERVER);
  EXPECT_EQ(up0.datagrams, 6u);
  EXPECT_EQ(up0.dropped, 5u);
  EXPECT_EQ(up0.delivered, 1u);
  EXPECT_EQ(RelayCount(relay, 1, RELAY_TO_SERVER).datagrams, 1u);
  EXPECT_EQ(RelayCount(relay, 1, RELAY_TO_CLIENT).delivered, 1u);
  EXPECT_EQ(RelayCount(relay, 0, RELAY_TO_CLIENT).datagrams, 0u);
  RelayStop(relay);
}

}  // namespace
