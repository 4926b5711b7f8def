// Per-tic checksum lines: their format, the digest of the players' health,
// the final line, standard output, and identical files from identical runs.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "d_loop.h"
#include "g_state.h"
#include "game_support.h"
#include "p_checksum.h"
#include "test_support.h"
#include "wad_fixtures.h"

namespace {

struct ChecksumTest : ::testing::Test {
  void SetUp() override { ResetGameState(); }
};

TEST_F(ChecksumTest, OneLinePerTicOfThePlayersHealth)
{
  std::string file = MakeTempDir() + "/sums.txt";
  P_RecordChecksum(file.c_str());
  D_RunHeadless(35);  // tics 0..34: nobody in the game
  playeringame[0] = vtrue;
  players[0].health = 100;
  D_RunHeadless(1);
  playeringame[1] = vtrue;
  players[1].health = 25;
  D_RunHeadless(1);
  P_ChecksumFinal();
  P_RecordChecksum("-");  // ends the file

  std::vector<std::string> lines = SplitLines(ReadFileText(file));
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[0], "     0, d41d8cd98f0b24e980998ecf8427e");  // the digest of no text
  EXPECT_EQ(lines[34], "    34, d41d8cd98f0b24e980998ecf8427e");
  EXPECT_EQ(lines[35], "    35, f899139df5e159396431415e770c6dd");  // "100"; byte 0x05 is "5"
  EXPECT_EQ(lines[36], "    36, 76d0baca6075c45cd8a3a55fa6a23c5");  // "10025"
  EXPECT_EQ(lines[37].rfind("final: ", 0), 0u);
  EXPECT_GE(lines[37].size(), 7u + 16u);
}

TEST_F(ChecksumTest, DashWritesToStandardOutput)
{
  testing::internal::CaptureStdout();
  P_RecordChecksum("-");
  D_RunHeadless(2);
  P_ChecksumFinal();
  P_ChecksumFinal();  // a second final covers nothing since the first
  fflush(stdout);
  std::vector<std::string> lines = SplitLines(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "     1, d41d8cd98f0b24e980998ecf8427e");
  EXPECT_EQ(lines[3], "final: d41d8cd98f0b24e980998ecf8427e");
}

// The same inputs give the same file, tic for tic.
TEST_F(ChecksumTest, IdenticalRunsWriteIdenticalFiles)
{
  std::string dir = MakeTempDir();
  std::string files[2] = {dir + "/a.txt", dir + "/b.txt"};
  for (const std::string &f : files) {
    ResetGameState();
    playeringame[0] = playeringame[2] = vtrue;
    P_RecordChecksum(f.c_str());
    for (int tic = 0; tic < 70; tic++) {
      players[0].health = 100 - tic;
      players[2].health = tic * 7;
      D_RunHeadless(1);
    }
    P_ChecksumFinal();
  }
  P_RecordChecksum("-");
  std::string a = ReadFileText(files[0]);
  EXPECT_EQ(SplitLines(a).size(), 71u);
  EXPECT_EQ(a, ReadFileText(files[1]));
}

// The engine itself, headless, until an interrupt ends the main loop: one
// line per tic from tic 0, and a second run writes the same lines.
TEST(ChecksumRun, EngineWritesALinePerTicAndRunsAgree)
{
  std::string dir = MakeTempDir();
  std::string iwad = WriteCensusWad(dir, "sw.wad", "shareware");
  std::vector<std::string> files[2];
  for (int run = 0; run < 2; run++) {
    std::string sums = dir + "/sums" + std::to_string(run) + ".txt";
    std::string log = dir + "/log" + std::to_string(run) + ".txt";
    int logfd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(logfd, 0);
    pid_t pid = fork();
    if (pid == 0)
      ExecProgram({OSTREL_BINARY, "-iwad", iwad, "-nodraw", "-nosound", "-config", dir + "/x.cfg",
                   "-checksum", sums},
                  {}, "", logfd);
    close(logfd);
    // The file fills a block at a time: its first block is some hundred tics
    // (about three seconds); at most 30 s on a loaded machine.
    for (int i = 0; i < 600 && ReadFileText(sums).empty(); i++)
      usleep(50000);
    kill(pid, SIGINT);  // the loop never returns; the interrupt exits through the handlers
    int status = 0;
    waitpid(pid, &status, 0);
    std::string out = ReadFileText(log);
    EXPECT_NE(out.find("Exiting on signal 2"), std::string::npos) << out;
    files[run] = SplitLines(ReadFileText(sums));
    ASSERT_GE(files[run].size(), 35u) << out;
    const std::regex line("^ *[0-9]+, [0-9a-f]{16,32}$");
    for (size_t i = 0; i < files[run].size(); i++) {
      EXPECT_TRUE(std::regex_match(files[run][i], line)) << files[run][i];
      EXPECT_EQ(atoi(files[run][i].c_str()), (int)i);
    }
  }
  // The runs were stopped by the clock, so one may hold more tics.
  size_t common = std::min(files[0].size(), files[1].size());
  for (size_t i = 0; i < common; i++)
    EXPECT_EQ(files[0][i], files[1][i]);
}

TEST_F(ChecksumTest, UnwritableFileIsFatal)
{
  EXPECT_EXIT(
      {
        StdoutToStderr();
        P_RecordChecksum("/nonexistent-folder/sums.txt");
      },
      ::testing::ExitedWithCode(255), "cannot open /nonexistent-folder/sums.txt for writing checksum:\nNo such file");
}

}  // namespace
