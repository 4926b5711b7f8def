// MD5: the RFC's vectors, the padding edges, and feeding in pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m_md5.h"

namespace {

// Checks MD5 digests as lowercase hex text. Digest runs the whole sequence of MD5Init, MD5Update
// and MD5Final on one string and formats the 16 bytes with Hex, high half of each byte first; the
// second test drives the same calls by hand to split the input.
std::string Hex(const unsigned char d[16])
{
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; i++) {
    s += digits[d[i] >> 4];
    s += digits[d[i] & 15];
  }
  return s;
}

std::string Digest(const std::string &data)
{
  MD5Context ctx;
  unsigned char d[16];
  MD5Init(&ctx);
  MD5Update(&ctx, data.data(), data.size());
  MD5Final(d, &ctx);
  return Hex(d);
}

}  // namespace

TEST(MD5, KnownDigests)
{
  // Padding adds one marker byte and an eight-byte length. 55 + 9 = 64 just fills a block, 56 + 9
  // = 65 spills into a second, and 64 bytes of data need a whole block of padding.
  const struct {
    std::string in, want;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},  // padding fits the block
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},  // padding needs a second block
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.want, Digest(c.in)) << c.in.size() << " bytes";
}

TEST(MD5, PiecesGiveTheSameDigest)
{
  std::vector<unsigned char> data(200);
  for (int i = 0; i < 200; i++)
    data[i] = (unsigned char)(i * 7 + 3);
  MD5Context ctx;
  unsigned char d[16];
  MD5Init(&ctx);
  // The pieces 1 + 63 fill one block exactly, the empty update falls on the block edge, and 136 is
  // two blocks plus 8 bytes left for MD5Final.
  MD5Update(&ctx, data.data(), 1);
  MD5Update(&ctx, data.data() + 1, 63);
  MD5Update(&ctx, data.data() + 64, 0);
  MD5Update(&ctx, data.data() + 64, 136);
  MD5Final(d, &ctx);
  EXPECT_EQ("4c79b81ac94bad7a875519ce6b964c66", Hex(d));
  EXPECT_EQ("4c79b81ac94bad7a875519ce6b964c66", Digest(std::string(data.begin(), data.end())));

  // The context is cleared after the digest.
  MD5Context zero = {};
  // Since the whole context reads as zero, it needs MD5Init again before another digest.
  EXPECT_EQ(0, memcmp(&zero, &ctx, sizeof(ctx)));
}
