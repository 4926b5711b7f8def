// Effects as PC-speaker tones, rendered through the mixer's callback into a
// buffer: tone length and phase at each rate, the lump checks, the effects
// kept off the speaker, one effect replacing another, the add over music,
// the driver choice, an hour of tone; then the device's output written by
// the disk audio driver, over a run of tics with effects started and over
// the engine itself on a level.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "PCSOUND/i_pcsound.h"
#include "PCSOUND/pcsound.h"
#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "level_support.h"
#include "run_until.h"
#include "s_sound.h"
#include "sfx_lumps.h"
#include "sim_support.h"
#include "sounds.h"
#include "test_support.h"

namespace {

// A "dp" lump: the two zero bytes, the count, the tone bytes; `count` -1
// counts the tones given.
std::vector<uint8_t> DpLump(const std::vector<uint8_t> &tones, int count = -1)
{
  if (count < 0)
    count = (int)tones.size();
  std::vector<uint8_t> b(4 + tones.size(), 0);
  b[2] = (uint8_t)(count & 0xff);
  b[3] = (uint8_t)(count >> 8);
  std::copy(tones.begin(), tones.end(), b.begin() + 4);
  return b;
}

// Restarts the driver layer at a rate, with "PCSOUND_DRIVER" as given (null
// unsets it); returns the log.
std::string RestartDriver(int rate, const char *driver = nullptr)
{
  if (driver)
    setenv("PCSOUND_DRIVER", driver, 1);
  else
    unsetenv("PCSOUND_DRIVER");
  PCSound_Shutdown();
  snd_samplerate = rate;
  testing::internal::CaptureStdout();
  I_PCS_InitSound();
  return testing::internal::GetCapturedStdout();
}

struct PcSpeakerTest : ::testing::Test {
  void SetUp() override
  {
    snd_card = 1;
    nosfxparm = vfalse;
    nomusicparm = vfalse;
    snd_pcspeaker = 1;
    dumping_sound = vfalse;
    use_experimental_music = 0;  // render on top of the buffer, as under SDL_mixer
    numChannels = MAX_CHANNELS;
    RestartDriver(22050);
    for (int c = 0; c < MAX_CHANNELS; c++)
      I_PCS_StopSound(c);
  }
  void TearDown() override
  {
    unsetenv("PCSOUND_DRIVER");
    snd_pcspeaker = 0;
  }

  static void Load(const std::vector<std::pair<int, std::vector<uint8_t>>> &effects)
  {
    std::vector<TestLump> lumps;
    for (const auto &e : effects)
      lumps.push_back({std::string("dp") + S_sfx[e.first].name, e.second});
    LoadTestLumps(lumps);
    for (int i = 1; i < NUMSFX; i++)
      S_sfx[i].lumpnum = I_GetSfxLumpNum(&S_sfx[i]);
  }

  static int Start(int id, int channel)
  {
    return I_StartSound(id, channel, 127, 128, 128, 64);
  }

  // Left samples of `frames` frames rendered over (left, right); both
  // channels must carry the same tone on top of what they held.
  static std::vector<int> Render(int frames, int16_t left = 0, int16_t right = 0)
  {
    std::vector<int16_t> buf = MixFrames(frames, left, right);
    std::vector<int> out((size_t)frames);
    for (int i = 0; i < frames; i++) {
      out[(size_t)i] = buf[(size_t)i * 2];
      if (left == right) {
        EXPECT_EQ(buf[(size_t)i * 2 + 1], buf[(size_t)i * 2]) << i;
      }
    }
    return out;
  }

  // Frames at which the sign differs from the frame before.
  static std::vector<int> SignChanges(const std::vector<int> &s, int from, int to)
  {
    std::vector<int> at;
    for (int i = from + 1; i < to; i++)
      if ((s[(size_t)i] > 0) != (s[(size_t)i - 1] > 0))
        at.push_back(i);
    return at;
  }

  static int Heard(const std::vector<int> &s)
  {
    int n = 0;
    for (int v : s)
      n += v != 0;
    return n;
  }
};

TEST_F(PcSpeakerTest, ToneLengthAndPhase)
{
  // Byte 33 is 440.12 Hz, used as 440: at 22050 Hz the wave is high for
  // phases 0..25 and turns at 26, 51, 76, 101, 126 and 151. A silent tone
  // between two sounding ones restarts the wave from its origin.
  Load({{sfx_pistol, DpLump({33, 0, 33})}, {sfx_shotgn, DpLump({33})}});
  ASSERT_EQ(Start(sfx_pistol, 2), 2);
  EXPECT_TRUE(I_SoundIsPlaying(2));
  std::vector<int> s = Render(154 * 4);
  for (int i = 0; i < 26; i++)
    ASSERT_EQ(s[(size_t)i], 8192) << i;
  EXPECT_EQ(s[26], -8192);
  const std::vector<int> turns = {26, 51, 76, 101, 126, 151};
  EXPECT_EQ(SignChanges(s, 0, 154), turns);
  for (int i = 154; i < 308; i++)
    ASSERT_EQ(s[(size_t)i], 0) << i;
  std::vector<int> again = SignChanges(s, 308, 462);
  EXPECT_EQ(s[308], 8192);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0], 308 + 26);
  EXPECT_EQ(Heard(s), 2 * 154);
  EXPECT_FALSE(I_SoundIsPlaying(2));

  // One 7 ms tone at each rate.
  struct {
    int rate, frames;
  } rates[] = {{11025, 77}, {22050, 154}, {44100, 308}, {48000, 336}};
  for (const auto &r : rates) {
    RestartDriver(r.rate);
    ASSERT_EQ(Start(sfx_shotgn, 0), 0);
    std::vector<int> t = Render(400);
    EXPECT_EQ(Heard(t), r.frames) << r.rate;
    EXPECT_NE(t[(size_t)r.frames - 1], 0) << r.rate;
  }
}

TEST_F(PcSpeakerTest, MalformedLumpsAreRefusedAndThePlayingEffectGoesOn)
{
  std::vector<uint8_t> ten(10, 60);
  std::vector<uint8_t> bad_first = DpLump({33, 33});
  bad_first[0] = 1;
  std::vector<uint8_t> thirteen = DpLump(std::vector<uint8_t>(9, 60), 10);
  Load({
    {sfx_pistol, DpLump(std::vector<uint8_t>(40, 33))},
    {sfx_shotgn, bad_first},
    {sfx_sgcock, thirteen},
    {sfx_dshtgn, DpLump(ten)},
    {sfx_dbopn, {0, 0, 0}},
    {sfx_dbcls, DpLump({0, 96, 255})},
  });
  ASSERT_EQ(thirteen.size(), 13u);
  ASSERT_EQ(Start(sfx_pistol, 1), 1);
  Render(10);

  testing::internal::CaptureStdout();
  EXPECT_EQ(Start(sfx_shotgn, 2), -1) << "first byte 1";
  EXPECT_EQ(Start(sfx_shotgn, 2), -1);
  EXPECT_EQ(Start(sfx_sgcock, 2), -1) << "10 tones in a 13-byte lump";
  EXPECT_EQ(Start(sfx_dbopn, 2), -1) << "under 4 bytes";
  S_sfx[sfx_dbload].lumpnum = -1;
  EXPECT_EQ(Start(sfx_dbload, 2), -1) << "no lump";
  EXPECT_EQ(Start(sfx_None, 2), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "I_PCS_StartSound: effect 2 (shotgn) refused: not a PC-speaker lump\n"
            "I_PCS_StartSound: effect 3 (sgcock) refused: tone count runs past the lump\n"
            "I_PCS_StartSound: effect 5 (dbopn) refused: shorter than its header\n")
    << "each warned once";
  EXPECT_TRUE(I_SoundIsPlaying(1));
  std::vector<int> s = Render(144 + 154);
  EXPECT_EQ(Heard(s), 144 + 154) << "the pistol sounds on";

  // Ten tones in 14 bytes: 70 ms (the start falls on a tone boundary).
  ASSERT_EQ(Start(sfx_dshtgn, 3), 3);
  EXPECT_FALSE(I_SoundIsPlaying(1));
  s = Render(1540 + 300);
  EXPECT_EQ(Heard(s), 1540);
  EXPECT_FALSE(I_SoundIsPlaying(3));

  // Bytes 0, 96 and 255 are 7 ms of silence each; the effect plays while
  // they last.
  ASSERT_EQ(Start(sfx_dbcls, 4), 4);
  s = Render(154 * 2 + 1);
  EXPECT_EQ(Heard(s), 0);
  EXPECT_TRUE(I_SoundIsPlaying(4)) << "the third tone is still to come";
  s = Render(154);
  EXPECT_FALSE(I_SoundIsPlaying(4));
  EXPECT_EQ(Heard(s), 0);
}

TEST_F(PcSpeakerTest, SixEffectsStayOffTheSpeaker)
{
  const int off[] = {sfx_sawidl, sfx_dmpain, sfx_popain, sfx_posact, sfx_bgact, sfx_dmact};
  std::vector<std::pair<int, std::vector<uint8_t>>> effects = {{sfx_sawup, DpLump({33})}};
  for (int id : off)
    effects.push_back({id, DpLump({33})});
  Load(effects);
  for (int id : off) {
    EXPECT_EQ(Start(id, 0), -1) << S_sfx[id].name;
    EXPECT_FALSE(I_SoundIsPlaying(0));
  }
  EXPECT_EQ(Heard(Render(200)), 0);
  EXPECT_EQ(Start(sfx_sawup, 0), 0);
  EXPECT_EQ(Heard(Render(400)), 154);
}

TEST_F(PcSpeakerTest, ANewEffectCutsTheFirstAtTheNextTone)
{
  // Byte 60 is 960 Hz: 13 turns a tone; byte 33 (440 Hz): 6.
  Load({{sfx_pistol, DpLump(std::vector<uint8_t>(30, 60))}, {sfx_shotgn, DpLump({33, 33, 33})}});
  ASSERT_EQ(Start(sfx_shotgn, 5), 5);
  std::vector<int> s = Render(100);
  ASSERT_EQ(Start(sfx_pistol, 6), 6);
  EXPECT_FALSE(I_SoundIsPlaying(5));
  EXPECT_TRUE(I_SoundIsPlaying(6));
  std::vector<int> rest = Render(154 * 3 - 100);
  s.insert(s.end(), rest.begin(), rest.end());
  EXPECT_EQ(SignChanges(s, 0, 154).size(), 6u) << "the first tone plays out";
  std::vector<int> next = SignChanges(s, 154, 308);
  EXPECT_GE(next.size(), 13u);
  EXPECT_LE(next.size(), 14u);

  // Stopping another handle does nothing; stopping this one ends it after
  // the tone in progress.
  I_StopSound(5);
  EXPECT_TRUE(I_SoundIsPlaying(6));
  I_StopSound(6);
  EXPECT_FALSE(I_SoundIsPlaying(6));
  s = Render(154 * 2);
  EXPECT_EQ(Heard(s), 0) << "the stop fell on a tone boundary";
}

TEST_F(PcSpeakerTest, TheToneIsAddedToTheMusicWithClamping)
{
  Load({{sfx_pistol, DpLump({33})}});
  ASSERT_EQ(Start(sfx_pistol, 0), 0);
  std::vector<int16_t> buf = MixFrames(60, 30000, -30000);
  EXPECT_EQ(buf[0], 32767);
  EXPECT_EQ(buf[1], -30000 + 8192);
  EXPECT_EQ(buf[26 * 2], 30000 - 8192);
  EXPECT_EQ(buf[26 * 2 + 1], -32768);
}

TEST_F(PcSpeakerTest, DriverChoice)
{
  Load({{sfx_pistol, DpLump({33})}});
  struct {
    const char *env;
    int rate;
    bool runs;
    const char *log;
  } cases[] = {
    {nullptr, 22050, true, "Using PC sound driver: SDL\n"},
    {"sdl", 22050, true, "Using PC sound driver: SDL\n"},
    {"SDL", 22050, true, "Using PC sound driver: SDL\n"},
    {"beeper", 22050, false, "Failed to find a working PC sound driver.\n"},
    {"sdl", 0, false,
     "Failed to initialise PC sound driver: SDL\nFailed to find a working PC sound driver.\n"},
    {nullptr, 0, false, "Failed to find a working PC sound driver.\n"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(RestartDriver(c.rate, c.env), c.log) << (c.env ? c.env : "unset");
    snd_samplerate = 22050;
    EXPECT_EQ(Start(sfx_pistol, 0), c.runs ? 0 : -1);
    std::vector<int> s = Render(200, 100, 100);
    int changed = 0;
    for (int v : s)
      changed += v != 100;
    EXPECT_EQ(changed, c.runs ? 154 : 0) << (c.env ? c.env : "unset");
  }
  // A running driver is kept.
  RestartDriver(22050, "sdl");
  setenv("PCSOUND_DRIVER", "beeper", 1);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PCSound_Init([](int *d, int *f) { *d = 7, *f = 0; }));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// An hour of the highest tone, back to back with no silence to reset the
// phase: the count of frames since the tone's origin keeps growing, and the
// wave must stay exact: at 44100 Hz a 2639 Hz tone turns exactly 5278 times
// a second, every second, and never leaves +-8192.
void TopTone(int *duration, int *freq)
{
  *duration = 7;
  *freq = 2639;
}

TEST(PcSpeakerHour, AnHourOfToneStaysExact)
{
  unsetenv("PCSOUND_DRIVER");
  PCSound_Shutdown();
  snd_samplerate = 44100;
  ASSERT_TRUE(PCSound_Init(TopTone));
  std::vector<int16_t> buf(44100 * 2);
  int last = 8192;
  for (int second = 0; second < 3600; second++) {
    std::fill(buf.begin(), buf.end(), 0);
    PCSound_Mix_Callback(nullptr, (uint8_t *)buf.data(), (int)buf.size() * 2);
    int turns = 0, bad = 0;
    for (size_t i = 0; i < buf.size(); i += 2) {
      int v = buf[i];
      bad += (v != 8192 && v != -8192) || buf[i + 1] != v;
      turns += v != last;
      last = v;
    }
    ASSERT_EQ(bad, 0) << "second " << second;
    ASSERT_EQ(turns, second == 0 ? 5277 : 5278) << "second " << second;
  }
  PCSound_Shutdown();
}

// What a file of 16-bit stereo frames holds.
struct WaveCensus {
  size_t frames = 0, high = 0, low = 0, other = 0, unequal = 0;
};
WaveCensus ReadWave(const std::string &path)
{
  WaveCensus w;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return w;
  int16_t frame[2];
  while (fread(frame, 2, 2, f) == 2) {
    w.frames++;
    w.high += frame[0] == 8192;
    w.low += frame[0] == -8192;
    w.other += frame[0] != 0 && frame[0] != 8192 && frame[0] != -8192;
    w.unequal += frame[0] != frame[1];
  }
  fclose(f);
  return w;
}

// The device end to end: "snd_pcspeaker" 1 with music off, the disk audio
// driver writing the output stream to a file while tics run in real time
// over the sample data and effects start through the front end, from the
// player and from a monster, a new one every ten tics. The file must hold
// the square wave and nothing else: only 0 and +-8192, the same on both
// channels.
TEST(PcSpeakerDevice, ATimedRunWritesOnlyTheSquareWave)
{
  SimStart(kSimRoom, 17);
  mobj_t *body = SimBody();
  mobj_t *near = SimSpawn(MT_POSSESSED, body->x / FRACUNIT + 200, body->y / FRACUNIT + 100);

  std::string path = MakeTempDir() + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  unsetenv("PCSOUND_DRIVER");
  PCSound_Shutdown();
  snd_card = 1;
  snd_pcspeaker = 1;
  snd_samplerate = 44100;
  nosfxparm = vfalse;
  nomusicparm = vtrue;  // "-nomusic"
  testing::internal::CaptureStdout();
  I_InitSound();
  std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(sound_inited) << log;
  EXPECT_NE(log.find("Using PC sound driver: SDL\n"), std::string::npos) << log;
  S_Init(15, 0);

  int next = sfx_pistol;
  uint32_t start = SDL_GetTicks();
  for (int tic = 0; tic < 105; tic++) {
    if (tic % 10 == 0) {
      S_StartSound(tic % 20 ? near : body, next);
      next = next % (NUMSFX - 1) + 1;
    }
    SimTic(SimCmd(0));
    S_UpdateSounds(body);
    int32_t due = (int32_t)(start + (uint32_t)(tic + 1) * 1000 / 35 - SDL_GetTicks());
    if (due > 0)
      SDL_Delay((uint32_t)due);
  }
  I_ShutdownSound();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  nosfxparm = vtrue;
  snd_pcspeaker = 0;

  WaveCensus w = ReadWave(path);
  EXPECT_GE(w.frames, (size_t)44100 * 2) << "three seconds of output at 44100 Hz";
  EXPECT_EQ(w.other, 0u);
  EXPECT_EQ(w.unequal, 0u);
  EXPECT_GT(w.high, (size_t)44100 / 4);
  EXPECT_GT(w.low, (size_t)44100 / 4);
}

// The engine itself playing a demo of the sample data, with the setting from
// its configuration file and "-nomusic": the PC speaker is chosen, the demo's
// shots and doors sound as tones, and nothing but the square wave and silence
// reaches the device.
TEST(PcSpeakerDevice, TheEngineThroughASampleDemoWritesOnlyTheSquareWave)
{
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/pc.cfg", "snd_pcspeaker 1\nsamplerate 44100\n");
  RunResult r = RunProgram({OSTREL_BINARY, "-iwad", SampleWadPath(), "-playdemo", "DEMO1", "-nodraw", "-nomusic",
                            "-config", dir + "/pc.cfg", "-checksum", "-"},
                           {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                            "SDL_DISKAUDIOFILE=" + dir + "/out.raw", "HOME=" + dir},
                           dir, 60);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Using PC sound driver: SDL\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("final: "), std::string::npos) << r.out;
  WaveCensus w = ReadWave(dir + "/out.raw");
  EXPECT_GE(w.frames, (size_t)44100 * 4) << "the demo lasts over four seconds";
  EXPECT_GT(w.high, 0u) << "the demo's effects are heard";
  EXPECT_GT(w.low, 0u);
  EXPECT_EQ(w.other, 0u);
  EXPECT_EQ(w.unequal, 0u);
}

}  // namespace
