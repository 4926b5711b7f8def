// The executable's folder and the data-file search along its table of places.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "c_console.h"
#include "i_sysfile.h"
#include "test_support.h"
#include "zone_text.h"
#include "z_zone.h"

namespace {

// Checks how the engine finds its own folder and in which order it looks for data files. The
// folder is compared with the link in /proc/self/exe and with paths split by hand. The search
// tests put empty files into temporary folders, which SearchTest publishes through HOME and
// VORNWADDIR, and compare the path that comes back. Found paths go through TakeZoneText to become
// strings, while a failed search is compared with null directly.
TEST(SysFile, ExecutableFolder)
{
  char self[4096];
  // readlink writes no terminator, so one byte is held back for the zero stored below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  EXPECT_EQ(std::string(I_VornExeDir()), std::filesystem::path(self).parent_path().string());

  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  EXPECT_EQ(TakeZoneText(I_ExeDirFromArgv0("/opt/games/ostrel")), "/opt/games");
  EXPECT_EQ(TakeZoneText(I_ExeDirFromArgv0("C:\\games\\ostrel.exe")), "C:\\games");
  EXPECT_EQ(TakeZoneText(I_ExeDirFromArgv0("ostrel")), cwd);   // a bare name: the current folder
  EXPECT_EQ(TakeZoneText(I_ExeDirFromArgv0("./ostrel")), cwd);

  EXPECT_TRUE(HasTrailingSlash("a/"));
  EXPECT_TRUE(HasTrailingSlash("a\\"));
  EXPECT_FALSE(HasTrailingSlash("a"));
  EXPECT_FALSE(HasTrailingSlash(""));
  EXPECT_STRNE(I_GetTempDir(), "");
}

// Each test gets fresh folders, and SetUp overwrites both variables, so a test may unset them
// without affecting the next.
struct SearchTest : ::testing::Test {
  std::string home, waddir;
  void SetUp() override
  {
    home = MakeTempDir();
    waddir = MakeTempDir();
    std::filesystem::create_directory(home + "/vorn");
    setenv("HOME", home.c_str(), 1);
    setenv("VORNWADDIR", waddir.c_str(), 1);
  }
};

TEST_F(SearchTest, PlacesAreTriedInTableOrder)
{
  const std::string name = "ostrel-search-test";
  WriteFileText(home + "/" + name + ".wad", "");
  WriteFileText(home + "/vorn/" + name + ".wad", "");
  WriteFileText(waddir + "/" + name + ".wad", "");

  // Three copies exist, and each is removed once found, so that the next lookup reveals the place
  // after it.
  EXPECT_EQ(TakeZoneText(I_FindFile(name.c_str(), ".wad")), waddir + "/" + name + ".wad");
  EXPECT_NE(C_PendingText().find(" found " + waddir + "/" + name + ".wad\n"), std::string::npos);
  std::filesystem::remove(waddir + "/" + name + ".wad");
  EXPECT_EQ(TakeZoneText(I_FindFile(name.c_str(), ".wad")), home + "/vorn/" + name + ".wad");
  std::filesystem::remove(home + "/vorn/" + name + ".wad");
  EXPECT_EQ(TakeZoneText(I_FindFile2(name.c_str(), ".wad")), home + "/" + name + ".wad");

  // The name as given (entry 1) comes before every folder but the program's.
  std::string here = MakeTempDir();
  WriteFileText(here + "/" + name + ".wad", "");
  EXPECT_EQ(TakeZoneText(I_FindFile((here + "/" + name).c_str(), ".wad")), here + "/" + name + ".wad");

  // The copy in here remains, but a bare name does not lead to it.
  std::filesystem::remove(home + "/" + name + ".wad");
  EXPECT_EQ(I_FindFile(name.c_str(), ".wad"), nullptr);
  EXPECT_EQ(I_FindFile(NULL, ".wad"), nullptr);
}

TEST_F(SearchTest, BareNameIsPreferredOverTheExtension)
{
  WriteFileText(waddir + "/both", "");
  WriteFileText(waddir + "/both.wad", "");
  EXPECT_EQ(TakeZoneText(I_FindFile("both", ".wad")), waddir + "/both");
  // With a null extension the name is tried as it stands.
  EXPECT_EQ(TakeZoneText(I_FindFile("both.wad", NULL)), waddir + "/both.wad");
  // A folder of the name is not a file.
  std::filesystem::create_directory(waddir + "/dir.wad");
  EXPECT_EQ(I_FindFile("dir", ".wad"), nullptr);
}

TEST_F(SearchTest, UnsetVariablesAreSkippedSilently)
{
  // The file does exist in the home folder, so only the unset HOME can hide it.
  WriteFileText(home + "/lonely.wad", "");
  unsetenv("HOME");
  unsetenv("VORNWADDIR");
  // An unchanged length shows that the failed search logged nothing.
  size_t before = C_PendingText().size();
  EXPECT_EQ(I_FindFile("lonely", ".wad"), nullptr);
  EXPECT_EQ(C_PendingText().size(), before);
}

}  // namespace
