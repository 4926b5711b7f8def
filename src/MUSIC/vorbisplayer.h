// The Ogg Vorbis player ("vorbis player"): a song held in memory, decoded by
// libvorbisfile at the stream's own rate and resampled to the output rate,
// looping between the points its comments name.
//
// Loop points: a comment "LOOP_START=<tag>" names the sample playback jumps
// back to (default 0), "LOOP_END=<tag>" the sample it jumps from (default the
// end of the stream); a later comment overrides an earlier one. A tag is a
// sample number ("441000"), seconds with a fraction ("10.0"), or minutes and
// hours before them ("0:10", "00:00:10.000"); anything else reads as 0. A
// LOOP_START at or after LOOP_END makes the pair meaningless and both are
// dropped: the whole stream loops.
#ifndef VORBISPLAYER_H
#define VORBISPLAYER_H

#include <cstdint>

#include "musicplayer.h"

// The sample a loop tag names at `samplerate` samples a second; 0 for a tag
// that is not one of the forms above. Unsigned 32-bit arithmetic throughout.
uint32_t parsetag(const char *str, uint32_t samplerate);

// The highest stream rate taken: above it the resampler would ask for that
// many frames of every second.
enum { VORB_MAX_RATE = 192000 };

#endif
