// The melt wipe: the capture of the old and new frames, the column delays
// and where their random numbers come from, the speed of a column, the
// picture after each step (against a model and as kept pictures), and a
// demo through a level exit whose checksums do not care about wipes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d_display.h"
#include "f_wipe.h"
#include "g_state.h"
#include "level_support.h"
#include "m_configvars.h"
#include "m_random.h"
#include "render_support.h"
#include "r_main.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "demo_support.h"
#include "mapbuilder.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

uint32_t *Row(int scrn, int y)
{
  return (uint32_t *)(screens[scrn].data + (size_t)y * screens[scrn].byte_pitch);
}

// A bare software frame of the size and pitch, without any data files.
void SetFrame(int width, int height, int pitch)
{
  V_InitMode(VID_MODE32);
  V_FreeScreens();
  for (screeninfo_t &s : screens)
    s = screeninfo_t();
  SCREENWIDTH = REAL_SCREENWIDTH = width;
  SCREENHEIGHT = REAL_SCREENHEIGHT = height;
  SCREENPITCH = REAL_SCREENPITCH = pitch;
  screens[0] = {nullptr, vfalse, width, height, pitch, pitch / 4};
  V_AllocScreen(&screens[0]);
  R_InitMeltRes();
}

// Two pictures that differ in every pixel and tell every row and column apart.
uint32_t OldPixel(int x, int y) { return 0x800000u | (uint32_t)(y << 8) | (uint32_t)(x & 0xFF); }
uint32_t NewPixel(int x, int y) { return 0x400000u | (uint32_t)((x & 0xFF) << 8) | (uint32_t)(y & 0xFF); }

void Paint(uint32_t (*pixel)(int, int))
{
  for (int y = 0; y < SCREENHEIGHT; y++)
    for (int x = 0; x < SCREENWIDTH; x++)
      Row(0, y)[x] = pixel(x, y);
}

// The frames kept in plain memory, to compare the melted frame against.
struct Pictures {
  std::vector<uint32_t> old_frame, new_frame;
  void Keep(std::vector<uint32_t> *into)
  {
    into->resize((size_t)SCREENWIDTH * SCREENHEIGHT);
    for (int y = 0; y < SCREENHEIGHT; y++)
      memcpy(&(*into)[(size_t)y * SCREENWIDTH], Row(0, y), (size_t)SCREENWIDTH * 4);
  }
};

// Where every column stands: above its offset the new picture, below it the
// old one moved down by the offset. The number of pixels that disagree.
int MeltedPixelsWrong(const Pictures &p)
{
  int wrong = 0;
  for (int x = 0; x < SCREENWIDTH; x++) {
    int off = y_lookup[x] > 0 ? y_lookup[x] : 0;
    for (int y = 0; y < SCREENHEIGHT; y++) {
      uint32_t want = y < off ? p.new_frame[(size_t)y * SCREENWIDTH + x]
                              : p.old_frame[(size_t)(y - off) * SCREENWIDTH + x];
      wrong += (Row(0, y)[x] & 0xFFFFFF) != (want & 0xFFFFFF);
    }
  }
  return wrong;
}

struct Wipe : ::testing::Test {
  void SetUp() override
  {
    render_wipescreen = 1;
    wasWiped = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
    compatibility_level = jov_compatibility;
    rngseed = 1993;
    M_ClearRandom();
  }
  void TearDown() override { render_wipescreen = 0; }

  // Old frame, start capture, new frame, end capture.
  Pictures Capture(uint32_t (*old_px)(int, int) = OldPixel, uint32_t (*new_px)(int, int) = NewPixel)
  {
    Pictures p;
    Paint(old_px);
    p.Keep(&p.old_frame);
    wipe_StartScreen();
    Paint(new_px);
    p.Keep(&p.new_frame);
    wipe_EndScreen();
    return p;
  }
};

TEST_F(Wipe, CapturesTheFramesAndStartsFromTheOldOne)
{
  SetFrame(320, 200, 320 * 4 + 32);
  Pictures p = Capture();
  EXPECT_FALSE(wasWiped);
  ASSERT_NE(screens[2].data, nullptr);
  ASSERT_NE(screens[3].data, nullptr);
  EXPECT_EQ(screens[2].data, wipe_scr_start.data);
  EXPECT_EQ(screens[3].data, wipe_scr_end.data);
  for (int y = 0; y < SCREENHEIGHT; y += 37)
    for (int x = 0; x < SCREENWIDTH; x += 23) {
      EXPECT_EQ(Row(0, y)[x], OldPixel(x, y));  // the frame shows the old picture again
      EXPECT_EQ(Row(2, y)[x], OldPixel(x, y));
      EXPECT_EQ(Row(3, y)[x], NewPixel(x, y));
    }
  // The melt ends with the new picture and the pictures freed.
  int calls = 1;
  while (!wipe_ScreenWipe(1))
    calls++;
  EXPECT_LE(calls, 43);
  EXPECT_EQ(MeltedPixelsWrong(p), 0);
  EXPECT_EQ(screens[2].data, nullptr);
  EXPECT_EQ(screens[3].data, nullptr);
  EXPECT_EQ(screens[2].width, 0);
}

TEST_F(Wipe, OffOrTwiceLeavesTheCaptureAlone)
{
  SetFrame(320, 200, 320 * 4);
  render_wipescreen = 0;
  wipe_StartScreen();
  EXPECT_FALSE(wasWiped);
  wasWiped = vtrue;
  wipe_EndScreen();
  EXPECT_TRUE(wasWiped);
  EXPECT_EQ(wipe_ScreenWipe(5), 0);

  render_wipescreen = 1;
  wasWiped = vfalse;
  Paint(OldPixel);
  wipe_StartScreen();
  EXPECT_TRUE(wasWiped);
  Paint(NewPixel);
  wipe_StartScreen();  // a second start keeps the first picture
  EXPECT_EQ(Row(2, 7)[9], OldPixel(9, 7));
  wipe_EndScreen();
  EXPECT_FALSE(wasWiped);
  wipe_EndScreen();  // nothing waits: the frame stays as it is
  EXPECT_EQ(Row(0, 7)[9], OldPixel(9, 7));
  EXPECT_EQ(wipe_ScreenWipe(0), 1);
}

TEST_F(Wipe, PitchOfAWholeKilobyteGrowsBy32)
{
  SetFrame(1280, 20, 5120);
  Capture();
  EXPECT_EQ(wipe_scr_start.byte_pitch, 5152);
  EXPECT_EQ(wipe_scr_end.byte_pitch, 5152);
  EXPECT_EQ(screens[2].byte_pitch, 5152);
  EXPECT_EQ(screens[2].int_pitch, 5152 / 4);
  wipe_ScreenWipe(0);
  SetFrame(1280, 20, 5124);
  Capture();
  EXPECT_EQ(wipe_scr_start.byte_pitch, 5124);
  wipe_ScreenWipe(0);
}

// The delays after set-up, read back through a step of 0 tics, which
// changes nothing and reports completion at once.
TEST_F(Wipe, DelaysStayWithinFifteenStepsAndNeighboursWithinOne)
{
  SetFrame(640, 200, 640 * 4);
  Pictures p = Capture();
  EXPECT_EQ(wipe_ScreenWipe(0), 1);
  int lowest = 0;
  for (int x = 0; x < SCREENWIDTH; x++) {
    ASSERT_GE(y_lookup[x], -15) << x;
    ASSERT_LE(y_lookup[x], 0) << x;
    if (x) {
      ASSERT_LE(abs(y_lookup[x] - y_lookup[x - 1]), 1) << x;
    }
    lowest = std::min(lowest, y_lookup[x]);
  }
  EXPECT_LT(lowest, 0);
  EXPECT_EQ(MeltedPixelsWrong(p), 0);  // still the old picture everywhere
  EXPECT_EQ(screens[2].data, nullptr);
}

// The rows a column shows after its n-th moving step on 200 rows.
int RowsAfter(int n)
{
  static const int first[] = {0, 1, 3, 7, 15, 31};
  if (n <= 5)
    return first[n];
  return std::min(31 + 8 * (n - 5), 200);
}

TEST_F(Wipe, ColumnsSpeedUpThenMoveEightRowsAStep)
{
  SetFrame(320, 200, 320 * 4);
  Pictures p = Capture();
  ASSERT_EQ(wipe_ScreenWipe(1), 0);
  // After one step a waiting column is one step nearer; a column without
  // delay shows one row.
  std::vector<int> delay(SCREENWIDTH);
  int longest = 0;
  for (int x = 0; x < SCREENWIDTH; x++) {
    delay[x] = y_lookup[x] > 0 ? 0 : 1 - y_lookup[x];
    longest = std::max(longest, delay[x]);
  }
  ASSERT_EQ(longest, 15) << "the fixed seed's walk reaches the longest delay";
  EXPECT_EQ(RowsAfter(27), 200);
  EXPECT_LT(RowsAfter(26), 200);
  int step = 1;
  for (; step < 200; step++) {
    for (int x = 0; x < SCREENWIDTH; x++) {
      int want = step <= delay[x] ? step - delay[x] : RowsAfter(step - delay[x]);
      ASSERT_EQ(y_lookup[x], want) << "column " << x << " after step " << step;
    }
    if (step % 7 == 0) {
      ASSERT_EQ(MeltedPixelsWrong(p), 0) << "after step " << step;
    }
    if (wipe_ScreenWipe(1))
      break;
  }
  // The last column is done after 42 steps; the 43rd reports completion.
  EXPECT_EQ(step + 1, 43);
  EXPECT_EQ(MeltedPixelsWrong(p), 0);
}

// Outside delta synchronisation a wipe draws one number a column from the
// screens' class and moves nothing else of the generator; under it, none.
TEST_F(Wipe, DrawsOneScreenNumberAColumnOutsideDeltaSync)
{
  SetFrame(400, 200, 400 * 4);
  for (int level : {(int)wirplan_compatibility, (int)jov_compatibility}) {
    compatibility_level = level;
    rng_t before = rng;
    Capture();
    wipe_ScreenWipe(0);
    rng_t want = before;
    for (int i = 0; i < SCREENWIDTH; i++) {
      want.prndindex = (want.prndindex + 1) & 255;
      want.seed[pr_misc] = want.seed[pr_misc] * 1664525u + 221297u + (uint32_t)pr_misc * 2u;
    }
    EXPECT_EQ(memcmp(&rng, &want, sizeof(rng)), 0) << "level " << level;
  }

  netsync = NET_SYNC_TYPE_DELTA;
  rng_t before = rng;
  Capture();
  wipe_ScreenWipe(0);
  EXPECT_EQ(memcmp(&rng, &before, sizeof(rng)), 0);
  for (int x = 1; x < SCREENWIDTH; x++)
    ASSERT_LE(abs(y_lookup[x] - y_lookup[x - 1]), 1) << x;
}

// A resolution change under a running melt ends it at the next step
// instead of reading freed pictures.
TEST_F(Wipe, ResolutionChangeUnderAMeltEndsIt)
{
  SetFrame(320, 200, 320 * 4);
  Capture();
  ASSERT_EQ(wipe_ScreenWipe(1), 0);
  SetFrame(640, 400, 640 * 4);
  EXPECT_EQ(wipe_ScreenWipe(1), 1);
  Capture();
  EXPECT_EQ(wipe_ScreenWipe(1), 0);
  render_wipescreen = 0;  // switched off under the melt: it is given up
  EXPECT_EQ(wipe_ScreenWipe(1), 0);
  EXPECT_EQ(screens[2].data, nullptr);
}

// The title page melting into a level at 640x480, after steps 1, 10 and 30.
TEST(WipeGolden, TitlePageIntoALevel)
{
  RS_SetScreenBlocks(11);
  RS_SetResolution(640, 480);
  RS_LoadData();
  RS_StartLevel(1);
  RS_SetView(128, 128, 30);
  render_wipescreen = 1;
  wasWiped = vfalse;
  netsync = NET_SYNC_TYPE_NONE;

  Pictures p;
  V_DrawNumPatch(0, 0, 0, W_GetNumForName("TITLEPIC"), CR_RED, VPT_STRETCH);
  p.Keep(&p.old_frame);
  wipe_StartScreen();
  RS_Render();
  p.Keep(&p.new_frame);
  wipe_EndScreen();
  render_wipescreen = 1;  // the harness switches it off for its frames

  compatibility_level = jov_compatibility;
  rngseed = 1993;
  M_ClearRandom();
  static const struct {
    int ticks;
    const char *name, *md5;
  } steps[] = {
    {1, "wipe_1", "94a40e7409933e5ec611e0ab6a7cba17"},
    {9, "wipe_10", "7ec8ace50437932db1c79be8712fa72c"},
    {20, "wipe_30", "5564504a0f9f21e60ed53ec67b8fca6a"},
  };
  for (const auto &s : steps) {
    ASSERT_EQ(wipe_ScreenWipe(s.ticks), 0) << s.name;
    EXPECT_EQ(MeltedPixelsWrong(p), 0) << s.name;
    RS_ExpectGolden(s.name, s.md5);
  }
  while (!wipe_ScreenWipe(5)) {
  }
  render_wipescreen = 0;
}

// A demo over a level exit, through the intermission into the next map:
// the per-tic checksums are the same with the melt on, off and with nothing
// drawn.
TEST(WipeDemo, ChecksumsDoNotCareAboutWipes)
{
  const std::string dir = MakeTempDir();
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  std::string err;
  const char *const exit_map =
      "sector floorflat=FLOOR7_2 ceilflat=FLOOR7_2 wall=STARTAN3\n"
      "rect 0,0 1024,256\n"
      "line 320,0 320,256 special=52\n"
      "thing 1 64,128\n"
      "thing 3004 900,128 angle=180\n";
  for (const char *name : {"MAP01", "MAP02"}) {
    mb_map_t map;
    mb_level_t level;
    ASSERT_TRUE(MB_ParseText(exit_map, &map, &err) && MB_Build(&map, &level, &err) &&
                MB_WriteLevel(&level, name, MB_NODES_CLASSIC, MB_GL_NONE, &wad, nullptr, &err))
        << err;
  }
  const std::string pwad = WriteWad(dir + "/exit.wad", wad);
  const std::string demo = WriteDemoScript(dir + "/exit.lmp", "complevel 17\nmap 1\n"
                                                              "tic 50 0 0 0 x30\nwait x10\n"
                                                              "tic 0 0 0 2 x2\nwait x3\ntic 0 0 0 2 x2\n"
                                                              "wait x3\ntic 0 0 0 2 x2\nwait x3\n"
                                                              "tic 0 0 0 2 x2\nwait x20\ntic 25 0 0 0 x30\n");
  std::string sums[3];
  for (int run = 0; run < 3; run++) {
    const std::string cfg = dir + "/run" + std::to_string(run) + ".cfg";
    WriteFileText(cfg, std::string("screen_resolution \"320x200\"\nuse_fullscreen 0\n") +
                           "render_wipescreen " + (run == 1 ? "0" : "1") + "\n");
    const std::string file = dir + "/sums" + std::to_string(run) + ".txt";
    std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-file", pwad, "-nosound",
                                     "-config", cfg, "-timedemo", demo, "-checksum", file, "-levelstat"};
    if (run == 2)
      argv.push_back("-nodraw");
    RunResult r = RunProgram(argv, {"SDL_VIDEODRIVER=dummy", "HOME=" + dir}, dir, 120);
    EXPECT_EQ(r.status, 0) << r.out;
    sums[run] = ReadFileText(file);
    // The first map was left through its exit.
    EXPECT_NE(ReadFileText(dir + "/levelstat.txt").find("MAP01"), std::string::npos) << run;
    remove((dir + "/levelstat.txt").c_str());
  }
  EXPECT_GE(SplitLines(sums[0]).size(), 100u);
  EXPECT_EQ(sums[0], sums[1]);
  EXPECT_EQ(sums[0], sums[2]);
}

}  // namespace
