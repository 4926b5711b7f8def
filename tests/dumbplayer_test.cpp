// The tracker player on modules made by tools/streamgen: a module plays,
// then ends in silence or starts over; pausing holds it; what is not a
// module is refused, a MIDI file even where DUMB would take it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "music_support.h"
#include "streamgen.h"

namespace {

typedef std::vector<uint8_t> Bytes;
const unsigned RATE = 44100;

struct DumbTest : ::testing::Test {
  Bytes song;
  void SetUp() override
  {
    ASSERT_TRUE(db_player.init((int)RATE));
    db_player.setvolume(15);
  }
  void TearDown() override { db_player.unregistersong(nullptr); }
  bool Register(const Bytes &bytes)
  {
    song = bytes;
    return db_player.registersong(song.data(), (unsigned)song.size()) != nullptr;
  }
  std::vector<int16_t> Play(int looping, unsigned frames)
  {
    db_player.play(song.data(), looping);
    return RenderPlayer(&db_player, frames);
  }
};

// Sixteen rows at three ticks a row: 0.96 s.
TEST_F(DumbTest, AModulePlaysThenStopsOrStartsOver)
{
  ASSERT_TRUE(Register(SMG_WriteMod(16, 3, 1)));
  std::vector<int16_t> once = Play(0, 2 * RATE), looped = Play(1, 2 * RATE);
  EXPECT_GT(RmsOf(ChannelOf(once, 0, 0, RATE * 9 / 10)), 1000);
  EXPECT_EQ(PeakOf(ChannelOf(once, 0, RATE, 2 * RATE)), 0);
  EXPECT_GT(RmsOf(ChannelOf(looped, 0, RATE + 1000, 2 * RATE)), 1000);
  // The second pass starts exactly where the first ended, as the first did.
  EXPECT_EQ(ChannelOf(looped, 0, 42335, 42335 + 4000), ChannelOf(looped, 0, 0, 4000));
  // Half the volume, half the level.
  db_player.setvolume(7);
  double half = RmsOf(ChannelOf(Play(0, RATE / 2), 0, 0, RATE / 2));
  EXPECT_NEAR(half / RmsOf(ChannelOf(once, 0, 0, RATE / 2)), 7.0 / 15, 0.02);
}

TEST_F(DumbTest, PauseHoldsThePosition)
{
  ASSERT_TRUE(Register(SMG_WriteMod(16, 3, 1)));
  std::vector<int16_t> whole = Play(0, RATE / 2);
  Play(0, RATE / 4);
  db_player.pause();
  EXPECT_EQ(PeakOf(RenderPlayer(&db_player, RATE)), 0);
  db_player.resume();
  EXPECT_EQ(RenderPlayer(&db_player, RATE / 4), std::vector<int16_t>(whole.begin() + RATE / 4 * 2, whole.end()));
}

TEST_F(DumbTest, WhatIsNotAModuleIsRefused)
{
  // DUMB takes a module without a signature as one of fifteen samples, a
  // title beginning "MThd" included.
  Bytes mk = SMG_WriteMod(16, 3, 1);
  Bytes old(mk.begin(), mk.begin() + 20 + 15 * 30);
  old.insert(old.end(), mk.begin() + 950, mk.begin() + 1080);
  old.insert(old.end(), mk.begin() + 1084, mk.end());
  EXPECT_TRUE(Register(old)) << "fifteen samples";
  memcpy(old.data(), "MThd", 4);
  // An S3M header and an order list of its end alone, at tempo 0, which
  // DUMB would divide by.
  Bytes s3m(0x60, 0);
  memcpy(s3m.data() + 0x2c, "SCRM", 4);
  s3m[0x1c] = 0x1a, s3m[0x1d] = 16, s3m[0x20] = 1, s3m[0x28] = 0x20, s3m[0x29] = 0x13, s3m[0x2a] = 2;
  s3m[0x30] = 64, s3m[0x31] = 6, s3m[0x32] = 0, s3m[0x33] = 0xb0;
  for (int c = 0; c < 32; c++)
    s3m[0x40 + (size_t)c] = c < 4 ? (uint8_t)c : 255;
  s3m.push_back(255);
  s3m.resize(s3m.size() + 16, 0);
  struct {
    const char *what;
    Bytes data;
  } cases[] = {
    {"fifteen samples titled MThd", old},
    {"text", Bytes(3000, 'x')},
    {"zeros", Bytes(3000, 0)},
    {"cut", Bytes(mk.begin(), mk.begin() + 600)},
    {"tempo 0", s3m},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Register(c.data)) << c.what;
    std::string log = testing::internal::GetCapturedStdout();
    if (memcmp(c.data.data(), "MThd", 4) != 0) {
      EXPECT_NE(log.find("db_registersong: couldn't load as tracker\n"), std::string::npos) << c.what;
    }
    EXPECT_EQ(PeakOf(Play(1, 4096)), 0) << c.what;
  }
  testing::internal::CaptureStdout();
  for (const NamedSong &s : SampleSongs())
    EXPECT_FALSE(Register(s.bytes)) << s.name;
  testing::internal::GetCapturedStdout();
}

}  // namespace
