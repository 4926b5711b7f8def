// A UDP relay with loss, delay and reordering; see udp_relay.h.

#include "udp_relay.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopback.h"

// Relays datagrams on one thread. RelayLoop polls the sockets, Accept draws each datagram's fate
// and queues the survivors by due time, and Deliver sends those whose time has come. FindClient
// adds a client on its first datagram. The calling thread shares clients, counts and the drop
// window with the relay thread under the lock, while the queue and its order counter belong to the
// relay thread alone. RelayStop comes last, since it frees the relay.
typedef std::chrono::steady_clock relay_clock;

struct RelayClient {
  sockaddr_in address;  // where its datagrams come from
  int upstream;         // its socket towards the server
  // Separate generators keep traffic one way from shifting the draws of the other.
  std::mt19937 rng[2];  // per direction
  RelayCounts counts[2];
};

struct PendingDatagram {
  relay_clock::time_point due;
  uint64_t order;  // ties keep arrival order
  size_t client;
  RelayDirection direction;
  std::vector<uint8_t> data;
  // Used through std::greater, which turns the priority queue round so that top() is the earliest
  // due. Of two datagrams due at the same instant, order 4 leaves before order 5.
  bool operator>(const PendingDatagram &o) const
  {
    return due != o.due ? due > o.due : order > o.order;
  }
};

struct UdpRelay {
  RelayConfig config;
  sockaddr_in server;
  int listener = -1;
  int port = 0;
  // A byte written to wake[1] ends a sleeping poll(). It is never read back, as the loop is then
  // about to end. -1 means not opened.
  int wake[2] = {-1, -1};
  std::thread thread;
  std::mutex lock;  // guards clients, counts and drop_until
  std::vector<RelayClient> clients;
  relay_clock::time_point drop_until;
  std::priority_queue<PendingDatagram, std::vector<PendingDatagram>, std::greater<PendingDatagram>>
      pending;
  uint64_t order = 0;
  std::atomic<bool> stop{false};
};

static int OpenLoopbackSocket(int *port)
{
  // Non-blocking, so the loops that empty a socket end with -1 when nothing is left instead of
  // hanging the thread.
  int fd = OpenLoopbackUdp(port);
  if (fd >= 0)
    fcntl(fd, F_SETFL, O_NONBLOCK);
  return fd;
}

// The caller holds the lock. SIZE_MAX means no upstream socket could be set up: the datagram is
// lost uncounted, and the client's next one tries again.
static size_t FindClient(UdpRelay *relay, const sockaddr_in &from)
{
  for (size_t i = 0; i < relay->clients.size(); i++) {
    const sockaddr_in &a = relay->clients[i].address;
    if (a.sin_addr.s_addr == from.sin_addr.s_addr && a.sin_port == from.sin_port)
      return i;
  }
  RelayClient client = {};
  client.address = from;
  int port;
  client.upstream = OpenLoopbackSocket(&port);
  if (client.upstream < 0)
    return SIZE_MAX;
  // Connecting lets Deliver use plain send() and keeps out datagrams from anyone but the server.
  if (connect(client.upstream, (const sockaddr *)&relay->server, sizeof(relay->server)) != 0) {
    close(client.upstream);
    return SIZE_MAX;
  }
  size_t index = relay->clients.size();
  // Client 0 adds 0 and 1 to the scaled seed, client 1 adds 97 and 98, so each generator starts
  // differently but repeatably.
  for (int d = 0; d < 2; d++)
    client.rng[d].seed(relay->config.seed * 2654435761u + (uint32_t)index * 97u + (uint32_t)d);
  relay->clients.push_back(client);
  return index;
}

// Draws the datagram's fate, in a fixed order per datagram, and queues it.
static void Accept(UdpRelay *relay, size_t client, RelayDirection direction, const uint8_t *data,
                   size_t size)
{
  std::lock_guard<std::mutex> guard(relay->lock);
  RelayClient &c = relay->clients[client];
  RelayCounts &counts = c.counts[direction];
  std::mt19937 &rng = c.rng[direction];
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  counts.datagrams++;
  counts.bytes += size;

  // All three values are drawn before the drop test. A dropped datagram thus uses up as many as a
  // delivered one, and the fates of later ones do not shift.
  double drop = unit(rng);
  double jitter = unit(rng);
  double reorder = unit(rng);
  relay_clock::time_point now = relay_clock::now();
  // Draws lie from 0 up to but not including 1, so a rate of 0 drops nothing and a rate of 1
  // everything.
  if (drop < relay->config.drop_rate || now < relay->drop_until) {
    counts.dropped++;
    return;
  }
  // The cast rounds down: delay 20, jitter 10 and a draw of 0.57 give 25 ms, or 65 if also held
  // back by 40.
  int wait_ms = relay->config.delay_ms + (int)(jitter * relay->config.jitter_ms);
  if (reorder < relay->config.reorder_rate) {
    wait_ms += relay->config.reorder_ms;
    counts.reordered++;
  }
  PendingDatagram p;
  p.due = now + std::chrono::milliseconds(wait_ms);
  p.order = relay->order++;
  p.client = client;
  p.direction = direction;
  p.data.assign(data, data + size);
  relay->pending.push(std::move(p));
}

static void Deliver(UdpRelay *relay)
{
  relay_clock::time_point now = relay_clock::now();
  while (!relay->pending.empty() && relay->pending.top().due <= now) {
    // p points into the queue, so pop() has to come after its last use. A failed send is popped
    // too: it is not retried, nor counted as delivered.
    const PendingDatagram &p = relay->pending.top();
    std::lock_guard<std::mutex> guard(relay->lock);
    RelayClient &c = relay->clients[p.client];
    ssize_t sent;
    if (p.direction == RELAY_TO_SERVER)
      sent = send(c.upstream, p.data.data(), p.data.size(), 0);
    else
      sent = sendto(relay->listener, p.data.data(), p.data.size(), 0, (const sockaddr *)&c.address,
                    sizeof(c.address));
    if (sent >= 0)
      c.counts[p.direction].delivered++;
    relay->pending.pop();
  }
}

static void RelayLoop(UdpRelay *relay)
{
  // Larger than the biggest UDP payload, so nothing is cut short.
  std::vector<uint8_t> buffer(65536);
  while (!relay->stop) {
    // Rebuilt each turn, as clients may have joined. Entry i from 2 on is client i - 2. Reading
    // clients needs no lock here because only this thread adds to them.
    std::vector<pollfd> fds;
    fds.push_back({relay->wake[0], POLLIN, 0});
    fds.push_back({relay->listener, POLLIN, 0});
    for (const RelayClient &c : relay->clients)
      fds.push_back({c.upstream, POLLIN, 0});

    int timeout = 100;
    if (!relay->pending.empty()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(relay->pending.top().due -
                                                                        relay_clock::now());
      // The cast rounds down, so 3.6 ms left becomes 3 and the added 1 makes poll() wait 4.
      // Without it the loop would spin through the last fraction of a millisecond.
      timeout = left.count() < 0 ? 0 : (int)left.count() + 1;
      if (timeout > 100)
        timeout = 100;
    }
    poll(fds.data(), fds.size(), timeout);

    if (fds[1].revents & POLLIN) {
      for (;;) {
        sockaddr_in from;
        socklen_t len = sizeof(from);
        ssize_t n = recvfrom(relay->listener, buffer.data(), buffer.size(), 0, (sockaddr *)&from, &len);
        // An empty datagram gives 0 and is relayed like the others.
        if (n < 0)
          break;
        size_t client;
        {
          std::lock_guard<std::mutex> guard(relay->lock);
          client = FindClient(relay, from);
        }
        if (client != SIZE_MAX)
          Accept(relay, client, RELAY_TO_SERVER, buffer.data(), (size_t)n);
      }
    }
    for (size_t i = 2; i < fds.size(); i++) {
      // A server gone leaves an error on the socket that poll() reports
      // until a read takes it.
      if (!(fds[i].revents & (POLLIN | POLLERR)))
        continue;
      for (;;) {
        ssize_t n = recv(fds[i].fd, buffer.data(), buffer.size(), 0);
        if (n < 0)
          break;
        Accept(relay, i - 2, RELAY_TO_CLIENT, buffer.data(), (size_t)n);
      }
    }
    // Runs after the reads, so a datagram without delay leaves in the turn it came in.
    Deliver(relay);
  }
}

UdpRelay *RelayStart(int server_port, const RelayConfig &config)
{
  UdpRelay *relay = new UdpRelay;
  relay->config = config;
  relay->server = {};
  relay->server.sin_family = AF_INET;
  relay->server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  relay->server.sin_port = htons((uint16_t)server_port);
  relay->listener = OpenLoopbackSocket(&relay->port);
  // RelayStop copes with a half-built relay: it skips descriptors still at -1 and a thread not yet
  // started.
  if (relay->listener < 0 || pipe(relay->wake) != 0) {
    RelayStop(relay);
    return nullptr;
  }
  relay->thread = std::thread(RelayLoop, relay);
  return relay;
}

int RelayPort(const UdpRelay *relay)
{
  return relay->port;
}

// A later call replaces the end time, even with an earlier one. Datagrams already queued are still
// delivered.
void RelayDropAllFor(UdpRelay *relay, int ms)
{
  std::lock_guard<std::mutex> guard(relay->lock);
  relay->drop_until = relay_clock::now() + std::chrono::milliseconds(ms);
}

size_t RelayClientCount(UdpRelay *relay)
{
  std::lock_guard<std::mutex> guard(relay->lock);
  return relay->clients.size();
}

RelayCounts RelayCount(UdpRelay *relay, size_t client, RelayDirection direction)
{
  std::lock_guard<std::mutex> guard(relay->lock);
  if (client >= relay->clients.size())
    return RelayCounts();
  return relay->clients[client].counts[direction];
}

void RelayStop(UdpRelay *relay)
{
  if (!relay)
    return;
  // Set before the wake-up byte, so the woken loop sees it. The join comes before the closes
  // because the thread uses those sockets until it ends. Datagrams still queued are discarded.
  relay->stop = true;
  if (relay->wake[1] >= 0) {
    ssize_t woken = write(relay->wake[1], "x", 1);
    (void)woken;
  }
  if (relay->thread.joinable())
    relay->thread.join();
  for (RelayClient &c : relay->clients)
    close(c.upstream);
  for (int fd : {relay->listener, relay->wake[0], relay->wake[1]})
    if (fd >= 0)
      close(fd);
  delete relay;
}
