// Automap benchmark: frames per second of the automap alone at 1920x1080
// over the level-scale benchmark map (tools/benchmap.h), every line seen,
// with the grid, smoothed lines and rotation each off and on, at the
// start's scale round the player and over the whole level (the big map),
// and with the map cheat's things.
//
//   build/tests/bench/am_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>

#include "am_map.h"
#include "benchmap.h"
#include "d_event.h"
#include "d_player.h"
#include "g_game.h"
#include "level_support.h"
#include "m_configvars.h"
#include "p_setup.h"
#include "r_main.h"
#include "render_support.h"

namespace {

void Key(int key)
{
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key;
  AM_Responder(&ev);
  ev.type = ev_keyup;
  AM_Responder(&ev);
}

void BM_Automap(benchmark::State &state)
{
  const bool grid = state.range(0) != 0, smooth = state.range(1) != 0, rotate = state.range(2) != 0;
  const bool whole = state.range(3) != 0, things = state.range(4) != 0;
  RS_SetScreenBlocks(10);
  RS_SetResolution(1920, 1080);
  RS_LoadData({BenchWadPath()});
  RS_StartLevel(BW_MAPNUM);
  RS_SetView(bw_views[1].x, bw_views[1].y, bw_views[1].angle);
  R_InterpolateView(&players[0]);
  for (int i = 0; i < numlines; i++)
    lines[i].flags |= ML_MAPPED;
  AM_SetResolution();
  automapmode = (grid ? am_grid : 0) | (rotate ? am_rotate : 0);
  map_use_multisamling = smooth;
  M_ChangeMapMultisamling();
  vmq_cheating = things ? 2 : 0;
  Key(key_map);
  if (whole)
    Key(key_map_gobig);
  for (auto _ : state)
    AM_Drawer();
  AM_Stop();
  vmq_cheating = 0;
  automapmode = 0;
  map_use_multisamling = 1;
  state.SetLabel(std::string(whole ? "whole level" : "start scale") + (grid ? " grid" : "") +
                 (smooth ? " smooth" : "") + (rotate ? " rotate" : "") + (things ? " things" : ""));
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Automap)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0}})
    ->Args({1, 1, 1, 1, 1})
    ->ArgNames({"grid", "smooth", "rotate", "whole", "things"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
