// Binary deltas: round trips over random and snapshot-like pairs, the exact
// insert forms, and refusal of every malformed or mismatched delta.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "m_delta.h"
#include "m_pbuf.h"

namespace {

// Builds deltas from one byte string to another, applies them and compares the result, and also
// feeds hand-made deltas to the applier to pin the format. A delta is an eight-byte header,
// holding the checksum and length of the source, followed by copy and insert ops. Random,
// Snapshot, Header and Cat make the byte strings, and a Pair holds the source, target, delta and
// output buffers of one case. Load the source with Set first, then fill the delta by building it
// or through SetDelta, then apply.
typedef std::vector<uint8_t> Bytes;

struct Pair {
  pbuf_t a, b, out;
  buf_t delta;
  Pair()
  {
    M_PBufInit(&a);
    M_PBufInit(&b);
    M_PBufInit(&out);
    M_BufferInit(&delta);
  }
  ~Pair()
  {
    M_PBufFree(&a);
    M_PBufFree(&b);
    M_PBufFree(&out);
    M_BufferFree(&delta);
  }
  void Set(const Bytes &x, const Bytes &y)
  {
    M_PBufSetData(&a, x.data(), x.size());
    M_PBufSetData(&b, y.data(), y.size());
  }
  Bytes Delta() const { return Bytes(delta.data, delta.data + delta.size); }
  Bytes Out() const { return Bytes(out.buf.data, out.buf.data + out.buf.size); }
  void SetDelta(const Bytes &d) { M_BufferSetData(&delta, d.data(), d.size()); }
  // Applies quietly: refusals print the system error text on stderr.
  bool Apply()
  {
    // Starting empty lets one Pair be applied several times, and makes a zero output size after a
    // refusal mean that this call left nothing behind.
    M_PBufClear(&out);
    testing::internal::CaptureStderr();
    bool ok = M_ApplyDelta(&a, &out, &delta);
    std::string err = testing::internal::GetCapturedStderr();
    // A refusal must also print its message, so each EXPECT_FALSE on Apply checks both the result
    // and the text.
    if (!ok) {
      EXPECT_NE(err.find("M_BuildDelta: Error applying delta"), std::string::npos);
    }
    return ok;
  }
};

Bytes Random(std::mt19937 &rng, size_t n)
{
  Bytes v(n);
  for (auto &x : v)
    x = (uint8_t)rng();
  return v;
}

// A stand-in for a world snapshot: packed records of slowly changing fields.
Bytes Snapshot(int things, int tic)
{
  pbuf_t p;
  M_PBufInit(&p);
  M_PBufWriteInt(&p, tic);
  for (int i = 0; i < things; i++) {
    // The count must equal the number of values written below for each record: three ints, a
    // short, a string and a bool.
    M_PBufWriteArray(&p, 6);
    M_PBufWriteInt(&p, i + 1);
    M_PBufWriteInt(&p, (i * 977) << 16);
    // Only every seventh record changes here with tic, and every fifth in the next field. Out of
    // 35 records in a row, 5 + 7 - 1 = 11 differ between two tics and 24 stay the same.
    M_PBufWriteInt(&p, (i * 331 + (i % 7 == 0 ? tic * 4096 : 0)) << 8);
    M_PBufWriteShort(&p, (int16_t)(100 - (i % 5 == 0 ? tic : 0)));
    M_PBufWriteString(&p, "POSSA1", 6);
    M_PBufWriteBool(&p, i & 1);
  }
  Bytes v(p.buf.data, p.buf.data + p.buf.size);
  M_PBufFree(&p);
  return v;
}

// Returns the eight bytes that open a delta against src. The malformed cases put a valid header
// before their ops, so that the refusal comes from the op and not from the source check.
Bytes Header(const Bytes &src)
{
  uint32_t sum = M_DeltaChecksum(src.data(), src.size());
  uint32_t len = (uint32_t)src.size();
  Bytes h(8);
  memcpy(h.data(), &sum, 4);  // little-endian host
  memcpy(h.data() + 4, &len, 4);
  return h;
}

Bytes Cat(Bytes a, const Bytes &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Delta, ChecksumStartsBothSumsAtZero)
{
  EXPECT_EQ(M_DeltaChecksum(nullptr, 0), 0u);
  // After one byte of value 1 both sums are 1. The second sum sits in the high 16 bits and the
  // first in the low 16, giving 0x00010001.
  const byte one[] = {1};
  EXPECT_EQ(M_DeltaChecksum(one, 1), 0x00010001u);
  // "Wikipedia" under the usual start of 1 is 0x11E60398; starting at 0
  // lowers the first sum by 1 and the second by the length, 9.
  EXPECT_EQ(M_DeltaChecksum((const byte *)"Wikipedia", 9), 0x11E60398u - 1 - (9u << 16));
  Bytes big(100000, 0xFF);  // long enough that the sums must be reduced
  // The reference reduces after each byte. Unreduced, the second sum would reach 255 * 100000 *
  // 100001 / 2, about 1.3e12, far past 32 bits.
  uint32_t a = 0, b = 0;
  for (uint8_t x : big) {
    a = (a + x) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(M_DeltaChecksum(big.data(), big.size()), (b << 16) | a);
}

TEST(Delta, RoundTripsOverRandomAndSnapshotLikePairs)
{
  // The fixed seed gives the same cases on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  struct Case {
    const char *what;
    Bytes a, b;
  };
  std::vector<Case> cases;
  cases.push_back({"both empty", {}, {}});
  cases.push_back({"empty source", {}, Random(rng, 500)});
  cases.push_back({"empty target", Random(rng, 500), {}});
  Bytes same = Random(rng, 5000);
  cases.push_back({"identical", same, same});
  for (int i = 0; i < 20; i++)
    cases.push_back({"random", Random(rng, rng() % 3000), Random(rng, rng() % 3000)});
  for (int i = 0; i < 20; i++) {
    // Random edits of a random source: changed, inserted and deleted runs.
    Bytes a = Random(rng, 1000 + rng() % 4000);
    Bytes b = a;
    for (int e = 0; e < 5; e++) {
      // The modulo needs a non-empty b. The source has at least 1000 bytes and five deletions take
      // at most 199 each, so at least 5 bytes are left.
      size_t at = rng() % b.size();
      switch (rng() % 3) {
      case 0: b[at] ^= 0x5A; break;
      case 1: { Bytes ins = Random(rng, rng() % 300); b.insert(b.begin() + at, ins.begin(), ins.end()); break; }
      case 2: b.erase(b.begin() + at, b.begin() + std::min(b.size(), at + rng() % 200)); break;
      }
    }
    cases.push_back({"edited", a, b});
  }
  cases.push_back({"snapshots", Snapshot(400, 10), Snapshot(400, 11)});
  cases.push_back({"snapshot grows", Snapshot(400, 10), Snapshot(420, 10)});
  cases.push_back({"snapshot shrinks", Snapshot(400, 10), Snapshot(350, 12)});
  Bytes zeros(10000, 0);
  // The target is twice as long as the source and a copy cannot run past the source, so no single
  // copy can cover it.
  cases.push_back({"zeros", zeros, Cat(zeros, zeros)});
  Bytes tail = Random(rng, 64);
  // The shared 64 bytes end the source while the target goes on for three more, so a match must
  // stop at the source's end.
  cases.push_back({"copy at the very end", Cat(Random(rng, 100), tail), Cat(tail, Random(rng, 3))});

  for (const auto &c : cases) {
    Pair p;
    p.Set(c.a, c.b);
    M_BuildDelta(&p.a, &p.b, &p.delta);
    ASSERT_TRUE(p.Apply()) << c.what;
    EXPECT_EQ(p.Out(), c.b) << c.what;
  }
}

TEST(Delta, SimilarInputsGiveSmallDeltas)
{
  Pair p;
  Bytes a = Snapshot(1000, 10), b = Snapshot(1000, 11);
  p.Set(a, b);
  M_BuildDelta(&p.a, &p.b, &p.delta);
  EXPECT_LT(p.delta.size, b.size() / 4) << "of " << b.size();

  Bytes same(20000, 7);
  p.Set(same, same);
  // The delta still holds the ops of the snapshots, so the exact comparison below also shows that
  // building replaces old contents.
  M_BuildDelta(&p.a, &p.b, &p.delta);
  // One copy of the whole source.
  Bytes copy = {DELTA_OP_COPY, 0, 0, 0, 0, 0x20, 0x4E, 0, 0};
  // The op is followed by a four-byte offset of 0 and a four-byte length, low byte first: 20000 is
  // 0x4E20, stored as 20 4E 00 00.
  EXPECT_EQ(p.Delta(), Cat(Header(same), copy));
}

TEST(Delta, InsertFormsByRunLength)
{
  std::mt19937 rng(99);
  struct Case {
    size_t n;
    Bytes op;
  };
  const Case cases[] = {
    {1, {DELTA_OP_INSERT, 1}},
    {255, {DELTA_OP_INSERT, 255}},
    {256, {DELTA_OP_LONG_INSERT, 0x00, 0x01, 0, 0}},
    {300, {DELTA_OP_LONG_INSERT, 0x2C, 0x01, 0, 0}},
  };
  // A short random source offers the random targets no run worth copying, so each target comes out
  // as a single insert. Lengths up to 255 fit the one-byte form; 256 and more take four bytes, as
  // 300 = 0x012C gives 2C 01 00 00.
  Bytes source = Random(rng, 40);
  for (const auto &c : cases) {
    Pair p;
    Bytes target = Random(rng, c.n);
    p.Set(source, target);
    M_BuildDelta(&p.a, &p.b, &p.delta);
    EXPECT_EQ(p.Delta(), Cat(Cat(Header(source), c.op), target)) << c.n;
  }
}

TEST(Delta, AppliesAtTheTargetCursor)
{
  Pair p;
  Bytes a = {1, 2, 3}, b = {9, 8, 7, 6, 5};
  p.Set(a, b);
  M_BuildDelta(&p.a, &p.b, &p.delta);
  M_PBufSetData(&p.out, "head", 4);
  // Called directly because Pair::Apply would clear the four bytes already in the output.
  EXPECT_TRUE(M_ApplyDelta(&p.a, &p.out, &p.delta));
  EXPECT_EQ(p.Out(), (Bytes{'h', 'e', 'a', 'd', 9, 8, 7, 6, 5}));
}

TEST(Delta, MismatchedAndMalformedDeltasAreRefused)
{
  std::mt19937 rng(7);
  Bytes src = Random(rng, 100);
  Bytes h = Header(src);
  Bytes changed = src;
  // One flipped bit keeps the length, so only the checksum can tell this source apart.
  changed[50] ^= 1;
  Bytes longer = Cat(src, {0});

  struct Case {
    const char *what;
    Bytes source, delta;
  };
  // The copy bounds are checked against a source of 100 bytes: 90 + 11 = 101 is one too many, and
  // offset 101 is refused even with length 0. In the wrapping case 0x10 + 0xFFFFFFF8 is 8 in 32
  // bits, which would look in range unless the sum is made wider or the check avoids adding.
  const Case cases[] = {
    {"a changed source", changed, Cat(h, {DELTA_OP_COPY, 0, 0, 0, 0, 10, 0, 0, 0})},
    {"a longer source", longer, Cat(h, {DELTA_OP_INSERT, 1, 'x'})},
    {"no header", src, {}},
    {"half a header", src, Bytes(h.begin(), h.begin() + 7)},
    {"unknown op 0", src, Cat(h, {0})},
    {"unknown op 4", src, Cat(h, {4, 1, 'x'})},
    {"short insert without its length", src, Cat(h, {DELTA_OP_INSERT})},
    {"short insert passing the end", src, Cat(h, {DELTA_OP_INSERT, 3, 'x', 'y'})},
    {"long insert cut in its length", src, Cat(h, {DELTA_OP_LONG_INSERT, 1, 0})},
    {"long insert passing the end", src, Cat(h, {DELTA_OP_LONG_INSERT, 0xFF, 0xFF, 0xFF, 0xFF, 'x'})},
    {"copy cut short", src, Cat(h, {DELTA_OP_COPY, 0, 0, 0, 0, 1, 0, 0})},
    {"copy past the source", src, Cat(h, {DELTA_OP_COPY, 90, 0, 0, 0, 11, 0, 0, 0})},
    {"copy offset past the source", src, Cat(h, {DELTA_OP_COPY, 101, 0, 0, 0, 0, 0, 0, 0})},
    {"copy wrapping 32 bits", src, Cat(h, {DELTA_OP_COPY, 0x10, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF})},
    {"good op then a bad one", src, Cat(h, {DELTA_OP_INSERT, 1, 'x', DELTA_OP_COPY, 0, 0, 0})},
  };
  for (const auto &c : cases) {
    Pair p;
    p.Set(c.source, {});
    p.SetDelta(c.delta);
    EXPECT_FALSE(p.Apply()) << c.what;
    EXPECT_EQ(p.out.buf.size, 0u) << c.what;  // refused before anything was written
  }

  // The copy that ends exactly at the end of the source is fine.
  Pair ok;
  ok.Set(src, {});
  ok.SetDelta(Cat(h, {DELTA_OP_COPY, 90, 0, 0, 0, 10, 0, 0, 0}));
  ASSERT_TRUE(ok.Apply());
  EXPECT_EQ(ok.Out(), Bytes(src.begin() + 90, src.end()));
}

// Copies amplify: nine bytes may ask for the whole source again. Whatever the
// delta, the result stays within the packed-buffer limit.
TEST(Delta, OutputIsBounded)
{
  Bytes src(1 << 20, 0xAB);  // 1 MB
  Bytes copy = {DELTA_OP_COPY, 0, 0, 0, 0, 0, 0, 0x10, 0};
  auto copies = [&](int n) {
    Bytes d = Header(src);
    for (int i = 0; i < n; i++)
      d.insert(d.end(), copy.begin(), copy.end());
    return d;
  };
  Bytes delta = copies(16);  // exactly 16 MB
  Pair p;
  p.Set(src, {});
  p.SetDelta(delta);
  ASSERT_TRUE(p.Apply());
  EXPECT_EQ(p.out.buf.size, (size_t)PBUF_MAX_BYTES);

  p.SetDelta(Cat(delta, {DELTA_OP_INSERT, 1, 'x'}));
  EXPECT_FALSE(p.Apply());
  p.SetDelta(copies(10000));  // 10 GB asked for by 90 kB
  EXPECT_FALSE(p.Apply());
  EXPECT_EQ(p.out.buf.size, 0u);
}

}  // namespace
