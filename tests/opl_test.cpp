// The OPL chip interface: the register set-up, callbacks landing on their
// exact sample at each rate, the callback heap's order and bound, the timers'
// status, pausing, and the output gain.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "music_support.h"
#include "opl.h"
#include "opl_queue.h"
#include "test_support.h"

namespace {

// Song times, in samples, at which callbacks ran. SetUp empties it, and a test that starts the
// chip more than once must clear it itself.
std::vector<uint32_t> fired;

void RecordTime(void *)
{
  fired.push_back(OPL_SongTime());
}

// Register channel c at F-number 580, block 4, AM with both operators at
// full level and instant attack; keyed on when `on`.
void Tone(int c, bool on)
{
  // Register offset of each channel's first operator. Channels go in threes and the second
  // operator sits 3 higher, so channel 3 uses offsets 8 and 11.
  static const int op1[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  int m = op1[c], k = m + 3;
  for (int op : {m, k}) {
    OPL_WriteRegister(0x20 + op, 0x21);
    OPL_WriteRegister(0x40 + op, 0x00);
    OPL_WriteRegister(0x60 + op, 0xf0);
    OPL_WriteRegister(0x80 + op, 0x00);
  }
  OPL_WriteRegister(0xc0 + c, 0x01);
  OPL_WriteRegister(0xa0 + c, 0x44);
  // F-number 580 is 0x244: 0x44 went to the register above, and its top bits, 2, go here with
  // block 4 (0x10) and the key bit 0x20. Keying off keeps the pitch bits.
  OPL_WriteRegister(0xb0 + c, on ? 0x32 : 0x12);
}

// Notes the time before keying on, so a test can compare it with the first sample that sounds.
void KeyOnCallback(void *arg)
{
  RecordTime(arg);
  Tone(0, true);
}

struct OplTest : ::testing::Test {
  void SetUp() override
  {
    fired.clear();
    mus_opl_gain = 50;
  }
  void TearDown() override { OPL_Shutdown(); }
};

TEST_F(OplTest, InitWritesTheRegisterSetUp)
{
  OplSpy spy;
  OPL_Init(44100);
  std::vector<OplWrite> want;
  for (int r = 0x40; r <= 0x55; r++)
    want.push_back({r, 0x3f});
  for (int r = 0x60; r <= 0xf5; r++)
    want.push_back({r, 0});
  for (int r = 1; r < 0x40; r++)
    want.push_back({r, 0});
  // These follow the clearing loop, so registers 1, 4 and 8 are written twice and the values here
  // are the ones that stay. The comparison below is exact in order as well as content.
  for (OplWrite w : {OplWrite{4, 0x60}, OplWrite{4, 0x80}, OplWrite{1, 0x20}, OplWrite{8, 0x40}})
    want.push_back(w);
  EXPECT_EQ(spy.writes, want);
  EXPECT_EQ(OPL_SongTime(), 0u);
}

TEST_F(OplTest, OneMillisecondLandsOnItsSample)
{
  // A millisecond is cut to whole samples: 22.05 gives 22 and 44.1 gives 44.
  for (auto rate_samples : {std::pair<unsigned, unsigned>{22050, 22}, {48000, 48}, {44100, 44}}) {
    OPL_Init(rate_samples.first);
    fired.clear();
    OPL_SetCallback(1, KeyOnCallback, nullptr);
    std::vector<int16_t> out = RenderOpl(200);
    ASSERT_EQ(fired, std::vector<uint32_t>{rate_samples.second}) << rate_samples.first;
    // The note starts at exactly that sample, on both channels alike.
    unsigned first = 0;
    // The output interleaves left and right, so sample n is at index 2n.
    while (first < 200 && out[first * 2] == 0)
      first++;
    EXPECT_EQ(first, rate_samples.second) << rate_samples.first;
    EXPECT_EQ(out[first * 2], out[first * 2 + 1]);
  }
}

TEST_F(OplTest, ZeroMillisecondsRunsBeforeTheNextSample)
{
  OPL_Init(22050);
  RenderOpl(10);
  OPL_SetCallback(0, KeyOnCallback, nullptr);
  std::vector<int16_t> out = RenderOpl(1);
  EXPECT_EQ(fired, std::vector<uint32_t>{10});
  EXPECT_NE(out[0], 0);
}

// Callbacks that push callbacks due at once run in the same pass.
void Chain(void *arg)
{
  RecordTime(arg);
  intptr_t left = (intptr_t)arg;
  // The count travels in the pointer itself. From 4: even counts wait 1 ms and odd ones 0, so 4
  // runs at 0, 3 and 2 at 22, 1 and 0 at 44.
  if (left > 0)
    OPL_SetCallback(left % 2 ? 0 : 1, Chain, (void *)(left - 1));
}

TEST_F(OplTest, CallbacksPushedByCallbacksRunWhenDue)
{
  OPL_Init(22050);
  OPL_SetCallback(0, Chain, (void *)4);
  RenderOpl(100);
  EXPECT_EQ(fired, (std::vector<uint32_t>{0, 22, 22, 44, 44}));
}

TEST(OplQueue, PopsInTimeOrderAndHoldsSixtyFour)
{
  opl_callback_queue_t *q = OPL_Queue_Create();
  // A fixed seed gives the same times on each run. Only times are compared later, so the order of
  // equal ones is left open.
  uint32_t seed = 12345;
  std::vector<uint32_t> times;
  for (int i = 0; i < MAX_OPL_QUEUE; i++) {
    seed = seed * 1103515245u + 12345u;
    uint32_t t = (seed >> 8) % 1000;
    times.push_back(t);
    OPL_Queue_Push(q, RecordTime, (void *)(intptr_t)i, t);
  }
  testing::internal::CaptureStdout();
  // Time 0 would sort to the front, so the popped times below also show that this 65th entry was
  // dropped.
  OPL_Queue_Push(q, RecordTime, nullptr, 0);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("OPL_Queue_Push: Exceeded maximum callbacks\n"), std::string::npos);
  EXPECT_EQ(q->num_entries, MAX_OPL_QUEUE);

  std::sort(times.begin(), times.end());
  std::vector<uint32_t> popped;
  while (!OPL_Queue_IsEmpty(q)) {
    // Pop does not hand back the time, so it is read first.
    uint32_t t = OPL_Queue_Peek(q);
    opl_callback_t cb;
    void *data;
    ASSERT_EQ(OPL_Queue_Pop(q, &cb, &data), 1);
    popped.push_back(t);
  }
  EXPECT_EQ(popped, times);
  opl_callback_t cb;
  void *data;
  EXPECT_EQ(OPL_Queue_Pop(q, &cb, &data), 0);
  // An empty queue peeks as 0, which is also a valid time; only OPL_Queue_IsEmpty tells them
  // apart.
  EXPECT_EQ(OPL_Queue_Peek(q), 0u);
  OPL_Queue_Destroy(q);
}

TEST_F(OplTest, TimerStatus)
{
  OPL_Init(22050);
  OPL_WriteRegister(2, 0xff);  // timer 1: one tick of 80 microseconds
  OPL_WriteRegister(3, 0xfe);  // timer 2: two ticks of 320
  OPL_WriteRegister(4, 0x03);
  EXPECT_EQ(OPL_ReadStatus(), 0u);
  // Two samples are about 91 microseconds: past timer 1's 80, short of timer 2's 640. Status 0xc0
  // is the common flag 0x80 with timer 1's 0x40; timer 2 adds 0x20.
  RenderOpl(2);
  EXPECT_EQ(OPL_ReadStatus(), 0xc0u);
  RenderOpl(20);
  EXPECT_EQ(OPL_ReadStatus(), 0xe0u);
  EXPECT_EQ(OPL_ReadPort(OPL_REGISTER_PORT), 0xe0u);
  // The interrupt reset clears both flags.
  OPL_WriteRegister(4, 0x80);
  EXPECT_EQ(OPL_ReadStatus(), 0u);
  // Timer 2 on, then 0x21: timer 1 on, timer 2 masked and left as it was.
  OPL_WriteRegister(4, 0x02);
  OPL_WriteRegister(4, 0x21);
  RenderOpl(20);
  EXPECT_EQ(OPL_ReadStatus(), 0xe0u);
  // Timer 1 masked, timer 2 off.
  OPL_WriteRegister(4, 0x40);
  // Masking leaves timer 1's flag standing, while turning timer 2 off drops its 0x20.
  EXPECT_EQ(OPL_ReadStatus(), 0xc0u);
}

TEST_F(OplTest, PauseHoldsCallbacksButNotTheChip)
{
  OPL_Init(22050);
  Tone(0, true);
  OPL_SetCallback(10, RecordTime, nullptr);  // 220 samples of song time
  RenderOpl(100);
  OPL_SetPaused(1);
  std::vector<int16_t> paused = RenderOpl(22050);
  EXPECT_TRUE(fired.empty());
  EXPECT_NE(*std::max_element(paused.begin(), paused.end()), 0) << "the held note rings on";
  EXPECT_EQ(OPL_SongTime(), 100u);
  OPL_SetPaused(0);
  // 100 samples before the pause and 119 now make 219, one short. The next sample brings song time
  // to 220, and the callback runs within that same render.
  RenderOpl(119);
  EXPECT_TRUE(fired.empty());
  RenderOpl(1);
  EXPECT_EQ(fired, std::vector<uint32_t>{220});
}

TEST_F(OplTest, GainScalesAndClips)
{
  std::vector<int16_t> out[2];
  for (int g = 0; g < 2; g++) {
    mus_opl_gain = g ? 100 : 50;
    // A fresh start for each gain, so both renders begin from the same chip state and can be
    // compared sample by sample.
    OPL_Init(22050);
    for (int c = 0; c < 3; c++)
      Tone(c, true);
    out[g] = RenderOpl(2000);
  }
  int16_t peak = *std::max_element(out[0].begin(), out[0].end());
  // The quieter render must pass 16384 so that doubling it clips, yet stay below 32767 so that it
  // is not clipped itself.
  EXPECT_GT(peak, 16384);
  EXPECT_LT(peak, 32767);
  bool clipped = false;
  for (size_t i = 0; i < out[0].size(); i++) {
    int doubled = std::clamp(2 * out[0][i], -32768, 32767);
    ASSERT_EQ(out[1][i], doubled) << i;
    clipped |= doubled == 32767;
  }
  EXPECT_TRUE(clipped);
}

TEST_F(OplTest, RendersOverASecondInOneCall)
{
  OPL_Init(11025);
  Tone(0, true);
  std::vector<int16_t> whole = RenderOpl(11025 * 3 + 7);
  OPL_Init(11025);
  Tone(0, true);
  std::vector<int16_t> parts;
  // The parts add up to the same 33082 samples as the single call, 11025 x 3 + 7.
  for (unsigned n : {1000u, 11025u, 11025u, 10032u}) {
    std::vector<int16_t> p = RenderOpl(n);
    parts.insert(parts.end(), p.begin(), p.end());
  }
  EXPECT_EQ(whole, parts);
  EXPECT_NEAR(CrossingHz(whole, 11025), 440.0, 1.0);
}

}  // namespace
