// Whole frames as a player sees them, in a window on a private X server:
//
// - views: the level-scale benchmark map's five views (tools/benchmap.h) at
//   320x200, 640x480 and 1920x1080, each frame drawn by the frame composer
//   over the last one (the view, the status bar, the heads-up display) and
//   presented in the window as the engine presents it, with "render_smp" 0
//   and 1 (after 150 frames that let it choose its way), and with every
//   frame handed to the drawing thread: frames per second, the median of the
//   rounds;
// - demo: "-timedemo" of the first twenty seconds of the benchmark demo
//   (tools/demos/bench.txt) by the engine in the window at the same sizes,
//   the window focused, and with the focus taken away from it to another
//   program's window (xlogo): the rate the engine prints, the median of the
//   rounds.
//
// With --callgrind (valgrind installed), instructions per frame counted by
// callgrind, whatever the machine's load: for each view and size (smp 0),
// and for a three-second timed demo at each size: the whole frame, and in
// it presenting the frame, the 3-D view and the status bar; for the timed
// demo also the whole process's (its other threads included, such as a
// software OpenGL rasteriser's) after start-up.
//
//   build/tests/bench/frame_bench [views|demo|all] [--rounds N] [--frames N] [--callgrind]
//
// "--rounds 0" skips the timed figures (for the instruction counts alone).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "benchmap.h"
#include "child_process.h"
#include "demowriter.h"
#include "i_input.h"
#include "level_support.h"
#include "m_configvars.h"
#include "r_smp.h"
#include "render_support.h"
#include "test_support.h"
#include "xvfb.h"

namespace {

struct Size {
  int width, height;
};
const Size sizes[] = {{320, 200}, {640, 480}, {1920, 1080}};

std::string Label(const Size &s)
{
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

double Median(std::vector<double> v)
{
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// --- Instructions, from a callgrind output file

// The inclusive instructions of the functions whose names start with one of
// the keys ("" for the whole program), from callgrind_annotate.
std::map<std::string, double> Inclusive(const std::string &file, const std::vector<std::string> &keys)
{
  std::map<std::string, double> found;
  RunResult r = RunProgram({"/usr/bin/env", "callgrind_annotate", "--inclusive=yes", "--auto=no",
                            "--threshold=100", file});
  for (const std::string &line : SplitLines(r.out)) {
    // "  1,234,567 (12.34%)  file:function(args) [object]"
    size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos || !isdigit((unsigned char)line[p]))
      continue;
    std::string digits;
    size_t q = p;
    for (; q < line.size() && (isdigit((unsigned char)line[q]) || line[q] == ','); q++)
      if (line[q] != ',')
        digits += line[q];
    const double count = atof(digits.c_str());
    if (line.find("PROGRAM TOTALS") != std::string::npos) {
      found[""] = count;
      continue;
    }
    const size_t colon = line.find(':', q);
    if (colon == std::string::npos)
      continue;
    const std::string name = line.substr(colon + 1);
    for (const std::string &k : keys)
      if (!k.empty() && name.compare(0, k.size(), k) == 0 && !found.count(k))
        found[k] = count;
  }
  return found;
}

bool HaveCallgrind(void)
{
  return HaveProgram("valgrind") && HaveProgram("callgrind_annotate");
}

// --- Views in the window

bool OpenWindow(const Size &s, std::string *why)
{
  RS_SetScreenBlocks(10);
  RS_SetResolution(s.width, s.height);
  RS_LoadData({BenchWadPath()});
  if (!RS_SetVideoMode(RS_MODE_WINDOW, why))
    return false;
  RS_SetResolution(s.width, s.height);
  RS_StartLevel(BW_MAPNUM);
  // An unfocused window makes the frame composer rest after each frame.
  window_focused = vtrue;
  return true;
}

// Frames per second of `frames` whole frames of a view.
double ViewRate(const bw_view_t &v, int frames)
{
  RS_SetView(v.x, v.y, v.angle, v.pitch);
  RS_RenderFrameOver();
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; f++)
    RS_RenderFrameOver();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return s > 0 ? frames / s : 0;
}

// The child under callgrind: the frames of one view, counted alone.
int OneView(int size, int view, int frames)
{
  std::string why;
  if (!OpenWindow(sizes[size], &why)) {
    fprintf(stderr, "%s\n", why.c_str());
    return 3;
  }
  const bw_view_t &v = bw_views[view];
  RS_SetView(v.x, v.y, v.angle, v.pitch);
  RS_RenderFrameOver();
  RS_RenderFrameOver();
  CALLGRIND_TOGGLE_COLLECT;
  for (int f = 0; f < frames; f++)
    RS_RenderFrameOver();
  CALLGRIND_TOGGLE_COLLECT;
  return 0;
}

struct Counts {
  double frame = 0, present = 0, view = 0, bar = 0, process = 0;
};

Counts ViewCounts(const std::string &self, int size, int view, int frames)
{
  const std::string dir = MakeTempDir(), out = dir + "/cg.out";
  RunResult r = RunProgram({"/usr/bin/env", "valgrind", "--tool=callgrind", "--collect-atstart=no",
                            "--callgrind-out-file=" + out, self, "--one-view", std::to_string(size),
                            std::to_string(view), std::to_string(frames)},
                           {"OSTREL_TEST_DISPLAY=" + RS_Display()}, "", 1800);
  Counts c;
  if (r.status != 0) {
    fprintf(stderr, "callgrind of the view failed:\n%s\n", r.out.c_str());
    return c;
  }
  std::map<std::string, double> in =
      Inclusive(out, {"", "D_Display()", "I_FinishUpdate()", "R_RenderPlayerView(", "ST_Drawer("});
  c.frame = in[""] / frames;
  c.present = in["I_FinishUpdate()"] / frames;
  c.view = in["R_RenderPlayerView("] / frames;
  c.bar = in["ST_Drawer("] / frames;
  return c;
}

void PrintCounts(const char *what, const Counts &c)
{
  printf("  %-28s %6.2fM instructions a frame: presenting %6.2fM, view %6.2fM, status bar %6.2fM",
         what, c.frame / 1e6, c.present / 1e6, c.view / 1e6, c.bar / 1e6);
  if (c.process > 0)
    printf(", whole process %6.2fM", c.process / 1e6);
  printf("; presenting and bar %4.1f%% of the frame\n", c.frame > 0 ? 100 * (c.present + c.bar) / c.frame : 0);
}

void Views(const std::string &self, int rounds, int frames, bool callgrind)
{
  if (rounds > 0)
    printf("Benchmark map views, whole frames in a window (median of %d rounds of %d frames):\n", rounds, frames);
  for (int si = 0; si < (int)std::size(sizes) && rounds > 0; si++) {
    const Size &s = sizes[si];
    std::string why;
    if (!OpenWindow(s, &why)) {
      printf("  %s: %s\n", Label(s).c_str(), why.c_str());
      return;
    }
    for (int vi = 0; vi < bw_numviews; vi++) {
      std::vector<double> rate[3];
      // The settings alternate, so that the machine's load falls on all.
      // With the thread, the frames before the timed ones let the front end
      // choose its way; "always" hands every frame over.
      for (int r = 0; r < rounds; r++)
        for (int smp = 0; smp < 3; smp++) {
          RS_SetDrawingThread(smp != 0);
          smp_always_handover = smp == 2;
          if (smp == 1)
            ViewRate(bw_views[vi], 150);
          rate[smp].push_back(ViewRate(bw_views[vi], frames));
          smp_always_handover = vfalse;
        }
      RS_SetDrawingThread(false);
      const double off = Median(rate[0]), on = Median(rate[1]), always = Median(rate[2]);
      printf("  %-10s %-9s smp 0 %8.1f fps   smp 1 %8.1f fps (%.2fx)   always handed over %8.1f fps (%.2fx)\n",
             bw_views[vi].name, Label(s).c_str(), off, on, off > 0 ? on / off : 0, always,
             off > 0 ? always / off : 0);
      fflush(stdout);
    }
  }
  if (!callgrind)
    return;
  const int cg_frames = 5;
  printf("Benchmark map views, instructions per whole frame (callgrind, %d frames, smp 0):\n", cg_frames);
  for (int si = 0; si < (int)std::size(sizes); si++)
    for (int vi = 0; vi < bw_numviews; vi++) {
      const Counts c = ViewCounts(self, si, vi, cg_frames);
      PrintCounts((std::string(bw_views[vi].name) + " " + Label(sizes[si])).c_str(), c);
      fflush(stdout);
    }
}

// --- The timed demo

// The first `rounds` rounds of the benchmark demo's script.
std::string DemoScript(int rounds)
{
  const std::string text = ReadFileText(OSTREL_SOURCE_DIR "/tools/demos/bench.txt");
  std::string out;
  int seen = 0;
  for (const std::string &line : SplitLines(text)) {
    if (line.rfind("# round", 0) == 0 && ++seen > rounds)
      break;
    out += line + "\n";
  }
  return out;
}

std::string WriteDemo(const std::string &dir, const std::string &name, const std::string &script)
{
  std::vector<uint8_t> demo;
  std::string err;
  if (!DW_Build(script, &demo, &err)) {
    fprintf(stderr, "the demo does not build: %s\n", err.c_str());
    return "";
  }
  const std::string path = dir + "/" + name;
  WriteFileText(path, std::string(demo.begin(), demo.end()));
  return path;
}

std::vector<std::string> DemoArgs(const std::string &dir, const Size &s, const std::string &demo)
{
  const std::string cfg = dir + "/" + Label(s) + ".cfg";
  WriteFileText(cfg, "screen_resolution \"" + Label(s) + "\"\nscreenblocks 10\nrender_wipescreen 0\n");
  return {OSTREL_BINARY, "-iwad", SampleWadPath(), "-file", BenchWadPath(), "-config", cfg,
          "-nosound", "-timedemo", demo};
}

// The first window of a title on the display, as soon as it is mapped; ""
// when none comes.
std::string FindWindow(const std::string &display, const std::string &title)
{
  for (int i = 0; i < 500; i++) {
    RunResult r = RunProgram({"/usr/bin/env", "xdotool", "search", "--name", title}, {"DISPLAY=" + display});
    std::vector<std::string> ids = SplitLines(r.out);
    if (!ids.empty() && !ids[0].empty())
      return ids[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

void Focus(const std::string &display, const std::string &window)
{
  if (!window.empty())
    RunProgram({"/usr/bin/env", "xdotool", "windowfocus", "--sync", window}, {"DISPLAY=" + display});
}

// A window of another program to hand the focus to: without a window
// manager a new window counts as focused until it is told otherwise.
std::string OtherWindow(const std::string &display)
{
  static std::string other;
  static ChildProcess helper;
  if (other.empty() && HaveProgram("xlogo")) {
    helper = StartChild({"/usr/bin/env", "xlogo", "-geometry", "40x40+0+0"}, MakeTempDir() + "/xlogo.log",
                        {"DISPLAY=" + display});
    atexit([] { StopChild(helper); });
    other = FindWindow(display, "xlogo");
  }
  return other;
}

// The rate a timed demo prints, or 0. Focused, the engine's window is given
// the focus as soon as it is mapped; else the focus goes from it to another
// window (the engine learns it has lost it).
double TimedRate(const std::string &dir, const std::string &display, const Size &s, const std::string &demo,
                 bool focus)
{
  std::vector<std::string> argv = DemoArgs(dir, s, demo);
  ChildProcess child = StartChild(argv, dir + "/timed.log", {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
  Focus(display, FindWindow(display, "Ostrel v0"));
  if (!focus)
    Focus(display, OtherWindow(display));
  if (!WaitForExit(child, 600000)) {
    StopChild(child);
    return 0;
  }
  const std::string out = ChildOutput(child);
  const size_t at = out.find("Timed ");
  unsigned tics = 0, realtics = 0;
  double fps = 0;
  if (at == std::string::npos ||
      sscanf(out.c_str() + at, "Timed %u gametics in %u realtics = %lf", &tics, &realtics, &fps) != 3)
    return 0;
  return fps;
}

Counts DemoCounts(const std::string &dir, const std::string &display, const Size &s, const std::string &demo,
                  int tics)
{
  const std::string out = dir + "/cg-" + Label(s) + ".out";
  std::vector<std::string> argv = {"/usr/bin/env", "valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
  for (const std::string &a : DemoArgs(dir, s, demo))
    argv.push_back(a);
  RunResult r = RunProgram(argv, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, dir, 3600);
  Counts c;
  if (r.out.find("Timed ") == std::string::npos) {
    fprintf(stderr, "callgrind of the timed demo failed:\n%s\n", r.out.c_str());
    return c;
  }
  std::map<std::string, double> in = Inclusive(
      out, {"", "D_Display()", "I_FinishUpdate()", "R_RenderPlayerView(", "ST_Drawer(", "D_VornMainSetup("});
  c.frame = in["D_Display()"] / tics;
  c.present = in["I_FinishUpdate()"] / tics;
  c.view = in["R_RenderPlayerView("] / tics;
  c.bar = in["ST_Drawer("] / tics;
  c.process = (in[""] - in["D_VornMainSetup("]) / tics;
  return c;
}

void Demo(int rounds, bool callgrind)
{
  const std::string display = StartXvfb(2048, 1280);
  if (display.empty()) {
    printf("Timed demo: no private X server\n");
    return;
  }
  const bool can_focus = HaveProgram("xdotool") && !OtherWindow(display).empty();
  const std::string dir = MakeTempDir();
  const std::string demo = WriteDemo(dir, "bench20.lmp", DemoScript(2));
  if (demo.empty())
    return;
  if (rounds > 0)
    printf("Timed demo, 700 tics of the benchmark demo in a window (median of %d rounds)%s:\n", rounds,
           can_focus ? "" : " (no xdotool or xlogo: the focus is never taken away)");
  for (const Size &s : sizes) {
    if (rounds <= 0)
      break;
    std::vector<double> rate[2];
    for (int r = 0; r < rounds; r++)
      for (int focus = can_focus ? 1 : 0; focus >= 0; focus--)
        rate[focus].push_back(TimedRate(dir, display, s, demo, focus != 0));
    printf("  %-9s focused %8.1f fps   focus taken away %8.1f fps", Label(s).c_str(), Median(rate[1]),
           Median(rate[0]));
    if (can_focus && Median(rate[1]) > 0)
      printf("   (without the focus %.2fx)", Median(rate[0]) / Median(rate[1]));
    printf("\n");
    fflush(stdout);
  }
  if (!callgrind)
    return;
  const int tics = 105;
  const std::string short_demo = WriteDemo(dir, "bench3.lmp",
                                           "complevel 17\nmap 31\nskill 3\ntic 50 0 0 0 x50\n"
                                           "tic 50 0 1280 0 x20\ntic 50 24 0 1 x35\n");
  printf("Timed demo, instructions per frame (callgrind, %d tics):\n", tics);
  for (const Size &s : sizes) {
    const Counts c = DemoCounts(dir, display, s, short_demo, tics);
    PrintCounts(Label(s).c_str(), c);
    fflush(stdout);
  }
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc == 5 && !strcmp(argv[1], "--one-view"))
    return OneView(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));

  std::string what = "all";
  int rounds = 5, frames = 60;
  bool callgrind = false;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = std::max(0, atoi(argv[++i]));
    else if (!strcmp(argv[i], "--frames") && i + 1 < argc)
      frames = std::max(1, atoi(argv[++i]));
    else if (!strcmp(argv[i], "--callgrind"))
      callgrind = true;
    else if (!strcmp(argv[i], "views") || !strcmp(argv[i], "demo") || !strcmp(argv[i], "all"))
      what = argv[i];
    else {
      fprintf(stderr, "usage: frame_bench [views|demo|all] [--rounds N] [--frames N] [--callgrind]\n");
      return 2;
    }
  }
  if (callgrind && !HaveCallgrind()) {
    printf("(valgrind is not installed: no instruction counts)\n");
    callgrind = false;
  }
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  self[n > 0 ? n : 0] = 0;
  if (what == "views" || what == "all")
    Views(self, rounds, frames, callgrind);
  if (what == "demo" || what == "all")
    Demo(rounds, callgrind);
  return 0;
}
