// The OPL FM emulator: its tables against their formulas computed here apart,
// the set-up's rates, a pure tone by zero crossings, the register handlers'
// edge cases, and pinned MD5s of the output of fixed register programs (each
// OPL2 mode, rhythm, every envelope state, vibrato, tremolo, waveforms, and
// the OPL3 side) that must not change across runs or block splits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbopl.h"
#include "music_support.h"

namespace {

const uint32_t RATE = 44100;

struct Write {
  uint32_t at;  // sample before which the write happens
  uint32_t reg;
  uint8_t val;
};

// Runs a program on a fresh chip and returns `total` samples (frames for the
// stereo chip). `split` gives the length of each generation call.
std::vector<int32_t> RunProgram(const std::vector<Write> &program, uint32_t total, bool stereo = false,
                         uint32_t (*split)(uint32_t n) = nullptr)
{
  static Chip chip;
  DBOPL_InitTables();
  Chip__Chip(&chip);
  Chip__Setup(&chip, RATE);
  std::vector<int32_t> out((size_t)total * (stereo ? 2 : 1));
  size_t w = 0;
  uint32_t pos = 0, calls = 0;
  while (pos < total) {
    while (w < program.size() && program[w].at <= pos) {
      Chip__WriteReg(&chip, program[w].reg, program[w].val);
      w++;
    }
    uint32_t end = w < program.size() ? std::min(program[w].at, total) : total;
    uint32_t n = end - pos;
    if (split)
      n = std::min(n, split(calls++));
    if (stereo)
      Chip__GenerateBlock3(&chip, n, out.data() + (size_t)pos * 2);
    else
      Chip__GenerateBlock2(&chip, n, out.data() + pos);
    pos += n;
  }
  return out;
}

std::string Hash(const std::vector<int32_t> &samples)
{
  return MusicMD5(samples.data(), samples.size() * sizeof(int32_t));
}

// A two-operator voice on register channel c (operator offsets as the chip
// numbers them).
void Voice(std::vector<Write> *p, uint32_t at, int c, uint8_t r20m, uint8_t r20c, uint8_t r40m,
           uint8_t r40c, uint8_t r60m, uint8_t r60c, uint8_t r80m, uint8_t r80c, uint8_t c0)
{
  static const int op1[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  int m = op1[c], k = op1[c] + 3;
  for (auto w : std::vector<Write>{{at, 0x20u + m, r20m}, {at, 0x20u + k, r20c}, {at, 0x40u + m, r40m},
                                   {at, 0x40u + k, r40c}, {at, 0x60u + m, r60m}, {at, 0x60u + k, r60c},
                                   {at, 0x80u + m, r80m}, {at, 0x80u + k, r80c}, {at, 0xc0u + c, c0}})
    p->push_back(w);
}

void KeyOn(std::vector<Write> *p, uint32_t at, int c, int fnum, int block)
{
  p->push_back({at, 0xa0u + c, (uint8_t)(fnum & 0xff)});
  p->push_back({at, 0xb0u + c, (uint8_t)(0x20 | block << 2 | fnum >> 8)});
}

void KeyOff(std::vector<Write> *p, uint32_t at, int c, int fnum, int block)
{
  p->push_back({at, 0xb0u + c, (uint8_t)(block << 2 | fnum >> 8)});
}

TEST(DboplTables, EqualTheirFormulas)
{
  DBOPL_InitTables();
  for (int i = 0; i < 384; i++)
    ASSERT_EQ(MulTable[i], (uint16_t)(0.5 + std::pow(2.0, -1.0 + (255 - 8 * i) / 256.0) * 65536)) << i;
  EXPECT_EQ(MulTable[0], 65359);
  EXPECT_EQ(MulTable[383], 16);

  int16_t wave[4096];
  for (int i = 0; i < 512; i++) {
    wave[0x200 + i] = (int16_t)std::trunc(std::sin((i + 0.5) * M_PI / 512) * 4084);
    wave[i] = (int16_t)-wave[0x200 + i];
  }
  for (int i = 0; i < 256; i++) {
    wave[0x700 + i] = (int16_t)std::floor(0.5 + std::pow(2.0, -1.0 + (255 - 8 * i) / 256.0) * 4085);
    wave[0x6ff - i] = (int16_t)-wave[0x700 + i];
  }
  for (int i = 0; i < 256; i++) {
    for (int block : {0x400, 0x500, 0x900, 0xc00, 0xd00})
      wave[block + i] = wave[0];
    wave[0x800 + i] = wave[0x200 + i];
    wave[0xa00 + i] = wave[0xe00 + i] = wave[0xf00 + i] = wave[0x200 + 2 * i];
    wave[0xb00 + i] = wave[2 * i];
  }
  for (int i = 0; i < 4096; i++)
    ASSERT_EQ(WaveTable[i], wave[i]) << std::hex << i;
  EXPECT_EQ(WaveTable[0x200], 12);
  EXPECT_EQ(WaveTable[0x300], 4083);
  EXPECT_EQ(WaveTable[0x700], 4074);

  static const int ksl_create[16] = {64, 32, 24, 19, 16, 12, 11, 10, 8, 6, 5, 4, 3, 2, 1, 0};
  for (int o = 0; o < 8; o++)
    for (int i = 0; i < 16; i++)
      ASSERT_EQ(KslTable[o * 16 + i], std::max(0, 8 * o - ksl_create[i]) * 4) << o << "/" << i;
  EXPECT_EQ(KslTable[127], 224);
  for (int i = 0; i < 26; i++) {
    EXPECT_EQ(TremoloTable[i], i);
    EXPECT_EQ(TremoloTable[51 - i], i);
  }
}

// The set-up's rates, from the formulas and the attack search written out
// here as the chip's design gives them.
TEST(DboplTables, SetupRatesEqualTheirFormulas)
{
  static const int attack_samples[13] = {69, 55, 46, 40, 35, 29, 23, 20, 19, 15, 11, 10, 9};
  static const int increase[13] = {4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32};
  static const int freq_create[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
  for (uint32_t rate : {11025u, 22050u, 44100u, 48000u}) {
    static Chip chip;
    DBOPL_InitTables();
    Chip__Chip(&chip);
    Chip__Setup(&chip, rate);
    double scale = 49715.90277777778 / rate;
    ASSERT_EQ(chip.lfoAdd, (uint32_t)std::floor(scale * 4096 + 0.5));
    ASSERT_EQ(chip.noiseAdd, chip.lfoAdd);
    uint32_t freq_scale = (uint32_t)std::floor(scale * 2048 + 0.5);
    for (int i = 0; i < 16; i++)
      ASSERT_EQ(chip.freqMul[i], freq_scale * freq_create[i]);
    for (int i = 0; i < 76; i++) {
      int index = i < 52 ? (i & 3) : i < 60 ? i - 48 : 12;
      int shift = i < 52 ? 12 - i / 4 : 0;
      ASSERT_EQ(chip.linearRates[i], (uint32_t)std::trunc(scale * (increase[index] << (21 - shift)))) << i;
      if (i >= 62) {
        ASSERT_EQ(chip.attackRates[i], 8u << 24);
        continue;
      }
      int32_t target = (int32_t)((attack_samples[index] << shift) / scale);
      int32_t guess = (int32_t)chip.linearRates[i], best = guess;
      int64_t best_diff = 1 << 30;
      for (int pass = 0; pass < 16; pass++) {
        int64_t volume = 511, samples = 0;
        uint64_t acc = 0;
        while (volume > 0 && samples < 2 * (int64_t)target) {
          acc += (uint32_t)guess;
          int64_t change = (int64_t)((acc >> 24) & 0xff);
          acc &= 0xffffff;
          if (change)
            volume += ((-volume - 1) * change) >> 3;
          samples++;
        }
        int64_t diff = target - samples;
        if (std::llabs(diff) < best_diff) {
          best_diff = std::llabs(diff);
          best = guess;
          if (diff == 0)
            break;
        }
        if (diff != 0) {
          int64_t mul = ((int64_t)samples << 12) / target;
          int32_t product = (int32_t)(uint32_t)((uint64_t)(uint32_t)guess * (uint64_t)mul);
          guess = (product >> 12) + (diff < 0 ? 1 : -1);
        }
      }
      ASSERT_EQ(chip.attackRates[i], (uint32_t)best) << rate << " rate " << i;
    }
  }
}

// Modulator silent (attack rate 0), carrier at full level with instant
// attack, multiplier 1, F-number 580 in block 4: 440 Hz, the sine's peak
// through the level table, full level from the first sample.
TEST(DboplTone, CarrierOnlyVoiceSoundsA440)
{
  std::vector<Write> p;
  Voice(&p, 0, 0, 0x21, 0x21, 0x3f, 0x00, 0x00, 0xf0, 0x00, 0x00, 0x01);
  KeyOn(&p, 0, 0, 580, 4);
  std::vector<int32_t> out = RunProgram(p, RATE);
  int crossings = 0, peak = 0;
  for (size_t i = 1; i < out.size(); i++) {
    if ((out[i - 1] < 0) != (out[i] < 0))
      crossings++;
    peak = std::max(peak, std::abs(out[i]));
  }
  double hz = crossings / 2.0;
  EXPECT_NEAR(hz, 440.03, 0.6);
  EXPECT_EQ(peak, 4072);
  EXPECT_NE(out[0], 0) << "full level at the first sample";
}

TEST(DboplRegisters, HandlersAndTheirEdges)
{
  static Chip chip, before;
  DBOPL_InitTables();
  Chip__Chip(&chip);
  Chip__Setup(&chip, RATE);

  // FB 0 shifts by 31; FB 1..7 by 9 - FB.
  Chip__WriteReg(&chip, 0xc0, 0x00);
  EXPECT_EQ(chip.chan[0].feedback, 31);
  Chip__WriteReg(&chip, 0xc0, 0x0e);
  EXPECT_EQ(chip.chan[0].feedback, 2);

  // Sustain level 15 is the lowest of all.
  Chip__WriteReg(&chip, 0x80, 0xf0);
  EXPECT_EQ(chip.chan[0].op[0].sustainLevel, 0x1f0);

  // The same value again changes nothing.
  Chip__WriteReg(&chip, 0x20, 0x21);
  Chip__WriteReg(&chip, 0x4c, 0x15);
  Chip__WriteReg(&chip, 0x63, 0xa5);
  Chip__WriteReg(&chip, 0xe0, 0x01);
  Chip__WriteReg(&chip, 0xa4, 0x91);
  Chip__WriteReg(&chip, 0xb4, 0x2a);
  memcpy(&before, &chip, sizeof(chip));
  for (auto w : std::vector<std::pair<uint32_t, uint8_t>>{
           {0x20, 0x21}, {0x4c, 0x15}, {0x63, 0xa5}, {0x80, 0xf0}, {0xe0, 0x01}, {0xa4, 0x91},
           {0xb4, 0x2a}, {0xc0, 0x0e}})
    Chip__WriteReg(&chip, w.first, w.second);
  EXPECT_EQ(memcmp(&before, &chip, sizeof(chip)), 0);

  // Register channel 4 sits at 3 in the pair order, its carrier 0x0c.
  EXPECT_EQ(chip.chan[3].regB0, 0x2a);
  EXPECT_EQ(chip.chan[3].op[1].reg40, 0x15);

  // Waveforms need 0x01 bit 5 in OPL2 mode, and only 0..3 exist there.
  Chip__WriteReg(&chip, 0x01, 0x00);
  Chip__WriteReg(&chip, 0xe1, 0x02);
  EXPECT_EQ(chip.chan[2].op[0].waveBase, WaveTable);
  Chip__WriteReg(&chip, 0x01, 0x20);
  Chip__WriteReg(&chip, 0xe1, 0x06);
  EXPECT_EQ(chip.chan[2].op[0].waveBase, WaveTable + 0x200);
  EXPECT_EQ(chip.chan[2].op[0].waveMask, 511u);

  // Instant attack (rate 15 at a key scale of 2 or more): full level at the
  // first envelope step.
  Chip__WriteReg(&chip, 0x65, 0xf0);
  Chip__WriteReg(&chip, 0xa2, 0x44);
  Chip__WriteReg(&chip, 0xb2, 0x32);
  int32_t sample;
  Chip__GenerateBlock2(&chip, 1, &sample);
  EXPECT_EQ(chip.chan[4].op[1].volume, 0);
  EXPECT_EQ(chip.chan[4].op[1].state, Operator::DECAY);

  // A rhythm key-on over a held channel key restarts nothing.
  Chip__WriteReg(&chip, 0xa7, 0x44);
  Chip__WriteReg(&chip, 0xb7, 0x32);
  int32_t block[64];
  Chip__GenerateBlock2(&chip, 64, block);
  Operator *hh = &chip.chan[7].op[0];
  uint32_t phase = hh->waveIndex;
  uint8_t state = hh->state;
  Chip__WriteReg(&chip, 0xbd, 0x21);
  EXPECT_EQ(hh->waveIndex, phase);
  EXPECT_EQ(hh->state, state);
  EXPECT_EQ(hh->keyOn, 3);
}

// Total level 63 (252): silent exactly once the envelope reaches 132.
TEST(DboplEnvelope, LevelPast384IsSilent)
{
  static Chip chip;
  DBOPL_InitTables();
  Chip__Chip(&chip);
  Chip__Setup(&chip, RATE);
  std::vector<Write> p;
  Voice(&p, 0, 0, 0x01, 0x01, 0x3f, 0x3f, 0x00, 0xf8, 0x00, 0xf0, 0x01);
  for (const Write &w : p)
    Chip__WriteReg(&chip, w.reg, w.val);
  Chip__WriteReg(&chip, 0xa0, 0x44);
  Chip__WriteReg(&chip, 0xb0, 0x32);
  const Operator *car = &chip.chan[0].op[1];
  int sounding = 0;
  for (int i = 0; i < 20000 && car->state != Operator::OFF; i++) {
    int32_t s;
    Chip__GenerateBlock2(&chip, 1, &s);
    if (car->volume >= 132)
      ASSERT_EQ(s, 0) << "sample " << i << " volume " << car->volume;
    else if (s != 0)
      sounding++;
  }
  EXPECT_GT(sounding, 10);
  EXPECT_GE(car->volume, 132);
}

// Fixed programs; the pinned MD5s guard every handler at once. Each must
// come out the same in one call and in blocks of odd lengths.
struct Program {
  const char *name;
  std::vector<Write> writes;
  uint32_t samples;
  bool stereo;
  const char *md5;
};

std::vector<Program> Programs(void)
{
  std::vector<Program> all;
  {
    // FM with feedback through attack, decay, sustain, release and off.
    std::vector<Write> p;
    Voice(&p, 0, 0, 0x21, 0x21, 0x10, 0x00, 0xa4, 0x85, 0x36, 0x47, 0x0a);
    KeyOn(&p, 10, 0, 0x244, 4);
    KeyOff(&p, 9000, 0, 0x244, 4);
    all.push_back({"fm-envelope", p, 20000, false, "50e5148c190ce3e5f4db1d6e11b379ae"});
  }
  {
    // AM with a decaying (non-sustaining) carrier, and the other waveforms.
    std::vector<Write> p;
    p.push_back({0, 0x01, 0x20});
    Voice(&p, 0, 1, 0x02, 0x01, 0x08, 0x04, 0xf2, 0xf3, 0x24, 0x25, 0x01);
    p.push_back({0, 0xe1, 0x01});
    p.push_back({0, 0xe4, 0x02});
    Voice(&p, 0, 2, 0x24, 0x22, 0x12, 0x02, 0xc1, 0xd2, 0x13, 0x13, 0x06);
    p.push_back({0, 0xe2, 0x03});
    p.push_back({0, 0xe5, 0x01});
    KeyOn(&p, 0, 1, 0x1d0, 3);
    KeyOn(&p, 100, 2, 0x2b0, 5);
    KeyOff(&p, 5000, 2, 0x2b0, 5);
    all.push_back({"am-waveforms", p, 12000, false, "a4a993d43a2cce60f254a11f49663d9f"});
  }
  {
    // Vibrato and tremolo, shallow then deep; key scaling of rate and level.
    std::vector<Write> p;
    Voice(&p, 0, 3, 0xe1, 0xe1, 0x9a, 0x80, 0xf0, 0xf1, 0x00, 0x02, 0x04);
    Voice(&p, 0, 4, 0x71, 0x52, 0x60, 0x40, 0xa3, 0x95, 0x22, 0x33, 0x02);
    KeyOn(&p, 0, 3, 0x3a0, 6);
    KeyOn(&p, 0, 4, 0x180, 2);
    p.push_back({15000, 0xbd, 0xc0});
    all.push_back({"vibrato-tremolo", p, 30000, false, "fd7d0027de18a793bc6a6b176d0e82ae"});
  }
  {
    // Rhythm mode: every drum, on and off, then rhythm mode ends.
    std::vector<Write> p;
    Voice(&p, 0, 6, 0x01, 0x01, 0x0b, 0x00, 0xf8, 0xf6, 0x77, 0x77, 0x08);
    Voice(&p, 0, 7, 0x01, 0x01, 0x00, 0x00, 0xf7, 0xf7, 0x57, 0x57, 0x0e);
    Voice(&p, 0, 8, 0x05, 0x01, 0x00, 0x03, 0xf9, 0xf8, 0x46, 0x46, 0x00);
    p.push_back({0, 0xa6, 0x57});
    p.push_back({0, 0xb6, 0x09});
    p.push_back({0, 0xa7, 0x01});
    p.push_back({0, 0xb7, 0x0a});
    p.push_back({0, 0xa8, 0x57});
    p.push_back({0, 0xb8, 0x0a});
    p.push_back({0, 0xbd, 0x3f});
    p.push_back({3000, 0xbd, 0x20});
    p.push_back({6000, 0xbd, 0x31});
    p.push_back({6500, 0xbd, 0x2a});
    p.push_back({9000, 0xbd, 0x00});
    all.push_back({"rhythm", p, 12000, false, "660233e5c2515028ab2ebaee5ccbb60d"});
  }
  {
    // OPL3: a four-operator pair in each mode, stereo masks, the second bank.
    std::vector<Write> p;
    p.push_back({0, 0x105, 0x01});
    p.push_back({0, 0x104, 0x07});
    Voice(&p, 0, 0, 0x21, 0x21, 0x10, 0x08, 0xf4, 0xf4, 0x24, 0x24, 0x3a);
    Voice(&p, 0, 3, 0x21, 0x22, 0x18, 0x00, 0xf4, 0xf4, 0x24, 0x24, 0x30);
    Voice(&p, 0, 1, 0x21, 0x21, 0x00, 0x00, 0xf4, 0xf4, 0x24, 0x24, 0x11);
    Voice(&p, 0, 4, 0x21, 0x21, 0x00, 0x00, 0xf4, 0xf4, 0x24, 0x24, 0x21);
    KeyOn(&p, 0, 0, 0x200, 4);
    KeyOn(&p, 0, 1, 0x240, 4);
    p.push_back({0, 0x120, 0x21});
    p.push_back({0, 0x123, 0x21});
    p.push_back({0, 0x143, 0x00});
    p.push_back({0, 0x163, 0xf2});
    p.push_back({0, 0x1c0, 0x20});
    p.push_back({0, 0x1a0, 0x80});
    p.push_back({0, 0x1b0, 0x31});
    p.push_back({4000, 0xc3, 0x31});
    all.push_back({"opl3", p, 8000, true, "8fb865cfbb3793539a8c5119ff07d8db"});
  }
  return all;
}

uint32_t OddSplit(uint32_t call)
{
  static const uint32_t lengths[] = {1, 7, 113, 2, 509, 64, 3, 1021};
  return lengths[call % 8];
}

TEST(DboplPrograms, PinnedAndEqualWhenSplit)
{
  for (const Program &prog : Programs()) {
    std::vector<int32_t> whole = RunProgram(prog.writes, prog.samples, prog.stereo);
    int64_t energy = 0;
    for (int32_t s : whole)
      energy += (int64_t)s * s;
    EXPECT_GT(energy, 0) << prog.name << " makes sound";
    EXPECT_EQ(Hash(whole), prog.md5) << prog.name;
    EXPECT_EQ(RunProgram(prog.writes, prog.samples, prog.stereo), whole) << prog.name << " again";
    EXPECT_EQ(RunProgram(prog.writes, prog.samples, prog.stereo, OddSplit), whole) << prog.name << " split";
  }
}

// All keys off after the envelope has run out: exact zeros.
TEST(DboplPrograms, SilenceIsExact)
{
  std::vector<Write> p;
  Voice(&p, 0, 0, 0x01, 0x01, 0x00, 0x00, 0xff, 0xff, 0x0f, 0x0f, 0x00);
  KeyOn(&p, 0, 0, 0x244, 4);
  KeyOff(&p, 100, 0, 0x244, 4);
  std::vector<int32_t> out = RunProgram(p, 20000);
  bool sounded = false;
  for (size_t i = 0; i < 100; i++)
    sounded |= out[i] != 0;
  EXPECT_TRUE(sounded);
  for (size_t i = 10000; i < out.size(); i++)
    ASSERT_EQ(out[i], 0) << i;
}

}  // namespace
