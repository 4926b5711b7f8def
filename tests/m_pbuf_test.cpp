// Packed buffers: the form each typed write takes, what each read accepts,
// the limits on peer-given lengths and counts, and byte-stable round trips.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "c_console.h"
#include "m_pbuf.h"
#include "z_zone.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Copies every byte held, wherever the cursor stands, so later writes to the buffer do not change
// the result.
Bytes Contents(const pbuf_t &p)
{
  return Bytes(p.buf.data, p.buf.data + p.buf.size);
}

// The framework builds a new fixture for each test, so every test starts with an empty buffer of
// its own and cannot see another's bytes.
struct PBufTest : ::testing::Test {
  pbuf_t p;
  void SetUp() override { M_PBufInit(&p); }
  void TearDown() override { M_PBufFree(&p); }

  // Replaces the contents with raw bytes and rewinds, as a reader sees a packet.
  void Load(const Bytes &bytes)
  {
    M_PBufSetData(&p, bytes.data(), bytes.size());
    // Reads start at the cursor, so it has to be at the first byte before the test reads.
    M_PBufSeek(&p, 0);
  }
  // Console text produced while running f.
  template <typename F> std::string Told(F f)
  {
    // The answer is the text added after this length. Being a template, the helper also takes
    // lambdas that capture the test's buffers, which a plain function pointer could not.
    size_t before = C_PendingText().size();
    testing::internal::CaptureStdout();
    f();
    testing::internal::GetCapturedStdout();
    return C_PendingText().substr(before);
  }
};

TEST_F(PBufTest, IntegersTakeTheSmallestFormAndReadBackByRange)
{
  // The form depends on the value, not on the function's type: 200 needs only a marker and one
  // byte, 0xC8. Reading is judged by range as well, so a signed char refuses 200 and a short takes
  // it.
  M_PBufWriteInt(&p, 200);
  EXPECT_EQ(Contents(p), (Bytes{0xCC, 0xC8}));
  M_PBufSeek(&p, 0);
  int8_t c;
  EXPECT_FALSE(M_PBufReadChar(&p, &c));
  EXPECT_STREQ(M_PBufGetError(&p), "Invalid type");
  // A refused read may already have moved the cursor, so each new attempt on the same value
  // rewinds first.
  M_PBufSeek(&p, 0);
  int16_t s;
  ASSERT_TRUE(M_PBufReadShort(&p, &s));
  EXPECT_EQ(s, 200);

  M_PBufClear(&p);
  M_PBufWriteLong(&p, -2);
  // A small negative number is its own marker: -2 is 256 - 2 = 254, or 0xFE.
  EXPECT_EQ(Contents(p), (Bytes{0xFE}));
  M_PBufWriteLong(&p, -5000000000LL);
  // The second value is appended behind the first. After the marker 0xD3 come eight bytes of two's
  // complement, the highest byte first.
  EXPECT_EQ(Contents(p), (Bytes{0xFE, 0xD3, 0xFF, 0xFF, 0xFF, 0xFE, 0xD5, 0xFA, 0x0E, 0x00}));
  M_PBufSeek(&p, 0);
  int64_t l;
  ASSERT_TRUE(M_PBufReadLong(&p, &l));
  EXPECT_EQ(l, -2);
  ASSERT_TRUE(M_PBufReadLong(&p, &l));
  EXPECT_EQ(l, -5000000000LL);
  EXPECT_TRUE(M_PBufAtEOF(&p));

  M_PBufClear(&p);
  // 2 to the 63rd is one more than the largest int64_t, so the signed read must fail and the
  // unsigned one succeed on the same bytes.
  M_PBufWriteULong(&p, 1ULL << 63);
  EXPECT_EQ(Contents(p), (Bytes{0xCF, 0x80, 0, 0, 0, 0, 0, 0, 0}));
  M_PBufSeek(&p, 0);
  EXPECT_FALSE(M_PBufReadLong(&p, &l));
  M_PBufSeek(&p, 0);
  uint64_t ul;
  ASSERT_TRUE(M_PBufReadULong(&p, &ul));
  EXPECT_EQ(ul, 1ULL << 63);
}

TEST_F(PBufTest, EveryKindRoundTripsByteStable)
{
  const int16_t shorts[] = {-1, 300, -32768};
  // The empty name and the 40-character one test both ends of the length header: the first fits in
  // the marker byte, the second needs a length byte after it.
  std::vector<std::string> names = {"alpha", "", std::string(40, 'n')};
  // The order of these writes is the contract for the chain of reads below; the two must be
  // changed together.
  auto write_all = [&](pbuf_t *w) {
    M_PBufWriteChar(w, -100);
    M_PBufWriteUChar(w, 255);
    M_PBufWriteShort(w, -300);
    M_PBufWriteUShort(w, 65535);
    M_PBufWriteInt(w, INT32_MIN);
    M_PBufWriteUInt(w, UINT32_MAX);
    M_PBufWriteLong(w, INT64_MIN);
    M_PBufWriteULong(w, UINT64_MAX);
    M_PBufWriteFloat(w, -0.25f);
    M_PBufWriteDouble(w, 1e300);
    M_PBufWriteBool(w, 5);
    M_PBufWriteBool(w, 0);
    M_PBufWriteNil(w);
    // Only the two headers are written, with no elements behind them. Reading a header likewise
    // yields just its count, so the next read finds the following value. The count 70000 is too
    // large for 16 bits.
    M_PBufWriteArray(w, 70000);
    M_PBufWriteMap(w, 16);
    M_PBufWriteBytes(w, "\x00\x01\x02", 3);
    M_PBufWriteString(w, "hello", 5);
    M_PBufWriteStringArray(w, names);
    // The source buffer is freed straight after the write, so the packed bytes must not depend on
    // it.
    buf_t sb;
    M_BufferInit(&sb);
    M_BufferWriteShorts(&sb, shorts, 3);
    M_PBufWriteShortArray(w, &sb);
    M_BufferFree(&sb);
  };
  write_all(&p);
  Bytes first = Contents(p);

  // Read every value back and write what was read: the bytes must not change.
  M_PBufSeek(&p, 0);
  pbuf_t again;
  M_PBufInit(&again);
  int8_t c;
  uint8_t uc;
  int16_t s;
  uint16_t us;
  int32_t i;
  uint32_t ui, count, map;
  int64_t l;
  uint64_t ul;
  float f;
  double d;
  vboolean b1, b2;
  buf_t bytes, text, sarr;
  M_BufferInit(&bytes);
  M_BufferInit(&text);
  M_BufferInit(&sarr);
  std::vector<std::string> names_back;
  // The && operators evaluate from left to right and stop at the first failure. That keeps the
  // reads in the order of the writes, and no read runs after the cursor has gone astray.
  ASSERT_TRUE(M_PBufReadChar(&p, &c) && M_PBufReadUChar(&p, &uc) && M_PBufReadShort(&p, &s) &&
              M_PBufReadUShort(&p, &us) && M_PBufReadInt(&p, &i) && M_PBufReadUInt(&p, &ui) &&
              M_PBufReadLong(&p, &l) && M_PBufReadULong(&p, &ul) && M_PBufReadFloat(&p, &f) &&
              M_PBufReadDouble(&p, &d) && M_PBufReadBool(&p, &b1) && M_PBufReadBool(&p, &b2) &&
              M_PBufReadNil(&p) && M_PBufReadArray(&p, &count) && M_PBufReadMap(&p, &map) &&
              M_PBufReadBytes(&p, &bytes) && M_PBufReadString(&p, &text, 0) &&
              M_PBufReadStringArray(&p, &names_back, 0, 0) && M_PBufReadShortArray(&p, &sarr, 3));
  EXPECT_TRUE(M_PBufAtEOF(&p));
  // Any nonzero value is written as true, so the 5 comes back as 1.
  EXPECT_EQ(b1, 1);
  EXPECT_EQ(b2, 0);
  EXPECT_EQ(count, 70000u);
  EXPECT_EQ(bytes.size, 3u);
  EXPECT_STREQ((const char *)text.data, "hello");
  EXPECT_EQ(text.size, 6u);  // the text and its NUL
  EXPECT_EQ(names_back, names);
  EXPECT_EQ(memcmp(sarr.data, shorts, sizeof(shorts)), 0);

  M_PBufWriteChar(&again, c);
  M_PBufWriteUChar(&again, uc);
  M_PBufWriteShort(&again, s);
  M_PBufWriteUShort(&again, us);
  M_PBufWriteInt(&again, i);
  M_PBufWriteUInt(&again, ui);
  M_PBufWriteLong(&again, l);
  M_PBufWriteULong(&again, ul);
  M_PBufWriteFloat(&again, f);
  M_PBufWriteDouble(&again, d);
  M_PBufWriteBool(&again, b1);
  M_PBufWriteBool(&again, b2);
  M_PBufWriteNil(&again);
  M_PBufWriteArray(&again, count);
  M_PBufWriteMap(&again, map);
  M_PBufWriteBytes(&again, bytes.data, bytes.size);
  // The stored size counts the NUL, which is no part of the packed text: 6 - 1 gives the 5
  // characters written at first.
  M_PBufWriteString(&again, (const char *)text.data, text.size - 1);
  M_PBufWriteStringArray(&again, names_back);
  M_PBufWriteShortArray(&again, &sarr);
  EXPECT_EQ(Contents(again), first);

  M_BufferFree(&bytes);
  M_BufferFree(&text);
  M_BufferFree(&sarr);
  M_PBufFree(&again);
}

TEST_F(PBufTest, FloatsAndBooleansOnlyInTheirOwnForms)
{
  M_PBufWriteFloat(&p, 1.5f);
  M_PBufWriteDouble(&p, 1.5);
  M_PBufWriteBool(&p, 1);
  // The offsets follow from the sizes: a float is a marker and 4 bytes, so the double starts at 5;
  // that is a marker and 8 bytes, so the boolean starts at 14.
  EXPECT_EQ(Contents(p)[0], 0xCA);
  EXPECT_EQ(Contents(p)[5], 0xCB);
  EXPECT_EQ(Contents(p)[14], 0xC3);
  M_PBufSeek(&p, 0);
  double d;
  EXPECT_FALSE(M_PBufReadDouble(&p, &d));  // a float32 is not a double
  float f;
  EXPECT_FALSE(M_PBufReadFloat(&p, &f));
  int32_t i;
  EXPECT_FALSE(M_PBufReadInt(&p, &i));  // nor is a boolean an integer
  // Each rejected value was consumed, so the three reads took all three.
  EXPECT_TRUE(M_PBufAtEOF(&p));
}

TEST_F(PBufTest, StringsAndTheirLimits)
{
  // The length argument decides, not the text: with length 0 just the header 0xA0 is written.
  M_PBufWriteString(&p, "ignored", 0);
  EXPECT_EQ(Contents(p), (Bytes{0xA0}));
  M_PBufSeek(&p, 0);
  buf_t out;
  M_BufferInit(&out);
  // For strings a limit of 0 means no limit, unlike the short arrays further down, where 0 admits
  // no elements.
  ASSERT_TRUE(M_PBufReadString(&p, &out, 0));
  EXPECT_EQ(out.size, 1u);  // only the NUL
  EXPECT_EQ(out.data[0], 0);

  // Over the limit: refused, and the text stays unread after its header.
  M_PBufClear(&p);
  M_PBufWriteString(&p, "ninechars", 9);
  M_PBufSeek(&p, 0);
  // Emptied first, so that a size of 0 afterwards proves the refused read added nothing.
  M_BufferClear(&out);
  std::string told = Told([&] { EXPECT_FALSE(M_PBufReadString(&p, &out, 8)); });
  EXPECT_EQ(told, "M_PBufReadString: String too long.\n");
  // The header of a nine-character string is a single byte, which puts the cursor at 1.
  EXPECT_EQ(M_PBufGetCursor(&p), 1u);
  EXPECT_EQ(out.size, 0u);

  // A length beyond the bytes left appends nothing.
  Bytes big = {0xDB, 0x00, 0x00, 0x10, 0x00};
  big.insert(big.end(), 10, 'z');
  Load(big);
  EXPECT_FALSE(M_PBufReadString(&p, &out, 0));
  EXPECT_EQ(out.size, 0u);

  // A value of the wrong type and a buffer with no marker left to read both fail, each with its
  // own message.
  Load({0x05});
  told = Told([&] { EXPECT_FALSE(M_PBufReadString(&p, &out, 0)); });
  EXPECT_EQ(told, "M_PBufReadString: Error reading from packed buffer: Invalid type\n");
  Load({});
  told = Told([&] { EXPECT_FALSE(M_PBufReadString(&p, &out, 0)); });
  EXPECT_EQ(told, "M_PBufReadString: Error reading from packed buffer: Error reading type marker\n");
  M_BufferFree(&out);
}

TEST_F(PBufTest, BytesAreRefusedAt16MB)
{
  buf_t out;
  M_BufferInit(&out);
  // The length 0x01000000 is exactly 16MB and already refused. One byte less, 0x00FFFFFF, is the
  // largest length accepted.
  Load({0xC6, 0x01, 0x00, 0x00, 0x00});
  std::string told = Told([&] { EXPECT_FALSE(M_PBufReadBytes(&p, &out)); });
  EXPECT_EQ(told, "M_PBufReadBytes: Tried to read more than 16MB.\n");

  Bytes just_under = {0xC6, 0x00, 0xFF, 0xFF, 0xFF};
  // The total is 5 header bytes and 16777215 bytes of content, so the read must end exactly at the
  // end of the buffer.
  just_under.resize(just_under.size() + 0xFFFFFF, 0x5A);
  Load(just_under);
  ASSERT_TRUE(M_PBufReadBytes(&p, &out));
  EXPECT_EQ(out.size, 0xFFFFFFu);
  EXPECT_TRUE(M_PBufAtEOF(&p));

  Load({0xC4, 0x05, 1, 2});  // fewer bytes than the length
  M_BufferClear(&out);
  EXPECT_FALSE(M_PBufReadBytes(&p, &out));
  EXPECT_EQ(out.size, 0u);
  // A string header is not accepted as bytes, even though its content is present.
  Load({0xA1, 'x'});
  EXPECT_FALSE(M_PBufReadBytes(&p, &out));

  // Appends at the target's cursor.
  M_BufferWrite(&out, "ab", 2);
  Load({0xC4, 0x02, 'c', 'd'});
  ASSERT_TRUE(M_PBufReadBytes(&p, &out));
  EXPECT_EQ(std::string((char *)out.data, out.size), "abcd");
  M_BufferFree(&out);
}

TEST_F(PBufTest, StringArraysAndTheirLimits)
{
  // The old entry shows when the target is cleared: it survives a refused count but is gone once
  // strings are being read.
  std::vector<std::string> got = {"old"};
  std::vector<std::string> three = {"a", "bb", "ccc"};
  M_PBufWriteStringArray(&p, three);
  EXPECT_EQ(Contents(p), (Bytes{0x93, 0xA1, 'a', 0xA2, 'b', 'b', 0xA3, 'c', 'c', 'c'}));

  M_PBufSeek(&p, 0);
  // The last two arguments limit the number of strings and the length of each; 0 lifts the limit,
  // as the later cases use it.
  std::string told = Told([&] { EXPECT_FALSE(M_PBufReadStringArray(&p, &got, 2, 0)); });
  EXPECT_EQ(told, "M_PBufReadStringArray: Too many strings.\n");
  EXPECT_EQ(got.size(), 1u);  // untouched before the strings are read

  M_PBufSeek(&p, 0);
  told = Told([&] { EXPECT_FALSE(M_PBufReadStringArray(&p, &got, 3, 2)); });
  EXPECT_EQ(told, "M_PBufReadStringArray: String too long.\n");
  // With a length limit of 2, "a" and "bb" pass and "ccc" fails. The strings read before the
  // failure stay.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "bb"}));

  // A peer's huge length with nothing behind it is refused before any allocation.
  Load({0x91, 0xDB, 0xFF, 0xFF, 0xFF, 0xFF, 'x'});
  told = Told([&] { EXPECT_FALSE(M_PBufReadStringArray(&p, &got, 0, 0)); });
  EXPECT_EQ(told, "M_PBufReadStringArray: Error reading string\n");

  Load({0x92, 0xA1, 'a', 0x07});
  told = Told([&] { EXPECT_FALSE(M_PBufReadStringArray(&p, &got, 0, 0)); });
  EXPECT_EQ(told, "M_PBufReadStringArray: Error reading from packed buffer: Invalid type\n");
  EXPECT_EQ(got, (std::vector<std::string>{"a"}));
}

TEST_F(PBufTest, TypedArraysAndTheirLimits)
{
  buf_t out;
  M_BufferInit(&out);
  // An element left from before makes it visible that the read clears its target.
  M_BufferWriteShort(&out, 9);

  Load({0x90});
  ASSERT_TRUE(M_PBufReadShortArray(&p, &out, 0));  // limit 0 admits only an empty array
  EXPECT_EQ(out.size, 0u);                         // and the target was cleared
  Load({0x91, 0x05});
  EXPECT_FALSE(M_PBufReadShortArray(&p, &out, 0));
  Load({0xDD, 0xFF, 0xFF, 0xFF, 0xFF});  // a count no limit admits reserves nothing
  EXPECT_FALSE(M_PBufReadShortArray(&p, &out, UINT32_MAX));
  EXPECT_LT(out.capacity, 16u);

  // Elements before a failing one stay in the target.
  Load({0x93, 0x01, 0xD1, 0x7F, 0xFF, 0xCD, 0x80, 0x00});
  EXPECT_FALSE(M_PBufReadShortArray(&p, &out, 3));
  ASSERT_EQ(out.size, 4u);
  int16_t two[2];
  // Copied out rather than read through a cast pointer, so the byte buffer needs no particular
  // alignment.
  memcpy(two, out.data, 4);
  EXPECT_EQ(two[0], 1);
  EXPECT_EQ(two[1], 32767);

  // Writers drop a trailing partial element.
  buf_t in;
  M_BufferInit(&in);
  const int32_t ints[] = {1, -1};
  M_BufferWriteInts(&in, ints, 2);
  // The buffer now holds 2 * 4 + 1 = 9 bytes. Only two whole integers fit in that, so the ninth
  // byte is left out.
  M_BufferWriteUChar(&in, 0xEE);
  M_PBufClear(&p);
  ASSERT_TRUE(M_PBufWriteIntArray(&p, &in));
  EXPECT_EQ(Contents(p), (Bytes{0x92, 0x01, 0xFF}));

  M_BufferClear(&in);
  const double doubles[] = {0.5, -8.0};
  M_BufferWriteDoubles(&in, doubles, 2);
  M_PBufClear(&p);
  ASSERT_TRUE(M_PBufWriteDoubleArray(&p, &in));
  M_PBufSeek(&p, 0);
  ASSERT_TRUE(M_PBufReadDoubleArray(&p, &out, 2));
  EXPECT_EQ(memcmp(out.data, doubles, sizeof(doubles)), 0);

  // The 3 is packed as plain true and returns as 1. The values are therefore compared one by one,
  // as the raw memory would differ from the source.
  const vboolean bools[] = {3, 0};
  M_BufferClear(&in);
  M_BufferWriteBools(&in, bools, 2);
  M_PBufClear(&p);
  ASSERT_TRUE(M_PBufWriteBoolArray(&p, &in));
  EXPECT_EQ(Contents(p), (Bytes{0x92, 0xC3, 0xC2}));
  M_PBufSeek(&p, 0);
  ASSERT_TRUE(M_PBufReadBoolArray(&p, &out, 2));
  vboolean back[2];
  memcpy(back, out.data, sizeof(back));
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 0);

  M_BufferFree(&in);
  M_BufferFree(&out);
}

TEST_F(PBufTest, CursorAccessAndPrint)
{
  // Each of these numbers fits in a single byte, so the byte at offset n is n. The checks below
  // rely on that.
  for (int i = 0; i < 30; i++)
    M_PBufWriteUChar(&p, (uint8_t)i);
  EXPECT_TRUE(M_PBufAtEOF(&p));
  M_PBufSeek(&p, 2);
  EXPECT_FALSE(M_PBufAtEOF(&p));
  EXPECT_EQ(*M_PBufGetDataAtCursor(&p), 2);
  EXPECT_EQ(M_PBufGetBuffer(&p), &p.buf);
  testing::internal::CaptureStdout();
  M_PBufPrint(&p);
  std::string out = testing::internal::GetCapturedStdout();
  char head[128];
  // The printed text contains the buffer's address, so the expected line can only be built at run
  // time.
  snprintf(head, sizeof(head), "PBuf capacity, size, cursor, address: [30, 30, 2, %p]: [\n", (void *)&p);
  std::string expect = head;
  // Printing starts at the cursor and stops after 24 bytes: offsets 2 to 25 appear, and the last
  // four of the 30 do not.
  for (int i = 2; i < 26; i++) {
    char hex[8];
    snprintf(hex, sizeof(hex), "%02X ", i);
    expect += hex;
  }
  expect += "\n]\n";
  EXPECT_EQ(out, expect);

  M_PBufSeek(&p, M_PBufGetSize(&p));
  EXPECT_TRUE(M_PBufAtEOF(&p));

  // This buffer lives on the heap, so it takes two releases: first its contents, then the
  // structure itself.
  pbuf_t *fresh = M_PBufNewWithCapacity(64);
  EXPECT_EQ(M_PBufGetCapacity(fresh), 64u);
  M_PBufCopy(fresh, &p);
  EXPECT_EQ(Contents(*fresh), Contents(p));
  M_PBufFree(fresh);
  Z_Free(fresh);
}

}  // namespace
