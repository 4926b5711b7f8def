// Music generator: writers of the three music formats the engine reads, and
// the sample data's own songs and instruments, all made from integer rules
// so the bytes are the same on every machine.
//
// Songs are kept as tracks of timed events (`mg_song_t`, absolute ticks) and
// written out as:
//
// - a Standard MIDI File (`MG_WriteMidi`): format 0 (every track merged into
//   one) or 1 (one chunk a track), variable-length delta times, optional
//   running status;
// - a MUS lump (`MG_WriteMus`): the game's own format, 140 ticks a second.
//   The song is taken at 140 ticks a second too (division 70 at the default
//   tempo; tempo events are not written). MIDI channel 9 becomes MUS channel
//   15 and the others keep their numbers (10..15 move down by one).
//
// `MG_MusLump` writes MUS events exactly as given, for tests that need
// damaged or unusual lumps.
//
// GENMIDI (`MG_WriteGenmidi`): "#OPL_II#", 175 instrument records of 36
// bytes (128 melodic by program, 47 percussion for keys 35..81), then 175
// names of 32 bytes. `MG_SampleInstruments` is our own set: families of
// two-operator patches by program group, double-voice pads and strings, and
// fixed-note drums.
//
// Typical use:
//
//   mg_song_t song = MG_ComposeSong(3, 70);       // style 3 at division 70
//   std::vector<uint8_t> mid = MG_WriteMidi(song, 1, true);
//   std::vector<uint8_t> mus = MG_WriteMus(song);
//   std::vector<uint8_t> genmidi = MG_WriteGenmidi(MG_SampleInstruments());
#ifndef MUSICGEN_H
#define MUSICGEN_H

#include <cstdint>
#include <string>
#include <vector>

#include "wadwriter.h"

enum mg_kind_e {
  MG_NOTE_ON,     // channel, a = key, b = velocity
  MG_NOTE_OFF,    // channel, a = key
  MG_PROGRAM,     // channel, a = program
  MG_CONTROLLER,  // channel, a = controller, b = value
  MG_BEND,        // channel, value = 0..16383 (8192 centre)
  MG_TEMPO,       // value = microseconds a quarter note (MIDI only)
  MG_TEXT,        // bytes (a text meta event, type 1; MIDI only)
  MG_SYSEX,       // bytes after the F0 (MIDI only)
};

struct mg_event_t {
  uint32_t tick;  // absolute
  mg_kind_e kind;
  uint8_t channel;
  uint8_t a, b;
  uint32_t value;
  std::vector<uint8_t> bytes;
};

struct mg_track_t {
  std::vector<mg_event_t> events;  // in time order (stable for equal ticks)
  uint32_t end_tick;               // the end of track; at least the last event's
};

struct mg_song_t {
  uint16_t division;  // ticks a quarter note
  std::vector<mg_track_t> tracks;
};

// Appends an event, keeping the track in time order.
void MG_Add(mg_track_t *track, const mg_event_t &event);
void MG_Note(mg_track_t *track, uint32_t tick, uint32_t length, uint8_t channel, uint8_t key,
             uint8_t velocity);

// Format 0 merges every track into one chunk (earlier tracks first at equal
// ticks); format 1 writes a chunk per track.
std::vector<uint8_t> MG_WriteMidi(const mg_song_t &song, int format, bool running_status);
std::vector<uint8_t> MG_WriteMus(const mg_song_t &song);

// One raw MUS event: the descriptor's type (0..7) and channel, its data
// bytes, and the delay after it (-1: no delay, bit 7 of the descriptor
// clear).
struct mg_mus_event_t {
  uint8_t type;
  uint8_t channel;
  std::vector<uint8_t> data;
  int64_t delay;
};
// The header ("MUS" 0x1A, score length, score start, channel counts, the
// instrument list) and the events as given; `scorestart` < 0 puts the score
// right after the instrument list.
std::vector<uint8_t> MG_MusLump(const std::vector<mg_mus_event_t> &events,
                                const std::vector<uint16_t> &instruments = {}, long scorestart = -1);

// A song of the given style (0..6): a chord progression with melody, bass,
// pad and drums, program changes, volume, pan and pitch bends, about half a
// minute long. `division` is its ticks a quarter note; a tempo event is
// added unless the division is 70 (the MUS rate).
mg_song_t MG_ComposeSong(int style, uint16_t division);

struct mg_genmidi_op_t {
  uint8_t tremolo, attack, sustain, waveform, scale, level;
};
struct mg_genmidi_voice_t {
  mg_genmidi_op_t modulator;
  uint8_t feedback;
  mg_genmidi_op_t carrier;
  int16_t base_note_offset;
};
struct mg_instrument_t {
  uint16_t flags;  // 0x0001 fixed note, 0x0004 double voice
  uint8_t fine_tuning, fixed_note;
  mg_genmidi_voice_t voices[2];
  std::string name;
};

enum { MG_GENMIDI_INSTRUMENTS = 175 };

std::vector<mg_instrument_t> MG_SampleInstruments(void);
std::vector<uint8_t> MG_WriteGenmidi(const std::vector<mg_instrument_t> &instruments);

// The sample data's music: "GENMIDI" and a "D_" lump for every track the
// engine may ask for (`names`, without the prefix). The tracks in
// `MG_SampleTracks` are composed, some as MUS and some as MIDI of each
// format; every other name shares the bytes of one of them.
struct mg_sample_track_t {
  const char *name;
  int style;
  int format;  // -1 MUS, else the MIDI format
};
extern const mg_sample_track_t mg_sample_tracks[];
extern const int mg_num_sample_tracks;
std::vector<uint8_t> MG_SampleTrackBytes(const mg_sample_track_t &track);
void MG_AddMusicLumps(ww_wad_t *wad, const std::vector<std::string> &names);

#endif
