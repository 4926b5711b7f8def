// The PortMidi player ("portmidi midi player"): MIDI songs sent to a MIDI
// output device instead of synthesised. Its render writes silence and is
// only a heartbeat: every event that has fallen due since the last call goes
// out stamped with its own millisecond, and the device's latency of 80 ms
// absorbs the uneven spacing of the audio callbacks.
//
// Every PortMidi and PortTime call goes through `pm_api`, a table over the
// library (`pm_library`, the default); tests put a recording device on a
// clock of their own in its place.
#ifndef PORTMIDIPLAYER_H
#define PORTMIDIPLAYER_H

#include <portmidi.h>

#include "musicplayer.h"

typedef struct {
  PmError (*initialize)(void);
  PmError (*terminate)(void);
  PmDeviceID (*default_output)(void);
  int (*count_devices)(void);
  const PmDeviceInfo *(*device_info)(PmDeviceID id);
  PmError (*open_output)(PortMidiStream **stream, PmDeviceID device, void *driver_info, int32_t buffer_size,
                         PmTimeProcPtr time_proc, void *time_info, int32_t latency);
  PmError (*write_short)(PortMidiStream *stream, PmTimestamp when, int32_t msg);
  PmError (*write_sysex)(PortMidiStream *stream, PmTimestamp when, unsigned char *msg);
  PmError (*close)(PortMidiStream *stream);
  int32_t (*time)(void);           // the clock, in milliseconds
  void (*sleep)(int32_t duration);  // milliseconds
} pm_api_t;

extern const pm_api_t pm_library;
extern const pm_api_t *pm_api;

#endif
