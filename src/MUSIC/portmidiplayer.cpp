// The PortMidi player.
//
// Sections:
//   1. The library table and state
//   2. Sending
//   3. Walking the events
//   4. The player's operations
//
// Render runs on the audio thread, everything else on the main thread,
// always under the music mutex of the dispatch; PortMidi is called from
// nowhere else. Times are PortTime milliseconds: `trackstart` is the clock
// of the last render (or of play and resume), and the events sent in a
// render are stamped from it.

#include "portmidiplayer.h"

#include <porttime.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "i_music.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "midifile.h"
#include "midiseq.h"

// ---------------------------------------------------------------------------
// 1. The library table and state
// ---------------------------------------------------------------------------

static int32_t LibraryTime(void)
{
  return Pt_Time();
}

const pm_api_t pm_library = {
  Pm_Initialize,  Pm_Terminate,  Pm_GetDefaultOutputDeviceID, Pm_CountDevices, Pm_GetDeviceInfo,
  Pm_OpenOutput,  Pm_WriteShort, Pm_WriteSysEx,               Pm_Close,        LibraryTime,
  Pt_Sleep,
};
const pm_api_t *pm_api = &pm_library;

enum {
  PM_BUFFER = 100,
  PM_LATENCY = 80,  // ms
};

static PortMidiStream *pm_stream;
static ms_song_t song;  // the loaded file and its merged events
static unsigned eventpos;
static double spmc;        // milliseconds per MIDI tick
static double spmc_start;  // at the song's start, before any tempo event
static double pm_delta;    // milliseconds the next event is already passed by
static double pm_pass;     // milliseconds the current pass of the song has taken
static int32_t trackstart;
static int pm_playing, pm_paused, pm_looping;
static int pm_volume;
static int channelvol[16];
static bool firsttime = true;
static ms_sysex_t sysex;

// ---------------------------------------------------------------------------
// 2. Sending
// ---------------------------------------------------------------------------

static void writeevent(int32_t when, int type, int channel, int d1, int d2)
{
  int32_t msg = (int32_t)(((unsigned)(type | channel) & 0xff) | ((unsigned)d1 & 0xff) << 8 |
                          ((unsigned)d2 & 0xff) << 16);
  pm_api->write_short(pm_stream, when, msg);
}

static void SendChannelVolume(int32_t when, int channel)
{
  writeevent(when, MIDI_EVENT_CONTROLLER, channel, 7, channelvol[channel] * pm_volume / 15);
}

static void AllNotesOff(int32_t when)
{
  for (int ch = 0; ch < 16; ch++)
    writeevent(when, MIDI_EVENT_CONTROLLER, ch, 123, 0);
}

// Devices expect whole messages: the leading 0xF0 the reader strips goes
// back in front of each one, a new one drops what is left of an unfinished
// one, and bytes that do not begin with it (an escape event of the file) are
// no message at all.
static void writesysex(int32_t when, const midi_event_t *ev)
{
  int lead = -1;
  if (ev->event_type == MIDI_EVENT_SYSEX) {
    lead = 0xf0;
    sysex.len = 0;
  }
  ms_sysex_e state = MS_SysexAdd(&sysex, lead, ev->data.sysex.data, ev->data.sysex.length);
  if (state == MS_SYSEX_COMPLETE && sysex.data[0] != 0xf0) {
    sysex.len = 0;
    state = MS_SYSEX_DROPPED;
  }
  if (state == MS_SYSEX_DROPPED) {
    I_MusicLog(LO_WARN, "portmidiplayer: ignoring large or malformed sysex message\n");
  } else if (state == MS_SYSEX_COMPLETE) {
    pm_api->write_sysex(pm_stream, when, sysex.data);
    sysex.len = 0;
  }
}

static void SendEvent(int32_t when, const midi_event_t *ev)
{
  const midi_channel_event_data_t &c = ev->data.channel;
  switch (ev->event_type) {
  case MIDI_EVENT_SYSEX:
  case MIDI_EVENT_SYSEX_SPLIT:
    writesysex(when, ev);
    break;
  case MIDI_EVENT_META:
    if (ev->data.meta.type == MIDI_META_SET_TEMPO)
      spmc = MS_TempoSpmc(song.file, ev, 1000, spmc);
    break;
  case MIDI_EVENT_CONTROLLER:
    if (c.param1 == 7) {
      channelvol[c.channel] = (int)c.param2;
      SendChannelVolume(when, (int)c.channel);
      break;
    }
    writeevent(when, ev->event_type, (int)c.channel, (int)c.param1, (int)c.param2);
    // Resetting the controllers resets the volume too.
    if (c.param1 == 121) {
      channelvol[c.channel] = 127;
      SendChannelVolume(when, (int)c.channel);
    }
    break;
  default:
    writeevent(when, ev->event_type, (int)c.channel, (int)c.param1, (int)c.param2);
    break;
  }
}

// ---------------------------------------------------------------------------
// 3. Walking the events
// ---------------------------------------------------------------------------

static void pm_stop(void)
{
  if (!pm_stream)
    return;
  int32_t when = pm_api->time();
  pm_playing = 0;
  for (int ch = 0; ch < 16; ch++) {
    writeevent(when, MIDI_EVENT_CONTROLLER, ch, 123, 0);
    writeevent(when, MIDI_EVENT_CONTROLLER, ch, 121, 0);
  }
  sysex.len = 0;
}

// Sends the events due by now, each stamped with its own millisecond.
static void pm_render(void *vdest, unsigned bufflen)
{
  memset(vdest, 0, (size_t)bufflen * 4);
  if (!pm_stream)
    return;
  int32_t now = pm_api->time();
  if (!pm_playing || pm_paused || !song.events)
    return;
  // Wrapping subtraction: the clock may pass 2^31 ms.
  int64_t elapsed = (int32_t)((uint32_t)now - (uint32_t)trackstart);
  int64_t total = 0;
  for (;;) {
    const midi_event_t *ev = song.events[eventpos];
    double offset = ev->delta_time * spmc;
    double ms = std::trunc(offset + pm_delta);
    if (!(ms <= (double)(elapsed - total))) {
      pm_delta -= (double)(elapsed - total);
      trackstart = now;
      return;
    }
    total += (int64_t)ms;
    pm_delta += offset - ms;
    pm_pass += offset;
    int32_t when = (int32_t)((uint32_t)trackstart + (uint32_t)total);
    if (MS_IsEndOfTrack(ev)) {
      // A pass of under a millisecond would go round for ever.
      if (!pm_looping || pm_pass < 1.0) {
        if (pm_looping)
          I_MusicLog(LO_WARN, "pm_render: a pass of the song takes no time; it stops\n");
        pm_stop();
        return;
      }
      eventpos = 0;
      pm_pass = 0;
      // Each pass begins at the song's own tempo.
      spmc = spmc_start;
      AllNotesOff(when);
      continue;
    }
    SendEvent(when, ev);
    eventpos++;
  }
}

// ---------------------------------------------------------------------------
// 4. The player's operations
// ---------------------------------------------------------------------------

static const char *pm_name(void)
{
  return "portmidi midi player";
}

static void DeviceText(const PmDeviceInfo *info, char *text, size_t size)
{
  snprintf(text, size, "%s:%s", info->interf ? info->interf : "", info->name ? info->name : "");
}

static int pm_init(int samplerate)
{
  (void)samplerate;
  if (pm_api->initialize() != pmNoError) {
    lprintf(LO_WARN, "portmidiplayer: Pm_Initialize () failed\n");
    return 0;
  }
  PmDeviceID device = pm_api->default_output();
  if (device == pmNoDevice) {
    lprintf(LO_WARN, "portmidiplayer: No output devices available\n");
    pm_api->terminate();
    return 0;
  }
  lprintf(LO_INFO, "portmidiplayer device list:\n");
  const char *wanted = snd_mididev ? snd_mididev : "";
  int count = pm_api->count_devices();
  for (int i = 0; i < count; i++) {
    const PmDeviceInfo *info = pm_api->device_info(i);
    if (!info || !info->output)
      continue;
    char text[64];
    DeviceText(info, text, sizeof(text));
    if (*wanted && strstr(text, wanted)) {
      device = i;
      lprintf(LO_INFO, ">>%s\n", text);
    } else {
      lprintf(LO_INFO, "  %s\n", text);
    }
  }
  const PmDeviceInfo *info = pm_api->device_info(device);
  lprintf(LO_INFO, "portmidiplayer: Opening device %s:%s for output\n", info && info->interf ? info->interf : "",
          info && info->name ? info->name : "");
  if (pm_api->open_output(&pm_stream, device, nullptr, PM_BUFFER, nullptr, nullptr, PM_LATENCY) !=
      pmNoError) {
    lprintf(LO_WARN, "portmidiplayer: Pm_OpenOutput () failed\n");
    pm_stream = nullptr;
    pm_api->terminate();
    return 0;
  }
  firsttime = true;
  return 1;
}

static void pm_shutdown(void)
{
  if (!pm_stream)
    return;
  // Twice the latency, so that what is queued still goes out.
  pm_api->sleep(PM_LATENCY * 2);
  pm_api->close(pm_stream);
  pm_stream = nullptr;
  pm_api->terminate();
}

static void pm_setvolume(int v)
{
  if (!pm_stream || (v == pm_volume && !firsttime))
    return;
  firsttime = false;
  pm_volume = v;
  int32_t when = pm_api->time();
  for (int ch = 0; ch < 16; ch++)
    SendChannelVolume(when, ch);
}

static void pm_pause(void)
{
  if (!pm_stream)
    return;
  pm_paused = 1;
  AllNotesOff(pm_api->time());
}

static void pm_resume(void)
{
  if (!pm_stream)
    return;
  pm_paused = 0;
  trackstart = pm_api->time();
}

static void pm_unregistersong(const void *handle)
{
  (void)handle;
  pm_playing = 0;
  MS_FreeSong(&song);
}

static const void *pm_registersong(const void *data, unsigned len)
{
  if (!pm_stream || !MS_LoadSong(&song, data, len, "pm_registersong"))
    return nullptr;
  eventpos = 0;
  spmc = spmc_start = MIDI_spmc(song.file, nullptr, 1000);
  return data;
}

static void pm_play(const void *handle, int looping)
{
  (void)handle;
  if (!pm_stream || !song.events)
    return;
  eventpos = 0;
  pm_looping = looping;
  pm_playing = 1;
  pm_delta = 0;
  pm_pass = 0;
  sysex.len = 0;
  // From the beginning, at the song's own tempo until its first tempo event.
  spmc = spmc_start;
  int32_t when = pm_api->time();
  for (int ch = 0; ch < 16; ch++) {
    channelvol[ch] = 127;
    SendChannelVolume(when, ch);
  }
  trackstart = when;
}

const music_player_t pm_player = {
  pm_name,         pm_init,           pm_shutdown, pm_setvolume, pm_pause, pm_resume,
  pm_registersong, pm_unregistersong, pm_play,     pm_stop,      pm_render,
};
