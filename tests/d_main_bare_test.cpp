// The engine as users run it on main data files as they have them: the
// sample's bare twins, which lack what such files lack (tools/mksample.cpp),
// over the engine's own resource file. Every run is the engine itself, drawn
// (SDL's dummy video driver, or an X server for the OpenGL mode) and with
// sound (SDL's disk audio driver): the start-up and the title loop with its
// music, a level start on every map whose track the second game's files name
// otherwise, a demo, the OpenGL mode's first frame. Left without what the
// resource file supplies, the same start-up stops at the first lump missing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "level_support.h"
#include "render_support.h"
#include "run_until.h"
#include "screen_support.h"
#include "test_support.h"
#include "wad_fixtures.h"

namespace {

const char kStartedUp[] = "X_Init: Init script engine.\n";

struct EngineRun {
  RunResult result;
  std::string dir;
  double rms;  // of what the disk audio driver wrote

  bool Has(const std::string &text) const { return result.out.find(text) != std::string::npos; }
  size_t Count(const std::string &text) const
  {
    size_t n = 0;
    for (size_t at = result.out.find(text); at != std::string::npos; at = result.out.find(text, at + 1))
      n++;
    return n;
  }
};

// The engine on a main data file with `args`, until its output shows
// `marker` and `linger_ms` more have passed (or, with no marker, to its
// end). Translucency is off: the table's cache file beside the program is
// shared by every run.
EngineRun RunEngine(const std::string &iwad, const std::vector<std::string> &args, const std::string &marker,
              int linger_ms, const std::string &binary = OSTREL_BINARY, bool gl = false)
{
  EngineRun run;
  run.dir = MakeTempDir();
  WriteFileText(run.dir + "/x.cfg", "translucency 0\n");
  std::vector<std::string> argv = {binary, "-iwad", iwad, "-config", run.dir + "/x.cfg"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + run.dir + "/out.raw",
                                  "HOME=" + run.dir, "TMPDIR=" + run.dir};
  if (gl) {
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("DISPLAY=" + RS_Display());
  } else {
    env.push_back("SDL_VIDEODRIVER=dummy");
  }
  run.result = marker.empty() ? RunProgram(argv, env, run.dir, 120)
                              : RunProgramUntil(argv, marker, env, run.dir, 120, linger_ms);
  run.rms = SS_FileRms(run.dir + "/out.raw");
  return run;
}

// The same until the run leaves the picture `shot` (an "-autoshot" file in
// its folder): a loaded machine may need longer for the first one.
EngineRun RunUntilShot(const std::vector<std::string> &args, const std::string &marker, const std::string &shot,
                       bool gl = false)
{
  EngineRun r;
  for (int linger = 2500; linger <= 12000; linger *= 2) {
    r = RunEngine(BareSampleWadPath(), args, marker, linger, OSTREL_BINARY, gl);
    if (access((r.dir + "/" + shot).c_str(), R_OK) == 0)
      break;
  }
  return r;
}

// Nothing stopped the engine: it ran until it was interrupted.
void ExpectPlayedOn(const EngineRun &r)
{
  EXPECT_FALSE(r.Has("W_GetNumForName:")) << r.result.out;
  EXPECT_TRUE(r.Has("Exiting on signal 2")) << r.result.out;
}

std::string Tail(const std::string &out)
{
  return out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
}

// The options of each run below (the second game's kind unless said).
std::vector<std::string> LevelArgs(int map)
{
  return {"-warp", std::to_string(map), "-skill", "3"};
}
const std::vector<std::string> kDemoArgs = {"-timedemo", "demo1"};
const std::vector<std::string> kGLArgs = {"-vidmode", "gl", "-width", "640", "-height", "480", "-warp", "1",
                                          "-autoshot", "35", "gl.png"};

TEST(BareMainData, TheSecondGamesFileStartsAndShowsItsTitleWithoutItsTitleMusic)
{
  const std::string shot = "title.png";
  EngineRun r = RunUntilShot({"-autoshot", "35", shot}, kStartedUp, shot);
  ExpectPlayedOn(r);
  EXPECT_EQ(r.Count("S_ChangeMusic: no music lump d_vn2ttl; playing no music\n"), 1u) << Tail(r.result.out);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(RS_ReadPNG(r.dir + "/" + shot, &w, &h, &pixels)) << Tail(r.result.out);
  std::sort(pixels.begin(), pixels.end());
  EXPECT_GT(std::unique(pixels.begin(), pixels.end()) - pixels.begin(), 16) << "the title page is drawn";
}

TEST(BareMainData, TheEpisodeFileStartsWithItsTitleMusic)
{
  EngineRun r = RunEngine(BareSampleWadPath(true), {}, kStartedUp, 2500);
  ExpectPlayedOn(r);
  EXPECT_FALSE(r.Has("no music lump")) << Tail(r.result.out);
  EXPECT_GT(r.rms, 100) << "music, not silence";
}

// A level start on each map whose track the second game's files carry under
// another name: no music, one warning, and the level plays. Its first map's
// track is there and plays.
struct LevelMusic {
  int map;
  const char *track;  // the missing track's lump, or null when it is there
};

class BareLevelMusic : public ::testing::TestWithParam<LevelMusic> {};

TEST_P(BareLevelMusic, StartsTheLevel)
{
  const LevelMusic &c = GetParam();
  EngineRun r = RunEngine(BareSampleWadPath(), LevelArgs(c.map), "P_GetNodesVersion", 1500);
  ExpectPlayedOn(r);
  if (c.track) {
    EXPECT_EQ(r.Count(std::string("S_ChangeMusic: no music lump ") + c.track + "; playing no music\n"), 1u)
        << Tail(r.result.out);
  } else {
    EXPECT_FALSE(r.Has("no music lump")) << Tail(r.result.out);
    EXPECT_GT(r.rms, 100) << "music, not silence";
  }
}

const LevelMusic kLevelMusic[] = {
  {1, nullptr},        {5, "d_vorn"},    {7, "d_tibal"},   {8, "d_vmqblu"},  {13, "d_vorn2"},
  {14, "d_vmqbl2"},    {18, "d_kelmor"}, {19, "d_tibal2"}, {22, "d_vmqbl3"}, {25, "d_pelurn"},
  {27, "d_kelmo2"},    {29, "d_tibal3"},
};

INSTANTIATE_TEST_SUITE_P(Maps, BareLevelMusic, ::testing::ValuesIn(kLevelMusic),
                         [](const ::testing::TestParamInfo<LevelMusic> &info) {
                           return "MAP" + std::to_string(info.param.map);
                         });

// A title demo of the file, timed and drawn, with its effects and music.
TEST(BareMainData, ADemoPlaysDrawnWithSound)
{
  EngineRun r = RunEngine(BareSampleWadPath(), kDemoArgs, "", 0);
  EXPECT_EQ(r.result.status, 0) << Tail(r.result.out);
  EXPECT_TRUE(r.Has("Timed ")) << Tail(r.result.out);
  EXPECT_GT(r.rms, 100) << "sound, not silence";
}

TEST(BareMainData, TheOpenGLModeDrawsItsFirstFrame)
{
  if (RS_Display().empty())
    GTEST_SKIP() << "no X server";
  EngineRun r = RunUntilShot(kGLArgs, "P_GetNodesVersion", "gl.png", true);
  ExpectPlayedOn(r);
  ASSERT_TRUE(r.Has("using OpenGL video mode")) << Tail(r.result.out);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(RS_ReadPNG(r.dir + "/gl.png", &w, &h, &pixels)) << Tail(r.result.out);
  EXPECT_EQ(w, 640);
  std::sort(pixels.begin(), pixels.end());
  EXPECT_GT(std::unique(pixels.begin(), pixels.end()) - pixels.begin(), 100) << "the view is drawn";
}

// An add-on whose map names a flat the main data file lacks: the resource
// file's stand-in flat is drawn in its place, and the map plays; without it
// the map cannot be loaded.
TEST(BareMainData, AnAddOnsMissingFlatIsDrawnWithTheStandIn)
{
  const std::string dir = MakeTempDir();
  const std::string addon = WriteMapWad(dir + "/addon.wad", {{"MAP01",
                                                              "defaults wall=STONE1 floorflat=NOSUCHFL ceilflat=CEIL1\n"
                                                              "sector ceil=128\n"
                                                              "  rect 0,0 256,256\n"
                                                              "thing 1 64,64\n"}});
  const std::vector<std::string> args = {"-file", addon, "-warp", "1"};
  EngineRun r = RunEngine(BareSampleWadPath(), args, "P_GetNodesVersion", 1000);
  ExpectPlayedOn(r);

  const std::string binary = dir + "/ostrel";
  std::filesystem::copy_file(OSTREL_BINARY, binary);
  WriteResourceWithout(dir, {"-N0_TEX-"});
  r = RunEngine(BareSampleWadPath(), args, kStartedUp, 0, binary);
  EXPECT_EQ(r.result.status, 255) << Tail(r.result.out);
  EXPECT_TRUE(r.Has("NOSUCHFL not found")) << Tail(r.result.out);
  EXPECT_TRUE(r.Has("-N0_TEX-")) << Tail(r.result.out);
}

// The same runs with a resource file that lacks all it supplies to main data
// files: each stops in the start-up at the first lump it asks for and does
// not find, named. The engine finds its resource file beside itself, so a
// copy of the program runs beside the stripped file.
TEST(BareMainData, WithoutWhatTheResourceFileSuppliesEachRunStopsAtTheFirstLumpMissing)
{
  const std::string dir = MakeTempDir();
  const std::string binary = dir + "/ostrel";
  std::filesystem::copy_file(OSTREL_BINARY, binary);
  WriteResourceWithout(dir, ResourceSuppliedNames());
  struct Case {
    bool episodes;
    std::vector<std::string> args;
    bool gl;
  };
  std::vector<Case> runs = {{false, {}, false}, {true, {}, false}, {false, kDemoArgs, false}};
  for (const LevelMusic &c : kLevelMusic)
    runs.push_back({false, LevelArgs(c.map), false});
  if (!RS_Display().empty())
    runs.push_back({false, kGLArgs, true});
  for (const Case &c : runs) {
    std::string what = c.episodes ? "episode kind" : "second game's kind";
    for (const std::string &a : c.args)
      what += " " + a;
    SCOPED_TRACE(what);
    EngineRun r = RunEngine(BareSampleWadPath(c.episodes), c.args, kStartedUp, 0, binary, c.gl);
    EXPECT_EQ(r.result.status, 255) << Tail(r.result.out);
    EXPECT_TRUE(r.Has(" adding " + dir + "/ostrel.wad\n")) << Tail(r.result.out);
    EXPECT_TRUE(r.Has("W_GetNumForName: SWITCHES not found")) << Tail(r.result.out);
  }
}

}  // namespace
