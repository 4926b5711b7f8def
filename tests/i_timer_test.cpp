// The tic clocks over an injected millisecond counter, and the tic and frame
// timing that interpolation reads.

#include <gtest/gtest.h>

#include "g_state.h"
#include "i_timer.h"
#include "r_fps.h"
#include "test_support.h"

namespace {

uint32_t fake_ms;
uint32_t FakeCounter(void) { return fake_ms; }

struct TimerTest : ::testing::Test {
  void SetUp() override
  {
    I_MillisecondCounter = FakeCounter;
    fake_ms = 5000;
    basetime = -1;
    realtic_clock_rate = 100;
    fastdemo = vfalse;
    nomusicparm = nosfxparm = vtrue;
    I_GetTime = I_GetTime_Error;   // no clock chosen yet: the next one starts at 0
  }
  // Starts a clock of the chosen kind afresh at the current counter value
  // and returns the tic after `ms` more milliseconds.
  int TicAfter(uint32_t ms)
  {
    basetime = -1;
    I_GetTime = I_GetTime_Error;
    I_Init2();
    I_GetTime();
    fake_ms += ms;
    int tic = I_GetTime();
    fake_ms -= ms;
    return tic;
  }
};

TEST_F(TimerTest, ClockBeforeInitIsFatal)
{
  EXPECT_EXIT((StdoutToStderr(), I_GetTime_Error()), ::testing::ExitedWithCode(255),
              "I_GetTime_Error: GetTime\\(\\) used before initialization");
}

TEST_F(TimerTest, RealTimeClock)
{
  I_Init();
  EXPECT_EQ(I_GetTime, I_GetTime_RealTime);
  EXPECT_EQ(TicAfter(999), 34);
  EXPECT_EQ(TicAfter(1000), 35);

  // Right after a tic boundary the next one is 28 ms away, never 29; a read
  // just before a boundary never says 0.
  for (uint32_t d : {0u, 1000u, 28u, 29u, 57u}) {
    TicAfter(d);
    fake_ms += d;
    I_GetTime();
    fake_ms -= d;
    EXPECT_GE(ms_to_next_tick, 1) << d;
    EXPECT_LE(ms_to_next_tick, 28) << d;
    if (d == 0 || d == 1000) {
      EXPECT_EQ(ms_to_next_tick, 28) << d;
    }
    if (d == 28) {
      EXPECT_EQ(ms_to_next_tick, 1) << d;
    }
  }
}

TEST_F(TimerTest, ScaledClockScalesTheTicCount)
{
  realtic_clock_rate = 200;
  I_Init2();
  EXPECT_EQ(I_GetTime, I_GetTime_Scaled);
  EXPECT_EQ(TicAfter(1000), 70);
  realtic_clock_rate = 50;
  I_Init2();
  EXPECT_EQ(TicAfter(1000), 17);   // 35 tics halved, not 500 ms counted
  EXPECT_FLOAT_EQ(tic_vars.msec, 50 * 35 / 100000.0f);
}

// A speed of 0 passes the table's bound yet stops the game without a word.
TEST_F(TimerTest, AGameSpeedThatRunsNoTicsIsRefused)
{
  realtic_clock_rate = 1;
  I_Init2();
  EXPECT_EQ(realtic_clock_rate, 1);
  EXPECT_EQ(TicAfter(100000), 34);  // a hundredth of 3500 tics, the scale cut to 24 bits
  realtic_clock_rate = 0;
  testing::internal::CaptureStdout();
  I_Init2();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "I_Init: realtic_clock_rate 0 runs no tics; 100 used\n");
  EXPECT_EQ(realtic_clock_rate, 100);
  EXPECT_EQ(TicAfter(1000), 35);
  EXPECT_EQ(I_GetTime, I_GetTime_RealTime);
}

// Ten minutes into a game, every change of clock goes on from the tic
// reached: no freeze until the real time catches up after slowing down, no
// flood of tics after speeding up; a demo skip's fast clock too, both ways.
TEST_F(TimerTest, AChangeOfClockGoesOnFromTheTicReached)
{
  I_Init();
  I_GetTime();
  fake_ms += 600000;
  int at = I_GetTime();
  ASSERT_EQ(at, 21000);
  const struct {
    int rate, tics_a_second;
  } steps[] = {{150, 52}, {90, 31}, {100, 35}, {10000, 3500}, {3, 1}, {100, 35}};
  for (const auto &step : steps) {
    realtic_clock_rate = step.rate;
    I_Init2();
    EXPECT_EQ(I_GetTime(), at) << step.rate;
    fake_ms += 1000;
    int now = I_GetTime();
    EXPECT_NEAR(now - at, step.tics_a_second, 1) << step.rate;
    at = now;
  }

  fastdemo = vtrue;
  I_Init2();
  for (int i = 0; i < 5000; i++)
    EXPECT_EQ(I_GetTime(), at + i);
  fastdemo = vfalse;
  I_Init2();
  EXPECT_EQ(I_GetTime(), at + 5000);
  fake_ms += 1000;
  EXPECT_NEAR(I_GetTime(), at + 5035, 1);
}

TEST_F(TimerTest, LongRunsKeepCounting)
{
  I_Init();
  // Four days: past the point where 32-bit products overflow.
  const uint32_t four_days = 4u * 24 * 3600 * 1000;
  EXPECT_EQ(TicAfter(four_days), (int)((int64_t)four_days * 7 / 200));

  // Across the wrap of the 32-bit millisecond counter.
  fake_ms = 0xFFFFFF00u;
  basetime = -1;
  I_GetTime();
  fake_ms += 1000;   // wraps
  EXPECT_EQ(I_GetTime(), 35);
}

TEST_F(TimerTest, FastDemoClockAdvancesPerRead)
{
  fastdemo = vtrue;
  I_Init2();
  EXPECT_EQ(I_GetTime, I_GetTime_FastDemo);
  int first = I_GetTime();
  EXPECT_EQ(I_GetTime(), first + 1);
  EXPECT_EQ(I_GetTime(), first + 2);
}

TEST_F(TimerTest, FrameFraction)
{
  I_Init();
  tic_vars = {};
  tic_vars.msec = 35 / 1000.0f;
  movement_smooth = 0;
  I_GetTime_SaveMS();   // interpolation off: nothing recorded
  EXPECT_EQ(I_GetTimeFrac(), 65536);

  movement_smooth = 1;
  fake_ms = 10000;
  I_GetTime_SaveMS();
  EXPECT_EQ(tic_vars.start, 10000u);
  EXPECT_EQ(tic_vars.step, 28u);   // 1000/35 ms, truncated
  EXPECT_EQ(I_GetTimeFrac(), 0);
  fake_ms += 14;
  EXPECT_EQ(I_GetTimeFrac(), 14 * 65536 / 28);
  fake_ms += 100;
  EXPECT_EQ(I_GetTimeFrac(), 65536);   // a late frame stays at one whole tic
  fake_ms += 70000;                    // even a minute late
  EXPECT_EQ(I_GetTimeFrac(), 65536);

  // The frame guard refuses a nested draw and times the frame.
  gametic = 5;
  saved_gametic = -1;
  ASSERT_TRUE(I_StartDisplay());
  EXPECT_TRUE(realframe);
  EXPECT_FALSE(I_StartDisplay());
  fake_ms += 9;
  I_EndDisplay();
  EXPECT_EQ(displaytime, 9u);
  EXPECT_TRUE(I_StartDisplay());
  EXPECT_FALSE(realframe);   // same tic: not a new frame
  I_EndDisplay();
  movement_smooth = 0;
}

}  // namespace
