// Per-tic checksums of the game state, for comparing two runs tic by tic.
#ifndef P_CHECKSUM_H
#define P_CHECKSUM_H

// Called with the tic after every game tic; does nothing until recording.
extern void (*P_Checksum)(int tic);

// Starts writing one line per tic to the file ("" or a name starting with
// "-" means standard output).
void P_RecordChecksum(const char *file);
// Writes the digest of all tics since the start or the last final line.
void P_ChecksumFinal(void);

#endif
