// Interim definitions of services whose own modules are being written in
// parallel; see d_interim.h. Each does the least its callers rely on.

#include "d_interim.h"

#include <cstring>

#include "p_ident.h"
#include "z_zone.h"

// --- map objects and players

void P_MobjThinker(void *) {}

mobj_t *P_SpawnMobj(fixed_t x, fixed_t y, fixed_t z, mobjtype_t type)
{
  mobj_t *mo = (mobj_t *)Z_Calloc(1, sizeof(*mo), PU_LEVEL, NULL);
  mo->x = x;
  mo->y = y;
  mo->z = z;
  mo->type = type;
  mo->thinker.function = P_MobjThinker;
  P_AddThinker(&mo->thinker);
  P_IdentGetID(mo, &mo->id);
  return mo;
}

void P_RemoveMobj(mobj_t *mobj)
{
  P_IdentReleaseID(&mobj->id);
  P_RemoveThinker(&mobj->thinker);
}

void P_RespawnSpecials(void) {}
void P_PlayerThink(player_t *) {}

// --- MD5 (RFC 1321)

void MD5Init(MD5Context *ctx)
{
  ctx->buf[0] = 0x67452301;
  ctx->buf[1] = 0xefcdab89;
  ctx->buf[2] = 0x98badcfe;
  ctx->buf[3] = 0x10325476;
  ctx->bytes[0] = ctx->bytes[1] = 0;
}

static inline uint32_t MD5Rot(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

static void MD5Transform(uint32_t buf[4], const uint32_t in[16])
{
  static const uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
  };
  static const int R[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  uint32_t a = buf[0], b = buf[1], c = buf[2], d = buf[3];
  for (int i = 0; i < 64; i++) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    uint32_t t = d;
    d = c;
    c = b;
    b = b + MD5Rot(a + f + K[i] + in[g], R[i]);
    a = t;
  }
  buf[0] += a;
  buf[1] += b;
  buf[2] += c;
  buf[3] += d;
}

static void MD5Block(MD5Context *ctx)
{
  uint32_t w[16];
  const unsigned char *p = (const unsigned char *)ctx->in;
  for (int i = 0; i < 16; i++)
    w[i] = (uint32_t)p[4 * i] | (uint32_t)p[4 * i + 1] << 8 | (uint32_t)p[4 * i + 2] << 16 |
           (uint32_t)p[4 * i + 3] << 24;
  MD5Transform(ctx->buf, w);
}

void MD5Update(MD5Context *ctx, const void *data, size_t size)
{
  const unsigned char *buf = (const unsigned char *)data;
  size_t len = size;
  unsigned have = ctx->bytes[0] & 63;
  uint64_t total = ((uint64_t)ctx->bytes[1] << 32 | ctx->bytes[0]) + len;
  ctx->bytes[0] = (uint32_t)total;
  ctx->bytes[1] = (uint32_t)(total >> 32);
  unsigned char *in = (unsigned char *)ctx->in;
  while (len) {
    size_t n = 64 - have < len ? 64 - have : len;
    memcpy(in + have, buf, n);
    have += (unsigned)n;
    buf += n;
    len -= n;
    if (have == 64) {
      MD5Block(ctx);
      have = 0;
    }
  }
}

void MD5Final(unsigned char digest[16], MD5Context *ctx)
{
  uint64_t bits = ((uint64_t)ctx->bytes[1] << 32 | ctx->bytes[0]) << 3;
  static const unsigned char pad[64] = {0x80};
  unsigned have = ctx->bytes[0] & 63;
  MD5Update(ctx, pad, have < 56 ? 56 - have : 120 - have);
  unsigned char len[8];
  for (int i = 0; i < 8; i++)
    len[i] = (unsigned char)(bits >> (8 * i));
  MD5Update(ctx, len, 8);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      digest[4 * i + j] = (unsigned char)(ctx->buf[i] >> (8 * j));
  memset(ctx, 0, sizeof(*ctx));
}
