// Screenshot names in a writable folder, the text conversions and growable
// arrays.

#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "c_console.h"
#include "i_video.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "m_misc.h"
#include "test_support.h"
#include "z_zone.h"

namespace {

// Any failure of stat reads as absent, whatever its cause, and a folder counts as existing just
// like a file.
bool Exists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The pending console text only needs to grow during the call: its length is noted first and what
// lies beyond that length is returned. If f shortened the text below that length, substr would
// throw. Standard output is captured and dropped, so what f prints there stays out of the test
// log.
std::string Told(void (*f)(void))
{
  size_t before = C_PendingText().size();
  testing::internal::CaptureStdout();
  f();
  testing::internal::GetCapturedStdout();
  return C_PendingText().substr(before);
}

// Puts a command line in the globals for as long as the object lives. The pointers lead into this
// object's own strings, so it must outlive every use of myargv. The destructor leaves an empty
// command line; it does not bring back an earlier one.
struct ShotDirArgs {
  std::vector<std::string> text;
  std::vector<char *> ptrs;
  explicit ShotDirArgs(const std::string &dir)
  {
    text = {"ostrel", "-shotdir", dir};
    // The loop runs by reference and after the list is complete. Pointers into copies, or into
    // strings a growing vector then moved, would dangle.
    for (auto &s : text)
      ptrs.push_back(s.data());
    myargc = (int)ptrs.size();
    myargv = ptrs.data();
  }
  ~ShotDirArgs()
  {
    myargc = 0;
    myargv = nullptr;
  }
};

// The screenshot number lives for the whole run, so the numbering cases run
// in this one test, in order.
TEST(MMisc, ScreenshotNamesContinueTheNumbering)
{
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 10, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  ASSERT_NE(s, nullptr);
  // The surface is what gets written. Setting screen to null further down is how the failing write
  // is provoked.
  screen = s;

  std::string dir = MakeTempDir();
  // Numbers 00 and 01 are taken, so the first shot must land on 02.
  WriteFileText(dir + "/vorn00.png", "");
  WriteFileText(dir + "/vorn01.png", "");
  {
    ShotDirArgs args(dir + "/");  // a trailing separator is dropped
    M_ScreenShot();
  }
  EXPECT_TRUE(Exists(dir + "/vorn02.png"));
  EXPECT_FALSE(Exists(dir + "/vorn03.png"));

  // The kept number goes on: a freed lower name is not tried again.
  unlink((dir + "/vorn00.png").c_str());
  {
    ShotDirArgs args(dir);
    M_ScreenShot();
  }
  EXPECT_TRUE(Exists(dir + "/vorn03.png"));
  EXPECT_FALSE(Exists(dir + "/vorn00.png"));

  // The setting is the second choice when "-shotdir" names no writable folder.
  std::string other = MakeTempDir();
  // The setting will point into a local string, so the old pointer has to be back before the test
  // returns.
  const char *saved = screenshot_dir;
  screenshot_dir = other.c_str();
  {
    ShotDirArgs args(dir + "/missing");
    M_ScreenShot();
  }
  EXPECT_TRUE(Exists(other + "/vorn04.png"));

  // A failed write tells the console player.
  screen = nullptr;
  std::string told = Told([] { M_ScreenShot(); });
  EXPECT_EQ(told, "M_ScreenShot: Error writing screenshot\n");
  screenshot_dir = saved;
  SDL_FreeSurface(s);
}

TEST(MMisc, WritableFolders)
{
  std::string dir = MakeTempDir();
  EXPECT_EQ(M_CheckWritableDir(NULL), nullptr);
  EXPECT_EQ(M_CheckWritableDir(""), nullptr);
  EXPECT_STREQ(M_CheckWritableDir(dir.c_str()), dir.c_str());
  // One separator of either kind is cut from the end, so the answer equals the plain folder name.
  EXPECT_STREQ(M_CheckWritableDir((dir + "/").c_str()), dir.c_str());
  EXPECT_STREQ(M_CheckWritableDir((dir + "\\").c_str()), dir.c_str());
  EXPECT_EQ(M_CheckWritableDir((dir + "/none").c_str()), nullptr);
  WriteFileText(dir + "/file", "x");
  EXPECT_EQ(M_CheckWritableDir((dir + "/file").c_str()), nullptr);  // a file is no folder
  if (geteuid() != 0) {  // the superuser may write anywhere
    std::string ro = dir + "/ro";
    // Mode 0555 allows reading and entering the folder but not writing to it.
    mkdir(ro.c_str(), 0555);
    EXPECT_EQ(M_CheckWritableDir(ro.c_str()), nullptr);
  }
}

TEST(MMisc, NumbersFromTexts)
{
  struct Case {
    const char *text;
    bool ok;
    int value;
  };
  // A leading zero selects octal only if the digits allow it: "010" is 8 in octal, while "08" is
  // read as decimal 8. "0xffffffff" is accepted as a 32-bit pattern and so comes out as -1.
  const Case cases[] = {
    {"0x1F", true, 31}, {"0X1F", true, 31}, {"010", true, 8}, {"08", true, 8},
    {"-5", true, -5},   {" 12", true, 12},  {"0", true, 0},   {"abc", false, 0},
    {"", false, 0},     {"0xffffffff", true, -1},
  };
  for (const auto &c : cases) {
    int v = 12345;
    EXPECT_EQ(M_StrToInt(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  float f;
  EXPECT_TRUE(M_StrToFloat(" 1.5", &f));
  EXPECT_EQ(f, 1.5f);
  EXPECT_FALSE(M_StrToFloat("x", &f));
  // The fraction is cut towards zero. Values outside the int range and NaN all give INT_MIN, even
  // the positive 1e20, while 2147483647.5 still fits once its fraction is gone.
  EXPECT_EQ(M_DoubleToInt(-2.9), -2);
  EXPECT_EQ(M_DoubleToInt(2.9), 2);
  EXPECT_EQ(M_DoubleToInt(1e20), INT_MIN);
  EXPECT_EQ(M_DoubleToInt(NAN), INT_MIN);
  EXPECT_EQ(M_DoubleToInt(-2147483648.5), INT_MIN);
  EXPECT_EQ(M_DoubleToInt(2147483647.5), INT_MAX);
}

TEST(MMisc, CaseAndTrimming)
{
  // The array is writable because the text is changed in place. The byte 0xC9 lies outside ASCII
  // and must survive both directions.
  char mixed[] = "MiXeD 1\xC9";
  EXPECT_STREQ(M_Strlwr(mixed), "mixed 1\xC9");
  EXPECT_STREQ(M_Strupr(mixed), "MIXED 1\xC9");

  char trail[] = "text \t\r\n";
  EXPECT_STREQ(M_StrRTrim(trail), "text");
  char spaces[] = "   ";
  EXPECT_STREQ(M_StrRTrim(spaces), " ");  // the first character stays
  char empty[] = "";
  EXPECT_STREQ(M_StrRTrim(empty), "");
  EXPECT_EQ(M_StrRTrim(NULL), nullptr);
}

TEST(MMisc, ArraysGrowTo128ThenDouble)
{
  array_t a = {NULL, 0, 0};
  int v = 7;
  M_ArrayAddItem(&a, &v, sizeof(int));
  EXPECT_EQ(a.capacity, 128);
  EXPECT_EQ(a.count, 1);
  // These 126 items bring the count to 127 without growth. The next one doubles the capacity
  // although one place is still free.
  for (int i = 1; i < 127; i++)
    M_ArrayAddItem(&a, &i, sizeof(int));
  EXPECT_EQ(a.capacity, 128);
  int *item = (int *)M_ArrayGetNewItem(&a, sizeof(int));  // the 128th
  *item = 127;
  EXPECT_EQ(a.capacity, 256);
  EXPECT_EQ(a.count, 128);
  // Fetched only after the last growth, since growing may move the items to another block.
  const int *items = (const int *)a.data;
  EXPECT_EQ(items[0], 7);
  EXPECT_EQ(items[126], 126);
  EXPECT_EQ(items[127], 127);

  // Clearing drops the items but keeps the storage for reuse; freeing gives the storage up as
  // well.
  M_ArrayClear(&a);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 256);
  M_ArrayFree(&a);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.capacity, 0);
}

}  // namespace
