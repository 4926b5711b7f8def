// Render benchmark: frames per second of fixed views at 320x200, 640x480,
// 1280x720 and 1920x1080, drawn headless into screen 0, with the frame's
// seg, visplane and sprite counts, with "render_smp" off and on (smp:0, 1),
// and with every frame handed to the drawing thread (smp:2) whatever the
// front end's timing would choose; "handed" is the share of frames that
// went to the thread.
// The views are those of the sample maps (small rooms) and those of the
// level-scale benchmark map (tools/benchmap.h), which carry a real level's
// load. BM_Interpolated draws the benchmark map's views halfway between two
// tics with every sector's floor and ceiling registered as moving
// (interpolation on), beside the same frames with interpolation off.
// BM_WholeFrame draws the whole frame (view, status bar, HUD with a
// crosshair) beside the view alone at 640x480 and 1920x1080.
//
//   build/tests/bench/render_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include "benchmap.h"
#include "level_support.h"
#include "m_configvars.h"
#include "i_input.h"
#include "i_timer.h"
#include "p_setup.h"
#include "r_fps.h"
#include "r_main.h"
#include "r_smp.h"
#include "render_support.h"

namespace {

struct Resolution {
  int width, height;
};

const Resolution resolutions[] = {{320, 200}, {640, 480}, {1280, 720}, {1920, 1080}};

struct View {
  std::string name;
  int map;
  double x, y, angle, pitch;
};

// An open hall with a door, a window and the yard; a yard with barred
// windows under the sky and its things; the ring hall round its pillar; then
// the benchmark map's views.
std::vector<View> Views(void)
{
  std::vector<View> v = {
    {"MAP01 hall", 1, 64, 64, 30, 0},
    {"MAP02 yard", 2, 192, 760, 60, 0},
    {"MAP03 ring", 3, -300, -100, 20, 0},
  };
  for (const bw_view_t &b : bw_views)
    v.push_back({std::string(BW_MAPNAME " ") + b.name, BW_MAPNUM, b.x, b.y, b.angle, b.pitch});
  return v;
}

void BM_Render(benchmark::State &state)
{
  static const std::vector<View> views = Views();
  const Resolution &r = resolutions[state.range(0)];
  const View &v = views[(size_t)state.range(1)];
  RS_SetResolution(r.width, r.height);
  RS_LoadData({BenchWadPath()});
  RS_StartLevel(v.map);
  RS_SetView(v.x, v.y, v.angle, v.pitch);
  const bool smp = state.range(2) != 0;
  if (!RS_SetDrawingThread(smp)) {
    state.SkipWithError("the drawing thread did not start");
    return;
  }
  smp_always_handover = state.range(2) == 2;
  int handed = 0;
  for (auto _ : state) {
    RS_Render();
    handed += SMP_HandedOver();
  }
  smp_always_handover = vfalse;
  RS_SetDrawingThread(false);
  state.SetLabel(v.name + " " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                 (state.range(2) == 1 ? " smp" : state.range(2) == 2 ? " smp always" : ""));
  if (smp)
    state.counters["handed"] = benchmark::Counter((double)handed / (double)state.iterations());
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["segs"] = rendered_segs;
  state.counters["visplanes"] = rendered_visplanes;
  state.counters["sprites"] = rendered_vissprites;
}

BENCHMARK(BM_Render)
    ->ArgsProduct({{0, 1, 2, 3}, benchmark::CreateDenseRange(0, 3 + bw_numviews - 1, 1), {0, 1, 2}})
    ->ArgNames({"res", "view", "smp"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

uint32_t HalfwayMs(void) { return 1050; }

void BM_Interpolated(benchmark::State &state)
{
  const bool on = state.range(1) != 0;
  const bw_view_t &b = bw_views[state.range(0)];
  RS_SetResolution(1280, 720);
  RS_LoadData({BenchWadPath()});
  RS_StartLevel(BW_MAPNUM);
  RS_SetView(b.x, b.y, b.angle, b.pitch);
  uint32_t (*saved)(void) = I_MillisecondCounter;
  movement_smooth = on;
  if (on) {
    // Every plane of the map moving: each blend differs from both tics.
    for (int i = 0; i < numsectors; i++) {
      R_SetInterpolation(INTERP_SectorFloor, &sectors[i]);
      R_SetInterpolation(INTERP_SectorCeiling, &sectors[i]);
    }
    for (int i = 0; i < numinterpolations; i++)
      oldipos[i].a -= 8 * FRACUNIT;
    // The last tic at 1000 ms, the next due at 1100, the frame at 1050.
    I_MillisecondCounter = HalfwayMs;
    tic_vars.start = 1000;
    tic_vars.step = 100;
    displaytime = 0;
    interpolation_method = 0;
  }
  for (auto _ : state) {
    RS_Render();
    R_RestoreInterpolations();
  }
  state.SetLabel(std::string(b.name) + (on ? " interpolated" : " not interpolated") + " 1280x720");
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["blended"] = on ? numinterpolations : 0;
  R_StopAllInterpolations();
  movement_smooth = 0;
  I_MillisecondCounter = saved;
}

BENCHMARK(BM_Interpolated)
    ->ArgsProduct({benchmark::CreateDenseRange(0, bw_numviews - 1, 1), {0, 1}})
    ->ArgNames({"view", "interp"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole frame through the frame composer (the view above the status
// bar, the heads-up display with a crosshair locked on its target) beside
// the view alone in the same window, on the benchmark map's first view.
void BM_WholeFrame(benchmark::State &state)
{
  static const Resolution sizes[] = {{640, 480}, {1920, 1080}};
  const Resolution &r = sizes[state.range(0)];
  const bool whole = state.range(1) != 0;
  const bw_view_t &b = bw_views[0];
  RS_SetScreenBlocks(10);
  RS_SetResolution(r.width, r.height);
  RS_LoadData({BenchWadPath()});
  RS_StartLevel(BW_MAPNUM);
  RS_SetView(b.x, b.y, b.angle, b.pitch);
  hudadd_crosshair = 1;
  hudadd_crosshair_lock_target = 1;
  // An unfocused window makes the frame composer sleep after each frame.
  window_focused = vtrue;
  for (auto _ : state) {
    if (whole)
      RS_RenderFrame();
    else
      RS_Render();
  }
  hudadd_crosshair = hudadd_crosshair_lock_target = 0;
  RS_SetScreenBlocks(11);
  state.SetLabel(std::string(b.name) + (whole ? " whole frame " : " view alone ") + std::to_string(r.width) + "x" +
                 std::to_string(r.height));
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WholeFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"res", "whole"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
