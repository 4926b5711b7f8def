// OpenGL benchmark, in a window on a private X server (Mesa's software
// rasteriser here, so the figures measure the CPU):
// - BM_Precache: milliseconds of the texture precache of the level-scale
//   benchmark map (tools/benchmap.h), world textures mipmapped (the
//   default filters);
// - BM_MenuOverTitle: frames per second of the main menu over the title
//   page, drawn headless in software (mode 0) and drawn, presented and kept
//   for the read-back through OpenGL (mode 1), at 640x480 and 1920x1080;
// - BM_SoftwareThroughGL: frames per second of presenting a finished
//   software frame through OpenGL, with pixel buffer objects (pbo:1) and
//   without (pbo:0), at 640x480 and 1920x1080;
// - BM_LightModes: frames per second of the level-scale map's viewpoints
//   with their things, in light mode 0 (krobel) and 3 (the shader
//   programs), at 640x480 and 1920x1080;
// - BM_MeltStep: frames per second of the OpenGL melt: one step drawn from
//   the captured frames (columns at fixed offsets) and presented, at
//   640x480 and 1920x1080;
// - BM_Preprocess: milliseconds of the level preprocessing (flat
//   triangulation, GL segs and lines, the vertex buffer, the precache of
//   textures already built) of each sample map and of the level-scale map
//   (map:31);
// - BM_WallsAndFlats: frames per second of the level-scale map's viewpoints
//   without things (walls and flats only), drawn headless in software
//   (gl:0) and drawn, presented and kept through OpenGL (gl:1), at 640x480
//   and 1920x1080;
// - BM_WholeFrame: frames per second of the level-scale map's viewpoints
//   with their things and the sky, drawn headless in software (variant 0)
//   and through OpenGL in each sky mode (1 none, 2 standard, 3 dome,
//   4 screen; display lists off, vertex buffers on), then with the
//   standard sky and display lists (5), and without vertex buffers (6), at
//   640x480 and 1920x1080. Mesa's rasteriser threads follow LP_NUM_THREADS:
//   run it with LP_NUM_THREADS=1 too.
//
//   build/tests/bench/gl_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "benchmap.h"
#include "d_files.h"
#include "d_title.h"
#include "g_compat.h"
#include "g_state.h"
#include "game_support.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_sky.h"
#include "gl_texture.h"
#include "gl_wipe.h"
#include "i_timer.h"
#include "i_video.h"
#include "level_support.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "r_main.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "z_zone.h"

namespace {

struct Resolution {
  int width, height;
};
const Resolution resolutions[] = {{640, 480}, {1920, 1080}};

// Frames of a viewpoint of the level started, as fast as they come.
void TimeFrames(benchmark::State &state, const bw_view_t &v)
{
  RS_SetView(v.x, v.y, v.angle, v.pitch);
  RS_Render();
  for (auto _ : state)
    RS_Render();
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.SetLabel(v.name);
}

bool OpenMode(RS_VideoMode mode, benchmark::State &state)
{
  RS_LoadData({BenchWadPath()});
  std::string why;
  if (!RS_SetVideoMode(mode, &why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  return true;
}

void BM_Precache(benchmark::State &state)
{
  RS_SetResolution(640, 480);
  if (!OpenMode(RS_MODE_GL, state))
    return;
  gl_texture_filter = 5;
  gl_sprite_filter = 1;
  glq_InitTextureParams();
  RS_StartLevel(BW_MAPNUM);
  precache = 1;
  double total_ms = 0;
  for (auto _ : state) {
    glq_FlushTextures();
    unsigned start = I_GetTicks();
    glq_Precache();
    total_ms += I_GetTicks() - start;
  }
  state.counters["ms"] = total_ms / (double)state.iterations();
  gl_texture_filter = gl_sprite_filter = 0;
  glq_InitTextureParams();
}
BENCHMARK(BM_Precache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_MenuOverTitle(benchmark::State &state)
{
  const Resolution &r = resolutions[state.range(0)];
  const bool gl = state.range(1) != 0;
  RS_SetResolution(r.width, r.height);
  if (!OpenMode(gl ? RS_MODE_GL : RS_MODE_SOFTWARE, state))
    return;
  ResetGameState();
  gamemode = commercial;
  compatibility_level = best_compatibility;
  gamestate = GS_DEMOSCREEN;
  pagename = "TITLEPIC";
  static char *saves = Z_Strdup(MakeTempDir().c_str(), PU_STATIC, NULL);
  basesavegame = saves;
  M_Init();
  gametic = 1;
  std::string err;
  RS_PostKeys("escape", &err);
  RS_RenderFrame();  // the pictures' first use
  for (auto _ : state)
    RS_RenderFrame();
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  menuactive = 0;
}
BENCHMARK(BM_MenuOverTitle)
  ->ArgsProduct({{0, 1}, {0, 1}})
  ->ArgNames({"res", "gl"})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

void BM_SoftwareThroughGL(benchmark::State &state)
{
  const Resolution &r = resolutions[state.range(0)];
  gl_arb_pixel_buffer_object_default = (int)state.range(1);
  RS_SetResolution(r.width, r.height);
  if (!OpenMode(RS_MODE_SURFACE, state))
    return;
  // A new mode, so that the buffer objects follow the setting.
  RS_SetResolution(r.width, r.height);
  if ((vid_8ingl.pboids[0] != 0) != (state.range(1) != 0)) {
    state.SkipWithError("the pixel buffer objects do not follow the setting");
    return;
  }
  RS_StartLevel(BW_MAPNUM);
  RS_Render();
  for (auto _ : state)
    I_FinishUpdate();
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  gl_arb_pixel_buffer_object_default = 1;
}
BENCHMARK(BM_SoftwareThroughGL)
  ->ArgsProduct({{0, 1}, {0, 1}})
  ->ArgNames({"res", "pbo"})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

void BM_LightModes(benchmark::State &state)
{
  const Resolution &r = resolutions[state.range(0)];
  const bw_view_t &v = bw_views[state.range(1)];
  const int mode = (int)state.range(2);
  RS_SetResolution(r.width, r.height);
  if (!OpenMode(RS_MODE_GL, state))
    return;
  gl_lightmode_default = mode;
  M_ChangeLightMode();
  if (gl_lightmode != mode) {
    state.SkipWithError("the light mode did not hold");
    return;
  }
  RS_StartLevel(BW_MAPNUM);
  TimeFrames(state, v);
  gl_lightmode_default = 0;
  M_ChangeLightMode();
}
BENCHMARK(BM_LightModes)
  ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, bw_numviews - 1, 1), {0, 3}})
  ->ArgNames({"res", "view", "mode"})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

void BM_MeltStep(benchmark::State &state)
{
  const Resolution &r = resolutions[state.range(0)];
  RS_SetResolution(r.width, r.height);
  if (!OpenMode(RS_MODE_GL, state))
    return;
  RS_StartLevel(BW_MAPNUM);
  RS_Render();
  glq_wipe_StartScreen();
  glq_wipe_EndScreen();
  std::vector<int> offsets((size_t)r.width);
  for (int i = 0; i < r.width; i++)
    offsets[(size_t)i] = (i * 7) % r.height - 15;
  for (auto _ : state) {
    glq_wipe_doMelt(1, offsets.data());
    I_FinishUpdate();
  }
  glq_wipe_exitMelt();
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeltStep)->DenseRange(0, 1)->ArgName("res")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Preprocess(benchmark::State &state)
{
  RS_SetResolution(640, 480);
  if (!OpenMode(RS_MODE_GL, state))
    return;
  const int map = (int)state.range(0);
  RS_StartLevel(map);
  double total_ms = 0;
  for (auto _ : state) {
    gl_preprocessed = vfalse;
    const unsigned start = I_GetTicks();
    glq_PreprocessLevel();
    total_ms += I_GetTicks() - start;
  }
  state.counters["ms"] = total_ms / (double)state.iterations();
  state.counters["vertexes"] = glq_num_vertexes;
}
BENCHMARK(BM_Preprocess)->DenseRange(1, BW_MAPNUM)->ArgName("map")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WallsAndFlats(benchmark::State &state)
{
  const Resolution &r = resolutions[state.range(0)];
  const bw_view_t &v = bw_views[state.range(1)];
  const bool gl = state.range(2) != 0;
  RS_SetResolution(r.width, r.height);
  if (!OpenMode(gl ? RS_MODE_GL : RS_MODE_SOFTWARE, state))
    return;
  RS_StartLevel(BW_MAPNUM);
  RS_RemoveThings();
  TimeFrames(state, v);
  state.counters["segs"] = rendered_segs;
  state.counters["planes"] = rendered_visplanes;
}
BENCHMARK(BM_WallsAndFlats)
  ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, bw_numviews - 1, 1), {0, 1}})
  ->ArgNames({"res", "view", "gl"})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

void BM_WholeFrame(benchmark::State &state)
{
  const Resolution &r = resolutions[state.range(0)];
  const bw_view_t &v = bw_views[state.range(1)];
  const int variant = (int)state.range(2);
  RS_SetResolution(r.width, r.height);
  if (!OpenMode(variant ? RS_MODE_GL : RS_MODE_SOFTWARE, state))
    return;
  const vboolean vbo = gl_ext_arb_vertex_buffer_object;
  if (variant) {
    gl_drawskys = variant <= skytype_screen ? variant : skytype_standard;
    gl_use_display_lists = variant == 5;
    gl_ext_arb_vertex_buffer_object = vbo && variant != 6;
  }
  // The level's preprocessing builds the lists and the buffer as set.
  RS_StartLevel(BW_MAPNUM);
  TimeFrames(state, v);
  gl_drawskys = skytype_standard;
  gl_use_display_lists = 0;
  glq_CleanDisplayLists();
  gl_ext_arb_vertex_buffer_object = vbo;
}
BENCHMARK(BM_WholeFrame)
  ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, bw_numviews - 1, 1), benchmark::CreateDenseRange(0, 6, 1)})
  ->ArgNames({"res", "view", "variant"})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
