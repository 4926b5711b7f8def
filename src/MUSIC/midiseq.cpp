// Pieces shared by the MIDI players that walk the merged event list.

#include "midiseq.h"

#include <cstring>

#include "i_music.h"
#include "lprintf.h"

bool MS_LoadSong(ms_song_t *song, const void *data, unsigned len, const char *who)
{
  // Reads both pointers of `song`, so a new ms_song_t must be zeroed before its first load.
  MS_FreeSong(song);
  midimem_t mf = {(const uint8_t *)data, len, 0};
  song->file = MIDI_LoadFile(&mf);
  if (!song->file) {
    lprintf(LO_WARN, "%s: Failed to load MIDI.\n", who);
    return false;
  }
  song->events = MIDI_GenerateFlatList(song->file);
  if (!song->events) {
    MIDI_FreeFile(song->file);
    song->file = nullptr;
    return false;
  }
  return true;
}

void MS_FreeSong(ms_song_t *song)
{
  if (song->events)
    MIDI_DestroyFlatList(song->events);
  if (song->file)
    MIDI_FreeFile(song->file);
  // Cleared pointers let a second call do nothing.
  song->events = nullptr;
  song->file = nullptr;
}

ms_sysex_e MS_SysexAdd(ms_sysex_t *s, int lead, const uint8_t *bytes, unsigned len)
{
  unsigned extra = lead >= 0 && lead <= 255 ? 1 : 0;
  // Testing `len` alone first keeps the unsigned sum from wrapping. With 1023 bytes held, a lead
  // plus one byte makes 1025 and drops all; 1024 still fits.
  if (len > MS_SYSEX_MAX || s->len + extra + len > MS_SYSEX_MAX) {
    s->len = 0;
    return MS_SYSEX_DROPPED;
  }
  if (extra)
    s->data[s->len++] = (uint8_t)lead;
  if (len)
    memcpy(s->data + s->len, bytes, len);
  s->len += len;
  // An empty buffer has no last byte to test and counts as partial.
  return s->len && s->data[s->len - 1] == 0xf7 ? MS_SYSEX_COMPLETE : MS_SYSEX_PARTIAL;
}

double MS_TempoSpmc(const midi_file_t *file, const midi_event_t *ev, unsigned rate, double spmc)
{
  // The top bit marks SMPTE timing, where tick length does not depend on tempo.
  if (MIDI_GetFileTimeDivision(file) & 0x8000)
    return spmc;
  if (ev->data.meta.length != 3) {
    I_MusicLog(LO_WARN, "MIDI_spmc: wrong length tempo meta message in midi file\n");
    return MIDI_spmc(file, nullptr, rate);
  }
  return MIDI_spmc(file, ev, rate);
}

bool MS_IsEndOfTrack(const midi_event_t *ev)
{
  // `data` is a union: `meta` holds meaning only once the event type matches.
  return ev->event_type == MIDI_EVENT_META && ev->data.meta.type == MIDI_META_END_OF_TRACK;
}
