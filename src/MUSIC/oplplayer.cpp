// The OPL music player.
//
// Sections:
//   1. State and the instrument table
//   2. Voices: allocation, instruments, volume, frequency
//   3. Events
//   4. Tracks, timing and looping
//   5. The player's operations
//
// Callbacks run on the audio thread inside the render, the other operations
// on the main thread; the music mutex keeps them apart. Nothing here
// allocates on the audio thread.

#include "oplplayer.h"

#include <cstring>

#include "i_music.h"
#include "lprintf.h"
#include "midifile.h"
#include "opl.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. State and the instrument table
// ---------------------------------------------------------------------------

typedef struct {
  uint8_t tremolo;   // register 0x20
  uint8_t attack;    // 0x60
  uint8_t sustain;   // 0x80
  uint8_t waveform;  // 0xE0
  uint8_t scale;     // key-scale bits of 0x40
  uint8_t level;     // output level of 0x40
} genmidi_op_t;

typedef struct {
  genmidi_op_t modulator;
  uint8_t feedback;  // register 0xC0; bit 0: the operators add
  genmidi_op_t carrier;
  uint8_t unused;
  int16_t base_note_offset;
} genmidi_voice_t;

typedef struct {
  uint16_t flags;
  uint8_t fine_tuning;
  uint8_t fixed_note;
  genmidi_voice_t voices[2];
} genmidi_instr_t;

typedef struct {
  const genmidi_instr_t *instrument;
  int volume;  // 0..127
  int bend;    // -64..63
} opl_channel_data_t;

typedef struct {
  opl_channel_data_t channels[16];
  midi_track_iter_t *iter;
  unsigned ticks_per_beat;
  unsigned ms_per_beat;
} opl_track_data_t;

typedef struct opl_voice_s {
  int index;     // the chip channel
  int op1, op2;  // register offsets of modulator and carrier
  const genmidi_instr_t *current_instr;
  unsigned current_instr_voice;
  opl_channel_data_t *channel;  // null when free
  unsigned key;                 // as received
  unsigned note;                // the key, or the instrument's fixed note
  unsigned freq;                // last value written to 0xA0/0xB0; 0 none
  unsigned note_volume;
  unsigned reg_volume;          // last level written; 999 unknown
  struct opl_voice_s *next;
} opl_voice_t;

static const int voice_operators[2][OPL_NUM_VOICES] = {
  {0x00, 0x01, 0x02, 0x08, 0x09, 0x0a, 0x10, 0x11, 0x12},
  {0x03, 0x04, 0x05, 0x0b, 0x0c, 0x0d, 0x13, 0x14, 0x15},
};

enum {
  OPL_REGS_TREMOLO = 0x20,
  OPL_REGS_LEVEL = 0x40,
  OPL_REGS_ATTACK = 0x60,
  OPL_REGS_SUSTAIN = 0x80,
  OPL_REGS_WAVEFORM = 0xe0,
  OPL_REGS_FREQ_1 = 0xa0,
  OPL_REGS_FREQ_2 = 0xb0,
  OPL_REGS_FEEDBACK = 0xc0,
  MIDI_CONTROLLER_MAIN_VOLUME = 7,
};

static const char GENMIDI_HEADER[] = "#OPL_II#";

// Melodic instruments first, then percussion.
static genmidi_instr_t instruments[GENMIDI_NUM_INSTRS + GENMIDI_NUM_PERCUSSION];
static const genmidi_instr_t *const main_instrs = instruments;
static const genmidi_instr_t *const percussion_instrs = instruments + GENMIDI_NUM_INSTRS;

static int music_initialized;
static unsigned current_music_volume;
static opl_track_data_t *tracks;
static unsigned num_tracks;
static int running_tracks;
static int song_looping;
// Song time of the last start or restart: a loop that took no time at all
// would spin for ever on the audio thread.
static uint32_t pass_start_time;

static opl_voice_t voices[OPL_NUM_VOICES];
static opl_voice_t *voice_free_list;
static opl_voice_t *voice_alloced_list;

static bool IsMelodic(const genmidi_instr_t *instr)
{
  return instr && instr < percussion_instrs;
}

static void ReadOperator(const uint8_t *p, genmidi_op_t *op)
{
  op->tremolo = p[0];
  op->attack = p[1];
  op->sustain = p[2];
  op->waveform = p[3];
  op->scale = p[4];
  op->level = p[5];
}

// The lump's records are copied out once, so nothing here holds on to the
// lump cache; a missing, short or unsigned lump fails the player's init.
static bool LoadInstrumentTable(void)
{
  int lump = W_CheckNumForName("GENMIDI");
  if (lump < 0) {
    lprintf(LO_WARN, "I_OPL_InitMusic: no GENMIDI lump, the OPL player is off\n");
    return false;
  }
  int len = W_LumpLength(lump);
  if (len < GENMIDI_MIN_LENGTH) {
    lprintf(LO_WARN, "I_OPL_InitMusic: GENMIDI is %d bytes, less than %d; the OPL player is off\n", len,
            (int)GENMIDI_MIN_LENGTH);
    return false;
  }
  const uint8_t *data = (const uint8_t *)W_LockLumpNum(lump);
  if (!data || memcmp(data, GENMIDI_HEADER, 8) != 0) {
    if (data)
      W_UnlockLumpNum(lump);
    lprintf(LO_WARN, "I_OPL_InitMusic: GENMIDI has no \"%s\" signature; the OPL player is off\n",
            GENMIDI_HEADER);
    return false;
  }
  for (int i = 0; i < GENMIDI_NUM_INSTRS + GENMIDI_NUM_PERCUSSION; i++) {
    const uint8_t *p = data + 8 + i * GENMIDI_INSTR_SIZE;
    genmidi_instr_t *instr = &instruments[i];
    instr->flags = (uint16_t)(p[0] | p[1] << 8);
    instr->fine_tuning = p[2];
    instr->fixed_note = p[3];
    for (int v = 0; v < 2; v++) {
      const uint8_t *q = p + 4 + v * 16;
      genmidi_voice_t *voice = &instr->voices[v];
      ReadOperator(q, &voice->modulator);
      voice->feedback = q[6];
      ReadOperator(q + 7, &voice->carrier);
      voice->unused = q[13];
      voice->base_note_offset = (int16_t)(uint16_t)(q[14] | q[15] << 8);
    }
  }
  W_UnlockLumpNum(lump);
  return true;
}

// ---------------------------------------------------------------------------
// 2. Voices
// ---------------------------------------------------------------------------

static opl_voice_t *GetFreeVoice(void)
{
  if (!voice_free_list)
    return nullptr;
  opl_voice_t *result = voice_free_list;
  voice_free_list = voice_free_list->next;
  // The allocated list is newest first.
  result->next = voice_alloced_list;
  voice_alloced_list = result;
  return result;
}

// Back to the tail of the free list.
static void ReleaseVoice(opl_voice_t *voice)
{
  voice->channel = nullptr;
  voice->note = 0;
  for (opl_voice_t **rover = &voice_alloced_list; *rover; rover = &(*rover)->next) {
    if (*rover == voice) {
      *rover = voice->next;
      voice->next = nullptr;
      break;
    }
  }
  opl_voice_t **rover = &voice_free_list;
  while (*rover)
    rover = &(*rover)->next;
  *rover = voice;
  voice->next = nullptr;
}

static void LoadOperatorData(int op, const genmidi_op_t *data, bool max_level)
{
  // The level register combines the key-scale bits and the level.
  int level = (data->scale & 0xc0) | (data->level & 0x3f);
  if (max_level)
    level |= 0x3f;
  OPL_WriteRegister(OPL_REGS_LEVEL + op, level);
  OPL_WriteRegister(OPL_REGS_TREMOLO + op, data->tremolo);
  OPL_WriteRegister(OPL_REGS_ATTACK + op, data->attack);
  OPL_WriteRegister(OPL_REGS_SUSTAIN + op, data->sustain);
  OPL_WriteRegister(OPL_REGS_WAVEFORM + op, data->waveform);
}

static void SetVoiceInstrument(opl_voice_t *voice, const genmidi_instr_t *instr, unsigned instr_voice)
{
  if (voice->current_instr == instr && voice->current_instr_voice == instr_voice)
    return;
  voice->current_instr = instr;
  voice->current_instr_voice = instr_voice;
  const genmidi_voice_t *data = &instr->voices[instr_voice];
  bool modulating = (data->feedback & 0x01) == 0;
  // The carrier first, at the lowest level until the voice's volume is set;
  // an additive modulator is heard too, so it waits at the lowest level as
  // well.
  LoadOperatorData(voice->op2, &data->carrier, true);
  LoadOperatorData(voice->op1, &data->modulator, !modulating);
  // The upper bits open both OPL3 outputs.
  OPL_WriteRegister(OPL_REGS_FEEDBACK + voice->index, data->feedback | 0x30);
  voice->reg_volume = 999;
}

static void SetVoiceVolume(opl_voice_t *voice, unsigned volume)
{
  voice->note_volume = volume;
  const genmidi_voice_t *opl_voice = &voice->current_instr->voices[voice->current_instr_voice];
  unsigned full_volume = (volume_mapping_table[voice->note_volume & 0x7f] *
                          volume_mapping_table[voice->channel->volume & 0x7f] *
                          volume_mapping_table[current_music_volume & 0x7f]) /
                         (127 * 127);
  unsigned op_volume = 0x3fu - opl_voice->carrier.level;
  unsigned reg_volume = (op_volume * full_volume) / 128;
  reg_volume = (0x3fu - reg_volume) | opl_voice->carrier.scale;
  if (reg_volume != voice->reg_volume) {
    voice->reg_volume = reg_volume;
    OPL_WriteRegister(OPL_REGS_LEVEL + voice->op2, (int)(reg_volume & 0xff));
    // Both operators are heard in additive mode: both follow the carrier's
    // level.
    if ((opl_voice->feedback & 0x01) != 0)
      OPL_WriteRegister(OPL_REGS_LEVEL + voice->op1, (int)(reg_volume & 0xff));
  }
}

static unsigned FrequencyForVoice(const opl_voice_t *voice)
{
  const genmidi_voice_t *gm_voice = &voice->current_instr->voices[voice->current_instr_voice];
  int note = (int)voice->note;
  if ((voice->current_instr->flags & GENMIDI_FLAG_FIXED) == 0)
    note += gm_voice->base_note_offset;
  // An offset that leaves the keyboard is ignored.
  if (note < 0 || note > 0x7f)
    note = (int)voice->note;
  int freq_index = 64 + 32 * note + voice->channel->bend;
  // The second voice of a double-voice instrument is tuned apart.
  if (voice->current_instr_voice != 0)
    freq_index += (voice->current_instr->fine_tuning / 2) - 64;
  // Low notes with a downward bend or tuning would index before the curve.
  if (freq_index < 0)
    freq_index = 0;
  if (freq_index < 284)
    return frequency_curve[freq_index];
  unsigned sub_index = (unsigned)(freq_index - 284) % (12 * 32);
  unsigned octave = (unsigned)(freq_index - 284) / (12 * 32);
  // The block has three bits: in the seventh octave and above, the first
  // five steps stay in block 7, the rest fall back to block 6.
  if (octave >= 7)
    octave = sub_index < 5 ? 7 : 6;
  return frequency_curve[sub_index + 284] | (octave << 10);
}

static void UpdateVoiceFrequency(opl_voice_t *voice)
{
  unsigned freq = FrequencyForVoice(voice);
  if (voice->freq != freq) {
    OPL_WriteRegister(OPL_REGS_FREQ_1 + voice->index, (int)(freq & 0xff));
    OPL_WriteRegister(OPL_REGS_FREQ_2 + voice->index, (int)((freq >> 8) | 0x20));
    voice->freq = freq;
  }
}

// Clears the key-on bit and keeps the frequency.
static void VoiceKeyOff(opl_voice_t *voice)
{
  OPL_WriteRegister(OPL_REGS_FREQ_2 + voice->index, (int)(voice->freq >> 8));
}

// With every voice busy: a second instrument voice, or a voice of a later
// channel, gives way first; then one of the same channel; then the newest.
static opl_voice_t *ReplaceExistingVoice(opl_channel_data_t *channel)
{
  opl_voice_t *result = nullptr;
  for (opl_voice_t *rover = voice_alloced_list; rover; rover = rover->next) {
    if (rover->current_instr_voice != 0 || rover->channel > channel) {
      result = rover;
      break;
    }
  }
  if (!result) {
    for (opl_voice_t *rover = voice_alloced_list; rover; rover = rover->next) {
      if (rover->channel == channel) {
        result = rover;
        break;
      }
    }
  }
  if (!result)
    result = voice_alloced_list;
  VoiceKeyOff(result);
  ReleaseVoice(result);
  return GetFreeVoice();
}

static void VoiceKeyOn(opl_channel_data_t *channel, const genmidi_instr_t *instrument,
                       unsigned instrument_voice, unsigned key, unsigned volume)
{
  opl_voice_t *voice = GetFreeVoice();
  if (!voice) {
    // A second voice is only colour: it is not worth a note.
    if (instrument_voice != 0)
      return;
    voice = ReplaceExistingVoice(channel);
  }
  voice->channel = channel;
  voice->key = key;
  if ((instrument->flags & GENMIDI_FLAG_FIXED) != 0)
    voice->note = instrument->fixed_note;
  else
    voice->note = key;
  SetVoiceInstrument(voice, instrument, instrument_voice);
  SetVoiceVolume(voice, volume);
  voice->freq = 0;
  UpdateVoiceFrequency(voice);
}

static void InitVoices(void)
{
  voice_free_list = nullptr;
  voice_alloced_list = nullptr;
  for (int i = 0; i < OPL_NUM_VOICES; ++i) {
    memset(&voices[i], 0, sizeof(voices[i]));
    voices[i].index = i;
    voices[i].op1 = voice_operators[0][i];
    voices[i].op2 = voice_operators[1][i];
    voices[i].current_instr = nullptr;
    ReleaseVoice(&voices[i]);
  }
}

// ---------------------------------------------------------------------------
// 3. Events
// ---------------------------------------------------------------------------

static void KeyOffEvent(opl_track_data_t *track, const midi_event_t *event)
{
  opl_channel_data_t *channel = &track->channels[event->data.channel.channel];
  unsigned key = event->data.channel.param1;
  // A double-voice instrument holds two voices for the key.
  for (opl_voice_t &voice : voices) {
    if (voice.channel == channel && voice.key == key) {
      VoiceKeyOff(&voice);
      ReleaseVoice(&voice);
    }
  }
}

static void KeyOnEvent(opl_track_data_t *track, const midi_event_t *event)
{
  unsigned key = event->data.channel.param1;
  unsigned volume = event->data.channel.param2;
  // A note-on at velocity 0 is a note-off.
  if (volume == 0) {
    KeyOffEvent(track, event);
    return;
  }
  opl_channel_data_t *channel = &track->channels[event->data.channel.channel];
  const genmidi_instr_t *instrument;
  if (event->data.channel.channel == 9) {
    if (key < 35 || key > 81)
      return;
    instrument = &percussion_instrs[key - 35];
  } else {
    instrument = channel->instrument;
  }
  VoiceKeyOn(channel, instrument, 0, key, volume);
  if ((instrument->flags & GENMIDI_FLAG_2VOICE) != 0)
    VoiceKeyOn(channel, instrument, 1, key, volume);
}

static void ProgramChangeEvent(opl_track_data_t *track, const midi_event_t *event)
{
  track->channels[event->data.channel.channel].instrument = &main_instrs[event->data.channel.param1 & 0x7f];
}

static void SetChannelVolume(opl_channel_data_t *channel, unsigned volume)
{
  channel->volume = (int)volume;
  for (opl_voice_t &voice : voices)
    if (voice.channel == channel)
      SetVoiceVolume(&voice, voice.note_volume);
}

static void ControllerEvent(opl_track_data_t *track, const midi_event_t *event)
{
  if (event->data.channel.param1 == MIDI_CONTROLLER_MAIN_VOLUME)
    SetChannelVolume(&track->channels[event->data.channel.channel], event->data.channel.param2);
}

// Only the high data byte counts.
static void PitchBendEvent(opl_track_data_t *track, const midi_event_t *event)
{
  opl_channel_data_t *channel = &track->channels[event->data.channel.channel];
  channel->bend = (int)event->data.channel.param2 - 64;
  for (opl_voice_t &voice : voices)
    if (voice.channel == channel)
      UpdateVoiceFrequency(&voice);
}

static void ProcessEvent(opl_track_data_t *track, const midi_event_t *event)
{
  switch (event->event_type) {
  case MIDI_EVENT_NOTE_OFF:
    KeyOffEvent(track, event);
    break;
  case MIDI_EVENT_NOTE_ON:
    KeyOnEvent(track, event);
    break;
  case MIDI_EVENT_CONTROLLER:
    ControllerEvent(track, event);
    break;
  case MIDI_EVENT_PROGRAM_CHANGE:
    ProgramChangeEvent(track, event);
    break;
  case MIDI_EVENT_PITCH_BEND:
    PitchBendEvent(track, event);
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------
// 4. Tracks, timing and looping
// ---------------------------------------------------------------------------

static void TrackTimerCallback(void *arg);

static void ScheduleTrack(opl_track_data_t *track)
{
  // 64 bits: delta x 500 passes 2^32 after seven minutes of ticks.
  uint64_t nticks = MIDI_GetDeltaTime(track->iter);
  uint64_t ms = nticks * track->ms_per_beat / track->ticks_per_beat;
  OPL_SetCallback(ms > 0xffffffffu ? 0xffffffffu : (unsigned)ms, TrackTimerCallback, track);
}

// Melodic notes held over the loop point are silenced; percussion rings on.
static void KeyOffMelodicVoices(void)
{
  for (opl_voice_t &voice : voices)
    if (voice.channel && IsMelodic(voice.current_instr))
      VoiceKeyOff(&voice);
}

static void RestartSong(void)
{
  uint32_t now = OPL_SongTime();
  if (now == pass_start_time) {
    I_MusicLog(LO_WARN, "I_OPL_RenderSamples: a pass of the song takes no time; it stops\n");
    return;
  }
  pass_start_time = now;
  running_tracks = (int)num_tracks;
  KeyOffMelodicVoices();
  for (unsigned i = 0; i < num_tracks; ++i) {
    MIDI_RestartIterator(tracks[i].iter);
    ScheduleTrack(&tracks[i]);
  }
}

static void TrackTimerCallback(void *arg)
{
  opl_track_data_t *track = (opl_track_data_t *)arg;
  midi_event_t *event;
  if (!MIDI_GetNextEvent(track->iter, &event))
    return;
  ProcessEvent(track, event);
  if (event->event_type == MIDI_EVENT_META && event->data.meta.type == MIDI_META_END_OF_TRACK) {
    --running_tracks;
    if (running_tracks <= 0 && song_looping)
      RestartSong();
    return;
  }
  ScheduleTrack(track);
}

static void StartTrack(const midi_file_t *file, unsigned track_num)
{
  opl_track_data_t *track = &tracks[track_num];
  track->iter = MIDI_IterateTrack(file, track_num);
  track->ticks_per_beat = MIDI_GetFileTimeDivision(file);
  track->ms_per_beat = 500;
  for (opl_channel_data_t &channel : track->channels) {
    channel.instrument = &main_instrs[0];
    channel.volume = 127;
    channel.bend = 0;
  }
  ScheduleTrack(track);
}

// ---------------------------------------------------------------------------
// 5. The player's operations
// ---------------------------------------------------------------------------

const char *I_OPL_SynthName(void)
{
  return "opl2 synth player";
}

int I_OPL_InitMusic(int samplerate)
{
  if (music_initialized)
    return 1;
  if (samplerate <= 0 || !OPL_Init((unsigned)samplerate)) {
    lprintf(LO_INFO, "I_OPL_InitMusic: the chip does not start\n");
    return 0;
  }
  if (!LoadInstrumentTable()) {
    OPL_Shutdown();
    return 0;
  }
  InitVoices();
  tracks = nullptr;
  num_tracks = 0;
  music_initialized = 1;
  return 1;
}

void I_OPL_StopSong(void)
{
  if (!music_initialized)
    return;
  OPL_ClearCallbacks();
  for (opl_voice_t &voice : voices) {
    if (voice.channel) {
      VoiceKeyOff(&voice);
      ReleaseVoice(&voice);
    }
  }
  for (unsigned i = 0; i < num_tracks; ++i)
    MIDI_FreeIterator(tracks[i].iter);
  Z_Free(tracks);
  tracks = nullptr;
  num_tracks = 0;
}

void I_OPL_ShutdownMusic(void)
{
  if (!music_initialized)
    return;
  I_OPL_StopSong();
  OPL_Shutdown();
  music_initialized = 0;
}

void I_OPL_SetMusicVolume(int volume)
{
  if (!music_initialized)
    return;
  current_music_volume = (unsigned)(volume * 127 / 15);
  for (opl_voice_t &voice : voices)
    if (voice.channel)
      SetVoiceVolume(&voice, voice.note_volume);
}

void I_OPL_PauseSong(void)
{
  if (!music_initialized)
    return;
  OPL_SetPaused(1);
  KeyOffMelodicVoices();
}

void I_OPL_ResumeSong(void)
{
  if (!music_initialized)
    return;
  OPL_SetPaused(0);
}

const void *I_OPL_RegisterSong(const void *data, unsigned len)
{
  if (!music_initialized)
    return nullptr;
  // Too short to be a song worth playing; a song of almost no time would
  // never stop scheduling.
  if (len < 100) {
    lprintf(LO_WARN, "I_OPL_RegisterSong: Very short MIDI (%zu bytes)\n", (size_t)len);
    return nullptr;
  }
  midimem_t mf = {(const uint8_t *)data, len, 0};
  midi_file_t *result = MIDI_LoadFileSpecial(&mf);
  if (!result)
    lprintf(LO_WARN, "I_OPL_RegisterSong: Failed to load MID.\n");
  return result;
}

void I_OPL_UnRegisterSong(const void *handle)
{
  if (!music_initialized || !handle)
    return;
  MIDI_FreeFile((midi_file_t *)handle);
}

void I_OPL_PlaySong(const void *handle, int looping)
{
  if (!music_initialized || !handle)
    return;
  // A song still playing would leave callbacks pointing at freed tracks.
  if (tracks)
    I_OPL_StopSong();
  const midi_file_t *file = (const midi_file_t *)handle;
  num_tracks = MIDI_NumTracks(file);
  tracks = (opl_track_data_t *)Z_Calloc(num_tracks, sizeof(opl_track_data_t), PU_STATIC, nullptr);
  running_tracks = (int)num_tracks;
  song_looping = looping;
  pass_start_time = OPL_SongTime();
  for (unsigned i = 0; i < num_tracks; ++i)
    StartTrack(file, i);
}

void I_OPL_RenderSamples(void *dest, unsigned nsamp)
{
  OPL_Render_Samples(dest, nsamp);
}

const music_player_t opl_synth_player = {
  I_OPL_SynthName,      I_OPL_InitMusic,  I_OPL_ShutdownMusic,        I_OPL_SetMusicVolume,
  I_OPL_PauseSong,      I_OPL_ResumeSong, I_OPL_RegisterSong,         I_OPL_UnRegisterSong,
  I_OPL_PlaySong,       I_OPL_StopSong,   I_OPL_RenderSamples,
};
