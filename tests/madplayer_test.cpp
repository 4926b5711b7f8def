// The MP3 player on files encoded by tools/streamgen: the tone at its
// frequency and level, the probe of header reads (100 behind an ID3 tag, 20
// otherwise), short and damaged files refused, looping, pausing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music_support.h"
#include "streamgen.h"

namespace {

typedef std::vector<uint8_t> Bytes;
const unsigned RATE = 44100;
const unsigned FRAME = 1152;  // samples of an MPEG-1 layer III frame

// About `frames` frames of a 440 Hz tone at amplitude 0.5.
Bytes Tone(unsigned frames, bool id3)
{
  return SMG_WriteMp3({SMG_Tone({{440, 0.5, frames * FRAME}}, RATE)}, RATE, 128, id3);
}

struct MadTest : ::testing::Test {
  Bytes song;
  void SetUp() override
  {
    ASSERT_TRUE(mp_player.init((int)RATE));
    mp_player.setvolume(15);
  }
  void TearDown() override
  {
    mp_player.unregistersong(nullptr);
    mp_player.shutdown();
  }
  // The log of the registration, and whether the song was taken.
  std::string Register(const Bytes &bytes, bool *taken)
  {
    song = bytes;
    testing::internal::CaptureStdout();
    *taken = mp_player.registersong(song.data(), (unsigned)song.size()) != nullptr;
    return testing::internal::GetCapturedStdout();
  }
  std::vector<int16_t> Play(int looping, unsigned frames)
  {
    mp_player.play(song.data(), looping);
    return RenderPlayer(&mp_player, frames);
  }
};

TEST_F(MadTest, TheTonePlaysAtItsFrequencyAndLevel)
{
  bool taken;
  std::string log = Register(Tone(60, false), &taken);
  ASSERT_TRUE(taken) << log;
  EXPECT_NE(log.find("mad_registersong succeed. bitrate 128000 samplerate 44100\n"), std::string::npos) << log;
  std::vector<int16_t> out = Play(0, RATE);
  std::vector<int16_t> left = ChannelOf(out, 0, 4000, RATE - 4000);
  EXPECT_NEAR(CrossingHz(AsStereo(left), RATE), 440, 1);
  EXPECT_EQ(left, ChannelOf(out, 1, 4000, RATE - 4000)) << "mono on both sides";
  // Volume 15 is full scale here: amplitude 0.5 peaks near 16384 (the
  // encoder takes a little off).
  EXPECT_NEAR(PeakOf(left), 16384, 1200);
  mp_player.setvolume(0);
  EXPECT_EQ(PeakOf(ChannelOf(Play(0, RATE / 2), 0, 1, RATE / 2)), 0);
}

TEST_F(MadTest, HeaderProbe)
{
  // Damage: every other frame's sync byte cleared, from the start.
  Bytes damaged = Tone(60, false);
  for (size_t at = 0, n = 0; at + 1 < damaged.size(); at++) {
    if (damaged[at] == 0xff && (damaged[at + 1] & 0xe0) == 0xe0 && n++ % 2 == 0) {
      damaged[at] = 0;
      at += 300;
    }
  }
  struct {
    const char *what;
    Bytes data;
    bool taken;
    const char *message;
  } cases[] = {
    // 30 frames pass 20 reads, not the 100 after an ID3 tag.
    {"30 frames", Tone(30, false), true, nullptr},
    {"30 frames behind ID3", Tone(30, true), false, "mad_registersong failed: "},
    {"120 frames behind ID3", Tone(120, true), true, nullptr},
    {"10 frames", Tone(10, false), false, "mad_registersong failed: "},
    {"every other frame damaged", damaged, false, "mad_registersong failed\n"},
    {"text", Bytes(3000, 'x'), false, "mad_registersong failed"},
  };
  for (const auto &c : cases) {
    bool taken;
    std::string log = Register(c.data, &taken);
    EXPECT_EQ(taken, c.taken) << c.what << "\n" << log;
    if (c.message) {
      EXPECT_NE(log.find(c.message), std::string::npos) << c.what << "\n" << log;
    }
    mp_player.unregistersong(nullptr);
  }
  for (const NamedSong &s : SampleSongs()) {
    bool taken;
    Register(s.bytes, &taken);
    EXPECT_FALSE(taken) << s.name;
  }
}

TEST_F(MadTest, LoopsRestartAtTheEndAndPausesHold)
{
  bool taken;
  Register(Tone(30, false), &taken);
  ASSERT_TRUE(taken);
  // 30 frames are 0.78 s: the second after the first holds the start again
  // only when looping.
  std::vector<int16_t> looped = Play(1, 2 * RATE), once = Play(0, 2 * RATE);
  EXPECT_GT(PeakOf(ChannelOf(looped, 0, RATE + 1000, 2 * RATE)), 12000);
  EXPECT_EQ(PeakOf(ChannelOf(once, 0, RATE, 2 * RATE)), 0);
  EXPECT_EQ(ChannelOf(looped, 0, 1, RATE / 2), ChannelOf(once, 0, 1, RATE / 2));

  mp_player.play(song.data(), 1);
  RenderPlayer(&mp_player, RATE / 4);
  mp_player.pause();
  EXPECT_EQ(PeakOf(ChannelOf(RenderPlayer(&mp_player, RATE), 0, 1, RATE)), 0);
  mp_player.resume();
  std::vector<int16_t> rest = RenderPlayer(&mp_player, RATE / 4);
  EXPECT_EQ(ChannelOf(rest, 0, 1, RATE / 4), ChannelOf(once, 0, RATE / 4 + 1, RATE / 2));
}

}  // namespace
