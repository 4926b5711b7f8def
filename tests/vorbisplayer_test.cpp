// The Ogg Vorbis player on streams made by tools/streamgen: loop tags in
// every syntax (parsetag's table, and where playback jumps), channels,
// volume, pausing, refused data, and loops that would play nothing.
//
// Played at the stream's own rate, the resampler passes frames through one
// frame late: positions here are the stream's own, and the first frame of a
// call is the last of the call before it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music_support.h"
#include "streamgen.h"
#include "vorbisplayer.h"

namespace {

typedef std::vector<uint8_t> Bytes;
const unsigned RATE = 22050;

TEST(VorbisParseTag, Forms)
{
  struct {
    const char *tag;
    uint32_t sample;
  } cases[] = {
    {"441000", 441000},
    {"10.0", 441000},
    {"0:10", 441000},
    {"00:00:10.000", 441000},
    {"1:02.5", 2756250},
    {"", 0},
    {"1:2:3:4", 0},
    {"1a", 0},
    {"1.2.3", 0},
    {"1.5:3", 0},
    // The place value of the fortieth digit wraps to 0.
    {"1.0000000000000000000000000000000000000000", 0},
    {"0:0000000000000000000000000000000000000000", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parsetag(c.tag, 44100), c.sample) << c.tag;
}

// One second at 440 Hz, then one at 880 Hz: where a loop lands is told by
// the tone heard.
std::vector<float> TwoTones(void)
{
  return SMG_Tone({{440, 0.5, RATE}, {880, 0.5, RATE}}, RATE);
}

struct VorbisTest : ::testing::Test {
  Bytes song;
  void SetUp() override
  {
    ASSERT_TRUE(vorb_player.init((int)RATE));
    vorb_player.setvolume(15);
  }
  void TearDown() override { vorb_player.unregistersong(nullptr); }
  bool Register(const Bytes &bytes)
  {
    song = bytes;
    return vorb_player.registersong(song.data(), (unsigned)song.size()) != nullptr;
  }
  std::vector<int16_t> Play(int looping, unsigned frames)
  {
    vorb_player.play(song.data(), looping);
    return RenderPlayer(&vorb_player, frames);
  }
};

// The tone of the left channel in frames [from, to).
double ToneAt(const std::vector<int16_t> &out, size_t from, size_t to)
{
  return CrossingHz(AsStereo(ChannelOf(out, 0, from, to)), RATE);
}

TEST_F(VorbisTest, LoopTagsDecideWhereTheLoopGoes)
{
  // In the stream's second second, and in the second after its end.
  struct {
    std::vector<std::string> tags;
    double second, after_end;
  } cases[] = {
    {{}, 880, 440},
    {{"LOOP_START=22050"}, 880, 880},
    {{"LOOP_START=1.0"}, 880, 880},
    {{"LOOP_START=0:01"}, 880, 880},
    {{"LOOP_START=00:00:01.000"}, 880, 880},
    {{"LOOP_START=0", "LOOP_START=22050"}, 880, 880},
    {{"LOOP_END=22050"}, 440, 440},
    {{"LOOP_START=22050", "LOOP_END=0"}, 880, 880},
    // A start at or after the end: the whole stream loops.
    {{"LOOP_START=1000", "LOOP_END=500"}, 880, 440},
  };
  for (const auto &c : cases) {
    std::string what = c.tags.empty() ? "no tags" : c.tags.back();
    ASSERT_TRUE(Register(SMG_WriteOgg({TwoTones()}, RATE, c.tags))) << what;
    std::vector<int16_t> out = Play(1, 3 * RATE);
    EXPECT_NEAR(ToneAt(out, RATE + 1000, 2 * RATE - 1000), c.second, 3) << what;
    EXPECT_NEAR(ToneAt(out, 2 * RATE + 1000, 3 * RATE - 1000), c.after_end, 3) << what;
  }
  // Not looping, the song ends in silence.
  std::vector<int16_t> out = Play(0, 3 * RATE);
  EXPECT_GT(PeakOf(ChannelOf(out, 0, 0, RATE)), 4000);
  EXPECT_EQ(PeakOf(ChannelOf(out, 0, 2 * RATE + 10, 3 * RATE)), 0);
}

TEST_F(VorbisTest, ChannelsAndVolume)
{
  std::vector<float> a = SMG_Tone({{440, 0.5, RATE}}, RATE), b = SMG_Tone({{660, 0.5, RATE}}, RATE);
  // Stereo keeps its sides.
  ASSERT_TRUE(Register(SMG_WriteOgg({a, b}, RATE, {})));
  std::vector<int16_t> out = Play(0, RATE);
  EXPECT_NEAR(ToneAt(out, 1000, RATE - 1000), 440, 3);
  EXPECT_NEAR(CrossingHz(AsStereo(ChannelOf(out, 1, 1000, RATE - 1000)), RATE), 660, 3);
  // Mono and six channels play their first channel on both sides.
  for (size_t n : {1, 6}) {
    std::vector<std::vector<float>> channels(n, b);
    channels[0] = a;
    ASSERT_TRUE(Register(SMG_WriteOgg(channels, RATE, {}))) << n;
    out = Play(0, RATE);
    EXPECT_EQ(ChannelOf(out, 0, 1, RATE), ChannelOf(out, 1, 1, RATE)) << n;
    EXPECT_NEAR(ToneAt(out, 1000, RATE - 1000), 440, 3) << n;
  }
  // Volume 15 is half of full scale: amplitude 0.5 peaks near 8192.
  int peak = PeakOf(ChannelOf(out, 0, 1000, RATE - 1000));
  EXPECT_GT(peak, 7800);
  EXPECT_LT(peak, 8600);
  vorb_player.setvolume(0);
  out = Play(0, RATE / 2);
  EXPECT_EQ(PeakOf(ChannelOf(out, 0, 1, RATE / 2)), 0);
}

TEST_F(VorbisTest, PauseKeepsThePosition)
{
  ASSERT_TRUE(Register(SMG_WriteOgg({TwoTones()}, RATE, {})));
  std::vector<int16_t> whole = Play(0, RATE);
  Play(0, RATE / 2);
  vorb_player.pause();
  EXPECT_EQ(PeakOf(ChannelOf(RenderPlayer(&vorb_player, RATE), 0, 1, RATE)), 0);
  vorb_player.resume();
  std::vector<int16_t> rest = RenderPlayer(&vorb_player, RATE / 2);
  // The first frame after the pause is the carried silence.
  EXPECT_EQ(ChannelOf(rest, 0, 1, RATE / 2), ChannelOf(whole, 0, RATE / 2 + 1, RATE));
}

TEST_F(VorbisTest, RefusedStreams)
{
  Bytes good = SMG_WriteOgg({SMG_Tone({{440, 0.5, 4000}}, 48000)}, 48000, {});
  Bytes cut(good.begin(), good.begin() + 200);
  struct {
    const char *what;
    Bytes data;
    bool taken;
  } cases[] = {
    {"48000 Hz", good, true},
    {"192000 Hz in the header", SMG_WriteOgg({SMG_Tone({{440, 0.5, 4000}}, 48000)}, 48000, {}, 192000), true},
    {"192001 Hz in the header", SMG_WriteOgg({SMG_Tone({{440, 0.5, 4000}}, 48000)}, 48000, {}, 192001), false},
    {"headers cut", cut, false},
    {"text", Bytes(300, 'x'), false},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStdout();
    bool taken = Register(c.data);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(taken, c.taken) << c.what;
    if (!c.taken) {
      EXPECT_NE(log.find("vorb_registersong: failed\n"), std::string::npos) << c.what << "\n" << log;
    }
    // A refused stream plays silence.
    std::vector<int16_t> out = Play(1, 4096);
    if (!c.taken) {
      EXPECT_EQ(PeakOf(out), 0) << c.what;
    }
    vorb_player.unregistersong(nullptr);
  }
  testing::internal::CaptureStdout();
  for (const NamedSong &s : SampleSongs())
    EXPECT_FALSE(Register(s.bytes)) << s.name;
  testing::internal::GetCapturedStdout();
}

// A loop start at or past the end would jump back for ever on the audio
// thread: the song stops with a warning.
TEST_F(VorbisTest, ALoopThatPlaysNothingStops)
{
  for (const char *tag : {"LOOP_START=44100", "LOOP_START=100000"}) {
    ASSERT_TRUE(Register(SMG_WriteOgg({TwoTones()}, RATE, {tag}))) << tag;
    testing::internal::CaptureStdout();
    std::vector<int16_t> out = Play(1, 4 * RATE);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("the song stops"), std::string::npos) << tag << "\n" << log;
    EXPECT_GT(PeakOf(ChannelOf(out, 0, 0, 2 * RATE)), 4000) << tag;
    EXPECT_EQ(PeakOf(ChannelOf(out, 0, 2 * RATE + 10, 4 * RATE)), 0) << tag;
  }
}

}  // namespace
