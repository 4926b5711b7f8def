// The extended demo footer: the footer a recording gets (its lumps, the
// recorded command line, the view pitches), the checks a footer from outside
// must pass, and the engine reading it back: the files it names (by their
// base names only), a user's own "-file", a corrupt footer, the temporary
// WAD, and the "-auto" patterns.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "d_loop.h"
#include "demo_support.h"
#include "demowriter.h"
#include "g_demo.h"
#include "g_demoex.h"
#include "g_game.h"
#include "g_state.h"
#include "hu_lib.h"
#include "hu_stuff.h"
#include "level_support.h"
#include "m_configvars.h"
#include "p_mobj.h"
#include "run_until.h"
#include "sim_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wad_fixtures.h"

namespace {

// Checks the footer of a demo from both sides. The in-process tests build demos and WAD images
// byte by byte and call the footer code directly, reading results back through FooterLumps. The
// FooterBinary tests run the engine as a separate program, with command lines from Engine, and
// judge it by its output, its exit status and the files it leaves in a private temporary folder.
// The in-process tests work on the engine's own globals, so they must put back what they replace.
// WriteAddOn and TempWads serve the tests that run the engine.
struct Lump {
  std::string name, data;
};

// The directory of a footer, in order; empty when it fails the checks.
std::vector<Lump> FooterLumps(const std::vector<uint8_t> &demo)
{
  // Set by G_FindDemoFooter as the offset of the WAD header inside the demo. Every offset in the
  // footer counts from there, not from the start of the file, hence the pointer w below.
  size_t at;
  // The integrity check must come before the directory is walked: the loop below uses the stored
  // count, offsets and sizes without any bounds check of its own.
  if (!G_FindDemoFooter(demo.data(), demo.size(), &at) || !CheckWadBufIntegrity(&demo[at], demo.size() - at))
    return {};
  const uint8_t *w = &demo[at];
  // WAD integers are four bytes, lowest first, read here as signed. They are put together byte by
  // byte because the footer can start at any offset in the demo and so need not be aligned.
  auto le = [](const uint8_t *p) { return (int)(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24); };
  std::vector<Lump> lumps;
  for (int i = 0; i < le(w + 4); i++) {
    // A directory entry is 16 bytes: data offset, data size, then the name in the last 8.
    const uint8_t *e = w + le(w + 8) + 16 * i;
    // A name of exactly 8 characters has no terminating zero, so the length is capped at 8.
    std::string name((const char *)e + 8, strnlen((const char *)e + 8, 8));
    lumps.push_back({name, std::string((const char *)w + le(e), (size_t)le(e + 4))});
  }
  return lumps;
}

std::vector<std::string> Engine(const std::string &dir, std::vector<std::string> args)
{
  // The caller's arguments go last. The config path lies in the test's own folder, so no run picks
  // up a user's settings; a test can write x.cfg there beforehand to supply its own.
  std::vector<std::string> argv = {OSTREL_BINARY, "-nodraw", "-nosound", "-config", dir + "/x.cfg"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<std::string> TempWads(const std::string &tmp)
{
  std::vector<std::string> found;
  DIR *d = opendir(tmp.c_str());
  // A folder that can't be opened gives an empty list, the same answer as a folder without
  // temporary WADs. The callers rely on the fixture having created it.
  for (dirent *e; d && (e = readdir(d));)
    if (!strncmp(e->d_name, "ostrel-demoex-", 14))
      found.push_back(e->d_name);
  if (d)
    closedir(d);
  return found;
}

// An add-on that the log names when it is indexed.
std::string WriteAddOn(const std::string &path)
{
  return WriteMapWad(path, {{"MAP07", kSimRoom}});
}

// ---------------------------------------------------------------------------
// In-process

TEST(DemoFooter, ForeignFootersAreChecked)
{
  // Builds a WAD image of exactly the given size. The count in the header is independent of the
  // entries written, so a header can promise more than the image holds. The entries themselves
  // must fit, as they are stored unchecked. Names are left as the newline fill.
  auto wad = [](int numlumps, int infotableofs, std::vector<std::array<int, 2>> entries, size_t size) {
    std::vector<uint8_t> w(size, '\n');
    memcpy(w.data(), "PWAD", 4);
    auto put = [&](size_t at, int v) {
      for (int i = 0; i < 4; i++)
        w[at + (size_t)i] = (uint8_t)((unsigned)v >> (8 * i));
    };
    put(4, numlumps);
    put(8, infotableofs);
    for (size_t i = 0; i < entries.size(); i++) {
      put((size_t)infotableofs + 16 * i, entries[i][0]);
      put((size_t)infotableofs + 16 * i + 4, entries[i][1]);
    }
    return w;
  };
  // The sound image is 12 bytes of header, 8 of data from 12 to 20, and one 16-byte entry from 20
  // to 36. The bad cases each bend this: a lump of 9 bytes at 12 ends at 21, inside the directory.
  // The size of -4 at 16 ends at 12, so testing the end alone would let it through. With the huge
  // count, 0x7fffffff * 16 wraps in 32 bits to -16, and 20 - 16 = 4 would seem to fit in 36.
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    bool ok;
  } cases[] = {
    {"a lump and its directory", wad(1, 20, {{12, 8}}, 36), true},
    {"too short", wad(0, 12, {}, 12), false},
    {"directory past the end", wad(2, 20, {{12, 8}}, 36), false},
    {"negative count", wad(-1, 20, {}, 36), false},
    {"directory inside the header", wad(0, 4, {}, 36), false},
    {"lump past the data", wad(1, 20, {{12, 9}}, 36), false},
    {"lump at a negative offset", wad(1, 20, {{-4, 2}}, 36), false},
    {"negative size", wad(1, 20, {{16, -4}}, 36), false},
    {"huge count", wad(0x7fffffff, 20, {}, 36), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CheckWadBufIntegrity(c.bytes.data(), c.bytes.size()), c.ok) << c.what;
  // Both copies keep a valid layout, so only the four identification bytes decide the result.
  std::vector<uint8_t> iwad = wad(1, 20, {{12, 8}}, 36), other = iwad;
  memcpy(iwad.data(), "IWAD", 4);
  memcpy(other.data(), "XWAD", 4);
  EXPECT_TRUE(CheckWadBufIntegrity(iwad.data(), iwad.size()));
  EXPECT_FALSE(CheckWadBufIntegrity(other.data(), other.size()));
}

TEST(DemoFooter, TheFooterStartsAfterTheMarker)
{
  // "PWAD" in the tic records is not the footer.
  std::vector<uint8_t> demo;
  std::string err;
  std::string script = "complevel 17\ntic 80 87 65 68\ntic 1 2 3 4\nfooter\nfooter.cmdline -fast\n";
  ASSERT_TRUE(DW_Build(script, &demo, &err)) << err;
  std::string pwad = "PWAD";
  // Overwrites the first tic record, which starts right after the 109 header bytes. Records are 5
  // bytes long here, so the second starts at 114, where the next line writes. A plain search for
  // "PWAD" would stop at 109.
  memcpy(&demo[109], pwad.data(), 4);
  memcpy(&demo[110 + 4], pwad.data(), 4);
  size_t at;
  ASSERT_TRUE(G_FindDemoFooter(demo.data(), demo.size(), &at));
  // 109 bytes of header, two records of 5 and the marker byte put the footer at 120.
  EXPECT_EQ(at, 109u + 10 + 1);
  std::vector<Lump> lumps = FooterLumps(demo);
  ASSERT_EQ(lumps.size(), 3u);
  EXPECT_EQ(lumps[2].name, "CMDLINE");
  EXPECT_EQ(lumps[2].data, "-fast");

  // No marker, no footer; nor one without a whole header after the marker.
  ASSERT_TRUE(DW_Build("complevel 17\ntic 1 2 3 4\nnomarker\nappend 80 87 65 68 0 0 0 0 12 0 0 0\n", &demo, &err));
  EXPECT_FALSE(G_FindDemoFooter(demo.data(), demo.size(), &at));
  // Only 11 bytes follow the marker here, one short of the 12-byte WAD header. The case before has
  // all 12 but no marker.
  ASSERT_TRUE(DW_Build("complevel 17\ntic 1 2 3 4\nappend 80 87 65 68 0 0 0 0 12 0 0\n", &demo, &err));
  EXPECT_FALSE(G_FindDemoFooter(demo.data(), demo.size(), &at));
}

TEST(DemoFooter, ANewFooterGoesIntoACopyOfTheDemo)
{
  std::string dir = MakeTempDir();
  std::string path = WriteDemoScript(dir + "/old.lmp", "complevel 17\ntic 1 2 3 4 x3\nfooter\n"
                                                       "footer.cmdline -fast\n");
  wadtbl_t t;
  W_InitPWADTable(&t);
  // Data added without a name gets no directory entry, which is why only COMMENT is counted below.
  W_AddLump(&t, NULL, "\n", 1);
  W_AddLump(&t, "COMMENT", "hello", 5);
  testing::internal::CaptureStdout();
  // The result goes to a second file, the path with ".out" added, and the input stays as it was.
  G_SetDemoFooter(path.c_str(), &t);
  testing::internal::GetCapturedStdout();
  W_FreePWADTable(&t);
  EXPECT_TRUE(CheckWadFileIntegrity((path + ".out").c_str()) == vfalse) << "a demo is no WAD";
  std::vector<uint8_t> old = ReadBytes(path), out = ReadBytes(path + ".out");
  // Offset of the marker byte: 109 + 15 = 124. The comparison below covers 125 bytes, so the
  // marker is part of what must be carried over unchanged.
  size_t marker = 109 + 3 * 5;
  ASSERT_GT(out.size(), marker + 1);
  EXPECT_TRUE(std::equal(old.begin(), old.begin() + (long)marker + 1, out.begin()));
  std::vector<Lump> lumps = FooterLumps(out);
  ASSERT_EQ(lumps.size(), 1u);
  EXPECT_EQ(lumps[0].name, "COMMENT");
  EXPECT_EQ(lumps[0].data, "hello");
  // The name has 10 characters and a lump name holds 8. The call ends the program, so EXPECT_EXIT
  // runs it in a child process, with its stdout sent to stderr, the stream the pattern is matched
  // against.
  EXPECT_EXIT((StdoutToStderr(), W_AddLump(&t, "TOOLONGNAME", "x", 1)), testing::ExitedWithCode(255),
              "W_AddLump: wrong parameters.");
}

TEST(DemoFooter, PitchesOfTheRecordingComeBackInPlayback)
{
  std::string dir = MakeTempDir();
  std::string path = dir + "/look.lmp";
  SimStart(kSimRoom, 17);
  SetCommandLine({"ostrel", "-iwad", SampleWadPath()});
  movement_mouselook = 1;
  // Turns the extended footer on from the current settings, which is checked next; it has to
  // happen before the recording starts.
  M_ChangeDemoExtendedFormat();
  ASSERT_TRUE(use_demoex_info);
  G_RecordDemo(path.c_str());
  G_BeginRecording();
  std::vector<angle_t> pitches;
  for (int tic = 0; tic < 20; tic++) {
    // Looks one way for 8 tics, the other way for 4, then holds still for 8, so the recording has
    // rising, falling and constant pitches.
    mlooky = tic < 8 ? 300 : tic < 12 ? -500 : 0;
    SimTic(SimCmd(0, 0, 0, 0));
    pitches.push_back(SimBody()->pitch);
  }
  testing::internal::CaptureStdout();
  G_CheckDemoStatus();
  testing::internal::GetCapturedStdout();
  // The file is closed before it is read back, so that everything still buffered has reached the
  // disk.
  fclose(demofp);
  demofp = nullptr;
  // If the view had never moved, the comparisons below would hold for zeros and prove nothing.
  ASSERT_NE(pitches[7], 0u);

  std::vector<Lump> lumps = FooterLumps(ReadBytes(path));
  ASSERT_EQ(lumps.size(), 4u);
  EXPECT_EQ(lumps[0].name, "VERSION");
  EXPECT_EQ(lumps[1].name, "MLOOK");
  // Two bytes for each of the 20 tics. Tic 7 therefore sits at bytes 14 and 15, low byte first,
  // and holds the upper 16 bits of the angle.
  ASSERT_EQ(lumps[1].data.size(), 40u);
  EXPECT_EQ((uint8_t)lumps[1].data[14] | (uint8_t)lumps[1].data[15] << 8, (int)(pitches[7] >> 16));

  // The footer's temporary WAD joins the data files; playback takes its
  // pitches, whatever the mouse does.
  movement_mouselook = 0;
  testing::internal::CaptureStdout();
  // Must run before W_Init, which loads the files the footer has added to the list.
  vboolean reloaded = G_ReadDemoFooter(path.c_str());
  W_Init();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(reloaded) << "the command line names the main data file";
  // Static, so the characters stay valid while the deferred start is carried out in a later
  // N_RunTic, and after the test has returned.
  static std::string name;
  name = path;
  singledemo = vfalse;
  advancedemo = vfalse;
  G_DeferedPlayDemo(name.c_str());
  std::vector<angle_t> played;
  testing::internal::CaptureStdout();
  for (int tic = 0; tic < 20; tic++) {
    // The first call has to both start the deferred demo and run its first tic, or the played
    // pitches would be shifted against the recorded ones.
    N_RunTic();
    played.push_back(SimBody()->pitch);
  }
  while (demoplayback)
    N_RunTic();
  // Copied before the shutdown, so the name is still at hand to check that the file is gone.
  std::string temp = demoex_filename;
  I_DemoExShutdown();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(played, pitches);
  // access() also fails for an empty name, so without this the last check would pass even if no
  // temporary WAD had been made.
  ASSERT_FALSE(temp.empty());
  EXPECT_NE(access(temp.c_str(), F_OK), 0) << "the temporary WAD is removed at the end";
}

// Filled by RecordPatch, which takes the place of V_DrawNumPatch and so can hand its results over
// only through a global.
std::vector<std::array<int, 4>> drawn;  // x, y, lump, colour
void RecordPatch(int x, int y, int, int lump, int cm, patch_translation_e)
{
  drawn.push_back({x, y, lump, cm});
}

TEST(DemoFooter, TheCommentIsWrittenInTheSmallFont)
{
  // Lower case is upper-cased, a character the font lacks moves on 4 pixels,
  // a new line starts 11 pixels lower, and the text stops at the first glyph
  // that would pass the screen's edge.
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  // The hex escape ends before the Q, which is no hex digit, so this is the byte 0xe9 followed by
  // a Q. The 60 letters are more than fit on one line.
  std::string text = "ab\n\xe9Q\n" + std::string(60, 'W');
  WW_AddLump(&wad, "COMMENT", std::vector<uint8_t>(text.begin(), text.end()));
  std::string dir = MakeTempDir();
  testing::internal::CaptureStdout();
  LoadLevelWads({WriteWad(dir + "/comment.wad", wad)});
  testing::internal::GetCapturedStdout();
  patchnum_t saved[HU_FONTSIZE];
  memcpy(saved, hu_font, sizeof(saved));
  // Every glyph is made 8 wide with its own lump number, so positions can be worked out by hand
  // and a drawn lump tells its character: 'A' is 32 places after '!', giving 1032.
  for (int i = 0; i < HU_FONTSIZE; i++) {
    hu_font[i] = patchnum_t();
    hu_font[i].width = 8;
    hu_font[i].lumpnum = 1000 + i;
  }
  int width = SCREENWIDTH;
  SCREENWIDTH = 320;
  V_DrawNumPatch_f draw = V_DrawNumPatch;
  V_DrawNumPatch = RecordPatch;
  use_demoex_info = vtrue;
  drawn.clear();
  R_DemoEx_ShowComment();
  // The globals are restored before the first assertion, as a failed ASSERT returns at once and
  // would leave them changed for later tests.
  V_DrawNumPatch = draw;
  SCREENWIDTH = width;
  memcpy(hu_font, saved, sizeof(saved));

  auto glyph = [](char c) { return 1000 + c - '!'; };
  ASSERT_EQ(drawn.size(), 3u + 38u);  // 10 + 38 * 8 = 314: a 39th would pass 320
  EXPECT_EQ(drawn[0], (std::array<int, 4>{10, 10, glyph('A'), CR_RED}));
  EXPECT_EQ(drawn[1], (std::array<int, 4>{18, 10, glyph('B'), CR_RED}));
  // The byte 0xe9 has no glyph and draws nothing, but moves the Q from 10 to 14. The line is 10 +
  // 11 = 21.
  EXPECT_EQ(drawn[2], (std::array<int, 4>{14, 21, glyph('Q'), CR_RED}));
  EXPECT_EQ(drawn[3], (std::array<int, 4>{10, 32, glyph('W'), CR_RED}));
  EXPECT_EQ(drawn.back()[0], 10 + 37 * 8);
}

// ---------------------------------------------------------------------------
// The engine

struct FooterBinary : ::testing::Test {
  // A failed ASSERT in here makes gtest skip the test body, so no engine run starts in a
  // half-built folder.
  void SetUp() override
  {
    dir = MakeTempDir();
    tmp = dir + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    // TMPDIR points to a folder of its own, so TempWads sees only what this test's engine runs
    // leave behind.
    env = {"TMPDIR=" + tmp, "VORNWADDIR=" + dir + "/iwads", "HOME=" + dir};
    ASSERT_EQ(mkdir((dir + "/iwads").c_str(), 0700), 0);
    // A main data file found by its standard name, for runs without "-iwad".
    ASSERT_EQ(symlink(SampleWadPath().c_str(), (dir + "/iwads/vorn2.wad").c_str()), 0);
  }
  // Records a level-3 demo with one add-on; returns its path.
  std::string RecordWithAddOn(void)
  {
    WriteAddOn(dir + "/addon.wad");
    // The run goes on until the checksum output reaches tic 20, so the demo holds some real play.
    // The engine itself adds ".lmp" to the name given to "-record".
    RunResult r = RunProgramUntil(Engine(dir, {"-iwad", SampleWadPath(), "-file", dir + "/addon.wad", "-complevel",
                                               "3", "-record", dir + "/r", "-checksum", "-"}),
                                  "    20, ", env, dir);
    // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value.
    EXPECT_NE(r.out.find("G_CheckDemoStatus: Demo recorded"), std::string::npos) << r.out;
    return dir + "/r.lmp";
  }
  std::string dir, tmp;
  std::vector<std::string> env;
};

TEST_F(FooterBinary, ARecordingNamesItsFilesAndOptions)
{
  std::vector<Lump> lumps = FooterLumps(ReadBytes(RecordWithAddOn()));
  ASSERT_EQ(lumps.size(), 3u) << "no pitch was recorded: no MLOOK";
  EXPECT_EQ(lumps[0].name, "VERSION");
  EXPECT_EQ(lumps[0].data, "2");
  EXPECT_EQ(lumps[1].name, "PORTNAME");
  EXPECT_EQ(lumps[1].data, "Ostrel 0");
  EXPECT_EQ(lumps[2].name, "CMDLINE");
  // The folders are stripped from both files, and options that concern only this run, such as
  // "-nodraw", "-config" and "-record", are left out.
  EXPECT_EQ(lumps[2].data, "-iwad \"ostrel-sample.wad\" -file \"addon.wad\" -complevel 3 ");
}

TEST_F(FooterBinary, PlaybackLoadsTheFooterFilesOrKeepsTheUsers)
{
  std::string demo = RecordWithAddOn();

  // Without "-iwad" and "-file" the footer's files are loaded, and its level.
  RunResult r = RunProgram(Engine(dir, {"-playdemo", demo}), env, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  // The last such line is the one that counts, as the files may be indexed again once the footer
  // is read. Names found after it belong to the final set.
  size_t indexed = r.out.rfind("W_Init: Init WADfiles.");
  ASSERT_NE(indexed, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ostrel-sample.wad\n", indexed), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("addon.wad\n", indexed), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("playing demo with Sovrelle Vorn/Vorn95 compatibility"), std::string::npos) << r.out;
  EXPECT_TRUE(TempWads(tmp).empty()) << "no temporary WAD after a clean exit";

  // A user's "-file" stays; the footer only adds the options the user left out.
  WriteAddOn(dir + "/mine.wad");
  r = RunProgram(Engine(dir, {"-iwad", SampleWadPath(), "-file", dir + "/mine.wad", "-playdemo", demo}), env, dir,
                 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" adding " + dir + "/mine.wad"), std::string::npos) << r.out;
  // The newline ties the match to a file name at the end of a line, as in the check of the first
  // run.
  EXPECT_EQ(r.out.find("addon.wad\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("playing demo with Sovrelle Vorn/Vorn95 compatibility"), std::string::npos) << r.out;
  // The footer asks for level 3 and the user for 4; the message must name the user's level.
  r = RunProgram(Engine(dir, {"-iwad", SampleWadPath(), "-complevel", "4", "-playdemo", demo}), env, dir, 60);
  EXPECT_NE(r.out.find("playing demo with Final Vorn compatibility"), std::string::npos) << r.out;
  EXPECT_TRUE(TempWads(tmp).empty());
}

TEST_F(FooterBinary, FooterFilesAreTakenByTheirBaseNames)
{
  // The footer points into another folder; only the add-on of the search
  // places (here the current folder) is loaded.
  ASSERT_EQ(mkdir((dir + "/x").c_str(), 0700), 0);
  // The two add-ons share a base name, so the name alone can't tell them apart; the checks below
  // look at the path printed with it.
  WriteAddOn(dir + "/x/addon.wad");
  WriteAddOn(dir + "/addon.wad");
  std::string demo = WriteDemoScript(dir + "/far.lmp", "complevel 17\ntic 25 0 0 0 x10\nfooter\n"
                                     "footer.cmdline -iwad \"../ostrel-sample.wad\" -file \"../x/addon.wad\" "
                                     "\"/etc/hostname\" -deh \"../../nothere.deh\"\n");
  RunResult r = RunProgram(Engine(dir, {"-playdemo", demo}), env, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" adding addon.wad\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("x/addon.wad"), std::string::npos) << r.out;
  // Only the full path is ruled out. The base name may still appear in the output, since it is
  // looked up like any other.
  EXPECT_EQ(r.out.find("/etc/hostname"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WadDataToWadFiles: nothere.deh not found"), std::string::npos) << r.out;
}

// Bytes 8 to 11 of the WAD header hold the directory offset, lowest first. Setting byte 9 to 1
// makes it at least 256, more than this small footer's size.
TEST_F(FooterBinary, ACorruptFooterIsReportedAndTheDemoPlays)
{
  // The directory offset now points past the footer.
  std::string demo = WriteDemoScript(dir + "/bent.lmp", "complevel 17\ntic 25 0 0 0 x10\nfooter\n"
                                                        "footer.cmdline -fast\npoke footer+9 1\n");
  RunResult r = RunProgram(Engine(dir, {"-iwad", SampleWadPath(), "-playdemo", demo}), env, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("G_ReadDemoFooter: demo footer is corrupted\n"), std::string::npos) << r.out;
  // None of the footer's options may be taken over once it has failed the check.
  EXPECT_EQ(r.out.find("-fast"), std::string::npos);
  EXPECT_TRUE(TempWads(tmp).empty());
}

TEST_F(FooterBinary, TheTemporaryWadGoesOnEveryExit)
{
  // A fatal error in the footer's game (a map that does not exist), and a
  // fault while the demo plays: neither leaves the footer's WAD behind.
  std::string bad = WriteDemoScript(dir + "/bad.lmp", "complevel 17\ntic 25 0 0 0 x10\nfooter\n"
                                                      "footer.cmdline -fast\npoke 8 2 1 99\n");
  // The poked bytes start at offset 8 of the demo header, and the last of them sets the map to 99.
  // The error comes after the footer has been read, when its temporary WAD already exists.
  RunResult r = RunProgram(Engine(dir, {"-iwad", SampleWadPath(), "-playdemo", bad}), env, dir, 60);
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_NE(r.out.find("map99 not found"), std::string::npos) << r.out;
  EXPECT_TRUE(TempWads(tmp).empty()) << "left after a fatal error";

#ifndef OSTREL_SANITIZER_BUILD
  // A sanitizer build leaves faults to the sanitizer.
  std::string demo = WriteDemoScript(dir + "/long.lmp", "complevel 17\ntic 25 0 0 0 x350\nfooter\n"
                                                        "footer.cmdline -fast\n");
  // The demo has 350 tics instead of 10, so it is still playing when the signal arrives. The
  // removal then has to happen on the signal path, not in a normal exit.
  SignalledRun fault = RunProgramSignalled(Engine(dir, {"-iwad", SampleWadPath(), "-playdemo", demo}), env,
                                           "P_GetNodesVersion", 300, SIGSEGV);
  EXPECT_TRUE(fault.signalled) << fault.result.out;
  EXPECT_NE(fault.result.out.find("Exiting on signal 11"), std::string::npos) << fault.result.out;
  EXPECT_TRUE(TempWads(tmp).empty()) << "left after a fault";
#endif
}

TEST_F(FooterBinary, AutoPatternsPickTheDataFilesByTheDemosName)
{
  WriteAddOn(dir + "/addon.wad");
  // This is the config file that Engine names. Pattern 0 has no separator, pattern 1 an unclosed
  // bracket, and both must be reported without keeping pattern 2 from being tried. That one
  // matches duo7.lmp and lists three files, one of them absent.
  WriteFileText(dir + "/x.cfg",
                "demo_patterns_mask \"demo_pattern\"\n"
                "demo_pattern0 \"no separators here\"\n"
                "demo_pattern1 \"Broken/dem[o/x.wad\"\n"
                "demo_pattern2 \"Pairs/duo[0-9]+\\.lmp/ostrel-sample.wad|addon.wad|missing.wad\"\n");
  std::string demo = WriteDemoScript(dir + "/duo7.lmp", "complevel 17\ntic 25 0 0 0 x10\n");
  // The main data file is given by its link name, vorn2.wad, and the demo has no footer. The names
  // checked at the end can therefore come only from the pattern.
  RunResult r = RunProgram(Engine(dir, {"-iwad", dir + "/iwads/vorn2.wad", "-auto", "-playdemo", demo}), env, dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Incorrect format of the <demo_pattern0 = \"no separators here\"> config entry\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Incorrect regular expressions in the <demo_pattern1 = \"Broken/dem[o/x.wad\"> config entry - "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("DataAutoload: pattern #2 is used\n missing.wad not found\n not all required files are "
                       "found, may not work"),
            std::string::npos)
      << r.out;
  size_t indexed = r.out.rfind("W_Init: Init WADfiles.");
  ASSERT_NE(indexed, std::string::npos);
  EXPECT_NE(r.out.find("ostrel-sample.wad\n", indexed), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("addon.wad\n", indexed), std::string::npos) << r.out;
}

}  // namespace
