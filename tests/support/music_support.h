// Helpers of the music tests: MD5 of rendered samples, a lump directory with
// a GENMIDI and songs, a spy on the OPL player's register writes, rendering
// through the chip interface or a player's own render, measures of the
// rendered signal, and the sample data's songs as MIDI.
#ifndef MUSIC_SUPPORT_H
#define MUSIC_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "musicplayer.h"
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

// `frames` stereo frames from a player's render, in slices of `slice`.
std::vector<int16_t> RenderPlayer(const music_player_t *player, unsigned frames, unsigned slice = 1024);
// Frames [from, to) of one channel (0 left, 1 right) of a stereo signal.
std::vector<int16_t> ChannelOf(const std::vector<int16_t> &stereo, int channel, size_t from, size_t to);
// Largest magnitude, and root mean square, of a signal.
int PeakOf(const std::vector<int16_t> &samples);
double RmsOf(const std::vector<int16_t> &samples);
// The same channel as a stereo signal of its own, for CrossingHz.
std::vector<int16_t> AsStereo(const std::vector<int16_t> &mono);

// Every sample data track as it is stored, and the MUS ones also converted
// to MIDI, by name.
struct NamedSong {
  std::string name;
  std::vector<uint8_t> bytes;
};
std::vector<NamedSong> SampleSongs(void);

#endif
