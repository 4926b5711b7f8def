// Effect lumps for the sound tests.

#include "sfx_lumps.h"

#include <algorithm>

#include "s_standin.h"

std::vector<uint8_t> MakeSfxLump(unsigned rate, const std::vector<uint8_t> &samples, long count)
{
  uint32_t n = count < 0 ? (uint32_t)samples.size() : (uint32_t)count;
  std::vector<uint8_t> b(8 + samples.size());
  b[0] = 3;
  b[2] = (uint8_t)(rate & 0xff);
  b[3] = (uint8_t)(rate >> 8);
  for (int i = 0; i < 4; i++)
    b[(size_t)(4 + i)] = (uint8_t)(n >> (8 * i));
  std::copy(samples.begin(), samples.end(), b.begin() + 8);
  return b;
}

std::vector<uint8_t> MakeSfxLump(unsigned rate, size_t n, uint8_t value)
{
  return MakeSfxLump(rate, std::vector<uint8_t>(n, value));
}

// The lump directory is a stand-in until the WAD module lands; then these
// write a WAD and load it.
int AddTestLump(const std::string &name, const std::vector<uint8_t> &bytes)
{
  return W_StandinAddLump(name.c_str(), bytes.data(), (int)bytes.size(), vfalse);
}

void ClearTestLumps(void)
{
  W_StandinClear();
}

int TestLumpLocks(int lump)
{
  return W_StandinLocks(lump);
}
