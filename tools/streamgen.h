// Stream generator: test and sample data for the streamed-music players and
// the SoundFont synthesiser, all computed, the same bytes on every machine.
//
// - Tones (`SMG_Tone`): a mono signal of sine segments, each its own
//   frequency, amplitude and length, the phase running on across segments.
// - Ogg Vorbis (`SMG_WriteOgg`), encoded by libvorbisenc: any number of
//   channels, comments as "NAME=value" texts (loop tags, for instance); the
//   rate written in the stream's header may be forced to another value, to
//   make streams no encoder would.
// - MP3 (`SMG_WriteMp3`), encoded by LAME at a constant bit rate, mono or
//   stereo, optionally behind an ID3v2 tag of ours (`SMG_Id3v2Tag`).
// - A four-channel "M.K." module (`SMG_WriteMod`): one looped sine-like
//   sample and a melody of `rows` rows at `speed` ticks a row.
// - A SoundFont 2 file (`SMG_WriteSoundFont`): one sample of a 440 Hz sine,
//   looped in its middle, a melodic preset (bank 0, program 0) playing it
//   looped with a short release, and a percussion preset (bank 128,
//   program 0) playing it once.
// - The streamed sample PWAD (`SMG_AddStreamLumps`): the first three maps'
//   music lumps as Ogg Vorbis, MP3 and a module.
#ifndef STREAMGEN_H
#define STREAMGEN_H

#include <cstdint>
#include <string>
#include <vector>

#include "wadwriter.h"

struct smg_segment_t {
  double hz;
  double amplitude;  // 0..1 of full scale
  uint32_t frames;
};

std::vector<float> SMG_Tone(const std::vector<smg_segment_t> &segments, unsigned rate);

// `channels` holds one signal a channel, all of one length. `header_rate`
// 0 writes the true rate.
std::vector<uint8_t> SMG_WriteOgg(const std::vector<std::vector<float>> &channels, unsigned rate,
                                 const std::vector<std::string> &comments, unsigned header_rate = 0);

// One or two channels; `id3` puts an ID3v2 tag in front.
std::vector<uint8_t> SMG_WriteMp3(const std::vector<std::vector<float>> &channels, unsigned rate, int kbps,
                                 bool id3);
std::vector<uint8_t> SMG_Id3v2Tag(const std::string &title);

// `rows` 1..64 rows of one pattern, played `patterns` times in the order
// list (the same pattern), at `speed` ticks a row and 125 BPM (50 ticks a
// second).
std::vector<uint8_t> SMG_WriteMod(int rows, int speed, int patterns);

std::vector<uint8_t> SMG_WriteSoundFont(void);

// "D_RUNNIN" (MAP01) Ogg Vorbis with loop tags, "D_STALKS" (MAP02) MP3,
// "D_COUNTD" (MAP03) a module.
void SMG_AddStreamLumps(ww_wad_t *wad);

#endif
