// OPL FM synthesis emulator.
//
// Sections:
//   1. Tables
//   2. Operators: registers, frequency, rates, envelope, samples
//   3. Channels: registers, synthesis blocks, rhythm
//   4. The chip: set-up, register decoding, LFO and noise, block generation
//
// The arithmetic is 32-bit integer throughout, unsigned where the phase and
// the accumulators wrap; signed values are only ever shifted right where the
// chip's design shifts them arithmetically. Changing an order or a width
// here changes the sound.

#include "dbopl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// 1. Tables
// ---------------------------------------------------------------------------

static const double OPLRATE = 49715.90277777778;

enum {
  WAVE_SH = 22,          // the phase's top 10 bits index the wave
  WAVE_MASK = (1 << WAVE_SH) - 1,
  LFO_SH = 12,
  // One LFO step spans 256 chip samples, held with 12 fraction bits. This must stay a power of
  // two, because ForwardLFO wraps its counter with a mask.
  LFO_MAX = 256 << LFO_SH,
  RATE_SH = 24,
  RATE_MASK = (1 << RATE_SH) - 1,
  MUL_SH = 16,
  // Levels are attenuations: 0 is loudest and 511 the most the envelope holds. One step is 1/32 of
  // an octave of amplitude, about 0.19 dB.
  ENV_MAX = 511,
  ENV_LIMIT = 384,       // a level at or above this is silent
  TREMOLO_TABLE = 52,
  // Channel data packs the frequency in bits 0 to 9, the block in bits 10 to 12, the KSL base in
  // bits 16 to 23 and the key code from bit 24.
  SHIFT_KSLBASE = 16,
  SHIFT_KEYCODE = 24,
  MASK_KSR = 0x10,
  MASK_SUSTAIN = 0x20,
  MASK_VIBRATO = 0x40,
  MASK_TREMOLO = 0x80,
};

static inline bool EnvSilent(uint32_t level)
{
  return level >= ENV_LIMIT;
}

// Indexed by total attenuation. Its size equals ENV_LIMIT, so a level must pass EnvSilent before
// it is used as an index here.
uint16_t MulTable[384];
int16_t WaveTable[4096];
uint8_t KslTable[128];
uint8_t TremoloTable[TREMOLO_TABLE];

// The waves overlap inside WaveTable, each being a window given by a base and a mask. Waveform 1
// runs from 0x200 through 1024 entries, a positive half sine and then silence; waveform 2 takes
// the same base but wraps after 512, which repeats the positive half.
static const uint16_t WaveBaseTable[8] = {0x000, 0x200, 0x200, 0x800, 0xa00, 0xc00, 0x100, 0x400};
// The mask 512 keeps a single index bit, so waveform 6 reads just entries 0x100 and 0x300, the
// negative and positive peaks of the sine, and gives a square wave.
static const uint16_t WaveMaskTable[8] = {1023, 1023, 511, 511, 1023, 1023, 512, 1023};
// The phase a key-on starts from. Waveform 0 stores its negative half first, so it starts at 512,
// where the positive half begins.
static const uint16_t WaveStartTable[8] = {512, 0, 0, 0, 0, 512, 512, 256};
static const uint8_t KslCreateTable[16] = {64, 32, 24, 19, 16, 12, 11, 10, 8, 6, 5, 4, 3, 2, 1, 0};
// Indexed by the top two bits of register 0x40. The shift of 31 reduces the KSL byte to 0, which
// turns key scaling off without a branch.
static const uint8_t KslShiftTable[4] = {31, 1, 2, 0};
// Low three bits: the shift; the sign bit: negate.
static const int8_t VibratoTable[8] = {1, 0, 1, 30, -127, -128, -127, -98};
// The multiplier times two, by register value.
static const uint8_t FreqCreateTable[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// The length of a whole attack in chip samples before the shift from EnvelopeSelect is applied;
// Chip__Setup searches for steps that match it.
static const uint8_t AttackSamplesTable[13] = {69, 55, 46, 40, 35, 29, 23, 20, 19, 15, 11, 10, 9};
static const uint8_t EnvelopeIncreaseTable[13] = {4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32};

// Register to channel and register to operator, each stored plus one so that
// 0 means "no such channel or operator".
static uint8_t ChanOffsetTable[32];
static uint8_t OpOffsetTable[64];

static bool doneTables;

void DBOPL_InitTables(void)
{
  // The tables are shared by every chip and do not depend on the sample rate, so one build serves
  // them all. It has to happen before Chip__Setup, whose register writes find no channel or
  // operator while the offset tables are still zero.
  if (doneTables)
    return;
  doneTables = true;

  for (int i = 0; i < 384; i++) {
    int s = i * 8;
    // Each entry is a 16-bit fraction that halves every 32 entries: entry 0 is about 65359, entry
    // 32 about 32680. Adding attenuations thus multiplies amplitudes.
    double val = 0.5 + pow(2.0, -1.0 + (255 - s) * (1.0 / 256)) * (1 << MUL_SH);
    MulTable[i] = (uint16_t)val;
  }
  // This sine has to be filled first, since the later loops copy from it. Sampling at i + 0.5
  // keeps both halves symmetrical and free of an exact zero; entry 0 comes out as -12.
  for (int i = 0; i < 512; i++) {
    WaveTable[0x200 + i] = (int16_t)(sin((i + 0.5) * (M_PI / 512.0)) * 4084);
    WaveTable[0x000 + i] = (int16_t)-WaveTable[0x200 + i];
  }
  for (int i = 0; i < 256; i++) {
    // An exponential fall from 4074 to 16 that halves every 32 entries, mirrored with the opposite
    // sign below 0x700.
    WaveTable[0x700 + i] = (int16_t)(0.5 + pow(2.0, -1.0 + (255 - i * 8) * (1.0 / 256)) * 4085);
    WaveTable[0x6ff - i] = (int16_t)-WaveTable[0x700 + i];
  }
  for (int i = 0; i < 256; i++) {
    // The silent stretches hold the first entry, as the chip's log table does.
    WaveTable[0x400 + i] = WaveTable[0];
    WaveTable[0x500 + i] = WaveTable[0];
    WaveTable[0x900 + i] = WaveTable[0];
    WaveTable[0xc00 + i] = WaveTable[0];
    WaveTable[0xd00 + i] = WaveTable[0];
    WaveTable[0x800 + i] = WaveTable[0x200 + i];
    // Reading every second entry squeezes a half sine into 256 entries, which doubles the pitch of
    // that stretch.
    WaveTable[0xa00 + i] = WaveTable[0x200 + i * 2];
    WaveTable[0xb00 + i] = WaveTable[0x000 + i * 2];
    WaveTable[0xe00 + i] = WaveTable[0x200 + i * 2];
    WaveTable[0xf00 + i] = WaveTable[0x200 + i * 2];
  }
  for (int oct = 0; oct < 8; oct++) {
    int base = oct * 8;
    for (int i = 0; i < 16; i++) {
      // Sixteen entries for each octave, from the top four frequency bits. Low notes clamp to 0,
      // and the largest value is (56 - 0) * 4 = 224, so it fits a byte. Every entry is a multiple
      // of 4, which Operator__UpdateFrequency relies on.
      int val = base - KslCreateTable[i];
      if (val < 0)
        val = 0;
      KslTable[oct * 16 + i] = (uint8_t)(val * 4);
    }
  }
  // A triangle: 0 up to 25, then 25 back down to 0.
  for (int i = 0; i < TREMOLO_TABLE / 2; i++) {
    TremoloTable[i] = (uint8_t)i;
    TremoloTable[TREMOLO_TABLE - 1 - i] = (uint8_t)i;
  }
  for (int i = 0; i < 32; i++) {
    int index = i & 0xf;
    if (index >= 9) {
      ChanOffsetTable[i] = 0;
      continue;
    }
    // Register channels 0 to 5 are stored as 0, 2, 4, 1, 3, 5. This puts channels 0 and 3, 1 and
    // 4, and 2 and 5 side by side, so that a four-operator pair can be reached as ch and ch + 1.
    if (index < 6)
      index = (index % 3) * 2 + index / 3;
    if (i >= 16)
      index += 9;
    ChanOffsetTable[i] = (uint8_t)(index + 1);
  }
  for (int i = 0; i < 64; i++) {
    // Each group of eight offsets has six operators, and each fourth group has none.
    if (i % 8 >= 6 || (i / 8) % 4 == 3) {
      OpOffsetTable[i] = 0;
      continue;
    }
    int chNum = (i / 8) * 3 + (i % 8) % 3;
    // The second bank's channels are 16 and up in the channel table.
    if (chNum >= 12)
      chNum += 16 - 12;
    int opNum = (i % 8) / 3;
    // Needs the channel table built above. Offset 8 gives channel number 3, which is stored at
    // position 1, so the result is 1 * 2 + 0 + 1 = 3: operator 0 of chan[1].
    OpOffsetTable[i] = (uint8_t)((ChanOffsetTable[chNum] - 1) * 2 + opNum + 1);
  }
}

// ---------------------------------------------------------------------------
// 2. Operators
// ---------------------------------------------------------------------------

static int32_t Operator__TemplateVolumeOFF(Operator *op);
static int32_t Operator__TemplateVolumeRELEASE(Operator *op);
static int32_t Operator__TemplateVolumeSUSTAIN(Operator *op);
static int32_t Operator__TemplateVolumeDECAY(Operator *op);
static int32_t Operator__TemplateVolumeATTACK(Operator *op);

// Indexed directly by the operator's state, so the order here must match the values of the state
// constants.
static const VolumeHandler VolumeHandlerTable[5] = {
  Operator__TemplateVolumeOFF,   Operator__TemplateVolumeRELEASE, Operator__TemplateVolumeSUSTAIN,
  Operator__TemplateVolumeDECAY, Operator__TemplateVolumeATTACK,
};

// State and handler must change together; go through this function instead of assigning the state
// alone.
static inline void Operator__SetState(Operator *op, uint8_t s)
{
  op->state = s;
  op->volHandler = VolumeHandlerTable[s];
}

// Leaves the operator silent at full attenuation. The wave mask and frequency multiplier are still
// zero until the register writes in Chip__Setup fill them in.
static void Operator__Operator(Operator *op)
{
  memset(op, 0, sizeof(*op));
  op->waveBase = WaveTable;
  Operator__SetState(op, Operator::OFF);
  // One bit for each state, set when the envelope cannot move in that state. The OFF bit is set
  // here and stays set.
  op->rateZero = 1 << Operator::OFF;
  op->sustainLevel = ENV_MAX;
  op->currentLevel = ENV_MAX;
  op->totalLevel = ENV_MAX;
  op->volume = ENV_MAX;
}

// Tells whether a whole block can be skipped. A quiet level is not enough: an attack begins near
// 511 and must be run to become audible, so the current state must also have a rate of zero.
// Tremolo is left out because it can only add attenuation.
bool Operator__Silent(const Operator *op)
{
  if (!EnvSilent((uint32_t)(op->totalLevel + op->volume)))
    return false;
  if (!(op->rateZero & (1 << op->state)))
    return false;
  return true;
}

static void Operator__UpdateAttack(Operator *op, const Chip *chip)
{
  uint8_t rate = op->reg60 >> 4;
  if (rate) {
    // The index is four times the rate plus the key scaling. Both parts reach at most 15, so the
    // largest index is 60 + 15 = 75, the last of the 76 rates.
    op->attackAdd = chip->attackRates[(rate << 2) + op->ksr];
    op->rateZero &= (uint8_t)~(1 << Operator::ATTACK);
  } else {
    op->attackAdd = 0;
    op->rateZero |= 1 << Operator::ATTACK;
  }
}

static void Operator__UpdateDecay(Operator *op, const Chip *chip)
{
  uint8_t rate = op->reg60 & 0xf;
  if (rate) {
    op->decayAdd = chip->linearRates[(rate << 2) + op->ksr];
    op->rateZero &= (uint8_t)~(1 << Operator::DECAY);
  } else {
    op->decayAdd = 0;
    op->rateZero |= 1 << Operator::DECAY;
  }
}

static void Operator__UpdateRelease(Operator *op, const Chip *chip)
{
  uint8_t rate = op->reg80 & 0xf;
  if (rate) {
    op->releaseAdd = chip->linearRates[(rate << 2) + op->ksr];
    op->rateZero &= (uint8_t)~(1 << Operator::RELEASE);
    // Without the sustain bit the SUSTAIN state keeps releasing at this same rate, so its
    // zero-rate bit has to follow the release bit. With the bit set, Write20 has already marked
    // SUSTAIN as not moving.
    if (!(op->reg20 & MASK_SUSTAIN))
      op->rateZero &= (uint8_t)~(1 << Operator::SUSTAIN);
  } else {
    op->rateZero |= 1 << Operator::RELEASE;
    op->releaseAdd = 0;
    if (!(op->reg20 & MASK_SUSTAIN))
      op->rateZero |= 1 << Operator::SUSTAIN;
  }
}

// Adds the register's level, in steps of four envelope units, to the scaled KSL base. For reg40 =
// 0x45 and a base of 224 the result is (5 << 2) + (224 >> 1) = 132.
static void Operator__UpdateAttenuation(Operator *op)
{
  uint8_t kslBase = (uint8_t)((op->chanData >> SHIFT_KSLBASE) & 0xff);
  uint32_t tl = op->reg40 & 0x3f;
  uint8_t kslShift = KslShiftTable[op->reg40 >> 6];
  op->totalLevel = (int32_t)(tl << 2);
  op->totalLevel += kslBase >> kslShift;
}

static void Operator__UpdateFrequency(Operator *op)
{
  uint32_t freq = op->chanData & ((1 << 10) - 1);
  // The mask also covers the two lowest bits of the KSL base, but those are zero because the table
  // holds multiples of 4, so the block stays within 0 to 7.
  uint32_t block = (op->chanData >> 10) & 0xff;
  // The phase step for each output sample, where a full turn is 2^32. At the chip's own rate,
  // frequency 580 in block 4 with multiplier 1 gives 9280 * 4096 = 38010880, about 113 samples a
  // cycle or 440 Hz.
  op->waveAdd = (freq << block) * op->freqMul;
  if (op->reg20 & MASK_VIBRATO) {
    // The top three frequency bits set the vibrato depth, so it grows with pitch. The second value
    // is that depth in phase-step units, ready to be added to waveAdd.
    op->vibStrength = (uint8_t)(freq >> 7);
    op->vibrato = ((uint32_t)op->vibStrength << block) * op->freqMul;
  } else {
    op->vibStrength = 0;
    op->vibrato = 0;
  }
}

static void Operator__UpdateRates(Operator *op, const Chip *chip)
{
  uint8_t newKsr = (uint8_t)((op->chanData >> SHIFT_KEYCODE) & 0xff);
  // With key scaling reduced, a key code of 0 to 15 shrinks to 0 to 3. All three rates are
  // recomputed when the result differs, as each index contains it.
  if (!(op->reg20 & MASK_KSR))
    newKsr >>= 2;
  if (op->ksr == newKsr)
    return;
  op->ksr = newKsr;
  Operator__UpdateAttack(op, chip);
  Operator__UpdateDecay(op, chip);
  Operator__UpdateRelease(op, chip);
}

// Moves the rate counter on by one sample and returns the whole envelope steps due. The 24-bit
// fraction is kept, so slow rates add up over many samples without loss.
static inline uint32_t Operator__RateForward(Operator *op, uint32_t add)
{
  op->rateIndex += add;
  uint32_t ret = op->rateIndex >> RATE_SH;
  op->rateIndex &= RATE_MASK;
  return ret;
}

static int32_t Operator__TemplateVolumeOFF(Operator *)
{
  return ENV_MAX;
}

static int32_t Operator__TemplateVolumeATTACK(Operator *op)
{
  int32_t vol = op->volume;
  int32_t change = (int32_t)Operator__RateForward(op, op->attackAdd);
  if (!change)
    return vol;
  // ~vol is -(vol + 1), so the step shrinks as the level nears 0 and the curve is exponential.
  // From 511 a change of 1 gives -512 >> 3 = -64, hence 447. The arithmetic shift rounds down, so
  // the level always moves by at least 1 and eventually passes below 0, which is what ends the
  // attack.
  vol += (~vol * change) >> 3;
  if (vol < 0) {
    op->volume = 0;
    op->rateIndex = 0;
    Operator__SetState(op, Operator::DECAY);
    return 0;
  }
  op->volume = vol;
  return vol;
}

static int32_t Operator__TemplateVolumeDECAY(Operator *op)
{
  int32_t vol = op->volume;
  vol += (int32_t)Operator__RateForward(op, op->decayAdd);
  if (vol >= op->sustainLevel) {
    // Overshooting the maximum attenuation ends the note at once.
    if (vol >= ENV_MAX) {
      op->volume = ENV_MAX;
      Operator__SetState(op, Operator::OFF);
      return ENV_MAX;
    }
    // The level is kept even if it overshot the sustain level. The fraction is dropped so that the
    // next state starts on a fresh step.
    op->rateIndex = 0;
    Operator__SetState(op, Operator::SUSTAIN);
  }
  op->volume = vol;
  return vol;
}

static int32_t Operator__TemplateVolumeRELEASE(Operator *op)
{
  int32_t vol = op->volume;
  vol += (int32_t)Operator__RateForward(op, op->releaseAdd);
  if (vol >= ENV_MAX) {
    op->volume = ENV_MAX;
    Operator__SetState(op, Operator::OFF);
    return ENV_MAX;
  }
  op->volume = vol;
  return vol;
}

static int32_t Operator__TemplateVolumeSUSTAIN(Operator *op)
{
  // Without the sustain bit the note goes on releasing.
  if (op->reg20 & MASK_SUSTAIN)
    return op->volume;
  // The state remains SUSTAIN while the level falls, until the release handler reaches the maximum
  // and switches the operator off.
  return Operator__TemplateVolumeRELEASE(op);
}

// Each call advances the envelope by one sample, so it must run once per operator per sample. The
// base level comes from Operator__Prepare and holds for the block.
static inline uint32_t Operator__ForwardVolume(Operator *op)
{
  return op->currentLevel + (uint32_t)op->volHandler(op);
}

static inline uint32_t Operator__ForwardWave(Operator *op)
{
  // The phase steps before it is read, and its wrap at 32 bits is the wrap of the wave. The
  // returned index is 0 to 1023, before the waveform's own mask.
  op->waveIndex += op->waveCurrent;
  return op->waveIndex >> WAVE_SH;
}

static void Operator__Write20(Operator *op, const Chip *chip, uint8_t val)
{
  uint8_t change = op->reg20 ^ val;
  if (!change)
    return;
  // Stored before the updates below, because they read their flags from reg20 and not from val.
  op->reg20 = val;
  op->tremoloMask = (val & MASK_TREMOLO) ? 0xff : 0;
  if (change & MASK_KSR)
    Operator__UpdateRates(op, chip);
  // With sustain on the level holds.
  if ((op->reg20 & MASK_SUSTAIN) || !op->releaseAdd)
    op->rateZero |= 1 << Operator::SUSTAIN;
  else
    op->rateZero &= (uint8_t)~(1 << Operator::SUSTAIN);
  if (change & (0xf | MASK_VIBRATO)) {
    // The low four bits select the multiplier, already scaled to the output rate by Chip__Setup.
    op->freqMul = chip->freqMul[val & 0xf];
    Operator__UpdateFrequency(op);
  }
}

static void Operator__Write40(Operator *op, const Chip *, uint8_t val)
{
  if (!(op->reg40 ^ val))
    return;
  op->reg40 = val;
  Operator__UpdateAttenuation(op);
}

// Always stored, even unchanged.
static void Operator__Write60(Operator *op, const Chip *chip, uint8_t val)
{
  uint8_t change = op->reg60 ^ val;
  op->reg60 = val;
  if (change & 0x0f)
    Operator__UpdateDecay(op, chip);
  if (change & 0xf0)
    Operator__UpdateAttack(op, chip);
}

static void Operator__Write80(Operator *op, const Chip *chip, uint8_t val)
{
  uint8_t change = op->reg80 ^ val;
  if (!change)
    return;
  op->reg80 = val;
  uint8_t sustain = val >> 4;
  // 15 means the lowest level of all: 0x1F.
  sustain |= (sustain + 1) & 0x10;
  // A value of 4 gives 64, about 12 dB down; 15 becomes 31 and gives 496, so such a note decays
  // well past the silent limit.
  op->sustainLevel = sustain << 4;
  if (change & 0x0f)
    Operator__UpdateRelease(op, chip);
}

static void Operator__WriteE0(Operator *op, const Chip *chip, uint8_t val)
{
  if (!(op->regE0 ^ val))
    return;
  // OPL3 mode can always select all eight waveforms.
  uint8_t waveForm = val & ((0x3 & chip->waveFormMask) | (0x7 & chip->opl3Active));
  op->regE0 = val;
  op->waveBase = WaveTable + WaveBaseTable[waveForm];
  // Used at the next key-on; a note already sounding keeps its phase and just reads another
  // window.
  op->waveStart = (uint32_t)WaveStartTable[waveForm] << WAVE_SH;
  op->waveMask = WaveMaskTable[waveForm];
}

// The mask says who holds the key: 1 for the channel's key-on bit, 2 for the rhythm register. The
// attack starts from whatever level is left, so a retriggered note does not jump to silence first.
void Operator__KeyOn(Operator *op, uint8_t mask)
{
  if (!op->keyOn) {
    // A key already held (by either path) neither restarts the phase nor
    // the envelope.
    op->waveIndex = op->waveStart;
    op->rateIndex = 0;
    Operator__SetState(op, Operator::ATTACK);
  }
  op->keyOn |= mask;
}

void Operator__KeyOff(Operator *op, uint8_t mask)
{
  op->keyOn &= (uint8_t)~mask;
  // The release starts once both holders have let go. An operator that is off stays off, so
  // repeated key-offs do not wake it.
  if (!op->keyOn && op->state != Operator::OFF)
    Operator__SetState(op, Operator::RELEASE);
}

// The caller must have checked vol against the silent limit. The index may be out of range or
// wrapped, since the mask brings it back into the wave.
static inline int32_t Operator__GetWave(const Operator *op, uint32_t index, uint32_t vol)
{
  return (op->waveBase[index & op->waveMask] * (int32_t)MulTable[vol]) >> MUL_SH;
}

static inline int32_t Operator__GetSample(Operator *op, int32_t modulation)
{
  uint32_t vol = Operator__ForwardVolume(op);
  if (EnvSilent(vol)) {
    // The phase runs on during silence, so that an operator which fades back in is still in step
    // with the others.
    op->waveIndex += op->waveCurrent;
    return 0;
  }
  uint32_t index = Operator__ForwardWave(op) + (uint32_t)modulation;
  return Operator__GetWave(op, index, vol);
}

static inline void Operator__Prepare(Operator *op, const Chip *chip)
{
  // Tremolo and vibrato are applied once here, before the sample loop. That is valid because
  // Chip__ForwardLFO ends each block where the LFO next changes.
  op->currentLevel = (uint32_t)op->totalLevel + (chip->tremoloValue & op->tremoloMask);
  op->waveCurrent = op->waveAdd;
  // Skips the step when the shift leaves nothing: a depth of 4 survives a shift of 1 as 2, but a
  // shift of 6 makes it 0.
  if (op->vibStrength >> chip->vibratoShift) {
    int32_t add = (int32_t)(op->vibrato >> chip->vibratoShift);
    int32_t neg = chip->vibratoSign;
    // Negated when the sign is -1.
    add = (add ^ neg) - neg;
    op->waveCurrent += (uint32_t)add;
  }
}

// ---------------------------------------------------------------------------
// 3. Channels
// ---------------------------------------------------------------------------

// Operator n of a channel and the ones after it: 0 and 1 its own, 2 and 3 the
// next channel's, 4 and 5 the one after.
static inline Operator *Channel__Op(Channel *ch, int n)
{
  // Reaches past the given channel, so ch must be an element of the chip's channel array with
  // enough channels after it.
  return &(ch + (n >> 1))->op[n & 1];
}

template <SynthMode mode>
static Channel *Channel__BlockTemplate(Channel *ch, Chip *chip, uint32_t samples, int32_t *output);

static void Channel__Channel(Channel *ch)
{
  memset(ch, 0, sizeof(*ch));
  Operator__Operator(&ch->op[0]);
  Operator__Operator(&ch->op[1]);
  // All ones passes a sample through the AND unchanged, so both sides start audible.
  ch->maskLeft = -1;
  ch->maskRight = -1;
  ch->feedback = 31;
  ch->synthHandler = Channel__BlockTemplate<sm2FM>;
}

static void Channel__SetChanData(Channel *ch, const Chip *chip, uint32_t data)
{
  // Taken before the old data is overwritten. Both operators need the new data before their update
  // functions run, as those read their own copy.
  uint32_t change = ch->chanData ^ data;
  ch->chanData = data;
  ch->op[0].chanData = data;
  ch->op[1].chanData = data;
  // A frequency write brought us here: the frequency always changes.
  Operator__UpdateFrequency(&ch->op[0]);
  Operator__UpdateFrequency(&ch->op[1]);
  if (change & (0xffu << SHIFT_KSLBASE)) {
    Operator__UpdateAttenuation(&ch->op[0]);
    Operator__UpdateAttenuation(&ch->op[1]);
  }
  if (change & (0xffu << SHIFT_KEYCODE)) {
    Operator__UpdateRates(&ch->op[0], chip);
    Operator__UpdateRates(&ch->op[1], chip);
  }
}

static void Channel__UpdateFrequency(Channel *ch, const Chip *chip, uint8_t fourOp)
{
  // Drops the old KSL base and key code and derives them again. For frequency 580 in block 4 the
  // data is 0x1244: the table index is 0x49, the base 104, and the key code 8 plus one frequency
  // bit, here 9 with note select 0.
  uint32_t data = ch->chanData & 0xffff;
  uint32_t kslBase = KslTable[data >> 6];
  uint32_t keyCode = (data & 0x1c00) >> 9;
  if (chip->reg08 & 0x40)
    keyCode |= (data & 0x100) >> 8;  // note select 1
  else
    keyCode |= (data & 0x200) >> 9;  // note select 0
  data |= (keyCode << SHIFT_KEYCODE) | (kslBase << SHIFT_KSLBASE);
  Channel__SetChanData(ch, chip, data);
  if (fourOp & 0x3f)
    Channel__SetChanData(ch + 1, chip, data);
}

static void Channel__WriteA0(Channel *ch, const Chip *chip, uint8_t val)
{
  // Register 0x104 carries its own top bit, so a second channel gives exactly 0x80 when its pair
  // is off and more than 0x80 when it is on. A first channel gives the pair bit alone.
  uint8_t fourOp = chip->reg104 & chip->opl3Active & ch->fourMask;
  // The second channel of a four-operator pair follows the first.
  if (fourOp > 0x80)
    return;
  uint32_t change = (ch->chanData ^ val) & 0xff;
  if (change) {
    // XOR with the masked difference replaces the low eight frequency bits and leaves the rest of
    // the data alone.
    ch->chanData ^= change;
    Channel__UpdateFrequency(ch, chip, fourOp);
  }
}

static void Channel__WriteB0(Channel *ch, const Chip *chip, uint8_t val)
{
  uint8_t fourOp = chip->reg104 & chip->opl3Active & ch->fourMask;
  if (fourOp > 0x80)
    return;
  // The low five bits of the register are the top two frequency bits and the block. They are
  // applied before the key-on below, so the note starts at its new pitch.
  uint32_t change = (ch->chanData ^ ((uint32_t)val << 8)) & 0x1f00;
  if (change) {
    ch->chanData ^= change;
    Channel__UpdateFrequency(ch, chip, fourOp);
  }
  // Only a change of the key-on bit is cached.
  if (!((val ^ ch->regB0) & 0x20))
    return;
  ch->regB0 = val;
  if (val & 0x20) {
    Operator__KeyOn(&ch->op[0], 0x1);
    Operator__KeyOn(&ch->op[1], 0x1);
    // In four-operator mode the second channel ignores its own key register, so its operators are
    // keyed from here.
    if (fourOp & 0x3f) {
      Operator__KeyOn(&(ch + 1)->op[0], 1);
      Operator__KeyOn(&(ch + 1)->op[1], 1);
    }
  } else {
    Operator__KeyOff(&ch->op[0], 0x1);
    Operator__KeyOff(&ch->op[1], 0x1);
    if (fourOp & 0x3f) {
      Operator__KeyOff(&(ch + 1)->op[0], 1);
      Operator__KeyOff(&(ch + 1)->op[1], 1);
    }
  }
}

static void Channel__WriteC0(Channel *ch, const Chip *chip, uint8_t val)
{
  uint8_t change = val ^ ch->regC0;
  if (!change)
    return;
  ch->regC0 = val;
  // Values 1 to 7 become shifts of 8 down to 2, so each step doubles the feedback.
  ch->feedback = (val >> 1) & 7;
  if (ch->feedback)
    ch->feedback = 9 - ch->feedback;  // onto the 10-bit wave index
  else
    ch->feedback = 31;
  bool rhythm = (ch->fourMask & 0x40) && (chip->regBD & 0x20);
  if (chip->opl3Active) {
    if ((chip->reg104 & ch->fourMask) & 0x3f) {
      Channel *chan0, *chan1;
      if (!(ch->fourMask & 0x80)) {
        chan0 = ch;
        chan1 = ch + 1;
      } else {
        chan0 = ch - 1;
        chan1 = ch;
      }
      // The connection bits of both channels choose among four layouts, so a write to either one
      // must re-evaluate the pair. The handler goes on the first channel, which renders for both
      // and makes the block loop step over the second.
      uint8_t synth = (uint8_t)(((chan0->regC0 & 1) << 0) | ((chan1->regC0 & 1) << 1));
      switch (synth) {
      case 0:
        chan0->synthHandler = Channel__BlockTemplate<sm3FMFM>;
        break;
      case 1:
        chan0->synthHandler = Channel__BlockTemplate<sm3AMFM>;
        break;
      case 2:
        chan0->synthHandler = Channel__BlockTemplate<sm3FMAM>;
        break;
      case 3:
        chan0->synthHandler = Channel__BlockTemplate<sm3AMAM>;
        break;
      }
    } else if (rhythm) {
      // A rhythm channel in rhythm mode keeps the percussion handler.
    } else if (val & 1) {
      ch->synthHandler = Channel__BlockTemplate<sm3AM>;
    } else {
      ch->synthHandler = Channel__BlockTemplate<sm3FM>;
    }
    // Panning exists only in OPL3 mode; the mono handlers do not read these masks.
    ch->maskLeft = (val & 0x10) ? -1 : 0;
    ch->maskRight = (val & 0x20) ? -1 : 0;
  } else {
    if (rhythm) {
    } else if (val & 1) {
      ch->synthHandler = Channel__BlockTemplate<sm2AM>;
    } else {
      ch->synthHandler = Channel__BlockTemplate<sm2FM>;
    }
  }
}

// Re-runs the 0xC0 handling with the stored value.
static void Channel__ResetC0(Channel *ch, const Chip *chip)
{
  uint8_t val = ch->regC0;
  // Inverting every bit makes the stored value differ from val, so WriteC0 does not return early.
  // It stores val again itself.
  ch->regC0 ^= 0xff;
  Channel__WriteC0(ch, chip, val);
}

static uint32_t Chip__ForwardNoise(Chip *chip);

// Renders one sample of the rhythm section from the six operators of channels 6, 7 and 8. The
// hi-hat, snare and cymbal do not read their waves by their own phase alone: they share bits of
// the phases of operators 2 and 5 and the noise bit.
template <bool opl3Mode>
static inline void Channel__GeneratePercussion(Channel *ch, Chip *chip, int32_t *output)
{
  // Bass drum.
  int32_t mod = (int32_t)((uint32_t)(ch->old[0] + ch->old[1]) >> ch->feedback);
  ch->old[0] = ch->old[1];
  ch->old[1] = Operator__GetSample(Channel__Op(ch, 0), mod);
  // In additive mode the bass drum's first operator is not heard.
  mod = (ch->regC0 & 1) ? 0 : ch->old[0];
  int32_t sample = Operator__GetSample(Channel__Op(ch, 1), mod);

  uint32_t noiseBit = Chip__ForwardNoise(chip) & 0x1;
  uint32_t c2 = Operator__ForwardWave(Channel__Op(ch, 2));
  uint32_t c5 = Operator__ForwardWave(Channel__Op(ch, 5));
  // Mixes a few bits of the two phases into one flag of value 2 or 0, used by both the hi-hat and
  // the cymbal, which ties their metallic sound together.
  uint32_t phaseBit = (((c2 & 0x88) ^ ((c2 << 5) & 0x80)) | ((c5 ^ (c5 << 2)) & 0x20)) ? 0x02 : 0x00;

  // Hi-hat.
  uint32_t hhVol = Operator__ForwardVolume(Channel__Op(ch, 2));
  if (!EnvSilent(hhVol)) {
    // Yields one of four phases: 0x034 or 0x0d0 when the flag is 0, 0x2d0 or 0x234 when it is 2,
    // the second of each pair with the noise bit set.
    uint32_t hhIndex = (phaseBit << 8) | (0x34u << (phaseBit ^ (noiseBit << 1)));
    sample += Operator__GetWave(Channel__Op(ch, 2), hhIndex, hhVol);
  }
  // Snare drum.
  uint32_t sdVol = Operator__ForwardVolume(Channel__Op(ch, 3));
  if (!EnvSilent(sdVol)) {
    // Bit 8 of the hi-hat's phase picks the half of the wave and noise flips bit 8: 0x100 or 0x000
    // in one half, 0x200 or 0x300 in the other.
    uint32_t sdIndex = (0x100 + (c2 & 0x100)) ^ (noiseBit << 8);
    sample += Operator__GetWave(Channel__Op(ch, 3), sdIndex, sdVol);
  }
  // Tom-tom.
  sample += Operator__GetSample(Channel__Op(ch, 4), 0);
  // Top cymbal.
  uint32_t tcVol = Operator__ForwardVolume(Channel__Op(ch, 5));
  if (!EnvSilent(tcVol)) {
    // The cymbal jumps between 0x100 and 0x300, the two peaks of a plain sine.
    uint32_t tcIndex = (1 + phaseBit) << 8;
    sample += Operator__GetWave(Channel__Op(ch, 5), tcIndex, tcVol);
  }
  sample *= 2;
  if (opl3Mode) {
    // Rhythm goes to both sides in full, without the channel's pan masks.
    output[0] += sample;
    output[1] += sample;
  } else {
    output[0] += sample;
  }
}

// Adds one block of a channel to the output and returns the next channel to render, which lets a
// handler consume one, two or three. The mode is a template argument, so the tests on it inside
// the loop are settled at compile time.
template <SynthMode mode>
static Channel *Channel__BlockTemplate(Channel *ch, Chip *chip, uint32_t samples, int32_t *output)
{
  // Only the operators that are heard directly are tested, since a modulator has no effect once
  // its carrier is silent. A skipped block advances neither phases nor envelopes, and clearing the
  // history keeps stale feedback out of the next note. Percussion is not skipped.
  switch (mode) {
  case sm2AM:
  case sm3AM:
    if (Operator__Silent(Channel__Op(ch, 0)) && Operator__Silent(Channel__Op(ch, 1))) {
      ch->old[0] = ch->old[1] = 0;
      return ch + 1;
    }
    break;
  case sm2FM:
  case sm3FM:
    if (Operator__Silent(Channel__Op(ch, 1))) {
      ch->old[0] = ch->old[1] = 0;
      return ch + 1;
    }
    break;
  case sm3FMFM:
    if (Operator__Silent(Channel__Op(ch, 3))) {
      ch->old[0] = ch->old[1] = 0;
      return ch + 2;
    }
    break;
  case sm3AMFM:
    if (Operator__Silent(Channel__Op(ch, 0)) && Operator__Silent(Channel__Op(ch, 3))) {
      ch->old[0] = ch->old[1] = 0;
      return ch + 2;
    }
    break;
  case sm3FMAM:
    if (Operator__Silent(Channel__Op(ch, 1)) && Operator__Silent(Channel__Op(ch, 3))) {
      ch->old[0] = ch->old[1] = 0;
      return ch + 2;
    }
    break;
  case sm3AMAM:
    if (Operator__Silent(Channel__Op(ch, 0)) && Operator__Silent(Channel__Op(ch, 2)) &&
        Operator__Silent(Channel__Op(ch, 3))) {
      ch->old[0] = ch->old[1] = 0;
      return ch + 2;
    }
    break;
  default:
    break;
  }
  Operator__Prepare(Channel__Op(ch, 0), chip);
  Operator__Prepare(Channel__Op(ch, 1), chip);
  // These comparisons depend on the order of the SynthMode values: four-operator and percussion
  // modes must come after sm4Start, and percussion modes after sm6Start.
  if (mode > sm4Start) {
    Operator__Prepare(Channel__Op(ch, 2), chip);
    Operator__Prepare(Channel__Op(ch, 3), chip);
  }
  if (mode > sm6Start) {
    Operator__Prepare(Channel__Op(ch, 4), chip);
    Operator__Prepare(Channel__Op(ch, 5), chip);
  }
  for (uint32_t i = 0; i < samples; i++) {
    if (mode == sm2Percussion) {
      Channel__GeneratePercussion<false>(ch, chip, output + i);
      continue;
    } else if (mode == sm3Percussion) {
      Channel__GeneratePercussion<true>(ch, chip, output + i * 2);
      continue;
    }
    // An unsigned shift: FB 0 shifts all but the sign bit out.
    int32_t mod = (int32_t)((uint32_t)(ch->old[0] + ch->old[1]) >> ch->feedback);
    // The history holds the first operator's last two outputs, and their sum is its feedback. What
    // goes on to the mix or the next operator is the older one, so the first operator is heard one
    // sample late.
    ch->old[0] = ch->old[1];
    ch->old[1] = Operator__GetSample(Channel__Op(ch, 0), mod);
    int32_t sample = 0;
    int32_t out0 = ch->old[0];
    if (mode == sm2AM || mode == sm3AM) {
      sample = out0 + Operator__GetSample(Channel__Op(ch, 1), 0);
    } else if (mode == sm2FM || mode == sm3FM) {
      sample = Operator__GetSample(Channel__Op(ch, 1), out0);
    } else if (mode == sm3FMFM) {
      int32_t next = Operator__GetSample(Channel__Op(ch, 1), out0);
      next = Operator__GetSample(Channel__Op(ch, 2), next);
      sample = Operator__GetSample(Channel__Op(ch, 3), next);
    } else if (mode == sm3AMFM) {
      sample = out0;
      int32_t next = Operator__GetSample(Channel__Op(ch, 1), 0);
      next = Operator__GetSample(Channel__Op(ch, 2), next);
      sample += Operator__GetSample(Channel__Op(ch, 3), next);
    } else if (mode == sm3FMAM) {
      sample = Operator__GetSample(Channel__Op(ch, 1), out0);
      int32_t next = Operator__GetSample(Channel__Op(ch, 2), 0);
      sample += Operator__GetSample(Channel__Op(ch, 3), next);
    } else if (mode == sm3AMAM) {
      sample = out0;
      int32_t next = Operator__GetSample(Channel__Op(ch, 1), 0);
      sample += Operator__GetSample(Channel__Op(ch, 2), next);
      sample += Operator__GetSample(Channel__Op(ch, 3), 0);
    }
    switch (mode) {
    case sm2AM:
    case sm2FM:
      output[i] += sample;
      break;
    case sm3AM:
    case sm3FM:
    case sm3FMFM:
    case sm3AMFM:
    case sm3FMAM:
    case sm3AMAM:
      // Samples are added, not stored, because all channels share the buffer that the block
      // generator cleared.
      output[i * 2 + 0] += sample & ch->maskLeft;
      output[i * 2 + 1] += sample & ch->maskRight;
      break;
    default:
      break;
    }
  }
  switch (mode) {
  case sm3FMFM:
  case sm3AMFM:
  case sm3FMAM:
  case sm3AMAM:
    return ch + 2;
  case sm2Percussion:
  case sm3Percussion:
    return ch + 3;
  default:
    return ch + 1;
  }
}

// ---------------------------------------------------------------------------
// 4. The chip
// ---------------------------------------------------------------------------

static inline uint32_t Chip__ForwardNoise(Chip *chip)
{
  chip->noiseCounter += chip->noiseAdd;
  uint32_t count = chip->noiseCounter >> LFO_SH;
  chip->noiseCounter &= WAVE_MASK;
  for (; count > 0; --count) {
    // When the lowest bit is set, the subtraction gives all ones and the feedback bits are flipped
    // in before the shift; otherwise the value is just shifted.
    chip->noiseValue ^= 0x800302u & (0u - (chip->noiseValue & 1));
    chip->noiseValue >>= 1;
  }
  return chip->noiseValue;
}

// Sets this block's LFO values and returns how many samples they hold for.
static uint32_t Chip__ForwardLFO(Chip *chip, uint32_t samples)
{
  // The arithmetic shift of the signed entry gives -1 or 0, and its low three bits give the shift:
  // -127 yields sign -1 and shift 1.
  chip->vibratoSign = (int8_t)(VibratoTable[chip->vibratoIndex >> 2] >> 7);
  chip->vibratoShift = (uint8_t)((VibratoTable[chip->vibratoIndex >> 2] & 7) + chip->vibratoStrength);
  // The peak of 25 adds about 4.7 dB of attenuation, or 25 >> 2 = 6, about 1.1 dB, at the weaker
  // setting.
  chip->tremoloValue = (uint8_t)(TremoloTable[chip->tremoloIndex] >> chip->tremoloStrength);

  uint32_t todo = LFO_MAX - chip->lfoCounter;
  // Rounds up to the sample on which the counter reaches its limit. The counter is below the limit
  // on entry, so the count is at least 1 and the block loops always progress. At the chip's own
  // rate a full step is 1048576 / 4096 = 256 samples.
  uint32_t count = (todo + chip->lfoAdd - 1) / chip->lfoAdd;
  if (count > samples) {
    count = samples;
    chip->lfoCounter += count * chip->lfoAdd;
  } else {
    chip->lfoCounter += count * chip->lfoAdd;
    // Keeps the overshoot, so rounding to whole samples does not make the LFO drift.
    chip->lfoCounter &= LFO_MAX - 1;
    // Four steps for each of the eight vibrato entries, hence 32 in all.
    chip->vibratoIndex = (chip->vibratoIndex + 1) & 31;
    if (chip->tremoloIndex + 1 < TREMOLO_TABLE)
      ++chip->tremoloIndex;
    else
      chip->tremoloIndex = 0;
  }
  return count;
}

static void Chip__WriteBD(Chip *chip, uint8_t val)
{
  uint8_t change = chip->regBD ^ val;
  if (!change)
    return;
  // Stored before the handlers are chosen, because Channel__ResetC0 below reads the rhythm bit
  // from it.
  chip->regBD = val;
  chip->vibratoStrength = (val & 0x40) ? 0x00 : 0x01;
  chip->tremoloStrength = (val & 0x80) ? 0x00 : 0x02;
  Channel *chan = chip->chan;
  if (val & 0x20) {
    // Channel 6 takes the percussion handler just on entry to rhythm mode. It renders channels 7
    // and 8 as well, so their own handlers are passed over.
    if (change & 0x20)
      chan[6].synthHandler =
          chip->opl3Active ? Channel__BlockTemplate<sm3Percussion> : Channel__BlockTemplate<sm2Percussion>;
    // Bass drum.
    if (val & 0x10) {
      Operator__KeyOn(&chan[6].op[0], 0x2);
      Operator__KeyOn(&chan[6].op[1], 0x2);
    } else {
      Operator__KeyOff(&chan[6].op[0], 0x2);
      Operator__KeyOff(&chan[6].op[1], 0x2);
    }
    // Hi-hat.
    if (val & 0x1)
      Operator__KeyOn(&chan[7].op[0], 0x2);
    else
      Operator__KeyOff(&chan[7].op[0], 0x2);
    // Snare.
    if (val & 0x8)
      Operator__KeyOn(&chan[7].op[1], 0x2);
    else
      Operator__KeyOff(&chan[7].op[1], 0x2);
    // Tom-tom.
    if (val & 0x4)
      Operator__KeyOn(&chan[8].op[0], 0x2);
    else
      Operator__KeyOff(&chan[8].op[0], 0x2);
    // Top cymbal.
    if (val & 0x2)
      Operator__KeyOn(&chan[8].op[1], 0x2);
    else
      Operator__KeyOff(&chan[8].op[1], 0x2);
  } else if (change & 0x20) {
    // Rhythm mode just ended: channel 6 gets its own handler back and the
    // rhythm keys all lift.
    Channel__ResetC0(&chan[6], chip);
    Operator__KeyOff(&chan[6].op[0], 0x2);
    Operator__KeyOff(&chan[6].op[1], 0x2);
    Operator__KeyOff(&chan[7].op[0], 0x2);
    Operator__KeyOff(&chan[7].op[1], 0x2);
    Operator__KeyOff(&chan[8].op[0], 0x2);
    Operator__KeyOff(&chan[8].op[1], 0x2);
  }
}

void Chip__WriteReg(Chip *chip, uint32_t reg, uint8_t val)
{
  unsigned index;
  // Bit 8 selects the second bank; the high four bits of the low byte select the register group.
  reg &= 0x1ff;
  switch ((reg & 0xf0) >> 4) {
  case 0x00:
    if (reg == 0x01) {
      chip->waveFormMask = (val & 0x20) ? 0x7 : 0x0;
    } else if (reg == 0x104) {
      if (!((chip->reg104 ^ val) & 0x3f))
        return;
      // The top bit stays set, so that the four-operator tests can compare
      // against 0x80.
      chip->reg104 = 0x80 | (val & 0x3f);
    } else if (reg == 0x105) {
      if (!((chip->opl3Active ^ val) & 1))
        return;
      // Kept as a full mask so it can be ANDed straight into waveform and four-operator tests.
      chip->opl3Active = (val & 1) ? 0xff : 0;
      // Every channel moves between the mono and stereo handlers.
      for (int i = 0; i < 18; i++)
        Channel__ResetC0(&chip->chan[i], chip);
    } else if (reg == 0x08) {
      chip->reg08 = val;
    }
    break;
  case 0x01:
  case 0x0d:
    break;
  case 0x02:
  case 0x03:
  case 0x04:
  case 0x05:
  case 0x06:
  case 0x07:
  case 0x08:
  case 0x09:
  case 0x0e:
  case 0x0f: {
    // Moves the bank bit from bit 8 to bit 5. Register 0x128 gives 0x20 | 0x08 = 40, which leads
    // to operator 0 of chan[10].
    index = ((reg >> 3) & 0x20) | (reg & 0x1f);
    if (!OpOffsetTable[index])
      break;
    int n = OpOffsetTable[index] - 1;
    Operator *op = &chip->chan[n >> 1].op[n & 1];
    switch (reg & 0xe0) {
    case 0x20:
      Operator__Write20(op, chip, val);
      break;
    case 0x40:
      Operator__Write40(op, chip, val);
      break;
    case 0x60:
      Operator__Write60(op, chip, val);
      break;
    case 0x80:
      Operator__Write80(op, chip, val);
      break;
    case 0xe0:
      Operator__WriteE0(op, chip, val);
      break;
    }
    break;
  }
  case 0x0a:
  case 0x0b:
  case 0x0c: {
    // The rhythm register exists in the first bank alone; 0x1bd falls through to the channel
    // lookup and finds no channel.
    if (reg == 0xbd) {
      Chip__WriteBD(chip, val);
      break;
    }
    // The bank bit moves to bit 4 here, as the channel table has 16 entries for each bank.
    index = ((reg >> 4) & 0x10) | (reg & 0xf);
    if (!ChanOffsetTable[index])
      break;
    Channel *ch = &chip->chan[ChanOffsetTable[index] - 1];
    switch (reg & 0xf0) {
    case 0xa0:
      Channel__WriteA0(ch, chip, val);
      break;
    case 0xb0:
      Channel__WriteB0(ch, chip, val);
      break;
    case 0xc0:
      Channel__WriteC0(ch, chip, val);
      break;
    }
    break;
  }
  }
}

// Turns a write to an address port into the register number to pass to Chip__WriteReg. In OPL2
// mode the second address port still reaches register 0x105, since otherwise OPL3 mode could not
// be switched on; its other values select the first bank. Odd ports give 0.
uint32_t Chip__WriteAddr(Chip *chip, uint32_t port, uint8_t val)
{
  switch (port & 3) {
  case 0:
    return val;
  case 2:
    if (chip->opl3Active || val == 0x05)
      return 0x100u | val;
    return val;
  }
  return 0;
}

// Leaves the chip cleared but not ready: Chip__Setup must follow before any block is generated,
// because Chip__ForwardLFO divides by lfoAdd, which is still 0 here.
void Chip__Chip(Chip *chip)
{
  memset(chip, 0, sizeof(*chip));
  for (Channel &ch : chip->chan)
    Channel__Channel(&ch);
}

// The index and shift of the rate table entry for rate value val (0..75).
static void EnvelopeSelect(uint8_t val, uint8_t *index, uint8_t *shift)
{
  // Every four rate values lower the shift by one and so double the speed, while the low two bits
  // choose a step between. Value 30 gives shift 5 and index 2. From 52 on the shift stays 0 and
  // the index alone raises the speed, up to 12.
  if (val < 13 * 4) {
    *shift = (uint8_t)(12 - (val >> 2));
    *index = val & 3;
  } else if (val < 15 * 4) {
    *shift = 0;
    *index = (uint8_t)(val - 12 * 4);
  } else {
    *shift = 0;
    *index = 12;
  }
}

// Prepares the chip for an output rate, which must not be zero, and leaves it in OPL2 mode with
// every register at 0. The tables must already exist.
void Chip__Setup(Chip *chip, uint32_t rate)
{
  // Chip samples per output sample; every counter step is multiplied by it, so pitch and timing do
  // not depend on the output rate.
  double scale = OPLRATE / (double)rate;

  chip->noiseAdd = (uint32_t)(0.5 + scale * (1 << LFO_SH));
  chip->noiseCounter = 0;
  // Must not be zero: the noise register would then stay at zero for good.
  chip->noiseValue = 1;
  chip->lfoAdd = (uint32_t)(0.5 + scale * (1 << LFO_SH));
  chip->lfoCounter = 0;
  chip->vibratoIndex = 0;
  chip->tremoloIndex = 0;

  // The multiplier table holds twice the multiplier, hence 11 and not 12.
  uint32_t freqScale = (uint32_t)(0.5 + scale * (1 << (WAVE_SH - 1 - 10)));
  for (int i = 0; i < 16; i++)
    chip->freqMul[i] = freqScale * FreqCreateTable[i];

  // The real envelope takes 8 steps to move by the value given: hence the 3.
  for (uint8_t i = 0; i < 76; i++) {
    uint8_t index, shift;
    EnvelopeSelect(i, &index, &shift);
    // For value 4 the shift is 11, so at the chip's own rate the step is 4 << 10 = 4096, and one
    // envelope level takes 2^24 / 4096 = 4096 samples.
    chip->linearRates[i] = (uint32_t)(scale * (EnvelopeIncreaseTable[index] << (RATE_SH - shift - 3)));
  }

  // The attack step whose simulated attack takes closest to the chip's
  // number of samples.
  for (uint8_t i = 0; i < 62; i++) {
    uint8_t index, shift;
    EnvelopeSelect(i, &index, &shift);
    int32_t original = (int32_t)(uint32_t)((AttackSamplesTable[index] << shift) / scale);
    int32_t guessAdd = (int32_t)(uint32_t)(scale * (EnvelopeIncreaseTable[index] << (RATE_SH - shift - 3)));
    int32_t bestAdd = guessAdd;
    uint32_t bestDiff = 1u << 30;
    for (uint32_t passes = 0; passes < 16; passes++) {
      int32_t volume = ENV_MAX;
      int32_t samples = 0;
      uint32_t count = 0;
      // Runs the same arithmetic as the attack handler, so the count is what playback will give.
      // The limit of twice the target stops guesses that are far too slow.
      while (volume > 0 && samples < original * 2) {
        count += (uint32_t)guessAdd;
        int32_t change = (int32_t)(count >> RATE_SH);
        count &= RATE_MASK;
        if (change)
          volume += (~volume * change) >> 3;
        samples++;
      }
      int32_t diff = original - samples;
      uint32_t lDiff = (uint32_t)labs(diff);
      // The best guess is remembered because a later correction can land further away than an
      // earlier one.
      if (lDiff < bestDiff) {
        bestDiff = lDiff;
        bestAdd = guessAdd;
        if (!bestDiff)
          break;
      }
      // The product wraps at 32 bits, as the search always did.
      if (diff != 0) {
        // original - diff is the simulated length, so this is its ratio to the target with 12
        // fraction bits. An attack of 110 samples against 100 gives 4505, and the step grows by
        // about a tenth. The nudge of 1 below keeps the guess moving when the ratio rounds away.
        int32_t mul = (int32_t)((uint32_t)(original - diff) << 12) / original;
        guessAdd = (int32_t)((uint32_t)guessAdd * (uint32_t)mul) >> 12;
        guessAdd += diff < 0 ? 1 : -1;
      }
    }
    chip->attackRates[i] = (uint32_t)bestAdd;
  }
  // Rate 15: full level at the first step.
  for (uint8_t i = 62; i < 76; i++)
    chip->attackRates[i] = 8 << RATE_SH;

  Channel *chan = chip->chan;
  // The low six bits name the pair's bit in register 0x104, 0x80 marks the second channel of a
  // pair and 0x40 a rhythm channel. Channels 15 to 17 keep 0. These must be set before the writes
  // below, whose handlers read them.
  chan[0].fourMask = 0x00 | (1 << 0);
  chan[1].fourMask = 0x80 | (1 << 0);
  chan[2].fourMask = 0x00 | (1 << 1);
  chan[3].fourMask = 0x80 | (1 << 1);
  chan[4].fourMask = 0x00 | (1 << 2);
  chan[5].fourMask = 0x80 | (1 << 2);
  chan[9].fourMask = 0x00 | (1 << 3);
  chan[10].fourMask = 0x80 | (1 << 3);
  chan[11].fourMask = 0x00 | (1 << 4);
  chan[12].fourMask = 0x80 | (1 << 4);
  chan[13].fourMask = 0x00 | (1 << 5);
  chan[14].fourMask = 0x80 | (1 << 5);
  chan[6].fourMask = 0x40;
  chan[7].fourMask = 0x40;
  chan[8].fourMask = 0x40;

  // Every register sees a change, so every cached value and handler is set:
  // first in OPL3 mode, then in OPL2 mode.
  Chip__WriteReg(chip, 0x105, 0x1);
  for (int i = 0; i < 512; i++) {
    // Writing 0x105 here would leave OPL3 mode in the middle of the pass.
    if (i == 0x105)
      continue;
    Chip__WriteReg(chip, (uint32_t)i, 0xff);
    Chip__WriteReg(chip, (uint32_t)i, 0x0);
  }
  Chip__WriteReg(chip, 0x105, 0x0);
  for (int i = 0; i < 255; i++) {
    Chip__WriteReg(chip, (uint32_t)i, 0xff);
    Chip__WriteReg(chip, (uint32_t)i, 0x0);
  }
}

// Writes total mono samples as raw 32-bit sums without clipping. Call it in OPL2 mode: the OPL3
// handlers write two values a sample and would run past this buffer. The work is cut at LFO steps,
// since tremolo and vibrato are constant within a block.
void Chip__GenerateBlock2(Chip *chip, uint32_t total, int32_t *output)
{
  while (total > 0) {
    uint32_t samples = Chip__ForwardLFO(chip, total);
    memset(output, 0, sizeof(int32_t) * samples);
    // There is no increment because each handler returns the channel to go on with.
    for (Channel *ch = chip->chan; ch < chip->chan + 9;)
      ch = ch->synthHandler(ch, chip, samples, output);
    total -= samples;
    output += samples;
  }
}

// The stereo counterpart, for OPL3 mode: the buffer needs 2 * total values, left and right
// interleaved, and all 18 channels are rendered.
void Chip__GenerateBlock3(Chip *chip, uint32_t total, int32_t *output)
{
  while (total > 0) {
    uint32_t samples = Chip__ForwardLFO(chip, total);
    memset(output, 0, sizeof(int32_t) * samples * 2);
    for (Channel *ch = chip->chan; ch < chip->chan + 18;)
      ch = ch->synthHandler(ch, chip, samples, output);
    total -= samples;
    output += samples * 2;
  }
}
