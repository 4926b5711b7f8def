// Pieces shared by the MIDI players that walk a song's merged event list at
// their own clock (FluidSynth in output samples, PortMidi in milliseconds):
// the song loaded with its merged event list, SysEx messages collected
// across split events, and tempo changes taken on the audio thread, where
// nothing may write the log directly.
#ifndef MIDISEQ_H
#define MIDISEQ_H

#include <cstdint>

#include "midifile.h"

enum { MS_SYSEX_MAX = 1024 };

typedef struct {
  midi_file_t *file;
  midi_event_t **events;  // the merged list; its last event ends the track
} ms_song_t;

// Loads a MIDI file from memory and merges its events; false when the
// reader refuses either step (a refused file logs "<who>: Failed to load
// MIDI."). A song already held is freed first.
bool MS_LoadSong(ms_song_t *song, const void *data, unsigned len, const char *who);
void MS_FreeSong(ms_song_t *song);

typedef struct {
  uint8_t data[MS_SYSEX_MAX];
  unsigned len;
} ms_sysex_t;

typedef enum {
  MS_SYSEX_PARTIAL,   // collected; the message goes on in a later event
  MS_SYSEX_COMPLETE,  // the collected bytes end with 0xF7
  MS_SYSEX_DROPPED,   // more than MS_SYSEX_MAX bytes in all: emptied
} ms_sysex_e;

// Appends `lead` (when it is 0..255) and the event's bytes. The caller
// empties the buffer (len = 0) once it has sent a complete message.
ms_sysex_e MS_SysexAdd(ms_sysex_t *s, int lead, const uint8_t *bytes, unsigned len);

// Samples (or milliseconds, at `rate` 1000) per tick after the tempo event
// `ev`, `spmc` being the value before it. A file timed in SMPTE frames
// keeps its rate; a tempo event of the wrong length gives the default tempo,
// with the reader's warning through the music log.
double MS_TempoSpmc(const midi_file_t *file, const midi_event_t *ev, unsigned rate, double spmc);

// True for the end-of-track event.
bool MS_IsEndOfTrack(const midi_event_t *ev);

#endif
