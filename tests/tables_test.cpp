// The trigonometric tables as the renderer loads them from the engine's own
// resource file: the generated file, a byte-swapped and a damaged one.

#include <gtest/gtest.h>

#include "d_files.h"
#include "test_support.h"
#include "tables.h"
#include "w_wad.h"

namespace {

// An ostrel.wad variant made by the generator, as the only file of the directory.
void BuildVariant(const char *option)
{
  std::string dir = MakeTempDir();
  std::string path = dir + "/ostrel.wad";
  std::vector<std::string> args = {OSTREL_MKOSTRELWAD, path};
  if (option)
    args.push_back(option);
  RunResult r = RunProgram(args);
  EXPECT_EQ(0, r.status) << r.out;
  W_ReleaseAllWads();
  D_AddFile(path.c_str(), source_auto_load);
  W_Init();
}

std::string LoadVariant(const char *option)
{
  BuildVariant(option);
  testing::internal::CaptureStdout();
  R_LoadTrigTables();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

void ExpectPublishedSamples(void)
{
  EXPECT_EQ(25, finesine[0]);
  EXPECT_EQ(75, finesine[1]);
  EXPECT_EQ(65535, finecosine[0]);
  EXPECT_EQ(-25, finesine[4096]);
  EXPECT_EQ(finesine[100], finesine[8192 + 100]);
  EXPECT_EQ(25, finetangent[2048]);
  EXPECT_EQ(-25, finetangent[2047]);
  EXPECT_EQ(0u, tantoangle[0]);
  EXPECT_EQ(ANG45, tantoangle[2048]);
}

}  // namespace

TEST(TrigTables, GeneratedFileLoadsInTheRightOrder)
{
  std::string out = LoadVariant(nullptr);
  EXPECT_EQ("Endianness...ok.", out);
  ExpectPublishedSamples();
}

TEST(TrigTables, ByteSwappedFileIsCorrected)
{
  std::string out = LoadVariant("--swap-trig");
  EXPECT_EQ("Endianness...corrected.", out);
  ExpectPublishedSamples();
}

TEST(TrigTablesDeathTest, ShortSineTableIsFatal)
{
  EXPECT_EXIT(
      {
        StdoutToStderr();
        BuildVariant("--short-sine");
        R_LoadTrigTables();
      },
      testing::ExitedWithCode(255), "R_LoadTrigTables: Invalid SINETABL");
}

TEST(TrigTablesDeathTest, MissingTablesAreFatal)
{
  EXPECT_EXIT(
      {
        StdoutToStderr();
        BuildVariant("--no-trig");
        R_LoadTrigTables();
      },
      testing::ExitedWithCode(255), "Failed to locate trig tables");
}
