// The window's sizes, options, mode choice and resolution list, headless:
// what the command line and the settings give, the platform's mode list
// through a stand-in, and the pitch test.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "c_console.h"
#include "i_video.h"
#include "m_argv.h"
#include "test_support.h"
#include "v_palette.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "w_wad.h"
#include "vtypes.h"
#include "v_video.h"

namespace {

// Shared by FakeModes and the tests as the platform's mode list; left empty, it makes FakeModes
// answer -1, the case without a list.
std::vector<video_size_t> fake_modes;
// Stands in for I_QueryModes. It fills at most max entries but returns the full count, so with 200
// modes and a smaller max the result is larger than the number of entries written. The flags are
// ignored, so the same list comes back for windowed and full-screen queries.
int FakeModes(uint32_t flags, video_size_t *modes, int max)
{
  (void)flags;
  if (fake_modes.empty())
    return -1;
  for (size_t i = 0; i < fake_modes.size() && (int)i < max; i++)
    modes[i] = fake_modes[i];
  return (int)fake_modes.size();
}

// Points the global myargc and myargv at its own strings, so the object must outlive every call
// that reads the command line. The newest object wins when several are alive.
struct Args {
  std::vector<std::string> text;
  std::vector<char *> ptrs;
  Args(std::initializer_list<const char *> a)
  {
    text.push_back("ostrel");
    for (const char *s : a)
      text.push_back(s);
    // The pointers are taken only once text has its final size: a later push_back could move the
    // strings and leave earlier pointers dangling.
    for (auto &s : text)
      ptrs.push_back(s.data());
    myargc = (int)ptrs.size();
    myargv = ptrs.data();
  }
  // Resets the globals rather than restoring earlier values, so that nothing points into strings
  // that are about to be freed.
  ~Args()
  {
    myargc = 0;
    myargv = nullptr;
  }
};

// Puts the globals that the resolution code reads and writes back to known values, since they
// outlive a single test.
struct ResolutionTest : ::testing::Test {
  void SetUp() override
  {
    I_QueryModes = FakeModes;
    fake_modes.clear();
    // I_FillScreenResolutionsList leaves an existing list alone, so the list of an earlier test
    // has to be emptied here or it would stay in force.
    screen_resolutions_list[0] = nullptr;
    screen_resolution_lowest = nullptr;
    // Filling the list leaves this pointing at one of the list's entries, so it is set back to a
    // literal for each test.
    screen_resolution = "640x480";
    desired_screenwidth = desired_screenheight = 0;
    use_fullscreen = desired_fullscreen = 0;
    try_to_reduce_cpu_cache_misses = 0;
    default_videomode = "32bit";
    V_Init();
  }
  void TearDown() override { V_Init(); }
};

// The OpenGL names match in different letter cases; the unlisted "8", an empty text and a null
// pointer all give the 32-bit mode.
TEST_F(ResolutionTest, ModeFromString)
{
  const struct {
    const char *text;
    video_mode_t mode;
  } cases[] = {{"32", VID_MODE32},    {"32bit", VID_MODE32}, {"gl", VID_MODEGL},
               {"OpenGL", VID_MODEGL}, {"GL", VID_MODEGL},    {"8", VID_MODE32},
               {"", VID_MODE32},       {nullptr, VID_MODE32}};
  for (const auto &c : cases)
    EXPECT_EQ(I_GetModeFromString(c.text), c.mode) << (c.text ? c.text : "null");
}

// The size of this run and the wanted size are kept apart because the options differ: -width and
// -height change both, while -geom changes only this run. With "-geom 800x600w" over a setting of
// 1024x768 the window is 800x600 and the wanted size stays 1024x768.
struct SizeCase {
  std::vector<const char *> args;
  const char *setting;
  int w, h;           // the window's size for this run
  int wanted_w, wanted_h;
  int fullscreen;     // desired_fullscreen
};

TEST_F(ResolutionTest, CommandLineAndSettingSizes)
{
  const SizeCase cases[] = {
    {{}, "640x480", 640, 480, 640, 480, 0},
    {{}, "1024x768", 1024, 768, 1024, 768, 0},
    {{"-width", "800", "-height", "500"}, "640x480", 800, 500, 800, 500, 0},
    {{"-geom", "800x600w"}, "1024x768", 800, 600, 1024, 768, 0},
    {{"-geom", "800-600"}, "1024x768", 1024, 768, 1024, 768, 0},
    {{"-geometry", "1024x768F"}, "640x480", 1024, 768, 640, 480, 1},
    {{"-geom", "800X600"}, "640x480", 800, 600, 640, 480, 0},
    {{"-geom", "800"}, "640x480", 640, 480, 640, 480, 0},
    {{"-fullscreen"}, "640x480", 640, 480, 640, 480, 1},
    {{"-fullscreen", "-window"}, "640x480", 640, 480, 640, 480, 0},
    {{"-nowindow"}, "640x480", 640, 480, 640, 480, 1},
    {{"-width"}, "640x480", 640, 480, 640, 480, 0},  // no number follows
    // Sizes outside 320x200 .. 8192x8192 fall back with a warning.
    {{"-width", "0"}, "800x600", 800, 600, 800, 600, 0},
    {{"-width", "-640"}, "800x600", 800, 600, 800, 600, 0},
    {{"-height", "100000"}, "800x600", 800, 600, 800, 600, 0},
    {{"-width", "12abc"}, "800x600", 800, 600, 800, 600, 0},
    {{"-geom", "100x100"}, "800x600", 800, 600, 800, 600, 0},
    {{}, "99999x480", 640, 480, 640, 480, 0},
    {{}, "320x199", 640, 480, 640, 480, 0},
    {{}, "320x200", 320, 200, 320, 200, 0},
    {{}, "8192x8192", 8192, 8192, 8192, 8192, 0},
    {{}, "junk", 640, 480, 640, 480, 0},
  };
  for (const SizeCase &c : cases) {
    // The framework calls SetUp once per test, not per row; without this call a desired_fullscreen
    // of 1 from one row would leak into the next.
    SetUp();
    std::string label = c.setting;
    for (const char *a : c.args)
      label += std::string(" ") + a;
    // Here for its destructor: the row's arguments are in a vector, which the initializer list
    // cannot take, so myargv is set by hand below. Being declared before keep and ptrs, this
    // object is destroyed after them and then clears the globals.
    Args args({});
    std::vector<std::string> keep = {"ostrel"};
    for (const char *a : c.args)
      keep.push_back(a);
    std::vector<char *> ptrs;
    for (auto &s : keep)
      ptrs.push_back(s.data());
    myargc = (int)ptrs.size();
    myargv = ptrs.data();
    screen_resolution = c.setting;
    I_InitScreenResolution();
    EXPECT_EQ(REAL_SCREENWIDTH, c.w) << label;
    EXPECT_EQ(REAL_SCREENHEIGHT, c.h) << label;
    EXPECT_EQ(SCREENWIDTH, c.w) << label;
    EXPECT_EQ(desired_screenwidth, c.wanted_w) << label;
    EXPECT_EQ(desired_screenheight, c.wanted_h) << label;
    EXPECT_EQ(desired_fullscreen, c.fullscreen) << label;
    // Four bytes a pixel and no padding, as the pitch test is switched off in SetUp: a width of
    // 800 gives 3200.
    EXPECT_EQ(SCREENPITCH, c.w * 4) << label;
    // These screens take the size of the window, with int_pitch counted in 32-bit pixels and not
    // in bytes; screen 3 gets no size here.
    for (int s : {0, 1, 2, 4}) {
      EXPECT_EQ(screens[s].width, c.w) << label;
      EXPECT_EQ(screens[s].int_pitch, c.w) << label;
    }
    EXPECT_EQ(screens[3].width, 0) << label;
  }
}

TEST_F(ResolutionTest, VidmodeOptionChoosesTheMode)
{
  Args args({"-vidmode", "gl"});
  I_InitScreenResolution();
  EXPECT_EQ(V_GetMode(), VID_MODEGL);
  EXPECT_EQ(SCREENPITCH, 640);  // OpenGL: the pitch is the width

  // With no -vidmode option the setting decides; further down the option "32" overrides the same
  // "opengl" setting.
  Args args2({});
  default_videomode = "opengl";
  I_InitScreenResolution();
  EXPECT_EQ(V_GetMode(), VID_MODEGL);
  Args args3({"-vidmode", "32"});
  I_InitScreenResolution();
  EXPECT_EQ(V_GetMode(), VID_MODE32);
  EXPECT_NE(C_PendingText().find("I_InitScreenResolution: Using resolution 640x480\n"),
            std::string::npos);
}

TEST_F(ResolutionTest, ListKeepsAtMost126ModesSmallestFirst)
{
  // 200 modes, largest first, each listed twice (two refresh rates).
  for (int i = 0; i < 100; i++) {
    // Entries 2i and 2i+1 hold the same size, so the first 126 entries cover i from 0 to 62. The
    // smallest of them is 4000-620 by 3000-620, that is 3380x2380.
    fake_modes.push_back({4000 - i * 10, 3000 - i * 10});
    fake_modes.push_back({4000 - i * 10, 3000 - i * 10});
  }
  desired_screenwidth = 640;
  desired_screenheight = 480;
  I_FillScreenResolutionsList();
  // The first 126 platform entries are 63 distinct sizes; the wanted size,
  // missing from them, goes first.
  int n = 0;
  while (screen_resolutions_list[n])
    n++;
  EXPECT_EQ(n, 64);
  EXPECT_STREQ(screen_resolutions_list[0], "640x480");
  EXPECT_STREQ(screen_resolution, "640x480");
  // Compares addresses, not text: the setting must point at the list's own entry.
  EXPECT_EQ(screen_resolution, screen_resolutions_list[0]);
  EXPECT_STREQ(screen_resolutions_list[1], "3380x2380");  // smallest kept
  EXPECT_STREQ(screen_resolutions_list[63], "4000x3000");
  // The lowest size comes from the platform's modes, not from the smaller wanted size put in front
  // of them.
  EXPECT_STREQ(screen_resolution_lowest, "3380x2380");

  // Built once: a second call changes nothing.
  fake_modes.clear();
  // A rebuild from the now empty mode list would leave only the wanted size and a null in slot 1,
  // so the old entry there shows that the list was kept.
  I_FillScreenResolutionsList();
  EXPECT_STREQ(screen_resolutions_list[1], "3380x2380");
}

TEST_F(ResolutionTest, ListWithoutDuplicatesAndTheWantedSizeInIt)
{
  fake_modes = {{1920, 1080}, {1280, 1024}, {1024, 768}, {1024, 768}, {800, 600}, {640, 480}};
  desired_screenwidth = 1024;
  desired_screenheight = 768;
  I_FillScreenResolutionsList();
  const char *expect[] = {"640x480", "800x600", "1024x768", "1280x1024", "1920x1080", nullptr};
  // Goes through index 5 as well, to check the null that ends the list.
  for (int i = 0; i < 6; i++)
    EXPECT_STREQ(screen_resolutions_list[i], expect[i]) << i;
  EXPECT_EQ(screen_resolution, screen_resolutions_list[2]);
}

TEST_F(ResolutionTest, NoListGivesTheWantedSizeAlone)
{
  desired_screenwidth = 800;
  desired_screenheight = 600;
  I_FillScreenResolutionsList();
  EXPECT_STREQ(screen_resolutions_list[0], "800x600");
  EXPECT_EQ(screen_resolutions_list[1], nullptr);
  EXPECT_EQ(screen_resolution_lowest, nullptr);
}

TEST_F(ResolutionTest, ClosestResolution)
{
  fake_modes = {{1920, 1080}, {1280, 720}, {1024, 768}, {960, 720}, {800, 600}};
  // Both variables carry the wanted size in and the chosen size out, so they are set again before
  // each call.
  int w = 1000, h = 700;
  I_ClosestResolution(&w, &h, SDL_OPENGL | SDL_FULLSCREEN);
  EXPECT_EQ(w, 960);  // 40^2+20^2 = 2000 beats 24^2+68^2 = 5200
  EXPECT_EQ(h, 720);
  w = 800, h = 600;
  I_ClosestResolution(&w, &h, SDL_OPENGL | SDL_FULLSCREEN);
  EXPECT_EQ(w, 800);
  fake_modes = {{1000, 710}, {1000, 690}};  // equal distances: the first wins
  w = 1000, h = 700;
  I_ClosestResolution(&w, &h, 0);
  EXPECT_EQ(h, 710);
  fake_modes.clear();  // any size allowed
  w = 1000, h = 700;
  I_ClosestResolution(&w, &h, 0);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 700);

  // Full-screen OpenGL mode takes the nearest listed size.
  fake_modes = {{1920, 1080}, {1280, 720}, {1024, 768}, {960, 720}, {800, 600}};
  screen_resolution = "1000x700";
  Args args({"-vidmode", "gl", "-fullscreen"});
  // The same choice as in the first call above, now reached through the options: 1000x700 becomes
  // 960x720.
  I_InitScreenResolution();
  EXPECT_EQ(SCREENWIDTH, 960);
  EXPECT_EQ(SCREENHEIGHT, 720);
}

TEST_F(ResolutionTest, PitchTestTriesTwoCandidates)
{
  // SetUp turns this off, so it has to be switched on before the sizes are calculated.
  try_to_reduce_cpu_cache_misses = 1;
  V_InitMode(VID_MODE32);
  // 1000 pixels of four bytes make 4000, and the two candidates lie 32 and 64 bytes above that.
  I_CalculateRes(1000, 480);
  const std::string &log = C_PendingText();
  EXPECT_NE(log.find("I_CalculateRes: trying to optimize screen pitch\n"), std::string::npos);
  EXPECT_NE(log.find(" test case for pitch=4032 is processed "), std::string::npos);
  EXPECT_NE(log.find(" test case for pitch=4064 is processed "), std::string::npos);
  // Either candidate may win, so the test accepts both and builds the expected log line from the
  // pitch chosen. Only the pitch grows; the width stays 1000.
  EXPECT_TRUE(SCREENPITCH == 4032 || SCREENPITCH == 4064) << SCREENPITCH;
  EXPECT_NE(log.find(" optimized screen pitch is " + std::to_string(SCREENPITCH) + "\n"),
            std::string::npos);
  EXPECT_EQ(SCREENWIDTH, 1000);
  EXPECT_GT(I_TestCPUCacheMisses(64, 8, 1), 0);
}

}  // namespace

namespace {

// The working directory and FONTCONFIG_PATH belong to the whole process, so both are put right
// after each test; the variable is also cleared beforehand in case the caller's environment has
// it.
struct FontsTest : ::testing::Test {
  std::string saved_cwd;
  void SetUp() override
  {
    char buf[4096];
    // If the directory cannot be read, "." turns the later change back into a step that does
    // nothing.
    saved_cwd = getcwd(buf, sizeof(buf)) ? buf : ".";
    unsetenv("FONTCONFIG_PATH");
  }
  void TearDown() override
  {
    if (chdir(saved_cwd.c_str()) != 0)
      ADD_FAILURE() << "chdir back failed";
    unsetenv("FONTCONFIG_PATH");
  }
};

TEST_F(FontsTest, MissingFolderIsNoError)
{
  ASSERT_EQ(chdir(MakeTempDir().c_str()), 0);
  // The console text keeps growing across tests, so the searches start at its present end and
  // cannot match an older message.
  size_t from = C_PendingText().size();
  I_LoadCustomFonts();
  EXPECT_NE(C_PendingText().find("I_LoadCustomFonts: Loading custom fonts\n", from),
            std::string::npos);
  // The console keeps its text escaped for markup.
  EXPECT_NE(C_PendingText().find("  No font folder &apos;fonts&apos;\n", from), std::string::npos);
}

TEST_F(FontsTest, FilesThatAreNoFontsAreReportedAndSkipped)
{
  std::string dir = MakeTempDir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::filesystem::create_directory("fonts");
  WriteFileText("fonts/readme.txt", "not a font\n");
  size_t from = C_PendingText().size();
  I_LoadCustomFonts();
  EXPECT_NE(C_PendingText().find("  Failed to load font fonts/readme.txt\n", from),
            std::string::npos);
  // Without a fonts.conf of its own the folder must not replace the
  // system's fontconfig configuration.
  EXPECT_EQ(getenv("FONTCONFIG_PATH"), nullptr);

  WriteFileText("fonts/fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  I_LoadCustomFonts();
  ASSERT_NE(getenv("FONTCONFIG_PATH"), nullptr);
  // The value is relative, so it names the right folder only while the test's directory is the
  // current one.
  EXPECT_STREQ(getenv("FONTCONFIG_PATH"), "fonts");
}

TEST(VideoDriver, UnknownDriverIsRetriedWithTheDefault)
{
  // Runs the engine as a child with DISPLAY and SDL_VIDEODRIVER emptied, so the driver name comes
  // from the option alone. Only the message about the failed first attempt is checked, not the
  // exit status.
  RunResult r = RunProgram({OSTREL_BINARY, "-videodriver", "nosuchdriver", "-nosound"},
                           {"DISPLAY=", "SDL_VIDEODRIVER="}, MakeTempDir());
  EXPECT_NE(r.out.find("Could not initialize SDL with SDL_VIDEODRIVER=nosuchdriver ["),
            std::string::npos)
    << r.out;
}

}  // namespace
