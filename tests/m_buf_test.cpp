// Byte buffers: exact growth, the zero tail, cursor rules, all-or-nothing
// reads, texts and the diagnostic dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "m_buf.h"
#include "test_support.h"
#include "z_zone.h"

namespace {

std::vector<byte> Bytes(const buf_t &b)
{
  return std::vector<byte>(b.data, b.data + b.size);
}

// Every byte between the size and the capacity must be zero.
bool TailIsZero(const buf_t &b)
{
  for (size_t i = b.size; i < b.capacity; i++)
    if (b.data[i])
      return false;
  return true;
}

struct BufTest : ::testing::Test {
  buf_t b;
  void SetUp() override { M_BufferInit(&b); }
  void TearDown() override { M_BufferFree(&b); }
};

TEST_F(BufTest, GrowthIsExactAndWritesInTheMiddleKeepTheSize)
{
  EXPECT_EQ(b.capacity, 0u);
  EXPECT_EQ(b.data, nullptr);
  M_BufferWrite(&b, "abc", 3);
  EXPECT_EQ(b.capacity, 3u);
  EXPECT_EQ(b.size, 3u);
  EXPECT_EQ(b.cursor, 3u);

  ASSERT_TRUE(M_BufferSeek(&b, 1));
  M_BufferWrite(&b, "XY", 2);
  EXPECT_EQ(Bytes(b), (std::vector<byte>{'a', 'X', 'Y'}));
  EXPECT_EQ(b.size, 3u);
  EXPECT_EQ(b.capacity, 3u);

  M_BufferWrite(&b, "Z", 1);  // passes the end: grows to exactly the new end
  EXPECT_EQ(b.capacity, 4u);
  EXPECT_EQ(b.size, 4u);

  M_BufferEnsureTotalCapacity(&b, 100);
  EXPECT_EQ(b.capacity, 100u);
  EXPECT_TRUE(TailIsZero(b));
  M_BufferEnsureTotalCapacity(&b, 10);  // never shrinks
  EXPECT_EQ(b.capacity, 100u);
}

TEST_F(BufTest, CursorMovesStayWithinTheData)
{
  M_BufferWrite(&b, "abcde", 5);
  EXPECT_TRUE(M_BufferSeek(&b, 5));
  EXPECT_FALSE(M_BufferSeek(&b, 6));
  EXPECT_EQ(b.cursor, 5u);
  EXPECT_FALSE(M_BufferSeekForward(&b, 1));
  EXPECT_TRUE(M_BufferSeekBackward(&b, 5));
  EXPECT_FALSE(M_BufferSeekBackward(&b, 1));
  EXPECT_TRUE(M_BufferSeekForward(&b, 2));
  EXPECT_EQ(M_BufferPeek(&b), 'c');
  EXPECT_FALSE(M_BufferSeekForward(&b, SIZE_MAX));  // must not wrap
}

TEST_F(BufTest, ReadsAreAllOrNothing)
{
  M_BufferWrite(&b, "abc", 3);
  M_BufferSeek(&b, 0);
  char four[4] = {0, 0, 0, 0};
  EXPECT_FALSE(M_BufferRead(&b, four, 4));
  EXPECT_EQ(b.cursor, 0u);
  EXPECT_EQ(four[0], 0);
  int32_t i;
  EXPECT_FALSE(M_BufferReadInt(&b, &i));
  EXPECT_TRUE(M_BufferRead(&b, four, 3));
  EXPECT_EQ(b.cursor, 3u);
  int8_t c;
  EXPECT_FALSE(M_BufferReadChar(&b, &c));
  EXPECT_FALSE(M_BufferReadChars(&b, &c, SIZE_MAX));  // count × size must not wrap
}

TEST_F(BufTest, TypedValuesRoundTripInHostOrder)
{
  M_BufferWriteBool(&b, 7);
  M_BufferWriteChar(&b, -5);
  M_BufferWriteUChar(&b, 250);
  M_BufferWriteShort(&b, -30000);
  M_BufferWriteUShort(&b, 60000);
  M_BufferWriteInt(&b, -2000000000);
  M_BufferWriteUInt(&b, 4000000000u);
  M_BufferWriteLong(&b, INT64_MIN);
  M_BufferWriteULong(&b, UINT64_MAX);
  M_BufferWriteFloat(&b, 0.5f);
  M_BufferWriteDouble(&b, 1.0);
  const int16_t shorts[3] = {1, -2, 3};
  M_BufferWriteShorts(&b, shorts, 3);
  EXPECT_EQ(b.size, 4u + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 6);

  double one = 1.0;
  EXPECT_EQ(memcmp(b.data + b.size - 14, &one, 8), 0);

  M_BufferSeek(&b, 0);
  vboolean bo;
  int8_t c;
  uint8_t uc;
  int16_t s;
  uint16_t us;
  int32_t i;
  uint32_t ui;
  int64_t l;
  uint64_t ul;
  float f;
  double d;
  int16_t back[3];
  ASSERT_TRUE(M_BufferReadBool(&b, &bo) && M_BufferReadChar(&b, &c) && M_BufferReadUChar(&b, &uc) &&
              M_BufferReadShort(&b, &s) && M_BufferReadUShort(&b, &us) && M_BufferReadInt(&b, &i) &&
              M_BufferReadUInt(&b, &ui) && M_BufferReadLong(&b, &l) && M_BufferReadULong(&b, &ul) &&
              M_BufferReadFloat(&b, &f) && M_BufferReadDouble(&b, &d) &&
              M_BufferReadShorts(&b, back, 3));
  EXPECT_EQ(bo, 7);
  EXPECT_EQ(c, -5);
  EXPECT_EQ(uc, 250);
  EXPECT_EQ(s, -30000);
  EXPECT_EQ(us, 60000);
  EXPECT_EQ(i, -2000000000);
  EXPECT_EQ(ui, 4000000000u);
  EXPECT_EQ(l, INT64_MIN);
  EXPECT_EQ(ul, UINT64_MAX);
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(back[1], -2);
  EXPECT_EQ(b.cursor, b.size);
}

TEST_F(BufTest, StringsArePaddedAndTerminated)
{
  M_BufferWriteString(&b, "abc", 3);
  EXPECT_EQ(Bytes(b), (std::vector<byte>{'a', 'b', 'c', 0}));
  M_BufferClear(&b);
  M_BufferWriteString(&b, "abc", 5);
  EXPECT_EQ(Bytes(b), (std::vector<byte>{'a', 'b', 'c', 0, 0, 0}));
  M_BufferClear(&b);
  M_BufferWriteString(&b, "abcdef", 2);  // cut to the length
  EXPECT_EQ(Bytes(b), (std::vector<byte>{'a', 'b', 0}));

  M_BufferSeek(&b, 0);
  char two[2];
  ASSERT_TRUE(M_BufferReadString(&b, two, 2));
  EXPECT_EQ(memcmp(two, "ab", 2), 0);
}

TEST_F(BufTest, TextAtTheCursor)
{
  M_BufferWrite(&b, "one\0two", 7);
  M_BufferEnsureTotalCapacity(&b, 16);
  M_BufferSeek(&b, 0);
  char *s = nullptr;
  ASSERT_TRUE(M_BufferReadStringDup(&b, &s));
  EXPECT_STREQ(s, "one");
  EXPECT_EQ(b.cursor, 0u);  // the reader skips the text itself
  Z_Free(s);

  EXPECT_TRUE(M_BufferEqualsString(&b, "one"));
  EXPECT_FALSE(M_BufferEqualsString(&b, "on"));

  M_BufferSeek(&b, 4);
  EXPECT_TRUE(M_BufferEqualsData(&b, "two", 3));
  EXPECT_FALSE(M_BufferEqualsData(&b, "two", 4));  // only 3 bytes remain
  ASSERT_TRUE(M_BufferReadStringDup(&b, &s));  // its NUL is the zero byte at the size
  EXPECT_STREQ(s, "two");
  Z_Free(s);

  buf_t dst;
  M_BufferInit(&dst);
  EXPECT_FALSE(M_BufferCopyString(&dst, &b));  // copying wants the NUL before the size
  M_BufferSeek(&b, 0);
  EXPECT_TRUE(M_BufferCopyString(&dst, &b));
  EXPECT_EQ(Bytes(dst), (std::vector<byte>{'o', 'n', 'e', 0}));
  M_BufferFree(&dst);
}

TEST_F(BufTest, UnterminatedTextsAreNeverReadPastTheBlock)
{
  char *s = nullptr;
  EXPECT_FALSE(M_BufferReadStringDup(&b, &s));  // no data at all

  M_BufferWrite(&b, "abc", 3);  // capacity == size: no zero byte follows
  M_BufferSeek(&b, 0);
  EXPECT_FALSE(M_BufferReadStringDup(&b, &s));
  EXPECT_FALSE(M_BufferEqualsString(&b, "abcdef"));  // a longer text does not match a shorter rest

  M_BufferEnsureTotalCapacity(&b, 4);  // now the zero tail terminates it
  ASSERT_TRUE(M_BufferReadStringDup(&b, &s));
  EXPECT_STREQ(s, "abc");
  Z_Free(s);
}

TEST_F(BufTest, ClearTruncateCompactKeepTheZeroTail)
{
  M_BufferWrite(&b, "abcde", 5);
  M_BufferClear(&b);
  EXPECT_EQ(b.capacity, 5u);
  EXPECT_EQ(b.size, 0u);
  EXPECT_TRUE(TailIsZero(b));
  int8_t c;
  EXPECT_FALSE(M_BufferReadChar(&b, &c));

  M_BufferWrite(&b, "abcde", 5);
  M_BufferSeek(&b, 4);
  M_BufferTruncate(&b, 2);
  EXPECT_EQ(b.size, 2u);
  EXPECT_EQ(b.cursor, 1u);
  EXPECT_TRUE(TailIsZero(b));
  M_BufferTruncate(&b, 0);
  EXPECT_EQ(b.cursor, 0u);

  M_BufferWrite(&b, "xyz", 3);
  M_BufferEnsureTotalCapacity(&b, 64);
  M_BufferCompact(&b);
  EXPECT_EQ(b.capacity, 3u);
  EXPECT_EQ(Bytes(b), (std::vector<byte>{'x', 'y', 'z'}));
}

TEST_F(BufTest, TruncateAtOrPastTheSizeIsFatal)
{
  M_BufferWrite(&b, "abcde", 5);
  EXPECT_EXIT(
      {
        StdoutToStderr();
        M_BufferTruncate(&b, 5);
      },
      ::testing::ExitedWithCode(255), "M_BufferTruncate: 5 >= 5\\.");
}

TEST_F(BufTest, WholeContentsAndMoves)
{
  M_BufferSetData(&b, "hello", 5);
  EXPECT_EQ(b.cursor, 5u);
  buf_t dst;
  M_BufferInit(&dst);
  M_BufferCopy(&dst, &b);
  EXPECT_EQ(Bytes(dst), Bytes(b));
  M_BufferSeek(&b, 3);
  M_BufferClear(&dst);
  M_BufferCursorCopy(&dst, &b);
  EXPECT_EQ(Bytes(dst), (std::vector<byte>{'l', 'o'}));
  M_BufferFree(&dst);

  EXPECT_TRUE(M_BufferMove(&b, 0, 1, 4));
  EXPECT_EQ(Bytes(b), (std::vector<byte>{'e', 'l', 'l', 'o', 'o'}));
  EXPECT_FALSE(M_BufferMove(&b, 0, 2, 4));
  EXPECT_FALSE(M_BufferMove(&b, 0, 1, SIZE_MAX));
  EXPECT_TRUE(M_BufferMove(&b, 6, 0, 2));  // past the end: the moved bytes become data
  EXPECT_EQ(Bytes(b), (std::vector<byte>{'e', 'l', 'l', 'o', 'o', 0, 'e', 'l'}));
  EXPECT_TRUE(TailIsZero(b));

  std::string path = MakeTempDir() + "/data.bin";
  WriteFileText(path, std::string("fi\0le", 5));
  EXPECT_TRUE(M_BufferSetFile(&b, path.c_str()));
  EXPECT_EQ(Bytes(b), (std::vector<byte>{'f', 'i', 0, 'l', 'e'}));
  EXPECT_FALSE(M_BufferSetFile(&b, (path + ".missing").c_str()));
}

TEST_F(BufTest, PrintBreaksLinesEvery25Bytes)
{
  for (int i = 0; i < 30; i++)
    M_BufferWriteUChar(&b, (uint8_t)i);
  testing::internal::CaptureStdout();
  M_BufferPrint(&b);
  std::string out = testing::internal::GetCapturedStdout();
  std::string expect = "Buffer capacity, size and cursor: [30, 30, 30].\n";
  for (int i = 0; i < 30; i++) {
    char hex[8];
    snprintf(hex, sizeof(hex), "%02X ", i);
    expect += hex;
    if (i == 24)
      expect += "\n";
  }
  expect += "\n";
  EXPECT_EQ(out, expect);

  for (int i = 0; i < 70; i++)
    M_BufferWriteUChar(&b, 0xAB);
  testing::internal::CaptureStdout();
  M_BufferPrint(&b);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 7 + 64);  // 7 in the header, one after each byte
  testing::internal::CaptureStdout();
  M_BufferPrintAll(&b);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 7 + 100);
}

}  // namespace
