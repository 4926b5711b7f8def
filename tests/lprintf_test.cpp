// Levelled output, the output masks, the bounded formatter, I_Error's exit
// path and the debug channels.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "c_console.h"
#include "i_system.h"
#include "lprintf.h"
#include "test_support.h"

namespace {

struct MaskCase {
  const char *letters;
  int mask;
};

TEST(Logging, OutputMaskLetters)
{
  const MaskCase cases[] = {
    {"ICWEFDA", 127}, {"iwef", 1 | 4 | 8 | 16}, {"wxe", 4 | 8}, {"", 0}, {"D", 32}, {"a", 64},
  };
  for (const auto &c : cases)
    EXPECT_EQ(D_ParseOutputMask(c.letters), c.mask) << c.letters;
}

TEST(Logging, LevelsShownFollowTheMask)
{
  int saved = cons_output_mask;
  cons_output_mask = D_ParseOutputMask("IWEF");
  size_t before = C_PendingText().size();
  EXPECT_EQ(lprintf(LO_DEBUG, "hidden %d\n", 1), 0);
  EXPECT_EQ(C_PendingText().size(), before);
  EXPECT_EQ(lprintf(LO_INFO | LO_ALWAYS, "shown\n"), 6);
  cons_output_mask = D_ParseOutputMask("A");
  EXPECT_EQ(lprintf(LO_INFO | LO_ALWAYS, "either bit\n"), 11);
  cons_output_mask = saved;
  EXPECT_NE(C_PendingText().find("shown\neither bit\n"), std::string::npos);
}

TEST(Logging, PendingConsoleTextIsCapped)
{
  std::string line(1000, 'x');
  line += '\n';
  testing::internal::CaptureStdout();
  for (int i = 0; i < 400; i++)
    C_Write(line.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_LE(C_PendingText().size(), (size_t)C_PENDING_MAX);
  EXPECT_EQ(C_PendingText().back(), '\n');
}

TEST(Logging, BoundedFormatterFollowsC99)
{
  char buf[16];
  EXPECT_EQ(vorn_snprintf(nullptr, 0, "%d", 123), 3);
  memset(buf, '?', sizeof(buf));
  EXPECT_EQ(vorn_snprintf(buf, 4, "%s", "abcdef"), 6);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(vorn_snprintf(buf, 7, "%s", "abcdef"), 6);
  EXPECT_STREQ(buf, "abcdef");
}

TEST(Logging, ErrorPrintsAndExitsWith255)
{
  EXPECT_EXIT((StdoutToStderr(), I_Error("oops %d", 7)), ::testing::ExitedWithCode(255), "oops 7\n");
}

// Progress text leaves its line open ("R_InitData: Textures Flats "); the
// fatal message that follows starts on a new line, and only then.
TEST(Logging, AnErrorAfterProgressTextStartsOnANewLine)
{
  EXPECT_EXIT(
      {
        StdoutToStderr();
        lprintf(LO_INFO, "R_InitData: %s ", "Textures");
        I_Error("R_InitTextures: %d errors", 2);
      },
      ::testing::ExitedWithCode(255), "^R_InitData: Textures \nR_InitTextures: 2 errors\n$");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        lprintf(LO_INFO, "%s", std::string(3000, 'x').append("\n").c_str());
        I_Error("next");
      },
      ::testing::ExitedWithCode(255), "x\nnext\n$");
}

TEST(Logging, LongErrorMessagesAreCut)
{
  std::string longmsg(3000, 'm');
  EXPECT_EXIT(
      {
        StdoutToStderr();
        I_Error("%s", longmsg.c_str());
      },
      ::testing::ExitedWithCode(255), "^m{2047}\n$");
}

TEST(Logging, ErrorDuringExitReturns)
{
  // An exit handler that fails must not exit a second time.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        atexit([] {
          I_Error("inside handler");
          fprintf(stderr, "returned\n");
        });
        I_SafeExit(-1);
      },
      ::testing::ExitedWithCode(255), "inside handler\nreturned\n");
}

TEST(Logging, DebugChannels)
{
  D_Log(LOG_NET, "before init %d\n", 1);  // nothing, no failure
  D_InitLogging();
  D_Log(LOG_SYNC, "unbound\n");
  std::string dir = MakeTempDir();
  std::string path = dir + "/net.log";
  D_EnableLogChannel(LOG_NET, path.c_str());
  D_Log(LOG_NET, "tic %d\n", 42);
  EXPECT_EQ(ReadFileText(path), "tic 42\n");  // flushed at once

  EXPECT_EXIT((StdoutToStderr(), D_Log((log_channel_e)6, "x")), ::testing::ExitedWithCode(255),
              "D_Log: Invalid channel 6 \\(valid: 0 - 5\\)");
  EXPECT_EXIT((StdoutToStderr(), D_Log((log_channel_e)-1, "x")), ::testing::ExitedWithCode(255),
              "D_Log: Invalid channel -1");
  EXPECT_EXIT((StdoutToStderr(), D_EnableLogChannel(LOG_MEM, "/nonexistent/dir/x.log")),
              ::testing::ExitedWithCode(255), "Error opening log file /nonexistent/dir/x.log: ");
}

}  // namespace
