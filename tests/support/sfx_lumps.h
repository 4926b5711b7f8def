// Effect lumps for the sound tests: the 8-byte header (format 3, sample rate,
// sample count) and 8-bit unsigned samples, and a lump directory made of the
// engine's own resource file and a WAD holding them.
#ifndef SFX_LUMPS_H
#define SFX_LUMPS_H

#include <cstdint>
#include <string>
#include <vector>

// A lump with the given samples. `count` overrides the header's sample
// count (-1: the number of samples given).
std::vector<uint8_t> MakeSfxLump(unsigned rate, const std::vector<uint8_t> &samples,
                                 long count = -1);
// `n` samples of one value.
std::vector<uint8_t> MakeSfxLump(unsigned rate, size_t n, uint8_t value);

struct TestLump {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Makes the lump directory ostrel.wad (for the trigonometric tables, which
// it also loads) and a WAD of these lumps; from the main data file when
// `as_iwad`. Lumps still locked by the sound code must be released first.
void LoadTestLumps(const std::vector<TestLump> &lumps, bool as_iwad = false);

// Locks held on a lump now.
int TestLumpLocks(int lump);

// `frames` stereo frames rendered by the mixer's callback over a buffer that
// holds (left, right) in every frame, as music would.
std::vector<int16_t> MixFrames(int frames, int16_t left = 0, int16_t right = 0);

#endif
