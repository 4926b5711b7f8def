// The OPL music player ("opl2 synth player"): MIDI songs on the emulated
// nine-voice OPL2 chip, with the instruments of the data's "GENMIDI" lump.
// A song is rebuilt into one track at 20000 ticks a second, and each event
// runs as a timed callback of the chip interface at the exact output sample
// where it falls due.
//
// GENMIDI: the eight bytes "#OPL_II#", then 175 instruments of 36 bytes: 128
// melodic ones by program number, then 47 percussion ones for keys 35..81 of
// MIDI channel 9. An instrument: flags (u16; 0x0001 fixed note, 0x0004 double
// voice), fine tuning (u8), fixed note (u8), then two voices of 16 bytes:
// modulator (6 bytes), feedback (u8, for register 0xC0), carrier (6 bytes),
// an unused byte and a base note offset (s16, semitones). An operator is the
// raw values of registers 0x20, 0x60, 0x80, 0xE0, then the key-scale bits
// and the output level of register 0x40.
#ifndef OPLPLAYER_H
#define OPLPLAYER_H

#include <cstdint>

#include "musicplayer.h"

enum {
  GENMIDI_NUM_INSTRS = 128,
  GENMIDI_NUM_PERCUSSION = 47,
  GENMIDI_INSTR_SIZE = 36,
  // The signature and every instrument record; instrument names may follow.
  GENMIDI_MIN_LENGTH = 8 + (GENMIDI_NUM_INSTRS + GENMIDI_NUM_PERCUSSION) * GENMIDI_INSTR_SIZE,
  GENMIDI_FLAG_FIXED = 0x0001,
  GENMIDI_FLAG_2VOICE = 0x0004,
  OPL_NUM_VOICES = 9,
};

// Register values by MIDI volume, and F-numbers with block bits by
// frequency index.
extern const uint8_t volume_mapping_table[128];
extern const uint16_t frequency_curve[668];

const char *I_OPL_SynthName(void);
int I_OPL_InitMusic(int samplerate);
void I_OPL_ShutdownMusic(void);
void I_OPL_SetMusicVolume(int volume);
void I_OPL_PauseSong(void);
void I_OPL_ResumeSong(void);
const void *I_OPL_RegisterSong(const void *data, unsigned len);
void I_OPL_UnRegisterSong(const void *handle);
void I_OPL_PlaySong(const void *handle, int looping);
void I_OPL_StopSong(void);
void I_OPL_RenderSamples(void *dest, unsigned nsamp);

#endif
