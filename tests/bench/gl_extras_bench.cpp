// OpenGL extras benchmark, in a window on a private X server (Mesa's
// software rasteriser here, so the figures measure the CPU):
// - BM_DetailAndShadows: frames per second of the level-scale map's
//   viewpoints (tools/benchmap.h) with its things, at 640x480, with detail
//   textures (a grey detail over every wall, a white one over a flat, from
//   the detail test data) off and on and blob shadows off and on.
//
//   build/tests/bench/gl_extras_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>

#include "benchmap.h"
#include "gl_detail.h"
#include "gl_scene.h"
#include "gl_shadow.h"
#include "imagegen.h"
#include "level_support.h"
#include "m_configvars.h"
#include "render_support.h"
#include "test_support.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

std::string DetailWad(void)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  IG_AddDetailTestData(&wad);
  return WriteWad(MakeTempDir() + "/detail.wad", wad);
}

void BM_DetailAndShadows(benchmark::State &state)
{
  const bw_view_t &v = bw_views[state.range(0)];
  const bool detail = state.range(1) != 0, shadows = state.range(2) != 0;
  static const std::string detail_wad = DetailWad();
  RS_SetResolution(640, 480);
  RS_LoadData({BenchWadPath(), detail_wad});
  std::string why;
  if (!RS_SetVideoMode(RS_MODE_GL, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  gl_allow_detail_textures = detail;
  M_ChangeUseDetail();
  gl_shadows = shadows;
  simple_shadows.enable = shadows;
  RS_StartLevel(BW_MAPNUM);
  RS_SetView(v.x, v.y, v.angle, v.pitch);
  RS_Render();
  for (auto _ : state)
    RS_Render();
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["shadows"] = glq_drawinfo.num_items[GLDIT_SHADOW];
  state.counters["detailed"] = scene_has_wall_details + scene_has_flat_details;
  state.SetLabel(v.name);
  gl_shadows = 0;
  simple_shadows.enable = 0;
}
BENCHMARK(BM_DetailAndShadows)
  ->ArgsProduct({benchmark::CreateDenseRange(0, bw_numviews - 1, 1), {0, 1}, {0, 1}})
  ->ArgNames({"view", "detail", "shadows"})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
