// Effect lumps for the sound tests: the 8-byte header (format 3, sample rate,
// sample count) and 8-bit unsigned samples, and a way to put them where the
// lump look-ups of the sound code find them.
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

// Makes the lump findable by name; returns its number.
int AddTestLump(const std::string &name, const std::vector<uint8_t> &bytes);
// Forgets every lump added so far.
void ClearTestLumps(void);
// Locks the sound code holds on a lump.
int TestLumpLocks(int lump);

#endif
