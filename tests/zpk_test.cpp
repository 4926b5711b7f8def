// The MessagePack codec: the exact bytes of every smallest-form threshold,
// which forms each reader accepts, error codes and what a failed read consumes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zpk.h"

namespace {

// Checks the codec against literal byte sequences, using an in-memory Stream in place of a file.
// The codec calls Stream's Read and Write through the context, whose buf leads back to the Stream;
// written bytes collect in out, and reads advance pos through in. Most tests walk a table of cases
// and give each case a new Stream, because position, output and the context's error code carry
// over from one call to the next. The tables cover writing, reading, failures on both sides, and
// then objects, which hold a decoded header apart from any contents.
typedef std::vector<uint8_t> Bytes;

// A context over a byte vector: writes append (up to an optional limit, to
// make writes fail), reads take from the front.
struct Stream {
  Bytes out;
  Bytes in;
  // Bytes taken so far. Setting it back to 0 lets a test read the same input again, but does not
  // clear the context's error.
  size_t pos = 0;
  // Caps the total length of out, not the size of one call.
  size_t write_limit = SIZE_MAX;
  int write_calls = 0;
  // The count asked for by the latest write, even when fewer bytes were accepted.
  size_t last_count = 0;
  // Its buf holds the address of this Stream, so a copied or moved Stream would still read and
  // write through the old one.
  zpk_ctx_t ctx;

  // All or nothing: a request for more than is left fails without moving pos. The consumed counts
  // in the failed-read tests depend on this.
  static bool Read(zpk_ctx_t *ctx, void *data, size_t limit)
  {
    Stream *s = (Stream *)ctx->buf;
    // Comparing with the remainder avoids adding a large limit to pos, which could overflow. The
    // subtraction cannot wrap, since pos never passes the end of in.
    if (limit > s->in.size() - s->pos)
      return false;
    memcpy(data, s->in.data() + s->pos, limit);
    s->pos += limit;
    return true;
  }
  // Unlike Read, this can do part of the work: it stores what fits and returns that number, so a
  // short count is how the codec learns of a failure.
  static size_t Write(zpk_ctx_t *ctx, const void *data, size_t count)
  {
    Stream *s = (Stream *)ctx->buf;
    s->write_calls++;
    s->last_count = count;
    // Cannot wrap as long as write_limit is set before the first write, because out never grows
    // past it.
    size_t room = s->write_limit - s->out.size();
    size_t n = count < room ? count : room;
    s->out.insert(s->out.end(), (const uint8_t *)data, (const uint8_t *)data + n);
    return n;
  }
  Stream() { zpk_init(&ctx, this, Read, Write); }
  // Delegating first connects the context to this object; the input is filled in afterwards.
  explicit Stream(Bytes input) : Stream() { in = std::move(input); }
};

// A header followed by n filler bytes.
Bytes With(Bytes head, size_t n)
{
  // The filler matches the 'x' data that the header tests pass to the writers.
  head.insert(head.end(), n, 'x');
  return head;
}

TEST(Zpk, SmallestIntegerFormsAtEachThreshold)
{
  struct Case {
    uint64_t u;
    Bytes bytes;
  };
  // Pairs sit on both sides of each change of form: 127 is its own byte, while 128 needs the 0xCC
  // marker and one more. Multi-byte values are big-endian, so 256 is 0xCD, 0x01, 0x00.
  const Case uints[] = {
    {0, {0x00}},
    {127, {0x7F}},
    {128, {0xCC, 0x80}},
    {255, {0xCC, 0xFF}},
    {256, {0xCD, 0x01, 0x00}},
    {65535, {0xCD, 0xFF, 0xFF}},
    {65536, {0xCE, 0x00, 0x01, 0x00, 0x00}},
    {4294967295u, {0xCE, 0xFF, 0xFF, 0xFF, 0xFF}},
    {4294967296u, {0xCF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {UINT64_MAX, {0xCF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto &c : uints) {
    Stream s;
    ASSERT_TRUE(zpk_write_uint(&s.ctx, c.u));
    EXPECT_EQ(s.out, c.bytes) << c.u;
  }

  struct SCase {
    int64_t d;
    Bytes bytes;
  };
  // Non-negative values take the unsigned forms, so 200 is 0xCC, 0xC8 and not a signed 16-bit
  // value. Negative ones are two's complement: -33 no longer fits the single-byte form and becomes
  // 0xD0, 0xDF. The cast in the INT32_MIN - 1 row makes the subtraction 64-bit, as it would
  // overflow an int.
  const SCase sints[] = {
    {5, {0x05}},
    {200, {0xCC, 0xC8}},
    {-1, {0xFF}},
    {-32, {0xE0}},
    {-33, {0xD0, 0xDF}},
    {-128, {0xD0, 0x80}},
    {-129, {0xD1, 0xFF, 0x7F}},
    {-32768, {0xD1, 0x80, 0x00}},
    {-32769, {0xD2, 0xFF, 0xFF, 0x7F, 0xFF}},
    {INT32_MIN, {0xD2, 0x80, 0x00, 0x00, 0x00}},
    {(int64_t)INT32_MIN - 1, {0xD3, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
    {INT64_MIN, {0xD3, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto &c : sints) {
    Stream s;
    ASSERT_TRUE(zpk_write_sint(&s.ctx, c.d));
    EXPECT_EQ(s.out, c.bytes) << c.d;
  }
}

TEST(Zpk, SmallestHeaderFormsAtEachThreshold)
{
  struct Case {
    const char *what;
    uint32_t size;
    // Only the header; With adds the contents to the expected bytes where the form has any.
    Bytes header;
  };
  // The short form keeps the length in the marker's low five bits: 0xA0 plus 31 is 0xBF. Length 32
  // does not fit there and moves to a separate byte, 0x20.
  const Case strs[] = {
    {"str", 0, {0xA0}},
    {"str", 31, {0xBF}},
    {"str", 32, {0xD9, 0x20}},
    {"str", 255, {0xD9, 0xFF}},
    {"str", 256, {0xDA, 0x01, 0x00}},
    {"str", 65535, {0xDA, 0xFF, 0xFF}},
    {"str", 65536, {0xDB, 0x00, 0x01, 0x00, 0x00}},
  };
  // Binary data has no form with the length inside the marker, so even an empty block takes two
  // bytes.
  const Case bins[] = {
    {"bin", 0, {0xC4, 0x00}},
    {"bin", 255, {0xC4, 0xFF}},
    {"bin", 256, {0xC5, 0x01, 0x00}},
    {"bin", 65535, {0xC5, 0xFF, 0xFF}},
    {"bin", 65536, {0xC6, 0x00, 0x01, 0x00, 0x00}},
  };
  // Longer than the largest size in the tables, 65536, so the writers never read past its end.
  std::string data(70000, 'x');
  for (const auto &c : strs) {
    Stream s;
    ASSERT_TRUE(zpk_write_str(&s.ctx, data.data(), c.size));
    EXPECT_EQ(s.out, With(c.header, c.size)) << c.what << " " << c.size;
    if (c.size)
      EXPECT_EQ(s.last_count, c.size);  // the data goes in one write
    else
      EXPECT_EQ(s.write_calls, 1);  // the marker alone
  }
  for (const auto &c : bins) {
    Stream s;
    ASSERT_TRUE(zpk_write_bin(&s.ctx, data.data(), c.size));
    EXPECT_EQ(s.out, With(c.header, c.size)) << c.what << " " << c.size;
  }

  // Array and map writers emit the count alone; the elements would be written by later calls. That
  // is why these cases compare with the bare header and add no filler.
  const Case counts[] = {
    {"array", 0, {0x90}},
    {"array", 15, {0x9F}},
    {"array", 16, {0xDC, 0x00, 0x10}},
    {"array", 65535, {0xDC, 0xFF, 0xFF}},
    {"array", 65536, {0xDD, 0x00, 0x01, 0x00, 0x00}},
    {"map", 0, {0x80}},
    {"map", 15, {0x8F}},
    {"map", 16, {0xDE, 0x00, 0x10}},
    {"map", 65536, {0xDF, 0x00, 0x01, 0x00, 0x00}},
  };
  for (const auto &c : counts) {
    Stream s;
    ASSERT_TRUE(c.what[0] == 'a' ? zpk_write_array(&s.ctx, c.size) : zpk_write_map(&s.ctx, c.size));
    EXPECT_EQ(s.out, c.header) << c.what << " " << c.size;
  }

  const int8_t t = 0x42;
  // Sizes 1, 2, 4, 8 and 16 have markers of their own and store no length. The sizes between them,
  // and 0, fall back to a length byte: 17 gives 0xC7, 0x11, then the type. The type comes after
  // the length and before the data.
  const Case exts[] = {
    {"ext", 0, {0xC7, 0x00, 0x42}},
    {"ext", 1, {0xD4, 0x42}},
    {"ext", 2, {0xD5, 0x42}},
    {"ext", 3, {0xC7, 0x03, 0x42}},
    {"ext", 4, {0xD6, 0x42}},
    {"ext", 8, {0xD7, 0x42}},
    {"ext", 16, {0xD8, 0x42}},
    {"ext", 17, {0xC7, 0x11, 0x42}},
    {"ext", 256, {0xC8, 0x01, 0x00, 0x42}},
    {"ext", 65536, {0xC9, 0x00, 0x01, 0x00, 0x00, 0x42}},
  };
  for (const auto &c : exts) {
    Stream s;
    ASSERT_TRUE(zpk_write_ext(&s.ctx, t, c.size, data.data()));
    EXPECT_EQ(s.out, With(c.header, c.size)) << c.what << " " << c.size;
  }
}

TEST(Zpk, FixedFormsAndTheirLimits)
{
  struct Case {
    const char *what;
    // A plain function pointer, so a row can hold either a codec function or a lambda that
    // captures nothing.
    bool (*write)(zpk_ctx_t *);
    Bytes bytes;  // empty: rejected with error 5
  };
  // Writers named for a width keep that width: zpk_write_u8 stores 5 as 0xCC, 0x05, where
  // zpk_write_uint would use the single byte 0x05. The fixed-form writers refuse what their marker
  // cannot hold; zpk_write_nfix takes -32 to -1, so 0 is out of range as well as -33.
  const Case cases[] = {
    {"nil", zpk_write_nil, {0xC0}},
    {"true", zpk_write_true, {0xC3}},
    {"false", zpk_write_false, {0xC2}},
    {"bool 7", [](zpk_ctx_t *c) { return zpk_write_u8_as_bool(c, 7); }, {0xC3}},
    {"bool 0", [](zpk_ctx_t *c) { return zpk_write_bool(c, false); }, {0xC2}},
    {"float", [](zpk_ctx_t *c) { return zpk_write_float(c, 1.0f); }, {0xCA, 0x3F, 0x80, 0x00, 0x00}},
    {"double", [](zpk_ctx_t *c) { return zpk_write_double(c, -2.0); },
     {0xCB, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"u8 5", [](zpk_ctx_t *c) { return zpk_write_u8(c, 5); }, {0xCC, 0x05}},
    {"s16 258", [](zpk_ctx_t *c) { return zpk_write_s16(c, 258); }, {0xD1, 0x01, 0x02}},
    {"pfix 127", [](zpk_ctx_t *c) { return zpk_write_pfix(c, 127); }, {0x7F}},
    {"pfix 128", [](zpk_ctx_t *c) { return zpk_write_pfix(c, 128); }, {}},
    {"nfix -32", [](zpk_ctx_t *c) { return zpk_write_nfix(c, -32); }, {0xE0}},
    {"nfix -33", [](zpk_ctx_t *c) { return zpk_write_nfix(c, -33); }, {}},
    {"nfix 0", [](zpk_ctx_t *c) { return zpk_write_nfix(c, 0); }, {}},
    {"sfix -1", [](zpk_ctx_t *c) { return zpk_write_sfix(c, -1); }, {0xFF}},
    {"sfix 128", [](zpk_ctx_t *c) { return zpk_write_sfix(c, 128); }, {}},
    {"fixstr 31", [](zpk_ctx_t *c) { return zpk_write_fixstr_marker(c, 31); }, {0xBF}},
    {"fixstr 32", [](zpk_ctx_t *c) { return zpk_write_fixstr_marker(c, 32); }, {}},
    {"fixarray 16", [](zpk_ctx_t *c) { return zpk_write_fixarray(c, 16); }, {}},
    {"fixmap 16", [](zpk_ctx_t *c) { return zpk_write_fixmap(c, 16); }, {}},
    {"str8 marker", [](zpk_ctx_t *c) { return zpk_write_str8_marker(c, 3); }, {0xD9, 0x03}},
    {"ext16 marker", [](zpk_ctx_t *c) { return zpk_write_ext16_marker(c, -1, 2); },
     {0xC8, 0x00, 0x02, 0xFF}},
  };
  for (const auto &c : cases) {
    Stream s;
    bool ok = c.write(&s.ctx);
    EXPECT_EQ(ok, !c.bytes.empty()) << c.what;
    // For a rejected value this compares with an empty vector, so the range check has to come
    // before any byte is written.
    EXPECT_EQ(s.out, c.bytes) << c.what;
    EXPECT_EQ(s.ctx.error, c.bytes.empty() ? INPUT_VALUE_TOO_LARGE_ERROR : ERROR_NONE) << c.what;
  }
}

TEST(Zpk, FailedWritesSetTheirErrorCodes)
{
  struct Case {
    const char *what;
    size_t limit;  // bytes the callback accepts before it fails
    bool (*write)(zpk_ctx_t *);
    uint8_t error;
  };
  // Static storage lets the lambdas use the text without capturing it, which they must not do if
  // they are to convert to function pointers.
  static const char text[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Each limit stops the writer at a chosen stage. A 33-byte string is a marker, a length byte and
  // data: limit 1 accepts the marker and fails the length, and limit 2 accepts both and fails the
  // data. For the array of 70000, limit 2 takes the marker and one of four count bytes, so a
  // partly written count also fails.
  const Case cases[] = {
    {"marker", 0, zpk_write_nil, TYPE_MARKER_WRITING_ERROR},
    {"fixed value", 0, [](zpk_ctx_t *c) { return zpk_write_pfix(c, 1); }, FIXED_VALUE_WRITING_ERROR},
    {"length", 1, [](zpk_ctx_t *c) { return zpk_write_str(c, text, 33); }, LENGTH_WRITING_ERROR},
    {"array count", 2, [](zpk_ctx_t *c) { return zpk_write_array(c, 70000); }, LENGTH_WRITING_ERROR},
    {"ext type", 2, [](zpk_ctx_t *c) { return zpk_write_ext(c, 1, 3, text); }, EXT_TYPE_WRITING_ERROR},
    {"data", 2, [](zpk_ctx_t *c) { return zpk_write_str(c, text, 33); }, DATA_WRITING_ERROR},
    {"fixext data", 2, [](zpk_ctx_t *c) { return zpk_write_fixext4(c, 1, text); }, DATA_WRITING_ERROR},
    // Number payloads report failure only by the result.
    {"u32 payload", 3, [](zpk_ctx_t *c) { return zpk_write_u32(c, 1); }, ERROR_NONE},
    {"double payload", 1, [](zpk_ctx_t *c) { return zpk_write_double(c, 1); }, ERROR_NONE},
  };
  for (const auto &c : cases) {
    Stream s;
    s.write_limit = c.limit;
    EXPECT_FALSE(c.write(&s.ctx)) << c.what;
    EXPECT_EQ(s.ctx.error, c.error) << c.what;
  }
}

// What each integer reader makes of each integer form: the value, or a
// rejection (error 13) when `ok` is false.
TEST(Zpk, IntegerReaderAcceptance)
{
  // The order is shared with the letters in accepted and with the switch below, so a reader added
  // or moved here has to change in all three places.
  enum { CHAR, SHORT, INT, LONG, UCHAR, USHORT, UINT, ULONG, NREADERS };
  struct Case {
    const char *what;
    Bytes bytes;
    const char *accepted;  // one letter per reader, in the enum's order: y or n
    int64_t value;         // what every accepting reader gives (as its own type)
  };
  // Acceptance goes by form first and by value only where the form has the reader's width. The
  // char reader takes an unsigned 8-bit 127 but not 128, and refuses a 16-bit 5 although 5 would
  // fit. Signed forms are refused by the unsigned readers even when positive, as s8 5 shows, yet
  // negative fixnums pass the two widest unsigned readers.
  const Case cases[] = {
    {"pfix 5", {0x05}, "yyyyyyyy", 5},
    {"pfix 127", {0x7F}, "yyyyyyyy", 127},
    {"nfix -1", {0xFF}, "yyyynnyy", -1},
    {"nfix -32", {0xE0}, "yyyynnyy", -32},
    {"u8 127", {0xCC, 0x7F}, "yyyyyyyy", 127},
    {"u8 128", {0xCC, 0x80}, "nyyyyyyy", 128},
    {"u16 5", {0xCD, 0x00, 0x05}, "nyyynyyy", 5},
    {"u16 32767", {0xCD, 0x7F, 0xFF}, "nyyynyyy", 32767},
    {"u16 32768", {0xCD, 0x80, 0x00}, "nnyynyyy", 32768},
    {"u32 5", {0xCE, 0, 0, 0, 5}, "nnyynnyy", 5},
    {"u32 2^31-1", {0xCE, 0x7F, 0xFF, 0xFF, 0xFF}, "nnyynnyy", 2147483647},
    {"u32 2^31", {0xCE, 0x80, 0, 0, 0}, "nnnynnyy", 2147483648LL},
    {"u64 5", {0xCF, 0, 0, 0, 0, 0, 0, 0, 5}, "nnnynnny", 5},
    {"u64 2^63", {0xCF, 0x80, 0, 0, 0, 0, 0, 0, 0}, "nnnnnnny", INT64_MIN},
    {"s8 -5", {0xD0, 0xFB}, "yyyynnnn", -5},
    {"s8 5", {0xD0, 0x05}, "yyyynnnn", 5},
    {"s16 258", {0xD1, 0x01, 0x02}, "nyyynnnn", 258},
    {"s16 5", {0xD1, 0x00, 0x05}, "nyyynnnn", 5},
    {"s32 -70000", {0xD2, 0xFF, 0xFE, 0xEE, 0x90}, "nnyynnnn", -70000},
    {"s64 -5e9", {0xD3, 0xFF, 0xFF, 0xFF, 0xFE, 0xD5, 0xFA, 0x0E, 0x00}, "nnnynnnn", -5000000000LL},
    {"float", {0xCA, 0x3F, 0x80, 0, 0}, "nnnnnnnn", 0},
    {"true", {0xC3}, "nnnnnnnn", 0},
    {"fixstr", {0xA1, 'x'}, "nnnnnnnn", 0},
  };
  for (const auto &c : cases) {
    for (int r = 0; r < NREADERS; r++) {
      // A new stream for each reader, since even a rejected read consumes bytes.
      Stream s(c.bytes);
      bool want = c.accepted[r] == 'y';
      bool ok = false;
      int64_t got = 0;
      switch (r) {
      case CHAR: { int8_t v; ok = zpk_read_char(&s.ctx, &v); got = v; break; }
      case SHORT: { int16_t v; ok = zpk_read_short(&s.ctx, &v); got = v; break; }
      case INT: { int32_t v; ok = zpk_read_int(&s.ctx, &v); got = v; break; }
      case LONG: { int64_t v; ok = zpk_read_long(&s.ctx, &v); got = v; break; }
      case UCHAR: { uint8_t v; ok = zpk_read_uchar(&s.ctx, &v); got = v; break; }
      case USHORT: { uint16_t v; ok = zpk_read_ushort(&s.ctx, &v); got = v; break; }
      case UINT: { uint32_t v; ok = zpk_read_uint(&s.ctx, &v); got = v; break; }
      // The cast keeps the bits, so 2^63 shows up as INT64_MIN, which is what its row expects.
      case ULONG: { uint64_t v; ok = zpk_read_ulong(&s.ctx, &v); got = (int64_t)v; break; }
      }
      EXPECT_EQ(ok, want) << c.what << " reader " << r;
      if (!want) {
        EXPECT_EQ(s.ctx.error, INVALID_TYPE_ERROR) << c.what << " reader " << r;
        continue;
      }
      // For the byte 0xE0 the signed readers give -32, but the two wide unsigned readers give 224.
      int64_t expect = c.value;
      // The 32- and 64-bit unsigned readers give a negative fixnum's raw byte.
      if ((r == UINT || r == ULONG) && c.bytes[0] >= 0xE0)
        expect = c.bytes[0];
      EXPECT_EQ(got, expect) << c.what << " reader " << r;
    }
  }
}

TEST(Zpk, ExactReadersTakeOnlyTheirForm)
{
  struct Case {
    const char *what;
    Bytes bytes;
    // Accepting rows also test the decoded value, so a wrong value turns the result false and
    // fails the row.
    bool (*read)(zpk_ctx_t *);
    bool ok;
  };
  // These readers do not convert: a fixnum 5 is refused by zpk_read_u8, though zpk_read_uchar
  // takes it, and float and double are not interchangeable. Header readers need no contents in the
  // stream, so the fixext16 row ends after its type byte and still reports 16, a size taken from
  // the marker.
  const Case cases[] = {
    {"s16 of s16", {0xD1, 0x01, 0x02}, [](zpk_ctx_t *c) { int16_t v; return zpk_read_s16(c, &v) && v == 258; }, true},
    {"s16 of s8", {0xD0, 0x01}, [](zpk_ctx_t *c) { int16_t v; return zpk_read_s16(c, &v); }, false},
    {"u8 of pfix", {0x05}, [](zpk_ctx_t *c) { uint8_t v; return zpk_read_u8(c, &v); }, false},
    {"u64 of u64", {0xCF, 0, 0, 0, 0, 0, 0, 1, 0}, [](zpk_ctx_t *c) { uint64_t v; return zpk_read_u64(c, &v) && v == 256; }, true},
    {"pfix of pfix", {0x05}, [](zpk_ctx_t *c) { uint8_t v; return zpk_read_pfix(c, &v) && v == 5; }, true},
    {"pfix of nfix", {0xFF}, [](zpk_ctx_t *c) { uint8_t v; return zpk_read_pfix(c, &v); }, false},
    {"nfix of nfix", {0xF0}, [](zpk_ctx_t *c) { int8_t v; return zpk_read_nfix(c, &v) && v == -16; }, true},
    {"sfix of pfix", {0x7F}, [](zpk_ctx_t *c) { int8_t v; return zpk_read_sfix(c, &v) && v == 127; }, true},
    {"sfix of u8", {0xCC, 0x01}, [](zpk_ctx_t *c) { int8_t v; return zpk_read_sfix(c, &v); }, false},
    {"float of float", {0xCA, 0x3F, 0x80, 0, 0}, [](zpk_ctx_t *c) { float v; return zpk_read_float(c, &v) && v == 1.0f; }, true},
    {"float of double", {0xCB, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, [](zpk_ctx_t *c) { float v; return zpk_read_float(c, &v); }, false},
    {"double of double", {0xCB, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, [](zpk_ctx_t *c) { double v; return zpk_read_double(c, &v) && v == 1.0; }, true},
    {"double of float", {0xCA, 0x3F, 0x80, 0, 0}, [](zpk_ctx_t *c) { double v; return zpk_read_double(c, &v); }, false},
    {"nil of nil", {0xC0}, zpk_read_nil, true},
    {"nil of false", {0xC2}, zpk_read_nil, false},
    {"bool of true", {0xC3}, [](zpk_ctx_t *c) { uint8_t v; return zpk_read_bool_as_u8(c, &v) && v == 1; }, true},
    {"bool of false", {0xC2}, [](zpk_ctx_t *c) { bool v = true; return zpk_read_bool(c, &v) && !v; }, true},
    {"bool of 1", {0x01}, [](zpk_ctx_t *c) { bool v; return zpk_read_bool(c, &v); }, false},
    {"str size of str16", {0xDA, 0x01, 0x00}, [](zpk_ctx_t *c) { uint32_t v; return zpk_read_str_size(c, &v) && v == 256; }, true},
    {"str size of bin8", {0xC4, 0x00}, [](zpk_ctx_t *c) { uint32_t v; return zpk_read_str_size(c, &v); }, false},
    {"bin size of bin32", {0xC6, 0, 0, 1, 0}, [](zpk_ctx_t *c) { uint32_t v; return zpk_read_bin_size(c, &v) && v == 256; }, true},
    {"array of array32", {0xDD, 0, 1, 0, 0}, [](zpk_ctx_t *c) { uint32_t v; return zpk_read_array(c, &v) && v == 65536; }, true},
    {"array of fixmap", {0x81}, [](zpk_ctx_t *c) { uint32_t v; return zpk_read_array(c, &v); }, false},
    {"map of map16", {0xDE, 0, 3}, [](zpk_ctx_t *c) { uint32_t v; return zpk_read_map(c, &v) && v == 3; }, true},
    {"fixext4 marker", {0xD6, 0x07}, [](zpk_ctx_t *c) { int8_t t; return zpk_read_fixext4_marker(c, &t) && t == 7; }, true},
    {"fixext4 of fixext2", {0xD5, 0x07}, [](zpk_ctx_t *c) { int8_t t; return zpk_read_fixext4_marker(c, &t); }, false},
    {"ext16 marker", {0xC8, 0, 5, 0xFE}, [](zpk_ctx_t *c) { int8_t t; uint16_t n; return zpk_read_ext16_marker(c, &t, &n) && t == -2 && n == 5; }, true},
    {"ext8 of ext16", {0xC8, 0, 5, 0xFE}, [](zpk_ctx_t *c) { int8_t t; uint8_t n; return zpk_read_ext8_marker(c, &t, &n); }, false},
    {"ext marker of fixext16", {0xD8, 0x01}, [](zpk_ctx_t *c) { int8_t t; uint32_t n; return zpk_read_ext_marker(c, &t, &n) && n == 16; }, true},
  };
  for (const auto &c : cases) {
    Stream s(c.bytes);
    EXPECT_EQ(c.read(&s.ctx), c.ok) << c.what;
    // Separates a refusal of the form from a wrong value or a short read, which would leave a
    // different code.
    EXPECT_EQ(s.ctx.error, c.ok ? ERROR_NONE : INVALID_TYPE_ERROR) << c.what;
  }
}

// A rejected number or header is consumed; the contents of a rejected string
// stay in the stream; a failed header read keeps its own error code.
TEST(Zpk, WhatAFailedReadConsumes)
{
  struct Case {
    const char *what;
    Bytes bytes;
    uint8_t error;
    size_t consumed;
  };
  // Consumption follows from what was read before the failure. The short u16 loses its marker,
  // then asks for two bytes where one is left, and that request takes nothing, so one byte is
  // consumed. An ext8 loses marker, length and type, three bytes, before it is rejected. A cut-off
  // length gives a data error for strings and arrays but a length error for bin and ext.
  const Case cases[] = {
    {"C1", {0xC1, 0x05}, INVALID_TYPE_ERROR, 1},
    {"u8 128 as char", {0xCC, 0x80, 0x05}, INVALID_TYPE_ERROR, 2},
    {"s16 as char", {0xD1, 0x00, 0x05}, INVALID_TYPE_ERROR, 3},
    {"str as char", {0xA3, 'a', 'b', 'c'}, INVALID_TYPE_ERROR, 1},
    {"str8 as char", {0xD9, 0x03, 'a', 'b', 'c'}, INVALID_TYPE_ERROR, 2},
    {"ext8 as char", {0xC7, 0x01, 0x05, 'a'}, INVALID_TYPE_ERROR, 3},
    {"empty", {}, TYPE_MARKER_READING_ERROR, 0},
    {"short u16", {0xCD, 0x01}, DATA_READING_ERROR, 1},
    {"short str32", {0xDB, 0x00, 0x00}, DATA_READING_ERROR, 1},
    {"short array16", {0xDC, 0x00}, DATA_READING_ERROR, 1},
    {"short bin16", {0xC5, 0x01}, LENGTH_READING_ERROR, 1},
    {"short ext8", {0xC7}, LENGTH_READING_ERROR, 1},
    {"ext8 without type", {0xC7, 0x03}, EXT_TYPE_READING_ERROR, 2},
    {"fixext without type", {0xD4}, EXT_TYPE_READING_ERROR, 1},
  };
  for (const auto &c : cases) {
    Stream s(c.bytes);
    int8_t v;
    // The char reader serves for all rows because it decodes a complete header before deciding
    // whether the type suits it.
    EXPECT_FALSE(zpk_read_char(&s.ctx, &v)) << c.what;
    EXPECT_EQ(s.ctx.error, c.error) << c.what;
    EXPECT_EQ(s.pos, c.consumed) << c.what;
  }

  // A later success does not clear the error.
  Stream s(Bytes{0xC1, 0x05});
  int8_t v;
  EXPECT_FALSE(zpk_read_char(&s.ctx, &v));
  // The rejected 0xC1 took one byte, so this call starts at 0x05. Callers have to go by the
  // result, as the error code still describes the earlier failure.
  EXPECT_TRUE(zpk_read_char(&s.ctx, &v));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(s.ctx.error, INVALID_TYPE_ERROR);
  EXPECT_STREQ(zpk_strerror(&s.ctx), "Invalid type");
}

TEST(Zpk, ContentReadersStayInsideTheCallersBuffer)
{
  {
    Stream s(Bytes{0xA3, 'a', 'b', 'c'});
    char text[4];
    // The size goes in as the buffer's capacity and comes out as the string's length without the
    // NUL. Three characters therefore need a capacity of 4.
    uint32_t size = 3;  // no room for the NUL
    EXPECT_FALSE(zpk_read_str(&s.ctx, text, &size));
    EXPECT_EQ(s.ctx.error, STR_DATA_LENGTH_TOO_LONG_ERROR);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(s.pos, 1u);  // the contents were not read
    s.pos = 0;
    size = 4;
    ASSERT_TRUE(zpk_read_str(&s.ctx, text, &size));
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(size, 3u);
  }
  {
    Stream s(Bytes{0xDB, 0xFF, 0xFF, 0xFF, 0xFF});  // length + 1 must not wrap
    char text[1];
    // In 32 bits 0xFFFFFFFF + 1 is 0, which would seem to fit a capacity of 0. On refusal the
    // length from the header is stored here, so the caller learns how long the string is.
    uint32_t size = 0;
    EXPECT_FALSE(zpk_read_str(&s.ctx, text, &size));
    EXPECT_EQ(size, 0xFFFFFFFFu);
  }
  {
    Stream s(Bytes{0xC4, 0x03, 1, 2, 3});
    uint8_t data[3];
    // A refused binary read leaves the caller's capacity alone, unlike the string and ext readers,
    // which store the length found.
    uint32_t size = 2;
    EXPECT_FALSE(zpk_read_bin(&s.ctx, data, &size));
    EXPECT_EQ(s.ctx.error, BIN_DATA_LENGTH_TOO_LONG_ERROR);
    EXPECT_EQ(size, 2u);  // kept
    s.pos = 0;
    size = 3;
    // Binary data gets no terminator, so a capacity equal to the length is enough.
    ASSERT_TRUE(zpk_read_bin(&s.ctx, data, &size));
    EXPECT_EQ(data[2], 3);
  }
  {
    Stream s(Bytes{0xC4, 0x03, 1, 2});  // contents cut short
    uint8_t data[3];
    uint32_t size = 3;
    // The capacity suffices, but the header promises three bytes and two are left, so the failure
    // comes from the stream.
    EXPECT_FALSE(zpk_read_bin(&s.ctx, data, &size));
    EXPECT_EQ(s.ctx.error, DATA_READING_ERROR);
  }
  {
    Stream s(Bytes{0xC7, 0x05, 0x09, 1, 2, 3, 4, 5});
    uint8_t data[8];
    int8_t type;
    // Too small for the five bytes announced. The reader stops after marker, length and type,
    // which is why pos is 3 and size becomes 5.
    uint32_t size = 4;
    EXPECT_FALSE(zpk_read_ext(&s.ctx, &type, &size, data));
    EXPECT_EQ(s.ctx.error, BIN_DATA_LENGTH_TOO_LONG_ERROR);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(s.pos, 3u);
    s.pos = 0;
    // The form-specific reader takes its capacity in the width of that form's length field, here
    // one byte.
    uint8_t size8 = 8;
    ASSERT_TRUE(zpk_read_ext8(&s.ctx, &type, &size8, data));
    EXPECT_EQ(type, 9);
    EXPECT_EQ(size8, 5);
    EXPECT_EQ(data[4], 5);
  }
  {
    Stream s(Bytes{0xD5, 0x02, 0xAA, 0xBB});
    // The marker fixes the length, so there is no size argument and the buffer must hold two
    // bytes.
    uint8_t data[2];
    int8_t type;
    ASSERT_TRUE(zpk_read_fixext2(&s.ctx, &type, data));
    EXPECT_EQ(data[1], 0xBB);
  }
}

TEST(Zpk, WriteObjectReproducesEveryHeader)
{
  // Headers without contents, because an object read stops where the header ends. Some are longer
  // than needed: 0xCC, 0x01 could be the single byte 0x01, but the object remembers its form and
  // is written back unchanged.
  const Bytes values[] = {
    {0x05}, {0xFF}, {0x83}, {0x93}, {0xA2}, {0xC0}, {0xC2}, {0xC3},
    {0xC4, 0x02}, {0xC5, 0x01, 0x00}, {0xC6, 0, 1, 0, 0},
    {0xC7, 0x03, 0x01}, {0xC8, 0x01, 0x00, 0x02}, {0xC9, 0, 1, 0, 0, 0xFF},
    {0xCA, 0x3F, 0x80, 0, 0}, {0xCB, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
    {0xCC, 0x01}, {0xCD, 0x01, 0x02}, {0xCE, 1, 2, 3, 4}, {0xCF, 1, 2, 3, 4, 5, 6, 7, 8},
    {0xD0, 0x80}, {0xD1, 0x80, 0x01}, {0xD2, 0x80, 0, 0, 1}, {0xD3, 0x80, 0, 0, 0, 0, 0, 0, 1},
    {0xD4, 0x01}, {0xD5, 0x02}, {0xD6, 0x03}, {0xD7, 0x04}, {0xD8, 0x05},
    {0xD9, 0x28}, {0xDA, 0x01, 0x00}, {0xDB, 0, 1, 0, 0},
    {0xDC, 0x00, 0x10}, {0xDD, 0, 1, 0, 0}, {0xDE, 0x00, 0x10}, {0xDF, 0, 1, 0, 0},
  };
  for (const auto &bytes : values) {
    Stream s(bytes);
    zpk_object_t obj;
    ASSERT_TRUE(zpk_read_object(&s.ctx, &obj)) << (int)bytes[0];
    EXPECT_EQ(s.pos, bytes.size()) << (int)bytes[0];
    // One Stream serves both directions, as in and out are separate.
    ASSERT_TRUE(zpk_write_object(&s.ctx, &obj)) << (int)bytes[0];
    EXPECT_EQ(s.out, bytes) << (int)bytes[0];
  }

  zpk_object_t obj;
  // An object can also be built by hand: the type picks the marker and the matching member of as
  // gives the length, 40 being 0x28.
  obj.type = ZPK_TYPE_STR8;
  obj.as.str_size = 40;
  Stream s;
  ASSERT_TRUE(zpk_write_object(&s.ctx, &obj));
  EXPECT_EQ(s.out, (Bytes{0xD9, 0x28}));
  // One past the negative fixnum type is not a known type, so the writer refuses it.
  obj.type = ZPK_TYPE_NEGATIVE_FIXNUM + 1;
  EXPECT_FALSE(zpk_write_object(&s.ctx, &obj));
  EXPECT_EQ(s.ctx.error, INVALID_TYPE_ERROR);
}

TEST(Zpk, PredicatesAndConversions)
{
  // Only the header is decoded, so a string of length 9 can be described without supplying its
  // text.
  auto decode = [](Bytes bytes) {
    Stream s(bytes);
    zpk_object_t obj;
    EXPECT_TRUE(zpk_read_object(&s.ctx, &obj));
    return obj;
  };
  zpk_object_t nfix = decode({0xF0}), pfix = decode({0x10}), u16 = decode({0xCD, 0, 1});
  zpk_object_t s64 = decode({0xD3, 0, 0, 0, 0, 0, 0, 0, 1});
  EXPECT_TRUE(zpk_object_is_char(&nfix));
  EXPECT_FALSE(zpk_object_is_char(&pfix));  // the signed predicates name the signed forms only
  EXPECT_TRUE(zpk_object_is_long(&s64));
  // The predicates look at the form and not the value: this object holds 1, which would fit an
  // int, but it was stored in 64 bits.
  EXPECT_FALSE(zpk_object_is_int(&s64));
  EXPECT_TRUE(zpk_object_is_ushort(&u16));
  EXPECT_FALSE(zpk_object_is_uchar(&u16));
  EXPECT_TRUE(zpk_object_is_ulong(&pfix));

  int8_t c;
  EXPECT_TRUE(zpk_object_as_char(&pfix, &c));  // conversions follow the readers
  EXPECT_EQ(c, 16);
  uint32_t u;
  EXPECT_TRUE(zpk_object_as_uint(&nfix, &u));
  // The value is -16, and the unsigned conversion gives its raw byte, 240, just as the reader
  // does.
  EXPECT_EQ(u, 0xF0u);
  uint16_t us;
  EXPECT_FALSE(zpk_object_as_ushort(&nfix, &us));

  zpk_object_t fixext = decode({0xD7, 0x03}), str = decode({0xDA, 0, 9}), map = decode({0x82});
  int8_t type;
  uint32_t size;
  EXPECT_TRUE(zpk_object_is_ext(&fixext));
  EXPECT_TRUE(zpk_object_as_ext(&fixext, &type, &size));
  // The size comes from the marker 0xD7, since a fixext stores no length.
  EXPECT_EQ(size, 8u);
  EXPECT_TRUE(zpk_object_as_str(&str, &size));
  EXPECT_EQ(size, 9u);
  EXPECT_FALSE(zpk_object_as_bin(&str, &size));
  EXPECT_TRUE(zpk_object_as_map(&map, &size));
  EXPECT_EQ(size, 2u);
  EXPECT_FALSE(zpk_object_is_array(&map));
}

TEST(Zpk, ErrorTextsAndVersions)
{
  zpk_ctx_t ctx;
  // No read or write takes place here, so the callbacks can be null.
  zpk_init(&ctx, nullptr, nullptr, nullptr);
  EXPECT_STREQ(zpk_strerror(&ctx), "");
  ctx.error = INVALID_TYPE_ERROR;
  EXPECT_STREQ(zpk_strerror(&ctx), "Invalid type");
  ctx.error = DATA_READING_ERROR;
  EXPECT_STREQ(zpk_strerror(&ctx), "Error reading packed data");
  ctx.error = LENGTH_WRITING_ERROR;
  EXPECT_STREQ(zpk_strerror(&ctx), "Error writing size");
  // ERROR_MAX is the end of the range: its entry exists in the table, as checked below, but
  // zpk_strerror gives empty text for it and for codes beyond it.
  ctx.error = ERROR_MAX;
  EXPECT_STREQ(zpk_strerror(&ctx), "");
  ctx.error = 200;
  EXPECT_STREQ(zpk_strerror(&ctx), "");
  EXPECT_STREQ(zpk_error_messages[ERROR_MAX], "Max Error");
  EXPECT_EQ(zpk_version(), 5u);
  EXPECT_EQ(zpk_mp_version(), 5u);

  // Applying the conversion twice gives the value back on either byte order, so the same function
  // serves for reading and writing.
  EXPECT_EQ(be16(be16(0x1234)), 0x1234);
  uint32_t x = be32(0x01020304);
  EXPECT_EQ(((uint8_t *)&x)[0], 1);  // big-endian in memory whatever the host
  EXPECT_EQ(bedouble(bedouble(1.5)), 1.5);
}

}  // namespace
