// MIDI file reader: a Standard MIDI File (format 0 or 1) read from memory into
// tracks of decoded events, with three views of it for the MIDI players:
// per-track iterators, one list of all events merged in play order, and a
// rebuilt one-track file at 20000 ticks a second. Also the conversion of MIDI
// ticks into output samples.
//
// Memory comes from the zone (static tag); warnings go to the log.
#ifndef MIDIFILE_H
#define MIDIFILE_H

#include <cstddef>
#include <cstdint>

typedef struct {
  const uint8_t *data;
  size_t len;
  size_t pos;
} midimem_t;

typedef struct {
  uint8_t chunk_id[4];
  uint32_t chunk_size;  // big-endian as read
} chunk_header_t;

typedef struct {
  chunk_header_t chunk_header;
  uint16_t format_type;    // as read (big-endian)
  uint16_t num_tracks;     // as read (big-endian)
  uint16_t time_division;  // host order
} midi_header_t;

typedef enum {
  MIDI_EVENT_NOTE_OFF = 0x80,
  MIDI_EVENT_NOTE_ON = 0x90,
  MIDI_EVENT_AFTERTOUCH = 0xa0,
  MIDI_EVENT_CONTROLLER = 0xb0,
  MIDI_EVENT_PROGRAM_CHANGE = 0xc0,
  MIDI_EVENT_CHAN_AFTERTOUCH = 0xd0,
  MIDI_EVENT_PITCH_BEND = 0xe0,
  MIDI_EVENT_SYSEX = 0xf0,
  MIDI_EVENT_SYSEX_SPLIT = 0xf7,
  MIDI_EVENT_META = 0xff,
} midi_event_type_t;

enum {
  MIDI_META_TEXT = 0x01,
  MIDI_META_END_OF_TRACK = 0x2f,
  MIDI_META_SET_TEMPO = 0x51,
};

typedef struct {
  unsigned channel;  // 0..15
  unsigned param1;   // 0..127
  unsigned param2;   // 0..127
} midi_channel_event_data_t;

typedef struct {
  unsigned type;
  unsigned length;
  uint8_t *data;  // owned by the event; a zero length still has 4 bytes
} midi_meta_event_data_t;

typedef struct {
  unsigned length;
  uint8_t *data;
} midi_sysex_event_data_t;

typedef struct {
  // Ticks since the previous event of the same track (or of the flat list).
  unsigned delta_time;
  midi_event_type_t event_type;
  union {
    midi_channel_event_data_t channel;
    midi_meta_event_data_t meta;
    midi_sysex_event_data_t sysex;
  } data;
} midi_event_t;

typedef struct {
  unsigned data_len;  // from the chunk header; not used to bound reading
  midi_event_t *events;
  unsigned num_events;
  unsigned num_event_mem;  // capacity; grows by 100 events at a time
} midi_track_t;

typedef struct midi_file_s {
  midi_header_t header;
  midi_track_t *tracks;
  unsigned num_tracks;
  uint8_t *buffer;
  size_t buffer_size;
} midi_file_t;

typedef struct midi_track_iter_s {
  midi_track_t *track;
  unsigned position;
} midi_track_iter_t;

// Null, with a warning, when the data is not a MIDI file this reader takes.
midi_file_t *MIDI_LoadFile(midimem_t *mf);
void MIDI_FreeFile(midi_file_t *file);
unsigned MIDI_NumTracks(const midi_file_t *file);
unsigned MIDI_GetFileTimeDivision(const midi_file_t *file);

// `track` must be below the file's track count.
midi_track_iter_t *MIDI_IterateTrack(const midi_file_t *file, unsigned track);
void MIDI_FreeIterator(midi_track_iter_t *iter);
void MIDI_RestartIterator(midi_track_iter_t *iter);
// The next event's delta time; 0 at the track's end.
unsigned MIDI_GetDeltaTime(const midi_track_iter_t *iter);
// 1 and the next event, or 0 at the track's end.
int MIDI_GetNextEvent(midi_track_iter_t *iter, midi_event_t **event);

// Every event of every track in play order, as pointers to the file's own
// events, whose delta times it rewrites (relative to the previous event of
// the list) and whose inner end-of-track events it turns into text events:
// a loaded file is flat-listed at most once. The last element is the one
// end-of-track event; the list has no terminator. Null (with a warning) for
// a song shorter than 100 ticks.
midi_event_t **MIDI_GenerateFlatList(midi_file_t *file);
// Frees the array only.
void MIDI_DestroyFlatList(midi_event_t **list);

// Output samples per MIDI tick at `sndrate` samples a second, for the tempo
// event `ev` (null: the default tempo of 500000 microseconds a beat).
double MIDI_spmc(const midi_file_t *file, const midi_event_t *ev, unsigned sndrate);

// A new one-track file at 20000 ticks a second (division 10000 at the default
// tempo), without SysEx and meta events other than the end of the track.
midi_file_t *MIDI_LoadFileSpecial(midimem_t *mf);

#endif
