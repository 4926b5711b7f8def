// Texture upscaling and colour-table throughput: Scale2x, Scale3x and
// Scale4x over a 256 x 256 tile of a few colours, and the RGB2PAL table of
// a palette at 5 bits a channel and at 8 (the latter once: it takes
// seconds).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gl_hires.h"
#include "gl_hqresize.h"

namespace {

std::vector<uint32_t> Tile(int side)
{
  std::vector<uint32_t> tile((size_t)side * side);
  uint32_t seed = 7;
  for (uint32_t &v : tile) {
    seed = seed * 1103515245u + 12345u;
    v = 0xff000000u | ((seed >> 16) % 4) * 0x404040u;
  }
  return tile;
}

void BM_Scaler(benchmark::State &state)
{
  static const hq_scaler_f scalers[] = {scale2x, scale3x, scale4x};
  const int mode = (int)state.range(0), N = mode + 2, side = 256;
  const std::vector<uint32_t> tile = Tile(side);
  std::vector<uint32_t> out((size_t)side * N * side * N);
  for (auto _ : state) {
    scalers[mode](tile.data(), out.data(), side, side, vtrue, vtrue);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * side * side);
  state.SetLabel("input texels");
}
BENCHMARK(BM_Scaler)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ColourTable(benchmark::State &state)
{
  const int bits = (int)state.range(0);
  std::vector<byte> palette(768);
  for (int i = 0; i < 768; i++)
    palette[(size_t)i] = (byte)(i * 37 + i / 3);
  std::vector<byte> table((size_t)1 << (3 * bits));
  for (auto _ : state) {
    glq_HiRes_ComputeRGB2PAL(palette.data(), bits, table.data(), NULL);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_ColourTable)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourTable)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
