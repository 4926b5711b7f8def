// The lump script tokenizer over script lumps of a generated WAD: token
// dumps with their lines and newline flags, the byte rules, numbers and the
// fatal script errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_files.h"
#include "sc_man.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "z_zone.h"

namespace {

struct Token {
  std::string text;
  int line;
  bool crossed;
  bool operator==(const Token &o) const
  {
    return text == o.text && line == o.line && crossed == o.crossed;
  }
};

std::ostream &operator<<(std::ostream &os, const Token &t)
{
  return os << "{\"" << t.text << "\", " << t.line << ", " << t.crossed << "}";
}

const std::string long_token = std::string(255, 'a') + std::string(45, 'b');

// Every script the tests read, one lump each.
const struct {
  const char *name;
  std::string text;
} scripts[] = {
  {"COMMENT", "a ; comment\nb"},
  {"QUOTES", "name\"x y\""},
  {"QNEWLINE", "\"two\nlines\" after\nnext"},
  {"HIGHBYTE", "left\xA0right\x01\x7F" "x"},
  {"NUMBERS", "0x1F 010 -12 0xFFFFFFFF -0x80000001 99999999999 \"7\""},
  {"BADNUM", "1\n12abc"},
  {"LONG", long_token + " next"},
  {"LONGQ", "\"" + long_token + "\" next"},
  {"CHECK", "a b\nc ; note\nd"},
  {"WORDS", "Music E1M1 \"d_e1m1\""},
  {"EMPTY", " \n ; only a comment"},
  {"OPENQ", "\"no closing quote"},
};

std::string WriteScripts(void)
{
  ww_wad_t w;
  WW_Init(&w, "PWAD");
  for (const auto &s : scripts)
    WW_AddText(&w, s.name, s.text);
  return WriteWad(MakeTempDir() + "/scripts.wad", w);
}

struct ScriptTest : ::testing::Test {
  static void SetUpTestSuite()
  {
    std::string path = WriteScripts();
    wadfile_info_t *f = (wadfile_info_t *)Z_Calloc(1, sizeof(*f), PU_STATIC, NULL);
    f->name = Z_Strdup(path.c_str(), PU_STATIC, NULL);
    f->src = source_pwad;
    resource_files.push_back(f);
    testing::internal::CaptureStdout();
    W_Init();
    testing::internal::GetCapturedStdout();
  }
  static void TearDownTestSuite() { W_ReleaseAllWads(); }
  void TearDown() override { SC_Close(); }

  static std::vector<Token> Dump(const char *lump)
  {
    std::vector<Token> out;
    SC_OpenLump(lump);
    while (SC_GetString())
      out.push_back({sc_String, sc_Line, sc_Crossed != 0});
    EXPECT_TRUE(sc_End);
    return out;
  }
};

TEST_F(ScriptTest, TokenDumps)
{
  struct Case {
    const char *lump;
    std::vector<Token> tokens;
  };
  const Case cases[] = {
    {"COMMENT", {{"a", 1, false}, {"b", 2, true}}},
    // A bare token ends only at white space or ";": the quotes stay in it.
    {"QUOTES", {{"name\"x", 1, false}, {"y\"", 1, false}}},
    // A newline inside quotes is text, not a line.
    {"QNEWLINE", {{"two\nlines", 1, false}, {"after", 1, false}, {"next", 2, true}}},
    // Bytes of 128 and above are white space, as are the control bytes.
    {"HIGHBYTE", {{"left", 1, false}, {"right", 1, false}, {"\x7Fx", 1, false}}},
    {"LONG", {{std::string(255, 'a'), 1, false}, {std::string(45, 'b'), 1, false}, {"next", 1, false}}},
    // A quoted token cut at 255 characters loses its next byte as if it were
    // the closing quote; the rest of its text is read as further tokens.
    {"LONGQ", {{std::string(255, 'a'), 1, false}, {std::string(44, 'b') + "\"", 1, false}, {"next", 1, false}}},
    {"EMPTY", {}},
    {"OPENQ", {{"no closing quote", 1, false}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Dump(c.lump), c.tokens) << c.lump;
  EXPECT_EQ(sc_Line, 1);  // OPENQ
}

TEST_F(ScriptTest, UnGetReturnsTheSameToken)
{
  SC_OpenLump("COMMENT");
  ASSERT_TRUE(SC_GetString());
  ASSERT_TRUE(SC_GetString());
  EXPECT_STREQ(sc_String, "b");
  EXPECT_FALSE(SC_GetString());
  EXPECT_TRUE(sc_End);
  SC_UnGet();
  ASSERT_TRUE(SC_GetString());  // handed back at once, nothing read
  EXPECT_STREQ(sc_String, "b");
  EXPECT_TRUE(sc_End);          // stays as it was
  EXPECT_FALSE(SC_GetString());

  SC_OpenLump("COMMENT");
  SC_GetString();
  SC_GetString();
  sc_Crossed = vfalse;
  SC_UnGet();
  SC_GetString();
  EXPECT_FALSE(sc_Crossed);  // not changed by the pushed-back token
}

TEST_F(ScriptTest, CheckLooksOnlyAtTheCurrentLine)
{
  SC_OpenLump("CHECK");
  SC_MustGetString();
  EXPECT_TRUE(SC_Check());  // b follows on the line
  SC_MustGetString();
  EXPECT_FALSE(SC_Check());  // the line ends after b
  SC_MustGetString();
  EXPECT_STREQ(sc_String, "c");
  EXPECT_FALSE(SC_Check());  // only a comment follows
  SC_MustGetString();
  EXPECT_STREQ(sc_String, "d");
  EXPECT_FALSE(SC_Check());  // the end
}

TEST_F(ScriptTest, NumbersReadAsOn32Bits)
{
  SC_OpenLump("NUMBERS");
  const int expect[] = {31, 8, -12, 2147483647, -2147483647 - 1, 2147483647, 7};
  for (int v : expect) {
    ASSERT_TRUE(SC_GetNumber());
    EXPECT_EQ(sc_Number, v) << sc_String;
  }
  EXPECT_FALSE(SC_GetNumber());
}

TEST_F(ScriptTest, WordsAndMatches)
{
  SC_OpenLumpByNum(W_GetNumForName("WORDS"));
  SC_MustGetStringName("MUSIC");  // letter case ignored
  const char *maps[] = {"E1M2", "e1m1", NULL};
  SC_MustGetString();
  EXPECT_EQ(SC_MatchString(maps), 1);
  EXPECT_EQ(SC_MustMatchString(maps), 1);
  SC_MustGetString();
  EXPECT_TRUE(SC_Compare("D_E1M1"));
  EXPECT_EQ(SC_MatchString(maps), -1);
}

TEST_F(ScriptTest, ScriptErrorsAreFatal)
{
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SC_Close();
        SC_GetString();
      },
      ::testing::ExitedWithCode(255), "SC_ call before SC_Open\\(\\)\\.");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SC_OpenLump("BADNUM");
        SC_MustGetNumber();
        SC_GetNumber();
      },
      ::testing::ExitedWithCode(255), "SC_GetNumber: Bad numeric constant \"12abc\"\\.\nScript BADNUM, Line 2");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SC_OpenLump("EMPTY");
        SC_MustGetString();
      },
      ::testing::ExitedWithCode(255), "Script error, \"EMPTY\" line 2: Missing string\\.");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SC_OpenLump("EMPTY");
        SC_MustGetNumber();
      },
      ::testing::ExitedWithCode(255), "Script error, \"EMPTY\" line 2: Missing integer\\.");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SC_OpenLump("WORDS");
        SC_MustGetStringName("sound");
      },
      ::testing::ExitedWithCode(255), "Script error, \"WORDS\" line 1: Bad syntax\\.");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        SC_OpenLump("NOSUCH");
      },
      ::testing::ExitedWithCode(255), "W_GetNumForName: NOSUCH not found");
}

}  // namespace
