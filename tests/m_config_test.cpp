// The configuration table and file: the rows by type, the reading rules and
// their edge cases, the file as written, special files neither read nor
// replaced, and the save at a clean exit only.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "c_console.h"
#include "g_game.h"
#include "i_sysfile.h"
#include "i_system.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_configvars.h"
#include "m_file.h"
#include "s_sound.h"
#include "special_files.h"
#include "test_support.h"
#include "z_zone.h"

namespace {

const size_t CFG_LINE_TEST_SIZE = 32000;   // the reader's line buffer

// Never returns null for a wrong name: M_LookupDefault ends the program instead, as the
// LookupDefault test shows. The helpers below can therefore follow the pointer directly.
default_t *Row(const char *name) { return M_LookupDefault(name); }
// Reads the live variable the row points to, not the row's default. It is meant for the int and
// hex rows, whose location is an int pointer.
int IntOf(const char *name) { return *Row(name)->location.pi; }
std::string StrOf(const char *name) { return *Row(name)->location.ppsz; }
// Copies the texts out of the list, so the result stays valid when a later load replaces the
// entries.
std::vector<std::string> Patterns()
{
  return std::vector<std::string>(demo_patterns_list, demo_patterns_list + demo_patterns_count);
}

// Gives each test its own folder and a command line that names a configuration file in it. The
// file does not exist until a test writes it, so a plain M_LoadDefaults yields the bare defaults.
struct ConfigTest : ::testing::Test {
  std::string dir, path;
  // A member and not a local of SetUp, because myargv keeps pointing at it for the whole test.
  char *args[3];

  void SetUp() override
  {
    dir = MakeTempDir();
    path = dir + "/t.cfg";
    args[0] = (char *)"ostrel";
    args[1] = (char *)"-config";
    // Points into the buffer of path. A test that assigns a new path must set this entry again
    // before loading, since the old pointer may no longer be valid.
    args[2] = (char *)path.c_str();
    myargc = 3;
    myargv = args;
  }
  // Loads the defaults and then the given file text.
  void Load(const std::string &text)
  {
    WriteFileText(path, text);
    M_LoadDefaults();
  }
};

TEST_F(ConfigTest, RowsByType)
{
  M_LoadDefaults();
  EXPECT_EQ(numdefaults, 536);
  // Stops the test on a mismatch, because the loop and the fixed index 535 below depend on the
  // size.
  ASSERT_EQ(defaults_size, 536);
  std::map<int, int> count;
  std::set<std::string> names;
  for (int i = 0; i < defaults_size; i++) {
    count[defaults[i].type]++;
    // Rows are found by name, so a second row of the same name could never be reached.
    EXPECT_TRUE(names.insert(defaults[i].name).second) << "duplicate row " << defaults[i].name;
    if (defaults[i].type == def_str) {
      EXPECT_NE(*defaults[i].location.ppsz, nullptr) << defaults[i].name;
    }
  }
  // The five counts add up to the table: 32 + 280 + 111 + 112 + 1 = 536. Adding a setting means
  // changing its type's count, the total and perhaps the last row's name.
  EXPECT_EQ(count[def_none], 32);
  EXPECT_EQ(count[def_int], 280);
  EXPECT_EQ(count[def_hex], 111);
  EXPECT_EQ(count[def_str], 112);
  EXPECT_EQ(count[def_arr], 1);
  EXPECT_STREQ(defaults[0].name, "System settings");
  EXPECT_STREQ(defaults[535].name, "extrapolate_player_positions");

  // Rows whose type, default and bounds the file format is pinned by.
  struct {
    const char *name;
    def_type_t type;
    int def, lo, hi;
  } pinned[] = {
    {"process_priority", def_int, 0, 0, 2},     {"default_compatibility_level", def_int, -1, -1, 17},
    {"realtic_clock_rate", def_int, 100, 0, UL}, {"max_player_corpse", def_int, 32, -1, UL},
    {"envorn_mode", def_hex, 5, 0, 7},          {"samplerate", def_int, 22050, 11025, 48000},
    {"key_right", def_hex, 275, 0, 65536},      {"mapcolor_back", def_hex, 247, 0, 255},
    {"gl_fog_color", def_hex, 0, 0, 16777215},  {"sfx_volume", def_int, 8, 0, 15},
    {"filter_threshold", def_int, 49152, 0, UL}, {"automapmode", def_hex, 0, 0, 31},
  };
  for (const auto &p : pinned) {
    default_t *d = Row(p.name);
    EXPECT_EQ(d->type, p.type) << p.name;
    EXPECT_EQ(d->defaultvalue.i, p.def) << p.name;
    // After a load without a file the live variable must equal the default, so this also checks
    // that each pinned row points to the variable it sets. UL in the bounds marks a side without a
    // limit.
    EXPECT_EQ(*d->location.pi, p.def) << p.name;
    EXPECT_EQ(d->minvalue, p.lo) << p.name;
    EXPECT_EQ(d->maxvalue, p.hi) << p.name;
  }
  EXPECT_EQ(StrOf("snd_midiplayer"), "fluidsynth");
  EXPECT_EQ(StrOf("chatmacro0"), "No");
  EXPECT_EQ(StrOf("gl_motionblur_min_speed"), "21.36");
  EXPECT_EQ(StrOf("mus_e2m5"), "e1m7.mp3");
  EXPECT_EQ(StrOf("mus_e1m1"), "e1m1.mp3");
  EXPECT_EQ(Row("weapon_recoil")->current, &weapon_recoil);
  EXPECT_EQ(StrOf("demo_patterns_mask"), "demo_pattern");
  EXPECT_EQ(demo_patterns_count, 9);
  // The default list is built from the numbered rows, so its ninth entry, index 8, is the text of
  // demo_pattern8.
  EXPECT_EQ(Patterns()[8], StrOf("demo_pattern8"));
}

TEST_F(ConfigTest, DefaultFileIsBesideTheProgram)
{
  // Hides the path from the argument count, leaving the option as the last word.
  myargc = 2;   // "-config" without a value does not count
  // The console text may already hold output of earlier tests. The search starts at this mark so
  // that only what this load prints can match.
  size_t mark = C_PendingText().size();
  M_LoadDefaults();
  std::string expect = std::string(I_VornExeDir()) + "/ostrel.cfg";
  EXPECT_EQ(std::string(defaultfile), expect);
  EXPECT_NE(C_PendingText().find(" default file: " + expect + "\n", mark), std::string::npos);
}

TEST_F(ConfigTest, ReadingRules)
{
  // Sized so that the first read ends exactly before "sfx_volume". The name, space and quote take
  // 15 characters and the terminator one, which leaves 32000 - 1 - 15 = 31984 x's. If the reader's
  // buffer changes size, CFG_LINE_TEST_SIZE must follow.
  const std::string long_piece(CFG_LINE_TEST_SIZE - 1 - strlen("cap_tempfile1 \""), 'x');
  struct Case {
    const char *what;
    std::string text;
    std::function<void()> check;
  } cases[] = {
    {"out of bounds is ignored", "sfx_volume 15\nsfx_volume 20\nmusic_volume -1\n",
     [] {
       // The 20 is dropped rather than clamped, and the 15 from the line before stays. For
       // music_volume nothing valid was read, so the default of 8 stands.
       EXPECT_EQ(IntOf("sfx_volume"), 15);
       EXPECT_EQ(IntOf("music_volume"), 8);
     }},
    {"hex and decimal keys are equal", "key_right 0x113\nkey_left 275\nkey_up 0X20\n",
     [] {
       // 0x113 is 256 + 16 + 3 = 275, so both spellings give the same key. The capital X in 0X20
       // is accepted too.
       EXPECT_EQ(IntOf("key_right"), 275);
       EXPECT_EQ(IntOf("key_left"), 275);
       EXPECT_EQ(IntOf("key_up"), 32);
     }},
    {"one-sided bounds", "max_player_corpse -1\nrealtic_clock_rate 100000\n",
     [] {
       EXPECT_EQ(IntOf("max_player_corpse"), -1);
       EXPECT_EQ(IntOf("realtic_clock_rate"), 100000);
     }},
    {"octal, and no number is 0", "music_volume 010\nsfx_volume abc\n",
     [] {
       // The leading zero makes 010 octal, which is 8. Read as decimal it would be 10, also within
       // the bounds, so the check tells the two apart.
       EXPECT_EQ(IntOf("music_volume"), 8);
       EXPECT_EQ(IntOf("sfx_volume"), 0);
     }},
    {"comments, blanks, case and unknown names",
     "# sfx_volume 3\n\n   sfx_volume 4\nSFX_VOLUME 5\nno_such_row 1\n_sfx_volume 6\n",
     [] { EXPECT_EQ(IntOf("sfx_volume"), 4); }},
    {"quoted texts", "screen_resolution \"800x600\"\nsnd_soundfont \"a \"quoted\" name\"  \n"
                     "snd_mididev \"\n",
     [] {
       EXPECT_EQ(StrOf("screen_resolution"), "800x600");
       EXPECT_EQ(StrOf("snd_soundfont"), "a \"quoted\" name");
       EXPECT_EQ(StrOf("snd_mididev"), "");   // a lone quote
     }},
    {"CRLF line ends", "snd_soundfont \"my font.sf2\"\r\nsfx_volume 3\r\nkey_fire 0x20\r\n",
     [] {
       // The carriage return must not hide the closing quote, or the text would keep stray
       // characters at its end.
       EXPECT_EQ(StrOf("snd_soundfont"), "my font.sf2");
       EXPECT_EQ(IntOf("sfx_volume"), 3);
       EXPECT_EQ(IntOf("key_fire"), 32);
     }},
    {"a long line is read as several", "cap_tempfile1 \"" + long_piece + "sfx_volume 3\n",
     [long_piece] {
       // The first piece lost its closing quote, so its last character goes.
       EXPECT_EQ(StrOf("cap_tempfile1"), long_piece.substr(0, long_piece.size() - 1));
       // The rest of the long line is treated as a line of its own, so a setting in it takes
       // effect.
       EXPECT_EQ(IntOf("sfx_volume"), 3);
     }},
    {"two entries replace the first two",
     "demo_patterns_mask \"demo_pattern\"\ndemo_pattern0 \"a/b/c\"\n# between\ndemo_pattern1 \"d/e/f\"\n",
     [] {
       std::vector<std::string> p = Patterns();
       // Stops here if the list is shorter, since the next lines index into it. Entries in the
       // file overwrite from the front and do not shorten the list of nine.
       ASSERT_EQ(p.size(), 9u);
       EXPECT_EQ(p[0], "a/b/c");
       EXPECT_EQ(p[1], "d/e/f");
       EXPECT_EQ(p[2], StrOf("demo_pattern2"));   // the default entry stays
     }},
    {"entry numbers are not read",
     "demo_patterns_mask \"demo_pattern\"\ndemo_pattern7 \"seven\"\ndemo_pattern3 \"three\"\n",
     [] {
       // Entries fill the list in the order they appear: the one numbered 7 comes first and lands
       // at index 0, the one numbered 3 at index 1.
       EXPECT_EQ(Patterns()[0], "seven");
       EXPECT_EQ(Patterns()[1], "three");
     }},
    {"another setting ends the entries",
     "demo_patterns_mask \"demo_pattern\"\nsfx_volume 2\ndemo_pattern0 \"x\"\n",
     [] {
       // Once sfx_volume has been read, a demo_pattern0 line is an ordinary setting. It changes
       // the row's text but not the list, which keeps the default.
       EXPECT_EQ(Patterns()[0], Row("demo_pattern0")->defaultvalue.psz);
       EXPECT_EQ(StrOf("demo_pattern0"), "x");   // it named the default row
     }},
    {"an unquoted entry is taken as it stands",
     "demo_patterns_mask \"demo_pattern\"\ndemo_pattern0 plain/text/here\n",
     [] { EXPECT_EQ(Patterns()[0], "plain/text/here"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each load starts again from the defaults, so no case sees values from the one before it.
    Load(c.text);
    c.check();
  }

  std::string twelve = "demo_patterns_mask \"demo_pattern\"\n";
  for (int k = 0; k < 12; k++)
    twelve += "demo_pattern" + std::to_string(k) + " \"p" + std::to_string(k) + "\"\n";
  Load(twelve);
  std::vector<std::string> p = Patterns();
  // Three more entries than the nine defaults, so the list has to grow and not just be
  // overwritten.
  ASSERT_EQ(p.size(), 12u);
  EXPECT_EQ(p[11], "p11");

  size_t mark = C_PendingText().size();
  Load("screen_resolution 800x600\nsfx_volume \"5\"\n");
  // A text without quotes for a text row, or a quoted one for a number, changes nothing: the
  // default stays and the mismatch is logged.
  EXPECT_EQ(StrOf("screen_resolution"), "640x480");
  EXPECT_EQ(IntOf("sfx_volume"), 8);
  std::string log = C_PendingText().substr(mark);
  EXPECT_NE(log.find("M_LoadDefaults: Type mismatch reading screen_resolution\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("M_LoadDefaults: Type mismatch reading sfx_volume\n"), std::string::npos);
}

// A value of every row that differs from its default and stays in bounds.
int OtherValue(const default_t *d, int salt)
{
  int v = d->defaultvalue.i;
  // With both bounds present the result is the upper one, or the lower if the default already is
  // the upper. For sfx_volume, default 8 and bounds 0 to 15, that is 15.
  if (d->maxvalue != UL && d->minvalue != UL)
    return v == d->maxvalue ? d->minvalue : d->maxvalue;
  // Without a full range the value goes up by 7 to 11, depending on the salt, so neighbouring rows
  // tend to differ and a lower bound still holds. A default of 100 with salt 3 gives 110.
  return v + 7 + salt % 5;
}

TEST_F(ConfigTest, SavedFileHoldsEveryRowInOrderAndReadsBack)
{
  M_LoadDefaults();
  std::map<std::string, int> ints;
  std::map<std::string, std::string> texts;
  for (int i = 0; i < defaults_size; i++) {
    default_t *d = &defaults[i];
    // Gives each number and text row a new live value and remembers it by name. The texts carry
    // their row number, so swapped rows would show, and contain quotes and a percent sign, which
    // must pass through the writer unchanged.
    if (d->type == def_int || d->type == def_hex)
      ints[d->name] = *d->location.pi = OtherValue(d, i);
    else if (d->type == def_str)
      texts[d->name] = *d->location.ppsz = Z_Strdup(
          ("row " + std::to_string(i) + " with \"quotes\" and 100% spaces").c_str(), PU_STATIC, NULL);
  }
  // Live entries, one more than the defaults.
  demo_patterns_list =
      (const char **)Z_Realloc(demo_patterns_list, 10 * sizeof(char *), PU_STATIC, NULL);
  // The list now has ten slots, and all ten are filled before the count is raised, so no slot is
  // left unset when the file is saved.
  for (int k = 0; k < 10; k++)
    demo_patterns_list[k] = Z_Strdup(("t" + std::to_string(k) + "/r/f").c_str(), PU_STATIC, NULL);
  demo_patterns_count = 10;

  M_SaveDefaults();
  std::string file = ReadFileText(path);
  // rfind with start 0 can match just at the beginning, so this asks whether the file starts with
  // the header. The test stops otherwise, because the parsing below relies on it.
  ASSERT_EQ(file.rfind("# Vorn config file\n# Format:\n# variable   value\n\n# System settings\n", 0), 0u)
      << file.substr(0, 200);
  // Names left-aligned in 25 columns; numbers right-aligned in 5, or in hex.
  char line[100];
  snprintf(line, sizeof(line), "\n%-25s %5i\n", "process_priority", ints["process_priority"]);
  EXPECT_NE(file.find(line), std::string::npos) << line;
  snprintf(line, sizeof(line), "\n%-25s 0x%x\n", "envorn_mode", ints["envorn_mode"]);
  EXPECT_NE(file.find(line), std::string::npos) << line;
  EXPECT_NE(file.find("\nsnd_midiplayer            \"row "), std::string::npos);

  // Every row, in table order; the default entries appear as the live entries.
  std::vector<std::string> expect;
  for (int i = 0; i < defaults_size; i++) {
    const default_t *d = &defaults[i];
    // Rows without a value are section headings and are written as comment lines.
    if (d->type == def_none) {
      expect.push_back(std::string("# ") + d->name);
      continue;
    }
    // The numbered text rows are left out here because the live entries stand for them. The type
    // test matters: demo_patterns_mask begins with the same twelve letters and must stay in.
    if (!strncmp(d->name, "demo_pattern", 12) && d->type == def_str)
      continue;
    expect.push_back(d->name);
    if (d->type == def_arr)
      for (int k = 0; k < 10; k++)
        expect.push_back("demo_pattern" + std::to_string(k));
  }
  std::vector<std::string> got;
  // Skips the header, which ends at the first blank line, so that its comment lines are not taken
  // for section headings.
  std::istringstream in(file.substr(file.find("\n\n") + 2));
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      got.push_back(line[0] == '#' ? line : line.substr(0, line.find(' ')));
  EXPECT_EQ(got, expect);

  // Spoils the live numbers first. The values compared after the load can then only have come from
  // the file, and OtherValue made sure that they differ from the defaults.
  for (auto &kv : ints)
    *Row(kv.first.c_str())->location.pi = -999;
  M_LoadDefaults();
  for (auto &kv : ints)
    EXPECT_EQ(IntOf(kv.first.c_str()), kv.second) << kv.first;
  for (auto &kv : texts) {
    // compare gives 0 for names with this prefix. Those rows were written as the ten live entries,
    // so their own texts are not expected back.
    if (kv.first.compare(0, 12, "demo_pattern")) {
      EXPECT_EQ(StrOf(kv.first.c_str()), kv.second) << kv.first;
    }
  }
  ASSERT_EQ(demo_patterns_count, 10);
  EXPECT_STREQ(demo_patterns_list[9], "t9/r/f");
}

TEST_F(ConfigTest, SaveReplacesWholeFilesAndFailsQuietly)
{
  // One long comment line of 100001 bytes. It sets nothing, and if the save wrote over it in place
  // without cutting the file, the size check below would see the old tail.
  WriteFileText(path, std::string(100000, '#') + "\n");
  M_LoadDefaults();
  M_SaveDefaults();
  std::string file = ReadFileText(path);
  EXPECT_EQ(file.rfind("# Vorn config file\n", 0), 0u);
  EXPECT_LT(file.size(), 100000u);
  // The folder may hold the configuration file and nothing else.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1)
      << "a temporary file was left behind";

  std::string missing = dir + "/no/such/folder/t.cfg";
  args[2] = (char *)missing.c_str();
  M_LoadDefaults();
  M_SaveDefaults();
  // Neither the load nor the save may end the program when the folder does not exist, and the save
  // must not create it.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ConfigTest, SaveWritesThroughLinksAndNeverReplacesWhatIsNotAFile)
{
  // A link, relative to its own folder, and a link to that link: the file
  // at the end takes the settings, and both links stay links.
  std::filesystem::create_directory(dir + "/real");
  WriteFileText(dir + "/real/target.cfg", "sfx_volume 3\n");
  std::filesystem::permissions(dir + "/real/target.cfg", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
  // The target is relative and resolves against the folder of the link, not the working directory.
  // The next link uses a full path, so the chain covers both kinds.
  std::filesystem::create_symlink("real/target.cfg", dir + "/link.cfg");
  std::filesystem::create_symlink(dir + "/link.cfg", path);
  M_LoadDefaults();
  EXPECT_EQ(IntOf("sfx_volume"), 3);
  // Differs from the 3 just read, so finding 11 in the target proves that the save went through
  // both links.
  snd_SfxVolume = 11;
  M_SaveDefaults();
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.cfg"));
  EXPECT_NE(ReadFileText(dir + "/real/target.cfg").find("sfx_volume                   11\n"),
            std::string::npos);
  // The replaced file keeps its mode; no temporary file is left anywhere.
  EXPECT_EQ(std::filesystem::status(dir + "/real/target.cfg").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/real"), {}), 1);
  // The three entries are the two links and the folder "real".
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3);

  // A dangling link: the file it names is made.
  std::filesystem::remove(dir + "/real/target.cfg");
  // The links still stand but lead to a name that no longer exists. Both must survive while the
  // file behind them is created again.
  M_SaveDefaults();
  EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/real/target.cfg"));
  EXPECT_TRUE(std::filesystem::is_symlink(path));

  // A fifo, a folder and a link to a folder are left as they are, with a
  // warning (a device such as /dev/null is the same case).
  std::filesystem::create_directory(dir + "/folder");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir + "/folder", dir + "/tofolder");
  M_LoadDefaults();
  for (const char *name : {"fifo", "folder", "tofolder"}) {
    // Named as "-config" names it (loading from a fifo would wait for a writer).
    std::string p = dir + "/" + name;
    // Points into a string that ends with this pass of the loop. It is set again on each pass and
    // cleared after the loop, so that nothing later follows a dead pointer.
    defaultfile = p.c_str();
    testing::internal::CaptureStdout();
    M_SaveDefaults();
    // The whole output is compared, so the warning must appear once and alone.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "M_SaveDefaults: " + p + " is not a regular file; the settings are not written\n");
  }
  defaultfile = NULL;
  EXPECT_EQ(std::filesystem::status(dir + "/fifo").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/folder"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/tofolder"));
  // M_WriteFile refuses them for every caller.
  EXPECT_FALSE(M_WriteFile((dir + "/fifo").c_str(), "x", 1));
  EXPECT_NE(std::string(M_GetFileError()).find("fifo': it is a FIFO, not a regular file"), std::string::npos)
      << M_GetFileError();
}

// A configuration that is a FIFO, an endless device, a folder or a file far
// too long is not read (the defaults stay, with a message, at once) and not
// written over at exit either.
TEST_F(ConfigTest, ASpecialFileIsNeitherReadNorReplaced)
{
  // 16 << 20 is 16777216 bytes. It is passed to the helper that makes the special files as well,
  // which builds its overlong file around this limit.
  const uint64_t limit = (uint64_t)16 << 20;
  for (int k = 0; k < SPECIAL_KINDS; k++) {
    SpecialFile f = SpecialFileKind((special_file_e)k, limit);
    SCOPED_TRACE(f.name);
    path = dir + "/special" + std::to_string(k);
    // Assigning path may have moved its buffer, so the argument is taken again before the load.
    args[2] = (char *)path.c_str();
    ASSERT_TRUE(MakeSpecialFile(f.kind, path, limit));
    // A value other than the default, so the check after the load shows that the defaults were
    // really put in place although the file was refused.
    snd_SfxVolume = 3;
    testing::internal::CaptureStdout();
    auto start = std::chrono::steady_clock::now();
    M_LoadDefaults();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    M_SaveDefaults();
    std::string out = testing::internal::GetCapturedStdout();
    // Opening a FIFO without a writer or reading an endless device would hang or run on, so the
    // time shows that the kind of file is checked first.
    EXPECT_LT(took, 1.0);
    EXPECT_NE(out.find("M_LoadDefaults: " + path + " is not read: " + f.reason + "; the defaults stay\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("M_SaveDefaults: " + path), std::string::npos) << out;
    EXPECT_EQ(snd_SfxVolume, Row("sfx_volume")->defaultvalue.i);
    if (f.kind == SPECIAL_LONG) {
      // The file was made one byte over the limit. The same size after the save means that it was
      // not written over.
      EXPECT_EQ(std::filesystem::file_size(path), limit + 1) << "the long file was replaced";
    }
    RemoveSpecialFile(f.kind, path);
  }
  defaultfile = NULL;
}

TEST_F(ConfigTest, LookupDefault)
{
  M_LoadDefaults();
  EXPECT_EQ(Row("sfx_volume")->location.pi, &snd_SfxVolume);
  // A section heading has a row in the table but is not a setting, so the lookup refuses it. The
  // call ends the process and therefore runs in a child, whose stdout is sent to stderr because
  // the death test matches its pattern there.
  EXPECT_EXIT((StdoutToStderr(), M_LookupDefault("Sound settings")), ::testing::ExitedWithCode(255),
              "M_LookupDefault: Sound settings not found");
  // Names are matched with their case, in line with the reader, which ignores SFX_VOLUME in a
  // file.
  EXPECT_EXIT((StdoutToStderr(), M_LookupDefault("SFX_VOLUME")), ::testing::ExitedWithCode(255),
              "M_LookupDefault: SFX_VOLUME not found");
}

TEST_F(ConfigTest, SavedAtCleanExitOnly)
{
  // The exit handlers of the test process would remove MakeTempDir's folders
  // in the child, before the parent could look.
  std::string own = (std::filesystem::temp_directory_path() / "ostrel-cfg-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so own holds the real folder name after this
  // call and must be used only from here on.
  ASSERT_NE(mkdtemp(own.data()), nullptr);
  path = own + "/t.cfg";
  args[2] = (char *)path.c_str();

  // The handler is registered inside the child, so the parent's own exit is not affected. I_Error
  // must leave without saving, although the settings were loaded and changed.
  EXPECT_EXIT(
      {
        atexit(I_Quit);
        M_LoadDefaults();
        snd_SfxVolume = 13;
        I_Error("failing on purpose");
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_FALSE(std::filesystem::exists(path));

  EXPECT_EXIT(
      {
        atexit(I_Quit);
        M_LoadDefaults();
        snd_SfxVolume = 13;
        I_SafeExit(0);
      },
      ::testing::ExitedWithCode(0), "");
  M_LoadDefaults();
  // The 13 was set in the child's memory alone, so the parent can only have got it from the saved
  // file.
  EXPECT_EQ(IntOf("sfx_volume"), 13);
  // This folder was made by hand and not by MakeTempDir, so the test removes it itself.
  std::filesystem::remove_all(own);
}

TEST_F(ConfigTest, ProgramNamesItsFileAndKeepsItOnAFatalExit)
{
  WriteFileText(dir + "/t.cfg", "sfx_volume 3\n");
  // The program runs inside the folder, so the relative name is found there and is printed just as
  // it was given.
  RunResult r = RunProgram({OSTREL_BINARY, "-config", "t.cfg", "-nodraw", "-nosound"}, {}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" default file: t.cfg\n"), std::string::npos) << r.out;
  // Compared byte for byte: a save would have replaced the single line with the header and the
  // full table.
  EXPECT_EQ(ReadFileText(dir + "/t.cfg"), "sfx_volume 3\n");

  // Recording and playing a demo together also ends with status 255. The file did not exist
  // before, and such an exit must not create it.
  r = RunProgram({OSTREL_BINARY, "-config", "u.cfg", "-record", "a", "-playdemo", "b"}, {}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_FALSE(std::filesystem::exists(dir + "/u.cfg"));
}

}  // namespace
