// MIDI file reader.
//
// Sections:
//   1. Reading bytes, chunks and events
//   2. Files and iterators
//   3. The merged list
//   4. Samples per tick and the one-track rebuild
//
// The warnings keep their wording, spelling slips included: logs of music
// problems are compared against it.

#include "midifile.h"

#include <cstring>

#include "lprintf.h"
#include "z_zone.h"

// Turns a Standard MIDI File held in memory into event arrays, one for each track, and from those
// builds two other forms: a single time-ordered list and a one-track file at a fixed tempo.
// Reading goes forward through one shared cursor, and the first failed read abandons the whole
// file. The merged list points into the file's own events and rewrites their delays and some of
// their types, so it is made after loading and must be dropped before the file. Players turn ticks
// into output samples with the samples-per-tick function, and the one-track rebuild uses the same
// function to rescale delays.
static const char HEADER_CHUNK_ID[] = "MThd";
static const char TRACK_CHUNK_ID[] = "MTrk";

// ---------------------------------------------------------------------------
// 1. Reading bytes, chunks and events
// ---------------------------------------------------------------------------

static bool ReadByte(uint8_t *result, midimem_t *mf)
{
  // A failed read leaves the position at the end, so further reads through the same cursor fail as
  // well.
  if (mf->pos >= mf->len) {
    lprintf(LO_WARN, "ReadByte: Unexpected end of file\n");
    return false;
  }
  *result = mf->data[mf->pos++];
  return true;
}

static bool ReadMultipleBytes(void *dest, size_t len, midimem_t *mf)
{
  uint8_t *cdest = (uint8_t *)dest;
  for (size_t i = 0; i < len; i++) {
    if (!ReadByte(cdest + i, mf)) {
      lprintf(LO_WARN, "ReadMultipleBytes: Unexpected end of file\n");
      return false;
    }
  }
  return true;
}

// Seven bits come from each byte, highest group first, and a clear top bit marks the last byte:
// 0x81 0x48 gives 1 * 128 + 72 = 200. Four bytes give at most 0x0FFFFFFF, a bound that
// MIDI_GenerateFlatList relies on.
static bool ReadVariableLength(unsigned *result, midimem_t *mf)
{
  uint8_t b;
  *result = 0;
  for (int i = 0; i < 4; ++i) {
    if (!ReadByte(&b, mf)) {
      lprintf(LO_WARN, "ReadVariableLength: Error while reading variable-length value\n");
      return false;
    }
    *result <<= 7;
    *result |= b & 0x7f;
    if ((b & 0x80) == 0)
      return true;
  }
  lprintf(LO_WARN, "ReadVariableLength: Variable-length value too long: maximum of four bytes\n");
  return false;
}

// A length beyond the remaining bytes is refused before anything is
// allocated for it, with the messages a byte-by-byte read would have given.
static uint8_t *ReadByteSequence(unsigned num_bytes, midimem_t *mf)
{
  // Both are unsigned, so this needs pos to be no greater than len, which ReadByte and the check
  // below maintain.
  size_t left = mf->len - mf->pos;
  if (num_bytes > left) {
    mf->pos = mf->len;
    lprintf(LO_WARN, "ReadByte: Unexpected end of file\n");
    lprintf(LO_WARN, "ReadByteSequence: Error while reading byte %u\n", (unsigned)left);
    return nullptr;
  }
  // Events can be of length 0: the buffer always has room.
  uint8_t *result = (uint8_t *)Z_Malloc((size_t)num_bytes + 4, PU_STATIC, nullptr);
  if (!result) {
    lprintf(LO_WARN, "ReadByteSequence: Failed to allocate buffer %u bytes\n", num_bytes);
    return nullptr;
  }
  memcpy(result, mf->data + mf->pos, num_bytes);
  mf->pos += num_bytes;
  return result;
}

// Data bytes are 7 bits: a stray high bit never reaches the players' tables.
static bool ReadChannelEvent(midi_event_t *event, uint8_t event_type, bool two_param, midimem_t *mf)
{
  uint8_t b;
  // The status byte holds the kind in its high half and the channel in its low half: 0x93 is a
  // note-on for channel 3.
  event->event_type = (midi_event_type_t)(event_type & 0xf0);
  event->data.channel.channel = event_type & 0x0f;
  event->data.channel.param2 = 0;
  if (!ReadByte(&b, mf)) {
    lprintf(LO_WARN, "ReadChannelEvent: Error while reading channel event parameters\n");
    return false;
  }
  event->data.channel.param1 = b & 0x7f;
  if (two_param) {
    if (!ReadByte(&b, mf)) {
      lprintf(LO_WARN, "ReadChannelEvent: Error while reading channel event parameters\n");
      return false;
    }
    event->data.channel.param2 = b & 0x7f;
  }
  return true;
}

static bool ReadSysExEvent(midi_event_t *event, int event_type, midimem_t *mf)
{
  event->event_type = (midi_event_type_t)event_type;
  // Cleared before anything can fail, because ReadTrack passes a half-read event to FreeEvent,
  // which hands this pointer to Z_Free.
  event->data.sysex.data = nullptr;
  if (!ReadVariableLength(&event->data.sysex.length, mf)) {
    lprintf(LO_WARN, "ReadSysExEvent: Failed to read length of SysEx block\n");
    return false;
  }
  event->data.sysex.data = ReadByteSequence(event->data.sysex.length, mf);
  if (!event->data.sysex.data) {
    lprintf(LO_WARN, "ReadSysExEvent: Failed while reading SysEx event\n");
    return false;
  }
  return true;
}

static bool ReadMetaEvent(midi_event_t *event, midimem_t *mf)
{
  uint8_t b;
  event->event_type = MIDI_EVENT_META;
  event->data.meta.data = nullptr;
  if (!ReadByte(&b, mf)) {
    lprintf(LO_WARN, "ReadMetaEvent: Failed to read meta event type\n");
    return false;
  }
  event->data.meta.type = b;
  if (!ReadVariableLength(&event->data.meta.length, mf)) {
    lprintf(LO_WARN, "ReadMetaEvent: Failed to read length of MetaEvent block\n");
    return false;
  }
  event->data.meta.data = ReadByteSequence(event->data.meta.length, mf);
  if (!event->data.meta.data) {
    lprintf(LO_WARN, "ReadMetaEvent: Failed while reading MetaEvent\n");
    return false;
  }
  return true;
}

static bool ReadEvent(midi_event_t *event, unsigned *last_event_type, midimem_t *mf)
{
  uint8_t event_type;
  if (!ReadVariableLength(&event->delta_time, mf)) {
    lprintf(LO_WARN, "ReadEvent: Failed to read event timestamp\n");
    return false;
  }
  if (!ReadByte(&event_type, mf)) {
    lprintf(LO_WARN, "ReadEvent: Failed to read event type\n");
    return false;
  }
  // A byte without its top bit is the first data byte of an event in the
  // running status: it is read again as such.
  if ((event_type & 0x80) == 0) {
    // Example: after 0x90 0x3C 0x40, a delay followed by 0x3E 0x40 is another note-on. 0x3E has no
    // top bit, so the type becomes 0x90 again and the step back lets ReadChannelEvent take 0x3E as
    // its first parameter.
    event_type = (uint8_t)*last_event_type;
    mf->pos--;
  } else {
    *last_event_type = event_type;
  }
  // Channel events are matched without their channel number; the kinds in the second switch need
  // the whole byte, since they share the high half 0xF0.
  switch (event_type & 0xf0) {
  case MIDI_EVENT_NOTE_OFF:
  case MIDI_EVENT_NOTE_ON:
  case MIDI_EVENT_AFTERTOUCH:
  case MIDI_EVENT_CONTROLLER:
  case MIDI_EVENT_PITCH_BEND:
    return ReadChannelEvent(event, event_type, true, mf);
  case MIDI_EVENT_PROGRAM_CHANGE:
  case MIDI_EVENT_CHAN_AFTERTOUCH:
    return ReadChannelEvent(event, event_type, false, mf);
  default:
    break;
  }
  switch (event_type) {
  case MIDI_EVENT_SYSEX:
  case MIDI_EVENT_SYSEX_SPLIT:
    return ReadSysExEvent(event, event_type, mf);
  case MIDI_EVENT_META:
    return ReadMetaEvent(event, mf);
  default:
    break;
  }
  lprintf(LO_WARN, "ReadEvent: Unknown MIDI event type: 0x%x\n", event_type);
  return false;
}

static uint32_t ReadBE32(const uint8_t *p)
{
  // The casts come before the shifts because a first byte of 0x80 or more would not fit a signed
  // int when shifted by 24.
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static bool CheckChunkHeader(const uint8_t id[4], const char *expected_id)
{
  if (memcmp(id, expected_id, 4) == 0)
    return true;
  // The id comes straight from the file and has no terminating zero, so it is printed as four
  // characters and not as a string.
  lprintf(LO_WARN, "CheckChunkHeader: Expected '%s' chunk header, got '%c%c%c%c'\n", expected_id,
          id[0], id[1], id[2], id[3]);
  return false;
}

static bool ReadTrackHeader(midi_track_t *track, midimem_t *mf)
{
  uint8_t raw[8];
  if (!ReadMultipleBytes(raw, sizeof(raw), mf))
    return false;
  if (!CheckChunkHeader(raw, TRACK_CHUNK_ID))
    return false;
  track->data_len = ReadBE32(raw + 4);
  return true;
}

// Frees only the payload, since the event itself sits in its track's array. A new event kind that
// owns a buffer needs a case here.
static void FreeEvent(midi_event_t *event)
{
  switch (event->event_type) {
  case MIDI_EVENT_SYSEX:
  case MIDI_EVENT_SYSEX_SPLIT:
    Z_Free(event->data.sysex.data);
    break;
  case MIDI_EVENT_META:
    Z_Free(event->data.meta.data);
    break;
  default:
    break;
  }
}

// Appends room for one event.
static midi_event_t *NewTrackEvent(midi_track_t *track)
{
  // The count is left for the caller to raise once the event is complete. Growing may move the
  // array, so pointers to earlier events of this track do not survive this call.
  if (track->num_events == track->num_event_mem) {
    track->num_event_mem += 100;
    track->events = (midi_event_t *)Z_Realloc(track->events, sizeof(midi_event_t) * track->num_event_mem,
                                              PU_STATIC, nullptr);
  }
  midi_event_t *event = &track->events[track->num_events];
  // With the type zeroed, an event that fails before its type is known matches no case in
  // FreeEvent that frees a buffer.
  memset(event, 0, sizeof(*event));
  return event;
}

// Reads events up to and including the first end-of-track, whatever the
// chunk's stored length says.
static bool ReadTrack(midi_track_t *track, midimem_t *mf)
{
  track->num_events = 0;
  track->events = nullptr;
  track->num_event_mem = 0;
  if (!ReadTrackHeader(track, mf))
    return false;
  // Running status starts afresh in each track. Zero is no valid status, so a track whose first
  // event lacks a status byte is refused by ReadEvent as unknown.
  unsigned last_event_type = 0;
  for (;;) {
    midi_event_t *event = NewTrackEvent(track);
    if (!ReadEvent(event, &last_event_type, mf)) {
      // This event has not been counted, so MIDI_FreeFile will not reach it; its payload has to go
      // here. The events before it are counted and are freed with the file.
      FreeEvent(event);
      return false;
    }
    ++track->num_events;
    if (event->event_type == MIDI_EVENT_META && event->data.meta.type == MIDI_META_END_OF_TRACK)
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// 2. Files and iterators
// ---------------------------------------------------------------------------

static bool ReadFileHeader(midi_file_t *file, midimem_t *mf)
{
  uint8_t raw[14];
  if (!ReadMultipleBytes(raw, sizeof(raw), mf))
    return false;
  midi_header_t *h = &file->header;
  // These four header fields keep the file's big-endian bytes unconverted. Code here uses the
  // decoded file->num_tracks instead; of the header's numbers only time_division is converted.
  memcpy(h->chunk_header.chunk_id, raw, 4);
  memcpy(&h->chunk_header.chunk_size, raw + 4, 4);
  memcpy(&h->format_type, raw + 8, 2);
  memcpy(&h->num_tracks, raw + 10, 2);
  uint32_t chunk_size = ReadBE32(raw + 4);
  if (!CheckChunkHeader(raw, HEADER_CHUNK_ID) || chunk_size != 6) {
    lprintf(LO_WARN, "ReadFileHeader: Invalid MIDI chunk header! chunk_size=%ld\n", (long)chunk_size);
    return false;
  }
  unsigned format_type = (unsigned)raw[8] << 8 | raw[9];
  file->num_tracks = (unsigned)raw[10] << 8 | raw[11];
  h->time_division = (uint16_t)(raw[12] << 8 | raw[13]);
  if ((format_type != 0 && format_type != 1) || file->num_tracks < 1) {
    lprintf(LO_WARN, "ReadFileHeader: Only type 0/1 MIDI files supported!\n");
    return false;
  }
  // No tick can have a length then: every sample count would divide by 0.
  unsigned division = h->time_division;
  // With the top bit set, the low byte is the ticks per SMPTE frame and is a divisor too, so
  // 0xE700 is refused just like 0.
  if (division == 0 || ((division & 0x8000) && (division & 0xff) == 0)) {
    lprintf(LO_WARN, "ReadFileHeader: Invalid time division 0x%04x!\n", division);
    return false;
  }
  return true;
}

// Also takes a partly loaded file: tracks not yet reached are zeroed by the allocation in
// MIDI_LoadFile and so hold no events to walk.
void MIDI_FreeFile(midi_file_t *file)
{
  if (!file)
    return;
  if (file->tracks) {
    for (unsigned i = 0; i < file->num_tracks; ++i) {
      for (unsigned j = 0; j < file->tracks[i].num_events; ++j)
        FreeEvent(&file->tracks[i].events[j]);
      Z_Free(file->tracks[i].events);
    }
    Z_Free(file->tracks);
  }
  Z_Free(file->buffer);
  Z_Free(file);
}

midi_file_t *MIDI_LoadFile(midimem_t *mf)
{
  midi_file_t *file = (midi_file_t *)Z_Calloc(1, sizeof(midi_file_t), PU_STATIC, nullptr);
  if (!ReadFileHeader(file, mf)) {
    file->num_tracks = 0;
    MIDI_FreeFile(file);
    return nullptr;
  }
  file->tracks = (midi_track_t *)Z_Calloc(file->num_tracks, sizeof(midi_track_t), PU_STATIC, nullptr);
  for (unsigned i = 0; i < file->num_tracks; ++i) {
    if (!ReadTrack(&file->tracks[i], mf)) {
      MIDI_FreeFile(file);
      return nullptr;
    }
  }
  return file;
}

unsigned MIDI_NumTracks(const midi_file_t *file)
{
  return file->num_tracks;
}

unsigned MIDI_GetFileTimeDivision(const midi_file_t *file)
{
  return file->header.time_division;
}

// The iterator borrows the track, so the file must outlive it. The track number is not checked: it
// must be below MIDI_NumTracks.
midi_track_iter_t *MIDI_IterateTrack(const midi_file_t *file, unsigned track)
{
  midi_track_iter_t *iter = (midi_track_iter_t *)Z_Malloc(sizeof(*iter), PU_STATIC, nullptr);
  iter->track = &file->tracks[track];
  iter->position = 0;
  return iter;
}

void MIDI_FreeIterator(midi_track_iter_t *iter)
{
  Z_Free(iter);
}

void MIDI_RestartIterator(midi_track_iter_t *iter)
{
  iter->position = 0;
}

// Looks at the next event's delay without moving on. The 0 at the end of the track looks like an
// event with no delay; only MIDI_GetNextEvent tells the two apart.
unsigned MIDI_GetDeltaTime(const midi_track_iter_t *iter)
{
  if (iter->position < iter->track->num_events)
    return iter->track->events[iter->position].delta_time;
  return 0;
}

int MIDI_GetNextEvent(midi_track_iter_t *iter, midi_event_t **event)
{
  if (iter->position < iter->track->num_events) {
    *event = &iter->track->events[iter->position];
    ++iter->position;
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// 3. The merged list
// ---------------------------------------------------------------------------

static void FreeFlatWork(int *trackpos, unsigned *tracktime, midi_event_t **list)
{
  Z_Free(trackpos);
  Z_Free(tracktime);
  Z_Free(list);
}

// Merges by repeatedly taking the event due soonest and storing its wait since the previous one.
// With delays 10, 20 in track 0 and 15 in track 1, the list gets 10 (track 0), 15 - 10 = 5 (track
// 1), then 20 - 5 = 15 (track 0). The events themselves are changed, even when null is returned,
// so a file can be merged only once.
midi_event_t **MIDI_GenerateFlatList(midi_file_t *file)
{
  size_t totalevents = 0;
  for (unsigned i = 0; i < file->num_tracks; i++)
    totalevents += file->tracks[i].num_events;
  if (totalevents == 0)
    return nullptr;

  // trackpos is the index of each track's next event, or -1 once the track has ended; tracktime is
  // the ticks passed since that track's last event.
  int *trackpos = (int *)Z_Calloc(file->num_tracks, sizeof(int), PU_STATIC, nullptr);
  unsigned *tracktime = (unsigned *)Z_Calloc(file->num_tracks, sizeof(unsigned), PU_STATIC, nullptr);
  unsigned trackactive = file->num_tracks;
  midi_event_t **ret = (midi_event_t **)Z_Malloc(totalevents * sizeof(midi_event_t *), PU_STATIC, nullptr);
  midi_event_t **epos = ret;
  // 64 bits: the length only has to be told apart from under 100 ticks.
  uint64_t totaldelta = 0;

  while (trackactive) {
    // The track whose next event is due soonest; the lowest index on a tie.
    unsigned delta = 0x10000000;
    // Delays read from a file are at most 0x0FFFFFFF, below the starting delta, so an active track
    // is found for them.
    int nextrk = -1;
    for (unsigned i = 0; i < file->num_tracks; i++) {
      // The unsigned difference does not wrap: time moves on by the smallest remaining wait, so
      // tracktime cannot pass a pending event's delay.
      if (trackpos[i] != -1 && file->tracks[i].events[trackpos[i]].delta_time - tracktime[i] < delta) {
        delta = file->tracks[i].events[trackpos[i]].delta_time - tracktime[i];
        nextrk = (int)i;
      }
    }
    if (nextrk == -1)
      break;

    *epos = file->tracks[nextrk].events + trackpos[nextrk];
    for (unsigned i = 0; i < file->num_tracks; i++) {
      if ((int)i == nextrk) {
        tracktime[i] = 0;
        trackpos[i]++;
      } else {
        tracktime[i] += delta;
      }
    }
    // The file's own event takes its place in the list's timing.
    epos[0]->delta_time = delta;
    totaldelta += delta;

    if (epos[0]->event_type == MIDI_EVENT_META && epos[0]->data.meta.type == MIDI_META_END_OF_TRACK) {
      // Only the list's last event may end the song.
      trackactive--;
      trackpos[nextrk] = -1;
      epos[0]->data.meta.type = MIDI_META_TEXT;
    } else if ((unsigned)trackpos[nextrk] == file->tracks[nextrk].num_events) {
      lprintf(LO_WARN, "MIDI_GenerateFlatList: Unexpected end of track\n");
      FreeFlatWork(trackpos, tracktime, ret);
      return nullptr;
    }
    epos++;
  }

  if (trackactive) {
    lprintf(LO_WARN, "MIDI_GenerateFlatList: Unexpected end of midi file\n");
    FreeFlatWork(trackpos, tracktime, ret);
    return nullptr;
  }
  // The loop ends normally only after the last active track's end event, which was just turned
  // into text. That makes this entry a meta event and lets it become the end marker again.
  epos[-1]->data.meta.type = MIDI_META_END_OF_TRACK;
  // The null keeps the list itself, which now goes to the caller.
  FreeFlatWork(trackpos, tracktime, nullptr);

  if (totaldelta < 100) {
    lprintf(LO_WARN, "MIDI_GeneratFlatList: very short file %i\n", (int)totaldelta);
    Z_Free(ret);
    return nullptr;
  }
  return ret;
}

void MIDI_DestroyFlatList(midi_event_t **list)
{
  Z_Free(list);
}

// ---------------------------------------------------------------------------
// 4. Samples per tick and the one-track rebuild
// ---------------------------------------------------------------------------

// mpq: ticks per quarter note; tempo: microseconds per quarter note.
static double compute_spmc_normal(unsigned mpq, unsigned tempo, unsigned sndrate)
{
  // At the default 500000 microseconds, 96 ticks per quarter and 44100 Hz, a tick lasts 0.5 *
  // 44100 / 96 = 229.6875 samples.
  return (double)tempo / 1000000 * sndrate / mpq;
}

// Tempo events do not count here.
static double compute_spmc_smpte(int smpte_fps, unsigned mpf, unsigned sndrate)
{
  double fps;
  switch (smpte_fps) {
  case 24:
  case 25:
  case 30:
    fps = smpte_fps;
    break;
  case 29:
    // 29 stands for the NTSC rate of about 29.97 frames a second.
    fps = 30.0 / 1.001;
    break;
  default:
    lprintf(LO_WARN, "MIDI_spmc: Unexpected SMPTE timestamp %i\n", smpte_fps);
    fps = 30.0;
    break;
  }
  return (double)sndrate / fps / mpf;
}

double MIDI_spmc(const midi_file_t *file, const midi_event_t *ev, unsigned sndrate)
{
  unsigned headerval = MIDI_GetFileTimeDivision(file);
  if (headerval & 0x8000) {
    // The high byte is the negated frame rate. 0xE728 gives -(-25) = 25 frames of 0x28 = 40 ticks,
    // so at 44100 Hz a tick is 44.1 samples.
    int smpte_fps = -(int)(int8_t)(uint8_t)(headerval >> 8);
    unsigned mpf = headerval & 0xff;
    return compute_spmc_smpte(smpte_fps, mpf, sndrate);
  }
  // The tempo in force when no event is given, 120 quarter notes a minute. A tempo event of the
  // wrong length also falls back to this, not to the tempo before it. The meta type is not
  // checked, so callers must pass a tempo event.
  unsigned tempo = 500000;
  if (ev) {
    if (ev->event_type == MIDI_EVENT_META) {
      if (ev->data.meta.length == 3)
        tempo = (unsigned)ev->data.meta.data[0] << 16 | (unsigned)ev->data.meta.data[1] << 8 |
                (unsigned)ev->data.meta.data[2];
      else
        lprintf(LO_WARN, "MIDI_spmc: wrong length tempo meta message in midi file\n");
    } else {
      lprintf(LO_WARN, "MIDI_spmc: passed non-meta event\n");
    }
  }
  return compute_spmc_normal(headerval, tempo, sndrate);
}

// Ticks of the rebuilt file for `delta` ticks of the old one, saturating
// rather than overflowing for absurd tempos and delays.
static unsigned ScaledDelay(double factor, unsigned delta)
{
  // The range is tested before the cast because converting an out-of-range double to unsigned is
  // undefined. The negated comparison also catches a NaN, which becomes 0. Fractions of a tick are
  // dropped.
  double d = factor * delta;
  if (!(d < 4294967295.0))
    return d >= 4294967295.0 ? 0xffffffffu : 0;
  return (unsigned)d;
}

static unsigned AddDelays(unsigned a, unsigned b)
{
  // Compares against the room left above a, since a + b itself could wrap before being tested.
  return b > 0xffffffffu - a ? 0xffffffffu : a + b;
}

static void NewMetaEvent(midi_event_t *ev, unsigned delay, unsigned type)
{
  ev->delta_time = delay;
  ev->event_type = MIDI_EVENT_META;
  ev->data.meta.type = type;
  ev->data.meta.length = 0;
  // Allocated although the length is 0, so that the event owns a buffer for FreeEvent like one
  // read from a file.
  ev->data.meta.data = (uint8_t *)Z_Malloc(4, PU_STATIC, nullptr);
}

// Rebuilds the song as one track without tempo events, moving every tempo change into the delays.
// The caller owns the result, to be freed with MIDI_FreeFile.
midi_file_t *MIDI_LoadFileSpecial(midimem_t *mf)
{
  midi_file_t *base = MIDI_LoadFile(mf);
  if (!base)
    return nullptr;
  midi_event_t **flatlist = MIDI_GenerateFlatList(base);
  if (!flatlist) {
    MIDI_FreeFile(base);
    return nullptr;
  }

  midi_file_t *ret = (midi_file_t *)Z_Calloc(1, sizeof(midi_file_t), PU_STATIC, nullptr);
  ret->header.format_type = 0;
  ret->header.num_tracks = 1;
  // 10000 ticks per quarter at the default tempo make 20000 ticks a second, which is why 20000 is
  // passed below as the sample rate: samples per old tick are then new ticks per old tick. From a
  // division of 100, the factor is 100 at the default tempo and 50 at 250000 microseconds.
  // Changing either number means changing the other.
  ret->header.time_division = 10000;
  ret->num_tracks = 1;
  ret->tracks = (midi_track_t *)Z_Calloc(1, sizeof(midi_track_t), PU_STATIC, nullptr);
  midi_track_t *track = ret->tracks;

  double opi = MIDI_spmc(base, nullptr, 20000);
  // The delays of dropped events, for the next event that is kept.
  unsigned carried = 0;
  // No bound is needed: the merged list holds exactly one end-of-track event, in last place, and
  // that ends the loop.
  for (size_t epos = 0;; epos++) {
    midi_event_t *oldev = flatlist[epos];
    unsigned delay = AddDelays(carried, ScaledDelay(opi, oldev->delta_time));
    if (oldev->event_type == MIDI_EVENT_SYSEX || oldev->event_type == MIDI_EVENT_SYSEX_SPLIT) {
      carried = delay;  // no use to the players that read this file
      continue;
    }
    if (oldev->event_type == MIDI_EVENT_META) {
      if (oldev->data.meta.type == MIDI_META_SET_TEMPO) {
        // Kept as an empty event at the old tempo; the new one counts from it.
        NewMetaEvent(NewTrackEvent(track), delay, MIDI_META_TEXT);
        track->num_events++;
        carried = 0;
        opi = MIDI_spmc(base, oldev, 20000);
        continue;
      }
      if (oldev->data.meta.type == MIDI_META_END_OF_TRACK) {
        NewMetaEvent(NewTrackEvent(track), delay, MIDI_META_END_OF_TRACK);
        track->num_events++;
        break;
      }
      carried = delay;
      continue;
    }
    // Only channel events get this far, and they own no buffer, so the plain copy below leaves
    // nothing shared when the base file is freed.
    midi_event_t *nextev = NewTrackEvent(track);
    *nextev = *oldev;
    nextev->delta_time = delay;
    track->num_events++;
    carried = 0;
  }

  MIDI_DestroyFlatList(flatlist);
  MIDI_FreeFile(base);
  return ret;
}
