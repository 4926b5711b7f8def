// Effects as PC-speaker tones: the tone source that walks the playing
// effect's "dp" lump, one tone byte every 7 ms, for the driver layer.
//
// One effect sounds at a time; a new one replaces it. The main thread starts
// and stops effects under `sound_lock`, the audio thread takes the tones
// under it, and the "is playing" query reads without it.
#ifndef I_PCSOUND_H
#define I_PCSOUND_H

#include "vtypes.h"

// Tone byte to frequency in Hz (used truncated to whole Hz); 0 and bytes
// above 95 are silence.
enum { PCS_NUM_FREQUENCIES = 96 };
extern const float frequencies[PCS_NUM_FREQUENCIES];

// Milliseconds each tone byte lasts.
enum { PCS_TONE_MS = 7 };

// Brings up the driver layer; called by the device start-up in PC-speaker mode.
void I_PCS_InitSound(void);
// The effect's lump (S_sfx[id].lumpnum) replaces the one playing; returns
// `channel` as the handle, -1 when refused (not running, an effect kept off
// the speaker, a missing or malformed lump).
int I_PCS_StartSound(int id, int channel);
void I_PCS_StopSound(int handle);
vboolean I_PCS_SoundIsPlaying(int handle);

#endif
