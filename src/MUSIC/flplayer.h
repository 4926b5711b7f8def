// The FluidSynth player ("fluidsynth midi player"): MIDI songs on the
// FluidSynth software synthesiser with the SoundFont "snd_soundfont",
// rendered straight at the output rate. The song's merged event list is
// walked in the render, every event sent at its exact sample within the
// stream, the fraction of a sample carried from event to event.
//
// Every FluidSynth call goes through `fl_api`, a table over the library
// (`fl_library`, the default); tests put a recording synthesiser in its place.
#ifndef FLPLAYER_H
#define FLPLAYER_H

#include <fluidsynth.h>

#include "musicplayer.h"

typedef struct {
  void (*version)(int *major, int *minor, int *micro);
  fluid_settings_t *(*new_settings)(void);
  int (*setnum)(fluid_settings_t *settings, const char *name, double value);
  int (*setstr)(fluid_settings_t *settings, const char *name, const char *value);
  int (*setint)(fluid_settings_t *settings, const char *name, int value);
  void (*delete_settings)(fluid_settings_t *settings);
  fluid_synth_t *(*new_synth)(fluid_settings_t *settings);
  void (*delete_synth)(fluid_synth_t *synth);
  int (*sfload)(fluid_synth_t *synth, const char *filename, int reset_presets);
  int (*sfunload)(fluid_synth_t *synth, int id, int reset_presets);
  int (*program_reset)(fluid_synth_t *synth);
  int (*system_reset)(fluid_synth_t *synth);
  int (*noteon)(fluid_synth_t *synth, int chan, int key, int vel);
  int (*noteoff)(fluid_synth_t *synth, int chan, int key);
  int (*cc)(fluid_synth_t *synth, int chan, int ctrl, int val);
  int (*program_change)(fluid_synth_t *synth, int chan, int program);
  int (*channel_pressure)(fluid_synth_t *synth, int chan, int val);
  int (*pitch_bend)(fluid_synth_t *synth, int chan, int val);
  int (*sysex)(fluid_synth_t *synth, const char *data, int len, char *response, int *response_len,
               int *handled, int dryrun);
  int (*write_float)(fluid_synth_t *synth, int len, void *lout, int loff, int lincr, void *rout, int roff,
                     int rincr);
} fl_api_t;

extern const fl_api_t fl_library;
extern const fl_api_t *fl_api;

// The lowest output rate a FluidSynth version takes.
int fl_min_samplerate(int major, int minor, int micro);

#endif
