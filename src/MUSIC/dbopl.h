// OPL FM synthesis emulator: the OPL2's nine two-operator channels with their
// rhythm mode, and the OPL3's second register bank, four-operator pairs and
// stereo output. Register writes in, blocks of 32-bit samples out, at any
// output rate; every rate is scaled from the chip's own 49715.9 Hz.
//
// The engine drives it as an OPL2 through the chip interface (opl.h): the
// OPL3 side is only switched on while the chip is set up.
//
// Operations are named after the record they work on, joined by two
// underscores, and take that record first. Every width and shift here is part
// of the sound: the tests pin the output of register programs bit for bit.
#ifndef DBOPL_H
#define DBOPL_H

#include <cstdint>

typedef enum {
  sm2AM,
  sm2FM,
  sm3AM,
  sm3FM,
  sm4Start,
  sm3FMFM,
  sm3AMFM,
  sm3FMAM,
  sm3AMAM,
  sm6Start,
  sm2Percussion,
  sm3Percussion,
} SynthMode;

struct Operator;
struct Channel;
struct Chip;

// The envelope function of an operator's state: its level for this sample.
typedef int32_t (*VolumeHandler)(Operator *op);
// The block function of a channel's synthesis mode: adds `samples` samples
// (frames for the stereo modes) to `output` and returns the channel after
// those it consumed.
typedef Channel *(*SynthHandler)(Channel *ch, Chip *chip, uint32_t samples, int32_t *output);

struct Operator {
  // Envelope states, in the order of the handler table.
  enum State { OFF, RELEASE, SUSTAIN, DECAY, ATTACK };

  VolumeHandler volHandler;
  const int16_t *waveBase;  // this waveform's start in WaveTable
  uint32_t waveMask;
  uint32_t waveStart;    // phase at key-on, already shifted by 22
  uint32_t waveIndex;    // phase; the top 10 bits index the wave
  uint32_t waveAdd;      // phase step without vibrato
  uint32_t waveCurrent;  // phase step of the current block
  uint32_t chanData;     // copy of the channel's data word
  uint32_t freqMul;
  uint32_t vibrato;
  int32_t sustainLevel;
  int32_t totalLevel;
  uint32_t currentLevel;  // total level plus this block's tremolo
  int32_t volume;         // envelope, 0 (full) .. 511 (silent)
  uint32_t attackAdd, decayAdd, releaseAdd;
  uint32_t rateIndex;  // envelope accumulator, 24 fraction bits
  uint8_t rateZero;    // bit per state whose rate is zero
  uint8_t keyOn;       // bit 0 normal key-on, bit 1 rhythm key-on
  uint8_t reg20, reg40, reg60, reg80, regE0;
  uint8_t state;
  uint8_t tremoloMask;  // 0 or 0xFF
  uint8_t vibStrength;
  uint8_t ksr;
};

struct Channel {
  Operator op[2];
  SynthHandler synthHandler;
  // Bits 0..9 F-number, 10..12 block, 16..23 key-scale level base, 24..27
  // key code.
  uint32_t chanData;
  int32_t old[2];     // the modulator's last two outputs, for feedback
  uint8_t feedback;   // right shift of the feedback sum (31: none)
  uint8_t regB0, regC0;
  // Bits 0..5: the four-operator enable bit of register 0x104 covering this
  // channel; 0x80: second channel of its pair; 0x40: a rhythm channel.
  uint8_t fourMask;
  int8_t maskLeft, maskRight;  // 0 or all ones
};

struct Chip {
  uint32_t lfoCounter, lfoAdd;
  uint32_t noiseCounter, noiseAdd, noiseValue;
  uint32_t freqMul[16];
  uint32_t linearRates[76];
  uint32_t attackRates[76];
  // In an order in which the two channels of each four-operator pair are
  // neighbours: register channel n of a bank is stored at (n % 3) * 2 + n / 3
  // for n below 6, at n for 6..8; the second bank adds 9.
  Channel chan[18];
  uint8_t reg104, reg08, reg04, regBD;
  uint8_t vibratoIndex, tremoloIndex;
  int8_t vibratoSign;
  uint8_t vibratoShift, tremoloValue;
  uint8_t vibratoStrength, tremoloStrength;
  uint8_t waveFormMask;
  uint8_t opl3Active;  // 0 or all ones
};

// The shared tables, built once by DBOPL_InitTables.
extern uint16_t MulTable[384];
extern int16_t WaveTable[4096];
extern uint8_t KslTable[128];
extern uint8_t TremoloTable[52];

void DBOPL_InitTables(void);

void Chip__Chip(Chip *chip);
void Chip__Setup(Chip *chip, uint32_t rate);
// reg 0..0x1FF (bit 8 selects the second bank).
void Chip__WriteReg(Chip *chip, uint32_t reg, uint8_t val);
// The register a write to one of the four OPL3 ports selects.
uint32_t Chip__WriteAddr(Chip *chip, uint32_t port, uint8_t val);
// `total` mono samples, written (not added).
void Chip__GenerateBlock2(Chip *chip, uint32_t total, int32_t *output);
// `total` stereo frames, written (not added).
void Chip__GenerateBlock3(Chip *chip, uint32_t total, int32_t *output);

void Operator__KeyOn(Operator *op, uint8_t mask);
void Operator__KeyOff(Operator *op, uint8_t mask);
bool Operator__Silent(const Operator *op);

#endif
