// Effect lumps for the sound tests.

#include "sfx_lumps.h"

#include <algorithm>

#include "d_files.h"
#include "i_sound.h"
#include "tables.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"

// Builds effect lumps byte by byte, makes them the loaded lump directory through a WAD in a
// temporary directory, and runs the mixer's callback over a prepared buffer. LoadTestLumps
// replaces whatever was loaded before.
std::vector<uint8_t> MakeSfxLump(unsigned rate, const std::vector<uint8_t> &samples, long count)
{
  uint32_t n = count < 0 ? (uint32_t)samples.size() : (uint32_t)count;
  std::vector<uint8_t> b(8 + samples.size());
  b[0] = 3;
  // The rate is stored low byte first: 11025 (0x2B11) becomes 0x11, 0x2B.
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

void LoadTestLumps(const std::vector<TestLump> &lumps, bool as_iwad)
{
  ww_wad_t wad;
  WW_Init(&wad, as_iwad ? "IWAD" : "PWAD");
  for (const TestLump &l : lumps)
    WW_AddLump(&wad, l.name, l.bytes);
  std::string path = WriteWad(MakeTempDir() + "/sounds.wad", wad);
  W_ReleaseAllWads();
  D_AddFile(OSTREL_WAD_PATH, source_auto_load);
  D_AddFile(path.c_str(), as_iwad ? source_iwad : source_pwad);
  W_Init();
  // The tables come out of a lump, so this has to follow W_Init.
  R_LoadTrigTables();
}

int TestLumpLocks(int lump)
{
  return std::max(cachelump[lump].locks, 0);
}

std::vector<int16_t> MixFrames(int frames, int16_t left, int16_t right)
{
  std::vector<int16_t> buf((size_t)frames * 2);
  for (int i = 0; i < frames; i++) {
    buf[(size_t)i * 2] = left;
    buf[(size_t)i * 2 + 1] = right;
  }
  // The length is in bytes: two 16-bit samples make 4 per frame.
  update_sound(nullptr, (uint8_t *)buf.data(), frames * 4);
  return buf;
}
