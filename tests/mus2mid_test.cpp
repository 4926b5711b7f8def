// MUS to MIDI conversion, byte for byte: every event type, the channel
// order, velocities carried over, delays, the track length, and each
// failure.

#include <gtest/gtest.h>

#include <vector>

#include "memio.h"
#include "mus2mid.h"
#include "musicgen.h"

namespace {

typedef std::vector<uint8_t> Bytes;

struct Result {
  bool failed;
  Bytes midi;
};

Result Convert(Bytes mus)
{
  MEMFILE *in = mem_fopen_read(mus.data(), mus.size());
  MEMFILE *out = mem_fopen_write();
  Result r;
  r.failed = mus2mid(in, out);
  void *buf;
  size_t len;
  mem_get_buf(out, &buf, &len);
  r.midi.assign((uint8_t *)buf, (uint8_t *)buf + len);
  mem_fclose(in);
  mem_fclose(out);
  return r;
}

// The file the converter writes around a track's events (which end with the
// end of track).
Bytes Midi(const Bytes &track)
{
  Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x46, 'M', 'T', 'r', 'k'};
  uint32_t n = (uint32_t)track.size();
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back((uint8_t)(n >> shift));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

mg_mus_event_t Ev(uint8_t type, uint8_t channel, Bytes data, int64_t delay = -1)
{
  return {type, channel, data, delay};
}

const mg_mus_event_t kEnd = {6, 0, {}, -1};

TEST(Mus2Mid, EventsByteForByte)
{
  struct Case {
    const char *what;
    std::vector<mg_mus_event_t> events;
    Bytes track;
  } cases[] = {
    {"only the end", {kEnd}, {0, 0xff, 0x2f, 0}},
    {"press with velocity, release, on MUS channel 3",
     {Ev(1, 3, {0x80 | 60, 100}, 10), Ev(0, 3, {60}), kEnd},
     {0, 0x90, 60, 100, 10, 0x80, 60, 0, 0, 0xff, 0x2f, 0}},
    {"release of a key with its top bit", {Ev(0, 0, {0xbc}), kEnd}, {0, 0x80, 0x3c, 0, 0, 0xff, 0x2f, 0}},
    {"pitch wheel: centre, bottom, top",
     {Ev(2, 1, {128}), Ev(2, 1, {0}), Ev(2, 1, {255}), kEnd},
     {0, 0xe0, 0x00, 0x40, 0, 0xe0, 0x00, 0x00, 0, 0xe0, 0x40, 0x7f, 0, 0xff, 0x2f, 0}},
    {"system events 10..14",
     {Ev(3, 0, {10}), Ev(3, 0, {11}), Ev(3, 0, {12}), Ev(3, 0, {13}), Ev(3, 0, {14}), kEnd},
     {0, 0xb0, 0x78, 0, 0, 0xb0, 0x7b, 0, 0, 0xb0, 0x7e, 0, 0, 0xb0, 0x7f, 0, 0, 0xb0, 0x79, 0, 0, 0xff, 0x2f,
      0}},
    {"program change (two bytes) and controllers 1..9, 200 as 127",
     {Ev(4, 2, {0, 0x85}), Ev(4, 2, {1, 5}), Ev(4, 2, {2, 6}), Ev(4, 2, {3, 200}), Ev(4, 2, {4, 64}),
      Ev(4, 2, {5, 127}), Ev(4, 2, {6, 1}), Ev(4, 2, {7, 2}), Ev(4, 2, {8, 128}), Ev(4, 2, {9, 0}), kEnd},
     {0, 0xc0, 0x05, 0, 0xb0, 0x20, 5, 0, 0xb0, 0x01, 6, 0, 0xb0, 0x07, 0x7f, 0, 0xb0, 0x0a, 64, 0, 0xb0,
      0x0b, 127, 0, 0xb0, 0x5b, 1, 0, 0xb0, 0x5d, 2, 0, 0xb0, 0x40, 0x7f, 0, 0xb0, 0x43, 0, 0, 0xff, 0x2f, 0}},
    // Delays queue up to the next written event; a group's events share one.
    {"delays", {Ev(1, 0, {0x80 | 60, 90}, 100), Ev(0, 0, {60}), Ev(1, 0, {62}, 200), Ev(0, 0, {62}, 3), kEnd},
     {0, 0x90, 60, 90, 100, 0x80, 60, 0, 0, 0x90, 62, 90, 0x81, 0x48, 0x80, 62, 0, 3, 0xff, 0x2f, 0}},
    {"a long delay before the end", {Ev(0, 0, {1}, 0x0fffffff), kEnd},
     {0, 0x80, 1, 0, 0xff, 0xff, 0xff, 0x7f, 0xff, 0x2f, 0}},
    // Past 28 bits the delay takes a fifth byte rather than losing its top.
    {"a delay past 28 bits", {Ev(0, 0, {1}, 0x10000000), kEnd},
     {0, 0x80, 1, 0, 0x81, 0x80, 0x80, 0x80, 0x00, 0xff, 0x2f, 0}},
    // A score end with its delay bit set ends at once.
    {"score end with the delay bit", {Ev(6, 0, {}, 5)}, {0, 0xff, 0x2f, 0}},
  };
  for (const Case &c : cases) {
    Result r = Convert(MG_MusLump(c.events, {30, 31}));
    EXPECT_FALSE(r.failed) << c.what;
    EXPECT_EQ(r.midi, Midi(c.track)) << c.what;
  }
}

// MUS channels become MIDI channels by first appearance, skipping 9; MUS 15
// is always 9.
TEST(Mus2Mid, ChannelsByFirstAppearance)
{
  std::vector<mg_mus_event_t> events;
  static const uint8_t order[11] = {3, 15, 0, 7, 1, 2, 4, 5, 6, 8, 9};
  for (uint8_t c : order)
    events.push_back(Ev(0, c, {40}));
  events.push_back(Ev(0, 3, {41}));
  events.push_back(kEnd);
  Result r = Convert(MG_MusLump(events));
  ASSERT_FALSE(r.failed);
  static const uint8_t want[12] = {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 0};
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(r.midi[22 + 4 * i + 1], 0x80 | want[i]) << i;
  // The length field counts every byte after the track header.
  uint32_t len = (uint32_t)r.midi[18] << 24 | r.midi[19] << 16 | r.midi[20] << 8 | r.midi[21];
  EXPECT_EQ(len, r.midi.size() - 22);
}

// A press without a velocity takes the channel's last one, 127 before any;
// the last velocity stays from one conversion to the next.
TEST(Mus2Mid, VelocitiesCarryOver)
{
  Result a = Convert(MG_MusLump({Ev(1, 15, {50}), Ev(1, 15, {0x80 | 51, 33}), Ev(1, 15, {52}), kEnd}));
  ASSERT_FALSE(a.failed);
  EXPECT_EQ(a.midi, Midi({0, 0x99, 50, 127, 0, 0x99, 51, 33, 0, 0x99, 52, 33, 0, 0xff, 0x2f, 0}));
  Result b = Convert(MG_MusLump({Ev(1, 15, {53}), kEnd}));
  EXPECT_EQ(b.midi, Midi({0, 0x99, 53, 33, 0, 0xff, 0x2f, 0}));
}

TEST(Mus2Mid, Failures)
{
  Bytes good = MG_MusLump({Ev(1, 0, {0x80 | 60, 100}, 20), kEnd});
  Bytes cut_velocity = MG_MusLump({Ev(1, 0, {0x80 | 60}), kEnd});
  cut_velocity.pop_back();  // the score end goes, the velocity byte is missing
  Bytes far_score = good;
  far_score[6] = 200;  // the score start, past the end
  Bytes cut_wheel = MG_MusLump({Ev(2, 0, {128}), kEnd});
  cut_wheel.resize(cut_wheel.size() - 2);
  Bytes cut_delay = MG_MusLump({Ev(0, 0, {60}, 300), kEnd});
  cut_delay.resize(cut_delay.size() - 2);  // the delay's last byte and the end
  struct Case {
    const char *what;
    Bytes mus;
  } cases[] = {
    {"short header", Bytes(good.begin(), good.begin() + 13)},
    {"score past the end", far_score},
    {"score at the end", MG_MusLump({}, {}, 16)},
    {"no score end", Bytes(good.begin(), good.end() - 1)},
    {"type 5", MG_MusLump({Ev(5, 0, {}), kEnd})},
    {"type 7", MG_MusLump({Ev(7, 0, {}), kEnd})},
    {"system event 9", MG_MusLump({Ev(3, 0, {9}), kEnd})},
    {"system event 15", MG_MusLump({Ev(3, 0, {15}), kEnd})},
    {"controller 10", MG_MusLump({Ev(4, 0, {10, 1}), kEnd})},
    {"cut velocity", cut_velocity},
    {"cut delay", cut_delay},
    {"cut pitch wheel", cut_wheel},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(Convert(c.mus).failed) << c.what;
  EXPECT_FALSE(Convert(good).failed);
}

// A failed conversion leaves nothing behind for the next one.
TEST(Mus2Mid, EachConversionStartsClean)
{
  EXPECT_TRUE(Convert(MG_MusLump({Ev(0, 4, {60}, 500), Ev(5, 0, {}), kEnd})).failed);
  Result r = Convert(MG_MusLump({Ev(0, 6, {60}), kEnd}));
  EXPECT_EQ(r.midi, Midi({0, 0x80, 60, 0, 0, 0xff, 0x2f, 0}));
}

// The sample songs in MUS convert into MIDI the reader takes.
TEST(Mus2Mid, SampleTracksConvert)
{
  for (int i = 0; i < mg_num_sample_tracks; i++) {
    if (mg_sample_tracks[i].format >= 0)
      continue;
    Result r = Convert(MG_SampleTrackBytes(mg_sample_tracks[i]));
    EXPECT_FALSE(r.failed) << mg_sample_tracks[i].name;
    EXPECT_GT(r.midi.size(), 1000u) << mg_sample_tracks[i].name;
  }
}

}  // namespace
