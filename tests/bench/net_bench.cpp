// Network figures of real processes on loopback: a delta server on the
// level-scale benchmark map (over the sample data), first alone, then with
// three clients (the most it admits) connected through a relay that loses
// nothing. Prints the server's processor time per tic in both cases and per
// client, and per client and direction the datagrams and bytes per tic the
// relay counted, with their totals over both directions. The clients are
// the probe build walking by themselves (forward, turning now and then); the
// server is the probe build too, which counts its tics in a file it flushes
// after each one. Each side packs one sync message a tic and sends it once:
// the datagrams beyond one a tic are the transport's own (acknowledgements,
// pings) and the rare reliable message. Last, each process's resident
// memory when the measurement with clients began, at its end, and at its
// peak.
//
//   build/tests/bench/net_bench [seconds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "child_process.h"
#include "loopback.h"
#include "test_support.h"
#include "udp_relay.h"

namespace {

std::string g_dir;
int g_count;

std::vector<std::string> Engine(std::vector<std::string> args)
{
  std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", OSTREL_BUILD_DIR "/ostrel-sample.wad",
                                   "-file", OSTREL_BUILD_DIR "/ostrel-bench.wad", "-nodraw",
                                   "-nosound", "-config",
                                   g_dir + "/" + std::to_string(++g_count) + ".cfg"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

size_t Tics(const std::string &tics)
{
  return CountOf(ReadFileText(tics), "\n");
}

struct Sample {
  double cpu;
  size_t tics;
};

Sample Measure(const ChildProcess &server, const std::string &tics)
{
  return {ChildCpuSeconds(server), Tics(tics)};
}

void Sleep(int seconds)
{
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

}  // namespace

int main(int argc, char **argv)
{
  int seconds = argc > 1 ? atoi(argv[1]) : 10;
  g_dir = MakeTempDir();
  int port = FreeUdpPort();
  std::string tic_file = g_dir + "/server.tics";
  std::vector<std::string> server_args = Engine({"-deltaserve", "127.0.0.1:" + std::to_string(port)});
  server_args[0] = OSTREL_PROBE_BINARY;
  ChildProcess server = StartChild(server_args, g_dir + "/server.log",
                                   {std::string("VORNWADDIR=") + OSTREL_BUILD_DIR,
                                    "OSTREL_PROBE_TICS=" + tic_file});
  if (!WaitForOutput(server, "N_InitNetGame: Listening", 60000)) {
    fprintf(stderr, "the server did not start:\n%s", ChildOutput(server).c_str());
    return 1;
  }
  Sleep(3);
  Sample a = Measure(server, tic_file);
  Sleep(seconds);
  Sample b = Measure(server, tic_file);
  double alone = (b.cpu - a.cpu) / (double)(b.tics - a.tics);

  UdpRelay *relay = RelayStart(port, RelayConfig());
  std::vector<ChildProcess> clients;
  for (int i = 0; i < 3; i++) {
    std::vector<std::string> args = Engine({"-net", "127.0.0.1:" + std::to_string(RelayPort(relay))});
    args[0] = OSTREL_PROBE_BINARY;
    clients.push_back(StartChild(args, g_dir + "/client" + std::to_string(i) + ".log",
                                 {std::string("VORNWADDIR=") + OSTREL_BUILD_DIR, "OSTREL_PROBE_WALK=1"}));
    if (!WaitForOutput(clients.back(), "Setup information received!", 120000)) {
      fprintf(stderr, "client %d got no setup:\n%s\nthe server:\n%s", i,
              ChildOutput(clients.back()).c_str(), ChildOutput(server).c_str());
      return 1;
    }
  }
  Sleep(3);
  std::vector<RelayCounts> up0, down0;
  for (size_t i = 0; i < 3; i++) {
    up0.push_back(RelayCount(relay, i, RELAY_TO_SERVER));
    down0.push_back(RelayCount(relay, i, RELAY_TO_CLIENT));
  }
  std::vector<long> resident0 = {ChildResidentKB(server)};
  for (const ChildProcess &cl : clients)
    resident0.push_back(ChildResidentKB(cl));
  Sample c = Measure(server, tic_file);
  Sleep(seconds);
  Sample d = Measure(server, tic_file);
  double tics = (double)(d.tics - c.tics);
  double with3 = (d.cpu - c.cpu) / tics;

  printf("server tics measured: %zu alone, %.0f with three clients\n", b.tics - a.tics, tics);
  printf("server CPU per tic: %.3f ms alone, %.3f ms with three clients, %.3f ms per client\n",
         alone * 1000, with3 * 1000, (with3 - alone) * 1000 / 3);
  for (size_t i = 0; i < 3; i++) {
    RelayCounts up = RelayCount(relay, i, RELAY_TO_SERVER);
    RelayCounts down = RelayCount(relay, i, RELAY_TO_CLIENT);
    double up_datagrams = (double)(up.datagrams - up0[i].datagrams) / tics;
    double down_datagrams = (double)(down.datagrams - down0[i].datagrams) / tics;
    double up_bytes = (double)(up.bytes - up0[i].bytes) / tics;
    double down_bytes = (double)(down.bytes - down0[i].bytes) / tics;
    printf("client %zu per tic: to server %.2f datagrams %.0f bytes; to client %.2f datagrams %.0f "
           "bytes; both ways %.2f datagrams %.0f bytes\n",
           i, up_datagrams, up_bytes, down_datagrams, down_bytes, up_datagrams + down_datagrams,
           up_bytes + down_bytes);
  }

  std::vector<const ChildProcess *> procs = {&server};
  for (const ChildProcess &cl : clients)
    procs.push_back(&cl);
  for (size_t i = 0; i < procs.size(); i++) {
    std::string name = i ? "client " + std::to_string(i - 1) : std::string("server");
    printf("%s memory: %ld kB resident at the start, %ld kB at the end, %ld kB at the peak\n",
           name.c_str(), resident0[i], ChildResidentKB(*procs[i]), ChildPeakResidentKB(*procs[i]));
  }

  for (ChildProcess &cl : clients) {
    SignalChild(cl, SIGTERM);
    WaitForExit(cl, 10000);
    StopChild(cl);
  }
  SignalChild(server, SIGTERM);
  WaitForExit(server, 10000);
  StopChild(server);
  RelayStop(relay);
  return 0;
}
