// The OPL music player, watched through its register writes: the note-on
// sequence, voice stealing, double and fixed-note instruments, the octave
// rule and bends, volume, the looping restart, pausing, the GENMIDI and song
// refusals, a song whose loop takes no time, and the pitch of a rendered
// note.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "i_music.h"
#include "music_support.h"
#include "musicgen.h"
#include "opl.h"
#include "oplplayer.h"
#include "z_zone.h"

namespace {

const unsigned RATE = 22050;

mg_genmidi_op_t Op(uint8_t tremolo, uint8_t attack, uint8_t sustain, uint8_t wave, uint8_t scale, uint8_t level)
{
  return {tremolo, attack, sustain, wave, scale, level};
}

// Program 0: a sine (an additive pair whose modulator never sounds); 1: FM
// with key-scale bits and a level; 2: double voice, tuned apart, the second
// an octave up; 3: a sine an octave down; 4: double voice, the second tuned
// 64 steps down. Percussion: fixed notes, key 49 double.
std::vector<mg_instrument_t> TestInstruments(void)
{
  std::vector<mg_instrument_t> all(175);
  for (mg_instrument_t &in : all) {
    in.fine_tuning = 128;
    in.voices[0] = {Op(0x21, 0x00, 0x00, 0, 0, 0x3f), 0x01, Op(0x21, 0xf0, 0x0f, 0, 0, 0x00), 0};
  }
  all[1].voices[0] = {Op(0x22, 0xf2, 0x13, 1, 0x80, 0x12), 0x0a, Op(0x21, 0xf3, 0x24, 0, 0x40, 0x0a), 0};
  all[2].flags = GENMIDI_FLAG_2VOICE;
  all[2].fine_tuning = 160;
  all[2].voices[1] = all[2].voices[0];
  all[2].voices[1].base_note_offset = 12;
  all[3].voices[0].base_note_offset = -12;
  all[4].flags = GENMIDI_FLAG_2VOICE;
  all[4].fine_tuning = 0;
  all[4].voices[1] = all[4].voices[0];
  for (int key = 35; key <= 81; key++) {
    mg_instrument_t &in = all[(size_t)(128 + key - 35)];
    in.flags = GENMIDI_FLAG_FIXED | (key == 49 ? GENMIDI_FLAG_2VOICE : 0);
    in.fixed_note = (uint8_t)(40 + key % 7);
    in.voices[1] = in.voices[0];
  }
  return all;
}

// A one-track song of the given events at 96 ticks a beat (a tick is 5.2 ms
// rebuilt, 625 / 120 of a millisecond), long enough to be a song.
std::vector<uint8_t> Song(const std::vector<mg_event_t> &events, uint32_t end_tick = 400)
{
  mg_song_t song = {96, {{}}};
  for (const mg_event_t &e : events)
    MG_Add(&song.tracks[0], e);
  MG_Add(&song.tracks[0], {0, MG_TEXT, 0, 0, 0, 0, std::vector<uint8_t>(100, 'x')});
  song.tracks[0].end_tick = std::max(song.tracks[0].end_tick, end_tick);
  return MG_WriteMidi(song, 0, false);
}

mg_event_t On(uint32_t tick, uint8_t channel, uint8_t key, uint8_t velocity = 127)
{
  return {tick, MG_NOTE_ON, channel, key, velocity, 0, {}};
}
mg_event_t Off(uint32_t tick, uint8_t channel, uint8_t key)
{
  return {tick, MG_NOTE_OFF, channel, key, 0, 0, {}};
}
mg_event_t Program(uint32_t tick, uint8_t channel, uint8_t program)
{
  return {tick, MG_PROGRAM, channel, program, 0, 0, {}};
}

// The register value of a key with the player's curve, as the tests expect
// it: index 64 + 32 note + bend, block from the octave.
unsigned Freq(int note, int bend = 0, int tuning = 0)
{
  int index = 64 + 32 * note + bend + tuning;
  if (index < 284)
    return (unsigned)(307.245 * std::pow(2.0, index / 384.0));
  int sub = (index - 284) % 384, octave = (index - 284) / 384;
  if (octave >= 7)
    octave = sub < 5 ? 7 : 6;
  unsigned f = sub + 284 == 667 ? 876 : (unsigned)(307.245 * std::pow(2.0, (sub + 284) / 384.0));
  return f | (unsigned)octave << 10;
}

struct OplPlayerTest : ::testing::Test {
  std::vector<const void *> songs;

  void SetUp() override
  {
    LoadMusicLumps({{"GENMIDI", MG_WriteGenmidi(TestInstruments())}});
    mus_opl_gain = 50;
    ASSERT_EQ(I_OPL_InitMusic(RATE), 1);
    I_OPL_SetMusicVolume(15);
  }
  void TearDown() override
  {
    I_OPL_StopSong();
    for (const void *s : songs)
      I_OPL_UnRegisterSong(s);
    I_OPL_ShutdownMusic();
  }
  const void *Play(const std::vector<uint8_t> &bytes, int looping = 0)
  {
    const void *h = I_OPL_RegisterSong(bytes.data(), (unsigned)bytes.size());
    EXPECT_NE(h, nullptr);
    songs.push_back(h);
    I_OPL_PlaySong(h, looping);
    return h;
  }
  // Renders up to and including the events of MIDI tick `tick` (ms = ticks x
  // 625 / 120, truncated per event).
  void RenderMs(unsigned ms) { RenderOpl(ms * RATE / 1000 + 1); }
};

TEST(OplPlayerTables, CurveAndVolumeMap)
{
  for (int i = 0; i < 667; i++)
    ASSERT_EQ(frequency_curve[i], (uint16_t)(307.245 * std::pow(2.0, i / 384.0))) << i;
  EXPECT_EQ(frequency_curve[0], 307);
  EXPECT_EQ(frequency_curve[283], 512);
  EXPECT_EQ(frequency_curve[284], 513);
  EXPECT_EQ(frequency_curve[666], 1022);
  EXPECT_EQ(frequency_curve[667], 876);
  EXPECT_EQ(volume_mapping_table[0], 0);
  EXPECT_EQ(volume_mapping_table[64], 89);
  EXPECT_EQ(volume_mapping_table[127], 127);
}

TEST_F(OplPlayerTest, NoteOnWritesInstrumentVolumeAndFrequency)
{
  OplSpy spy;
  Play(Song({Program(0, 0, 1), On(0, 0, 60, 100), Off(96, 0, 60)}));
  RenderOpl(10);
  // Voice 0: carrier at operator 3 at the lowest level, modulator at 0 at
  // its own level (FM), feedback with both outputs, then the volume, the
  // frequency and the key.
  unsigned full = (unsigned)volume_mapping_table[100] * 127 * 127 / 16129;
  int level = (int)((63 - ((63 - 0x0a) * full >> 7)) | 0x40);
  unsigned f = Freq(60);
  std::vector<OplWrite> want = {
    {0x43, 0x7f}, {0x23, 0x21}, {0x63, 0xf3}, {0x83, 0x24}, {0xe3, 0x00},
    {0x40, 0x92}, {0x20, 0x22}, {0x60, 0xf2}, {0x80, 0x13}, {0xe0, 0x01},
    {0xc0, 0x3a}, {0x43, level}, {0xa0, (int)(f & 0xff)}, {0xb0, (int)(f >> 8 | 0x20)},
  };
  EXPECT_EQ(spy.writes, want);
  // The note-off clears the key and keeps the frequency.
  spy.Clear();
  RenderMs(510);
  EXPECT_EQ(spy.writes, (std::vector<OplWrite>{{0xb0, (int)(f >> 8)}}));
}

TEST_F(OplPlayerTest, AdditiveVoicesSetBothLevels)
{
  OplSpy spy;
  Play(Song({On(0, 0, 60, 127)}));
  RenderOpl(10);
  std::vector<OplWrite> levels = spy.To(0x40, 0x55);
  // Both start at the lowest level, then both take the carrier's level:
  // 63 - (63 x 127 >> 7) at full velocity.
  EXPECT_EQ(levels, (std::vector<OplWrite>{{0x43, 0x3f}, {0x40, 0x3f}, {0x43, 0x01}, {0x40, 0x01}}));
}

TEST_F(OplPlayerTest, DoubleAndFixedNoteInstruments)
{
  OplSpy spy;
  Play(Song({Program(0, 0, 2), On(0, 0, 50), On(0, 9, 49), On(0, 9, 34), On(0, 9, 82)}));
  RenderOpl(10);
  std::vector<OplWrite> keys = spy.To(0xb0, 0xb8), lows = spy.To(0xa0, 0xa8);
  // Program 2: voice 0 at the key; voice 1 an octave up and 32 / 2 - 64 + 80
  // steps tuned; key 49: its fixed note on two voices; keys 34 and 82 are
  // not played.
  ASSERT_EQ(keys.size(), 4u);
  unsigned f0 = Freq(50), f1 = Freq(62, 0, 160 / 2 - 64), fd = Freq(40 + 49 % 7);
  EXPECT_EQ(keys[0], (OplWrite{0xb0, (int)(f0 >> 8 | 0x20)}));
  EXPECT_EQ(lows[1], (OplWrite{0xa1, (int)(f1 & 0xff)}));
  EXPECT_EQ(keys[1], (OplWrite{0xb1, (int)(f1 >> 8 | 0x20)}));
  EXPECT_EQ(keys[2], (OplWrite{0xb2, (int)(fd >> 8 | 0x20)}));
  EXPECT_EQ(keys[3], (OplWrite{0xb3, (int)(fd >> 8 | 0x20)}));
  EXPECT_EQ(lows[2].value, (int)(fd & 0xff));
}

TEST_F(OplPlayerTest, OctaveRuleAndBends)
{
  struct Case {
    int key, bend_high;  // -1: no bend
    int index;
  } cases[] = {
    {127, -1, 4128}, {126, -1, 4096}, {0, -1, 64}, {60, 127, 64 + 32 * 60 + 63}, {60, 0, 64 + 32 * 60 - 64},
    {7, -1, 288},    {6, 0, 192},     {0, 0, 0},
  };
  for (const Case &c : cases) {
    OplSpy spy;
    std::vector<mg_event_t> ev = {On(0, 0, (uint8_t)c.key)};
    if (c.bend_high >= 0)
      ev.insert(ev.begin(), {0, MG_BEND, 0, 0, 0, (uint32_t)c.bend_high << 7, {}});
    Play(Song(ev));
    RenderOpl(10);
    int index = std::max(c.index, 0);
    unsigned f = Freq(0, index - 64);
    std::vector<OplWrite> keys = spy.To(0xb0, 0xb8);
    ASSERT_FALSE(keys.empty()) << c.key;
    EXPECT_EQ(keys.back().value, (int)(f >> 8 | 0x20)) << c.key << " " << c.bend_high;
    EXPECT_EQ(spy.To(0xa0, 0xa8).back().value, (int)(f & 0xff)) << c.key << " " << c.bend_high;
    I_OPL_StopSong();
  }
  EXPECT_EQ(Freq(127) >> 10, 7u);
  EXPECT_EQ(Freq(126) >> 10, 6u);
  // A bend while the note sounds retunes it at once.
  OplSpy spy;
  Play(Song({On(0, 0, 60), {96, MG_BEND, 0, 0, 0, 127 << 7, {}}}));
  RenderMs(510);
  unsigned up = Freq(60, 63);
  EXPECT_EQ(spy.To(0xb0, 0xb8).back().value, (int)(up >> 8 | 0x20));
  I_OPL_StopSong();
  // A second voice tuned down (fine tuning 0: -64 steps) on key 0 with the
  // bend down would index before the curve: it takes the curve's start.
  spy.Clear();
  Play(Song({Program(0, 0, 4), {0, MG_BEND, 0, 0, 0, 0, {}}, On(0, 0, 0)}));
  RenderOpl(10);
  std::vector<OplWrite> lows = spy.To(0xa0, 0xa8), keys = spy.To(0xb0, 0xb8);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(lows[1].value, 307 & 0xff);
  EXPECT_EQ(keys[1].value, 307 >> 8 | 0x20);
}

TEST_F(OplPlayerTest, StealingVoices)
{
  // Nine notes on channels 0..8; a tenth on channel 0 takes the newest voice
  // of a later channel (voice 8, channel 8).
  {
    OplSpy spy;
    std::vector<mg_event_t> ev;
    for (uint8_t c = 0; c < 9; c++)
      ev.push_back(On(0, c, (uint8_t)(40 + c)));
    ev.push_back(On(96, 0, 70));
    Play(Song(ev));
    RenderOpl(10);
    spy.Clear();
    RenderMs(510);
    std::vector<OplWrite> keys = spy.To(0xb0, 0xb8);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (OplWrite{0xb8, (int)(Freq(48) >> 8)}));
    EXPECT_EQ(keys[1], (OplWrite{0xb8, (int)(Freq(70) >> 8 | 0x20)}));
    I_OPL_StopSong();
  }
  // Channel 7 first, then eight notes on channel 3: a new note on channel 7
  // finds no later channel, and takes its own channel's voice (voice 0).
  {
    OplSpy spy;
    std::vector<mg_event_t> ev = {On(0, 7, 40)};
    for (uint8_t k = 0; k < 8; k++)
      ev.push_back(On(0, 3, (uint8_t)(50 + k)));
    ev.push_back(On(96, 7, 70));
    Play(Song(ev));
    RenderOpl(10);
    spy.Clear();
    RenderMs(510);
    std::vector<OplWrite> keys = spy.To(0xb0, 0xb8);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].reg, 0xb0);
    EXPECT_EQ(keys[1], (OplWrite{0xb0, (int)(Freq(70) >> 8 | 0x20)}));
    I_OPL_StopSong();
  }
  // A sounding second voice gives way first, and with every voice busy a
  // new second voice is dropped.
  {
    OplSpy spy;
    std::vector<mg_event_t> ev = {Program(0, 5, 2), On(0, 5, 40)};
    for (uint8_t k = 0; k < 7; k++)
      ev.push_back(On(0, 6, (uint8_t)(50 + k)));
    ev.push_back(Program(96, 6, 2));
    ev.push_back(On(96, 6, 70));
    Play(Song(ev));
    RenderOpl(10);
    spy.Clear();
    RenderMs(510);
    std::vector<OplWrite> keys = spy.To(0xb0, 0xb8);
    // Voice 1 (the second voice of channel 5's note) stops and plays the new
    // note's first voice; its second voice finds none free.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].reg, 0xb1);
    EXPECT_EQ(keys[0].value & 0x20, 0);
    EXPECT_EQ(keys[1], (OplWrite{0xb1, (int)(Freq(70) >> 8 | 0x20)}));
  }
}

TEST_F(OplPlayerTest, VolumeZeroWritesTheLowestLevel)
{
  Play(Song({Program(0, 0, 1), On(0, 0, 60), On(0, 1, 64)}));
  RenderOpl(10);
  OplSpy spy;
  I_OPL_SetMusicVolume(0);
  // Program 1's carrier keeps its key-scale bits; program 0 is additive.
  EXPECT_EQ(spy.writes, (std::vector<OplWrite>{{0x43, 0x7f}, {0x44, 0x3f}, {0x41, 0x3f}}));
  // Back to full: every sounding voice again.
  spy.Clear();
  I_OPL_SetMusicVolume(15);
  EXPECT_EQ(spy.writes.size(), 3u);
}

TEST_F(OplPlayerTest, LoopingRestartSilencesMelodicNotes)
{
  OplSpy spy;
  // A melodic and a drum note still held at the end (tick 120, 625 ms).
  Play(Song({On(0, 0, 60), On(0, 9, 36)}, 120), 1);
  RenderOpl(10);
  unsigned fm = Freq(60), fd = Freq(40 + 36 % 7);
  spy.Clear();
  RenderOpl(625 * RATE / 1000 - 20);
  EXPECT_TRUE(spy.writes.empty());
  RenderOpl(20);
  // At the restart the melodic note is keyed off (the drum rings on), then
  // the song's first events come again: both notes on new voices.
  std::vector<OplWrite> keys = spy.To(0xb0, 0xb8);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], (OplWrite{0xb0, (int)(fm >> 8)}));
  EXPECT_EQ(keys[1], (OplWrite{0xb2, (int)(fm >> 8 | 0x20)}));
  EXPECT_EQ(keys[2], (OplWrite{0xb3, (int)(fd >> 8 | 0x20)}));
}

TEST_F(OplPlayerTest, PauseHoldsTheSong)
{
  OplSpy spy;
  Play(Song({On(0, 0, 60), On(0, 9, 36), On(96, 0, 64)}));
  RenderOpl(10);
  spy.Clear();
  I_OPL_PauseSong();
  // Melodic voices are keyed off; percussion rings on.
  EXPECT_EQ(spy.writes, (std::vector<OplWrite>{{0xb0, (int)(Freq(60) >> 8)}}));
  spy.Clear();
  std::vector<int16_t> paused = RenderOpl(RATE * 2);
  EXPECT_TRUE(spy.writes.empty()) << "no event runs while paused";
  EXPECT_NE(*std::max_element(paused.begin(), paused.end()), 0) << "the drum still sounds";
  I_OPL_ResumeSong();
  RenderMs(490);
  EXPECT_TRUE(spy.writes.empty());
  RenderMs(20);
  EXPECT_EQ(spy.To(0xb0, 0xb8).back().value & 0x20, 0x20);
}

TEST_F(OplPlayerTest, SongsRefused)
{
  testing::internal::CaptureStdout();
  std::vector<uint8_t> tiny = {'M', 'T', 'h', 'd'};
  EXPECT_EQ(I_OPL_RegisterSong(tiny.data(), (unsigned)tiny.size()), nullptr);
  std::vector<uint8_t> junk(200, 'j');
  EXPECT_EQ(I_OPL_RegisterSong(junk.data(), (unsigned)junk.size()), nullptr);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("I_OPL_RegisterSong: Very short MIDI (4 bytes)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("I_OPL_RegisterSong: Failed to load MID.\n"), std::string::npos) << log;
}

// Every event of the song at 0 ms (a tempo of 1 microsecond a beat): each
// pass takes no samples. The loop stops with a warning instead of spinning;
// rendered on another thread, as the audio thread does, the warning waits
// for the main thread.
TEST_F(OplPlayerTest, ALoopOfNoTimeStops)
{
  Play(Song({{0, MG_TEMPO, 0, 0, 0, 1, {}}, On(0, 0, 60), Off(200, 0, 60)}), 1);
  testing::internal::CaptureStdout();
  auto start = std::chrono::steady_clock::now();
  std::thread audio([] { RenderOpl(RATE); });
  audio.join();
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(log, "");
  testing::internal::CaptureStdout();
  I_FlushMusicLog();
  log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "I_OPL_RenderSamples: a pass of the song takes no time; it stops\n");
}

TEST_F(OplPlayerTest, ANoteSoundsAtItsPitch)
{
  // The curve runs an octave above the keyboard: with the instrument's -12,
  // key 69 sounds A 440 (F-number 580 in block 4).
  Play(Song({Program(0, 0, 3), On(0, 0, 69)}));
  std::vector<int16_t> out = RenderOpl(RATE);
  EXPECT_NEAR(CrossingHz(out, RATE, 100), 440.0, 440.0 * 0.003);
}

TEST(OplPlayerInit, GenmidiRefused)
{
  std::vector<uint8_t> good = MG_WriteGenmidi(MG_SampleInstruments()), bad = good;
  bad[1] = 'X';
  struct Case {
    const char *what;
    std::vector<TestLump> lumps;
    const char *log;
  } cases[] = {
    {"missing", {{"GENMIDX", good}}, "I_OPL_InitMusic: no GENMIDI lump, the OPL player is off\n"},
    {"short", {{"GENMIDI", std::vector<uint8_t>(good.begin(), good.begin() + 6307)}},
     "I_OPL_InitMusic: GENMIDI is 6307 bytes, less than 6308; the OPL player is off\n"},
    {"signature", {{"GENMIDI", bad}}, "I_OPL_InitMusic: GENMIDI has no \"#OPL_II#\" signature; the OPL player is off\n"},
  };
  for (const Case &c : cases) {
    LoadTestLumps(c.lumps);
    testing::internal::CaptureStdout();
    EXPECT_EQ(I_OPL_InitMusic(RATE), 0) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log) << c.what;
    // Nothing plays without the instruments.
    EXPECT_EQ(I_OPL_RegisterSong(good.data(), (unsigned)good.size()), nullptr);
  }
  LoadTestLumps({{"GENMIDI", std::vector<uint8_t>(good.begin(), good.begin() + 6308)}});
  EXPECT_EQ(I_OPL_InitMusic(RATE), 1);
  I_OPL_ShutdownMusic();
}

}  // namespace
