// Console benchmark: the time of one C_Drawer with the console open over a
// 640x480 screen after 100, 1,000 and 10,000 lines of log, drawn again as it
// stands and drawn after one more line each time (which lays the whole
// scroll-back out again). The text uses the project's test font.
//
//   build/tests/bench/console_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include "c_console.h"
#include "g_state.h"
#include "i_timer.h"
#include "i_video.h"
#include "render_support.h"
#include "text_support.h"

namespace {

int Tic(void)
{
  return 1000;
}

// The console as C_Init makes it, open, holding `lines` lines.
void OpenConsoleWith(int lines)
{
  static bool started = [] {
    UseTestFonts();
    I_GetTime = Tic;
    nodrawers = vfalse;
    RS_SetResolution(640, 480);
    I_ResetRenderContext();
    C_Init();
    return true;
  }();
  (void)started;
  HU_MessageWidgetClear(cons->scrollback);
  for (int i = 0; i < lines; i++)
    HU_ConsoleWidgetPrintf(cons, "log line %d\n", i);
  C_Summon();
  C_Drawer();
}

void BM_ConsoleDrawer(benchmark::State &state)
{
  OpenConsoleWith((int)state.range(0));
  for (auto _ : state)
    C_Drawer();
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}

void BM_ConsoleDrawerAfterANewLine(benchmark::State &state)
{
  OpenConsoleWith((int)state.range(0));
  for (auto _ : state) {
    HU_ConsoleWidgetEcho(cons, "one more line");
    C_Drawer();
  }
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}

}  // namespace

BENCHMARK(BM_ConsoleDrawer)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConsoleDrawerAfterANewLine)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
