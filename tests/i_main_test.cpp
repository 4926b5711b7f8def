// The engine as a user runs it, on every damaged variant of the sample main
// data file that the project's generator makes (tools/wadvariants.h): with
// "-nodraw", and again drawing its frames (SDL's dummy video driver). Each
// run must end in a clear fatal error or play the first map until it is
// asked to stop; none may crash, hang or take a fault signal. A few
// variants also check the message that tells the user what is wrong.

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "level_support.h"
#include "run_until.h"
#include "test_support.h"
#include "wadvariants.h"
#include "wadwriter.h"

namespace {

struct VariantRun {
  std::string variant;
  bool drawn;
};

// What a few variants must say, as a pattern searched in the whole output.
const char *Expected(const std::string &variant)
{
  static const struct {
    const char *variant, *pattern;
  } texts[] = {
      {"cut-12", "\nCheckIWAD: failed to read directory [^\n]*: [0-9]+ entries at offset [0-9]+ do not lie "
                 "inside its 12 bytes\n"},
      {"dir-negative-count", "\nCheckIWAD: failed to read directory [^\n]*: its header counts -1 lumps\n"},
      {"texture1-height-40000", "R_InitTextures: texture [^ ]+ is [0-9]+x40000; taken as at most 32767x32767"},
      {"texture1-height-32768", "R_InitTextures: texture [^ ]+ is [0-9]+x32768; taken as at most 32767x32767"},
      {"texture1-width-ffff", "R_InitTextures: texture [^ ]+ is 65535x[0-9]+; taken as at most 32767x32767"},
      {"texture1-size-32767", "R_InitTextures: texture [^ ]+ \\(32767x32767\\) is too big to draw; taken as missing"},
      // A fatal message after the progress text of the start-up starts a line.
      {"texture1-cut", "Textures \nR_InitTextures: Bad texture directory\n"},
      {"no-f-end", "W_CoalesceMarkedResource: [^\n]* has F_START but no F_END; the block ends with the file\n"},
      // The file's own stand-in flat is gone too: the engine's resource file's
      // stands in, and the map plays.
      {"map-sectors-flat-missing", "R_FlatNumForName: NOSUCHFL not found\n"},
  };
  for (const auto &t : texts)
    if (variant == t.variant)
      return t.pattern;
  return nullptr;
}

void PrintTo(const VariantRun &r, std::ostream *os)
{
  *os << r.variant << (r.drawn ? ", drawn" : ", -nodraw");
}

class Sweep : public ::testing::TestWithParam<VariantRun> {};

TEST_P(Sweep, EndsInAnErrorOrInPlay)
{
  const VariantRun &run = GetParam();
  ww_wad_t base;
  std::string err;
  ASSERT_TRUE(WW_ReadFile(SampleWadPath(), &base, &err)) << err;
  std::vector<uint8_t> image;
  ASSERT_TRUE(WV_MakeVariant(base, run.variant, "MAP01", &image, &err)) << err;
  std::string dir = MakeTempDir(), wad = dir + "/" + run.variant + ".wad";
  WriteFileText(wad, std::string(image.begin(), image.end()));
  // Translucency off: the table's cache file beside the program is shared by
  // every run, and a variant must not keep rewriting it.
  WriteFileText(dir + "/x.cfg", "translucency 0\n");

  std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", wad, "-warp", "1", "-nosound", "-config",
                                   dir + "/x.cfg"};
  if (!run.drawn)
    argv.push_back("-nodraw");
  // Once the map is loaded, some twenty tics (and frames) run before the stop.
  SignalledRun r = RunProgramSignalled(argv, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                                       "P_GetNodesVersion", 600, SIGTERM);
  const std::string &out = r.result.out;
  EXPECT_EQ(r.result.status, 255) << out;
  if (r.signalled) {
    EXPECT_LT(r.end_s, 2.0) << "hung after the stop\n" << out;
    EXPECT_NE(out.find("Exiting on signal 15\n"), std::string::npos) << out;
  } else {
    EXPECT_EQ(out.find("Exiting on signal"), std::string::npos) << "a fault\n" << out;
    EXPECT_NE(out.find_last_not_of("\n"), std::string::npos) << "no message";
  }
  if (const char *pattern = Expected(run.variant)) {
    EXPECT_TRUE(std::regex_search(out, std::regex(pattern))) << pattern << "\n" << out;
  }
}

std::vector<VariantRun> AllRuns(void)
{
  std::vector<VariantRun> runs;
  for (const std::string &v : WV_VariantNames())
    for (bool drawn : {false, true})
      runs.push_back({v, drawn});
  return runs;
}

std::string RunName(const testing::TestParamInfo<VariantRun> &info)
{
  std::string name = info.param.variant + (info.param.drawn ? "_drawn" : "_nodraw");
  for (char &c : name)
    if (!isalnum((unsigned char)c))
      c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(DamagedData, Sweep, ::testing::ValuesIn(AllRuns()), RunName);

}  // namespace
