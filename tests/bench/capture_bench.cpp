// Video capture's cost: "-timedemo" of a demo on the sample data, in the
// engine's own process with the dummy video driver and the file audio
// driver, with and without capture into stand-in encoders that read and
// discard what they get (tests/helpers/capture_helper.cpp). The counter
// "tics/s" is the engine's own timing line; the capture's share is the
// difference between the two runs at each window size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demowriter.h"
#include "level_support.h"
#include "test_support.h"

namespace {

// Runs the timed demo once; its tics per second, or 0 when it failed.
double TimedDemo(const std::string &dir, bool capture, int width, int height)
{
  std::string cfg = "screen_resolution \"" + std::to_string(width) + "x" + std::to_string(height) + "\"\n"
                    "samplerate 44100\n"
                    "cap_soundcommand \"" OSTREL_CAPTURE_HELPER " discard\"\n"
                    "cap_videocommand \"" OSTREL_CAPTURE_HELPER " discard\"\n"
                    "cap_muxcommand \"" OSTREL_CAPTURE_HELPER " quit\"\n";
  WriteFileText(dir + "/x.cfg", cfg);
  std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-config", dir + "/x.cfg",
                                   "-timedemo", dir + "/d.lmp"};
  if (capture)
    argv.insert(argv.end(), {"-viddump", "v.mkv"});
  RunResult r = RunProgram(argv, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"},
                           dir, 600);
  size_t at = r.out.find("Timed ");
  unsigned tics = 0, realtics = 0;
  double fps = 0;
  if (at == std::string::npos ||
      sscanf(r.out.c_str() + at, "Timed %u gametics in %u realtics = %lf", &tics, &realtics, &fps) != 3)
    return 0;
  return fps;
}

void BM_TimeDemo(benchmark::State &state)
{
  const bool capture = state.range(0);
  const int width = (int)state.range(1), height = (int)state.range(2);
  const std::string dir = MakeTempDir();
  std::vector<uint8_t> demo;
  std::string err;
  // Twenty seconds of running and turning through MAP01.
  if (!DW_Build("complevel 17\nmap 1\nskill 2\ntic 50 0 640 0 x350\ntic 50 0 -640 1 x350\n", &demo, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  WriteFileText(dir + "/d.lmp", std::string(demo.begin(), demo.end()));
  double last = 0;
  for (auto _ : state) {
    last = TimedDemo(dir, capture, width, height);
    if (last <= 0) {
      state.SkipWithError("the timed demo did not report");
      return;
    }
  }
  state.counters["tics/s"] = last;
}

BENCHMARK(BM_TimeDemo)
    ->ArgNames({"capture", "w", "h"})
    ->Args({0, 320, 200})
    ->Args({1, 320, 200})
    ->Args({0, 640, 480})
    ->Args({1, 640, 480})
    ->Args({0, 1280, 720})
    ->Args({1, 1280, 720})
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
