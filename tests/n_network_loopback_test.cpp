// Real engine processes on loopback, each on ports picked free for the
// test: the roles the options give; a delta server running its tics while
// clients connect, wait for their setup without spinning and leave on
// SIGTERM (the server removes peer 1 and goes on, slot 0 still in the game);
// a server that leaves makes its client exit cleanly; a client of a port
// nobody serves exits when the transport gives up; the same over a relay
// that loses, delays and reorders datagrams; and a raw client sending a
// real server malformed packets and a flood while its tics go on.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <sstream>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "enet_proxy.h"
#include "loopback.h"
#include "m_pbuf.h"
#include "n_network.h"
#include "n_peer.h"
#include "net_packets.h"
#include "raw_client.h"
#include "run_until.h"
#include "test_support.h"
#include "udp_relay.h"

namespace {

std::string g_dir;
int g_config;

// The engine on the sample data (or the main data file of the build folder
// named), headless, with a configuration of its own.
std::vector<std::string> Engine(std::vector<std::string> args,
                                const std::string &iwad = "ostrel-sample.wad")
{
  if (g_dir.empty())
    g_dir = MakeTempDir();
  std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", OSTREL_BUILD_DIR "/" + iwad,
                                   "-nodraw", "-nosound", "-config",
                                   g_dir + "/" + std::to_string(++g_config) + ".cfg"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string Log(const std::string &name)
{
  if (g_dir.empty())
    g_dir = MakeTempDir();
  return g_dir + "/" + name + "-" + std::to_string(++g_config) + ".log";
}

size_t Lines(const std::string &path)
{
  return CountOf(ReadFileText(path), "\n");
}

// Waits until the file has more lines than `than`.
bool LinesGrow(const std::string &path, size_t than, int timeout_ms)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Lines(path) <= than) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

const char kWaiting[] = "N_InitNetGame: Waiting for setup information...\n";

TEST(ProcessRoles, TheOptionTableOfRealProcesses)
{
  int p = FreeUdpPort(), q = FreeUdpPort();
  std::string ps = std::to_string(p), qs = std::to_string(q);
  struct Case {
    std::vector<std::string> args;
    const char *until;                  // the line the run is stopped at
    std::vector<std::string> shown;     // lines it printed
    std::vector<std::string> not_shown;
  } cases[] = {
    {{"-net"}, "X_Init: Init script engine.\n", {}, {"Connecting to server", "Listening on"}},
    {{"-solo-net", "-net", "127.0.0.1:" + ps, "-deltaserve", "127.0.0.1:" + qs},
     "X_Init: Init script engine.\n",
     {},
     {"Connecting to server", "Listening on"}},
    {{"-deltaserve", "127.0.0.1:" + qs, "-net", "127.0.0.1:" + ps},
     kWaiting,
     {"N_InitNetGame: Connecting to server 127.0.0.1:" + ps + "...\n",
      "N_InitNetGame: Connected!\n"},
     {"Listening on"}},
    {{"-deltaserve", ":" + ps},
     "Listening on",
     {"N_InitNetGame: Listening on 0.0.0.0:" + ps + ".\n"},
     {}},
    {{"-commandserve", "127.0.0.1:" + ps},
     "Listening on",
     {"N_InitNetGame: Listening on 127.0.0.1:" + ps + ".\n"},
     {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    RunResult r = RunProgramUntil(Engine(c.args), c.until, {}, "", 30);
    EXPECT_NE(r.out.find(c.until), std::string::npos) << r.out;
    for (const std::string &line : c.shown)
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    for (const std::string &line : c.not_shown)
      EXPECT_EQ(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }

  // A host without a port listens on the default one; a host that is not
  // this machine's fails there.
  RunResult r = RunProgramUntil(Engine({"-deltaserve", "10.0.0.1"}), "Listening on", {}, "", 30);
  EXPECT_TRUE(r.out.find("N_Listen: Error creating host on 10.0.0.1:10666\n") != std::string::npos ||
              r.out.find("N_InitNetGame: Listening on 10.0.0.1:10666.\n") != std::string::npos)
      << r.out;

  r = RunProgram(Engine({"-commandserve", "-deltaserve", "127.0.0.1:" + ps}), {}, "", 30);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("Cannot specify both '-commandserve' and '-deltaserve'"), std::string::npos)
      << r.out;
}

// A delta server, listening on 127.0.0.1:port and running its tics.
struct Server {
  ChildProcess process;
  std::string checksums;
};

Server StartServer(int port)
{
  Server s;
  s.checksums = Log("checksums");
  s.process = StartChild(
      Engine({"-deltaserve", "127.0.0.1:" + std::to_string(port), "-checksum", s.checksums}),
      Log("server"));
  std::string listening = "N_InitNetGame: Listening on 127.0.0.1:" + std::to_string(port) + ".\n";
  EXPECT_TRUE(WaitForOutput(s.process, listening, 30000)) << ChildOutput(s.process);
  EXPECT_TRUE(LinesGrow(s.checksums, 3, 10000)) << "the server runs no tics";
  return s;
}

ChildProcess StartClient(int port)
{
  ChildProcess c = StartChild(Engine({"-net", "127.0.0.1:" + std::to_string(port)}), Log("client"));
  EXPECT_TRUE(WaitForOutput(c, kWaiting, 30000)) << ChildOutput(c);
  std::string out = ChildOutput(c);
  EXPECT_NE(out.find("N_InitNetGame: Connecting to server 127.0.0.1:" + std::to_string(port) +
                     "...\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("N_InitNetGame: Connected!\n"), std::string::npos) << out;
  return c;
}

// SIGTERM to the client: the server removes peer 1 and keeps running tics,
// its own slot still in the game.
void ClientLeaves(Server &server, ChildProcess &client, int timeout_ms)
{
  size_t from = ChildOutput(server.process).size();
  SignalChild(client, SIGTERM);
  EXPECT_TRUE(WaitForExit(client, timeout_ms));
  EXPECT_TRUE(WaitForOutput(server.process, "Removing peer 1 127.0.0.1:", timeout_ms, from))
      << ChildOutput(server.process).substr(from);
  EXPECT_TRUE(LinesGrow(server.checksums, Lines(server.checksums), 5000));
  std::string out = ChildOutput(server.process);
  EXPECT_EQ(out.find("Player 0 disconnected"), std::string::npos) << out;
  EXPECT_EQ(out.find("Removing peer 2"), std::string::npos) << out;
}

// SIGTERM to the server: its client sees the disconnect and exits cleanly.
void ServerLeaves(Server &server, ChildProcess &client, int timeout_ms)
{
  SignalChild(server.process, SIGTERM);
  EXPECT_TRUE(WaitForExit(client, timeout_ms)) << ChildOutput(client);
  EXPECT_EQ(client.status, 0) << ChildOutput(client);
  EXPECT_NE(ChildOutput(client).find("N_ServiceNetwork: Lost the connection to the server\n"),
            std::string::npos);
  EXPECT_TRUE(WaitForExit(server.process, 10000));
  EXPECT_EQ(ChildOutput(client).find("Timed out"), std::string::npos);
}

// A client writing its "-checksum" lines to *checksums, once it has its setup.
ChildProcess StartCheckedClient(int port, std::string *checksums)
{
  *checksums = Log("client-checksums");
  ChildProcess c = StartChild(
      Engine({"-net", "127.0.0.1:" + std::to_string(port), "-checksum", *checksums}), Log("client"));
  EXPECT_TRUE(WaitForOutput(c, "N_InitNetGame: Setup information received!", 60000))
      << ChildOutput(c);
  return c;
}

// A command server never sends a setup, so its client waits: it leaves when
// the server says goodbye, and also when the server is killed without a
// word (the transport's time-out, well within the minute).
TEST(Loopback, AClientWaitingForItsSetupNoticesItsServerGone)
{
  for (int signum : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signum);
    int port = FreeUdpPort();
    ChildProcess server = StartChild(
        Engine({"-commandserve", "127.0.0.1:" + std::to_string(port)}), Log("server"));
    ASSERT_TRUE(WaitForOutput(server, "N_InitNetGame: Listening", 30000)) << ChildOutput(server);
    ChildProcess client = StartClient(port);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SignalChild(server, signum);
    EXPECT_TRUE(WaitForExit(client, 60000)) << ChildOutput(client);
    EXPECT_EQ(client.status, 0);
    std::string out = ChildOutput(client);
    EXPECT_NE(out.find("N_ServiceNetwork: Lost the connection to the server\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Setup information received"), std::string::npos) << out;
    StopChild(client);
    StopChild(server);
  }
}

TEST(Loopback, ClientsComeAndGoAndTheServerGoesOn)
{
  int port = FreeUdpPort();
  Server server = StartServer(port);
  ChildProcess client = StartClient(port);

  // Waiting for the setup sleeps between passes.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  double before = ChildCpuSeconds(client);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  double used = ChildCpuSeconds(client) - before;
  EXPECT_GE(before, 0);
  EXPECT_LT(used, 0.4) << "the waiting client used " << used << " s of processor in 2 s";

  ClientLeaves(server, client, 10000);
  // The next client is peer 1 again.
  client = StartClient(port);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ClientLeaves(server, client, 10000);

  client = StartClient(port);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ServerLeaves(server, client, 10000);
  StopChild(client);
  StopChild(server.process);
}

// The sample carries a "DEHACKED" lump, which the server queues and names in
// every setup: each client finds it in its own copy of the data files and
// plays. A patch file the client lacks is still its clear fatal error.
TEST(Loopback, ClientsFindTheServersPatchLumpInTheirOwnDataFiles)
{
  int port = FreeUdpPort();
  Server server = StartServer(port);
  EXPECT_NE(ChildOutput(server.process).find("D_AddDEH: Adding DEHACKED.\n"), std::string::npos);
  std::vector<ChildProcess> clients;
  std::vector<std::string> checksums(2);
  for (int i = 0; i < 2; i++)
    clients.push_back(StartCheckedClient(port, &checksums[i]));
  for (size_t i = 0; i < clients.size(); i++) {
    EXPECT_TRUE(LinesGrow(checksums[i], 35, 60000)) << ChildOutput(clients[i]);
    std::string out = ChildOutput(clients[i]);
    EXPECT_NE(out.find("D_AddDEH: Adding DEHACKED.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Couldn't find"), std::string::npos) << out;
  }
  SignalChild(server.process, SIGTERM);
  for (ChildProcess &c : clients) {
    EXPECT_TRUE(WaitForExit(c, 60000));
    EXPECT_EQ(c.status, 0) << ChildOutput(c);
    StopChild(c);
  }
  EXPECT_TRUE(WaitForExit(server.process, 10000));
  StopChild(server.process);

  std::string dir = MakeTempDir();
  WriteFileText(dir + "/server-only.deh", "Patch File for DeHackEd v3.0\n");
  port = FreeUdpPort();
  ChildProcess patched = StartChild(
      Engine({"-deltaserve", "127.0.0.1:" + std::to_string(port), "-deh", dir + "/server-only.deh"}),
      Log("server"));
  ASSERT_TRUE(WaitForOutput(patched, "N_InitNetGame: Listening", 30000)) << ChildOutput(patched);
  RunResult r = RunProgram(Engine({"-net", "127.0.0.1:" + std::to_string(port)}), {}, "", 60);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("D_AddDEH: Couldn't find server-only.deh"), std::string::npos) << r.out;
  SignalChild(patched, SIGTERM);
  EXPECT_TRUE(WaitForExit(patched, 10000));
  StopChild(patched);
}

// Main data files as users name them, longer than the sample's name: the
// setup carries each base name whole and every client plays on it.
TEST(Loopback, ClientsPlayOnMainDataFilesWithLongNames)
{
  for (const char *iwad : {"ostrel-sample-bare.wad", "ostrel-sample-ep-bare.wad"}) {
    SCOPED_TRACE(iwad);
    int port = FreeUdpPort();
    std::string checksums = Log("checksums");
    ChildProcess server = StartChild(
        Engine({"-deltaserve", "127.0.0.1:" + std::to_string(port), "-checksum", checksums}, iwad),
        Log("server"));
    ASSERT_TRUE(WaitForOutput(server, "N_InitNetGame: Listening", 30000)) << ChildOutput(server);
    std::string client_checksums;
    ChildProcess client = StartCheckedClient(port, &client_checksums);
    EXPECT_TRUE(LinesGrow(client_checksums, 35, 60000)) << ChildOutput(client);
    std::string out = ChildOutput(client);
    EXPECT_NE(out.find(std::string(" adding ") + OSTREL_BUILD_DIR + "/" + iwad + "\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("String too long"), std::string::npos) << out;
    SignalChild(server, SIGTERM);
    EXPECT_TRUE(WaitForExit(client, 60000));
    EXPECT_EQ(client.status, 0) << ChildOutput(client);
    EXPECT_TRUE(WaitForExit(server, 10000));
    StopChild(client);
    StopChild(server);
  }
}

// The checksum lines of a file by tic.
std::map<int, std::string> ChecksumsByTic(const std::string &path)
{
  std::map<int, std::string> out;
  std::istringstream in(ReadFileText(path));
  std::string line;
  while (std::getline(in, line)) {
    size_t comma = line.find(',');
    if (comma != std::string::npos && line.find("final") == std::string::npos)
      out[atoi(line.substr(0, comma).c_str())] = line.substr(comma + 1);
  }
  return out;
}

TEST(Loopback, ThreeClientsPlayAFourthIsTurnedAwayAndALeavingOnesSlotIsFreed)
{
  int port = FreeUdpPort();
  Server server = StartServer(port);
  std::vector<ChildProcess> clients;
  std::vector<std::string> checksums(3);
  for (int i = 0; i < 3; i++)
    clients.push_back(StartCheckedClient(port, &checksums[i]));
  for (size_t i = 0; i < clients.size(); i++)
    EXPECT_TRUE(LinesGrow(checksums[i], 35, 60000)) << ChildOutput(clients[i]);

  // The fourth is refused at once, told why, and never gets a setup.
  ChildProcess fourth = StartChild(Engine({"-net", "127.0.0.1:" + std::to_string(port)}), Log("client"));
  EXPECT_TRUE(WaitForOutput(server.process, "N_DisconnectPeer: Disconnecting peer 4", 60000))
      << ChildOutput(server.process);
  EXPECT_NE(ChildOutput(server.process).find("SV_SetupNewPeer: The game is full; refusing peer 4.\n"),
            std::string::npos);
  EXPECT_TRUE(WaitForExit(fourth, 60000)) << ChildOutput(fourth);
  EXPECT_EQ(fourth.status, 255);
  EXPECT_NE(ChildOutput(fourth).find("N_ServiceNetwork: The server is full"), std::string::npos)
      << ChildOutput(fourth);
  EXPECT_EQ(ChildOutput(fourth).find("Setup information received!"), std::string::npos);

  // Player 2 leaves; its slot is free again after the next tic.
  size_t from = ChildOutput(server.process).size();
  SignalChild(clients[1], SIGTERM);
  EXPECT_TRUE(WaitForExit(clients[1], 60000));
  EXPECT_TRUE(WaitForOutput(server.process, "Removing peer 2 127.0.0.1:", 60000, from));
  EXPECT_TRUE(WaitForOutput(server.process, "Player 2 disconnected", 60000, from))
      << ChildOutput(server.process).substr(from);
  ChildProcess again = StartChild(Engine({"-net", "127.0.0.1:" + std::to_string(port)}), Log("client"));
  EXPECT_TRUE(WaitForOutput(again, "N_InitNetGame: Setup information received!", 60000))
      << ChildOutput(again);

  // The last client to join before the fourth saw no one come or go in
  // its first second: its per-tic checksums agree with the server's there.
  for (size_t i : {0u, 2u}) {
    std::map<int, std::string> theirs = ChecksumsByTic(i == 2 ? checksums[i] : std::string());
    std::map<int, std::string> ours = ChecksumsByTic(server.checksums);
    size_t compared = 0;
    for (const auto &entry : theirs) {
      auto it = ours.find(entry.first);
      if (it == ours.end() || entry.first > theirs.begin()->first + 30)
        continue;
      EXPECT_EQ(entry.second, it->second) << "tic " << entry.first;
      compared++;
    }
    if (i == 2) {
      EXPECT_GT(compared, 10u);
    }
    std::string out = ChildOutput(clients[i]);
    EXPECT_EQ(out.find("Error applying state delta"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error loading"), std::string::npos) << out;
  }

  SignalChild(server.process, SIGTERM);
  for (ChildProcess *c : {&clients[0], &clients[2], &again}) {
    EXPECT_TRUE(WaitForExit(*c, 60000));
    StopChild(*c);
  }
  EXPECT_TRUE(WaitForExit(server.process, 10000));
  StopChild(server.process);
  StopChild(fourth);
}

// Connect datagrams that never complete their handshake lock nobody out:
// eight of them, then a client within 2 s, which plays; then one for every
// transport slot, and a client once they have been given up, which plays.
TEST(Loopback, HalfOpenConnectionsLockNobodyOut)
{
  int port = FreeUdpPort();
  Server server = StartServer(port);
  std::vector<int> sockets;
  auto half_open = [&](int n) {
    for (int i = 0; i < n; i++) {
      sockets.push_back(RawHalfOpenConnect(port));
      EXPECT_GE(sockets.back(), 0);
    }
  };
  auto plays = [&]() {
    std::string checksums;
    ChildProcess c = StartCheckedClient(port, &checksums);
    EXPECT_TRUE(LinesGrow(checksums, 35, 60000)) << ChildOutput(c);
    return c;
  };
  half_open(8);
  ChildProcess first = plays();
  half_open(N_TRANSPORT_SLOTS);
  std::this_thread::sleep_for(std::chrono::milliseconds(N_HALF_OPEN_TIMEOUT_MS + 1500));
  ChildProcess second = plays();
  for (int fd : sockets)
    if (fd >= 0)
      close(fd);
  SignalChild(server.process, SIGTERM);
  for (ChildProcess *c : {&first, &second}) {
    EXPECT_TRUE(WaitForExit(*c, 60000));
    StopChild(*c);
  }
  EXPECT_TRUE(WaitForExit(server.process, 10000));
  StopChild(server.process);
}

// Command index -> the sync log's position line of player `player` after the
// command ran, its last run outside the re-runs on a previous state.
std::map<int, std::string> PositionsAfterCommands(const std::string &path, int player,
                                                  std::map<int, int> *run_tics = nullptr)
{
  std::map<int, std::string> out;
  std::istringstream in(ReadFileText(path));
  std::string line, pending;
  int index = -1, tic = -1;
  bool rerun = false;
  std::string mark = ": " + std::to_string(player) + ": {";
  while (std::getline(in, line)) {
    if (line.find("Loaded previous state") != std::string::npos)
      rerun = true;
    if (line.find("Ran sync'd commands") != std::string::npos)
      rerun = false;
    size_t brace = line.find("): {");
    if (brace != std::string::npos && line[0] == '(') {
      index = atoi(line.c_str() + brace + 4);
      tic = atoi(line.c_str() + 1);
      continue;
    }
    size_t at = line.find(mark);
    // The last group is the frame interpolation's previous view, which the
    // client keeps from what was on screen.
    if (at != std::string::npos && index >= 0 && !rerun) {
      std::string fields = line.substr(at + mark.size());
      size_t cut = 0;
      for (int slashes = 0; slashes < 7 && cut != std::string::npos; slashes++)
        cut = fields.find('/', cut + 1);
      if (cut != std::string::npos) {
        cut = fields.find_first_not_of(' ', cut + 1);
        cut = cut == std::string::npos ? cut : fields.find(' ', cut);
      }
      out[index] = fields.substr(0, cut);
      if (run_tics)
        (*run_tics)[index] = tic;
    }
    index = -1;
  }
  return out;
}

// The number of commands in the sync queue at the last state update of a
// client's sync log.
size_t LastQueueLength(const std::string &path)
{
  std::string log = ReadFileText(path);
  size_t at = log.rfind("Loading new state");
  if (at == std::string::npos)
    return SIZE_MAX;
  size_t open = log.find('{', at), close = log.find('}', at);
  if (open == std::string::npos || close == std::string::npos)
    return SIZE_MAX;
  return CountOf(log.substr(open, close - open), "/");
}

// A client that walks by itself (the probe build), connected straight to
// the server: after every command the server ran, the client's last
// prediction of it put the body where the server's run did: position,
// momentum, angle, view height and bob. Each process is stopped now and
// then, as a loaded machine would: the server then falls behind the
// client's predictions, and the client runs several tics in one pass.
TEST(Loopback, AWalkingClientsPredictionsMatchTheServersRuns)
{
  int port = FreeUdpPort();
  std::vector<std::string> env = {std::string("VORNWADDIR=") + OSTREL_BUILD_DIR};
  std::string server_sync = Log("server-sync"), client_sync = Log("client-sync");
  std::vector<std::string> server_env = env, client_env = env;
  server_env.push_back("OSTREL_PROBE_SYNC=" + server_sync);
  client_env.push_back("OSTREL_PROBE_SYNC=" + client_sync);
  client_env.push_back("OSTREL_PROBE_WALK=1");
  std::vector<std::string> args = Engine({"-deltaserve", "127.0.0.1:" + std::to_string(port)});
  args[0] = OSTREL_PROBE_BINARY;
  ChildProcess server = StartChild(args, Log("server"), server_env);
  ASSERT_TRUE(WaitForOutput(server, "N_InitNetGame: Listening", 30000)) << ChildOutput(server);

  args = Engine({"-net", "127.0.0.1:" + std::to_string(port)});
  args[0] = OSTREL_PROBE_BINARY;
  ChildProcess client = StartChild(args, Log("client"), client_env);
  EXPECT_TRUE(WaitForOutput(client, "Setup information received!", 60000)) << ChildOutput(client);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (int i = 0; i < 16; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const ChildProcess &stalled = i % 2 ? client : server;
    SignalChild(stalled, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SignalChild(stalled, SIGCONT);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));

  SignalChild(client, SIGTERM);
  EXPECT_TRUE(WaitForExit(client, 30000));
  SignalChild(server, SIGTERM);
  EXPECT_TRUE(WaitForExit(server, 30000));

  std::map<int, std::string> ours = PositionsAfterCommands(server_sync, 1);
  std::map<int, std::string> theirs = PositionsAfterCommands(client_sync, 1);
  size_t compared = 0, moving = 0;
  for (const auto &entry : ours) {
    auto it = theirs.find(entry.first);
    if (it == theirs.end())
      continue;
    EXPECT_EQ(it->second, entry.second) << "command " << entry.first;
    compared++;
    moving += entry.second.find("   0/   0/   0 ") == std::string::npos;
  }
  EXPECT_GT(compared, 100u);
  EXPECT_GT(moving, 20u) << "the client never moved";
  // The client drops the commands the server has run: the queue it held at
  // its last state update is what was still in flight, not the whole game.
  EXPECT_LT(LastQueueLength(client_sync), 35u) << "of " << ours.size() << " commands";
  std::string out = ChildOutput(client);
  EXPECT_EQ(out.find("Error applying state delta"), std::string::npos) << out.substr(0, 4000);
  EXPECT_EQ(out.find("Error loading"), std::string::npos) << out.substr(0, 4000);
  StopChild(client);
  StopChild(server);
}

TEST(Loopback, AClientOfAPortNobodyServesExitsWhenTheTransportGivesUp)
{
  ChildProcess client = StartClient(FreeUdpPort());
  EXPECT_TRUE(WaitForExit(client, 90000));
  EXPECT_EQ(client.status, 0);
  EXPECT_EQ(ChildOutput(client).find("Timed out"), std::string::npos) << ChildOutput(client);
  StopChild(client);
}

// Waits until the relay has passed datagrams of a live connection to the
// client: the transport's pings flow only once it is connected.
bool RelayConnected(UdpRelay *relay, size_t client, int timeout_ms)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (RelayCount(relay, client, RELAY_TO_CLIENT).delivered < 6) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The third client may still wait for its setup when the server leaves; the
// server's goodbye can be lost on the way, and then the transport's time-out
// tells the client.
TEST(Loopback, TheSameThroughALossyRelay)
{
  int port = FreeUdpPort();
  Server server = StartServer(port);
  RelayConfig config;
  config.drop_rate = 0.2;
  config.delay_ms = 150;
  config.jitter_ms = 30;
  config.reorder_rate = 0.1;
  config.seed = 23;
  UdpRelay *relay = RelayStart(port, config);
  ASSERT_NE(relay, nullptr);
  int via = RelayPort(relay);

  ChildProcess client = StartClient(via);
  EXPECT_TRUE(RelayConnected(relay, 0, 30000));
  ClientLeaves(server, client, 60000);

  client = StartClient(via);
  EXPECT_TRUE(RelayConnected(relay, 1, 30000));
  ClientLeaves(server, client, 60000);

  client = StartClient(via);
  EXPECT_TRUE(RelayConnected(relay, 2, 30000));
  ServerLeaves(server, client, 60000);

  for (size_t i = 0; i < 3; i++) {
    RelayCounts up = RelayCount(relay, i, RELAY_TO_SERVER);
    EXPECT_GT(up.datagrams, 0u);
    EXPECT_GT(up.bytes, up.datagrams);
  }
  uint64_t dropped = 0;
  for (size_t i = 0; i < 3; i++)
    dropped += RelayCount(relay, i, RELAY_TO_SERVER).dropped +
               RelayCount(relay, i, RELAY_TO_CLIENT).dropped;
  EXPECT_GT(dropped, 0u);
  RelayStop(relay);
  StopChild(client);
  StopChild(server.process);
}

TEST(Loopback, AServerSurvivesMalformedPacketsAndAFlood)
{
  int port = FreeUdpPort();
  Server server = StartServer(port);
  RawClient raw;
  ASSERT_TRUE(RawConnect(&raw, port, 10000));

  std::vector<uint8_t> big(70 * 1024, 0xAA);
  // Read, its offset would be refused: "Invalid message index (4294967295 ...".
  const uint8_t head[] = {0x81, 0xCE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03};
  std::copy(std::begin(head), std::end(head), big.begin());
  const std::vector<std::vector<uint8_t>> packets = {
    {},                                                    // no bytes
    {0x05, 0x01, 0x02},                                    // no map header
    {0x80},                                                // an empty map
    {0x8F, 0x00, 0x01, 0xAA},                              // a count beyond the packet
    // Player messages, which a server handles and goes on after: a setup
    // would be refused and end the packet there.
    {0x82, 0x00, 0x05, 0x05, 0x05, 0xAA},                  // an offset past the end
    {0x83, 0x01, 0x05, 0x00, 0x05, 0x02, 0x05, 0xAA, 0xBB, 0xCC},  // descending offsets
    big,
  };
  for (const auto &p : packets)
    RawSend(&raw, p);
  const size_t flood = 3000;
  for (size_t i = 0; i < flood; i++)
    RawSend(&raw, {0x92, 0x00}, i % 2);  // no map header either
  // The end marker: a message of an unknown type.
  RawSend(&raw, {0x81, 0x00, 0x2B, 0xAA});

  size_t ticked = Lines(server.checksums);
  ENetEvent event;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ChildOutput(server.process).find("Received unknown message type 43") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    RawWait(&raw, &event, ENET_EVENT_TYPE_NONE, 50);

  std::string out = ChildOutput(server.process);
  for (const char *line : {
           "N_PeerLoadIncoming: Received empty packet.\n",
           "Error reading map: 15 entries do not fit in 3 bytes\nPacket data: 8F 00 01 AA \n",
           "N_PeerLoadNextMessage: Invalid message index (5 >= 1).\n",
           "N_PeerLoadNextMessage: Invalid message index (0 <= 1).\n",
           "Received unknown message type 43 from peer 127.0.0.1:",
       })
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out.substr(0, 4000);
  EXPECT_EQ(out.find("4294967295"), std::string::npos);
  // One empty packet was sent: its line shows as often as any one message.
  EXPECT_EQ(CountOf(out, "N_PeerLoadIncoming: Received empty packet.\n"),
            CountOf(out, "N_InitNetGame: Listening on"));
  // The flood reached the TOC reader (the reliable half surely; the transport
  // may drop unsequenced packets), and the tics went on.
  EXPECT_GE(CountOf(out, "Error reading map: "), flood / 2);
  EXPECT_TRUE(LinesGrow(server.checksums, ticked + 10, 10000));
  EXPECT_EQ(ChildOutput(server.process).find("Removing peer"), std::string::npos);

  RawClose(&raw);
  SignalChild(server.process, SIGTERM);
  EXPECT_TRUE(WaitForExit(server.process, 10000));
  StopChild(server.process);
}

}  // namespace

namespace {

// What a probe process wrote to its digest file.
struct Digests {
  int slot = -1;
  std::map<int, std::string> states;                   // snapshot tic -> MD5 of its bytes
  std::map<int, std::pair<int, std::string>> worlds;   // tic -> map, MD5 (the last line of it)
};

Digests ReadDigests(const std::string &path)
{
  Digests d;
  std::istringstream in(ReadFileText(path));
  std::string kind;
  while (in >> kind) {
    int tic, map;
    std::string md5;
    if (kind == "slot") {
      in >> d.slot;
    } else if (kind == "state" && in >> tic >> md5) {
      d.states[tic] = md5;
    } else if (kind == "world" && in >> tic >> map >> md5) {
      d.worlds[tic] = {map, md5};
    }
  }
  return d;
}

int LastStateTic(const std::string &path)
{
  Digests d = ReadDigests(path);
  return d.states.empty() ? -1 : d.states.rbegin()->first;
}

// The first tic the process ran (a client's, once it has loaded a state).
int FirstWorldTic(const std::string &path)
{
  Digests d = ReadDigests(path);
  return d.worlds.empty() ? -1 : d.worlds.begin()->first;
}

bool WaitUntil(const std::function<bool()> &done, int timeout_ms)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A probe process with its digest, sync and network logs and its "-checksum"
// lines.
struct Probe {
  ChildProcess process;
  std::string digests, sync, net, checksums;
};

Probe StartProbe(std::vector<std::string> args, std::vector<std::string> env = {})
{
  Probe p;
  p.digests = Log("digests");
  p.sync = Log("sync");
  p.net = Log("net");
  p.checksums = Log("checksums");
  args.push_back("-checksum");
  args.push_back(p.checksums);
  std::vector<std::string> argv = Engine(args);
  argv[0] = OSTREL_PROBE_BINARY;
  env.push_back(std::string("VORNWADDIR=") + OSTREL_BUILD_DIR);
  env.push_back("OSTREL_PROBE_DIGEST=" + p.digests);
  env.push_back("OSTREL_PROBE_SYNC=" + p.sync);
  env.push_back("OSTREL_PROBE_NET=" + p.net);
  p.process = StartChild(argv, Log("probe"), env);
  return p;
}

Probe StartProbeServer(int port, std::vector<std::string> env = {})
{
  Probe p = StartProbe({"-deltaserve", "127.0.0.1:" + std::to_string(port)}, env);
  EXPECT_TRUE(WaitForOutput(p.process, "N_InitNetGame: Listening", 30000)) << ChildOutput(p.process);
  return p;
}

Probe StartProbeClient(int port, std::vector<std::string> env = {})
{
  Probe p = StartProbe({"-net", "127.0.0.1:" + std::to_string(port)}, env);
  EXPECT_TRUE(WaitForOutput(p.process, "N_InitNetGame: Setup information received!", 60000))
      << ChildOutput(p.process);
  return p;
}

void StopProbe(Probe &p)
{
  SignalChild(p.process, SIGTERM);
  EXPECT_TRUE(WaitForExit(p.process, 30000));
  StopChild(p.process);
}

// A probe's player lines: slot -> each tic's "x y z health ammo..." in order.
std::map<int, std::vector<std::vector<int>>> PlayerLines(const std::string &path)
{
  std::map<int, std::vector<std::vector<int>>> out;
  std::istringstream in(ReadFileText(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int tic, slot;
    std::vector<int> values(8);
    if (!(fields >> tic >> slot))
      continue;
    for (int &v : values)
      fields >> v;
    if (fields)
      out[slot].push_back(values);
  }
  return out;
}

// A client presses pause three times and asks for a save and a load: the
// server runs those commands (their buttons 129, 130 and 128 are in its sync
// log) without firing, using, pausing or saving. Its player ends as the one
// of a client beside it that pressed nothing: full health and ammunition,
// where it started.
TEST(Loopback, AClientsPauseSaveAndLoadChangeNothingOfItsPlayerOnTheServer)
{
  int port = FreeUdpPort();
  std::string players = Log("players");
  Probe server = StartProbeServer(port, {"OSTREL_PROBE_PLAYERS=" + players});
  Probe keys = StartProbeClient(port, {"OSTREL_PROBE_SPECIAL=1"});
  Probe still = StartProbeClient(port);
  EXPECT_TRUE(WaitForOutput(keys.process, "probe: special events posted", 60000))
      << ChildOutput(keys.process);
  EXPECT_TRUE(WaitUntil([&] { return CountOf(ReadFileText(server.sync), " 0 128}\n") > 0; }, 30000));
  EXPECT_TRUE(LinesGrow(server.checksums, Lines(server.checksums) + 35, 30000)) << "the server paused";
  StopProbe(still);
  StopProbe(keys);
  StopProbe(server);

  std::string sync = ReadFileText(server.sync);
  EXPECT_EQ(CountOf(sync, " 0 129}\n"), 3u);
  EXPECT_EQ(CountOf(sync, " 0 130}\n"), 1u);
  EXPECT_EQ(CountOf(sync, " 0 128}\n"), 1u);
  auto lines = PlayerLines(players);
  ASSERT_FALSE(lines[1].empty());
  ASSERT_FALSE(lines[2].empty());
  for (int slot : {1, 2}) {
    SCOPED_TRACE(slot);
    const std::vector<int> &first = lines[slot].front(), &last = lines[slot].back();
    EXPECT_EQ(std::vector<int>(last.begin(), last.begin() + 3),
              std::vector<int>(first.begin(), first.begin() + 3)) << "it moved";
    EXPECT_EQ(std::vector<int>(last.begin() + 3, last.end()),
              std::vector<int>(lines[2].back().begin() + 3, lines[2].back().end()));
    EXPECT_EQ(last[3], 100);
  }
  EXPECT_EQ(ChildOutput(server.process).find("G_DoSaveGame"), std::string::npos);
}

// Every snapshot the client stored (each one it loaded) has the bytes of
// the server's snapshot of that tic; returns how many were compared.
size_t CompareStates(const Digests &server, const Digests &client)
{
  size_t compared = 0;
  for (const auto &entry : client.states) {
    auto it = server.states.find(entry.first);
    EXPECT_NE(it, server.states.end()) << "the server has no snapshot of tic " << entry.first;
    if (it == server.states.end())
      continue;
    EXPECT_EQ(entry.second, it->second) << "the snapshot of tic " << entry.first;
    compared++;
  }
  return compared;
}

// From tic `from` to the last snapshot the client loaded: the world digest
// of each such snapshot equals the server's world after that tic, and the
// "-checksum" lines of those tics agree. (A client's own runs of those tics
// were predictions, made before it knew when the server would run its
// commands: the loaded snapshots are what it ends up holding.) Returns how
// many tics were compared.
size_t CompareLastTics(const Probe &server, const Probe &client, int from)
{
  Digests ours = ReadDigests(server.digests), theirs = ReadDigests(client.digests);
  std::map<int, std::string> our_sums = ChecksumsByTic(server.checksums);
  std::map<int, std::string> their_sums = ChecksumsByTic(client.checksums);
  size_t compared = 0;
  for (auto it = theirs.states.lower_bound(from); it != theirs.states.end(); ++it) {
    auto world = ours.worlds.find(it->first);
    auto a = our_sums.find(it->first), b = their_sums.find(it->first);
    if (world == ours.worlds.end() || a == our_sums.end() || b == their_sums.end())
      continue;
    EXPECT_EQ(it->second, world->second.second) << "the world of tic " << it->first;
    EXPECT_EQ(a->second, b->second) << "the checksum of tic " << it->first;
    compared++;
  }
  return compared;
}

struct LinkCase {
  const char *name;
  bool relayed;
  RelayConfig config;
  bool cut;  // the relay drops everything for 2 s while the client walks
};

// A lone client walks (turning now and then) for about five seconds, then
// stands: every snapshot it loads equals the server's of that tic; after each
// re-prediction its position and momentum are the server's after the same
// command; once it has stood for 2 s the last tics' world digests and
// "-checksum" lines agree in both processes. A client cut off for 2 s
// re-syncs and agrees again.
void CheckALoneWalker(const LinkCase &link)
{
  SCOPED_TRACE(link.name);
  const int stop_walking = 70 + 35 * 5;
  int port = FreeUdpPort();
  Probe server = StartProbeServer(port);
  UdpRelay *relay = nullptr;
  int via = port;
  if (link.relayed) {
    relay = RelayStart(port, link.config);
    ASSERT_NE(relay, nullptr);
    via = RelayPort(relay);
  }
  Probe client = StartProbeClient(via, {"OSTREL_PROBE_WALK=" + std::to_string(stop_walking)});
  // The walk counts the client's own tics, from the first it runs: its
  // start-up after the setup can take seconds on a loaded machine while the
  // server's tics go on (counted from the setup's tic, the wait below once
  // ended at the client's first state, before it had walked at all).
  int start = -1;
  EXPECT_TRUE(WaitUntil([&] { return (start = FirstWorldTic(client.digests)) >= 0; }, 60000));
  if (link.cut) {
    EXPECT_TRUE(WaitUntil([&] { return LastStateTic(client.digests) >= start + 150; }, 60000));
    RelayDropAllFor(relay, 2000);
  }
  // Conditions on state: the client has loaded the server's states of well
  // over 2 s of standing.
  const int settled = start + stop_walking + 70 + 35;
  EXPECT_TRUE(WaitUntil([&] { return LastStateTic(client.digests) >= settled + 35; }, 90000))
      << ChildOutput(client.process);
  StopProbe(client);
  StopProbe(server);
  if (relay) {
    uint64_t dropped = RelayCount(relay, 0, RELAY_TO_SERVER).dropped +
                       RelayCount(relay, 0, RELAY_TO_CLIENT).dropped;
    EXPECT_EQ(dropped > 0, link.config.drop_rate > 0 || link.cut);
    RelayStop(relay);
  }

  Digests ours = ReadDigests(server.digests), theirs = ReadDigests(client.digests);
  EXPECT_EQ(theirs.slot, 1);
  EXPECT_GT(CompareStates(ours, theirs), 60u);

  // A command the server ran in one tic with another (its queue had grown:
  // the catch-up) cannot be predicted that way: the client gives each
  // command a tic of its own, and learns of the pairing only from a state
  // that holds both.
  std::map<int, int> run_tics, commands_of_tic;
  std::map<int, std::string> positions = PositionsAfterCommands(server.sync, 1, &run_tics);
  std::map<int, std::string> predicted = PositionsAfterCommands(client.sync, 1);
  for (const auto &entry : run_tics)
    commands_of_tic[entry.second]++;
  // Bursts through a bad link (or a loaded machine) pair many.
  size_t compared = 0, moving = 0, moving_compared = 0, paired = 0;
  for (const auto &entry : positions) {
    bool moved = entry.second.find("   0/   0/   0 ") == std::string::npos;
    moving += moved;
    auto it = predicted.find(entry.first);
    if (it == predicted.end())
      continue;
    if (commands_of_tic[run_tics[entry.first]] > 1) {
      paired++;
      continue;
    }
    EXPECT_EQ(it->second, entry.second) << "command " << entry.first;
    compared++;
    moving_compared += moved;
  }
  EXPECT_GT(compared + paired, 100u);
  EXPECT_GT(compared, 20u);
  EXPECT_GT(moving, 20u) << "the client never moved";
  if (!link.relayed) {
    EXPECT_GT(moving_compared, 10u);
  }

  EXPECT_GT(CompareLastTics(server, client, settled), 10u);
  std::string out = ChildOutput(client.process);
  EXPECT_EQ(out.find("Error applying state delta"), std::string::npos) << out.substr(0, 4000);
  EXPECT_EQ(out.find("Error loading"), std::string::npos) << out.substr(0, 4000);
}

RelayConfig Link(double drop, int delay, int jitter, double reorder, uint32_t seed)
{
  RelayConfig c;
  c.drop_rate = drop;
  c.delay_ms = delay;
  c.jitter_ms = jitter;
  c.reorder_rate = reorder;
  c.seed = seed;
  return c;
}

TEST(Convergence, ALoneWalkerConnectedStraight)
{
  CheckALoneWalker({"straight", false, RelayConfig(), false});
}

TEST(Convergence, ALoneWalkerThroughAFairRelay)
{
  CheckALoneWalker({"5% loss, 100 ms, reordering", true, Link(0.05, 100, 20, 0.1, 5), false});
}

TEST(Convergence, ALoneWalkerThroughABadRelay)
{
  CheckALoneWalker({"20% loss, 200 ms, reordering", true, Link(0.2, 200, 40, 0.1, 7), false});
}

TEST(Convergence, ALoneWalkerCutOffForTwoSeconds)
{
  CheckALoneWalker({"5% loss, 100 ms, a 2 s cut", true, Link(0.05, 100, 20, 0.1, 11), true});
}

}  // namespace

namespace {

int FirstTicOfMap(const std::string &path, int map)
{
  for (const auto &entry : ReadDigests(path).worlds)
    if (entry.second.first == map)
      return entry.first;
  return -1;
}

// Three clients get slots 1 to 3; when the level ends every client gets a
// fresh setup and all go on in the next map, on the server's states, their
// last tics agreeing with the server's.
TEST(Convergence, ThreeClientsInSlotsOneToThreeGoOnTogetherAfterALevelExit)
{
  int port = FreeUdpPort();
  std::string exit_file = Log("exit");
  Probe server = StartProbeServer(port, {"OSTREL_PROBE_EXIT=" + exit_file});
  std::vector<Probe> clients;
  for (int i = 0; i < 3; i++)
    clients.push_back(StartProbeClient(port));
  for (Probe &c : clients)
    EXPECT_TRUE(WaitUntil(
        [&] {
          int first = FirstWorldTic(c.digests);
          return first >= 0 && LastStateTic(c.digests) >= first + 35;
        },
        60000));

  WriteFileText(exit_file, "");
  int next_map = -1;
  EXPECT_TRUE(WaitUntil([&] { return (next_map = FirstTicOfMap(server.digests, 2)) >= 0; }, 90000))
      << ChildOutput(server.process);
  for (Probe &c : clients)
    EXPECT_TRUE(WaitUntil([&] { return LastStateTic(c.digests) >= next_map + 70; }, 60000))
        << ChildOutput(c.process);
  for (Probe &c : clients)
    StopProbe(c);
  StopProbe(server);

  Digests ours = ReadDigests(server.digests);
  std::vector<int> slots;
  for (Probe &c : clients) {
    Digests theirs = ReadDigests(c.digests);
    slots.push_back(theirs.slot);
    EXPECT_GT(CompareStates(ours, theirs), 50u);
    // Nobody moves: the last tics agree in every process.
    // (A loaded machine may take several states in one pass: fewer show.)
    EXPECT_GT(CompareLastTics(server, c, next_map + 10), 5u);
    EXPECT_GE(FirstTicOfMap(c.digests, 2), next_map);
    EXPECT_GE(CountOf(ReadFileText(c.net), "Handling setup.\n"), 2u);
    std::string out = ChildOutput(c.process);
    EXPECT_EQ(out.find("Error applying state delta"), std::string::npos) << out.substr(0, 4000);
    EXPECT_EQ(out.find("Error loading"), std::string::npos) << out.substr(0, 4000);
  }
  EXPECT_EQ(slots, (std::vector<int>{1, 2, 3}));
}

}  // namespace

namespace {

// A raw client takes slot 3 beside two honest probe clients (one walking)
// and sends the server every kind of bad message: wrong-side types, bad
// counts and slots, forged senders and slots, acknowledgements of tics never
// sent, thousands of commands, messages cut short at every byte and a flood.
// The server never exits and keeps its tics; the honest clients keep loading
// the server's states.
TEST(Convergence, AHostileClientBesideHonestOnes)
{
  int port = FreeUdpPort();
  Probe server = StartProbeServer(port);
  std::vector<Probe> honest;
  honest.push_back(StartProbeClient(port, {"OSTREL_PROBE_WALK=1"}));
  honest.push_back(StartProbeClient(port));
  RawClient raw;
  ASSERT_TRUE(RawConnect(&raw, port, 10000));
  // The setup tells the raw client it is in.
  ENetEvent event;
  ASSERT_TRUE(RawWait(&raw, &event, ENET_EVENT_TYPE_RECEIVE, 30000));
  enet_packet_destroy(event.packet);

  N_InitPeers();
  auto body = [](std::function<void(pbuf_t *)> w) { return Writer(w); };
  std::vector<std::pair<unsigned char, Writer>> messages = {
    {nm_setup, body([](pbuf_t *pb) { M_PBufWriteInt(pb, 2); M_PBufWriteUShort(pb, 4); })},
    {nm_authresponse, body([](pbuf_t *pb) { M_PBufWriteUChar(pb, 3); })},
    {nm_servermessage, body([](pbuf_t *pb) { WriteStr(pb, "forged"); })},
    {nm_sync, body([](pbuf_t *pb) { M_PBufWriteInt(pb, 99); })},
    {nm_sync, body([](pbuf_t *pb) { M_PBufWriteInt(pb, 1); M_PBufWriteShort(pb, 7); })},
    {nm_sync, ClientSync(0, {{1, 50}, {2, 50}})},        // commands for the server's slot
    {nm_sync, ClientSync(1, {{1, 50}, {2, 50}})},        // and for an honest client's
    {nm_sync, ClientSync(3, {{1, 50}}, 1 << 30)},        // a tic never sent
    {nm_sync, ClientSync(3, {{2, 50}}, -5)},
    {nm_playermessage, Chat(1, "forged sender", {0, 1, 2})},
    {nm_playermessage, Chat(3, "to nobody", {99, -7})},
    {nm_playermessage, body([](pbuf_t *pb) {
       M_PBufWriteUShort(pb, 3);
       WriteStr(pb, "many");
       M_PBufWriteArray(pb, 5000);
       M_PBufWriteShort(pb, 1);
     })},
    {nm_playerpreferencechange, body([](pbuf_t *pb) {
       M_PBufWriteInt(pb, 5);
       M_PBufWriteShort(pb, 1);
       M_PBufWriteMap(pb, 1);
       WriteStr(pb, "name");
       WriteStr(pb, "Forged");
     })},
    {nm_playerpreferencechange, body([](pbuf_t *pb) {
       M_PBufWriteInt(pb, 5);
       M_PBufWriteShort(pb, 3);
       M_PBufWriteMap(pb, 3);
       WriteStr(pb, std::string(100, 'k'));
       WriteStr(pb, "color index");
       M_PBufWriteInt(pb, 999);
     })},
    {nm_authrequest, body([](pbuf_t *pb) { WriteStr(pb, "secret"); })},
    {nm_rconcommand, body([](pbuf_t *pb) { WriteStr(pb, "quit"); })},
    {nm_voterequest, body([](pbuf_t *pb) { WriteStr(pb, "map MAP02"); })},
  };
  std::vector<Cmd> thousands;
  for (int i = 3; i < 3003; i++)
    thousands.push_back({i, 50});
  messages.push_back({nm_sync, ClientSync(3, thousands)});

  int before = LastStateTic(server.digests);
  for (const auto &m : messages) {
    Bytes whole = Packet({m});
    RawSend(&raw, whole);
    for (size_t len = 1; len < whole.size() && len < 200; len++)
      RawSend(&raw, Bytes(whole.begin(), whole.begin() + (long)len));
    RawFlush(&raw);
    RawWait(&raw, &event, ENET_EVENT_TYPE_NONE, 5);
  }
  Bytes sync = Packet({{nm_sync, ClientSync(3, {{3003, 0}}, 0)}});
  for (int i = 0; i < 3000; i++) {
    RawSend(&raw, sync, i % 2);
    if (i % 100 == 0)
      RawWait(&raw, &event, ENET_EVENT_TYPE_NONE, 5);
  }
  // The end marker: a message of an unknown type.
  RawSend(&raw, Packet({{77, body([](pbuf_t *pb) { M_PBufWriteUChar(pb, 0); })}}));
  EXPECT_TRUE(WaitUntil(
      [&] {
        RawWait(&raw, &event, ENET_EVENT_TYPE_NONE, 20);
        return ChildOutput(server.process).find("Received unknown message type 77") !=
               std::string::npos;
      },
      60000));
  int after = LastStateTic(server.digests);
  EXPECT_GT(after, before);
  // The tics go on, and the honest clients load the server's states of them.
  for (Probe &c : honest)
    EXPECT_TRUE(WaitUntil([&] { return LastStateTic(c.digests) >= after + 70; }, 60000))
        << ChildOutput(c.process);
  RawClose(&raw);
  for (Probe &c : honest)
    StopProbe(c);
  EXPECT_FALSE(WaitForExit(server.process, 0)) << "the server stopped";
  StopProbe(server);

  Digests ours = ReadDigests(server.digests);
  for (Probe &c : honest) {
    EXPECT_GT(CompareStates(ours, ReadDigests(c.digests)), 30u);
    std::string out = ChildOutput(c.process);
    EXPECT_EQ(out.find("Error applying state delta"), std::string::npos) << out.substr(0, 4000);
    EXPECT_EQ(out.find("Error loading"), std::string::npos) << out.substr(0, 4000);
    EXPECT_EQ(out.find("forged"), std::string::npos) << out.substr(0, 4000);
  }
  std::string out = ChildOutput(server.process);
  for (const char *line : {
           "N_HandlePacket: Erroneously received message [setup] from a client\n",
           "Received player preference for player 1 from peer 3.\n",
       })
    EXPECT_NE(out.find(line), std::string::npos) << line;
  // The cut copies reached the readers.
  EXPECT_GT(CountOf(out, "N_UnpackSync: Error reading"), 100u);
  EXPECT_GT(CountOf(out, "N_UnpackSync: Invalid message: peer count is out of range"), 0u);
  EXPECT_EQ(out.find("Forged"), std::string::npos);
  EXPECT_EQ(out.find("secret"), std::string::npos);
}

}  // namespace

namespace {

// Where the data of the bin value that ends the packet starts (the delta of
// a server's sync message); SIZE_MAX without one.
size_t TrailingBin(const Bytes &p)
{
  for (size_t at = p.size(); at-- > 0;) {
    size_t rest = p.size() - at;
    if (p[at] == 0xC4 && rest >= 2 && p[at + 1] == rest - 2)
      return at + 2;
    if (p[at] == 0xC5 && rest >= 3 && (size_t)((p[at + 1] << 8) | p[at + 2]) == rest - 3)
      return at + 3;
  }
  return SIZE_MAX;
}

// Where the data of the packet's largest bin value starts (a setup's
// snapshot); SIZE_MAX without one.
size_t LargestBin(const Bytes &p)
{
  size_t best = SIZE_MAX, best_size = 0;
  for (size_t at = 0; at + 5 <= p.size(); at++) {
    size_t size = 0, head = 0;
    if (p[at] == 0xC5) {
      size = (size_t)(p[at + 1] << 8) | p[at + 2];
      head = 3;
    } else if (p[at] == 0xC6) {
      size = ((size_t)p[at + 1] << 24) | ((size_t)p[at + 2] << 16) | ((size_t)p[at + 3] << 8) |
             p[at + 4];
      head = 5;
    }
    if (head && at + head + size <= p.size() && size > best_size) {
      best = at + head;
      best_size = size;
    }
  }
  return best;
}

// A client whose setup is damaged on the way stops with a clear error and a
// failing status; it never crashes.
TEST(Convergence, AClientGivenADamagedSetupStopsWithAClearError)
{
  struct Case {
    const char *name;
    std::function<void(Bytes &)> damage;
  } cases[] = {
    {"the snapshot garbled", [](Bytes &p) {
       size_t at = LargestBin(p);
       ASSERT_NE(at, SIZE_MAX);
       for (size_t i = at; i < at + 64 && i < p.size(); i++)
         p[i] = 0xFF;
     }},
    {"the setup cut in half", [](Bytes &p) { p.resize(p.size() / 2); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int port = FreeUdpPort();
    Probe server = StartProbeServer(port);
    std::atomic<bool> damaged{false};
    EnetProxy *proxy = ProxyStart(port, [&](Bytes &p, int channel) {
      if (channel == 0 && !damaged.exchange(true))
        c.damage(p);
    });
    ASSERT_NE(proxy, nullptr);
    ChildProcess client =
        StartChild(Engine({"-net", "127.0.0.1:" + std::to_string(ProxyPort(proxy))}), Log("client"));
    EXPECT_TRUE(WaitForExit(client, 60000)) << ChildOutput(client);
    std::string out = ChildOutput(client);
    EXPECT_TRUE(damaged);
    EXPECT_NE(client.status, 0) << out;
    EXPECT_TRUE(out.find("could not be loaded") != std::string::npos ||
                out.find("Disconnected while waiting for setup information") != std::string::npos)
        << out;
    EXPECT_EQ(out.find("Setup information received!\nSegmentation"), std::string::npos);
    StopChild(client);
    ProxyStop(proxy);
    StopProbe(server);
  }
}

// Deltas damaged on the way for a second, first so that they do not apply,
// then cut short: the client stays on its last good state meanwhile and goes
// on loading the server's states after.
TEST(Convergence, AClientGivenDamagedDeltasStaysOnItsLastGoodState)
{
  enum { PASS, BAD_BASE, CUT };
  std::atomic<int> mode{PASS};
  std::atomic<int> damaged{0};
  int port = FreeUdpPort();
  Probe server = StartProbeServer(port);
  EnetProxy *proxy = ProxyStart(port, [&](Bytes &p, int channel) {
    if (channel != 1 || mode == PASS)
      return;
    size_t at = TrailingBin(p);
    if (at == SIZE_MAX || at + 8 > p.size())
      return;
    if (mode == BAD_BASE)
      p[at] ^= 0x5A;  // the checksum of the base the delta builds on
    else
      p.resize(p.size() - 4);
    damaged++;
  });
  ASSERT_NE(proxy, nullptr);
  Probe client = StartProbeClient(ProxyPort(proxy), {"OSTREL_PROBE_WALK=1"});
  int start = -1;
  EXPECT_TRUE(WaitUntil([&] { return (start = FirstWorldTic(client.digests)) >= 0; }, 60000));
  EXPECT_TRUE(WaitUntil([&] { return LastStateTic(client.digests) >= start + 35; }, 30000));
  for (int m : {BAD_BASE, CUT}) {
    mode = m;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    mode = PASS;
    int held = LastStateTic(client.digests);
    EXPECT_TRUE(WaitUntil([&] { return LastStateTic(client.digests) >= held + 35; }, 30000))
        << ChildOutput(client.process);
  }
  EXPECT_FALSE(WaitForExit(client.process, 0)) << ChildOutput(client.process);
  StopProbe(client);
  ProxyStop(proxy);
  StopProbe(server);

  EXPECT_GT(damaged, 20);
  EXPECT_GT(CompareStates(ReadDigests(server.digests), ReadDigests(client.digests)), 20u);
  std::string out = ChildOutput(client.process);
  EXPECT_NE(out.find("Error applying state delta"), std::string::npos) << out.substr(0, 4000);
  EXPECT_NE(out.find("N_UnpackSync: Error reading delta data"), std::string::npos)
      << out.substr(0, 4000);
  EXPECT_EQ(out.find("Error loading"), std::string::npos) << out.substr(0, 4000);
}

}  // namespace

namespace {

// The engine on the sample data with the level-scale map, whose snapshots
// are large enough that every one kept too many shows.
std::vector<std::string> bench(std::vector<std::string> args)
{
  std::vector<std::string> argv = Engine(args);
  argv.insert(argv.begin() + 3, {"-file", OSTREL_BUILD_DIR "/ostrel-bench.wad"});
  return argv;
}

// Three clients walking on the level-scale map, every process on its own
// memory: once the first seconds have passed (the level's caches filled),
// neither the server nor any client grows by 5 MB more, however long they
// run. A client loads a state every tic and the server keeps one per tic,
// so anything a load or a tic forgets to give back shows here within
// seconds. OSTREL_NET_SOAK_SECONDS sets a longer run (the suite's is short).
TEST(Soak, NoProcessGrowsWhileThreeClientsWalkOnTheLevelScaleMap)
{
  const char *env = getenv("OSTREL_NET_SOAK_SECONDS");
  int seconds = env && atoi(env) > 0 ? atoi(env) : 12;
  int warmup = seconds >= 60 ? 20 : 8;
  int port = FreeUdpPort();
  std::vector<ChildProcess> procs;
  procs.push_back(StartChild(bench({"-deltaserve", "127.0.0.1:" + std::to_string(port)}),
                             Log("server")));
  ASSERT_TRUE(WaitForOutput(procs[0], "N_InitNetGame: Listening", 30000)) << ChildOutput(procs[0]);
  for (int i = 0; i < 3; i++) {
    std::vector<std::string> argv = bench({"-net", "127.0.0.1:" + std::to_string(port)});
    argv[0] = OSTREL_PROBE_BINARY;
    procs.push_back(StartChild(argv, Log("client"),
                               {std::string("VORNWADDIR=") + OSTREL_BUILD_DIR, "OSTREL_PROBE_WALK=1"}));
    EXPECT_TRUE(WaitForOutput(procs.back(), "N_InitNetGame: Setup information received!", 60000))
        << ChildOutput(procs.back());
  }
  std::this_thread::sleep_for(std::chrono::seconds(warmup));
  std::vector<long> before;
  for (const ChildProcess &p : procs)
    before.push_back(ChildResidentKB(p));
  for (int s = 0; s < seconds; s++) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (getenv("OSTREL_NET_SOAK_TRACE")) {
      for (const ChildProcess &p : procs)
        fprintf(stderr, " %6ld", ChildResidentKB(p));
      fprintf(stderr, "\n");
    }
  }
  for (size_t i = 0; i < procs.size(); i++) {
    SCOPED_TRACE(i == 0 ? "server" : "client " + std::to_string(i));
    long after = ChildResidentKB(procs[i]);
    EXPECT_GT(before[i], 0);
    EXPECT_LT(after - before[i], 5 * 1024) << before[i] << " kB -> " << after << " kB in "
                                           << seconds << " s";
    EXPECT_FALSE(WaitForExit(procs[i], 0)) << ChildOutput(procs[i]);
  }
  SignalChild(procs[0], SIGTERM);
  for (ChildProcess &p : procs) {
    EXPECT_TRUE(WaitForExit(p, 60000));
    StopChild(p);
  }
}

// A peer that takes its setup and then acknowledges nothing, while its
// transport stays alive: the server keeps no snapshot for it beyond a few
// seconds' worth, and sends it a fresh setup instead.
TEST(Soak, APeerThatAcknowledgesNothingHoldsBackNoSnapshotsForLong)
{
  int port = FreeUdpPort();
  ChildProcess server = StartChild(bench({"-deltaserve", "127.0.0.1:" + std::to_string(port)}),
                                   Log("server"));
  ASSERT_TRUE(WaitForOutput(server, "N_InitNetGame: Listening", 30000)) << ChildOutput(server);
  RawClient raw;
  ASSERT_TRUE(RawConnect(&raw, port, 10000));
  int setups = 0;
  long before = -1;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > 13)
      break;
    if (before < 0 && elapsed > 3)
      before = ChildResidentKB(server);
    ENetEvent event;
    if (!RawWait(&raw, &event, ENET_EVENT_TYPE_RECEIVE, 50))
      continue;
    // A packet whose first message, at offset 0, is a setup.
    const uint8_t *d = event.packet->data;
    if (event.packet->dataLength > 3 && (d[0] & 0xF0) == 0x80 && d[1] == 0 && d[2] == nm_setup)
      setups++;
    enet_packet_destroy(event.packet);
  }
  long after = ChildResidentKB(server);
  EXPECT_GT(before, 0);
  EXPECT_LT(after - before, 5 * 1024) << before << " kB -> " << after << " kB";
  EXPECT_GE(setups, 2) << ChildOutput(server);
  RawClose(&raw);
  SignalChild(server, SIGTERM);
  EXPECT_TRUE(WaitForExit(server, 10000));
  StopChild(server);
}

}  // namespace
