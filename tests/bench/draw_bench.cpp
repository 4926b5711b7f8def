// Drawer throughput: pixels per second for each of the 36 column drawers
// (through the column buffer, flushes included) and the 6 span drawers,
// filling a 640x480 frame with magnified texture (so that the smooth filters
// filter rather than fall back to point sampling); then the point drawers
// through the frame's lit rows, spans by the four-wide and eight-wide loops.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "r_draw.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "v_palette.h"
#include "v_video.h"

namespace {

constexpr int W = 640, H = 480;

struct Frame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>((size_t)W * H);
  // The mask keeps each colour byte at 63 or less, so adding up to four of these words cannot
  // carry from one byte into the next: 4 × 63 = 252.
  std::vector<uint32_t> palette = std::vector<uint32_t>(256 * 64);
  std::vector<byte> texture = std::vector<byte>(128 * 128 + 4);  // 128 columns of 128
  std::vector<byte> flat = std::vector<byte>(64 * 64);
  std::vector<byte> maps = std::vector<byte>(LIT_ROWS * 256);

  Frame()
  {
    // The fixed seed gives every run the same palette, texels and maps, so rates can be compared
    // between runs.
    std::mt19937 rng(5);
    for (auto &w : palette)
      w = rng() & 0x3F3F3F;
    for (auto &b : texture)
      b = (byte)rng();
    for (auto &b : flat)
      b = (byte)rng();
    for (auto &b : maps)
      b = (byte)rng();
    V_InitMode(VID_MODE32);
    V_Palette32 = palette.data();
    SCREENWIDTH = W;
    SCREENHEIGHT = H;
    R_InitBuffersRes();
    // The engine's globals keep pointing into this object's vectors, so the frame must stay alive
    // and its vectors must not be resized while drawers run. The pitch counts pixels, not bytes.
    drawvars.int_topleft = pixels.data();
    drawvars.int_pitch = W;
    // Scales the offsets from rows to pixels for this width: an entry of 1 becomes 640.
    for (int i = 0; i < FUZZTABLE; i++)
      fuzzoffset[i] = fuzzoffset_org[i] * W;
    viewheight = H;
    centery = H / 2;
  }
};

// Built on the first call, when a benchmark first needs it, then shared by the later ones and kept
// until the program exits.
Frame &TheFrame()
{
  static Frame frame;
  return frame;
}

void BM_Column(benchmark::State &state, R_DrawColumn_f drawer)
{
  Frame &f = TheFrame();
  draw_column_vars_t dc;
  R_SetDefaultDrawColumnVars(&dc);
  dc.colormap = f.maps.data();
  dc.nextcolormap = f.maps.data() + 256;
  dc.translation = f.maps.data() + 256;
  dc.texheight = 128;
  // Half a texel a pixel in 16.16 fixed point, so the 480 rows cross 240 texels.
  dc.iscale = 0x8000;
  dc.z = 0x2000;
  for (auto _ : state) {
    for (int x = 0; x < W; x++) {
      const int tx = x & 127;
      dc.x = x;
      dc.yl = 0;
      dc.yh = H - 1;
      dc.texu = (x << 15) & 0xFFFF;
      dc.source = f.texture.data() + tx * 128;
      // The neighbours wrap round the texture: column 0 has 127 on its left, and column 127 has 0
      // on its right.
      dc.prevsource = f.texture.data() + ((tx + 127) & 127) * 128;
      dc.nextsource = f.texture.data() + ((tx + 1) & 127) * 128;
      drawer(&dc);
    }
    // Inside the timed loop, so columns still waiting in the buffer are drawn in the iteration
    // that counts their pixels.
    R_ResetColumnBuffer();
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)W * H);
}

void BM_Span(benchmark::State &state, R_DrawSpan_f drawer)
{
  Frame &f = TheFrame();
  draw_span_vars_t ds;
  ds.x1 = 0;
  ds.x2 = W - 1;
  ds.z = 0x80000;
  ds.source = f.flat.data();
  ds.colormap = f.maps.data();
  ds.nextcolormap = f.maps.data() + 256;
  // 0.375 and 0.09375 of a texel a pixel: a row crosses 240 texels one way and 60 the other, so
  // the 64x64 flat repeats along it.
  ds.xstep = 0x6000;
  ds.ystep = 0x1800;
  for (auto _ : state) {
    for (int y = 0; y < H; y++) {
      ds.y = y;
      ds.xfrac = y << 13;
      ds.yfrac = y << 15;
      drawer(&ds);
    }
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)W * H);
}

// The point drawers as a frame runs them: through the frame's lit rows; the
// spans by the eight-wide loop (where the processor has it) or the four-wide.
template <class Drawer>
void BM_Lit(benchmark::State &state, void (*bench)(benchmark::State &, Drawer), Drawer drawer, bool wide)
{
  // The call returns the setting in effect. Leaving here is harmless to later benchmarks, as no
  // lit rows have been set up yet.
  if (R_SetWideDrawers(wide) != wide) {
    state.SkipWithError("no eight-wide loops on this processor");
    return;
  }
  // Evaluating the argument builds the frame first if need be, so the palette and drawing globals
  // are in place before the call. The rows come from the same maps that the benchmarks use as
  // their colormap.
  R_InitLitColormap(TheFrame().maps.data());
  bench(state, drawer);
  // Both settings are global, so they are put back for the benchmarks that follow.
  R_InitLitColormap(nullptr);
  R_SetWideDrawers(true);
}

void BM_LitColumn(benchmark::State &state, bool wide)
{
  BM_Lit<R_DrawColumn_f>(state, BM_Column, R_DrawColumn32_PointUV_PointZ, wide);
}

void BM_LitSpan(benchmark::State &state, bool wide)
{
  BM_Lit<R_DrawSpan_f>(state, BM_Span, R_DrawSpan32_PointUV_PointZ, wide);
}

// Indexed by the engine's pipeline and filter values, so the order must match them. The loops
// start at the point filter, leaving the first texture name unused.
const char *const pipelines[] = {"", "TL", "Translated", "Fuzz"};
const char *const texfilters[] = {"", "PointUV", "LinearUV", "RoundedUV"};
const char *const lightfilters[] = {"", "_PointZ", "_LinearZ"};

int RegisterAll()
{
  for (int pipe = 0; pipe < RDC_PIPELINE_MAXPIPELINES; pipe++)
    for (int tex = RDRAW_FILTER_POINT; tex <= RDRAW_FILTER_ROUNDED; tex++)
      for (int light = RDRAW_FILTER_NONE; light <= RDRAW_FILTER_LINEAR; light++) {
        std::string name = std::string("R_Draw") + pipelines[pipe] + "Column32_" + texfilters[tex] +
                           lightfilters[light];
        // The table's index order is the reverse of the loops': light, then texture filter, then
        // pipeline.
        benchmark::RegisterBenchmark(name.c_str(), BM_Column, drawcolumnfuncs[VID_MODE32][light][tex][pipe]);
      }
  for (int tex = RDRAW_FILTER_POINT; tex <= RDRAW_FILTER_ROUNDED; tex++)
    for (int light = RDRAW_FILTER_POINT; light <= RDRAW_FILTER_LINEAR; light++) {
      std::string name = std::string("R_DrawSpan32_") + texfilters[tex] + lightfilters[light];
      benchmark::RegisterBenchmark(name.c_str(), BM_Span, drawspanfuncs[VID_MODE32][light][tex]);
    }
  benchmark::RegisterBenchmark("LitColumn", BM_LitColumn, false);
  for (bool wide : {false, true})
    benchmark::RegisterBenchmark(wide ? "LitSpan/wide" : "LitSpan/four", BM_LitSpan, wide);
  return 0;
}

// Initialising this constant runs the registration before main, where the library looks up the
// benchmarks to run.
const int registered = RegisterAll();

}  // namespace

BENCHMARK_MAIN();
