// MessagePack codec: encodes and decodes single values through two byte
// callbacks. It never allocates and never buffers; multi-byte fields are big-endian.
#ifndef ZPK_H
#define ZPK_H

#include <cstddef>
#include <cstdint>

enum {
  ZPK_TYPE_POSITIVE_FIXNUM, // 0x00..0x7F
  ZPK_TYPE_FIXMAP,          // 0x80..0x8F
  ZPK_TYPE_FIXARRAY,        // 0x90..0x9F
  ZPK_TYPE_FIXSTR,          // 0xA0..0xBF
  ZPK_TYPE_NIL,             // 0xC0
  ZPK_TYPE_BOOLEAN,         // 0xC2, 0xC3
  ZPK_TYPE_BIN8,
  ZPK_TYPE_BIN16,
  ZPK_TYPE_BIN32,
  ZPK_TYPE_EXT8,
  ZPK_TYPE_EXT16,
  ZPK_TYPE_EXT32,
  ZPK_TYPE_FLOAT,
  ZPK_TYPE_DOUBLE,
  ZPK_TYPE_UINT8,
  ZPK_TYPE_UINT16,
  ZPK_TYPE_UINT32,
  ZPK_TYPE_UINT64,
  ZPK_TYPE_SINT8,
  ZPK_TYPE_SINT16,
  ZPK_TYPE_SINT32,
  ZPK_TYPE_SINT64,
  ZPK_TYPE_FIXEXT1,
  ZPK_TYPE_FIXEXT2,
  ZPK_TYPE_FIXEXT4,
  ZPK_TYPE_FIXEXT8,
  ZPK_TYPE_FIXEXT16,
  ZPK_TYPE_STR8,
  ZPK_TYPE_STR16,
  ZPK_TYPE_STR32,
  ZPK_TYPE_ARRAY16,
  ZPK_TYPE_ARRAY32,
  ZPK_TYPE_MAP16,
  ZPK_TYPE_MAP32,
  ZPK_TYPE_NEGATIVE_FIXNUM  // 0xE0..0xFF
};

// The error codes; codes 1 and 2 also mean "the caller's buffer is too small".
enum {
  ERROR_NONE,
  STR_DATA_LENGTH_TOO_LONG_ERROR,
  BIN_DATA_LENGTH_TOO_LONG_ERROR,
  ARRAY_LENGTH_TOO_LONG_ERROR,
  MAP_LENGTH_TOO_LONG_ERROR,
  INPUT_VALUE_TOO_LARGE_ERROR,
  FIXED_VALUE_WRITING_ERROR,
  TYPE_MARKER_READING_ERROR,
  TYPE_MARKER_WRITING_ERROR,
  DATA_READING_ERROR,
  DATA_WRITING_ERROR,
  EXT_TYPE_READING_ERROR,
  EXT_TYPE_WRITING_ERROR,
  INVALID_TYPE_ERROR,
  LENGTH_READING_ERROR,
  LENGTH_WRITING_ERROR,
  ERROR_MAX
};

extern const char *const zpk_error_messages[ERROR_MAX + 1];

typedef struct zpk_ctx_s zpk_ctx_t;

// Reads exactly `limit` bytes; true only when all of them were read.
typedef bool (*zpk_reader)(zpk_ctx_t *ctx, void *data, size_t limit);
// Writes `count` bytes; returns how many were written.
typedef size_t (*zpk_writer)(zpk_ctx_t *ctx, const void *data, size_t count);

struct zpk_ctx_s {
  uint8_t error;  // the last failure's code; successes never clear it
  void *buf;      // the caller's, handed back through the context
  zpk_reader read;
  zpk_writer write;
};

typedef struct zpk_ext_s {
  int8_t type;
  uint32_t size;
} zpk_ext_t;

union zpk_object_data_u {
  bool boolean;
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  int8_t s8;
  int16_t s16;
  int32_t s32;
  int64_t s64;
  float flt;
  double dbl;
  uint32_t array_size;
  uint32_t map_size;
  uint32_t str_size;
  uint32_t bin_size;
  zpk_ext_t ext;
};

// One decoded value: for strings, binaries, extensions, arrays and maps only
// the length or count; the caller reads the contents or elements next.
typedef struct zpk_object_s {
  uint8_t type;
  union zpk_object_data_u as;
} zpk_object_t;

void zpk_init(zpk_ctx_t *ctx, void *buf, zpk_reader read, zpk_writer write);
uint32_t zpk_version(void);
uint32_t zpk_mp_version(void);
const char *zpk_strerror(const zpk_ctx_t *ctx);

// Host order <-> big-endian (a byte reversal on a little-endian host).
uint16_t be16(uint16_t x);
uint32_t be32(uint32_t x);
uint64_t be64(uint64_t x);
float befloat(float x);
double bedouble(double x);

//
// Writers of one fixed form
//
bool zpk_write_pfix(zpk_ctx_t *ctx, uint8_t c);
bool zpk_write_nfix(zpk_ctx_t *ctx, int8_t c);
bool zpk_write_sfix(zpk_ctx_t *ctx, int64_t c);
bool zpk_write_ufix(zpk_ctx_t *ctx, uint8_t c);
bool zpk_write_s8(zpk_ctx_t *ctx, int8_t c);
bool zpk_write_s16(zpk_ctx_t *ctx, int16_t s);
bool zpk_write_s32(zpk_ctx_t *ctx, int32_t i);
bool zpk_write_s64(zpk_ctx_t *ctx, int64_t l);
bool zpk_write_u8(zpk_ctx_t *ctx, uint8_t c);
bool zpk_write_u16(zpk_ctx_t *ctx, uint16_t s);
bool zpk_write_u32(zpk_ctx_t *ctx, uint32_t i);
bool zpk_write_u64(zpk_ctx_t *ctx, uint64_t l);
bool zpk_write_float(zpk_ctx_t *ctx, float f);
bool zpk_write_double(zpk_ctx_t *ctx, double d);
bool zpk_write_nil(zpk_ctx_t *ctx);
bool zpk_write_true(zpk_ctx_t *ctx);
bool zpk_write_false(zpk_ctx_t *ctx);
bool zpk_write_fixstr_marker(zpk_ctx_t *ctx, uint8_t size);
bool zpk_write_fixstr(zpk_ctx_t *ctx, const char *data, uint8_t size);
bool zpk_write_str8_marker(zpk_ctx_t *ctx, uint8_t size);
bool zpk_write_str8(zpk_ctx_t *ctx, const char *data, uint8_t size);
bool zpk_write_str16_marker(zpk_ctx_t *ctx, uint16_t size);
bool zpk_write_str16(zpk_ctx_t *ctx, const char *data, uint16_t size);
bool zpk_write_str32_marker(zpk_ctx_t *ctx, uint32_t size);
bool zpk_write_str32(zpk_ctx_t *ctx, const char *data, uint32_t size);
bool zpk_write_bin8_marker(zpk_ctx_t *ctx, uint8_t size);
bool zpk_write_bin8(zpk_ctx_t *ctx, const void *data, uint8_t size);
bool zpk_write_bin16_marker(zpk_ctx_t *ctx, uint16_t size);
bool zpk_write_bin16(zpk_ctx_t *ctx, const void *data, uint16_t size);
bool zpk_write_bin32_marker(zpk_ctx_t *ctx, uint32_t size);
bool zpk_write_bin32(zpk_ctx_t *ctx, const void *data, uint32_t size);
bool zpk_write_fixarray(zpk_ctx_t *ctx, uint8_t size);
bool zpk_write_array16(zpk_ctx_t *ctx, uint16_t size);
bool zpk_write_array32(zpk_ctx_t *ctx, uint32_t size);
bool zpk_write_fixmap(zpk_ctx_t *ctx, uint8_t size);
bool zpk_write_map16(zpk_ctx_t *ctx, uint16_t size);
bool zpk_write_map32(zpk_ctx_t *ctx, uint32_t size);
bool zpk_write_fixext1_marker(zpk_ctx_t *ctx, int8_t type);
bool zpk_write_fixext1(zpk_ctx_t *ctx, int8_t type, const void *data);
bool zpk_write_fixext2_marker(zpk_ctx_t *ctx, int8_t type);
bool zpk_write_fixext2(zpk_ctx_t *ctx, int8_t type, const void *data);
bool zpk_write_fixext4_marker(zpk_ctx_t *ctx, int8_t type);
bool zpk_write_fixext4(zpk_ctx_t *ctx, int8_t type, const void *data);
bool zpk_write_fixext8_marker(zpk_ctx_t *ctx, int8_t type);
bool zpk_write_fixext8(zpk_ctx_t *ctx, int8_t type, const void *data);
bool zpk_write_fixext16_marker(zpk_ctx_t *ctx, int8_t type);
bool zpk_write_fixext16(zpk_ctx_t *ctx, int8_t type, const void *data);
bool zpk_write_ext8_marker(zpk_ctx_t *ctx, int8_t type, uint8_t size);
bool zpk_write_ext8(zpk_ctx_t *ctx, int8_t type, uint8_t size, const void *data);
bool zpk_write_ext16_marker(zpk_ctx_t *ctx, int8_t type, uint16_t size);
bool zpk_write_ext16(zpk_ctx_t *ctx, int8_t type, uint16_t size, const void *data);
bool zpk_write_ext32_marker(zpk_ctx_t *ctx, int8_t type, uint32_t size);
bool zpk_write_ext32(zpk_ctx_t *ctx, int8_t type, uint32_t size, const void *data);

//
// Writers that choose the smallest form
//
bool zpk_write_uint(zpk_ctx_t *ctx, uint64_t u);
bool zpk_write_sint(zpk_ctx_t *ctx, int64_t d);
bool zpk_write_bool(zpk_ctx_t *ctx, bool b);
bool zpk_write_u8_as_bool(zpk_ctx_t *ctx, uint8_t b);
bool zpk_write_str_marker(zpk_ctx_t *ctx, uint32_t size);
bool zpk_write_str(zpk_ctx_t *ctx, const char *data, uint32_t size);
bool zpk_write_bin_marker(zpk_ctx_t *ctx, uint32_t size);
bool zpk_write_bin(zpk_ctx_t *ctx, const void *data, uint32_t size);
bool zpk_write_array(zpk_ctx_t *ctx, uint32_t size);
bool zpk_write_map(zpk_ctx_t *ctx, uint32_t size);
bool zpk_write_ext_marker(zpk_ctx_t *ctx, int8_t type, uint32_t size);
bool zpk_write_ext(zpk_ctx_t *ctx, int8_t type, uint32_t size, const void *data);
bool zpk_write_object(zpk_ctx_t *ctx, const zpk_object_t *obj);

//
// Readers. Each consumes the marker and the fixed part of a value before it
// checks the type: a rejected value is gone, a rejected header's contents stay.
//
bool zpk_read_object(zpk_ctx_t *ctx, zpk_object_t *obj);

bool zpk_read_pfix(zpk_ctx_t *ctx, uint8_t *c);
bool zpk_read_nfix(zpk_ctx_t *ctx, int8_t *c);
bool zpk_read_sfix(zpk_ctx_t *ctx, int8_t *c);
bool zpk_read_ufix(zpk_ctx_t *ctx, uint8_t *c);
bool zpk_read_s8(zpk_ctx_t *ctx, int8_t *c);
bool zpk_read_s16(zpk_ctx_t *ctx, int16_t *s);
bool zpk_read_s32(zpk_ctx_t *ctx, int32_t *i);
bool zpk_read_s64(zpk_ctx_t *ctx, int64_t *l);
bool zpk_read_u8(zpk_ctx_t *ctx, uint8_t *c);
bool zpk_read_u16(zpk_ctx_t *ctx, uint16_t *s);
bool zpk_read_u32(zpk_ctx_t *ctx, uint32_t *i);
bool zpk_read_u64(zpk_ctx_t *ctx, uint64_t *l);
bool zpk_read_char(zpk_ctx_t *ctx, int8_t *c);
bool zpk_read_short(zpk_ctx_t *ctx, int16_t *s);
bool zpk_read_int(zpk_ctx_t *ctx, int32_t *i);
bool zpk_read_long(zpk_ctx_t *ctx, int64_t *d);
bool zpk_read_sinteger(zpk_ctx_t *ctx, int64_t *d);
bool zpk_read_uchar(zpk_ctx_t *ctx, uint8_t *c);
bool zpk_read_ushort(zpk_ctx_t *ctx, uint16_t *s);
bool zpk_read_uint(zpk_ctx_t *ctx, uint32_t *i);
bool zpk_read_ulong(zpk_ctx_t *ctx, uint64_t *u);
bool zpk_read_uinteger(zpk_ctx_t *ctx, uint64_t *u);
bool zpk_read_float(zpk_ctx_t *ctx, float *f);
bool zpk_read_double(zpk_ctx_t *ctx, double *d);
bool zpk_read_nil(zpk_ctx_t *ctx);
bool zpk_read_bool(zpk_ctx_t *ctx, bool *b);
bool zpk_read_bool_as_u8(zpk_ctx_t *ctx, uint8_t *b);
bool zpk_read_str_size(zpk_ctx_t *ctx, uint32_t *size);
bool zpk_read_bin_size(zpk_ctx_t *ctx, uint32_t *size);
bool zpk_read_array(zpk_ctx_t *ctx, uint32_t *size);
bool zpk_read_map(zpk_ctx_t *ctx, uint32_t *size);
bool zpk_read_fixext1_marker(zpk_ctx_t *ctx, int8_t *type);
bool zpk_read_fixext2_marker(zpk_ctx_t *ctx, int8_t *type);
bool zpk_read_fixext4_marker(zpk_ctx_t *ctx, int8_t *type);
bool zpk_read_fixext8_marker(zpk_ctx_t *ctx, int8_t *type);
bool zpk_read_fixext16_marker(zpk_ctx_t *ctx, int8_t *type);
bool zpk_read_ext8_marker(zpk_ctx_t *ctx, int8_t *type, uint8_t *size);
bool zpk_read_ext16_marker(zpk_ctx_t *ctx, int8_t *type, uint16_t *size);
bool zpk_read_ext32_marker(zpk_ctx_t *ctx, int8_t *type, uint32_t *size);
bool zpk_read_ext_marker(zpk_ctx_t *ctx, int8_t *type, uint32_t *size);

// Contents into the caller's buffer of *size bytes. A string needs room for
// its NUL too; when the buffer is too small nothing more is read and the
// error is 1 (strings, *size = the length) or 2 (binaries, *size kept).
bool zpk_read_str(zpk_ctx_t *ctx, char *data, uint32_t *size);
bool zpk_read_bin(zpk_ctx_t *ctx, void *data, uint32_t *size);
// Fixed extensions fill exactly 1, 2, 4, 8 or 16 bytes of data.
bool zpk_read_fixext1(zpk_ctx_t *ctx, int8_t *type, void *data);
bool zpk_read_fixext2(zpk_ctx_t *ctx, int8_t *type, void *data);
bool zpk_read_fixext4(zpk_ctx_t *ctx, int8_t *type, void *data);
bool zpk_read_fixext8(zpk_ctx_t *ctx, int8_t *type, void *data);
bool zpk_read_fixext16(zpk_ctx_t *ctx, int8_t *type, void *data);
// Sized extensions: *size is the buffer's room on entry and the extension's
// size on return; too little room is error 2 with the contents left unread.
bool zpk_read_ext8(zpk_ctx_t *ctx, int8_t *type, uint8_t *size, void *data);
bool zpk_read_ext16(zpk_ctx_t *ctx, int8_t *type, uint16_t *size, void *data);
bool zpk_read_ext32(zpk_ctx_t *ctx, int8_t *type, uint32_t *size, void *data);
bool zpk_read_ext(zpk_ctx_t *ctx, int8_t *type, uint32_t *size, void *data);

//
// Predicates and conversions on a decoded object; they never touch a context.
//
bool zpk_object_is_char(const zpk_object_t *obj);
bool zpk_object_is_short(const zpk_object_t *obj);
bool zpk_object_is_int(const zpk_object_t *obj);
bool zpk_object_is_long(const zpk_object_t *obj);
bool zpk_object_is_sinteger(const zpk_object_t *obj);
bool zpk_object_is_uchar(const zpk_object_t *obj);
bool zpk_object_is_ushort(const zpk_object_t *obj);
bool zpk_object_is_uint(const zpk_object_t *obj);
bool zpk_object_is_ulong(const zpk_object_t *obj);
bool zpk_object_is_uinteger(const zpk_object_t *obj);
bool zpk_object_is_float(const zpk_object_t *obj);
bool zpk_object_is_double(const zpk_object_t *obj);
bool zpk_object_is_nil(const zpk_object_t *obj);
bool zpk_object_is_bool(const zpk_object_t *obj);
bool zpk_object_is_str(const zpk_object_t *obj);
bool zpk_object_is_bin(const zpk_object_t *obj);
bool zpk_object_is_array(const zpk_object_t *obj);
bool zpk_object_is_map(const zpk_object_t *obj);
bool zpk_object_is_ext(const zpk_object_t *obj);

bool zpk_object_as_char(const zpk_object_t *obj, int8_t *c);
bool zpk_object_as_short(const zpk_object_t *obj, int16_t *s);
bool zpk_object_as_int(const zpk_object_t *obj, int32_t *i);
bool zpk_object_as_long(const zpk_object_t *obj, int64_t *d);
bool zpk_object_as_sinteger(const zpk_object_t *obj, int64_t *d);
bool zpk_object_as_uchar(const zpk_object_t *obj, uint8_t *c);
bool zpk_object_as_ushort(const zpk_object_t *obj, uint16_t *s);
bool zpk_object_as_uint(const zpk_object_t *obj, uint32_t *i);
bool zpk_object_as_ulong(const zpk_object_t *obj, uint64_t *u);
bool zpk_object_as_uinteger(const zpk_object_t *obj, uint64_t *u);
bool zpk_object_as_float(const zpk_object_t *obj, float *f);
bool zpk_object_as_double(const zpk_object_t *obj, double *d);
bool zpk_object_as_bool(const zpk_object_t *obj, bool *b);
bool zpk_object_as_str(const zpk_object_t *obj, uint32_t *size);
bool zpk_object_as_bin(const zpk_object_t *obj, uint32_t *size);
bool zpk_object_as_array(const zpk_object_t *obj, uint32_t *size);
bool zpk_object_as_map(const zpk_object_t *obj, uint32_t *size);
bool zpk_object_as_ext(const zpk_object_t *obj, int8_t *type, uint32_t *size);

#endif
