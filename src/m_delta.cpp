// Binary deltas between two packed buffers: what a delta server sends in place
// of whole game-state snapshots, and how a client rebuilds the new snapshot.
//
// Peers rely only on the format (see m_delta.h); which stretches become copies
// is this builder's own choice. It indexes the source in fixed blocks and
// slides a rolling hash over the target, so shifted content is found too.
// The applier treats every delta as hostile: it checks the whole delta in
// 64-bit arithmetic before it writes a byte, and bounds what it produces.

#include "m_delta.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lprintf.h"
#include "z_zone.h"

// The builder and applier need no set-up; the network start-up calls this
// once, and it only records that it did.
static bool xdiff_initialized;

void M_InitDeltas(void)
{
  if (xdiff_initialized)
    return;
  xdiff_initialized = true;
}

uint32_t M_DeltaChecksum(const byte *data, size_t size)
{
  const uint32_t MOD = 65521;
  const size_t CHUNK = 5552;  // the most bytes whose sums cannot overflow 32 bits
  uint32_t a = 0, b = 0;
  while (size) {
    size_t n = size < CHUNK ? size : CHUNK;
    size -= n;
    while (n--) {
      a += *data++;
      b += a;
    }
    a %= MOD;
    b %= MOD;
  }
  return (b << 16) | a;
}

static inline uint32_t ReadLE32(const byte *p)
{
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static inline void PutLE32(byte *p, uint32_t v)
{
  p[0] = (byte)v;
  p[1] = (byte)(v >> 8);
  p[2] = (byte)(v >> 16);
  p[3] = (byte)(v >> 24);
}

//
// Building
//

enum {
  BLOCK = 16,             // shortest stretch worth a copy: 9 bytes of op for 16 of data
  SHORT_INSERT_MAX = 255
};

static const uint32_t HASH_MUL = 0x01000193;

// A delta is written with geometric growth: byte buffers grow exactly, and a
// large delta written op by op would otherwise be copied over and over.
static void DeltaPut(buf_t *delta, const void *data, size_t n)
{
  if (delta->cursor + n > delta->capacity) {
    size_t want = delta->capacity * 2;
    if (want < delta->cursor + n)
      want = delta->cursor + n;
    M_BufferEnsureTotalCapacity(delta, want);
  }
  M_BufferWrite(delta, data, n);
}

static void EmitInsert(buf_t *delta, const byte *data, size_t n)
{
  if (!n)
    return;
  byte op[5];
  if (n <= SHORT_INSERT_MAX) {
    op[0] = DELTA_OP_INSERT;
    op[1] = (byte)n;
    DeltaPut(delta, op, 2);
  } else {
    op[0] = DELTA_OP_LONG_INSERT;
    PutLE32(op + 1, (uint32_t)n);
    DeltaPut(delta, op, 5);
  }
  DeltaPut(delta, data, n);
}

static void EmitCopy(buf_t *delta, size_t offset, size_t length)
{
  byte op[9];
  op[0] = DELTA_OP_COPY;
  PutLE32(op + 1, (uint32_t)offset);
  PutLE32(op + 5, (uint32_t)length);
  DeltaPut(delta, op, 9);
}

static uint32_t BlockHash(const byte *p)
{
  uint32_t h = 0;
  for (int i = 0; i < BLOCK; i++)
    h = h * HASH_MUL + p[i];
  return h;
}

static inline size_t Bucket(uint32_t h, int bits)
{
  return (size_t)((h * 0x9E3779B1u) >> (32 - bits));
}

void M_BuildDelta(pbuf_t *b1, pbuf_t *b2, buf_t *delta)
{
  const byte *src = b1->buf.data;
  const byte *tgt = b2->buf.data;
  size_t srclen = b1->buf.size;
  size_t tgtlen = b2->buf.size;

  // Offsets and lengths are 32 bits in the format.
  if (srclen > UINT32_MAX || tgtlen > UINT32_MAX) {
    errno = EFBIG;
    perror("");
    I_Error("M_BuildDelta: Error building delta: %d", -1);
    return;
  }

  M_BufferClear(delta);
  byte header[DELTA_HEADER_SIZE];
  PutLE32(header, M_DeltaChecksum(src, srclen));
  PutLE32(header + 4, (uint32_t)srclen);
  DeltaPut(delta, header, sizeof(header));

  if (srclen < BLOCK || tgtlen < BLOCK) {
    EmitInsert(delta, tgt, tgtlen);
    return;
  }

  // One slot per bucket holding a block start + 1. The first block keeps its
  // bucket: in repeated content the earliest copy extends the furthest, and
  // a lost later block costs only a missed match.
  size_t blocks = srclen / BLOCK;
  int bits = 8;
  while (((size_t)1 << bits) < blocks * 2 && bits < 30)
    bits++;
  size_t nslots = (size_t)1 << bits;
  uint32_t *slots = (uint32_t *)Z_Calloc(nslots, sizeof(uint32_t), PU_STATIC, NULL);
  for (size_t k = 0; k < blocks; k++) {
    uint32_t *slot = &slots[Bucket(BlockHash(src + k * BLOCK), bits)];
    if (!*slot)
      *slot = (uint32_t)(k * BLOCK + 1);
  }

  uint32_t outweight = 1;  // HASH_MUL^(BLOCK-1): the weight of the byte leaving the window
  for (int i = 1; i < BLOCK; i++)
    outweight *= HASH_MUL;

  size_t pending = 0;  // start of the target bytes not yet covered by an op
  size_t t = 0;
  uint32_t h = BlockHash(tgt);
  while (t + BLOCK <= tgtlen) {
    uint32_t slot = slots[Bucket(h, bits)];
    if (slot && memcmp(src + slot - 1, tgt + t, BLOCK) == 0) {
      size_t s = slot - 1;
      size_t ts = t;
      while (ts > pending && s > 0 && src[s - 1] == tgt[ts - 1]) {
        s--;
        ts--;
      }
      size_t se = slot - 1 + BLOCK, te = t + BLOCK;
      while (te < tgtlen && se < srclen && src[se] == tgt[te]) {
        se++;
        te++;
      }
      EmitInsert(delta, tgt + pending, ts - pending);
      EmitCopy(delta, s, se - s);
      pending = t = te;
      if (t + BLOCK <= tgtlen)
        h = BlockHash(tgt + t);
      continue;
    }
    if (t + BLOCK < tgtlen)
      h = (h - tgt[t] * outweight) * HASH_MUL + tgt[t + BLOCK];
    t++;
  }
  EmitInsert(delta, tgt + pending, tgtlen - pending);
  Z_Free(slots);
}

//
// Applying
//

// Walks the operations. Without `out` it only checks them and totals what
// they produce; with `out` it writes, and every check has passed before.
static bool DeltaWalk(const byte *ops, size_t len, const byte *src, size_t srclen, buf_t *out,
                      uint64_t *total)
{
  uint64_t produced = 0;
  size_t p = 0;
  while (p < len) {
    byte op = ops[p++];
    uint64_t n;
    const byte *from;
    switch (op) {
    case DELTA_OP_INSERT:
      if (len - p < 1)
        return false;
      n = ops[p++];
      if (len - p < n)
        return false;
      from = ops + p;
      p += n;
      break;
    case DELTA_OP_LONG_INSERT:
      if (len - p < 4)
        return false;
      n = ReadLE32(ops + p);
      p += 4;
      if (len - p < n)
        return false;
      from = ops + p;
      p += n;
      break;
    case DELTA_OP_COPY: {
      if (len - p < 8)
        return false;
      uint64_t offset = ReadLE32(ops + p);
      n = ReadLE32(ops + p + 4);
      p += 8;
      if (offset + n > srclen)
        return false;
      from = src + offset;
      break;
    }
    default:
      return false;
    }
    produced += n;
    if (produced > PBUF_MAX_BYTES)
      return false;
    if (out)
      M_BufferWrite(out, from, n);
  }
  *total = produced;
  return true;
}

static bool RefuseDelta(void)
{
  errno = EINVAL;
  perror("M_BuildDelta: Error applying delta");
  return false;
}

bool M_ApplyDelta(pbuf_t *b1, pbuf_t *b2, buf_t *delta)
{
  const byte *src = b1->buf.data;
  size_t srclen = b1->buf.size;
  const byte *d = delta->data;

  if (delta->size < DELTA_HEADER_SIZE)
    return RefuseDelta();
  if (ReadLE32(d + 4) != srclen || ReadLE32(d) != M_DeltaChecksum(src, srclen))
    return RefuseDelta();

  const byte *ops = d + DELTA_HEADER_SIZE;
  size_t len = delta->size - DELTA_HEADER_SIZE;
  uint64_t total;
  if (!DeltaWalk(ops, len, src, srclen, NULL, &total))
    return RefuseDelta();

  M_BufferEnsureCapacity(&b2->buf, (size_t)total);
  DeltaWalk(ops, len, src, srclen, &b2->buf, &total);
  return true;
}
