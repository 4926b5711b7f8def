// Generated sound effects for the sample data: for every effect of the game
// a digital lump ("ds" plus the effect's name) and a PC-speaker lump ("dp"
// plus the name), made of tones, buzzes and noises in integer arithmetic, so
// the bytes are the same on every machine.
//
// Digital lump: bytes 0-1 the format (3), bytes 2-3 the sample rate (11025),
// bytes 4-7 the number of bytes after the header, then 8-bit unsigned mono
// samples centred on 128, ending in 8 bytes of silence that the mixer never
// plays.
//
// PC-speaker lump: bytes 0-1 zero, bytes 2-3 the number of tones, then one
// tone byte per 7 ms: an index into the speaker's frequency table, which
// rises from 175 Hz (byte 1) to about 2640 Hz (byte 95) by about 2.93% a
// step; byte 0 is silence.
#ifndef SFXGEN_H
#define SFXGEN_H

#include <cstdint>
#include <string>
#include <vector>

#include "wadwriter.h"

enum sg_kind_e {
  SG_TONE,   // a triangle wave gliding from f0 to f1 Hz
  SG_BUZZ,   // a square wave gliding from f0 to f1 Hz, with a little noise
  SG_NOISE,  // noise through a low-pass filter that opens from f0 to f1 (1..255)
  SG_CLICK,  // a short tone with a sharp start, for switches and mechanisms
};

struct sg_effect_t {
  const char *name;  // the effect's name, without the "ds" prefix
  sg_kind_e kind;
  int f0, f1;
  int ms;            // length
};

// Every generated effect, in the order of the game's effect table. The
// linked row (chgun) has none: it plays the pistol's lump.
extern const sg_effect_t sg_effects[];
extern const int sg_num_effects;

enum { SG_RATE = 11025 };

std::vector<uint8_t> SG_MakeEffect(const sg_effect_t &effect);

// Milliseconds a PC-speaker tone byte lasts.
enum { SG_PCS_TONE_MS = 7 };

// The tone byte nearest below `hz` (raised by octaves to 175 Hz; 95 above
// the table); 0 for 0 Hz.
int SG_PcsTone(int hz);
std::vector<uint8_t> SG_MakePcSpeakerEffect(const sg_effect_t &effect);

// Appends the two lumps of every effect to the WAD.
void SG_AddEffectLumps(ww_wad_t *wad);

#endif
