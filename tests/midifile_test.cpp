// The MIDI file reader: the refusals with their exact messages, running
// status and 7-bit data, the merged list's order and timing, the length
// limit, samples per tick, and the one-track rebuild's timing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midifile.h"
#include "musicgen.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Header(int format, int tracks, int division)
{
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, (uint8_t)format, 0, (uint8_t)tracks, (uint8_t)(division >> 8),
          (uint8_t)division};
}

// A track chunk around the given event bytes (the stored length is theirs).
Bytes Track(const Bytes &events)
{
  Bytes out = {'M', 'T', 'r', 'k', 0, 0, (uint8_t)(events.size() >> 8), (uint8_t)events.size()};
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kEnd = {0, 0xff, 0x2f, 0};

struct Loaded {
  midi_file_t *file;
  std::string log;
};

Loaded Load(const Bytes &b)
{
  midimem_t mf = {b.data(), b.size(), 0};
  testing::internal::CaptureStdout();
  midi_file_t *f = MIDI_LoadFile(&mf);
  return {f, testing::internal::GetCapturedStdout()};
}

TEST(MidiFile, RefusalsAndTheirMessages)
{
  const Bytes note = {0, 0x90, 60, 100, 0x60, 0x80, 60, 0};
  struct Case {
    const char *what;
    Bytes bytes;
    const char *log;
  } cases[] = {
    {"short header", Bytes{'M', 'T', 'h', 'd', 0, 0},
     "ReadByte: Unexpected end of file\nReadMultipleBytes: Unexpected end of file\n"},
    {"wrong identifier", Cat({Bytes{'M', 'T', 'h', 'x', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, Track(kEnd)}),
     "CheckChunkHeader: Expected 'MThd' chunk header, got 'MThx'\n"
     "ReadFileHeader: Invalid MIDI chunk header! chunk_size=6\n"},
    {"header size 7", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 7, 0, 0, 0, 1, 0, 96, 0},
     "ReadFileHeader: Invalid MIDI chunk header! chunk_size=7\n"},
    {"format 2", Cat({Header(2, 1, 96), Track(kEnd)}), "ReadFileHeader: Only type 0/1 MIDI files supported!\n"},
    {"no tracks", Header(0, 0, 96), "ReadFileHeader: Only type 0/1 MIDI files supported!\n"},
    {"division 0", Cat({Header(0, 1, 0), Track(kEnd)}), "ReadFileHeader: Invalid time division 0x0000!\n"},
    {"SMPTE without ticks", Cat({Header(0, 1, 0xe700), Track(kEnd)}),
     "ReadFileHeader: Invalid time division 0xe700!\n"},
    {"track identifier", Cat({Header(0, 1, 96), Bytes{'M', 'T', 'r', 'x', 0, 0, 0, 4}, kEnd}),
     "CheckChunkHeader: Expected 'MTrk' chunk header, got 'MTrx'\n"},
    {"missing track", Cat({Header(1, 2, 96), Track(kEnd)}),
     "ReadByte: Unexpected end of file\nReadMultipleBytes: Unexpected end of file\n"},
    {"five-byte delta", Cat({Header(0, 1, 96), Track({0x81, 0x81, 0x81, 0x81, 0x01, 0xff, 0x2f, 0})}),
     "ReadVariableLength: Variable-length value too long: maximum of four bytes\n"
     "ReadEvent: Failed to read event timestamp\n"},
    {"no status yet", Cat({Header(0, 1, 96), Track({0, 60, 100, 0, 0xff, 0x2f, 0})}),
     "ReadEvent: Unknown MIDI event type: 0x0\n"},
    {"unknown status", Cat({Header(0, 1, 96), Track({0, 0xf4, 0, 0xff, 0x2f, 0})}),
     "ReadEvent: Unknown MIDI event type: 0xf4\n"},
    {"cut channel event", Cat({Header(0, 1, 96), Track({0, 0x90, 60})}),
     "ReadByte: Unexpected end of file\nReadChannelEvent: Error while reading channel event parameters\n"},
    {"no end of track", Cat({Header(0, 1, 96), Track(note)}),
     "ReadByte: Unexpected end of file\n"
     "ReadVariableLength: Error while reading variable-length value\n"
     "ReadEvent: Failed to read event timestamp\n"},
    {"no event type", Cat({Header(0, 1, 96), Track({0})}),
     "ReadByte: Unexpected end of file\nReadEvent: Failed to read event type\n"},
    // A length beyond the data is refused before anything is allocated.
    {"meta past the end", Cat({Header(0, 1, 96), Track({0, 0xff, 0x01, 0x8f, 0xff, 0xff, 0x7f, 'a', 'b'})}),
     "ReadByte: Unexpected end of file\nReadByteSequence: Error while reading byte 2\n"
     "ReadMetaEvent: Failed while reading MetaEvent\n"},
    {"meta without type", Cat({Header(0, 1, 96), Track({0, 0xff})}),
     "ReadByte: Unexpected end of file\nReadMetaEvent: Failed to read meta event type\n"},
    {"meta without length", Cat({Header(0, 1, 96), Track({0, 0xff, 0x01})}),
     "ReadByte: Unexpected end of file\n"
     "ReadVariableLength: Error while reading variable-length value\n"
     "ReadMetaEvent: Failed to read length of MetaEvent block\n"},
    {"SysEx past the end", Cat({Header(0, 1, 96), Track({0, 0xf0, 0x05, 1, 2, 3})}),
     "ReadByte: Unexpected end of file\nReadByteSequence: Error while reading byte 3\n"
     "ReadSysExEvent: Failed while reading SysEx event\n"},
    {"SysEx without length", Cat({Header(0, 1, 96), Track({0, 0xf7})}),
     "ReadByte: Unexpected end of file\n"
     "ReadVariableLength: Error while reading variable-length value\n"
     "ReadSysExEvent: Failed to read length of SysEx block\n"},
  };
  for (const Case &c : cases) {
    Loaded l = Load(c.bytes);
    EXPECT_EQ(l.file, nullptr) << c.what;
    EXPECT_EQ(l.log, c.log) << c.what;
    MIDI_FreeFile(l.file);
  }
}

TEST(MidiFile, RunningStatusAndSevenBitData)
{
  // A note-on status, then two more pairs under it, a parameter byte with
  // its top bit set inside a controller, a meta event, and data bytes under
  // the meta's running status... which read as a new meta event.
  Bytes events = {0, 0x93, 60, 100, 10, 62, 101, 10, 64, 0,   0, 0xb3, 7, 0xc8,
                  0, 0xc5, 0x85, 0, 0xff, 0x01, 1, 'x', 5, 0x01, 1, 'y', 0, 0xff, 0x2f, 0};
  Loaded l = Load(Cat({Header(0, 1, 96), Track(events)}));
  ASSERT_NE(l.file, nullptr) << l.log;
  const midi_track_t &t = l.file->tracks[0];
  ASSERT_EQ(t.num_events, 8u);
  struct {
    int type, channel, p1, p2, delta;
  } want[] = {
    {0x90, 3, 60, 100, 0}, {0x90, 3, 62, 101, 10}, {0x90, 3, 64, 0, 10}, {0xb0, 3, 7, 0x48, 0},
    {0xc0, 5, 5, 0, 0},
  };
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(t.events[i].event_type, want[i].type) << i;
    EXPECT_EQ(t.events[i].data.channel.channel, (unsigned)want[i].channel) << i;
    EXPECT_EQ(t.events[i].data.channel.param1, (unsigned)want[i].p1) << i;
    EXPECT_EQ(t.events[i].data.channel.param2, (unsigned)want[i].p2) << i;
    EXPECT_EQ(t.events[i].delta_time, (unsigned)want[i].delta) << i;
  }
  EXPECT_EQ(t.events[5].event_type, MIDI_EVENT_META);
  EXPECT_EQ(t.events[6].event_type, MIDI_EVENT_META);
  EXPECT_EQ(t.events[6].data.meta.type, 1u);
  EXPECT_EQ(t.events[6].data.meta.data[0], 'y');
  EXPECT_EQ(t.events[7].data.meta.type, (unsigned)MIDI_META_END_OF_TRACK);

  // Iteration, and the stored chunk length that is not trusted.
  midi_track_iter_t *it = MIDI_IterateTrack(l.file, 0);
  midi_event_t *ev;
  unsigned n = 0;
  EXPECT_EQ(MIDI_GetDeltaTime(it), 0u);
  while (MIDI_GetNextEvent(it, &ev))
    n++;
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(MIDI_GetDeltaTime(it), 0u);
  MIDI_RestartIterator(it);
  ASSERT_TRUE(MIDI_GetNextEvent(it, &ev));
  EXPECT_EQ(ev, &t.events[0]);
  MIDI_FreeIterator(it);
  EXPECT_EQ(t.data_len, events.size());
  MIDI_FreeFile(l.file);
}

TEST(MidiFile, FlatListMergesByTimeLowerTrackFirst)
{
  mg_song_t song = {96, {}};
  song.tracks.resize(3);
  MG_Note(&song.tracks[0], 0, 96, 0, 60, 100);
  MG_Note(&song.tracks[1], 0, 48, 1, 50, 90);   // same start as track 0's note
  MG_Note(&song.tracks[2], 48, 96, 2, 40, 80);  // starts as track 1's ends
  MG_Add(&song.tracks[1], {60, MG_SYSEX, 0, 0, 0, 0, {0x7e, 0x7f, 0xf7}});
  for (mg_track_t &t : song.tracks)
    t.end_tick = 144;
  song.tracks[0].end_tick = 96;
  Bytes bytes = MG_WriteMidi(song, 1, false);
  Loaded l = Load(bytes);
  ASSERT_NE(l.file, nullptr) << l.log;
  midi_event_t **list = MIDI_GenerateFlatList(l.file);
  ASSERT_NE(list, nullptr);
  struct {
    int track;
    unsigned index;
    unsigned delta;
  } want[] = {
    {0, 0, 0}, {1, 0, 0},   // equal ticks: the lower track first
    {1, 1, 48}, {2, 0, 0},  // track 1's note-off, then track 2's note at the same tick
    {1, 2, 12},             // the SysEx at 60
    {0, 1, 36}, {0, 2, 0},  // track 0 ends at 96
    {1, 3, 48}, {2, 1, 0}, {2, 2, 0},
  };
  size_t total = 0;
  for (unsigned i = 0; i < l.file->num_tracks; i++)
    total += l.file->tracks[i].num_events;
  ASSERT_EQ(total, sizeof(want) / sizeof(want[0]));
  for (size_t i = 0; i < total; i++) {
    EXPECT_EQ(list[i], &l.file->tracks[want[i].track].events[want[i].index]) << i;
    EXPECT_EQ(list[i]->delta_time, want[i].delta) << i;
  }
  // Only the last event ends the song.
  for (size_t i = 0; i + 1 < total; i++)
    EXPECT_FALSE(list[i]->event_type == MIDI_EVENT_META && list[i]->data.meta.type == MIDI_META_END_OF_TRACK)
        << i;
  EXPECT_EQ(list[total - 1]->data.meta.type, (unsigned)MIDI_META_END_OF_TRACK);
  MIDI_DestroyFlatList(list);
  MIDI_FreeFile(l.file);
}

TEST(MidiFile, SongsUnderAHundredTicksAreRefused)
{
  for (unsigned length : {99u, 100u}) {
    mg_song_t song = {96, {{}}};
    MG_Note(&song.tracks[0], 0, length, 0, 60, 100);
    Loaded l = Load(MG_WriteMidi(song, 0, false));
    ASSERT_NE(l.file, nullptr);
    testing::internal::CaptureStdout();
    midi_event_t **list = MIDI_GenerateFlatList(l.file);
    std::string log = testing::internal::GetCapturedStdout();
    if (length == 99) {
      EXPECT_EQ(list, nullptr);
      EXPECT_EQ(log, "MIDI_GeneratFlatList: very short file 99\n");
    } else {
      EXPECT_NE(list, nullptr);
      EXPECT_EQ(log, "");
    }
    MIDI_DestroyFlatList(list);
    MIDI_FreeFile(l.file);
  }
}

TEST(MidiFile, SamplesPerTick)
{
  auto spmc = [](int division, const midi_event_t *ev, unsigned rate, std::string *log) {
    Loaded l = Load(Cat({Header(0, 1, division), Track(kEnd)}));
    EXPECT_NE(l.file, nullptr);
    testing::internal::CaptureStdout();
    double v = MIDI_spmc(l.file, ev, rate);
    *log = testing::internal::GetCapturedStdout();
    MIDI_FreeFile(l.file);
    return v;
  };
  std::string log;
  EXPECT_DOUBLE_EQ(spmc(96, nullptr, 44100, &log), 229.6875);
  uint8_t tempo_bytes[3] = {0x03, 0xd0, 0x90};  // 250000 microseconds a beat
  midi_event_t tempo = {};
  tempo.event_type = MIDI_EVENT_META;
  tempo.data.meta = {MIDI_META_SET_TEMPO, 3, tempo_bytes};
  EXPECT_DOUBLE_EQ(spmc(96, &tempo, 44100, &log), 229.6875 / 2);
  tempo.data.meta.length = 2;
  EXPECT_DOUBLE_EQ(spmc(96, &tempo, 44100, &log), 229.6875);
  EXPECT_EQ(log, "MIDI_spmc: wrong length tempo meta message in midi file\n");
  midi_event_t note = {};
  note.event_type = MIDI_EVENT_NOTE_ON;
  EXPECT_DOUBLE_EQ(spmc(96, &note, 44100, &log), 229.6875);
  EXPECT_EQ(log, "MIDI_spmc: passed non-meta event\n");
  // SMPTE: frames a second as a negative byte, ticks a frame; tempo ignored.
  EXPECT_DOUBLE_EQ(spmc(0xe728, &tempo, 20000, &log), 20.0);
  EXPECT_DOUBLE_EQ(spmc(0xe30a, nullptr, 30000, &log), 30000 / (30.0 / 1.001) / 10);
  EXPECT_DOUBLE_EQ(spmc(0xe90a, nullptr, 30000, &log), 100.0);
  EXPECT_EQ(log, "MIDI_spmc: Unexpected SMPTE timestamp 23\n");
}

// The rebuilt file: one track at 20000 ticks a second, dropped events'
// delays carried to the next kept one, tempo changes applied from their
// event on.
TEST(MidiFile, RebuildKeepsTheTiming)
{
  mg_song_t song = {96, {{}, {}}};
  mg_track_t &a = song.tracks[0], &b = song.tracks[1];
  MG_Note(&a, 0, 96, 0, 60, 100);
  MG_Add(&a, {48, MG_TEXT, 0, 0, 0, 0, {'n', 'a', 'm', 'e'}});
  MG_Add(&b, {30, MG_SYSEX, 0, 0, 0, 0, {1, 2, 0xf7}});
  MG_Add(&b, {192, MG_TEMPO, 0, 0, 0, 250000, {}});
  MG_Note(&b, 288, 96, 1, 70, 90);
  a.end_tick = 96;
  b.end_tick = 400;
  Bytes bytes = MG_WriteMidi(song, 1, false);
  midimem_t mf = {bytes.data(), bytes.size(), 0};
  midi_file_t *f = MIDI_LoadFileSpecial(&mf);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(MIDI_NumTracks(f), 1u);
  EXPECT_EQ(MIDI_GetFileTimeDivision(f), 10000u);
  const midi_track_t &t = f->tracks[0];
  // Rebuilt ticks a tick at each tempo, as the samples-per-tick formula
  // gives them at 20000 a second.
  const double k1 = (double)500000 / 1000000 * 20000 / 96, k2 = (double)250000 / 1000000 * 20000 / 96;
  auto at = [](double k, unsigned delta) { return (unsigned)(k * delta); };
  struct {
    int type;
    unsigned delta;
  } want[] = {
    {0x90, 0},
    // The SysEx at 30 and the name at 48 are dropped; the note-off keeps 96.
    // Track a's end, a text event in the merged list, is dropped too.
    {0x80, at(k1, 30) + at(k1, 18) + at(k1, 48)},
    {0xff, at(k1, 96)},  // the tempo at 192, as an empty text event
    {0x90, at(k2, 96)},
    {0x80, at(k2, 96)},
    {0xff, at(k2, 16)},
  };
  EXPECT_EQ(want[1].delta, 10000u);
  ASSERT_EQ(t.num_events, sizeof(want) / sizeof(want[0]));
  for (unsigned i = 0; i < t.num_events; i++) {
    EXPECT_EQ(t.events[i].event_type, want[i].type) << i;
    EXPECT_EQ(t.events[i].delta_time, want[i].delta) << i;
  }
  EXPECT_EQ(t.events[2].data.meta.type, (unsigned)MIDI_META_TEXT);
  EXPECT_EQ(t.events[2].data.meta.length, 0u);
  EXPECT_EQ(t.events[4].data.channel.channel, 1u);
  EXPECT_EQ(t.events[5].data.meta.type, (unsigned)MIDI_META_END_OF_TRACK);
  MIDI_FreeFile(f);
}

// Every sample track that is MIDI loads, merges and rebuilds.
TEST(MidiFile, SampleTracksLoad)
{
  for (int i = 0; i < mg_num_sample_tracks; i++) {
    if (mg_sample_tracks[i].format < 0)
      continue;
    Bytes bytes = MG_SampleTrackBytes(mg_sample_tracks[i]);
    midimem_t mf = {bytes.data(), bytes.size(), 0};
    midi_file_t *f = MIDI_LoadFileSpecial(&mf);
    ASSERT_NE(f, nullptr) << mg_sample_tracks[i].name;
    unsigned ticks = 0;
    for (unsigned e = 0; e < f->tracks[0].num_events; e++)
      ticks += f->tracks[0].events[e].delta_time;
    // Half a minute or so at 20000 ticks a second.
    EXPECT_GT(ticks, 20u * 20000) << mg_sample_tracks[i].name;
    EXPECT_LT(ticks, 60u * 20000) << mg_sample_tracks[i].name;
    MIDI_FreeFile(f);
  }
}

}  // namespace
