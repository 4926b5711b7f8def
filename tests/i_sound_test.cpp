// The audio device and the effect mixer: volumes and steps, lump checks,
// mixing and clipping rendered into a buffer, lump locks across the audio
// thread, capture, the resampler, and opening the device headless.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "s_sound.h"
#include "sfx_lumps.h"
#include "test_support.h"

namespace {

// Each test starts from the same globals, since the tests change many of them and nothing else
// puts them back. The mixer runs without a device here: Start fills a channel, Render runs the
// mixing callback by hand, and the tests read the samples, channelinfo and the lump lock counts.
struct MixerTest : ::testing::Test {
  void SetUp() override
  {
    snd_card = 1;
    nosfxparm = vfalse;
    nomusicparm = vfalse;
    snd_pcspeaker = 0;
    pitched_sounds = 0;
    snd_samplerate = 22050;
    dumping_sound = vfalse;
    // Render on top of what the buffer holds, as under SDL_mixer.
    use_experimental_music = 0;
    numChannels = MAX_CHANNELS;
    // This comes after the rate is set, because StepFollowsRatesAndPitch expects a steptable
    // worked out for 22050 Hz output.
    I_SetChannels();
  }

  // Gives each effect its lump, all in one lump directory.
  static void Load(const std::vector<std::pair<int, std::vector<uint8_t>>> &effects)
  {
    // Resetting the channels drops the locks they hold on lumps, which must happen before
    // LoadTestLumps replaces the directory those lumps belong to.
    I_SetChannels();
    std::vector<TestLump> lumps;
    for (const auto &e : effects)
      lumps.push_back({std::string("ds") + S_sfx[e.first].name, e.second});
    LoadTestLumps(lumps);
    // Lump numbers are looked up only once the new directory is in place. Effects that are not in
    // the list keep whatever number they had.
    for (const auto &e : effects)
      S_sfx[e.first].lumpnum = I_GetSfxLumpNum(&S_sfx[e.first]);
  }

  // The default sep of 0 is full left, so most tests read the even samples and expect 0 in the odd
  // ones. The result is the channel when the effect is taken, -1 when it is refused, and 0 when
  // sound is off.
  static int Start(int id, int channel, int vol = 127, int sep = 0, int pitch = 128)
  {
    return I_StartSound(id, channel, vol, sep, pitch, 64);
  }

  // `frames` stereo frames mixed over a buffer filled with (left, right).
  static std::vector<int16_t> Render(int frames, int16_t left = 0, int16_t right = 0)
  {
    return MixFrames(frames, left, right);
  }
};

// The expected pairs fit vol - (vol * s * s >> 16), with s = sep + 1 on the left and s = 256 - sep
// on the right. For 127 at sep 128, the left is 127 - (127 * 129 * 129 >> 16) = 127 - 32 = 95 and
// the right is 127 - (127 * 128 * 128 >> 16) = 127 - 31 = 96.
TEST_F(MixerTest, VolumesFollowSeparation)
{
  struct {
    int vol, sep, left, right;
  } cases[] = {
    {127, 128, 95, 96}, {127, 0, 127, 0}, {127, 255, 0, 127}, {120, 128, 90, 90}, {64, 32, 63, 15},
  };
  Load({{sfx_pistol, MakeSfxLump(11025, 100, 0x80)}});
  for (const auto &c : cases) {
    ASSERT_EQ(Start(sfx_pistol, 3, c.vol, c.sep), 3);
    EXPECT_EQ(channelinfo[3].leftvol, c.left) << c.vol << "/" << c.sep;
    EXPECT_EQ(channelinfo[3].rightvol, c.right) << c.vol << "/" << c.sep;
  }
}

TEST_F(MixerTest, StepFollowsRatesAndPitch)
{
  // At 22050 Hz this is 128, so pitch 0 lies exactly one unit below the middle and its step is
  // 65536 / 1.2 = 54613. Pitch 150 gives 67622.
  double unit = 64.0 * 22050 / 11025;
  int step150 = (int)(pow(1.2, 22 / unit) * 65536.0);
  int step0 = (int)(pow(1.2, -128 / unit) * 65536.0);
  EXPECT_EQ(steptable[128], 65536);
  EXPECT_EQ(steptable[150], step150);
  EXPECT_EQ(steptable[0], step0);

  // Steps are 16.16 fixed point, lump rate over output rate: 11025 / 22050 is 32768. With
  // pitched_sounds off the pitch is ignored, hence the 200s. With it on, the table's offset from
  // 65536 is added to the ratio, not multiplied: 67622 + 32768 - 65536 = 34854.
  struct {
    unsigned rate;
    int pitched, pitch;
    unsigned step;
  } cases[] = {
    {11025, 0, 200, 32768},
    {22050, 0, 200, 65536},
    {44100, 0, 128, 131072},
    {11025, 1, 128, 32768},
    {11025, 1, 150, (unsigned)step150 + 32768 - 65536},
    {22050, 1, 0, (unsigned)step0},
  };
  std::vector<std::pair<int, std::vector<uint8_t>>> effects;
  int id = 1;
  for (const auto &c : cases)
    effects.push_back({id++, MakeSfxLump(c.rate, 100, 0x80)});
  Load(effects);
  // The second pass must hand out the ids in the same order as the first, as each case's rate
  // lives in its own effect's lump.
  id = 1;
  for (const auto &c : cases) {
    pitched_sounds = c.pitched;
    ASSERT_EQ(Start(id++, 0, 127, 128, c.pitch), 0);
    EXPECT_EQ(channelinfo[0].step, c.step) << c.rate << " " << c.pitch;
  }
}

TEST_F(MixerTest, LumpChecksAndChannelRange)
{
  Load({
    {sfx_pistol, std::vector<uint8_t>(8, 0)},
    {sfx_shotgn, MakeSfxLump(0, 100, 0xff)},
    {sfx_sgcock, MakeSfxLump(11025, std::vector<uint8_t>(10, 0xff), 11)},
    {sfx_dshtgn, MakeSfxLump(11025, 100, 0xff)},
    {sfx_dbopn, MakeSfxLump(11025, 1, 0xff)},
  });
  EXPECT_EQ(Start(sfx_pistol, 0), -1) << "8 bytes: header only";
  testing::internal::CaptureStdout();
  EXPECT_EQ(Start(sfx_shotgn, 0), -1) << "rate 0 would never end";
  EXPECT_EQ(Start(sfx_shotgn, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "I_StartSound: effect 2 (shotgn) refused: sample rate 0\n")
    << "warned once";
  // The header claims 11 samples where the lump holds 10, so mixing by the count would read past
  // the end.
  EXPECT_EQ(Start(sfx_sgcock, 0), -1) << "count past the lump";
  EXPECT_EQ(Start(sfx_dshtgn, MAX_CHANNELS), -1);
  EXPECT_EQ(Start(sfx_dshtgn, -1), -1);
  EXPECT_EQ(Start(sfx_None, 0), -1);
  for (int c = 0; c < MAX_CHANNELS; c++)
    EXPECT_FALSE(I_SoundIsPlaying(c));
  // A refused start must leave no lock behind, because no channel remains that would release it
  // later.
  for (int id : {sfx_pistol, sfx_shotgn, sfx_sgcock})
    EXPECT_EQ(TestLumpLocks(S_sfx[id].lumpnum), 0);

  // A 9-byte lump is taken and ends before a sample is heard.
  ASSERT_EQ(Start(sfx_dbopn, 5), 5);
  EXPECT_TRUE(I_SoundIsPlaying(5));
  // An effect ends 9 bytes before the end of its lump, here at byte 0, while its first sample is
  // at byte 8. The channel is therefore past its end from the start.
  std::vector<int16_t> out = Render(4);
  EXPECT_FALSE(I_SoundIsPlaying(5));
  for (int16_t s : out)
    EXPECT_EQ(s, 0);

  // Sound off: a start gives 0 and nothing plays.
  snd_card = 0;
  EXPECT_EQ(Start(sfx_dshtgn, 4), 0);
  EXPECT_FALSE(I_SoundIsPlaying(4));
  EXPECT_FALSE(I_AnySoundStillPlaying());
}

TEST_F(MixerTest, OneChannelExtremesAndInterpolation)
{
  std::vector<uint8_t> samples = {0x00, 0xff, 0xff, 0xff};
  // The padding keeps the effect alive: four samples make a 12-byte lump whose end, byte 12 - 9 =
  // 3, lies before the first sample.
  samples.resize(40, 0x80);
  Load({{sfx_pistol, MakeSfxLump(11025, 100, 0xff)},
        {sfx_shotgn, MakeSfxLump(11025, 100, 0x00)},
        {sfx_sgcock, MakeSfxLump(11025, samples)}});
  // Full positive and full negative samples at volume 127, full left.
  ASSERT_EQ(Start(sfx_pistol, 0), 0);
  std::vector<int16_t> out = Render(8);
  for (int f = 0; f < 8; f++) {
    // Sample 0xff becomes 255 * 65536 - 0x800000 = 0x7f0000, and times 127 over 49152 that is
    // 21505. Sample 0x00 becomes -0x800000 and gives -21674, as the division truncates towards
    // zero.
    EXPECT_EQ(out[(size_t)f * 2], 21505);
    EXPECT_EQ(out[(size_t)f * 2 + 1], 0);
  }
  ASSERT_EQ(Start(sfx_shotgn, 0), 0);
  out = Render(8);
  for (int f = 0; f < 8; f++)
    EXPECT_EQ(out[(size_t)f * 2], -21674);

  // Half steps interpolate: 0x00 then 0xff gives -8388608, then
  // 255 * 32768 - 0x800000 = -32768 halfway, then 0x7f0000 on the 0xff.
  ASSERT_EQ(Start(sfx_sgcock, 0, 127, 255), 0);
  out = Render(3);
  EXPECT_EQ(out[1], 127 * -8388608 / 49152);
  EXPECT_EQ(out[3], 127 * -32768 / 49152);
  EXPECT_EQ(out[5], 127 * 0x7f0000 / 49152);
  EXPECT_EQ(out[0], 0);
}

TEST_F(MixerTest, ChannelsAddToMusicAndClip)
{
  Load({{sfx_pistol, MakeSfxLump(11025, 100, 0xff)},
        {sfx_shotgn, MakeSfxLump(11025, 100, 0xff)},
        {sfx_sgcock, MakeSfxLump(11025, 100, 0x00)},
        {sfx_dshtgn, MakeSfxLump(11025, 100, 0x00)}});
  ASSERT_EQ(Start(sfx_pistol, 0), 0);
  std::vector<int16_t> out = Render(2, 1000, -5);
  // The effect's 21505 is added to the 1000 already there. The right side has volume 0, so its -5
  // stays as it was.
  EXPECT_EQ(out[0], 22505);
  EXPECT_EQ(out[1], -5);

  ASSERT_EQ(Start(sfx_shotgn, 1), 1);
  out = Render(2);
  // Two channels sum to 43010, which must clip and not wrap to a negative sample.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[2], 32767);

  ASSERT_EQ(Start(sfx_sgcock, 0), 0);
  ASSERT_EQ(Start(sfx_dshtgn, 1), 1);
  out = Render(2);
  EXPECT_EQ(out[0], -32768);

  // Only the channels the front end uses are mixed.
  numChannels = 1;
  out = Render(1);
  // Channel 1 is still playing but lies outside numChannels, so channel 0 is heard alone and the
  // sum no longer clips.
  EXPECT_EQ(out[0], -21674);
}

TEST_F(MixerTest, LifetimeAtHalfStep)
{
  // An 11025 Hz effect at 22050 Hz plays 2 * (length - 17) frames.
  const size_t lengths[] = {10, 11, 50, 992};
  std::vector<std::pair<int, std::vector<uint8_t>>> effects;
  for (size_t i = 0; i < 4; i++)
    effects.push_back({(int)i + 1, MakeSfxLump(11025, lengths[i], 0xff)});
  Load(effects);
  for (size_t i = 0; i < 4; i++) {
    // Play runs from byte 8 to byte size - 9, which is size - 17 samples at two frames each. Ten
    // samples make 18 bytes and 2 frames; 992 make 1000 bytes and 1966 frames, within the 2100
    // rendered.
    const std::vector<uint8_t> &bytes = effects[i].second;
    ASSERT_EQ(Start((int)i + 1, 2), 2);
    std::vector<int16_t> out = Render(2100);
    int heard = 0;
    // Counting non-zero samples gives the exact length, because 0xff at full left volume never
    // mixes to 0.
    for (size_t f = 0; f < 2100; f++)
      heard += out[f * 2] != 0;
    EXPECT_EQ(heard, 2 * ((int)bytes.size() - 17)) << lengths[i];
    EXPECT_FALSE(I_SoundIsPlaying(2));
  }
}

TEST_F(MixerTest, EndedChannelsKeepTheirLumpUntilTheMainThreadReaps)
{
  Load({{sfx_pistol, MakeSfxLump(11025, 12, 0xff)},
        {sfx_shotgn, MakeSfxLump(11025, 100, 0x80)},
        {sfx_sgcock, MakeSfxLump(11025, 100, 0x80)},
        {sfx_dshtgn, MakeSfxLump(11025, 100, 0x80)}});
  ASSERT_EQ(Start(sfx_pistol, 0), 0);
  int lump = S_sfx[sfx_pistol].lumpnum;
  EXPECT_EQ(TestLumpLocks(lump), 1);
  // Twelve samples make a 20-byte lump, over after 2 * (20 - 17) = 6 frames, so 100 are plenty.
  Render(100);  // the callback ends the channel
  EXPECT_FALSE(I_SoundIsPlaying(0));
  EXPECT_EQ(TestLumpLocks(lump), 1) << "the audio thread never unlocks";

  ASSERT_EQ(Start(sfx_shotgn, 1), 1);
  EXPECT_EQ(TestLumpLocks(lump), 0) << "the next start reaps it";

  int shotgn = S_sfx[sfx_shotgn].lumpnum;
  // An explicit stop unlocks at once, without waiting for another start to reap the channel.
  I_StopSound(1);
  EXPECT_EQ(TestLumpLocks(shotgn), 0);

  // Restarting a playing channel releases the lump it held.
  ASSERT_EQ(Start(sfx_sgcock, 4), 4);
  ASSERT_EQ(Start(sfx_dshtgn, 4), 4);
  EXPECT_EQ(TestLumpLocks(S_sfx[sfx_sgcock].lumpnum), 0);
  EXPECT_EQ(TestLumpLocks(S_sfx[sfx_dshtgn].lumpnum), 1);
  I_SetChannels();
  EXPECT_EQ(TestLumpLocks(S_sfx[sfx_dshtgn].lumpnum), 0);
}

TEST_F(MixerTest, UpdateParamsAndQueries)
{
  Load({{sfx_pistol, MakeSfxLump(11025, 100, 0x80)}});
  ASSERT_EQ(Start(sfx_pistol, 7), 7);
  EXPECT_TRUE(I_SoundIsPlaying(7));
  EXPECT_TRUE(I_AnySoundStillPlaying());
  // The start at sep 0 gave 127 left and 0 right, so the swapped pair below can only come from
  // this update.
  I_UpdateSoundParams(7, 127, 255, 128);
  EXPECT_EQ(channelinfo[7].leftvol, 0);
  EXPECT_EQ(channelinfo[7].rightvol, 127);
  I_StopSound(7);
  EXPECT_FALSE(I_SoundIsPlaying(7));
  EXPECT_FALSE(I_AnySoundStillPlaying());
}

TEST_F(MixerTest, VolumeOutOfRangeIsFatal)
{
  Load({{sfx_pistol, MakeSfxLump(11025, 100, 0x80)}});
  // EXPECT_DEATH runs the block in a child process and matches only its stderr, hence the
  // redirect. At sep 0 nothing is taken off the left, so volume 128 stays 128, one above the
  // limit.
  EXPECT_DEATH(
    {
      StdoutToStderr();
      Start(sfx_pistol, 0, 128, 0);
    },
    "leftvol out of bounds");
  // Sep 255 brings the left down to 200 - 200 = 0, which is in range, so only the right side can
  // trip the check.
  EXPECT_DEATH(
    {
      StdoutToStderr();
      Start(sfx_pistol, 0, 200, 255);
    },
    "rightvol out of bounds");
}

TEST_F(MixerTest, CaptureMixesOnlyOnRequest)
{
  EXPECT_EQ(I_GrabSound(1024), nullptr);
  Load({{sfx_pistol, MakeSfxLump(11025, 4000, 0xff)}});
  ASSERT_EQ(Start(sfx_pistol, 0), 0);
  I_SetSoundCap();
  // These 16 frames must not advance the channel either: they would move it 8 samples on and upset
  // the position checked at the end of the test.
  std::vector<int16_t> out = Render(16);
  EXPECT_EQ(out[0], 0) << "the device callback stays silent";
  const int16_t *grabbed = (const int16_t *)I_GrabSound(1024);
  ASSERT_NE(grabbed, nullptr);
  for (int f = 0; f < 1024; f++) {
    ASSERT_EQ(grabbed[f * 2], 21505) << f;
    ASSERT_EQ(grabbed[f * 2 + 1], 0) << f;
  }
  // 1024 frames at half step moved 512 samples on: to byte 8 + 512 of a
  // lump whose end position is byte 8 + 4000 - 9.
  EXPECT_EQ(channelinfo[0].data.load() - channelinfo[0].enddata, (8 + 512) - (8 + 4000 - 9));
}

// Input frames count up from 1: left n * 10, right -n * 10.
int next_frame;
// Stands in as the resampler's input. Since next_frame outlives the call, the test can tell from
// it how many input frames were drawn.
void Ramp(void *dest, unsigned nsamp)
{
  int16_t *d = (int16_t *)dest;
  for (unsigned i = 0; i < nsamp; i++, next_frame++) {
    d[i * 2] = (int16_t)(next_frame * 10);
    d[i * 2 + 1] = (int16_t)(-next_frame * 10);
  }
}

// The first expected 0 needs a resampler that has not run before in this process. A second run of
// this test would start from the carried 120 instead.
TEST(Resample, CarriesTheLastFrameAcrossCalls)
{
  // Each case runs in order on the resampler's own persistent state.
  next_frame = 1;
  int16_t out[16];

  // Upsampling by two from silence: 0, 5, 10, 15 (left), then on from 20.
  I_ResampleStream(out, 4, Ramp, 11025, 22050);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 5);
  EXPECT_EQ(out[4], 10);
  EXPECT_EQ(out[6], 15);
  EXPECT_EQ(out[7], -15);
  I_ResampleStream(out, 4, Ramp, 11025, 22050);
  // The first call drew frames 1 and 2 and stopped exactly on frame 2, so this one opens on its
  // value, 20, without drawing it again.
  EXPECT_EQ(out[0], 20);
  EXPECT_EQ(out[2], 25);
  EXPECT_EQ(out[6], 35);

  // Downsampling by two takes every other frame: the carried frame 4 (40),
  // then 6, 8, 10.
  I_ResampleStream(out, 4, Ramp, 44100, 22050);
  EXPECT_EQ(out[0], 40);
  EXPECT_EQ(out[2], 60);
  EXPECT_EQ(out[6], 100);
  // The second call ended on frame 4. Four outputs at two inputs each draw frames 5 to 12, which
  // leaves 13 as the next and frame 12 (120) carried.
  EXPECT_EQ(next_frame, 13);

  // A call that needs no new frame holds the last one instead of reading on.
  I_ResampleStream(out, 1, Ramp, 15000, 32768);
  // One output needs 15000 / 32768 of an input frame, which rounds down to none, so frame 12 is
  // repeated.
  EXPECT_EQ(out[0], 120);
  EXPECT_EQ(next_frame, 13);
}

struct DeviceTest : MixerTest {
  std::string Init(const char *driver)
  {
    // SDL reads this variable when its audio subsystem starts, so it has to be set before
    // I_InitSound.
    setenv("SDL_AUDIODRIVER", driver, 1);
    testing::internal::CaptureStdout();
    I_InitSound();
    return testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    I_ShutdownSound();
    // Quitting the subsystem makes the next test's I_InitSound start it afresh and pick up that
    // test's driver name.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

TEST_F(DeviceTest, OpensTheRawDeviceOrTheMixer)
{
  for (int experimental : {1, 0}) {
    use_experimental_music = experimental;
    // A failed open sets both flags, so each pass clears them to make the check on nosfxparm below
    // mean something.
    nosfxparm = nomusicparm = vfalse;
    std::string log = Init("dummy");
    EXPECT_NE(log.find("I_InitSound:  configured audio device with 1024 samples/slice\n"),
              std::string::npos)
      << log;
    EXPECT_NE(log.find("I_InitSound: sound module ready\n"), std::string::npos) << log;
    EXPECT_TRUE(sound_inited);
    EXPECT_TRUE(sound_inited_once);
    EXPECT_FALSE(nosfxparm);
    testing::internal::CaptureStdout();
    I_ShutdownSound();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "I_ShutdownSound: \n");
    EXPECT_FALSE(sound_inited);
  }
}

TEST_F(DeviceTest, AFailedOpenSwitchesSoundOff)
{
  std::string log = Init("no-such-driver");
  EXPECT_NE(log.find("Couldn't initialize SDL audio ("), std::string::npos) << log;
  // The closing brackets show that the message ends with a reason in parentheses and is not cut
  // short.
  EXPECT_NE(log.find("))\n"), std::string::npos) << log;
  EXPECT_TRUE(nosfxparm);
  EXPECT_TRUE(nomusicparm);
  EXPECT_FALSE(sound_inited);
}

TEST_F(DeviceTest, NothingOpensWithSoundOff)
{
  snd_card = 0;
  // The empty log shows that I_InitSound returned before trying a device, even though the dummy
  // driver would have opened.
  EXPECT_EQ(Init("dummy"), "");
  EXPECT_FALSE(sound_inited);
}

}  // namespace
