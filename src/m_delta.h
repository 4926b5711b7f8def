// Binary deltas between two packed buffers: what a delta server sends in place
// of whole game-state snapshots, and how a client rebuilds the new snapshot.
#ifndef M_DELTA_H
#define M_DELTA_H

#include <cstdint>

#include "m_buf.h"
#include "m_pbuf.h"

// The delta format; all numbers little-endian. The header is the checksum of
// the source (Adler-32 with both sums starting at 0) and the source length.
enum {
  DELTA_HEADER_SIZE = 8,
  DELTA_OP_INSERT = 1,       // n (1 byte, 1..255), then n bytes
  DELTA_OP_COPY = 2,         // source offset (4 bytes), length (4 bytes)
  DELTA_OP_LONG_INSERT = 3,  // n (4 bytes), then n bytes
};

void M_InitDeltas(void);

// The delta that turns all bytes of b1 into all bytes of b2, written into
// `delta` after clearing it; the cursors play no part.
void M_BuildDelta(pbuf_t *b1, pbuf_t *b2, buf_t *delta);

// Applies the whole delta to all bytes of b1 and writes the result into b2 at
// its cursor. A delta that does not fit b1 or is malformed is refused with
// false and nothing written; the result never exceeds PBUF_MAX_BYTES.
bool M_ApplyDelta(pbuf_t *b1, pbuf_t *b2, buf_t *delta);

// The header checksum.
uint32_t M_DeltaChecksum(const byte *data, size_t size);

#endif
