// The second drawing thread: a walk of 1,000 frames through the level-scale
// benchmark map and the views of every resolution draw the same pixels with
// the thread as without it (and never hang); a frame's 5,000 column jobs
// (past the queue's first 1,024) are each drawn once, by the thread or at
// once by the front end, also for a frame begun as the thread starts; a
// frame after one of few pixels is drawn at once by the front end; what
// queued jobs read stays locked until the frame's jobs are drawn; two short flats
// of one frame keep their own padded copies; and the start-up refuses, with
// the warning, under a processor affinity mask, and stays off in the OpenGL
// mode and with the setting off.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "benchmap.h"
#include "i_system.h"
#include "level_support.h"
#include "m_configvars.h"
#include "r_data.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_smp.h"
#include "render_support.h"
#include "v_video.h"

namespace {

// MAP32: a room floored with one short flat and ceiled with another.
const char *const kTwoShortFlats =
    "sector floor=0 ceil=128 floorflat=RSSHORT ceilflat=RSSHORT2 wall=STONE1 light=255\n"
    "  rect 0,-256 512,256\n"
    "thing 1 128,0\n";

class DrawingThread : public ::testing::Test {
protected:
  void SetUp() override
  {
    static std::string wad = RS_WriteFixtureWad({{"MAP32", kTwoShortFlats}});
    RS_SetResolution(320, 200);
    RS_LoadData({BenchWadPath(), wad});
    RS_StartLevel(BW_MAPNUM);
    // Every frame goes to the thread, however the timing would choose.
    smp_always_handover = vtrue;
  }
  void TearDown() override
  {
    RS_SetDrawingThread(false);
    smp_always_handover = vfalse;
  }
};

// A point of the walk: it runs from each benchmark view to the next,
// turning and looking up and down as it goes.
struct Pose {
  double x, y, angle, pitch;
};

std::vector<Pose> Walk(int frames)
{
  std::vector<Pose> walk;
  for (int f = 0; f < frames; f++) {
    double t = (double)f * bw_numviews / frames;
    const bw_view_t &a = bw_views[(int)t], &b = bw_views[((int)t + 1) % bw_numviews];
    double k = t - (int)t;
    walk.push_back({a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.angle + 360 * k + 20 * sin(f * 0.1),
                    15 * sin(f * 0.037)});
  }
  return walk;
}

TEST_F(DrawingThread, AWalkThroughTheBenchmarkMapDrawsTheSameFrames)
{
  const std::vector<Pose> walk = Walk(1000);
  std::vector<std::string> alone;
  for (const Pose &p : walk) {
    RS_SetView(p.x, p.y, p.angle, p.pitch);
    fuzzpos = 0;  // the shadows' pattern runs on from frame to frame
    RS_Render();
    alone.push_back(RS_MD5());
  }
  ASSERT_TRUE(RS_SetDrawingThread(true));
  int differ = 0;
  for (size_t f = 0; f < walk.size(); f++) {
    RS_SetView(walk[f].x, walk[f].y, walk[f].angle, walk[f].pitch);
    fuzzpos = 0;
    RS_Render();
    if (RS_MD5() != alone[f] && differ++ < 5)
      ADD_FAILURE() << "frame " << f << " differs with the drawing thread";
  }
  EXPECT_EQ(differ, 0);
}

TEST_F(DrawingThread, EveryResolutionDrawsTheSameFrame)
{
  const int sizes[][2] = {{320, 200}, {321, 201}, {1920, 1080}, {2560, 1440}, {8192, 1080}, {8192, 8192}};
  const bw_view_t &v = bw_views[0];
  for (const auto &s : sizes) {
    RS_SetResolution(s[0], s[1]);
    RS_SetView(v.x, v.y, v.angle, v.pitch);
    fuzzpos = 0;
    RS_Render();
    const std::string alone = RS_MD5();
    ASSERT_TRUE(RS_SetDrawingThread(true));
    fuzzpos = 0;
    RS_Render();
    EXPECT_EQ(RS_MD5(), alone) << s[0] << "x" << s[1];
    RS_SetDrawingThread(false);
  }
}

// Each job records its number; each must be drawn once (by the thread or by
// the front end, in any order).
std::atomic<int> drawn_count;
std::vector<int> drawn_order;

void RecordColumn(draw_column_vars_t *dc)
{
  drawn_order[(size_t)drawn_count.fetch_add(1)] = dc->x;
}

// The job numbers drawn, in order of number.
std::vector<int> DrawnJobs(void)
{
  std::vector<int> jobs(drawn_order.begin(), drawn_order.begin() + drawn_count.load());
  std::sort(jobs.begin(), jobs.end());
  return jobs;
}

TEST_F(DrawingThread, TheColumnQueueGrowsWithoutLosingAJob)
{
  ASSERT_TRUE(RS_SetDrawingThread(true));
  const int jobs = 5000;  // past 1024, 2048 and 4096
  for (int frame = 0; frame < 2; frame++) {
    drawn_count = 0;
    drawn_order.assign(jobs, -1);
    SMP_WakeRenderer();
    draw_column_vars_t dc;
    R_SetDefaultDrawColumnVars(&dc);
    dc.colfunc = RecordColumn;
    dc.yh = 100;  // tall enough for every frame to be handed over
    for (int i = 0; i < jobs; i++) {
      dc.x = i;
      SMP_ColFunc(&dc);
    }
    SMP_FrontEndSleep();
    ASSERT_EQ(drawn_count.load(), jobs);
    const std::vector<int> drawn = DrawnJobs();
    for (int i = 0; i < jobs; i++)
      ASSERT_EQ(drawn[(size_t)i], i);
  }
}

// A frame begun the moment the thread is started is drawn, not waited on for
// ever: the wake-up may come before the thread first waits for one.
TEST_F(DrawingThread, AFrameRightAfterTheStartIsDrawn)
{
  for (int i = 0; i < 200; i++) {
    ASSERT_TRUE(RS_SetDrawingThread(true));
    drawn_count = 0;
    drawn_order.assign(1, -1);
    SMP_WakeRenderer();
    draw_column_vars_t dc;
    R_SetDefaultDrawColumnVars(&dc);
    dc.colfunc = RecordColumn;
    dc.x = 7;
    SMP_ColFunc(&dc);
    SMP_FrontEndSleep();
    ASSERT_EQ(drawn_count.load(), 1);
    RS_SetDrawingThread(false);
  }
}

// A frame whose jobs hold few pixels is not worth a hand-over: after one,
// the next frame's jobs are drawn at once by the front end.
TEST_F(DrawingThread, AFrameOfFewPixelsIsDrawnAtOnce)
{
  ASSERT_TRUE(RS_SetDrawingThread(true));
  draw_column_vars_t dc;
  R_SetDefaultDrawColumnVars(&dc);
  dc.colfunc = RecordColumn;
  for (int frame = 0; frame < 2; frame++) {
    drawn_count = 0;
    drawn_order.assign(100, -1);
    SMP_WakeRenderer();
    for (int i = 0; i < 100; i++) {
      dc.x = i;
      SMP_ColFunc(&dc);  // one pixel each
    }
    if (frame == 1) {
      EXPECT_FALSE(SMP_HandedOver());
      EXPECT_EQ(drawn_count.load(), 100) << "drawn as they came";
    }
    SMP_FrontEndSleep();
    ASSERT_EQ(drawn_count.load(), 100);
  }
}

TEST_F(DrawingThread, QueuedTexturesStayLockedUntilTheFrameIsDrawn)
{
  const int texture = R_TextureNumForName("STONE1");
  for (bool thread : {false, true}) {
    ASSERT_TRUE(RS_SetDrawingThread(thread));
    SMP_WakeRenderer();
    const unsigned before = texture_composites[texture].locks;
    R_CacheTextureCompositePatchNum(texture);
    SMP_UnlockComposite(texture);
    EXPECT_EQ(texture_composites[texture].locks, thread ? before + 1 : before);
    SMP_FrontEndSleep();
    EXPECT_EQ(texture_composites[texture].locks, before);
  }
}

TEST_F(DrawingThread, TwoShortFlatsOfAFrameKeepTheirOwnPixels)
{
  RS_StartLevel(32);
  RS_SetView(128, 0, 0, 0);
  RS_Render();
  const std::string alone = RS_MD5();
  // The first bytes of each flat hold its colour (the rest reads as zero).
  int red = 0, green = 0;
  for (int y = 0; y < RS_Height(); y++)
    for (int x = 0; x < RS_Width(); x++) {
      red += y < RS_Height() / 2 && RS_Pixel(x, y) == RS_FlatColourPixel(RS_RED);
      green += y >= RS_Height() / 2 && RS_Pixel(x, y) == RS_FlatColourPixel(RS_GREEN);
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(green, 0);
  ASSERT_TRUE(RS_SetDrawingThread(true));
  for (int i = 0; i < 20; i++) {
    RS_Render();
    ASSERT_EQ(RS_MD5(), alone);
  }
}

TEST_F(DrawingThread, StartsOnlyWhenItMay)
{
  // The setting off, the OpenGL mode: one thread, nothing said.
  use_smp_default = 0;
  testing::internal::CaptureStdout();
  SMP_Init();
  EXPECT_FALSE(use_smp);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  use_smp_default = 1;
  V_InitMode(VID_MODEGL);
  testing::internal::CaptureStdout();
  SMP_Init();
  EXPECT_FALSE(use_smp);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  V_InitMode(VID_MODE32);

  // A processor affinity mask: one thread, with the warning.
  process_affinity_mask = 1;
  testing::internal::CaptureStdout();
  SMP_Init();
  std::string out = testing::internal::GetCapturedStdout();
  process_affinity_mask = 0;
  EXPECT_FALSE(use_smp);
  EXPECT_NE(out.find("SMP_Init: Unable to init SMP if 'process_affinity_mask' is not a zero"),
            std::string::npos)
      << out;

  // Otherwise it starts, once, and stops for good.
  SMP_Init();
  EXPECT_TRUE(use_smp);
  SMP_Init();
  EXPECT_TRUE(use_smp);
  SMP_Free();
  EXPECT_FALSE(use_smp);
  SMP_Free();
  use_smp_default = 0;
}

}  // namespace
