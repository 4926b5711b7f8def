// Sound output: the audio device, the effect mixer that runs in its
// callback, sound capture for video, and the linear resampler.
//
// Up to 32 low-level channels of 8-bit unsigned mono samples are mixed into
// a signed 16-bit stereo stream on top of the music the callback renders
// first. The channel records are shared with the audio thread under
// `sfxmutex`; effect lumps stay locked while a channel plays them and are
// only ever unlocked on the main thread.
#ifndef I_SOUND_H
#define I_SOUND_H

#include <atomic>
#include <cstdint>

#include "sounds.h"
#include "vtypes.h"

struct SDL_mutex;

enum { MAX_CHANNELS = 32 };

typedef struct {
  int id;                 // effect number
  unsigned step;          // 16.16 increment of the sample position per output frame
  unsigned stepremainder; // fractional position, low 16 bits
  unsigned samplerate;    // the lump's sample rate
  // Next sample; null when the channel is free. Read without the lock by the
  // "is playing" queries, hence atomic.
  std::atomic<const byte *> data;
  const byte *enddata;    // the channel ends when data reaches this
  int starttime;          // tic of the start
  int leftvol, rightvol;  // 0..127
  // The lump the channel holds locked, -1 for none. The audio thread never
  // unlocks it (the zone is not thread-safe): a channel it ends keeps its
  // lump until the main thread reaps it.
  int lump;
} channel_info_t;

extern channel_info_t channelinfo[MAX_CHANNELS];
extern int steptable[256];

// Settings.
extern int snd_card;        // "sound_card": 0 switches effects and the device off
extern int mus_card;        // "music_card": 0 switches music off
extern int snd_samplerate;  // "samplerate": output frames per second
extern int snd_pcspeaker;   // "snd_pcspeaker": effects as PC-speaker tones
extern int pitched_sounds;  // "pitched_sounds": the pitch changes the step

extern int SAMPLECOUNT;           // device buffer in frames (requested, then obtained)
extern vboolean sound_inited;     // the device is open
extern vboolean sound_inited_once;
extern int first_sound_init;      // the exit handler is not registered yet
extern vboolean dumping_sound;    // capture mode: the device callback does nothing
extern struct SDL_mutex *sfxmutex;

// Whether effects are off for this run (no sound card, or "-nosound").
vboolean I_SoundDisabled(void);

void I_InitSound(void);
void I_ShutdownSound(void);
// Frees all channels and fills the pitch table for the output rate.
void I_SetChannels(void);
// "ds" (or "dp" in PC-speaker mode) plus the effect's name; -1 when missing.
int I_GetSfxLumpNum(sfxinfo_t *sfx);

// The handle (the channel) or -1 when the effect cannot start; 0 with sound off.
int I_StartSound(int id, int channel, int vol, int sep, int pitch, int priority);
void I_UpdateSoundParams(int handle, int vol, int sep, int pitch);
void I_StopSound(int handle);
vboolean I_SoundIsPlaying(int handle);
vboolean I_AnySoundStillPlaying(void);

void I_SetSoundCap(void);
// Capture mode only: `len` stereo frames mixed now, in a buffer this module
// owns; null outside capture mode.
void *I_GrabSound(int len);

// Fills `dest` with `nsamp` stereo 16-bit frames at `srateout`, pulling
// frames at `sratein` from `proc`; keeps its position between calls.
void I_ResampleStream(void *dest, unsigned nsamp, void (*proc)(void *dest, unsigned nsamp),
                      unsigned sratein, unsigned srateout);

// The device callback and post-mix hook: `len` bytes of stereo 16-bit frames.
// Tests render the mixer by calling it on a buffer.
void update_sound(void *userdata, uint8_t *stream, int len);

#endif
