// Helpers of the music tests: MD5 of rendered samples, a lump directory with
// a GENMIDI and songs, a spy on the OPL player's register writes, and
// rendering through the chip interface.
#ifndef MUSIC_SUPPORT_H
#define MUSIC_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sfx_lumps.h"

// The MD5 of the bytes, as hex.
std::string MusicMD5(const void *data, size_t len);

// The lump directory: ostrel.wad and a WAD of these lumps; GENMIDI is the
// sample instruments unless the list has its own.
void LoadMusicLumps(std::vector<TestLump> lumps = {});

// Every OPL register write of the player while a spy lives.
struct OplWrite {
  int reg, value;
  bool operator==(const OplWrite &o) const { return reg == o.reg && value == o.value; }
};
struct OplSpy {
  OplSpy();
  ~OplSpy();
  std::vector<OplWrite> writes;
  void Clear(void) { writes.clear(); }
  // The writes to registers in [lo, hi].
  std::vector<OplWrite> To(int lo, int hi) const;
};

// `frames` stereo frames from the OPL chip interface.
std::vector<int16_t> RenderOpl(unsigned frames);

// Frequency of a mono signal by zero crossings.
double CrossingHz(const std::vector<int16_t> &stereo, unsigned rate, size_t from = 0);

#endif
