// MD5 message digest (RFC 1321), used for the per-tic game-state checksums.
#ifndef M_MD5_H
#define M_MD5_H

#include <cstddef>
#include <cstdint>

typedef struct MD5Context {
  uint32_t buf[4];    // the state words
  uint32_t bytes[2];  // bytes fed so far, a 64-bit count, low word first
  uint32_t in[16];    // the 64-byte block being filled
} MD5Context;

void MD5Init(MD5Context *ctx);
void MD5Update(MD5Context *ctx, const void *buf, size_t len);
// Writes the 16-byte digest and clears the context.
void MD5Final(unsigned char digest[16], MD5Context *ctx);
// The block function: one 64-byte block, given as 16 little-endian words.
void MD5Transform(uint32_t buf[4], const uint32_t in[16]);

#endif
