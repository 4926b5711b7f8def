// The main data file and the resource file list: response files (never
// special files), loose file arguments, the census of the main data file for
// each game mode, the file lists, and the whole road through the engine
// binary.

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "d_files.h"
#include "g_state.h"
#include "m_argv.h"
#include "run_until.h"
#include "special_files.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "z_zone.h"

namespace {

using Args = std::vector<std::string>;

// Fixture shared by the FilesTest cases and, through an alias, the FilesDeathTest ones. The
// functions under test work on process-wide globals (the resource file list, the patch list, the
// game mode, mission and language), so each test starts with them reset and with a new temporary
// directory of its own.
struct FilesTest : ::testing::Test {
  std::string dir;

  void SetUp() override
  {
    // Both lists are emptied before and after each test. A file left queued by an earlier test
    // would shift the indices and sizes that later tests check, such as resource_files[0] or
    // deh_files.size().
    W_ReleaseAllWads();
    D_ClearDEHFiles();
    dir = MakeTempDir();
    // Known starting values for what identification writes, so that a changed value shows that the
    // code under test set it.
    gamemode = indetermined;
    gamemission = vorn;
    language = english;
    qrxedition = 0;
    hashasklevels = vfalse;
  }
  void TearDown() override
  {
    W_ReleaseAllWads();
    D_ClearDEHFiles();
  }

  std::string Path(const std::string &name) { return dir + "/" + name; }

  // The queued names in list order, which lets a test compare the whole list, order included, in
  // one assertion.
  std::vector<std::string> ResourceNames(void)
  {
    std::vector<std::string> out;
    for (const wadfile_info_t *w : resource_files)
      out.push_back(w->name);
    return out;
  }
};

using FilesDeathTest = FilesTest;

// Returns where the match starts, so a caller can pass it as the next call's start and check that
// log lines come in order. A miss records a failure without ending the test and returns the old
// start, so the searches after it still mean something.
size_t Find(const std::string &out, const std::string &what, size_t from = 0)
{
  size_t at = out.find(what, from);
  EXPECT_NE(std::string::npos, at) << "missing: " << what << "\nin:\n" << out;
  return at == std::string::npos ? from : at;
}

}  // namespace

TEST_F(FilesTest, ResponseFiles)
{
  WriteFileText(Path("warp.rsp"), "-warp 2\n");
  // The first argument stands for the program name. CommandLine() gives back only what follows it,
  // so the expected lists leave it out.
  SetCommandLine({"ostrel", "-skill", "3", "@" + Path("warp")});  // ".rsp" is added
  FindResponseFile();
  // What came before the file keeps its place (it was once dropped).
  EXPECT_EQ((Args{"-skill", "3", "-warp", "2"}), CommandLine());

  // Blanks, tabs and newlines separate arguments, and runs of them make no empty ones. Quotes keep
  // blanks inside an argument and are dropped themselves, even when they open in the middle of a
  // word: -x"y z" becomes the single argument -xy z.
  WriteFileText(Path("q.rsp"), "  -iwad \"my file.wad\"\t-x\"y z\"\n\n");
  SetCommandLine({"ostrel", "@" + Path("q.rsp"), "-nodraw"});
  FindResponseFile();
  EXPECT_EQ((Args{"-iwad", "my file.wad", "-xy z", "-nodraw"}), CommandLine());

  // An empty file is no error. Its own argument disappears, its neighbours close up, and a notice
  // goes to standard output.
  WriteFileText(Path("empty.rsp"), "");
  SetCommandLine({"ostrel", "-a", "@" + Path("empty.rsp"), "-b"});
  testing::internal::CaptureStdout();
  FindResponseFile();
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Response file empty!"));
  EXPECT_EQ((Args{"-a", "-b"}), CommandLine());

  // Nested files expand one at a time until none is left.
  WriteFileText(Path("outer.rsp"), "@" + Path("warp.rsp") + " -fast");
  // FindResponseFile is handed over as the step to repeat. The first expansion gives @warp.rsp
  // -fast, the second -warp 2 -fast.
  SetCommandLine({"ostrel", "@" + Path("outer.rsp")});
  M_ExpandResponseFiles(FindResponseFile);
  EXPECT_EQ((Args{"-warp", "2", "-fast"}), CommandLine());
  // The same nesting with arguments on both sides: the expansion lands where the @ argument stood,
  // and neither -iwad x.wad nor -nodraw moves.
  SetCommandLine({"ostrel", "-iwad", "x.wad", "@" + Path("outer.rsp"), "-nodraw"});
  M_ExpandResponseFiles(FindResponseFile);
  EXPECT_EQ((Args{"-iwad", "x.wad", "-warp", "2", "-fast", "-nodraw"}), CommandLine());
}

// Each refusal ends the process, so it runs in a child of the test. The command line set there
// does not reach the parent, and standard output is sent to standard error because that is the
// stream a death test matches.
TEST_F(FilesDeathTest, BadResponseFiles)
{
  WriteFileText(Path("open.rsp"), "-iwad \"never closed\n");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SetCommandLine({"ostrel", "@" + Path("open.rsp")});
        FindResponseFile();
      },
      testing::ExitedWithCode(255), "Runaway quoted string in response file");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SetCommandLine({"ostrel", "@" + Path("absent.rsp")});
        FindResponseFile();
      },
      testing::ExitedWithCode(255), "No such response file: .*absent.rsp");

  // A file naming itself 2000 times: stopped at the first expansion that
  // passes the bound on arguments, not after 64 expansions of ever longer
  // lines (minutes, and each line logged every time).
  std::string self;
  // Every line yields two arguments, so the first expansion gives 4000, still under 4096. The
  // second replaces one of them by another 4000, about 7999 in all, and must be refused.
  for (int i = 0; i < 2000; i++)
    self += "@" + Path("self.rsp") + " -x\n";
  WriteFileText(Path("self.rsp"), self);
  // EXPECT_EXIT waits for its child, so the time taken around it covers the whole expansion.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SetCommandLine({"ostrel", "@" + Path("self.rsp")});
        M_ExpandResponseFiles(FindResponseFile);
      },
      testing::ExitedWithCode(255), "FindResponseFile: response files expand to more than 4096 arguments");
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
  // And a few words of a megabyte each.
  WriteFileText(Path("big.rsp"), std::string(600000, 'a') + " " + std::string(600000, 'b'));
  // Two words of 600000 characters make 1200000 bytes, over the bound of 1048576, while the
  // argument count stays tiny. This reaches the byte bound in a single expansion.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SetCommandLine({"ostrel", "@" + Path("big.rsp")});
        FindResponseFile();
      },
      testing::ExitedWithCode(255), "or 1048576 bytes");

  // A FIFO, an endless device, a folder or a file too long is refused at
  // once, with its reason, neither waited on nor read to the end.
  const uint64_t limit = MAX_RESPONSE_FILE_BYTES;
  for (int k = 0; k < SPECIAL_KINDS; k++) {
    SpecialFile f = SpecialFileKind((special_file_e)k, limit);
    SCOPED_TRACE(f.name);
    std::string path = Path("special" + std::to_string(k) + ".rsp");
    ASSERT_TRUE(MakeSpecialFile(f.kind, path, limit));
    // The alarm is for a read that blocks, as opening a FIFO without a writer does. The child then
    // dies from the signal instead of exiting with 255, so the test fails within seconds and does
    // not hang.
    EXPECT_EXIT(
        {
          alarm(5);
          StdoutToStderr();
          SetCommandLine({"ostrel", "@" + path});
          FindResponseFile();
        },
        testing::ExitedWithCode(255), "FindResponseFile: " + path + ": " + f.reason);
  }
}

TEST_F(FilesTest, LooseFilesBecomeOptions)
{
  // Only names before the first option are loose. They are sorted by extension, whatever its case:
  // .lmp goes to -playdemo, .deh and .qpx to -deh, .wad and names without an extension to -file.
  // If the option is already there, the loose names go in front of its own, so a.wad comes before
  // d.wad, and the options that were not involved follow at the end.
  const struct {
    Args in, want;
  } cases[] = {
      {{"a.wad", "b.LMP", "c.qpx", "-file", "d.wad", "-skill", "2"},
       {"-file", "a.wad", "d.wad", "-deh", "c.qpx", "-playdemo", "b.LMP", "-skill", "2"}},
      {{"readme", "x.DEH", "-deh", "y.deh"}, {"-file", "readme", "-deh", "x.DEH", "y.deh"}},
      {{"-skill", "3", "late.wad"}, {"-skill", "3", "late.wad"}},  // after an option: not loose
      {{"-file", "x.wad"}, {"-file", "x.wad"}},
  };
  for (const auto &c : cases) {
    Args argv = {"ostrel"};
    argv.insert(argv.end(), c.in.begin(), c.in.end());
    SetCommandLine(argv);
    DoLooseFiles();
    EXPECT_EQ(c.want, CommandLine()) << c.in[0];
  }
}

TEST_F(FilesTest, CensusIdentifiesModeAndMission)
{
  // The lumps decide the mode and the file name the mission: ret.wad and QUOP.WAD have the same
  // census but differ in mission, as do the four commercial files. The name is matched without
  // regard to case.
  const struct {
    const char *file, *census;
    GameMode_t mode;
    GameMission_t mission;
    vboolean secret;
  } cases[] = {
      {"sw.wad", "shareware", shareware, vorn, vfalse},
      {"reg.wad", "registered", registered, vorn, vfalse},
      {"ret.wad", "retail", retail, vorn, vfalse},
      {"QUOP.WAD", "retail", retail, quop, vfalse},
      {"second.wad", "commercial", commercial, vorn2, vtrue},
      {"rux.wad", "commercial", commercial, pack_rux, vtrue},
      {"kastelia.wad", "commercial", commercial, pack_kast, vtrue},
      {"dask.wad", "commercial", commercial, dask, vtrue},
      {"nothing.wad", "none", indetermined, none, vfalse},
  };
  for (const auto &c : cases) {
    // Puts back the mission that the previous case changed, so that no case passes on its
    // predecessor's result.
    gamemission = vorn;
    std::string path = WriteCensusWad(dir, c.file, c.census);
    testing::internal::CaptureStdout();
    AddIWAD(path.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.mode, gamemode) << c.file;
    EXPECT_EQ(c.mission, gamemission) << c.file;
    EXPECT_EQ(c.secret, hashasklevels) << c.file;
    // Position 0 means that the line opens the output, not merely that it occurs. The check below
    // it wants the warning exactly when the mode stays unknown.
    EXPECT_EQ(0u, out.find("IWAD found: " + path + "\n")) << out;
    EXPECT_EQ(c.mode == indetermined, out.find("Unknown Game Version, may not work") != std::string::npos);
  }

  // The f at the end of the name selects French, while the mission is still found as vorn2.
  std::string translated = WriteCensusWad(dir, "vorn2f.wad", "commercial");
  AddIWAD(translated.c_str());
  EXPECT_EQ(vorn2, gamemission);
  EXPECT_EQ(french, language);
}

TEST_F(FilesTest, CensusThresholds)
{
  // Writes the container as it stands and returns the mode that AddIWAD leaves in the global. The
  // container is not cleared, so markers added between two calls pile up: maps30.wad is maps29.wad
  // plus one map.
  auto identify = [&](const std::string &name, ww_wad_t &w) {
    std::string path = WriteWad(Path(name), w);
    AddIWAD(path.c_str());
    return gamemode;
  };
  ww_wad_t w;
  WW_Init(&w, "IWAD");
  for (int m = 1; m <= 29; m++)
    WW_AddMarker(&w, (m < 10 ? "MAP0" : "MAP") + std::to_string(m));
  EXPECT_EQ(indetermined, identify("maps29.wad", w));
  WW_AddMarker(&w, "MAP30");
  EXPECT_EQ(commercial, identify("maps30.wad", w));
  EXPECT_FALSE(hashasklevels);  // no MAP31 and MAP32

  // Twenty maps and MAP31 are too few for the commercial mode on their own, as 29 were above. The
  // same maps are enough once DASKTITL is present.
  WW_Init(&w, "IWAD");
  for (int m = 1; m <= 20; m++)
    WW_AddMarker(&w, (m < 10 ? "MAP0" : "MAP") + std::to_string(m));
  WW_AddMarker(&w, "MAP31");
  WW_AddMarker(&w, "E1M1X");   // not a map name: something follows
  EXPECT_EQ(indetermined, identify("maps20.wad", w));
  WW_AddText(&w, "DASKTITL", "x");
  EXPECT_EQ(commercial, identify("maps20dask.wad", w));
  EXPECT_FALSE(hashasklevels);  // one secret level only

  // Eight maps of a fourth episode do not turn a registered file into a retail one.
  WW_Init(&w, "IWAD");
  AddCensusMaps(&w, "registered");
  for (int m = 1; m <= 8; m++)
    WW_AddMarker(&w, "E4M" + std::to_string(m));
  EXPECT_EQ(registered, identify("e4short.wad", w));

  // A "PWAD" header passes with two marker lumps, or with the re-release's lump.
  WW_Init(&w, "PWAD");
  AddCensusMaps(&w, "shareware");
  WW_AddMarker(&w, "POSSH0M0");
  WW_AddMarker(&w, "W94_1ABC");
  EXPECT_EQ(shareware, identify("tagged.wad", w));
  EXPECT_EQ(0, qrxedition);
  // Starts again from an empty container, so the two marker lumps are gone and DMENUPIC alone lets
  // the PWAD header pass. It also sets qrxedition, which the marker lumps left at 0.
  WW_Init(&w, "PWAD");
  AddCensusMaps(&w, "retail");
  WW_AddMarker(&w, "DMENUPIC");
  EXPECT_EQ(retail, identify("rerelease.wad", w));
  EXPECT_EQ(1, qrxedition);

  // Too short for a header: unidentified, not refused.
  WriteFileText(Path("tiny.wad"), "IWAD");
  AddIWAD(Path("tiny.wad").c_str());
  EXPECT_EQ(indetermined, gamemode);
  EXPECT_EQ(none, gamemission);
}

TEST_F(FilesDeathTest, CensusRefusals)
{
  ww_wad_t w;
  // One marker lump is not enough: the threshold test passes with two, and this file lacks the
  // second.
  WW_Init(&w, "PWAD");
  AddCensusMaps(&w, "shareware");
  WW_AddMarker(&w, "POSSH0M0");
  std::string one = WriteWad(Path("one.wad"), w);
  // The comma expression makes the redirection and the call one statement for the macro.
  EXPECT_EXIT((StdoutToStderr(), AddIWAD(one.c_str())), testing::ExitedWithCode(255),
              "CheckIWAD: IWAD tag " + one + " not present");

  // Each refusal says why.
  const struct {
    // Each kind damages the header's count or directory offset in one way. The huge count matters
    // because 268435456 entries of 16 bytes are exactly 2^32 bytes, a product that wraps to 0 in
    // 32 bits and would then seem to fit. The nine entries in the last two messages are the true
    // count of the shareware census file.
    ww_corrupt_e kind;
    const char *why;
  } damaged[] = {{WW_NEGATIVE_COUNT, ": its header counts -1 lumps"},
                 {WW_HUGE_COUNT, ": 268435456 entries at offset [0-9]+ do not lie inside its [0-9]+ bytes"},
                 {WW_DIR_PAST_EOF, ": 9 entries at offset [0-9]+ do not lie inside its [0-9]+ bytes"},
                 {WW_NEGATIVE_DIR, ": 9 entries at offset -16 do not lie inside its [0-9]+ bytes"}};
  for (const auto &d : damaged) {
    WW_Init(&w, "IWAD");
    AddCensusMaps(&w, "shareware");
    w.corrupt = d.kind;
    std::string bad = WriteWad(Path("bad" + std::to_string(d.kind) + ".wad"), w);
    EXPECT_EXIT((StdoutToStderr(), AddIWAD(bad.c_str())), testing::ExitedWithCode(255),
                "CheckIWAD: failed to read directory " + bad + d.why);
  }
  EXPECT_EXIT((StdoutToStderr(), AddIWAD(Path("absent.wad").c_str())), testing::ExitedWithCode(255),
              "CheckIWAD: IWAD .*absent.wad not readable");
}

TEST_F(FilesTest, IdentifyVersionQueuesTheMainDataFile)
{
  std::string iwad = WriteCensusWad(dir, "census.wad", "registered");
  std::string saves = MakeTempDir();
  // Set during both runs to show which one wins: the first run's -save folder exists and is used,
  // the second's does not and gives way to this value.
  setenv("VORNSAVEDIR", "/nowhere/saves", 1);
  // The main data file is named without its extension. The search logs the name as given, while
  // D_GetIWADPath() returns the one found, with .wad.
  SetCommandLine({"ostrel", "-save", saves + "/", "-iwad", dir + "/census"});
  testing::internal::CaptureStdout();
  IdentifyVersion();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(saves, basesavegame);  // trailing slash removed
  EXPECT_EQ(iwad, D_GetIWADPath());
  EXPECT_STREQ("census.wad", D_GetIWAD());
  EXPECT_EQ(registered, gamemode);
  ASSERT_EQ(1u, resource_files.size());
  EXPECT_EQ(source_iwad, resource_files[0]->src);
  Find(out, "FindIWADFile: Searching for IWAD " + dir + "/census\n");

  // Empties the list so that the second run starts without the first run's main data file.
  W_ReleaseAllWads();
  SetCommandLine({"ostrel", "-save", "/nowhere/at/all", "-iwad", iwad});
  testing::internal::CaptureStdout();
  IdentifyVersion();
  out = testing::internal::GetCapturedStdout();
  EXPECT_STREQ("/nowhere/saves", basesavegame);
  Find(out, "Error: -save path does not exist, using /nowhere/saves\n");
  // The environment belongs to the whole process, so tests after this one, and programs they
  // start, would inherit the variable.
  unsetenv("VORNSAVEDIR");
}

TEST_F(FilesDeathTest, NoMainDataFile)
{
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SetCommandLine({"ostrel", "-iwad", Path("nosuch")});
        IdentifyVersion();
      },
      testing::ExitedWithCode(255), "IdentifyVersion: IWAD not found");
  // The message gives both the name last tried, with .wad added, and the name as it was passed in.
  EXPECT_EXIT((StdoutToStderr(), D_AddFile(Path("gone").c_str(), source_pwad)), testing::ExitedWithCode(255),
              " .*gone.wad missing \\(original path: .*gone\\)");
}

// Queuing levels.wad also queues levels.gwa beside it, directly after it and with the same source.
// Repeats are found by comparing names as text, so /./other.wad and /other.wad count as two files.
TEST_F(FilesTest, AddFileQueuesCompanionsAndSkipsRepeats)
{
  ww_wad_t w;
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "MAP01", "");
  std::string levels = WriteWad(Path("levels.wad"), w);
  std::string gwa = WriteWad(Path("levels.gwa"), w);
  std::string other = WriteWad(Path("other.wad"), w);

  testing::internal::CaptureStdout();
  D_AddFile(Path("levels").c_str(), source_pwad);          // ".wad" added
  D_AddFile(levels.c_str(), source_pwad);                   // the same name: skipped
  D_AddFile((dir + "/./other.wad").c_str(), source_pwad);
  D_AddFile(other.c_str(), source_pwad);                    // another spelling: queued again
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ((std::vector<std::string>{levels, gwa, dir + "/./other.wad", other}), ResourceNames());
  EXPECT_EQ(source_pwad, resource_files[1]->src);
  Find(out, "D_AddFile: Skipping " + levels + " (already added).\n");

  // An add-on of the re-release's pack names its mission.
  std::string vulme = WriteWad(Path("vulme.wad"), w);
  // Set by hand because no main data file is queued here: the pack's add-on is tried with the
  // re-release flag on and the mission at vorn2.
  qrxedition = 1;
  gamemission = vorn2;
  D_AddFile(vulme.c_str(), source_pwad);
  EXPECT_EQ(pack_vulme, gamemission);

  W_Init();
  // Five files are queued by now, the last being vulme.wad, and each holds one lump. The file
  // queued under two spellings is loaded twice.
  EXPECT_EQ(5, numlumps);
}

// A valid add-on named without an extension: taken as named (it once
// stopped with "addon.wad missing" while a missing add-on is skipped).
TEST_F(FilesTest, AFileThatExistsAsNamedIsTakenAsNamed)
{
  ww_wad_t w;
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "MAP01", "");
  std::string addon = WriteWad(Path("addon"), w);
  // With both and both.wad present, the exact name wins and the extension is not added. Naming
  // both.wad afterwards is therefore no repeat and queues a third file.
  std::string both = WriteWad(Path("both"), w);
  WriteWad(Path("both.wad"), w);
  D_AddFile(addon.c_str(), source_pwad);
  D_AddFile(both.c_str(), source_pwad);
  D_AddFile(Path("both.wad").c_str(), source_pwad);
  EXPECT_EQ((std::vector<std::string>{addon, both, both + ".wad"}), ResourceNames());
}

TEST_F(FilesTest, PatchList)
{
  WriteFileText(Path("fix.deh"), "Patch File\n");
  // The report name is read from the command line when a patch is queued. The lump queued further
  // down, after the option is gone, gets a null outfilename.
  SetCommandLine({"ostrel", "-qpxout", Path("report.txt")});
  testing::internal::CaptureStdout();
  D_AddDEH(Path("fix.deh").c_str(), 0);
  D_AddDEH(Path("fix.deh").c_str(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(1u, deh_files.size());
  EXPECT_EQ(Path("fix.deh"), deh_files[0]->filename);
  EXPECT_EQ(Path("report.txt"), deh_files[0]->outfilename);
  EXPECT_EQ(0, deh_files[0]->lumpnum);
  Find(out, "D_AddDEH: Adding " + Path("fix.deh") + ".\n queued, not applied: patches are not applied at start-up\n");
  Find(out, "D_AddDEH: Skipping " + Path("fix.deh") + " (already added).\n");

  // A patch lump may be the first lump of all.
  ww_wad_t w;
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "DEHACKED", "Patch File\n");
  // The only file queued, so DEHACKED becomes lump 0. W_Init has to run before the lump is added,
  // since lump numbers are checked against numlumps.
  D_AddFile(WriteWad(Path("p.wad"), w).c_str(), source_pwad);
  W_Init();
  SetCommandLine({"ostrel"});
  // A null name means that the patch is a lump, and the entry then takes the lump's name. The
  // number alone could not tell the two apart, because the entry for fix.deh also has lumpnum 0.
  D_AddDEH(NULL, 0);
  ASSERT_EQ(2u, deh_files.size());
  EXPECT_STREQ("DEHACKED", deh_files[1]->filename);
  EXPECT_EQ(nullptr, deh_files[1]->outfilename);
}

TEST_F(FilesDeathTest, PatchListRefusals)
{
  EXPECT_EXIT((StdoutToStderr(), D_AddDEH(NULL, -1)), testing::ExitedWithCode(255),
              "D_AddDEH: No filename or lumpnum given");
  // Nothing is loaded, so numlumps is 0 and lump 0 is already past the end. A number of -1 instead
  // counts as no lump given.
  EXPECT_EXIT((StdoutToStderr(), D_AddDEH(NULL, numlumps)), testing::ExitedWithCode(255),
              "D_AddDEH: lumpnum out of range \\(0/0\\)");
  EXPECT_EXIT((StdoutToStderr(), D_AddDEH(Path("none.deh").c_str(), 0)), testing::ExitedWithCode(255),
              "D_AddDEH: Couldn't find .*none.deh");
}

TEST(NormalizeSlashes, OneTrailingSeparatorAndBackslashes)
{
  // Backslashes become slashes and a single trailing one is cut, so a// keeps its first slash. An
  // empty string stays empty.
  const struct {
    const char *in, *want;
  } cases[] = {{"a\\b\\", "a/b"}, {"x/", "x"}, {"a//", "a/"}, {"c:\\games", "c:/games"}, {"", ""}};
  for (const auto &c : cases) {
    // The function edits its argument in place, hence the writable copy. The cut does not change
    // the std::string's own length, which is why the comparison goes through c_str().
    std::string s = c.in;
    NormalizeSlashes(s.data());
    EXPECT_STREQ(c.want, s.c_str()) << c.in;
  }
}

// The whole road through the engine: loose files sorted into options, the
// census, the list, the directory and the tables, as the start-up logs them.
// The main loop never ends, so each run is interrupted once start-up is done.
static const char kStartedUp[] = "X_Init: Init script engine.\n";

// Runs the real program and reads its log, so the parts tested singly above are checked together.
// Nothing is drawn or played, and the program is stopped once the last start-up line appears.
TEST(FilesBinary, StartUpLogsTheFilesInLoadOrder)
{
  std::string dir = MakeTempDir();
  for (const char *mode : {"shareware", "registered", "retail", "commercial"}) {
    std::string iwad = WriteCensusWad(dir, std::string(mode) + ".wad", mode);
    RunResult r = RunProgramUntil({OSTREL_BINARY, "-iwad", iwad, "-nodraw", "-nosound"}, kStartedUp);
    EXPECT_NE(std::string::npos, r.out.find(kStartedUp)) << r.out;
    // Each search starts at the previous match, which makes this a check of order: the main data
    // file is identified, then added, then followed by the engine's own file.
    size_t at = Find(r.out, "IWAD found: " + iwad + "\n");
    at = Find(r.out, "W_Init: Init WADfiles.\n", at);
    at = Find(r.out, " adding " + iwad + "\n", at);
    at = Find(r.out, " adding " OSTREL_BUILD_DIR "/ostrel.wad\n", at);
    // File 0 of 2: with no add-ons the list holds just the main data file and the engine's own.
    at = Find(r.out, "Mapping " + iwad + " (0/2)\nW_InitCache: Mapped " + iwad + ".\n", at);
    Find(r.out, "R_Init: Init VORN refresh daemon - \nR_LoadTrigTables: Endianness...ok.\nR_InitData: Textures Flats ", at);
    EXPECT_EQ(std::string::npos, r.out.find("Unknown Game Version")) << mode;
  }

  ww_wad_t w;
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "DEHACKED", "Patch File\n");
  std::string addon = WriteWad(dir + "/addon.wad", w);
  std::string extra = WriteWad(dir + "/extra.wad", w);
  WriteFileText(dir + "/run.lmp", "demo");
  // The response file holds the loose names (one without its extension); what
  // follows it on the command line stays.
  WriteFileText(dir + "/args.rsp", dir + "/addon " + dir + "/run.lmp -file " + extra + " -nodraw");
  // Uses the commercial file that the loop above left in the same directory, and names the
  // response file without .rsp. The loose names end up before any option, which DoLooseFiles needs
  // in order to sort them.
  RunResult r = RunProgramUntil(
      {OSTREL_BINARY, "@" + dir + "/args", "-iwad", dir + "/commercial.wad", "-nosound"}, kStartedUp);
  EXPECT_NE(std::string::npos, r.out.find(kStartedUp)) << r.out;
  size_t at = Find(r.out, "Playing demo " + dir + "/run.lmp\n");
  // The order is main data file, engine file, loose add-on, -file add-on, demo. The demo is
  // therefore index 4 of 5 in the mapping line below.
  at = Find(r.out, " adding " + dir + "/commercial.wad\n", at);
  at = Find(r.out, " adding " OSTREL_BUILD_DIR "/ostrel.wad\n", at);
  at = Find(r.out, " adding " + addon + "\n", at);
  at = Find(r.out, " adding " + extra + "\n", at);
  at = Find(r.out, " adding " + dir + "/run.lmp\n", at);
  at = Find(r.out, "Mapping " + dir + "/run.lmp (4/5)\n", at);
  Find(r.out, "Endianness...ok.", at);
}
