// MD5 message digest (RFC 1321).
//
// The pending block is kept as raw bytes in ctx->in; it is turned into
// little-endian words only when a block is transformed, so the digest is the
// same on any byte order.

#include "m_md5.h"

#include <cstring>

// floor(|sin(i + 1)| * 2^32), the RFC's table.
static const uint32_t md5_t[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee,
    0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa,
    0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05,
    0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039,
    0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// One row per round, indexed by i & 3 within it: step 17 is round 1, column 1, so it rotates by 9.
static const int md5_shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The amounts in md5_shift lie between 4 and 23, so neither shift reaches the undefined width of
// 32.
static inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void MD5Transform(uint32_t buf[4], const uint32_t in[16])
{
  uint32_t a = buf[0], b = buf[1], c = buf[2], d = buf[3];
  for (int i = 0; i < 64; i++) {
    int round = i / 16;
    uint32_t f;
    int k;
    switch (round) {
    case 0:
      f = (b & c) | (~b & d);
      k = i;
      break;
    case 1:
      f = (d & b) | (~d & c);
      // The message words are visited in another order in each round: step 16 gives 81 & 15 = 1,
      // step 17 gives 86 & 15 = 6.
      k = (5 * i + 1) & 15;
      break;
    case 2:
      f = b ^ c ^ d;
      k = (3 * i + 5) & 15;
      break;
    default:
      f = c ^ (b | ~d);
      k = (7 * i) & 15;
      break;
    }
    // Only one word is new in each step; the other three move along one place, so four steps
    // replace the whole state.
    uint32_t next = b + Rotl(a + f + md5_t[i] + in[k], md5_shift[round][i & 3]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The result is added to the incoming state rather than replacing it, which chains the blocks.
  buf[0] += a;
  buf[1] += b;
  buf[2] += c;
  buf[3] += d;
}

static void TransformBlock(MD5Context *ctx)
{
  // Words are built by shifts, lowest byte first: the bytes 01 02 03 04 become 0x04030201 on any
  // machine.
  const unsigned char *p = (const unsigned char *)ctx->in;
  uint32_t words[16];
  for (int i = 0; i < 16; i++)
    words[i] = (uint32_t)p[4 * i] | (uint32_t)p[4 * i + 1] << 8 | (uint32_t)p[4 * i + 2] << 16 |
               (uint32_t)p[4 * i + 3] << 24;
  MD5Transform(ctx->buf, words);
}

void MD5Init(MD5Context *ctx)
{
  ctx->buf[0] = 0x67452301;
  ctx->buf[1] = 0xefcdab89;
  ctx->buf[2] = 0x98badcfe;
  ctx->buf[3] = 0x10325476;
  ctx->bytes[0] = ctx->bytes[1] = 0;
}

void MD5Update(MD5Context *ctx, const void *data, size_t len)
{
  const unsigned char *src = (const unsigned char *)data;
  unsigned char *block = (unsigned char *)ctx->in;
  // The fill level is the byte count modulo 64, so it must be taken before the count grows below.
  size_t used = ctx->bytes[0] & 63;

  uint64_t total = ((uint64_t)ctx->bytes[1] << 32 | ctx->bytes[0]) + len;
  ctx->bytes[0] = (uint32_t)total;
  ctx->bytes[1] = (uint32_t)(total >> 32);

  while (len) {
    size_t n = 64 - used < len ? 64 - used : len;
    memcpy(block + used, src, n);
    used += n;
    src += n;
    len -= n;
    // A full block is digested at once, so there is room for at least one more byte on return;
    // MD5Final relies on this for its 0x80 marker.
    if (used == 64) {
      TransformBlock(ctx);
      used = 0;
    }
  }
}

void MD5Final(unsigned char digest[16], MD5Context *ctx)
{
  unsigned char *block = (unsigned char *)ctx->in;
  size_t used = ctx->bytes[0] & 63;

  block[used++] = 0x80;
  // The length needs the last 8 bytes. After 56 data bytes the marker makes used 57, so this block
  // is zero-filled and digested and the length goes into another; after 55 bytes it still fits.
  if (used > 56) {
    memset(block + used, 0, 64 - used);
    TransformBlock(ctx);
    used = 0;
  }
  memset(block + used, 0, 56 - used);

  uint32_t bits_lo = ctx->bytes[0] << 3;
  // Bytes times 8 as a 64-bit number: the three bits shifted out of the low word move into the
  // high one.
  uint32_t bits_hi = ctx->bytes[1] << 3 | ctx->bytes[0] >> 29;
  for (int i = 0; i < 4; i++) {
    block[56 + i] = (unsigned char)(bits_lo >> (8 * i));
    block[60 + i] = (unsigned char)(bits_hi >> (8 * i));
  }
  TransformBlock(ctx);

  for (int w = 0; w < 4; w++)
    for (int i = 0; i < 4; i++)
      digest[4 * w + i] = (unsigned char)(ctx->buf[w] >> (8 * i));
  memset(ctx, 0, sizeof(*ctx));
}
