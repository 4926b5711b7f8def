// The FluidSynth player.
//
// Sections:
//   1. The library table and state
//   2. Rendering and SysEx
//   3. Walking the events
//   4. The player's operations
//
// Render runs on the audio thread, everything else on the main thread; the
// music mutex of the dispatch keeps them apart, so the synthesiser runs
// with its own locking switched off. The float buffer the synthesiser
// writes into grows on the audio thread, from the C++ heap.

#include "flplayer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "i_music.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "midifile.h"
#include "midiseq.h"

// ---------------------------------------------------------------------------
// 1. The library table and state
// ---------------------------------------------------------------------------

const fl_api_t fl_library = {
  fluid_version,
  new_fluid_settings,
  fluid_settings_setnum,
  fluid_settings_setstr,
  fluid_settings_setint,
  delete_fluid_settings,
  new_fluid_synth,
  delete_fluid_synth,
  fluid_synth_sfload,
  fluid_synth_sfunload,
  fluid_synth_program_reset,
  fluid_synth_system_reset,
  fluid_synth_noteon,
  fluid_synth_noteoff,
  fluid_synth_cc,
  fluid_synth_program_change,
  fluid_synth_channel_pressure,
  fluid_synth_pitch_bend,
  fluid_synth_sysex,
  fluid_synth_write_float,
};
const fl_api_t *fl_api = &fl_library;

static fluid_settings_t *f_set;
static fluid_synth_t *f_syn;
static int f_font;
static unsigned f_soundrate;

static ms_song_t song;  // the loaded file and its merged events
static unsigned eventpos;
static double spmc;        // output samples per MIDI tick
static double spmc_start;  // at the song's start, before any tempo event
static double f_delta;  // samples the next event's time is already passed by
static double f_pass;   // samples the current pass of the song has taken
static int f_playing, f_paused, f_looping, f_volume;

static std::vector<float> f_buffer;  // two floats a frame
static ms_sysex_t sysex;

// The library's own messages go to the log; those of the audio thread wait
// for the main thread there.
static void FluidLog(int level, const char *message, void *data)
{
  (void)data;
  I_MusicLog(level <= FLUID_WARN ? LO_WARN : LO_DEBUG, "fluidsynth: %s\n", message);
}

int fl_min_samplerate(int major, int minor, int micro)
{
  bool before_114 = major < 1 || (major == 1 && (minor < 1 || (minor == 1 && micro < 4)));
  return before_114 ? 22050 : 8000;
}

// ---------------------------------------------------------------------------
// 2. Rendering and SysEx
// ---------------------------------------------------------------------------

// nsamp frames of the synthesiser at the music volume; volume 15 gives half
// of full scale.
static void fl_writesamples_ex(int16_t *dest, unsigned nsamp)
{
  if (nsamp == 0)
    return;
  if (f_buffer.size() < (size_t)nsamp * 2)
    f_buffer.resize((size_t)nsamp * 2);
  float *buf = f_buffer.data();
  fl_api->write_float(f_syn, (int)nsamp, buf, 0, 2, buf, 1, 2);
  const float mult = (float)(f_volume * 1092.2666666666666667);
  for (size_t i = 0; i < (size_t)nsamp * 2; i++) {
    float v = buf[i];
    if (!(v >= -1.0f))
      v = v == v ? -1.0f : 0.0f;
    else if (v > 1.0f)
      v = 1.0f;
    dest[i] = (int16_t)(v * mult);
  }
}

// The reader gives a message's bytes without their leading 0xF0; the
// synthesiser takes them without the closing 0xF7 too.
static void writesysex(const uint8_t *data, unsigned len)
{
  ms_sysex_e state = MS_SysexAdd(&sysex, -1, data, len);
  if (state == MS_SYSEX_DROPPED) {
    I_MusicLog(LO_WARN, "fluidplayer: ignoring large or malformed sysex message\n");
    return;
  }
  int handled = 0;
  if (state == MS_SYSEX_COMPLETE) {
    fl_api->sysex(f_syn, (const char *)sysex.data, (int)sysex.len - 1, nullptr, nullptr, &handled, 0);
    sysex.len = 0;
  }
  if (!handled)
    I_MusicLog(LO_WARN, "fluidplayer: SYSEX message received but not understood\n");
}

static void AllNotesOff(void)
{
  for (int ch = 0; ch < 16; ch++)
    fl_api->cc(f_syn, ch, 123, 0);
}

static void fl_stop(void)
{
  f_playing = 0;
  if (!f_syn)
    return;
  for (int ch = 0; ch < 16; ch++) {
    fl_api->cc(f_syn, ch, 123, 0);
    fl_api->cc(f_syn, ch, 121, 0);
  }
}

static void SendEvent(const midi_event_t *ev)
{
  const midi_channel_event_data_t &c = ev->data.channel;
  switch (ev->event_type) {
  case MIDI_EVENT_NOTE_OFF:
    fl_api->noteoff(f_syn, (int)c.channel, (int)c.param1);
    break;
  case MIDI_EVENT_NOTE_ON:
    fl_api->noteon(f_syn, (int)c.channel, (int)c.param1, (int)c.param2);
    break;
  case MIDI_EVENT_CONTROLLER:
    fl_api->cc(f_syn, (int)c.channel, (int)c.param1, (int)c.param2);
    break;
  case MIDI_EVENT_PROGRAM_CHANGE:
    fl_api->program_change(f_syn, (int)c.channel, (int)c.param1);
    break;
  case MIDI_EVENT_CHAN_AFTERTOUCH:
    fl_api->channel_pressure(f_syn, (int)c.channel, (int)c.param1);
    break;
  case MIDI_EVENT_PITCH_BEND:
    fl_api->pitch_bend(f_syn, (int)c.channel, (int)(c.param1 | c.param2 << 7));
    break;
  case MIDI_EVENT_SYSEX:
  case MIDI_EVENT_SYSEX_SPLIT:
    writesysex(ev->data.sysex.data, ev->data.sysex.length);
    break;
  case MIDI_EVENT_META:
    if (ev->data.meta.type == MIDI_META_SET_TEMPO)
      spmc = MS_TempoSpmc(song.file, ev, f_soundrate, spmc);
    break;
  default:  // polyphonic aftertouch
    break;
  }
}

// ---------------------------------------------------------------------------
// 3. Walking the events
// ---------------------------------------------------------------------------

// Each event is sent at the sample where it falls due: its delay in samples
// plus the carry, truncated. An event due exactly at the end of the buffer
// waits for the next call, which sends it after no frames.
static void fl_render(void *vdest, unsigned length)
{
  int16_t *dest = (int16_t *)vdest;
  if (!f_playing || f_paused || !song.events) {
    memset(dest, 0, (size_t)length * 4);
    return;
  }
  unsigned left = length;
  for (;;) {
    const midi_event_t *ev = song.events[eventpos];
    double offset = ev->delta_time * spmc;
    double samples = std::trunc(offset + f_delta);
    if (!(samples < (double)left)) {
      fl_writesamples_ex(dest, left);
      f_delta -= left;
      return;
    }
    unsigned n = (unsigned)samples;
    fl_writesamples_ex(dest, n);
    dest += (size_t)n * 2;
    left -= n;
    f_delta += offset - samples;
    f_pass += offset;
    if (MS_IsEndOfTrack(ev)) {
      // A pass of under one sample would go round for ever.
      if (!f_looping || f_pass < 1.0) {
        if (f_looping)
          I_MusicLog(LO_WARN, "fl_render: a pass of the song takes no time; it stops\n");
        fl_stop();
        fl_writesamples_ex(dest, left);
        return;
      }
      eventpos = 0;
      f_pass = 0;
      // Each pass begins at the song's own tempo.
      spmc = spmc_start;
      AllNotesOff();
      continue;
    }
    SendEvent(ev);
    eventpos++;
  }
}

// ---------------------------------------------------------------------------
// 4. The player's operations
// ---------------------------------------------------------------------------

static const char *fl_name(void)
{
  return "fluidsynth midi player";
}

static void fl_shutdown(void)
{
  if (f_syn) {
    // Without resetting the presets: the synthesiser goes next, and a reset
    // only has every channel complain that its preset is gone.
    fl_api->sfunload(f_syn, f_font, 0);
    fl_api->delete_synth(f_syn);
  }
  if (f_set)
    fl_api->delete_settings(f_set);
  f_syn = nullptr;
  f_set = nullptr;
  std::vector<float>().swap(f_buffer);
}

static int fl_init(int samplerate)
{
  if (fl_api == &fl_library)
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; level++)
      fluid_set_log_function(level, FluidLog, nullptr);
  int major = 0, minor = 0, micro = 0;
  fl_api->version(&major, &minor, &micro);
  lprintf(LO_INFO, "Fluidplayer: Fluidsynth version %i.%i.%i\n", major, minor, micro);
  int lowest = fl_min_samplerate(major, minor, micro);
  if (samplerate < lowest) {
    lprintf(LO_INFO, "Fluidplayer: samplerates under %i are not supported\n", lowest);
    return 0;
  }
  f_soundrate = (unsigned)samplerate;

  f_set = fl_api->new_settings();
  if (!f_set) {
    lprintf(LO_WARN, "fl_init: error creating fluidsynth object\n");
    return 0;
  }
  if (fl_api->setnum(f_set, "synth.sample-rate", samplerate) != FLUID_OK)
    lprintf(LO_INFO, "fl_init: Couldn't set synth.sample-rate\n");
  if (fl_api->setnum(f_set, "synth.gain", mus_fluidsynth_gain / 100.0) != FLUID_OK)
    lprintf(LO_INFO, "fl_init: Couldn't set synth.gain\n");
  if (fl_api->setstr(f_set, "synth.midi-bank-select", "gm") != FLUID_OK)
    lprintf(LO_INFO, "fl_init: Couldn't set synth.midi-bank-select\n");
  if (fl_api->setint(f_set, "synth.polyphony", 24) != FLUID_OK)
    lprintf(LO_INFO, "fl_init: Couldn't set synth.polyphony\n");
  if (fl_api->setint(f_set, "synth.threadsafe-api", 0) != FLUID_OK)
    lprintf(LO_INFO, "fl_init: Couldn't set synth.threadsafe-api\n");
  // FluidSynth 2 renders on one thread unless told otherwise and no longer
  // knows this setting: the line is expected there.
  if (fl_api->setint(f_set, "synth.parallel-render", 0) != FLUID_OK)
    lprintf(LO_INFO, "fl_init: Couldn't set synth.parallel-render\n");

  f_syn = fl_api->new_synth(f_set);
  if (!f_syn) {
    lprintf(LO_WARN, "fl_init: error creating fluidsynth object\n");
    fl_api->delete_settings(f_set);
    f_set = nullptr;
    return 0;
  }
  const char *font = snd_soundfont ? snd_soundfont : "";
  f_font = fl_api->sfload(f_syn, font, 1);
  if (f_font == FLUID_FAILED) {
    lprintf(LO_WARN, "fl_init: error loading soundfont %s\n", font);
    fl_api->delete_synth(f_syn);
    fl_api->delete_settings(f_set);
    f_syn = nullptr;
    f_set = nullptr;
    return 0;
  }
  return 1;
}

static void fl_setvolume(int v)
{
  f_volume = v;
}

static void fl_pause(void)
{
  f_paused = 1;
}

static void fl_resume(void)
{
  f_paused = 0;
}

static void fl_unregistersong(const void *handle)
{
  (void)handle;
  f_playing = 0;
  MS_FreeSong(&song);
}

static const void *fl_registersong(const void *data, unsigned len)
{
  if (!f_syn || !MS_LoadSong(&song, data, len, "fl_registersong"))
    return nullptr;
  eventpos = 0;
  spmc = spmc_start = MIDI_spmc(song.file, nullptr, f_soundrate);
  return data;
}

static void fl_play(const void *handle, int looping)
{
  (void)handle;
  if (!song.events)
    return;
  eventpos = 0;
  f_looping = looping;
  f_playing = 1;
  f_delta = 0;
  f_pass = 0;
  sysex.len = 0;
  // From the beginning, at the song's own tempo until its first tempo event.
  spmc = spmc_start;
  fl_api->program_reset(f_syn);
  fl_api->system_reset(f_syn);
}

const music_player_t fl_player = {
  fl_name,         fl_init,           fl_shutdown, fl_setvolume, fl_pause, fl_resume,
  fl_registersong, fl_unregistersong, fl_play,     fl_stop,      fl_render,
};
