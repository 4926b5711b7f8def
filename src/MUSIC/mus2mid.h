// MUS to MIDI conversion: one song in the game's own music format, read from
// a memory stream, becomes a standard MIDI file (format 0, one track, 70
// ticks a quarter note) in another.
#ifndef MUS2MID_H
#define MUS2MID_H

#include "memio.h"

// True on failure, false on success. On failure the output holds a partial
// file that the caller discards.
bool mus2mid(MEMFILE *musinput, MEMFILE *midioutput);

#endif
