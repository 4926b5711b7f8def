// MessagePack codec: encodes and decodes single values through two byte
// callbacks. It never allocates and never buffers; multi-byte fields are big-endian.
//
// Sections: context and byte order; fixed-form writers; smallest-form
// writers; decoding; typed readers; content readers; predicates and conversions.

#include "zpk.h"

#include <cstring>

enum {
  POSITIVE_FIXNUM_MARKER = 0x00,
  FIXMAP_MARKER = 0x80,
  FIXARRAY_MARKER = 0x90,
  FIXSTR_MARKER = 0xA0,
  NIL_MARKER = 0xC0,
  FALSE_MARKER = 0xC2,
  TRUE_MARKER = 0xC3,
  BIN8_MARKER = 0xC4,
  BIN16_MARKER = 0xC5,
  BIN32_MARKER = 0xC6,
  EXT8_MARKER = 0xC7,
  EXT16_MARKER = 0xC8,
  EXT32_MARKER = 0xC9,
  FLOAT_MARKER = 0xCA,
  DOUBLE_MARKER = 0xCB,
  U8_MARKER = 0xCC,
  U16_MARKER = 0xCD,
  U32_MARKER = 0xCE,
  U64_MARKER = 0xCF,
  S8_MARKER = 0xD0,
  S16_MARKER = 0xD1,
  S32_MARKER = 0xD2,
  S64_MARKER = 0xD3,
  FIXEXT1_MARKER = 0xD4,
  FIXEXT2_MARKER = 0xD5,
  FIXEXT4_MARKER = 0xD6,
  FIXEXT8_MARKER = 0xD7,
  FIXEXT16_MARKER = 0xD8,
  STR8_MARKER = 0xD9,
  STR16_MARKER = 0xDA,
  STR32_MARKER = 0xDB,
  ARRAY16_MARKER = 0xDC,
  ARRAY32_MARKER = 0xDD,
  MAP16_MARKER = 0xDE,
  MAP32_MARKER = 0xDF,
  NEGATIVE_FIXNUM_MARKER = 0xE0
};

enum { FIXSTR_SIZE = 0x1F, FIXARRAY_SIZE = 0x0F, FIXMAP_SIZE = 0x0F };

static const uint32_t version = 5;
static const uint32_t mp_version = 5;

const char *const zpk_error_messages[ERROR_MAX + 1] = {
  "No Error",
  "Specified string data length is too long (> 0xFFFFFFFF)",
  "Specified binary data length is too long (> 0xFFFFFFFF)",
  "Specified array length is too long (> 0xFFFFFFFF)",
  "Specified map length is too long (> 0xFFFFFFFF)",
  "Input value is too large",
  "Error writing fixed value",
  "Error reading type marker",
  "Error writing type marker",
  "Error reading packed data",
  "Error writing packed data",
  "Error reading ext type",
  "Error writing ext type",
  "Invalid type",
  "Error reading size",
  "Error writing size",
  "Max Error",
};

//
// Context and byte order
//

void zpk_init(zpk_ctx_t *ctx, void *buf, zpk_reader read, zpk_writer write)
{
  ctx->error = ERROR_NONE;
  ctx->buf = buf;
  ctx->read = read;
  ctx->write = write;
}

uint32_t zpk_version(void) { return version; }
uint32_t zpk_mp_version(void) { return mp_version; }

const char *zpk_strerror(const zpk_ctx_t *ctx)
{
  if (ctx->error > ERROR_NONE && ctx->error < ERROR_MAX)
    return zpk_error_messages[ctx->error];
  return "";
}

static bool is_bigendian(void)
{
  const uint16_t probe = 1;
  uint8_t first;
  memcpy(&first, &probe, 1);
  return first == 0;
}

uint16_t be16(uint16_t x)
{
  if (is_bigendian())
    return x;
  return (uint16_t)((x >> 8) | (x << 8));
}

uint32_t be32(uint32_t x)
{
  if (is_bigendian())
    return x;
  return ((x >> 24) & 0xFF) | ((x >> 8) & 0xFF00) | ((x << 8) & 0xFF0000) | (x << 24);
}

uint64_t be64(uint64_t x)
{
  if (is_bigendian())
    return x;
  return ((uint64_t)be32((uint32_t)x) << 32) | be32((uint32_t)(x >> 32));
}

float befloat(float x)
{
  uint32_t bits;
  memcpy(&bits, &x, 4);
  bits = be32(bits);
  memcpy(&x, &bits, 4);
  return x;
}

double bedouble(double x)
{
  uint64_t bits;
  memcpy(&bits, &x, 8);
  bits = be64(bits);
  memcpy(&x, &bits, 8);
  return x;
}

static bool read_byte(zpk_ctx_t *ctx, uint8_t *x)
{
  return ctx->read(ctx, x, 1);
}

static bool write_byte(zpk_ctx_t *ctx, uint8_t x)
{
  return ctx->write(ctx, &x, 1) == 1;
}

static bool read_type_marker(zpk_ctx_t *ctx, uint8_t *marker)
{
  if (read_byte(ctx, marker))
    return true;
  ctx->error = TYPE_MARKER_READING_ERROR;
  return false;
}

static bool write_type_marker(zpk_ctx_t *ctx, uint8_t marker)
{
  if (write_byte(ctx, marker))
    return true;
  ctx->error = TYPE_MARKER_WRITING_ERROR;
  return false;
}

static bool write_fixed_value(zpk_ctx_t *ctx, uint8_t value)
{
  if (write_byte(ctx, value))
    return true;
  ctx->error = FIXED_VALUE_WRITING_ERROR;
  return false;
}

// Writes the bytes of a value already in big-endian order.
static bool write_raw(zpk_ctx_t *ctx, const void *data, size_t n)
{
  return ctx->write(ctx, data, n) == n;
}

static bool write_with_error(zpk_ctx_t *ctx, const void *data, size_t n, uint8_t error)
{
  if (write_raw(ctx, data, n))
    return true;
  ctx->error = error;
  return false;
}

static bool write_be16(zpk_ctx_t *ctx, uint16_t x, uint8_t error)
{
  x = be16(x);
  return write_with_error(ctx, &x, 2, error);
}

static bool write_be32(zpk_ctx_t *ctx, uint32_t x, uint8_t error)
{
  x = be32(x);
  return write_with_error(ctx, &x, 4, error);
}

//
// Fixed-form writers
//

bool zpk_write_pfix(zpk_ctx_t *ctx, uint8_t c)
{
  if (c & 0x80) {
    ctx->error = INPUT_VALUE_TOO_LARGE_ERROR;
    return false;
  }
  return write_fixed_value(ctx, c);
}

bool zpk_write_ufix(zpk_ctx_t *ctx, uint8_t c) { return zpk_write_pfix(ctx, c); }

bool zpk_write_nfix(zpk_ctx_t *ctx, int8_t c)
{
  if (c < -32 || c > -1) {
    ctx->error = INPUT_VALUE_TOO_LARGE_ERROR;
    return false;
  }
  return write_fixed_value(ctx, (uint8_t)c);
}

bool zpk_write_sfix(zpk_ctx_t *ctx, int64_t c)
{
  if (c >= 0 && c <= 127)
    return zpk_write_pfix(ctx, (uint8_t)c);
  if (c >= -32 && c <= -1)
    return zpk_write_nfix(ctx, (int8_t)c);
  ctx->error = INPUT_VALUE_TOO_LARGE_ERROR;
  return false;
}

// The number writers report a failed payload only by their result.
bool zpk_write_s8(zpk_ctx_t *ctx, int8_t c)
{
  return write_type_marker(ctx, S8_MARKER) && write_raw(ctx, &c, 1);
}

bool zpk_write_s16(zpk_ctx_t *ctx, int16_t s)
{
  uint16_t v = be16((uint16_t)s);
  return write_type_marker(ctx, S16_MARKER) && write_raw(ctx, &v, 2);
}

bool zpk_write_s32(zpk_ctx_t *ctx, int32_t i)
{
  uint32_t v = be32((uint32_t)i);
  return write_type_marker(ctx, S32_MARKER) && write_raw(ctx, &v, 4);
}

bool zpk_write_s64(zpk_ctx_t *ctx, int64_t l)
{
  uint64_t v = be64((uint64_t)l);
  return write_type_marker(ctx, S64_MARKER) && write_raw(ctx, &v, 8);
}

bool zpk_write_u8(zpk_ctx_t *ctx, uint8_t c)
{
  return write_type_marker(ctx, U8_MARKER) && write_raw(ctx, &c, 1);
}

bool zpk_write_u16(zpk_ctx_t *ctx, uint16_t s)
{
  uint16_t v = be16(s);
  return write_type_marker(ctx, U16_MARKER) && write_raw(ctx, &v, 2);
}

bool zpk_write_u32(zpk_ctx_t *ctx, uint32_t i)
{
  uint32_t v = be32(i);
  return write_type_marker(ctx, U32_MARKER) && write_raw(ctx, &v, 4);
}

bool zpk_write_u64(zpk_ctx_t *ctx, uint64_t l)
{
  uint64_t v = be64(l);
  return write_type_marker(ctx, U64_MARKER) && write_raw(ctx, &v, 8);
}

bool zpk_write_float(zpk_ctx_t *ctx, float f)
{
  float v = befloat(f);
  return write_type_marker(ctx, FLOAT_MARKER) && write_raw(ctx, &v, 4);
}

bool zpk_write_double(zpk_ctx_t *ctx, double d)
{
  double v = bedouble(d);
  return write_type_marker(ctx, DOUBLE_MARKER) && write_raw(ctx, &v, 8);
}

bool zpk_write_nil(zpk_ctx_t *ctx) { return write_type_marker(ctx, NIL_MARKER); }
bool zpk_write_true(zpk_ctx_t *ctx) { return write_type_marker(ctx, TRUE_MARKER); }
bool zpk_write_false(zpk_ctx_t *ctx) { return write_type_marker(ctx, FALSE_MARKER); }

// Contents follow their header in one write; empty contents write nothing.
static bool write_contents(zpk_ctx_t *ctx, const void *data, size_t size)
{
  return size == 0 || write_with_error(ctx, data, size, DATA_WRITING_ERROR);
}

bool zpk_write_fixstr_marker(zpk_ctx_t *ctx, uint8_t size)
{
  if (size > FIXSTR_SIZE) {
    ctx->error = INPUT_VALUE_TOO_LARGE_ERROR;
    return false;
  }
  return write_fixed_value(ctx, (uint8_t)(FIXSTR_MARKER | size));
}

bool zpk_write_fixstr(zpk_ctx_t *ctx, const char *data, uint8_t size)
{
  return zpk_write_fixstr_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_str8_marker(zpk_ctx_t *ctx, uint8_t size)
{
  return write_type_marker(ctx, STR8_MARKER) &&
         write_with_error(ctx, &size, 1, LENGTH_WRITING_ERROR);
}

bool zpk_write_str8(zpk_ctx_t *ctx, const char *data, uint8_t size)
{
  return zpk_write_str8_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_str16_marker(zpk_ctx_t *ctx, uint16_t size)
{
  return write_type_marker(ctx, STR16_MARKER) && write_be16(ctx, size, LENGTH_WRITING_ERROR);
}

bool zpk_write_str16(zpk_ctx_t *ctx, const char *data, uint16_t size)
{
  return zpk_write_str16_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_str32_marker(zpk_ctx_t *ctx, uint32_t size)
{
  return write_type_marker(ctx, STR32_MARKER) && write_be32(ctx, size, LENGTH_WRITING_ERROR);
}

bool zpk_write_str32(zpk_ctx_t *ctx, const char *data, uint32_t size)
{
  return zpk_write_str32_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_bin8_marker(zpk_ctx_t *ctx, uint8_t size)
{
  return write_type_marker(ctx, BIN8_MARKER) &&
         write_with_error(ctx, &size, 1, LENGTH_WRITING_ERROR);
}

bool zpk_write_bin8(zpk_ctx_t *ctx, const void *data, uint8_t size)
{
  return zpk_write_bin8_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_bin16_marker(zpk_ctx_t *ctx, uint16_t size)
{
  return write_type_marker(ctx, BIN16_MARKER) && write_be16(ctx, size, LENGTH_WRITING_ERROR);
}

bool zpk_write_bin16(zpk_ctx_t *ctx, const void *data, uint16_t size)
{
  return zpk_write_bin16_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_bin32_marker(zpk_ctx_t *ctx, uint32_t size)
{
  return write_type_marker(ctx, BIN32_MARKER) && write_be32(ctx, size, LENGTH_WRITING_ERROR);
}

bool zpk_write_bin32(zpk_ctx_t *ctx, const void *data, uint32_t size)
{
  return zpk_write_bin32_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_fixarray(zpk_ctx_t *ctx, uint8_t size)
{
  if (size > FIXARRAY_SIZE) {
    ctx->error = INPUT_VALUE_TOO_LARGE_ERROR;
    return false;
  }
  return write_fixed_value(ctx, (uint8_t)(FIXARRAY_MARKER | size));
}

bool zpk_write_array16(zpk_ctx_t *ctx, uint16_t size)
{
  return write_type_marker(ctx, ARRAY16_MARKER) && write_be16(ctx, size, LENGTH_WRITING_ERROR);
}

bool zpk_write_array32(zpk_ctx_t *ctx, uint32_t size)
{
  return write_type_marker(ctx, ARRAY32_MARKER) && write_be32(ctx, size, LENGTH_WRITING_ERROR);
}

bool zpk_write_fixmap(zpk_ctx_t *ctx, uint8_t size)
{
  if (size > FIXMAP_SIZE) {
    ctx->error = INPUT_VALUE_TOO_LARGE_ERROR;
    return false;
  }
  return write_fixed_value(ctx, (uint8_t)(FIXMAP_MARKER | size));
}

bool zpk_write_map16(zpk_ctx_t *ctx, uint16_t size)
{
  return write_type_marker(ctx, MAP16_MARKER) && write_be16(ctx, size, LENGTH_WRITING_ERROR);
}

bool zpk_write_map32(zpk_ctx_t *ctx, uint32_t size)
{
  return write_type_marker(ctx, MAP32_MARKER) && write_be32(ctx, size, LENGTH_WRITING_ERROR);
}

static bool write_ext_type(zpk_ctx_t *ctx, int8_t type)
{
  return write_with_error(ctx, &type, 1, EXT_TYPE_WRITING_ERROR);
}

#define FIXEXT_WRITERS(n)                                                        \
  bool zpk_write_fixext##n##_marker(zpk_ctx_t *ctx, int8_t type)                 \
  {                                                                              \
    return write_type_marker(ctx, FIXEXT##n##_MARKER) && write_ext_type(ctx, type); \
  }                                                                              \
  bool zpk_write_fixext##n(zpk_ctx_t *ctx, int8_t type, const void *data)        \
  {                                                                              \
    return zpk_write_fixext##n##_marker(ctx, type) && write_contents(ctx, data, n); \
  }

FIXEXT_WRITERS(1)
FIXEXT_WRITERS(2)
FIXEXT_WRITERS(4)
FIXEXT_WRITERS(8)
FIXEXT_WRITERS(16)

bool zpk_write_ext8_marker(zpk_ctx_t *ctx, int8_t type, uint8_t size)
{
  return write_type_marker(ctx, EXT8_MARKER) &&
         write_with_error(ctx, &size, 1, LENGTH_WRITING_ERROR) && write_ext_type(ctx, type);
}

bool zpk_write_ext8(zpk_ctx_t *ctx, int8_t type, uint8_t size, const void *data)
{
  return zpk_write_ext8_marker(ctx, type, size) && write_contents(ctx, data, size);
}

bool zpk_write_ext16_marker(zpk_ctx_t *ctx, int8_t type, uint16_t size)
{
  return write_type_marker(ctx, EXT16_MARKER) && write_be16(ctx, size, LENGTH_WRITING_ERROR) &&
         write_ext_type(ctx, type);
}

bool zpk_write_ext16(zpk_ctx_t *ctx, int8_t type, uint16_t size, const void *data)
{
  return zpk_write_ext16_marker(ctx, type, size) && write_contents(ctx, data, size);
}

bool zpk_write_ext32_marker(zpk_ctx_t *ctx, int8_t type, uint32_t size)
{
  return write_type_marker(ctx, EXT32_MARKER) && write_be32(ctx, size, LENGTH_WRITING_ERROR) &&
         write_ext_type(ctx, type);
}

bool zpk_write_ext32(zpk_ctx_t *ctx, int8_t type, uint32_t size, const void *data)
{
  return zpk_write_ext32_marker(ctx, type, size) && write_contents(ctx, data, size);
}

//
// Smallest-form writers
//

bool zpk_write_uint(zpk_ctx_t *ctx, uint64_t u)
{
  if (u <= 0x7F)
    return zpk_write_pfix(ctx, (uint8_t)u);
  if (u <= 0xFF)
    return zpk_write_u8(ctx, (uint8_t)u);
  if (u <= 0xFFFF)
    return zpk_write_u16(ctx, (uint16_t)u);
  if (u <= 0xFFFFFFFF)
    return zpk_write_u32(ctx, (uint32_t)u);
  return zpk_write_u64(ctx, u);
}

bool zpk_write_sint(zpk_ctx_t *ctx, int64_t d)
{
  if (d >= 0)
    return zpk_write_uint(ctx, (uint64_t)d);
  if (d >= -32)
    return zpk_write_nfix(ctx, (int8_t)d);
  if (d >= -128)
    return zpk_write_s8(ctx, (int8_t)d);
  if (d >= -32768)
    return zpk_write_s16(ctx, (int16_t)d);
  if (d >= -2147483647LL - 1)
    return zpk_write_s32(ctx, (int32_t)d);
  return zpk_write_s64(ctx, d);
}

bool zpk_write_bool(zpk_ctx_t *ctx, bool b)
{
  return b ? zpk_write_true(ctx) : zpk_write_false(ctx);
}

bool zpk_write_u8_as_bool(zpk_ctx_t *ctx, uint8_t b)
{
  return b ? zpk_write_true(ctx) : zpk_write_false(ctx);
}

bool zpk_write_str_marker(zpk_ctx_t *ctx, uint32_t size)
{
  if (size <= FIXSTR_SIZE)
    return zpk_write_fixstr_marker(ctx, (uint8_t)size);
  if (size <= 0xFF)
    return zpk_write_str8_marker(ctx, (uint8_t)size);
  if (size <= 0xFFFF)
    return zpk_write_str16_marker(ctx, (uint16_t)size);
  return zpk_write_str32_marker(ctx, size);
}

bool zpk_write_str(zpk_ctx_t *ctx, const char *data, uint32_t size)
{
  return zpk_write_str_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_bin_marker(zpk_ctx_t *ctx, uint32_t size)
{
  if (size <= 0xFF)
    return zpk_write_bin8_marker(ctx, (uint8_t)size);
  if (size <= 0xFFFF)
    return zpk_write_bin16_marker(ctx, (uint16_t)size);
  return zpk_write_bin32_marker(ctx, size);
}

bool zpk_write_bin(zpk_ctx_t *ctx, const void *data, uint32_t size)
{
  return zpk_write_bin_marker(ctx, size) && write_contents(ctx, data, size);
}

bool zpk_write_array(zpk_ctx_t *ctx, uint32_t size)
{
  if (size <= FIXARRAY_SIZE)
    return zpk_write_fixarray(ctx, (uint8_t)size);
  if (size <= 0xFFFF)
    return zpk_write_array16(ctx, (uint16_t)size);
  return zpk_write_array32(ctx, size);
}

bool zpk_write_map(zpk_ctx_t *ctx, uint32_t size)
{
  if (size <= FIXMAP_SIZE)
    return zpk_write_fixmap(ctx, (uint8_t)size);
  if (size <= 0xFFFF)
    return zpk_write_map16(ctx, (uint16_t)size);
  return zpk_write_map32(ctx, size);
}

bool zpk_write_ext_marker(zpk_ctx_t *ctx, int8_t type, uint32_t size)
{
  switch (size) {
  case 1: return zpk_write_fixext1_marker(ctx, type);
  case 2: return zpk_write_fixext2_marker(ctx, type);
  case 4: return zpk_write_fixext4_marker(ctx, type);
  case 8: return zpk_write_fixext8_marker(ctx, type);
  case 16: return zpk_write_fixext16_marker(ctx, type);
  }
  if (size <= 0xFF)
    return zpk_write_ext8_marker(ctx, type, (uint8_t)size);
  if (size <= 0xFFFF)
    return zpk_write_ext16_marker(ctx, type, (uint16_t)size);
  return zpk_write_ext32_marker(ctx, type, size);
}

bool zpk_write_ext(zpk_ctx_t *ctx, int8_t type, uint32_t size, const void *data)
{
  return zpk_write_ext_marker(ctx, type, size) && write_contents(ctx, data, size);
}

bool zpk_write_object(zpk_ctx_t *ctx, const zpk_object_t *obj)
{
  const union zpk_object_data_u *as = &obj->as;
  switch (obj->type) {
  case ZPK_TYPE_POSITIVE_FIXNUM: return zpk_write_pfix(ctx, as->u8);
  case ZPK_TYPE_FIXMAP: return zpk_write_fixmap(ctx, (uint8_t)as->map_size);
  case ZPK_TYPE_FIXARRAY: return zpk_write_fixarray(ctx, (uint8_t)as->array_size);
  case ZPK_TYPE_FIXSTR: return zpk_write_fixstr_marker(ctx, (uint8_t)as->str_size);
  case ZPK_TYPE_NIL: return zpk_write_nil(ctx);
  case ZPK_TYPE_BOOLEAN: return zpk_write_bool(ctx, as->boolean);
  case ZPK_TYPE_BIN8: return zpk_write_bin8_marker(ctx, (uint8_t)as->bin_size);
  case ZPK_TYPE_BIN16: return zpk_write_bin16_marker(ctx, (uint16_t)as->bin_size);
  case ZPK_TYPE_BIN32: return zpk_write_bin32_marker(ctx, as->bin_size);
  case ZPK_TYPE_EXT8: return zpk_write_ext8_marker(ctx, as->ext.type, (uint8_t)as->ext.size);
  case ZPK_TYPE_EXT16: return zpk_write_ext16_marker(ctx, as->ext.type, (uint16_t)as->ext.size);
  case ZPK_TYPE_EXT32: return zpk_write_ext32_marker(ctx, as->ext.type, as->ext.size);
  case ZPK_TYPE_FLOAT: return zpk_write_float(ctx, as->flt);
  case ZPK_TYPE_DOUBLE: return zpk_write_double(ctx, as->dbl);
  case ZPK_TYPE_UINT8: return zpk_write_u8(ctx, as->u8);
  case ZPK_TYPE_UINT16: return zpk_write_u16(ctx, as->u16);
  case ZPK_TYPE_UINT32: return zpk_write_u32(ctx, as->u32);
  case ZPK_TYPE_UINT64: return zpk_write_u64(ctx, as->u64);
  case ZPK_TYPE_SINT8: return zpk_write_s8(ctx, as->s8);
  case ZPK_TYPE_SINT16: return zpk_write_s16(ctx, as->s16);
  case ZPK_TYPE_SINT32: return zpk_write_s32(ctx, as->s32);
  case ZPK_TYPE_SINT64: return zpk_write_s64(ctx, as->s64);
  case ZPK_TYPE_FIXEXT1: return zpk_write_fixext1_marker(ctx, as->ext.type);
  case ZPK_TYPE_FIXEXT2: return zpk_write_fixext2_marker(ctx, as->ext.type);
  case ZPK_TYPE_FIXEXT4: return zpk_write_fixext4_marker(ctx, as->ext.type);
  case ZPK_TYPE_FIXEXT8: return zpk_write_fixext8_marker(ctx, as->ext.type);
  case ZPK_TYPE_FIXEXT16: return zpk_write_fixext16_marker(ctx, as->ext.type);
  case ZPK_TYPE_STR8: return zpk_write_str8_marker(ctx, (uint8_t)as->str_size);
  case ZPK_TYPE_STR16: return zpk_write_str16_marker(ctx, (uint16_t)as->str_size);
  case ZPK_TYPE_STR32: return zpk_write_str32_marker(ctx, as->str_size);
  case ZPK_TYPE_ARRAY16: return zpk_write_array16(ctx, (uint16_t)as->array_size);
  case ZPK_TYPE_ARRAY32: return zpk_write_array32(ctx, as->array_size);
  case ZPK_TYPE_MAP16: return zpk_write_map16(ctx, (uint16_t)as->map_size);
  case ZPK_TYPE_MAP32: return zpk_write_map32(ctx, as->map_size);
  case ZPK_TYPE_NEGATIVE_FIXNUM: return zpk_write_nfix(ctx, as->s8);
  }
  ctx->error = INVALID_TYPE_ERROR;
  return false;
}

//
// Decoding
//

static bool read_with_error(zpk_ctx_t *ctx, void *data, size_t n, uint8_t error)
{
  if (ctx->read(ctx, data, n))
    return true;
  ctx->error = error;
  return false;
}

// A big-endian field of n bytes (1, 2, 4 or 8), widened to 64 bits.
static bool read_field(zpk_ctx_t *ctx, size_t n, uint64_t *value, uint8_t error)
{
  uint8_t bytes[8];
  if (!read_with_error(ctx, bytes, n, error))
    return false;
  uint64_t v = 0;
  for (size_t i = 0; i < n; i++)
    v = (v << 8) | bytes[i];
  *value = v;
  return true;
}

static bool read_ext_type(zpk_ctx_t *ctx, zpk_object_t *obj)
{
  return read_with_error(ctx, &obj->as.ext.type, 1, EXT_TYPE_READING_ERROR);
}

bool zpk_read_object(zpk_ctx_t *ctx, zpk_object_t *obj)
{
  uint8_t marker;
  if (!read_type_marker(ctx, &marker))
    return false;

  if (marker <= 0x7F) {
    obj->type = ZPK_TYPE_POSITIVE_FIXNUM;
    obj->as.u8 = marker;
    return true;
  }
  if (marker >= NEGATIVE_FIXNUM_MARKER) {
    obj->type = ZPK_TYPE_NEGATIVE_FIXNUM;
    obj->as.s8 = (int8_t)marker;
    return true;
  }
  if (marker <= 0x8F) {
    obj->type = ZPK_TYPE_FIXMAP;
    obj->as.map_size = marker & FIXMAP_SIZE;
    return true;
  }
  if (marker <= 0x9F) {
    obj->type = ZPK_TYPE_FIXARRAY;
    obj->as.array_size = marker & FIXARRAY_SIZE;
    return true;
  }
  if (marker <= 0xBF) {
    obj->type = ZPK_TYPE_FIXSTR;
    obj->as.str_size = marker & FIXSTR_SIZE;
    return true;
  }

  uint64_t v;
  switch (marker) {
  case NIL_MARKER:
    obj->type = ZPK_TYPE_NIL;
    obj->as.u8 = 0;
    return true;
  case FALSE_MARKER:
  case TRUE_MARKER:
    obj->type = ZPK_TYPE_BOOLEAN;
    obj->as.boolean = marker == TRUE_MARKER;
    return true;

  case BIN8_MARKER:
  case BIN16_MARKER:
  case BIN32_MARKER: {
    static const size_t widths[] = {1, 2, 4};
    if (!read_field(ctx, widths[marker - BIN8_MARKER], &v, LENGTH_READING_ERROR))
      return false;
    obj->type = (uint8_t)(ZPK_TYPE_BIN8 + (marker - BIN8_MARKER));
    obj->as.bin_size = (uint32_t)v;
    return true;
  }

  case EXT8_MARKER:
  case EXT16_MARKER:
  case EXT32_MARKER: {
    static const size_t widths[] = {1, 2, 4};
    if (!read_field(ctx, widths[marker - EXT8_MARKER], &v, LENGTH_READING_ERROR))
      return false;
    obj->as.ext.size = (uint32_t)v;
    if (!read_ext_type(ctx, obj))
      return false;
    obj->type = (uint8_t)(ZPK_TYPE_EXT8 + (marker - EXT8_MARKER));
    return true;
  }

  case FLOAT_MARKER: {
    if (!read_field(ctx, 4, &v, DATA_READING_ERROR))
      return false;
    uint32_t bits = (uint32_t)v;
    obj->type = ZPK_TYPE_FLOAT;
    memcpy(&obj->as.flt, &bits, 4);
    return true;
  }
  case DOUBLE_MARKER:
    if (!read_field(ctx, 8, &v, DATA_READING_ERROR))
      return false;
    obj->type = ZPK_TYPE_DOUBLE;
    memcpy(&obj->as.dbl, &v, 8);
    return true;

  case U8_MARKER:
  case U16_MARKER:
  case U32_MARKER:
  case U64_MARKER: {
    static const size_t widths[] = {1, 2, 4, 8};
    if (!read_field(ctx, widths[marker - U8_MARKER], &v, DATA_READING_ERROR))
      return false;
    obj->type = (uint8_t)(ZPK_TYPE_UINT8 + (marker - U8_MARKER));
    switch (marker) {
    case U8_MARKER: obj->as.u8 = (uint8_t)v; break;
    case U16_MARKER: obj->as.u16 = (uint16_t)v; break;
    case U32_MARKER: obj->as.u32 = (uint32_t)v; break;
    default: obj->as.u64 = v; break;
    }
    return true;
  }

  case S8_MARKER:
  case S16_MARKER:
  case S32_MARKER:
  case S64_MARKER: {
    static const size_t widths[] = {1, 2, 4, 8};
    if (!read_field(ctx, widths[marker - S8_MARKER], &v, DATA_READING_ERROR))
      return false;
    obj->type = (uint8_t)(ZPK_TYPE_SINT8 + (marker - S8_MARKER));
    switch (marker) {
    case S8_MARKER: obj->as.s8 = (int8_t)(uint8_t)v; break;
    case S16_MARKER: obj->as.s16 = (int16_t)(uint16_t)v; break;
    case S32_MARKER: obj->as.s32 = (int32_t)(uint32_t)v; break;
    default: obj->as.s64 = (int64_t)v; break;
    }
    return true;
  }

  case FIXEXT1_MARKER:
  case FIXEXT2_MARKER:
  case FIXEXT4_MARKER:
  case FIXEXT8_MARKER:
  case FIXEXT16_MARKER:
    if (!read_ext_type(ctx, obj))
      return false;
    obj->type = (uint8_t)(ZPK_TYPE_FIXEXT1 + (marker - FIXEXT1_MARKER));
    obj->as.ext.size = 1u << (marker - FIXEXT1_MARKER);
    return true;

  case STR8_MARKER:
  case STR16_MARKER:
  case STR32_MARKER: {
    static const size_t widths[] = {1, 2, 4};
    if (!read_field(ctx, widths[marker - STR8_MARKER], &v, DATA_READING_ERROR))
      return false;
    obj->type = (uint8_t)(ZPK_TYPE_STR8 + (marker - STR8_MARKER));
    obj->as.str_size = (uint32_t)v;
    return true;
  }

  case ARRAY16_MARKER:
  case ARRAY32_MARKER:
    if (!read_field(ctx, marker == ARRAY16_MARKER ? 2 : 4, &v, DATA_READING_ERROR))
      return false;
    obj->type = marker == ARRAY16_MARKER ? ZPK_TYPE_ARRAY16 : ZPK_TYPE_ARRAY32;
    obj->as.array_size = (uint32_t)v;
    return true;

  case MAP16_MARKER:
  case MAP32_MARKER:
    if (!read_field(ctx, marker == MAP16_MARKER ? 2 : 4, &v, DATA_READING_ERROR))
      return false;
    obj->type = marker == MAP16_MARKER ? ZPK_TYPE_MAP16 : ZPK_TYPE_MAP32;
    obj->as.map_size = (uint32_t)v;
    return true;
  }

  // 0xC1, the one marker the format leaves unused.
  ctx->error = INVALID_TYPE_ERROR;
  return false;
}

//
// Predicates and conversions
//

static inline bool is_type(const zpk_object_t *obj, uint8_t first, uint8_t last)
{
  return obj->type >= first && obj->type <= last;
}

bool zpk_object_is_char(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_NEGATIVE_FIXNUM || obj->type == ZPK_TYPE_SINT8;
}

bool zpk_object_is_short(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_NEGATIVE_FIXNUM || is_type(obj, ZPK_TYPE_SINT8, ZPK_TYPE_SINT16);
}

bool zpk_object_is_int(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_NEGATIVE_FIXNUM || is_type(obj, ZPK_TYPE_SINT8, ZPK_TYPE_SINT32);
}

bool zpk_object_is_long(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_NEGATIVE_FIXNUM || is_type(obj, ZPK_TYPE_SINT8, ZPK_TYPE_SINT64);
}

bool zpk_object_is_sinteger(const zpk_object_t *obj) { return zpk_object_is_long(obj); }

bool zpk_object_is_uchar(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_POSITIVE_FIXNUM || obj->type == ZPK_TYPE_UINT8;
}

bool zpk_object_is_ushort(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_POSITIVE_FIXNUM || is_type(obj, ZPK_TYPE_UINT8, ZPK_TYPE_UINT16);
}

bool zpk_object_is_uint(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_POSITIVE_FIXNUM || is_type(obj, ZPK_TYPE_UINT8, ZPK_TYPE_UINT32);
}

bool zpk_object_is_ulong(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_POSITIVE_FIXNUM || is_type(obj, ZPK_TYPE_UINT8, ZPK_TYPE_UINT64);
}

bool zpk_object_is_uinteger(const zpk_object_t *obj) { return zpk_object_is_ulong(obj); }
bool zpk_object_is_float(const zpk_object_t *obj) { return obj->type == ZPK_TYPE_FLOAT; }
bool zpk_object_is_double(const zpk_object_t *obj) { return obj->type == ZPK_TYPE_DOUBLE; }
bool zpk_object_is_nil(const zpk_object_t *obj) { return obj->type == ZPK_TYPE_NIL; }
bool zpk_object_is_bool(const zpk_object_t *obj) { return obj->type == ZPK_TYPE_BOOLEAN; }

bool zpk_object_is_str(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_FIXSTR || is_type(obj, ZPK_TYPE_STR8, ZPK_TYPE_STR32);
}

bool zpk_object_is_bin(const zpk_object_t *obj)
{
  return is_type(obj, ZPK_TYPE_BIN8, ZPK_TYPE_BIN32);
}

bool zpk_object_is_array(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_FIXARRAY || is_type(obj, ZPK_TYPE_ARRAY16, ZPK_TYPE_ARRAY32);
}

bool zpk_object_is_map(const zpk_object_t *obj)
{
  return obj->type == ZPK_TYPE_FIXMAP || is_type(obj, ZPK_TYPE_MAP16, ZPK_TYPE_MAP32);
}

bool zpk_object_is_ext(const zpk_object_t *obj)
{
  return is_type(obj, ZPK_TYPE_EXT8, ZPK_TYPE_EXT32) ||
         is_type(obj, ZPK_TYPE_FIXEXT1, ZPK_TYPE_FIXEXT16);
}

// Every integer form as a signed 64-bit value with a flag for uint64 values
// above INT64_MAX; false for anything that is not an integer.
static bool integer_value(const zpk_object_t *obj, int64_t *v, bool *huge)
{
  *huge = false;
  switch (obj->type) {
  case ZPK_TYPE_POSITIVE_FIXNUM: *v = obj->as.u8; return true;
  case ZPK_TYPE_NEGATIVE_FIXNUM: *v = obj->as.s8; return true;
  case ZPK_TYPE_UINT8: *v = obj->as.u8; return true;
  case ZPK_TYPE_UINT16: *v = obj->as.u16; return true;
  case ZPK_TYPE_UINT32: *v = obj->as.u32; return true;
  case ZPK_TYPE_UINT64:
    *huge = obj->as.u64 > (uint64_t)INT64_MAX;
    *v = (int64_t)obj->as.u64;
    return true;
  case ZPK_TYPE_SINT8: *v = obj->as.s8; return true;
  case ZPK_TYPE_SINT16: *v = obj->as.s16; return true;
  case ZPK_TYPE_SINT32: *v = obj->as.s32; return true;
  case ZPK_TYPE_SINT64: *v = obj->as.s64; return true;
  }
  return false;
}

// The signed readers take both fixnums and the signed and unsigned forms up
// to their own width, an unsigned value only when it fits. `width` is 0 for
// 8 bits up to 3 for 64.
static bool as_signed(const zpk_object_t *obj, int width, int64_t hi, int64_t *out)
{
  int64_t v;
  bool huge;
  if (!integer_value(obj, &v, &huge) || huge)
    return false;
  if (is_type(obj, ZPK_TYPE_SINT8, ZPK_TYPE_SINT64) && obj->type > ZPK_TYPE_SINT8 + width)
    return false;
  if (is_type(obj, ZPK_TYPE_UINT8, ZPK_TYPE_UINT64) &&
      (obj->type > ZPK_TYPE_UINT8 + width || v > hi))
    return false;
  *out = v;
  return true;
}

bool zpk_object_as_char(const zpk_object_t *obj, int8_t *c)
{
  int64_t v;
  if (!as_signed(obj, 0, INT8_MAX, &v))
    return false;
  *c = (int8_t)v;
  return true;
}

bool zpk_object_as_short(const zpk_object_t *obj, int16_t *s)
{
  int64_t v;
  if (!as_signed(obj, 1, INT16_MAX, &v))
    return false;
  *s = (int16_t)v;
  return true;
}

bool zpk_object_as_int(const zpk_object_t *obj, int32_t *i)
{
  int64_t v;
  if (!as_signed(obj, 2, INT32_MAX, &v))
    return false;
  *i = (int32_t)v;
  return true;
}

bool zpk_object_as_long(const zpk_object_t *obj, int64_t *d)
{
  return as_signed(obj, 3, INT64_MAX, d);
}

bool zpk_object_as_sinteger(const zpk_object_t *obj, int64_t *d) { return zpk_object_as_long(obj, d); }

bool zpk_object_as_uchar(const zpk_object_t *obj, uint8_t *c)
{
  if (!zpk_object_is_uchar(obj))
    return false;
  *c = obj->as.u8;
  return true;
}

bool zpk_object_as_ushort(const zpk_object_t *obj, uint16_t *s)
{
  switch (obj->type) {
  case ZPK_TYPE_POSITIVE_FIXNUM:
  case ZPK_TYPE_UINT8: *s = obj->as.u8; return true;
  case ZPK_TYPE_UINT16: *s = obj->as.u16; return true;
  }
  return false;
}

// The 32- and 64-bit unsigned readers take a negative fixnum as its raw
// byte (224 to 255); stored streams rely on that.
bool zpk_object_as_uint(const zpk_object_t *obj, uint32_t *i)
{
  switch (obj->type) {
  case ZPK_TYPE_POSITIVE_FIXNUM:
  case ZPK_TYPE_UINT8:
  case ZPK_TYPE_NEGATIVE_FIXNUM: *i = obj->as.u8; return true;
  case ZPK_TYPE_UINT16: *i = obj->as.u16; return true;
  case ZPK_TYPE_UINT32: *i = obj->as.u32; return true;
  }
  return false;
}

bool zpk_object_as_ulong(const zpk_object_t *obj, uint64_t *u)
{
  uint32_t i;
  if (obj->type == ZPK_TYPE_UINT64) {
    *u = obj->as.u64;
    return true;
  }
  if (!zpk_object_as_uint(obj, &i))
    return false;
  *u = i;
  return true;
}

bool zpk_object_as_uinteger(const zpk_object_t *obj, uint64_t *u) { return zpk_object_as_ulong(obj, u); }

bool zpk_object_as_float(const zpk_object_t *obj, float *f)
{
  if (obj->type != ZPK_TYPE_FLOAT)
    return false;
  *f = obj->as.flt;
  return true;
}

bool zpk_object_as_double(const zpk_object_t *obj, double *d)
{
  if (obj->type != ZPK_TYPE_DOUBLE)
    return false;
  *d = obj->as.dbl;
  return true;
}

bool zpk_object_as_bool(const zpk_object_t *obj, bool *b)
{
  if (obj->type != ZPK_TYPE_BOOLEAN)
    return false;
  *b = obj->as.boolean;
  return true;
}

bool zpk_object_as_str(const zpk_object_t *obj, uint32_t *size)
{
  if (!zpk_object_is_str(obj))
    return false;
  *size = obj->as.str_size;
  return true;
}

bool zpk_object_as_bin(const zpk_object_t *obj, uint32_t *size)
{
  if (!zpk_object_is_bin(obj))
    return false;
  *size = obj->as.bin_size;
  return true;
}

bool zpk_object_as_array(const zpk_object_t *obj, uint32_t *size)
{
  if (!zpk_object_is_array(obj))
    return false;
  *size = obj->as.array_size;
  return true;
}

bool zpk_object_as_map(const zpk_object_t *obj, uint32_t *size)
{
  if (!zpk_object_is_map(obj))
    return false;
  *size = obj->as.map_size;
  return true;
}

bool zpk_object_as_ext(const zpk_object_t *obj, int8_t *type, uint32_t *size)
{
  if (!zpk_object_is_ext(obj))
    return false;
  *type = obj->as.ext.type;
  *size = obj->as.ext.size;
  return true;
}

//
// Typed readers
//

// Reads one value and keeps it only when `accept` holds; a value of another
// kind has still been consumed.
static bool read_typed(zpk_ctx_t *ctx, zpk_object_t *obj, bool (*accept)(const zpk_object_t *))
{
  if (!zpk_read_object(ctx, obj))
    return false;
  if (accept(obj))
    return true;
  ctx->error = INVALID_TYPE_ERROR;
  return false;
}

static bool is_pfix(const zpk_object_t *o) { return o->type == ZPK_TYPE_POSITIVE_FIXNUM; }
static bool is_nfix(const zpk_object_t *o) { return o->type == ZPK_TYPE_NEGATIVE_FIXNUM; }
static bool is_sfix(const zpk_object_t *o) { return is_pfix(o) || is_nfix(o); }

bool zpk_read_pfix(zpk_ctx_t *ctx, uint8_t *c)
{
  zpk_object_t obj;
  if (!read_typed(ctx, &obj, is_pfix))
    return false;
  *c = obj.as.u8;
  return true;
}

bool zpk_read_ufix(zpk_ctx_t *ctx, uint8_t *c) { return zpk_read_pfix(ctx, c); }

bool zpk_read_nfix(zpk_ctx_t *ctx, int8_t *c)
{
  zpk_object_t obj;
  if (!read_typed(ctx, &obj, is_nfix))
    return false;
  *c = obj.as.s8;
  return true;
}

bool zpk_read_sfix(zpk_ctx_t *ctx, int8_t *c)
{
  zpk_object_t obj;
  if (!read_typed(ctx, &obj, is_sfix))
    return false;
  *c = obj.as.s8;  // a positive fixnum's byte is 0..127 either way
  return true;
}

#define EXACT_READER(name, tag, ctype, field)                        \
  static bool is_##name(const zpk_object_t *o) { return o->type == tag; } \
  bool zpk_read_##name(zpk_ctx_t *ctx, ctype *out)                    \
  {                                                                   \
    zpk_object_t obj;                                                 \
    if (!read_typed(ctx, &obj, is_##name))                            \
      return false;                                                   \
    *out = obj.as.field;                                              \
    return true;                                                      \
  }

EXACT_READER(s8, ZPK_TYPE_SINT8, int8_t, s8)
EXACT_READER(s16, ZPK_TYPE_SINT16, int16_t, s16)
EXACT_READER(s32, ZPK_TYPE_SINT32, int32_t, s32)
EXACT_READER(s64, ZPK_TYPE_SINT64, int64_t, s64)
EXACT_READER(u8, ZPK_TYPE_UINT8, uint8_t, u8)
EXACT_READER(u16, ZPK_TYPE_UINT16, uint16_t, u16)
EXACT_READER(u32, ZPK_TYPE_UINT32, uint32_t, u32)
EXACT_READER(u64, ZPK_TYPE_UINT64, uint64_t, u64)

// Readers that convert through zpk_object_as_<name>.
#define CONVERTING_READER(name, ctype)                               \
  bool zpk_read_##name(zpk_ctx_t *ctx, ctype *out)                    \
  {                                                                   \
    zpk_object_t obj;                                                 \
    if (!zpk_read_object(ctx, &obj))                                  \
      return false;                                                   \
    if (zpk_object_as_##name(&obj, out))                              \
      return true;                                                    \
    ctx->error = INVALID_TYPE_ERROR;                                  \
    return false;                                                     \
  }

CONVERTING_READER(char, int8_t)
CONVERTING_READER(short, int16_t)
CONVERTING_READER(int, int32_t)
CONVERTING_READER(long, int64_t)
CONVERTING_READER(sinteger, int64_t)
CONVERTING_READER(uchar, uint8_t)
CONVERTING_READER(ushort, uint16_t)
CONVERTING_READER(uint, uint32_t)
CONVERTING_READER(ulong, uint64_t)
CONVERTING_READER(uinteger, uint64_t)
CONVERTING_READER(float, float)
CONVERTING_READER(double, double)
CONVERTING_READER(bool, bool)

bool zpk_read_nil(zpk_ctx_t *ctx)
{
  zpk_object_t obj;
  return read_typed(ctx, &obj, zpk_object_is_nil);
}

bool zpk_read_bool_as_u8(zpk_ctx_t *ctx, uint8_t *b)
{
  bool v;
  if (!zpk_read_bool(ctx, &v))
    return false;
  *b = v ? 1 : 0;
  return true;
}

bool zpk_read_str_size(zpk_ctx_t *ctx, uint32_t *size)
{
  zpk_object_t obj;
  if (!read_typed(ctx, &obj, zpk_object_is_str))
    return false;
  *size = obj.as.str_size;
  return true;
}

bool zpk_read_bin_size(zpk_ctx_t *ctx, uint32_t *size)
{
  zpk_object_t obj;
  if (!read_typed(ctx, &obj, zpk_object_is_bin))
    return false;
  *size = obj.as.bin_size;
  return true;
}

bool zpk_read_array(zpk_ctx_t *ctx, uint32_t *size)
{
  zpk_object_t obj;
  if (!read_typed(ctx, &obj, zpk_object_is_array))
    return false;
  *size = obj.as.array_size;
  return true;
}

bool zpk_read_map(zpk_ctx_t *ctx, uint32_t *size)
{
  zpk_object_t obj;
  if (!read_typed(ctx, &obj, zpk_object_is_map))
    return false;
  *size = obj.as.map_size;
  return true;
}

#define EXT_MARKER_READER(n, tag)                                        \
  static bool is_fixext##n(const zpk_object_t *o) { return o->type == tag; } \
  bool zpk_read_fixext##n##_marker(zpk_ctx_t *ctx, int8_t *type)         \
  {                                                                      \
    zpk_object_t obj;                                                    \
    if (!read_typed(ctx, &obj, is_fixext##n))                            \
      return false;                                                      \
    *type = obj.as.ext.type;                                             \
    return true;                                                         \
  }

EXT_MARKER_READER(1, ZPK_TYPE_FIXEXT1)
EXT_MARKER_READER(2, ZPK_TYPE_FIXEXT2)
EXT_MARKER_READER(4, ZPK_TYPE_FIXEXT4)
EXT_MARKER_READER(8, ZPK_TYPE_FIXEXT8)
EXT_MARKER_READER(16, ZPK_TYPE_FIXEXT16)

#define SIZED_EXT_MARKER_READER(n, tag, ctype)                          \
  static bool is_ext##n(const zpk_object_t *o) { return o->type == tag; } \
  bool zpk_read_ext##n##_marker(zpk_ctx_t *ctx, int8_t *type, ctype *size) \
  {                                                                     \
    zpk_object_t obj;                                                   \
    if (!read_typed(ctx, &obj, is_ext##n))                              \
      return false;                                                     \
    *type = obj.as.ext.type;                                            \
    *size = (ctype)obj.as.ext.size;                                     \
    return true;                                                        \
  }

SIZED_EXT_MARKER_READER(8, ZPK_TYPE_EXT8, uint8_t)
SIZED_EXT_MARKER_READER(16, ZPK_TYPE_EXT16, uint16_t)
SIZED_EXT_MARKER_READER(32, ZPK_TYPE_EXT32, uint32_t)

bool zpk_read_ext_marker(zpk_ctx_t *ctx, int8_t *type, uint32_t *size)
{
  zpk_object_t obj;
  if (!read_typed(ctx, &obj, zpk_object_is_ext))
    return false;
  *type = obj.as.ext.type;
  *size = obj.as.ext.size;
  return true;
}

//
// Content readers: nothing is copied beyond the room the caller gives.
//

static bool read_contents(zpk_ctx_t *ctx, void *data, size_t size)
{
  return size == 0 || read_with_error(ctx, data, size, DATA_READING_ERROR);
}

bool zpk_read_str(zpk_ctx_t *ctx, char *data, uint32_t *size)
{
  uint32_t len;
  if (!zpk_read_str_size(ctx, &len))
    return false;
  if ((uint64_t)len + 1 > *size) {
    *size = len;
    ctx->error = STR_DATA_LENGTH_TOO_LONG_ERROR;
    return false;
  }
  if (!read_contents(ctx, data, len))
    return false;
  data[len] = '\0';
  *size = len;
  return true;
}

bool zpk_read_bin(zpk_ctx_t *ctx, void *data, uint32_t *size)
{
  uint32_t len;
  if (!zpk_read_bin_size(ctx, &len))
    return false;
  if (len > *size) {
    ctx->error = BIN_DATA_LENGTH_TOO_LONG_ERROR;
    return false;
  }
  if (!read_contents(ctx, data, len))
    return false;
  *size = len;
  return true;
}

#define FIXEXT_READER(n)                                                  \
  bool zpk_read_fixext##n(zpk_ctx_t *ctx, int8_t *type, void *data)       \
  {                                                                       \
    return zpk_read_fixext##n##_marker(ctx, type) && read_contents(ctx, data, n); \
  }

FIXEXT_READER(1)
FIXEXT_READER(2)
FIXEXT_READER(4)
FIXEXT_READER(8)
FIXEXT_READER(16)

// The header gives the size; the caller's *size gives the room.
static bool read_ext_contents(zpk_ctx_t *ctx, uint32_t ext_size, uint32_t room, void *data)
{
  if (ext_size > room) {
    ctx->error = BIN_DATA_LENGTH_TOO_LONG_ERROR;
    return false;
  }
  return read_contents(ctx, data, ext_size);
}

bool zpk_read_ext8(zpk_ctx_t *ctx, int8_t *type, uint8_t *size, void *data)
{
  uint8_t room = *size;
  return zpk_read_ext8_marker(ctx, type, size) && read_ext_contents(ctx, *size, room, data);
}

bool zpk_read_ext16(zpk_ctx_t *ctx, int8_t *type, uint16_t *size, void *data)
{
  uint16_t room = *size;
  return zpk_read_ext16_marker(ctx, type, size) && read_ext_contents(ctx, *size, room, data);
}

bool zpk_read_ext32(zpk_ctx_t *ctx, int8_t *type, uint32_t *size, void *data)
{
  uint32_t room = *size;
  return zpk_read_ext32_marker(ctx, type, size) && read_ext_contents(ctx, *size, room, data);
}

bool zpk_read_ext(zpk_ctx_t *ctx, int8_t *type, uint32_t *size, void *data)
{
  uint32_t room = *size;
  return zpk_read_ext_marker(ctx, type, size) && read_ext_contents(ctx, *size, room, data);
}
