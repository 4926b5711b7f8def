// Music generator: MIDI, MUS and GENMIDI writers, and the sample songs.
//
// Sections:
//   1. Events and the MIDI writer
//   2. The MUS writers
//   3. Composing songs
//   4. Instruments and GENMIDI
//   5. The sample data's music

#include "musicgen.h"

#include <algorithm>
#include <cctype>

// ---------------------------------------------------------------------------
// 1. Events and the MIDI writer
// ---------------------------------------------------------------------------

void MG_Add(mg_track_t *track, const mg_event_t &event)
{
  // The search finds the first event with a later tick, so a new event lands after those already
  // at its own tick. Events sharing a tick therefore keep the order in which they were added,
  // which songs rely on to set programs and volumes before their first notes. The track must
  // already be sorted.
  auto at = std::upper_bound(track->events.begin(), track->events.end(), event.tick,
                             [](uint32_t t, const mg_event_t &e) { return t < e.tick; });
  track->events.insert(at, event);
  // The end moves later but not earlier, so a caller may set a longer end. The old value is read
  // here, so end_tick must be initialised before the first add.
  track->end_tick = std::max(track->end_tick, event.tick);
}

// The length is unsigned, so a caller that shortens a note by subtraction must start from a larger
// value. Adding repeated notes in time order puts an old note-off ahead of a new note-on at the
// same tick.
void MG_Note(mg_track_t *track, uint32_t tick, uint32_t length, uint8_t channel, uint8_t key,
             uint8_t velocity)
{
  MG_Add(track, {tick, MG_NOTE_ON, channel, key, velocity, 0, {}});
  MG_Add(track, {tick + length, MG_NOTE_OFF, channel, key, 0, 0, {}});
}

static void PutBE32(std::vector<uint8_t> *out, uint32_t v)
{
  for (int s = 24; s >= 0; s -= 8)
    out->push_back((uint8_t)(v >> s));
}

// The 7-bit groups are collected lowest first and written highest first, with bit 7 set on those
// that have a follower. For example, 200 becomes 0x81 0x48. Zero still yields one byte because the
// loop body runs before its test, and five groups cover all 32 bits.
static void PutVLQ(std::vector<uint8_t> *out, uint32_t v)
{
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = v & 0x7f;
    v >>= 7;
  } while (v);
  while (n > 1)
    out->push_back(groups[--n] | 0x80);
  out->push_back(groups[0]);
}

// One track's bytes, events in the order given, ending at end_tick.
static std::vector<uint8_t> TrackBytes(const std::vector<const mg_event_t *> &events, uint32_t end_tick,
                                       bool running_status)
{
  std::vector<uint8_t> out;
  uint32_t now = 0;
  // No status byte equals -1, so the first channel event writes its status even under running
  // status.
  int running = -1;
  for (const mg_event_t *e : events) {
    // The subtraction is unsigned, so events must arrive in non-decreasing tick order; an earlier
    // tick would wrap into a huge delta.
    PutVLQ(&out, e->tick - now);
    now = e->tick;
    int status = -1;
    std::vector<uint8_t> data;
    switch (e->kind) {
    case MG_NOTE_ON:
      status = 0x90 | e->channel;
      data = {e->a, e->b};
      break;
    case MG_NOTE_OFF:
      // With running status a note-off is a note-on at velocity 0, which
      // keeps the status byte away; without it, a true note-off.
      if (running_status)
        status = 0x90 | e->channel, data = {e->a, 0};
      else
        status = 0x80 | e->channel, data = {e->a, 0x40};
      break;
    case MG_PROGRAM:
      status = 0xc0 | e->channel;
      data = {e->a};
      break;
    case MG_CONTROLLER:
      status = 0xb0 | e->channel;
      data = {e->a, e->b};
      break;
    case MG_BEND:
      status = 0xe0 | e->channel;
      // The 14-bit bend goes out low 7 bits first, so the centre 8192 becomes 0x00 0x40.
      data = {(uint8_t)(e->value & 0x7f), (uint8_t)((e->value >> 7) & 0x7f)};
      break;
    case MG_TEMPO:
      out.insert(out.end(), {0xff, 0x51, 0x03, (uint8_t)(e->value >> 16), (uint8_t)(e->value >> 8),
                             (uint8_t)e->value});
      // Meta and SysEx events cancel running status in a MIDI file, so the next channel event has
      // to write its status byte again. The continue skips the channel-message output below.
      running = -1;
      continue;
    case MG_TEXT:
      out.insert(out.end(), {0xff, 0x01});
      PutVLQ(&out, (uint32_t)e->bytes.size());
      out.insert(out.end(), e->bytes.begin(), e->bytes.end());
      running = -1;
      continue;
    case MG_SYSEX:
      out.push_back(0xf0);
      PutVLQ(&out, (uint32_t)e->bytes.size());
      out.insert(out.end(), e->bytes.begin(), e->bytes.end());
      running = -1;
      continue;
    }
    // Consecutive messages with one status share a single status byte. Since a note-off is written
    // as a note-on here, a run of notes on one channel needs 0x90 once.
    if (!running_status || status != running)
      out.push_back((uint8_t)status);
    running = status;
    out.insert(out.end(), data.begin(), data.end());
  }
  // The closing delta keeps the silence after the last event. It needs end_tick to be no earlier
  // than that event, which MG_Add ensures.
  PutVLQ(&out, end_tick - now);
  out.insert(out.end(), {0xff, 0x2f, 0x00});
  return out;
}

// Every event of the song by time (at equal ticks earlier tracks first), and
// the song's end.
static std::vector<const mg_event_t *> MergedEvents(const mg_song_t &song, uint32_t *end)
{
  // These pointers refer to events inside the song, so it must stay alive and unchanged while the
  // list is in use.
  std::vector<const mg_event_t *> all;
  *end = 0;
  for (const mg_track_t &t : song.tracks) {
    for (const mg_event_t &e : t.events)
      all.push_back(&e);
    *end = std::max(*end, t.end_tick);
  }
  // Events were gathered track by track, and a stable sort preserves that order within a tick. A
  // plain sort could move a note ahead of its program change.
  std::stable_sort(all.begin(), all.end(),
                   [](const mg_event_t *x, const mg_event_t *y) { return x->tick < y->tick; });
  return all;
}

std::vector<uint8_t> MG_WriteMidi(const mg_song_t &song, int format, bool running_status)
{
  std::vector<std::vector<uint8_t>> chunks;
  if (format == 0) {
    uint32_t end;
    std::vector<const mg_event_t *> all = MergedEvents(song, &end);
    chunks.push_back(TrackBytes(all, end, running_status));
  } else {
    for (const mg_track_t &t : song.tracks) {
      std::vector<const mg_event_t *> events;
      for (const mg_event_t &e : t.events)
        events.push_back(&e);
      chunks.push_back(TrackBytes(events, t.end_tick, running_status));
    }
  }
  // The 6 is the length of the header data: format, chunk count and division, two bytes each and
  // big-endian. Other formats than 0 take the chunk-per-track path above, and the number given is
  // written as it stands.
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, (uint8_t)format};
  out.push_back((uint8_t)(chunks.size() >> 8));
  out.push_back((uint8_t)chunks.size());
  out.push_back((uint8_t)(song.division >> 8));
  out.push_back((uint8_t)song.division);
  for (const std::vector<uint8_t> &c : chunks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBE32(&out, (uint32_t)c.size());
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// ---------------------------------------------------------------------------
// 2. The MUS writers
// ---------------------------------------------------------------------------

static void PutLE16(std::vector<uint8_t> *out, uint16_t v)
{
  out->push_back((uint8_t)v);
  out->push_back((uint8_t)(v >> 8));
}

std::vector<uint8_t> MG_MusLump(const std::vector<mg_mus_event_t> &events,
                                const std::vector<uint16_t> &instruments, long scorestart)
{
  std::vector<uint8_t> score;
  for (const mg_mus_event_t &e : events) {
    // The type sits in bits 4 to 6 and the channel in the low four; bit 7 announces a delay after
    // the data. A type 1 event on channel 15 with a delay gives 0x9f. A delay of 0 still sets the
    // bit and writes a zero byte, unlike -1.
    uint8_t descriptor = (uint8_t)((e.type & 7) << 4 | (e.channel & 15));
    if (e.delay >= 0)
      descriptor |= 0x80;
    score.push_back(descriptor);
    score.insert(score.end(), e.data.begin(), e.data.end());
    if (e.delay >= 0) {
      // Big-endian groups of 7 bits, bit 7 on all but the last.
      uint8_t groups[10];
      int n = 0;
      // A non-negative 64-bit delay has at most 63 significant bits, which is nine groups, so the
      // ten slots suffice.
      uint64_t d = (uint64_t)e.delay;
      do {
        groups[n++] = d & 0x7f;
        d >>= 7;
      } while (d);
      while (n > 1)
        score.push_back(groups[--n] | 0x80);
      score.push_back(groups[0]);
    }
  }
  std::vector<uint8_t> out = {'M', 'U', 'S', 0x1a};
  // The fixed header takes 16 bytes and each instrument two more, so three instruments put the
  // score at 22.
  uint16_t start = (uint16_t)(scorestart >= 0 ? scorestart : 16 + 2 * (long)instruments.size());
  // The length field has 16 bits, so it matches the score only up to 65535 bytes.
  PutLE16(&out, (uint16_t)score.size());
  PutLE16(&out, start);
  PutLE16(&out, 9);  // primary channels
  PutLE16(&out, 0);  // secondary channels
  PutLE16(&out, (uint16_t)instruments.size());
  PutLE16(&out, 0);
  for (uint16_t i : instruments)
    PutLE16(&out, i);
  // Zeros fill any gap between the instrument list and a later score start. The resize below
  // handles the opposite case: an earlier start cuts off the list, or even the header. With the
  // default start neither changes anything.
  while (out.size() < start)
    out.push_back(0);
  out.resize(start);
  out.insert(out.end(), score.begin(), score.end());
  return out;
}

// The mapping is one to one: 9 becomes 15, and 10..15 become 9..14. Distinct MIDI channels
// therefore keep separate velocity slots in MG_WriteMus.
static int MusChannel(int midi_channel)
{
  if (midi_channel == 9)
    return 15;
  return midi_channel < 9 ? midi_channel : midi_channel - 1;
}

// The MUS controller of a MIDI controller, -1 for none.
static int MusController(int midi_controller)
{
  // The index is the MUS controller number and the entry its MIDI controller, so volume 7 gives 3
  // and pan 10 gives 4. Slot 0 is skipped because MUS uses controller 0 for the program change,
  // which MG_WriteMus writes itself.
  static const int map[10] = {-1, 0x20, 0x01, 0x07, 0x0a, 0x0b, 0x5b, 0x5d, 0x40, 0x43};
  for (int n = 1; n < 10; n++)
    if (map[n] == midi_controller)
      return n;
  return -1;
}

std::vector<uint8_t> MG_WriteMus(const mg_song_t &song)
{
  uint32_t end;
  std::vector<const mg_event_t *> all = MergedEvents(song, &end);

  std::vector<mg_mus_event_t> events;
  std::vector<uint16_t> instruments;
  // Remembers the last velocity written per MUS channel. The -1 start matches no real velocity,
  // which forces the first note on a channel to state its own.
  int velocity[16];
  for (int &v : velocity)
    v = -1;
  uint32_t now = 0;
  for (const mg_event_t *e : all) {
    mg_mus_event_t m = {0, (uint8_t)MusChannel(e->channel), {}, -1};
    switch (e->kind) {
    case MG_NOTE_ON:
      m.type = 1;
      // Bit 7 of the key says that a velocity byte follows. Key 60 at 110 is written as 0xbc 0x6e,
      // and a following note on that channel at 110 needs its key alone.
      if (velocity[m.channel] != e->b) {
        m.data = {(uint8_t)(e->a | 0x80), e->b};
        velocity[m.channel] = e->b;
      } else {
        m.data = {e->a};
      }
      // Percussion is listed as key plus 100, so keys 35..81 become 135..181, clear of programs
      // 0..127. The search keeps duplicates out of the list.
      if (e->channel == 9 && std::find(instruments.begin(), instruments.end(), e->a + 100) == instruments.end())
        instruments.push_back((uint16_t)(e->a + 100));
      break;
    case MG_NOTE_OFF:
      m.type = 0;
      m.data = {e->a};
      break;
    case MG_PROGRAM:
      m.type = 4;
      m.data = {0, e->a};
      if (std::find(instruments.begin(), instruments.end(), e->a) == instruments.end())
        instruments.push_back(e->a);
      break;
    case MG_CONTROLLER: {
      int n = MusController(e->a);
      // A controller without a MUS counterpart is dropped before the clock moves, so no time is
      // lost: the wait up to it is included in the delay before the next kept event.
      if (n < 0)
        continue;
      m.type = 4;
      m.data = {(uint8_t)n, e->b};
      break;
    }
    case MG_BEND:
      m.type = 2;
      // Dropping six bits scales the 14-bit bend to a byte: 8192 becomes 128, still the centre,
      // and 16383 becomes 255.
      m.data = {(uint8_t)(e->value >> 6)};
      break;
    default:
      continue;
    }
    // The delay rides on the previous event.
    if (!events.empty() && e->tick > now)
      events.back().delay = e->tick - now;
    // Advances for kept events alone. Events at equal ticks leave the previous delay at -1, so
    // they follow one another without delay bytes.
    now = e->tick;
    events.push_back(m);
  }
  // The silence up to the song's end goes on the last real event, ahead of the type 6 event that
  // ends the score.
  if (!events.empty() && end > now)
    events.back().delay = end - now;
  events.push_back({6, 0, {}, -1});
  return MG_MusLump(events, instruments);
}

// ---------------------------------------------------------------------------
// 3. Composing songs
// ---------------------------------------------------------------------------

namespace {

// A linear congruential generator on wrapping 32-bit arithmetic. Every draw advances the one
// state, so adding or removing a draw in MG_ComposeSong changes the melody from there on.
struct Rng {
  uint32_t state;
  uint32_t Next(void)
  {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 30, because the low bits of such a generator repeat with short periods.
    return (state >> 16) & 0x7fff;
  }
  // Gives 0..n-1; n must be positive, since a zero would divide by zero.
  int Range(int n) { return (int)(Next() % (uint32_t)n); }
};

struct Style {
  int root;          // MIDI key of the tonic's bass note
  int bpm;
  int lead, bass, pad;  // programs
  int progression[4];   // scale degrees of the bars
  int density;          // 0..3: how busy the melody is
};

// The row number is the style number stored in mg_sample_tracks, so reordering rows would swap the
// sample songs.
const Style styles[7] = {
  {40, 132, 30, 38, 89, {0, 5, 3, 4}, 3},  // driving, distorted lead
  {45, 100, 19, 33, 48, {0, 3, 6, 4}, 1},  // slow, organ
  {43, 148, 81, 39, 90, {0, 6, 5, 6}, 3},  // fast, saw lead
  {38, 90, 61, 34, 49, {0, 5, 6, 4}, 2},   // title: brass
  {41, 112, 73, 32, 88, {0, 3, 4, 0}, 1},  // intermission: flute
  {47, 76, 48, 43, 95, {0, 5, 3, 6}, 0},   // finale text: strings
  {36, 120, 29, 36, 91, {0, 1, 0, 6}, 2},  // cast: overdriven guitar
};

const int minor_scale[7] = {0, 2, 3, 5, 7, 8, 10};

// The key of scale degree d (any integer) above the tonic.
int Degree(int tonic, int d)
{
  // Rounds the octave down for negative degrees, where plain division would round towards zero and
  // give a negative scale index. Degree -1 gives octave -1 and index 6, two semitones below the
  // tonic; degree 9 gives octave 1 and index 2, fifteen above.
  int octave = d >= 0 ? d / 7 : -((6 - d) / 7);
  return tonic + 12 * octave + minor_scale[d - 7 * octave];
}

}  // namespace

mg_song_t MG_ComposeSong(int style, uint16_t division)
{
  // Folds any style into 0..6, negative ones too: -1 picks row 6. The seed below uses the unfolded
  // number, so style 7 shares the sound of style 0 but draws from another seed.
  const Style &s = styles[((style % 7) + 7) % 7];
  Rng rng = {(uint32_t)(style * 7919 + 17)};
  mg_song_t song;
  song.division = division;
  // Resizing value-initialises the tracks, which gives MG_Add its zero end_tick. The references
  // taken next would dangle if the vector were resized again.
  song.tracks.resize(4);
  mg_track_t &lead = song.tracks[0], &bass = song.tracks[1], &pad = song.tracks[2], &drums = song.tracks[3];
  // Eight eighths fill a bar exactly when the division is even: 70 gives 35 and 280. The eighth
  // must also exceed the few ticks subtracted from note lengths below.
  const uint32_t beat = division, eighth = division / 2, bar = 4 * division;
  const int bars = 16;

  // At 70 the default 120 beats a minute gives the fixed 140 ticks a second, so the style's own
  // bpm has no effect there. Otherwise 132 bpm, for example, is stored as 454545 microseconds.
  if (division != 70)
    MG_Add(&lead, {0, MG_TEMPO, 0, 0, 0, (uint32_t)(60000000 / s.bpm), {}});
  MG_Add(&lead, {0, MG_PROGRAM, 0, (uint8_t)s.lead, 0, 0, {}});
  MG_Add(&lead, {0, MG_CONTROLLER, 0, 7, 110, 0, {}});
  MG_Add(&bass, {0, MG_PROGRAM, 1, (uint8_t)s.bass, 0, 0, {}});
  MG_Add(&bass, {0, MG_CONTROLLER, 1, 7, 120, 0, {}});
  MG_Add(&pad, {0, MG_PROGRAM, 2, (uint8_t)s.pad, 0, 0, {}});
  MG_Add(&pad, {0, MG_CONTROLLER, 2, 7, 90, 0, {}});
  MG_Add(&pad, {0, MG_CONTROLLER, 2, 10, 40, 0, {}});
  MG_Add(&drums, {0, MG_CONTROLLER, 9, 7, 127, 0, {}});

  int tonic = s.root + 24;  // the melody's tonic
  for (int b = 0; b < bars; b++) {
    uint32_t t0 = (uint32_t)b * bar;
    int chord = s.progression[b % 4];
    bool section_b = b >= 8;

    // Bass: the chord's root in eighths, a fifth on the last beat.
    for (int e = 0; e < 8; e++) {
      // Four scale degrees up is the fifth. It falls on the first eighth of the last beat, and the
      // final eighth returns to the root.
      int d = chord + (e == 6 ? 4 : 0);
      uint8_t vel = (uint8_t)(e % 2 ? 90 : 110);
      // Ending two ticks early releases a note before the next one starts, so a repeated key is
      // struck afresh.
      MG_Note(&bass, t0 + (uint32_t)e * eighth, eighth - 2, 1, (uint8_t)Degree(s.root, d), vel);
    }
    // Pad: the triad held for the bar.
    for (int k = 0; k < 3; k++)
      MG_Note(&pad, t0, bar - 4, 2, (uint8_t)Degree(s.root + 12, chord + 2 * k), 70);
    // Melody: chord tones with passing notes, denser in the second half.
    int density = s.density + (section_b ? 1 : 0);
    for (int e = 0; e < 8;) {
      // Density 0 or 1 makes half the steps two eighths long, 2 or 3 a quarter of them, and 4
      // none.
      int len = 1 + (rng.Range(4) < 2 - density / 2 ? 1 : 0);
      if (e + len > 8)
        len = 8 - e;
      // A note sounds with chance (2 + density) / 6, from a third at density 0 to certainty at 4.
      // On a miss the step passes as a rest.
      if (rng.Range(6) < 2 + density) {
        int d = chord + 2 * rng.Range(3) + (rng.Range(4) == 0 ? 1 : 0);
        uint8_t vel = (uint8_t)(96 + rng.Range(24));
        MG_Note(&lead, t0 + (uint32_t)e * eighth, (uint32_t)len * eighth - 3, 0, (uint8_t)Degree(tonic, d),
                vel);
      }
      e += len;
    }
    // A bend up and back on the last beat of every fourth bar.
    if (b % 4 == 3) {
      uint32_t tb = t0 + 3 * beat;
      // Multiplying before dividing spreads the rounding: with an eighth of 35 the steps fall at
      // 0, 8, 17, 26 and 35 ticks. The bend climbs to 12288, halfway to the top.
      for (int k = 0; k <= 4; k++)
        MG_Add(&lead, {tb + (uint32_t)k * eighth / 4, MG_BEND, 0, 0, 0, (uint32_t)(8192 + k * 1024), {}});
      // Returns to the centre within the same bar; otherwise the following lead notes would stay
      // sharp.
      MG_Add(&lead, {tb + eighth * 3 / 2, MG_BEND, 0, 0, 0, 8192, {}});
    }
    // Drums: kick, snare, hats; a crash at each section, a tom fill before.
    for (int e = 0; e < 8; e++) {
      uint32_t t = t0 + (uint32_t)e * eighth;
      // The second half of bars 8 and 16 is a fill. Its toms replace the kick, snare and hats, as
      // the continue skips them.
      bool fill = (b % 8 == 7) && e >= 4;
      if (fill) {
        static const uint8_t toms[4] = {50, 48, 45, 43};
        MG_Note(&drums, t, eighth - 2, 9, toms[e - 4], 110);
        continue;
      }
      // Density here includes the second half's increase, so a style of density 2 gains this extra
      // kick from bar 9.
      if (e == 0 || e == 4 || (density >= 3 && e == 5))
        MG_Note(&drums, t, eighth - 2, 9, 36, 120);
      if (e == 2 || e == 6)
        MG_Note(&drums, t, eighth - 2, 9, 38, 110);
      MG_Note(&drums, t, eighth / 2, 9, (uint8_t)(e == 7 ? 46 : 42), (uint8_t)(e % 2 ? 70 : 90));
      if (e == 0 && b % 8 == 0)
        MG_Note(&drums, t, beat, 9, 49, 100);
    }
  }
  // Gives all four tracks one common end after their last events, so the final bar keeps its full
  // length. At division 70 that is 4480 ticks, or 32 seconds.
  for (mg_track_t &t : song.tracks)
    t.end_tick = (uint32_t)bars * bar;
  return song;
}

// ---------------------------------------------------------------------------
// 4. Instruments and GENMIDI
// ---------------------------------------------------------------------------

namespace {

// An operator from its fields: multiplier, tremolo, vibrato, sustained
// envelope, key-scaled rate; attack, decay, sustain level, release; wave,
// key-scale level and output level (0 loudest).
mg_genmidi_op_t Op(int mult, int am, int vib, int eg, int ksr, int ar, int dr, int sl, int rr, int wave,
                   int ksl, int level)
{
  // Packs register-style bytes: multiplier 1 with vibrato and sustain gives 0x61, attack 15 with
  // decay 3 gives 0xf3. Apart from the multiplier nothing is masked, so a rate or sustain level
  // above 15 would spill into its neighbour.
  return {(uint8_t)(am << 7 | vib << 6 | eg << 5 | ksr << 4 | (mult & 15)), (uint8_t)(ar << 4 | dr),
          (uint8_t)(sl << 4 | rr), (uint8_t)wave, (uint8_t)(ksl << 6), (uint8_t)level};
}

mg_genmidi_voice_t VoiceOf(mg_genmidi_op_t mod, mg_genmidi_op_t car, int feedback, int additive,
                           int offset = 0)
{
  // The low bit selects the connection: 0 lets the modulator shape the carrier, 1 sounds both
  // operators side by side. Feedback 2 with additive gives 5.
  return {mod, (uint8_t)(feedback << 1 | additive), car, (int16_t)offset};
}

// The patch of a melodic program: its family's sound, varied by the program's
// place in the family.
mg_instrument_t Melodic(int program)
{
  static const char *const families[16] = {
    "piano", "bell", "organ", "guitar", "bass", "strings", "ensemble", "brass",
    "reed",  "pipe", "lead",  "pad",    "effect", "ethnic", "drum", "noise",
  };
  // Programs must be 0..127 to stay inside the name table. Program 38 is family 4, place 6, and so
  // is named "bass 7".
  int family = program / 8, v = program % 8;
  mg_instrument_t in = {};
  in.fine_tuning = 128;
  in.name = std::string(families[family]) + " " + std::to_string(v + 1);
  mg_genmidi_voice_t &a = in.voices[0];
  switch (family) {
  case 0:
    // A smaller level is louder, so subtracting the place strengthens the modulator and brightens
    // the tone through the family.
    a = VoiceOf(Op(1, 0, 0, 0, 1, 15, 3, 5, 4, 0, 1, 30 - v), Op(1, 0, 0, 0, 1, 15, 2, 7, 5, 0, 0, 0), 3, 0);
    break;
  case 1:
    a = VoiceOf(Op(7 - v % 3, 0, 0, 0, 0, 15, 4, 8, 4, 0, 1, 28), Op(1, 0, 0, 0, 0, 15, 4, 10, 5, 0, 0, 0), 0,
                0);
    break;
  case 2:
    a = VoiceOf(Op(2, 0, 1, 1, 0, 15, 0, 0, 7, 1, 0, 10 + v), Op(1, 0, 1, 1, 0, 15, 0, 0, 7, 0, 0, 0), 2, 1);
    break;
  case 3:
    // The last three guitars, programs 29 to 31, get a half-sine wave, a stronger modulator and
    // full feedback for a rougher sound.
    a = VoiceOf(Op(3, 0, 0, 0, 1, 15, 3, 4, 6, v >= 5 ? 1 : 0, 1, v >= 5 ? 16 : 25),
                Op(1, 0, 0, 0, 1, 15, 2, 4, 6, v >= 5 ? 1 : 0, 0, 0), v >= 5 ? 7 : 5, 0);
    break;
  case 4:
    a = VoiceOf(Op(1, 0, 0, 0, 0, 15, 4, 6, 5, 0, 1, 22 - v), Op(1, 0, 0, 1, 0, 15, 2, 3, 7, 0, 0, 0), 4, 0);
    break;
  case 5:
  case 6:
    a = VoiceOf(Op(1, 0, 1, 1, 0, 6 + v % 2, 1, 2, 4, 0, 0, 28), Op(1, 0, 1, 1, 0, 6 + v % 3, 1, 1, 5, 0, 0, 0),
                2, family == 6 && v >= 4 ? 1 : 0);
    // Marks a double voice; the copy after the switch fills in the second one. Fine tuning 134
    // instead of the neutral 128 sets the two slightly apart, which thickens the sound.
    in.flags |= 0x0004;
    in.fine_tuning = 134;
    break;
  case 7:
    a = VoiceOf(Op(1, 0, 1, 1, 0, 9, 1, 1, 6, 0, 1, 20 - v), Op(1, 0, 1, 1, 0, 9, 1, 1, 6, 0, 0, 0), 6, 0);
    break;
  case 8:
    a = VoiceOf(Op(2, 0, 0, 1, 0, 12, 2, 2, 6, 0, 1, 24), Op(1, 0, 1, 1, 0, 12, 1, 1, 6, 0, 0, 0), 4, 0);
    break;
  case 9:
    a = VoiceOf(Op(1, 0, 1, 1, 0, 11, 0, 0, 6, 0, 0, 40), Op(1, 0, 1, 1, 0, 11, 0, 0, 6, 0, 0, 0), 0, 1);
    break;
  case 10:
    a = VoiceOf(Op(v % 2 ? 1 : 2, 0, 1, 1, 0, 15, 0, 0, 5, 0, 0, 14 + v), Op(1, 0, 1, 1, 0, 15, 0, 0, 5, v % 4, 0, 0),
                v % 2 ? 6 : 7, 0);
    break;
  case 11:
    a = VoiceOf(Op(1, 1, 1, 1, 0, 5, 0, 1, 3, 0, 0, 30), Op(1, 1, 1, 1, 0, 5, 0, 1, 3, 0, 0, 0), 3, 0);
    in.flags |= 0x0004;
    // Pads supply their own second voice, twelve semitones up, which is why the copy after the
    // switch leaves family 11 out.
    in.voices[1] = VoiceOf(Op(2, 0, 1, 1, 0, 4, 0, 2, 3, 0, 0, 34), Op(2, 0, 1, 1, 0, 4, 0, 2, 3, 1, 0, 4), 2, 0,
                           12);
    break;
  case 12:
    a = VoiceOf(Op(3 + v, 1, 1, 1, 0, 7, 2, 5, 4, 2, 0, 20), Op(1, 1, 0, 1, 0, 8, 2, 4, 4, 0, 0, 0), 5, 0);
    break;
  case 13:
    a = VoiceOf(Op(3, 0, 0, 0, 1, 15, 4, 6, 5, 0, 1, 24), Op(1, 0, 0, 0, 1, 15, 3, 6, 5, 0, 0, 0), 5, 0);
    break;
  case 14:
    // Sustain level 15 is the quietest, so the sound dies away by its decay even while the key is
    // held.
    a = VoiceOf(Op(1, 0, 0, 0, 0, 15, 6, 15, 6, 0, 0, 20), Op(1, 0, 0, 0, 0, 15, 5, 15, 5, 0, 0, 0), 3, 0);
    break;
  default:
    a = VoiceOf(Op(15, 0, 0, 0, 0, 15, 2, 8, 5, 0, 0, 0), Op(v + 1, 0, 0, 0, 0, 13, 3, 8, 5, 0, 0, 0), 7, 0);
    break;
  }
  if ((in.flags & 0x0004) && family != 11)
    in.voices[1] = in.voices[0];
  return in;
}

// The patch of percussion key 35..81: always at its fixed note.
mg_instrument_t Percussion(int key)
{
  mg_instrument_t in = {};
  in.flags = 0x0001;
  in.fine_tuning = 128;
  in.name = "drum " + std::to_string(key);
  mg_genmidi_voice_t &a = in.voices[0];
  switch (key) {
  case 35:
  case 36:  // kick
    a = VoiceOf(Op(0, 0, 0, 0, 0, 15, 8, 15, 8, 0, 0, 10), Op(1, 0, 0, 0, 0, 15, 6, 15, 8, 0, 0, 0), 5, 0);
    in.fixed_note = 30;
    break;
  case 38:
  case 39:
  case 40:  // snares and clap
    a = VoiceOf(Op(15, 0, 0, 0, 0, 15, 7, 15, 7, 0, 0, 0), Op(2, 0, 0, 0, 0, 15, 7, 15, 7, 0, 0, 0), 7, 0);
    in.fixed_note = (uint8_t)(key == 39 ? 64 : 60);
    break;
  case 42:
  case 44:
  case 46:  // hats
    // The open hat, key 46, differs from the closed ones in its slower carrier decay and release:
    // 6 against 10, where larger rates are faster.
    a = VoiceOf(Op(15, 0, 0, 0, 0, 15, 10, 15, 10, 0, 0, 0),
                Op(12, 0, 0, 0, 0, 15, key == 46 ? 6 : 10, 15, key == 46 ? 6 : 10, 0, 0, 2), 7, 0);
    in.fixed_note = 84;
    break;
  case 49:
  case 52:
  case 55:
  case 57:  // crashes: two voices
    a = VoiceOf(Op(15, 0, 0, 0, 0, 15, 3, 15, 4, 0, 0, 0), Op(12, 0, 0, 0, 0, 15, 3, 15, 4, 0, 0, 2), 7, 0);
    in.voices[1] = VoiceOf(Op(13, 0, 0, 0, 0, 15, 4, 15, 4, 0, 0, 4), Op(7, 0, 0, 0, 0, 15, 4, 15, 4, 0, 0, 6), 7,
                           0);
    in.flags |= 0x0004;
    in.fine_tuning = 140;
    in.fixed_note = 80;
    break;
  case 41:
  case 43:
  case 45:
  case 47:
  case 48:
  case 50: {  // toms
    static const int notes[6] = {40, 43, 47, 50, 53, 57};
    static const int keys[6] = {41, 43, 45, 47, 48, 50};
    // The search succeeds because the case labels are the same six keys. The two tables must stay
    // in step: key 45 is at index 2 and plays at note 47.
    int i = (int)(std::find(keys, keys + 6, key) - keys);
    a = VoiceOf(Op(1, 0, 0, 0, 0, 15, 5, 15, 5, 0, 0, 20), Op(1, 0, 0, 0, 0, 15, 5, 15, 5, 0, 0, 0), 3, 0);
    in.fixed_note = (uint8_t)notes[i];
    break;
  }
  default:  // the rest: short pitched knocks at their own key
    // The remainders give neighbouring keys different timbres. Key 56, for example, gets
    // multipliers 2 and 3 and no feedback.
    a = VoiceOf(Op(1 + key % 5, 0, 0, 0, 0, 15, 6, 15, 6, 0, 0, 24), Op(1 + key % 3, 0, 0, 0, 0, 15, 6, 15, 6, 0, 0, 0),
                key % 8, 0);
    in.fixed_note = (uint8_t)key;
    break;
  }
  return in;
}

}  // namespace

// The order is the file's layout: programs come first, then percussion key k at index 128 + k -
// 35, so key 36 is at 129.
std::vector<mg_instrument_t> MG_SampleInstruments(void)
{
  std::vector<mg_instrument_t> all;
  for (int p = 0; p < 128; p++)
    all.push_back(Melodic(p));
  for (int k = 35; k <= 81; k++)
    all.push_back(Percussion(k));
  return all;
}

static void PutOp(std::vector<uint8_t> *out, const mg_genmidi_op_t &op)
{
  out->insert(out->end(), {op.tremolo, op.attack, op.sustain, op.waveform, op.scale, op.level});
}

std::vector<uint8_t> MG_WriteGenmidi(const std::vector<mg_instrument_t> &instruments)
{
  std::vector<uint8_t> out = {'#', 'O', 'P', 'L', '_', 'I', 'I', '#'};
  // Writes the full 175 records whatever the list's size: missing instruments become zeros and
  // extra ones are ignored.
  for (size_t i = 0; i < MG_GENMIDI_INSTRUMENTS; i++) {
    mg_instrument_t in = i < instruments.size() ? instruments[i] : mg_instrument_t{};
    PutLE16(&out, in.flags);
    out.push_back(in.fine_tuning);
    out.push_back(in.fixed_note);
    for (const mg_genmidi_voice_t &v : in.voices) {
      PutOp(&out, v.modulator);
      out.push_back(v.feedback);
      PutOp(&out, v.carrier);
      // This filler byte brings a voice to 16 bytes, and with the 4 leading bytes two voices make
      // the 36-byte record.
      out.push_back(0);
      PutLE16(&out, (uint16_t)v.base_note_offset);
    }
  }
  for (size_t i = 0; i < MG_GENMIDI_INSTRUMENTS; i++) {
    std::string name = i < instruments.size() ? instruments[i].name : "";
    // Pads with zeros or cuts to exactly 32 bytes, so a name of that length or more has no
    // terminator.
    name.resize(32, '\0');
    out.insert(out.end(), name.begin(), name.end());
  }
  return out;
}

// ---------------------------------------------------------------------------
// 5. The sample data's music
// ---------------------------------------------------------------------------

// The drawn maps' tracks (the first three of the second game), the title,
// the intermission, the finale text and the cast.
const mg_sample_track_t mg_sample_tracks[] = {
  {"runnin", 0, -1}, {"stalks", 1, 0}, {"countd", 2, 1}, {"vn2ttl", 3, -1},
  {"vn2int", 4, 1},  {"read_m", 5, 0}, {"evil", 6, -1},
};
// Follows the table's size. A new row also changes which songs the unlisted names share in
// MG_AddMusicLumps.
const int mg_num_sample_tracks = (int)(sizeof(mg_sample_tracks) / sizeof(mg_sample_tracks[0]));

std::vector<uint8_t> MG_SampleTrackBytes(const mg_sample_track_t &track)
{
  if (track.format < 0)
    return MG_WriteMus(MG_ComposeSong(track.style, 70));
  // Format 0 with running status, format 1 without: both kinds of file.
  return MG_WriteMidi(MG_ComposeSong(track.style, track.format == 0 ? 96 : 120), track.format,
                      track.format == 0);
}

void MG_AddMusicLumps(ww_wad_t *wad, const std::vector<std::string> &names)
{
  WW_AddLump(wad, "GENMIDI", MG_WriteGenmidi(MG_SampleInstruments()));
  // The songs are composed once up front, and the lumps below reuse their bytes by index.
  std::vector<std::vector<uint8_t>> bytes;
  for (int i = 0; i < mg_num_sample_tracks; i++)
    bytes.push_back(MG_SampleTrackBytes(mg_sample_tracks[i]));
  int shared = 0;
  for (const std::string &name : names) {
    int found = -1;
    for (int i = 0; i < mg_num_sample_tracks; i++)
      if (name == mg_sample_tracks[i].name)
        found = i;
    // Unlisted names take the songs in rotation, so the eighth one gets the first song again. The
    // result depends on the order of the names, though listed ones do not advance the count.
    if (found < 0)
      found = shared++ % mg_num_sample_tracks;
    std::string lump = "D_" + name;
    // Upper-casing comes after the lookup, which compares against the lower-case table exactly.
    // The cast matters because toupper is undefined for negative char values.
    for (char &c : lump)
      c = (char)toupper((unsigned char)c);
    WW_AddLump(wad, lump, bytes[(size_t)found]);
  }
}
