// The screen periphery: whole frames per second at 1920x1080 on the
// level-scale benchmark map with a reduced view (blocks 8, the border
// restored around it) and a full-width one (blocks 10); screen multiply
// from 640x360 by factors 2, 3 and 4 into a separate target; one melt step
// at 1920x1080.
//
//   build/tests/bench/periphery_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "benchmap.h"
#include "d_display.h"
#include "f_wipe.h"
#include "i_input.h"
#include "level_support.h"
#include "m_configvars.h"
#include "r_main.h"
#include "r_screenmultiply.h"
#include "render_support.h"
#include "v_video.h"

namespace {

void BM_FrameWithBorder(benchmark::State &state)
{
  const int blocks = (int)state.range(0);
  const bw_view_t &b = bw_views[0];
  RS_SetScreenBlocks(blocks);
  RS_SetResolution(1920, 1080);
  RS_LoadData({BenchWadPath()});
  RS_StartLevel(BW_MAPNUM);
  RS_SetView(b.x, b.y, b.angle, b.pitch);
  window_focused = vtrue;
  for (auto _ : state)
    RS_RenderFrame();
  RS_SetScreenBlocks(11);
  state.SetLabel("blocks " + std::to_string(blocks) + " 1920x1080");
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithBorder)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScreenMultiply(benchmark::State &state)
{
  const int factor = (int)state.range(0);
  SCREENWIDTH = 640;
  SCREENHEIGHT = 360;
  screen_multiply = factor;
  const int pitch_src = 640 * 4, pitch_dest = 640 * 4 * factor;
  std::vector<uint8_t> src((size_t)pitch_src * 360), dest((size_t)pitch_dest * 360 * factor);
  for (size_t i = 0; i < src.size(); i++)
    src[i] = (uint8_t)(i * 2654435761u >> 24);
  for (auto _ : state) {
    R_ProcessScreenMultiply(src.data(), dest.data(), 4, pitch_src, pitch_dest);
    benchmark::DoNotOptimize(dest.data());
  }
  screen_multiply = 1;
  state.SetLabel("640x360 x" + std::to_string(factor));
}
BENCHMARK(BM_ScreenMultiply)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// One step of a melt in its fast phase (every column moving 43 rows).
void BM_MeltStep(benchmark::State &state)
{
  RS_SetScreenBlocks(11);
  RS_SetResolution(1920, 1080);
  RS_LoadData({BenchWadPath()});
  render_wipescreen = 1;
  for (auto _ : state) {
    state.PauseTiming();
    wasWiped = vfalse;
    wipe_StartScreen();
    wipe_EndScreen();
    wipe_ScreenWipe(20);  // every column past its delay and its slow start
    state.ResumeTiming();
    wipe_ScreenWipe(1);
    state.PauseTiming();
    while (!wipe_ScreenWipe(50)) {
    }
    state.ResumeTiming();
  }
  render_wipescreen = 0;
  state.SetLabel("1920x1080");
}
BENCHMARK(BM_MeltStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
