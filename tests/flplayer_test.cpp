// The FluidSynth player. On a recording synthesiser (the library table
// replaced): each event sent at its exact output sample, the carry across
// buffers, tempo changes, the loop restart, the version rule for the output
// rate, the settings, SysEx, the output scaling, and a loop of no time. On
// the library itself with the generated SoundFont: a note sounds at its
// pitch and the song ends in silence.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "flplayer.h"
#include "m_configvars.h"
#include "music_support.h"
#include "musicgen.h"

namespace {

typedef std::vector<uint8_t> Bytes;
const unsigned RATE = 44100;

// What the player did to the synthesiser, with the output frame it was at
// and the render call (counted from 1) it came in.
struct FlCall {
  unsigned call;
  uint64_t frame;
  std::string what;
};

struct FakeSynth {
  int version[3] = {2, 3, 1};
  std::set<std::string> failing;  // settings that cannot be set
  bool sysex_handled = true;
  float value = 0;  // every float the synthesiser writes
  unsigned call = 0;
  uint64_t frames = 0;
  std::vector<FlCall> calls;
  std::vector<Bytes> sysex;
  void Log(const std::string &what) { calls.push_back({call, frames, what}); }
} fake;

fluid_settings_t *const kSettings = (fluid_settings_t *)&fake.version[0];
fluid_synth_t *const kSynth = (fluid_synth_t *)&fake.version[1];

const fl_api_t fake_api = {
  [](int *a, int *b, int *c) { *a = fake.version[0], *b = fake.version[1], *c = fake.version[2]; },
  []() { return kSettings; },
  [](fluid_settings_t *, const char *n, double v) {
    fake.Log(std::string(n) + " " + std::to_string(v));
    return fake.failing.count(n) ? FLUID_FAILED : FLUID_OK;
  },
  [](fluid_settings_t *, const char *n, const char *v) {
    fake.Log(std::string(n) + " " + v);
    return fake.failing.count(n) ? FLUID_FAILED : FLUID_OK;
  },
  [](fluid_settings_t *, const char *n, int v) {
    fake.Log(std::string(n) + " " + std::to_string(v));
    return fake.failing.count(n) ? FLUID_FAILED : FLUID_OK;
  },
  [](fluid_settings_t *) {},
  [](fluid_settings_t *) { return kSynth; },
  [](fluid_synth_t *) {},
  [](fluid_synth_t *, const char *, int) { return 1; },
  [](fluid_synth_t *, int, int) { return FLUID_OK; },
  [](fluid_synth_t *) { fake.Log("program reset"); return FLUID_OK; },
  [](fluid_synth_t *) { fake.Log("system reset"); return FLUID_OK; },
  [](fluid_synth_t *, int ch, int key, int vel) {
    fake.Log("noteon " + std::to_string(ch) + " " + std::to_string(key) + " " + std::to_string(vel));
    return FLUID_OK;
  },
  [](fluid_synth_t *, int ch, int key) {
    fake.Log("noteoff " + std::to_string(ch) + " " + std::to_string(key));
    return FLUID_OK;
  },
  [](fluid_synth_t *, int ch, int n, int v) {
    fake.Log("cc " + std::to_string(ch) + " " + std::to_string(n) + " " + std::to_string(v));
    return FLUID_OK;
  },
  [](fluid_synth_t *, int ch, int p) {
    fake.Log("program " + std::to_string(ch) + " " + std::to_string(p));
    return FLUID_OK;
  },
  [](fluid_synth_t *, int ch, int v) {
    fake.Log("pressure " + std::to_string(ch) + " " + std::to_string(v));
    return FLUID_OK;
  },
  [](fluid_synth_t *, int ch, int v) {
    fake.Log("bend " + std::to_string(ch) + " " + std::to_string(v));
    return FLUID_OK;
  },
  [](fluid_synth_t *, const char *data, int len, char *, int *, int *handled, int) {
    fake.sysex.emplace_back((const uint8_t *)data, (const uint8_t *)data + len);
    *handled = fake.sysex_handled;
    return FLUID_OK;
  },
  [](fluid_synth_t *, int len, void *l, int loff, int lincr, void *r, int roff, int rincr) {
    for (int i = 0; i < len; i++) {
      ((float *)l)[loff + i * lincr] = fake.value;
      ((float *)r)[roff + i * rincr] = fake.value;
    }
    fake.frames += (uint64_t)len;
    return FLUID_OK;
  },
};

// A one-track song at 96 ticks a beat: 229.6875 samples a tick at the
// default tempo.
struct Song {
  mg_song_t song{96, {mg_track_t{}}};
  mg_track_t &t = song.tracks[0];
  void Note(uint32_t tick, uint8_t key) { MG_Add(&t, {tick, MG_NOTE_ON, 0, key, 100, 0, {}}); }
  void Tempo(uint32_t tick, uint32_t us) { MG_Add(&t, {tick, MG_TEMPO, 0, 0, 0, us, {}}); }
  Bytes Midi(uint32_t end)
  {
    t.end_tick = end;
    return MG_WriteMidi(song, 0, false);
  }
};

struct FlTest : ::testing::Test {
  Bytes midi;
  void SetUp() override
  {
    fake = FakeSynth();
    fl_api = &fake_api;
    mus_fluidsynth_gain = 50;
    snd_soundfont = "fake.sf2";
  }
  void TearDown() override
  {
    fl_player.resume();
    fl_player.unregistersong(nullptr);
    fl_player.shutdown();
    fl_api = &fl_library;
  }
  void Start(const Bytes &song, int looping)
  {
    ASSERT_TRUE(fl_player.init((int)RATE));
    fl_player.setvolume(15);
    midi = song;
    ASSERT_TRUE(fl_player.registersong(midi.data(), (unsigned)midi.size()));
    fl_player.play(midi.data(), looping);
    fake.calls.clear();
  }
  void Render(unsigned frames)
  {
    fake.call++;
    std::vector<int16_t> out((size_t)frames * 2);
    fl_player.render(out.data(), frames);
  }
  // The frames at which note-ons came.
  std::vector<uint64_t> NoteFrames(void)
  {
    std::vector<uint64_t> at;
    for (const FlCall &c : fake.calls)
      if (c.what.rfind("noteon", 0) == 0)
        at.push_back(c.frame);
    return at;
  }
};

TEST_F(FlTest, EventsFallOnTheirSampleWhateverTheBuffers)
{
  Song s;
  for (uint32_t tick : {1, 2, 3, 5, 32})
    s.Note(tick, 60);
  Start(s.Midi(200), 0);
  // 32 ticks are exactly 7350 samples: that note falls at the end of the
  // first buffer and goes out at the start of the second, after no frames.
  Render(7350);
  Render(1000);
  std::vector<uint64_t> expected = {229, 459, 689, 1148, 7350};
  EXPECT_EQ(NoteFrames(), expected);
  EXPECT_EQ(fake.calls.back().call, 2u);
  EXPECT_EQ(fake.calls.back().frame, 7350u);
  // In small slices the carry keeps every position.
  Start(s.Midi(200), 0);
  fake.frames = 0;
  for (int i = 0; i < 80; i++)
    Render(100);
  EXPECT_EQ(NoteFrames(), expected);
}

TEST_F(FlTest, ATempoChangeMovesOnlyLaterDelays)
{
  Song s;
  for (uint32_t tick : {48, 96, 144, 192})
    s.Note(tick, 60);
  s.Tempo(96, 250000);  // twice as fast from the second beat
  Start(s.Midi(300), 0);
  fake.frames = 0;
  Render(RATE);
  std::vector<uint64_t> expected = {11025, 22050, 27562, 33075};
  EXPECT_EQ(NoteFrames(), expected);
}

TEST_F(FlTest, ALoopRestartsAtTheExactSampleWithNotesOff)
{
  Song s;
  s.Note(0, 60);
  s.Note(96, 64);
  s.Tempo(96, 250000);
  Start(s.Midi(192), 1);
  fake.frames = 0;
  for (int i = 0; i < 60; i++)
    Render(1024);
  // A pass: 96 ticks at the default tempo, 96 at twice the speed.
  const uint64_t pass = 22050 + 11025;
  std::vector<uint64_t> expected = {0, 22050, pass, pass + 22050};
  EXPECT_EQ(NoteFrames(), expected);
  // At the restart: all notes off on every channel, then the first note,
  // at the song's own tempo again.
  std::vector<std::string> at_restart;
  for (const FlCall &c : fake.calls)
    if (c.frame == pass)
      at_restart.push_back(c.what);
  ASSERT_EQ(at_restart.size(), 17u);
  for (int ch = 0; ch < 16; ch++)
    EXPECT_EQ(at_restart[(size_t)ch], "cc " + std::to_string(ch) + " 123 0");
  EXPECT_EQ(at_restart[16], "noteon 0 60 100");
}

TEST_F(FlTest, TheLowestRateDependsOnTheVersion)
{
  EXPECT_EQ(fl_min_samplerate(1, 1, 3), 22050);
  EXPECT_EQ(fl_min_samplerate(1, 0, 9), 22050);
  EXPECT_EQ(fl_min_samplerate(1, 1, 4), 8000);
  EXPECT_EQ(fl_min_samplerate(2, 0, 0), 8000);
  struct {
    int version[3];
    bool starts;
  } cases[] = {{{1, 1, 3}, false}, {{1, 1, 4}, true}, {{2, 0, 0}, true}};
  for (const auto &c : cases) {
    fake = FakeSynth();
    memcpy(fake.version, c.version, sizeof(c.version));
    testing::internal::CaptureStdout();
    int started = fl_player.init(11025);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(started != 0, c.starts) << c.version[2] << "\n" << log;
    if (!c.starts) {
      EXPECT_NE(log.find("Fluidplayer: samplerates under 22050 are not supported\n"), std::string::npos) << log;
    }
    fl_player.shutdown();
  }
}

TEST_F(FlTest, SettingsAreSetAndAFailedOneIsLogged)
{
  fake.failing = {"synth.parallel-render"};
  testing::internal::CaptureStdout();
  ASSERT_TRUE(fl_player.init((int)RATE));
  std::string log = testing::internal::GetCapturedStdout();
  std::vector<std::string> set;
  for (const FlCall &c : fake.calls)
    set.push_back(c.what);
  std::vector<std::string> expected = {
    "synth.sample-rate 44100.000000", "synth.gain 0.500000", "synth.midi-bank-select gm",
    "synth.polyphony 24",             "synth.threadsafe-api 0", "synth.parallel-render 0",
  };
  EXPECT_EQ(set, expected);
  EXPECT_NE(log.find("fl_init: Couldn't set synth.parallel-render\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Couldn't set synth.gain"), std::string::npos) << log;
}

TEST_F(FlTest, ALargeSysExIsDroppedAndTheNextGoesThrough)
{
  Song s;
  Bytes large(1499, 0x11);
  large.push_back(0xf7);
  MG_Add(&s.t, {10, MG_SYSEX, 0, 0, 0, 0, large});
  MG_Add(&s.t, {20, MG_SYSEX, 0, 0, 0, 0, {0x7e, 0x7f, 0x09, 0x01, 0xf7}});
  Start(s.Midi(200), 0);
  testing::internal::CaptureStdout();
  Render(RATE);
  std::string log = testing::internal::GetCapturedStdout();
  ASSERT_EQ(fake.sysex.size(), 1u);
  EXPECT_EQ(fake.sysex[0], Bytes({0x7e, 0x7f, 0x09, 0x01})) << "without the closing F7";
  EXPECT_NE(log.find("fluidplayer: ignoring large or malformed sysex message\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not understood"), std::string::npos) << log;
  // One the synthesiser does not take is reported.
  fake.sysex_handled = false;
  fl_player.play(midi.data(), 0);
  testing::internal::CaptureStdout();
  Render(RATE);
  log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("fluidplayer: SYSEX message received but not understood\n"), std::string::npos) << log;
}

TEST_F(FlTest, OutputIsClampedAndScaledByVolume)
{
  Song s;
  s.Note(0, 60);
  struct {
    float value;
    int volume;
    int16_t sample;
  } cases[] = {{0.5f, 15, 8192}, {3.0f, 15, 16384}, {-3.0f, 15, -16384}, {1.0f, 8, 8738}, {1.0f, 0, 0}};
  Start(s.Midi(400), 1);
  for (const auto &c : cases) {
    fake.value = c.value;
    fl_player.setvolume(c.volume);
    std::vector<int16_t> out(64);
    fl_player.render(out.data(), 32);
    EXPECT_EQ(out[0], c.sample) << c.value << " at " << c.volume;
    EXPECT_EQ(out[63], c.sample) << c.value << " at " << c.volume;
  }
  // Paused, nothing is asked of the synthesiser.
  fl_player.pause();
  uint64_t frames = fake.frames;
  std::vector<int16_t> out(64, 7);
  fl_player.render(out.data(), 32);
  EXPECT_EQ(fake.frames, frames);
  EXPECT_EQ(PeakOf(out), 0);
}

// Tempo 0 makes a pass of the song take no time: looping, it would spin on
// the audio thread for ever.
TEST_F(FlTest, ALoopOfNoTimeStops)
{
  Song s;
  s.Tempo(0, 0);
  s.Note(50, 60);
  Start(s.Midi(200), 1);
  testing::internal::CaptureStdout();
  Render(1024);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("fl_render: a pass of the song takes no time; it stops\n"), std::string::npos) << log;
  uint64_t frames = fake.frames;
  Render(1024);
  EXPECT_EQ(fake.frames, frames) << "stopped: silence without the synthesiser";
}

// The library with the generated SoundFont: a 440 Hz note for half a
// second, released, the song ending at 1.5 s.
TEST(FlLibrary, ANoteSoundsAndTheSongEndsInSilence)
{
  std::string font = std::string(OSTREL_BUILD_DIR) + "/ostrel-sample.sf2";
  snd_soundfont = font.c_str();
  mus_fluidsynth_gain = 50;
  testing::internal::CaptureStdout();
  int started = fl_player.init((int)RATE);
  std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(started) << log;
  // FluidSynth 2 has no such setting.
  EXPECT_NE(log.find("fl_init: Couldn't set synth.parallel-render\n"), std::string::npos) << log;
  Song s;
  s.Note(0, 69);
  MG_Add(&s.t, {96, MG_NOTE_OFF, 0, 69, 0, 0, {}});
  Bytes midi = s.Midi(288);
  ASSERT_TRUE(fl_player.registersong(midi.data(), (unsigned)midi.size()));
  fl_player.setvolume(15);
  fl_player.play(midi.data(), 0);
  std::vector<int16_t> out = RenderPlayer(&fl_player, 2 * RATE);
  std::vector<int16_t> note = ChannelOf(out, 0, RATE / 20, RATE * 9 / 20);
  EXPECT_GT(RmsOf(note), 300);
  EXPECT_NEAR(CrossingHz(AsStereo(note), RATE), 440, 5);
  EXPECT_LT(RmsOf(ChannelOf(out, 0, RATE * 12 / 10, RATE * 3 / 2)), RmsOf(note) / 10) << "released";
  EXPECT_EQ(PeakOf(ChannelOf(out, 0, RATE * 3 / 2 + 1024, 2 * RATE)), 0) << "ended";
  fl_player.unregistersong(midi.data());
  fl_player.shutdown();
}

}  // namespace
