// Option look-ups, the growing argument list, the command-line splitter and
// the bound on response-file expansion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m_argv.h"
#include "test_support.h"
#include "z_zone.h"

namespace {

// Installs a zone copy of the given arguments as myargv.
void SetArgs(std::vector<const char *> args)
{
  myargc = (int)args.size();
  myargv = (char **)Z_Malloc(sizeof(char *) * args.size(), PU_STATIC, NULL);
  for (size_t i = 0; i < args.size(); i++)
    myargv[i] = (char *)args[i];
}

TEST(Argv, CheckParmFindsTheLastMatchIgnoringCase)
{
  SetArgs({"ostrel", "-file", "a.wad", "-FILE", "b.wad"});
  EXPECT_EQ(M_CheckParm("-file"), 3);
  EXPECT_EQ(M_CheckParm("-File"), 3);
  EXPECT_EQ(M_CheckParm("-iwad"), 0);
  EXPECT_EQ(M_CheckParm("ostrel"), 0);   // the program name never matches
}

TEST(Argv, CheckParmEx)
{
  char a[] = "-x", b[] = "-y", c[] = "-X";
  char *list[] = {a, b, c};
  EXPECT_EQ(M_CheckParmEx("-x", list, 3), 2);
  EXPECT_EQ(M_CheckParmEx("-y", list, 3), 1);
  EXPECT_EQ(M_CheckParmEx("-x", list, 1), 0);   // index 0 is searched here
  EXPECT_EQ(M_CheckParmEx("-z", list, 3), -1);
  EXPECT_EQ(M_CheckParmEx("x", list, 0), -1);
  EXPECT_EQ(M_CheckParmEx(NULL, list, 3), -1);
  EXPECT_EQ(M_CheckParmEx("-x", NULL, 3), -1);
  char *nulls[] = {NULL, a};
  EXPECT_EQ(M_CheckParmEx("-x", nulls, 2), -1);
}

TEST(Argv, AddParamGrowsTheListWithCopies)
{
  SetArgs({"ostrel", "-nodraw"});
  char opt[] = "-warp";
  EXPECT_EQ(M_AddParam(opt), 3);
  opt[1] = 'X';   // the list holds its own copy
  EXPECT_EQ(M_AddParam("7"), 4);
  EXPECT_STREQ(myargv[0], "ostrel");
  EXPECT_STREQ(myargv[1], "-nodraw");
  EXPECT_STREQ(myargv[2], "-warp");
  EXPECT_STREQ(myargv[3], "7");
  EXPECT_EQ(M_CheckParm("-warp"), 2);
}

struct SplitCase {
  const char *text;
  std::vector<std::string> args;
};

// Counts, then fills buffers of exactly the counted sizes, as callers do.
std::vector<std::string> Split(const char *text, int *numchars)
{
  int n = -1, chars = -1;
  M_ParseCmdLine(text, NULL, NULL, &n, &chars);
  std::vector<char *> argv((size_t)n + 1);
  std::vector<char> args((size_t)chars + 1, '#');
  int n2 = -1, chars2 = -1;
  M_ParseCmdLine(text, argv.data(), args.data(), &n2, &chars2);
  EXPECT_EQ(n2, n);
  EXPECT_EQ(chars2, chars);
  EXPECT_EQ(args[(size_t)chars], '#') << "wrote past the counted size";
  *numchars = chars;
  std::vector<std::string> out;
  for (int i = 0; i < n; i++)
    out.push_back(argv[(size_t)i]);
  return out;
}

TEST(Argv, ParseCmdLineQuotingRules)
{
  const SplitCase cases[] = {
    {"-playdemo \"my demo.lmp\"", {"-playdemo", "my demo.lmp"}},
    {"a\\\"b", {"a\"b"}},                        // odd backslashes: a literal quote
    {"a\\\\\"b c\"", {"a\\b c"}},                // even: half of them, and the quote opens
    {"\"x\\\\\" y", {"x\\", "y"}},               // ... or closes
    {"\"a\"\"b\" c", {"a\"b c"}},                // doubled quote inside: literal, part ends
    {"\"a\"\" b", {"a\"", "b"}},                 // so the following blank separates
    {"a\\\\b \\", {"a\\\\b", "\\"}},            // backslashes without a quote stay as they are
    {"  \t-a\r\n-b\v\f ", {"-a", "-b"}},         // 9..13 separate; no empty arguments
    {"\"\"", {""}},                              // an empty quoted argument is an argument
    {"", {}},
    {"   ", {}},
    {"\xe9t\xe9 x", {"\xe9t\xe9", "x"}},          // high bytes are ordinary characters
    {"\"open ended", {"open ended"}},
  };
  for (const SplitCase &c : cases) {
    int chars;
    EXPECT_EQ(Split(c.text, &chars), c.args) << c.text;
    int expect_chars = 0;
    for (const std::string &a : c.args)
      expect_chars += (int)a.size() + 1;
    EXPECT_EQ(chars, expect_chars) << c.text;
  }
  int chars;
  Split("-playdemo \"my demo.lmp\"", &chars);
  EXPECT_EQ(chars, 22);
}

TEST(Argv, SelfIncludingResponseFilesAreBounded)
{
  // Each expansion puts the "@" argument back, as a file naming itself does.
  static int expansions;
  SetArgs({"ostrel", "@loop"});
  EXPECT_EXIT(
      {
        StdoutToStderr();
        M_ExpandResponseFiles([] { expansions++; });
      },
      ::testing::ExitedWithCode(255), "Response files expanded more than 64 times");

  // A finite chain stops as soon as no "@" is left.
  SetArgs({"ostrel", "-nodraw", "@a"});
  expansions = 0;
  M_ExpandResponseFiles([] {
    if (++expansions == 3)
      myargv[2] = (char *)"-nosound";
  });
  EXPECT_EQ(expansions, 3);
  EXPECT_FALSE(M_HasResponseFileArg());
}

}  // namespace
