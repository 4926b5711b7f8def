// Network roles and the transport inside one process: the address
// conversions, the role each set of options gives, the client's set-up wait
// (its sleeping passes and its time-out, by an injected clock), and a real
// server host on loopback talking to a raw ENet client: admission of the
// connection, each channel sent once per packing, received packets walked,
// a flood handled at most 1,024 events a pass, peer time-outs and the
// disconnect.

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "loopback.h"
#include "d_player.h"
#include "g_state.h"
#include "game_support.h"
#include "lprintf.h"
#include "m_argv.h"
#include "n_network.h"
#include "n_peer.h"
#include "raw_client.h"
#include "test_support.h"
#include "z_zone.h"

namespace {

// ---------------------------------------------------------------------------
// Address conversions

TEST(Addresses, ParseSplitsHostAndPort)
{
  struct Case {
    const char *address;
    size_t result;
    const char *host;  // what the buffer holds afterwards
    int port;          // starts at 1234
  } cases[] = {
    {"10.0.0.1", 8, "10.0.0.1", 1234},
    {"10.0.0.1:7777", 8, "10.0.0.1", 7777},
    {"server.example:65535", 14, "server.example", 65535},
    {":7777", 0, "(untouched)", 7777},
    {"host:", 4, "host", 1234},
    {"host:0", 4, "host", -1},
    {"host:65536", 4, "host", -1},
    {"host:99999999999999999999", 4, "host", -1},
    {"host:77x", 4, "host", -1},
    {"host:-5", 4, "host", -1},
    {"", 0, "(untouched)", 1234},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.address);
    char buffer[64] = "(untouched)";
    char *host = buffer;
    int port = 1234;
    EXPECT_EQ(N_ParseAddressString(c.address, &host, &port, sizeof(buffer)), c.result);
    EXPECT_STREQ(buffer, c.host);
    EXPECT_EQ(port, c.port);
  }

  // Too long for the limit, or for the caller's buffer: nothing is written.
  std::string longest(N_MAX_ADDRESS_LENGTH + 1, 'a');
  char guarded[16];
  memset(guarded, '#', sizeof(guarded));
  char *host = guarded;
  int port = 1234;
  EXPECT_EQ(N_ParseAddressString(longest.c_str(), &host, &port, 8), 0u);
  EXPECT_EQ(N_ParseAddressString("averylonghostname:99", &host, &port, 8), 0u);
  EXPECT_EQ(port, 1234);
  for (char ch : guarded)
    EXPECT_EQ(ch, '#');

  // Without a buffer the host becomes a zone string.
  char *made = nullptr;
  EXPECT_EQ(N_ParseAddressString("localhost:10", &made, &port, 0), 9u);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made, "localhost");
  EXPECT_EQ(port, 10);
  Z_Free(made);

  made = nullptr;
  EXPECT_EQ(N_GetHostFromAddressString("game.host:4", &made, 0), 9u);
  EXPECT_STREQ(made, "game.host");
  Z_Free(made);
  unsigned short p = 99;
  EXPECT_TRUE(N_GetPortFromAddressString("game.host:4", &p));
  EXPECT_EQ(p, 4);
  EXPECT_FALSE(N_GetPortFromAddressString("game.host", &p));
  EXPECT_EQ(p, 0);
  EXPECT_FALSE(N_GetPortFromAddressString("game.host:70000", &p));
}

TEST(Addresses, DottedQuads)
{
  struct Case {
    const char *text;
    unsigned int value;  // 0: refused with the message
  } cases[] = {
    {"10.1.2.3", 0x0A010203u},
    {"255.255.255.255", 0xFFFFFFFFu},
    {"127.0.0.1", 0x7F000001u},
    {"1.2.3", 0},
    {"256.1.1.1", 0},
    {"1.2.3.4.5", 0},
    {"1..2.33", 0},
    {"a.b.c.d", 0},
    {"1.2.3.4x", 0},
    {"1000.2.3.4", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(N_IPToInt(c.text), c.value);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(std::string("Malformed IP address ") + c.text + ".\n") != std::string::npos,
              c.value == 0)
        << out;
  }
  char text[16];
  N_IPToString(0x0A010203u, text);
  EXPECT_STREQ(text, "10.1.2.3");
  EXPECT_STREQ(N_IPToConstString(0xFFFFFFFFu), "255.255.255.255");
}

// ---------------------------------------------------------------------------
// Roles

std::vector<std::string> g_args;
std::vector<char *> g_argv;

void SetArgs(std::vector<std::string> args)
{
  args.insert(args.begin(), "ostrel");
  g_args = args;
  g_argv.clear();
  for (std::string &a : g_args)
    g_argv.push_back(a.data());
  myargc = (int)g_argv.size();
  myargv = g_argv.data();
}

// In a child: the flags the role left, as the exit code.
[[noreturn]] void ExitWithRole(void)
{
  N_InitNetGame();
  _exit(netgame | solonet << 1 | netserver << 2 | netsync << 3 | 0x40);
}

TEST(Roles, OptionsThatStayOffTheNetwork)
{
  struct Case {
    std::vector<std::string> args;
    int flags;
  } cases[] = {
    {{}, 0},
    {{"-net"}, 0},  // without a host the option does nothing
    {{"-solo-net"}, 1 | 2},
    {{"-solo-net", "-net", "127.0.0.1", "-deltaserve"}, 1 | 2},
    {{"-deltaserve", "-commandserve", "-solo-net"}, 1 | 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ResetGameState();
    SetArgs(c.args);
    EXPECT_EXIT(ExitWithRole(), testing::ExitedWithCode(c.flags | 0x40), "");
  }
  // In the parent too: names and message queues for all four players.
  SetArgs({});
  N_InitNetGame();
  for (int i = 0; i < MAXPLAYERS; i++) {
    EXPECT_EQ(std::string(players[i].name), "Player " + std::to_string(i));
    EXPECT_NE(players[i].messages, nullptr);
  }
  EXPECT_TRUE(playeringame[0]);
  EXPECT_FALSE(netgame);
}

TEST(Roles, BadAddressesAreFatal)
{
  struct Case {
    std::vector<std::string> args;
    const char *message;
  } cases[] = {
    {{"-net", ":7777"}, "N_InitNetGame: No server host in ':7777'"},
    {{"-net", "127.0.0.1:99999"}, "N_InitNetGame: Invalid port in '127.0.0.1:99999'"},
    {{"-net", "127.0.0.1:port"}, "N_InitNetGame: Invalid port in '127.0.0.1:port'"},
    {{"-deltaserve", "127.0.0.1:0"}, "N_InitNetGame: Invalid port in '127.0.0.1:0'"},
    {{"-commandserve", "-deltaserve"}, "Cannot specify both '-commandserve' and '-deltaserve'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ResetGameState();
    SetArgs(c.args);
    EXPECT_EXIT(
        {
          StdoutToStderr();
          N_InitNetGame();
        },
        testing::ExitedWithCode(255), c.message);
  }
}

// The server's address is optional: an option right after "-deltaserve" is
// not taken for it (it once aborted the start-up: "Error creating host on
// -nodraw"), and the server listens on every address at the default port
// (or, with that port taken, says so for that address).
TEST(Roles, AnOptionAfterTheServerOptionIsNotItsAddress)
{
  ResetGameState();
  SetArgs({"-deltaserve", "-nodraw"});
  EXPECT_EXIT(
      {
        StdoutToStderr();
        N_InitNetGame();
        _exit(0);
      },
      [](int) { return true; }, "0\\.0\\.0\\.0:10666");
}

// The injected clock moves one second a call; the wait and the peer's
// connect time-out each read it once a pass.
time_t g_now;
time_t SteppingClock(void)
{
  return g_now++;
}

std::chrono::steady_clock::time_point g_wait_start;
[[noreturn]] void ReportWait(const char *)
{
  auto waited = std::chrono::steady_clock::now() - g_wait_start;
  fprintf(stderr, "%s\n", waited >= std::chrono::milliseconds(450) ? "slept" : "spun");
  _exit(255);
}

TEST(Roles, TheSetupWaitSleepsAndTimesOutAfter1000Seconds)
{
  ResetGameState();
  SetArgs({"-net", "127.0.0.1:" + std::to_string(FreeUdpPort())});
  // Some 500 passes of the clock: with a millisecond's sleep each they take
  // half a second at least.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        g_now = 5000;
        N_Clock = SteppingClock;
        I_ErrorHook = ReportWait;
        g_wait_start = std::chrono::steady_clock::now();
        N_InitNetGame();
      },
      testing::ExitedWithCode(255),
      "Connecting to server 127.0.0.1:[0-9]+...\n(.|\n)*Waiting for setup information...\n(.|\n)*"
      "N_InitNetGame: Timed out waiting for setup information\n(.|\n)*slept");
}

// ---------------------------------------------------------------------------
// A server host and a raw ENet client in this process

void ServiceServer(void)
{
  N_ServiceNetwork();
}

class Transport : public ::testing::Test {
protected:
  RawClient raw;
  int port = 0;
  std::string netlog;

  void SetUp() override
  {
    ResetGameState();
    netlog = MakeTempDir() + "/net.log";
    D_EnableLogChannel(LOG_NET, netlog.c_str());
    netgame = netserver = vtrue;
    netsync = NET_SYNC_TYPE_DELTA;
    N_Clock = [] { return time(nullptr); };
    N_Init();
    port = FreeUdpPort();
    ASSERT_TRUE(N_Listen("127.0.0.1", (unsigned short)port));
    ASSERT_TRUE(RawConnect(&raw, port, 2000, ServiceServer));
    ENetEvent event;
    for (int i = 0; i < 50 && N_PeerGetCount() == 0; i++)
      Pump(&event, ENET_EVENT_TYPE_NONE, 1);
    ASSERT_EQ(N_PeerGetCount(), 1u);
  }

  void TearDown() override
  {
    RawClose(&raw);
    N_Disconnect();
    netgame = netserver = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
  }

  // Services both ends until the client sees an event of the type; false
  // after `passes` quiet passes of 10 ms.
  bool Pump(ENetEvent *event, ENetEventType type, int passes = 200)
  {
    return RawWait(&raw, event, type, passes * 10, ServiceServer);
  }

  // The next packet the client receives, as bytes, with its channel.
  std::vector<uint8_t> NextPacket(int *channel)
  {
    ENetEvent event;
    if (!Pump(&event, ENET_EVENT_TYPE_RECEIVE))
      return {};
    *channel = event.channelID;
    std::vector<uint8_t> bytes(event.packet->data, event.packet->data + event.packet->dataLength);
    enet_packet_destroy(event.packet);
    return bytes;
  }

  void Send(const std::vector<uint8_t> &bytes, int channel = 0) { RawSend(&raw, bytes, channel); }

  size_t NetLogCount(const std::string &line) { return CountOf(ReadFileText(netlog), line); }
};

TEST_F(Transport, AConnectionBecomesAPeerOnTheFirstClientSlot)
{
  netpeer_t *np = N_PeerGet(1);
  ASSERT_NE(np, nullptr);
  EXPECT_EQ(np->connect_time, 0);
  EXPECT_EQ(np->playernum, 1u);
  EXPECT_TRUE(playeringame[1]);
  EXPECT_EQ(players[1].playerstate, PST_REBORN);
  EXPECT_STREQ(N_PeerAddress(np), "127.0.0.1");
  EXPECT_NE(N_PeerPort(np), 0u);
  EXPECT_EQ(N_PeerForPeer(np->peer), 1u);
}

// Each packing goes out once, on its own channel: however many passes
// follow, a message is not sent again until something new is packed.
TEST_F(Transport, EachChannelGoesOutOncePerPacking)
{
  auto pack = [](int chan, unsigned char type, const char *text) {
    pbuf_t *body = N_PeerBeginMessage(1, chan, type);
    M_PBufWriteString(body, text, strlen(text));
  };
  // What the client receives until `passes` quiet passes of 10 ms (at most
  // ten packets: a channel sent again at every pass never goes quiet).
  auto receive = [&](int passes) {
    std::vector<std::pair<int, std::vector<uint8_t>>> got;
    ENetEvent event;
    while (got.size() < 10 && Pump(&event, ENET_EVENT_TYPE_RECEIVE, passes)) {
      got.push_back({event.channelID, std::vector<uint8_t>(event.packet->data,
                                                           event.packet->data +
                                                               event.packet->dataLength)});
      enet_packet_destroy(event.packet);
    }
    return got;
  };
  const std::vector<uint8_t> hello = {0x81, 0x00, 0x03, 0xA5, 'h', 'e', 'l', 'l', 'o'};
  const std::vector<uint8_t> tic1 = {0x81, 0x00, 0x04, 0xA5, 't', 'i', 'c', ' ', '1'};
  const std::vector<uint8_t> tic2 = {0x81, 0x00, 0x04, 0xA5, 't', 'i', 'c', ' ', '2'};

  pack(NET_CHANNEL_UNRELIABLE, nm_sync, "tic 1");
  pack(NET_CHANNEL_RELIABLE, nm_servermessage, "hello");
  auto first = receive(30);
  ASSERT_EQ(first.size(), 2u);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first[0], std::make_pair(0, hello));
  EXPECT_EQ(first[1], std::make_pair(1, tic1));
  EXPECT_TRUE(N_PeerGet(1)->netcom.unreliable.toc.empty());

  // A newer sync replaces an unsent older one: only the newest goes out.
  pack(NET_CHANNEL_UNRELIABLE, nm_sync, "tic 1");
  N_PeerClearUnreliable(1);
  pack(NET_CHANNEL_UNRELIABLE, nm_sync, "tic 2");
  auto second = receive(30);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], std::make_pair(1, tic2));
  // The only packet a message log line is written for went out once.
  EXPECT_EQ(NetLogCount("Sending packet (packet size 9):\n81 00 03 "), 1u);
}

TEST_F(Transport, ReceivedPacketsAreWalkedAndBadOnesDroppedUnread)
{
  testing::internal::CaptureStdout();
  Send({});                                // no first byte
  Send({0x05, 0x01});                      // no map header
  Send({0x80});                            // an empty map
  Send({0x82, 0x00, 0x2A, 0x01, 0x01, 0xAA, 0xBB});  // an unknown type, then a setup
  std::vector<uint8_t> big(70 * 1024, 0xAA);  // bigger than any client's honest packet
  big[0] = 0x81, big[1] = 0x00, big[2] = 0x02;
  Send(big);
  Send({0x80});  // the marker that all came through
  ENetEvent event;
  for (int i = 0; i < 300 && NetLogCount("malformed TOC") < 2; i++)
    Pump(&event, ENET_EVENT_TYPE_RECEIVE, 1);
  std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(NetLogCount("N_HandlePacket: Ignoring packet with malformed TOC.\n"), 2u);
  EXPECT_NE(out.find("Received unknown message type 42 from peer 127.0.0.1:"), std::string::npos)
      << out;
  EXPECT_EQ(NetLogCount("Handling [setup] message.\n"), 1u);
  EXPECT_EQ(NetLogCount("Handling [auth response] message.\n"), 0u);
  EXPECT_EQ(NetLogCount("N_ServiceNetwork: Dropping a packet of 71680 bytes from peer 1.\n"), 1u);
  EXPECT_EQ(N_PeerGetCount(), 1u);
}

// A datagram larger than the transport's buffer fails the service call: a
// flood of them in one second gives one line at once and one with the count
// when the second is over.
TEST_F(Transport, ServiceErrorsAreCountedAndReportedAtMostOnceASecond)
{
  static time_t now = 1000000;
  N_Clock = [] { return now; };
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons((uint16_t)port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::vector<uint8_t> huge(6000, 0x5A);
  const int batches = 4, per_batch = 10;

  const std::string line = "N_ServiceNetwork: Unknown error occurred while servicing host";
  testing::internal::CaptureStdout();
  // In batches the socket's buffer can hold; each pass ends at its error.
  for (int b = 0; b < batches; b++) {
    for (int i = 0; i < per_batch; i++)
      ASSERT_EQ(sendto(fd, huge.data(), huge.size(), 0, (const sockaddr *)&to, sizeof(to)),
                (ssize_t)huge.size());
    for (int pass = 0; pass < 2 * per_batch; pass++)
      N_ServiceNetwork();
  }
  close(fd);
  std::string during = testing::internal::GetCapturedStdout();
  now++;
  testing::internal::CaptureStdout();
  N_ServiceNetwork();
  now++;
  N_ServiceNetwork();
  std::string after = testing::internal::GetCapturedStdout();

  std::string counted = line + " (" + std::to_string(batches * per_batch - 1) + " times)\n";
  size_t copies = CountOf(after, counted);  // the copies one report prints
  EXPECT_GE(copies, 1u) << after;
  EXPECT_EQ(CountOf(after, line), copies) << after;
  EXPECT_EQ(CountOf(during, line + "\n"), copies) << during;
  EXPECT_EQ(CountOf(during, line), copies) << during;
  EXPECT_EQ(N_PeerGetCount(), 1u);
}

TEST_F(Transport, AFloodIsHandledAtMost1024EventsAPass)
{
  const size_t flood = 2500;
  testing::internal::CaptureStdout();
  for (size_t i = 0; i < flood; i++)
    Send({0x80});
  // Let it all reach the server's socket and be delivered in order.
  for (int i = 0; i < 20; i++) {
    RawFlush(&raw);
    usleep(5000);
  }
  const std::string line = "N_HandlePacket: Ignoring packet with malformed TOC.\n";
  size_t before = NetLogCount(line);
  std::vector<size_t> per_pass;
  for (int pass = 0; pass < 400 && NetLogCount(line) - before < flood; pass++) {
    size_t at = NetLogCount(line);
    N_ServiceNetwork();
    per_pass.push_back(NetLogCount(line) - at);
    RawFlush(&raw);
    usleep(2000);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(NetLogCount(line) - before, flood);
  size_t most = 0;
  for (size_t n : per_pass)
    most = std::max(most, n);
  EXPECT_EQ(most, (size_t)N_MAX_EVENTS_PER_PASS);
}

time_t g_later;
TEST_F(Transport, PeersThatNeverConnectTimeOutAndALeavingClientIsRemoved)
{
  // A record without a connection, as a half-open attempt leaves.
  unsigned half = N_PeerAdd();
  EXPECT_FALSE(N_PeerCheckTimeout(half));
  g_later = time(nullptr) + N_PEER_TIMEOUT + 1;
  N_Clock = [] { return g_later; };
  EXPECT_TRUE(N_PeerCheckTimeout(half));
  EXPECT_FALSE(N_PeerCheckTimeout(1));  // connected: no connect time-out
  testing::internal::CaptureStdout();
  N_ServiceNetwork();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Peer 0.0.0.0:0 timed out.\n"), std::string::npos) << out;
  EXPECT_EQ(N_PeerGet(half), nullptr);
  N_Clock = [] { return time(nullptr); };

  netpeer_t *np = N_PeerGet(1);
  np->playernum = 2;
  players[2].playerstate = PST_LIVE;
  testing::internal::CaptureStdout();
  enet_peer_disconnect(raw.peer, 0);
  ENetEvent event;
  Pump(&event, ENET_EVENT_TYPE_DISCONNECT);
  for (int i = 0; i < 100 && N_PeerGetCount(); i++)
    Pump(&event, ENET_EVENT_TYPE_NONE, 1);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(N_PeerGetCount(), 0u);
  EXPECT_NE(out.find("Removing peer 1 127.0.0.1:"), std::string::npos) << out;
  EXPECT_EQ(players[2].playerstate, PST_DISCONNECTED);
}

}  // namespace
