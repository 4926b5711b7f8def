// Packed buffers: a byte buffer with a MessagePack context bound to it. Every
// typed write appends one value at the cursor, every typed read decodes one.
//
// The values come from savegames and network peers: every length and count
// read here is checked against the bytes that remain before anything is
// allocated or copied.

#include "m_pbuf.h"

#include <cstdio>
#include <cstring>

#include "g_state.h"
#include "p_user.h"
#include "z_zone.h"

// Connects the MessagePack coder to a growable byte buffer through two callbacks, which recover
// the buffer from the context's opaque pointer. Typed calls go to the coder, which moves bytes
// through the callbacks; strings and binary values are read in two steps, header by the coder and
// payload straight from the buffer. Reads and writes share one cursor, so what was just written
// must be sought back to before it is read. A read that fails midway does not put the cursor back.
// The typed arrays are generated from two templates over the single-value functions.
static bool buf_read(zpk_ctx_t *ctx, void *data, size_t limit)
{
  buf_t *buf = &((pbuf_t *)ctx->buf)->buf;
  size_t before = buf->cursor;
  return M_BufferRead(buf, data, limit) && buf->cursor - before == limit;
}

// Reports how far the cursor moved rather than the requested count, so the coder can tell a short
// write from a full one.
static size_t buf_write(zpk_ctx_t *ctx, const void *data, size_t count)
{
  buf_t *buf = &((pbuf_t *)ctx->buf)->buf;
  size_t before = buf->cursor;
  M_BufferWrite(buf, data, count);
  return buf->cursor - before;
}

//
// Set-up and plain access
//

void M_PBufInit(pbuf_t *pbuf)
{
  M_BufferInit(&pbuf->buf);
  // The opaque pointer must be the pbuf_t itself, because both callbacks cast it back to that type
  // before taking its buffer.
  zpk_init(&pbuf->zpk, pbuf, buf_read, buf_write);
}

void M_PBufInitWithCapacity(pbuf_t *pbuf, size_t capacity)
{
  M_BufferInitWithCapacity(&pbuf->buf, capacity);
  zpk_init(&pbuf->zpk, pbuf, buf_read, buf_write);
}

pbuf_t *M_PBufNew(void)
{
  pbuf_t *pbuf = (pbuf_t *)Z_Malloc(sizeof(pbuf_t), PU_STATIC, NULL);
  M_PBufInit(pbuf);
  return pbuf;
}

pbuf_t *M_PBufNewWithCapacity(size_t capacity)
{
  pbuf_t *pbuf = (pbuf_t *)Z_Malloc(sizeof(pbuf_t), PU_STATIC, NULL);
  M_PBufInitWithCapacity(pbuf, capacity);
  return pbuf;
}

size_t M_PBufGetCapacity(const pbuf_t *pbuf) { return M_BufferGetCapacity(&pbuf->buf); }
size_t M_PBufGetSize(const pbuf_t *pbuf) { return M_BufferGetSize(&pbuf->buf); }
size_t M_PBufGetCursor(const pbuf_t *pbuf) { return M_BufferGetCursor(&pbuf->buf); }
byte *M_PBufGetData(const pbuf_t *pbuf) { return M_BufferGetData(&pbuf->buf); }
byte *M_PBufGetDataAtCursor(const pbuf_t *pbuf) { return M_BufferGetDataAtCursor(&pbuf->buf); }
buf_t *M_PBufGetBuffer(pbuf_t *pbuf) { return &pbuf->buf; }

void M_PBufEnsureCapacity(pbuf_t *pbuf, size_t capacity) { M_BufferEnsureCapacity(&pbuf->buf, capacity); }

void M_PBufEnsureTotalCapacity(pbuf_t *pbuf, size_t capacity)
{
  M_BufferEnsureTotalCapacity(&pbuf->buf, capacity);
}

// Copies the byte buffer alone. The target keeps its own context, which must already be
// initialised and still points at the target; an error recorded in the source is not carried over.
void M_PBufCopy(pbuf_t *dst, const pbuf_t *src) { M_BufferCopy(&dst->buf, &src->buf); }

void M_PBufSetData(pbuf_t *pbuf, const void *data, size_t size)
{
  M_BufferSetData(&pbuf->buf, data, size);
}

bool M_PBufSetFile(pbuf_t *pbuf, const char *filename) { return M_BufferSetFile(&pbuf->buf, filename); }
bool M_PBufSeek(pbuf_t *pbuf, size_t pos) { return M_BufferSeek(&pbuf->buf, pos); }
bool M_PBufSeekBackward(pbuf_t *pbuf, size_t count) { return M_BufferSeekBackward(&pbuf->buf, count); }
bool M_PBufSeekForward(pbuf_t *pbuf, size_t count) { return M_BufferSeekForward(&pbuf->buf, count); }
void M_PBufCompact(pbuf_t *pbuf) { M_BufferCompact(&pbuf->buf); }
void M_PBufClear(pbuf_t *pbuf) { M_BufferClear(&pbuf->buf); }
void M_PBufFree(pbuf_t *pbuf) { M_BufferFree(&pbuf->buf); }
// Also true for an empty buffer, and after writing at the end, since the cursor then stands at the
// size.
bool M_PBufAtEOF(const pbuf_t *pbuf) { return pbuf->buf.cursor == pbuf->buf.size; }
const char *M_PBufGetError(const pbuf_t *pbuf) { return zpk_strerror(&pbuf->zpk); }

void M_PBufPrint(const pbuf_t *pbuf)
{
  const buf_t *buf = &pbuf->buf;
  printf("PBuf capacity, size, cursor, address: [%zu, %zu, %zu, %p]: [\n", buf->capacity, buf->size,
         buf->cursor, (const void *)pbuf);
  // The dump starts at the cursor, not at the beginning, and stops after 24 bytes: with size 100
  // and cursor 90 it shows 10 bytes.
  size_t left = buf->size - buf->cursor;
  for (size_t i = 0; i < left && i < 24; i++)
    printf("%02X ", buf->data[buf->cursor + i]);
  printf("\n]\n");
}

//
// Typed values
//

bool M_PBufWriteChar(pbuf_t *pbuf, int8_t c) { return zpk_write_sint(&pbuf->zpk, c); }
// The value is widened before it is encoded, so the C type leaves no trace in the stream: a 5
// written here and a 5 written as an unsigned long look the same.
bool M_PBufWriteUChar(pbuf_t *pbuf, uint8_t c) { return zpk_write_uint(&pbuf->zpk, c); }
bool M_PBufWriteShort(pbuf_t *pbuf, int16_t s) { return zpk_write_sint(&pbuf->zpk, s); }
bool M_PBufWriteUShort(pbuf_t *pbuf, uint16_t s) { return zpk_write_uint(&pbuf->zpk, s); }
bool M_PBufWriteInt(pbuf_t *pbuf, int32_t i) { return zpk_write_sint(&pbuf->zpk, i); }
bool M_PBufWriteUInt(pbuf_t *pbuf, uint32_t i) { return zpk_write_uint(&pbuf->zpk, i); }
bool M_PBufWriteLong(pbuf_t *pbuf, int64_t l) { return zpk_write_sint(&pbuf->zpk, l); }
bool M_PBufWriteULong(pbuf_t *pbuf, uint64_t l) { return zpk_write_uint(&pbuf->zpk, l); }
bool M_PBufWriteFloat(pbuf_t *pbuf, float f) { return zpk_write_float(&pbuf->zpk, f); }
bool M_PBufWriteDouble(pbuf_t *pbuf, double d) { return zpk_write_double(&pbuf->zpk, d); }

bool M_PBufWriteBool(pbuf_t *pbuf, vboolean b)
{
  return b ? zpk_write_true(&pbuf->zpk) : zpk_write_false(&pbuf->zpk);
}

bool M_PBufWriteNil(pbuf_t *pbuf) { return zpk_write_nil(&pbuf->zpk); }
// Writes the header alone. The caller must follow it with exactly array_size values, or for a map
// with map_size pairs of key and value, or later reads lose their place.
bool M_PBufWriteArray(pbuf_t *pbuf, uint32_t array_size) { return zpk_write_array(&pbuf->zpk, array_size); }
bool M_PBufWriteMap(pbuf_t *pbuf, uint32_t map_size) { return zpk_write_map(&pbuf->zpk, map_size); }

// The format's lengths are 32 bits; longer data is refused rather than cut.
bool M_PBufWriteBytes(pbuf_t *pbuf, const void *data, size_t size)
{
  if (size > UINT32_MAX) {
    // Set by hand because the coder is never called on this path. Without the test a size of
    // 4294967296 would be cast to a length of 0.
    pbuf->zpk.error = BIN_DATA_LENGTH_TOO_LONG_ERROR;
    return false;
  }
  return zpk_write_bin(&pbuf->zpk, data, (uint32_t)size);
}

bool M_PBufWriteString(pbuf_t *pbuf, const char *data, size_t length)
{
  if (length > UINT32_MAX) {
    pbuf->zpk.error = STR_DATA_LENGTH_TOO_LONG_ERROR;
    return false;
  }
  return zpk_write_str(&pbuf->zpk, data, (uint32_t)length);
}

bool M_PBufWriteStringArray(pbuf_t *pbuf, const std::vector<std::string> &strings)
{
  if (strings.size() > UINT32_MAX) {
    pbuf->zpk.error = ARRAY_LENGTH_TOO_LONG_ERROR;
    return false;
  }
  if (!M_PBufWriteArray(pbuf, (uint32_t)strings.size()))
    return false;
  // The length is taken up to the first NUL, so a string holding "ab", a NUL and "cd" is written
  // as 2 bytes. A failure here leaves the header and the earlier strings in the buffer.
  for (const std::string &s : strings)
    if (!M_PBufWriteString(pbuf, s.c_str(), strlen(s.c_str())))
      return false;
  return true;
}

bool M_PBufReadChar(pbuf_t *pbuf, int8_t *c) { return zpk_read_char(&pbuf->zpk, c); }
bool M_PBufReadUChar(pbuf_t *pbuf, uint8_t *c) { return zpk_read_uchar(&pbuf->zpk, c); }
bool M_PBufReadShort(pbuf_t *pbuf, int16_t *s) { return zpk_read_short(&pbuf->zpk, s); }
bool M_PBufReadUShort(pbuf_t *pbuf, uint16_t *s) { return zpk_read_ushort(&pbuf->zpk, s); }
bool M_PBufReadInt(pbuf_t *pbuf, int32_t *i) { return zpk_read_int(&pbuf->zpk, i); }
bool M_PBufReadUInt(pbuf_t *pbuf, uint32_t *i) { return zpk_read_uint(&pbuf->zpk, i); }
bool M_PBufReadLong(pbuf_t *pbuf, int64_t *l) { return zpk_read_long(&pbuf->zpk, l); }
bool M_PBufReadULong(pbuf_t *pbuf, uint64_t *l) { return zpk_read_ulong(&pbuf->zpk, l); }
bool M_PBufReadFloat(pbuf_t *pbuf, float *f) { return zpk_read_float(&pbuf->zpk, f); }
bool M_PBufReadDouble(pbuf_t *pbuf, double *d) { return zpk_read_double(&pbuf->zpk, d); }

bool M_PBufReadBool(pbuf_t *pbuf, vboolean *b)
{
  // Decoded into a local first, so the caller's value changes only on success.
  uint8_t v;
  if (!zpk_read_bool_as_u8(&pbuf->zpk, &v))
    return false;
  *b = v;
  return true;
}

bool M_PBufReadNil(pbuf_t *pbuf) { return zpk_read_nil(&pbuf->zpk); }
// Consumes the header alone and returns the count as the data claims it; the caller bounds it
// before using it as a size, then reads that many values, or pairs for a map.
bool M_PBufReadArray(pbuf_t *pbuf, uint32_t *array_size) { return zpk_read_array(&pbuf->zpk, array_size); }
bool M_PBufReadMap(pbuf_t *pbuf, uint32_t *map_size) { return zpk_read_map(&pbuf->zpk, map_size); }

// Relies on the cursor never passing the size: the subtraction is unsigned and would wrap to a
// huge number.
static size_t M_PBufBytesLeft(const pbuf_t *pbuf)
{
  return pbuf->buf.size - pbuf->buf.cursor;
}

bool M_PBufReadBytes(pbuf_t *pbuf, buf_t *buf)
{
  uint32_t size;
  // Takes the length only; the payload stays at the cursor, so the checks below run before a byte
  // is copied.
  if (!zpk_read_bin_size(&pbuf->zpk, &size))
    return false;
  // The bound itself is refused: 16777215 bytes pass, 16777216 do not.
  if (size >= PBUF_MAX_BYTES) {
    P_Echo(consoleplayer, "M_PBufReadBytes: Tried to read more than 16MB.");
    return false;
  }
  if (M_PBufBytesLeft(pbuf) < size)
    return false;
  // Copies straight out of this buffer's storage, so the target must be a different buffer:
  // writing into the same one could move the bytes being copied.
  M_BufferWrite(buf, M_PBufGetDataAtCursor(pbuf), size);
  // The copy did not move this cursor. Without the seek the next read would decode payload bytes
  // as a value.
  M_PBufSeekForward(pbuf, size);
  return true;
}

bool M_PBufReadString(pbuf_t *pbuf, buf_t *buf, size_t limit)
{
  uint32_t length;
  if (!zpk_read_str_size(&pbuf->zpk, &length)) {
    P_Printf(consoleplayer, "M_PBufReadString: Error reading from packed buffer: %s\n",
             M_PBufGetError(pbuf));
    return false;
  }
  // The limit counts the text without its NUL: a limit of 8 admits 8 characters and appends 9
  // bytes.
  if (limit && length > limit) {
    P_Echo(consoleplayer, "M_PBufReadString: String too long.");
    return false;
  }
  if (M_PBufBytesLeft(pbuf) < length)
    return false;
  M_BufferWrite(buf, M_PBufGetDataAtCursor(pbuf), length);
  // The format stores a length and no terminator, so one is added for use as a C string. The
  // target's cursor ends after it.
  M_BufferWriteUChar(buf, 0);
  M_PBufSeekForward(pbuf, length);
  return true;
}

bool M_PBufReadStringArray(pbuf_t *pbuf, std::vector<std::string> *strings,
                           size_t string_count_limit, size_t string_size_limit)
{
  uint32_t count;
  if (!zpk_read_array(&pbuf->zpk, &count))
    return false;
  if (string_count_limit && count > string_count_limit) {
    P_Echo(consoleplayer, "M_PBufReadStringArray: Too many strings.");
    return false;
  }
  // Cleared only once the count is accepted, so a refused count leaves the old list intact. A
  // failure further on leaves the strings read so far.
  strings->clear();
  // No room is reserved for the claimed count; the list grows one string at a time, so a false
  // count fails at the first missing header.
  for (uint32_t i = 0; i < count; i++) {
    uint32_t length;
    if (!zpk_read_str_size(&pbuf->zpk, &length)) {
      P_Printf(consoleplayer, "M_PBufReadStringArray: Error reading from packed buffer: %s\n",
               M_PBufGetError(pbuf));
      return false;
    }
    if (string_size_limit && length > string_size_limit) {
      P_Echo(consoleplayer, "M_PBufReadStringArray: String too long.");
      return false;
    }
    // Checked before the text is allocated: a peer's length alone must not
    // decide how much memory is taken.
    if (M_PBufBytesLeft(pbuf) < length) {
      P_Echo(consoleplayer, "M_PBufReadStringArray: Error reading string");
      return false;
    }
    // Made at full length first because the read fills the string's own storage. A length of 0
    // still adds an empty entry, keeping the list's positions in step with the stream.
    std::string s(length, '\0');
    M_BufferReadString(&pbuf->buf, s.data(), length);
    strings->push_back(std::move(s));
  }
  return true;
}

//
// Typed arrays
//

// Writes a header with the count, then each element taken from the bytes
// of `elements` (a trailing partial element is ignored).
template <typename T, bool (*write)(pbuf_t *, T)>
static bool M_PBufWriteTypedArray(pbuf_t *pbuf, const buf_t *elements)
{
  // Covers the buffer from its start, whatever its cursor: 10 bytes of int32_t give 2 elements.
  size_t count = elements->size / sizeof(T);
  if (count > UINT32_MAX) {
    pbuf->zpk.error = ARRAY_LENGTH_TOO_LONG_ERROR;
    return false;
  }
  if (!M_PBufWriteArray(pbuf, (uint32_t)count))
    return false;
  for (size_t i = 0; i < count; i++) {
    T v;
    // Copied bytewise because the storage is plain bytes, with no promise of alignment for T.
    memcpy(&v, elements->data + i * sizeof(T), sizeof(T));
    if (!write(pbuf, v))
      return false;
  }
  return true;
}

template <typename T, bool (*read)(pbuf_t *, T *)>
static bool M_PBufReadTypedArray(pbuf_t *pbuf, buf_t *elements, size_t limit)
{
  uint32_t count;
  if (!M_PBufReadArray(pbuf, &count) || count > limit)
    return false;
  // Comes after the limit check, so a refused count leaves the target's old elements in place.
  M_BufferClear(elements);
  // Each element takes at least one byte, so what remains bounds the room
  // worth reserving whatever count a peer claims.
  size_t reserve = count < M_PBufBytesLeft(pbuf) ? count : M_PBufBytesLeft(pbuf);
  // With 10 bytes left and a claimed million of int32_t, this asks for 40 bytes instead of
  // 4000000.
  M_BufferEnsureCapacity(elements, reserve * sizeof(T));
  for (uint32_t i = 0; i < count; i++) {
    T v;
    if (!read(pbuf, &v))
      return false;
    // Stores the full sizeof(T) whatever the encoded width, so the target can be handed directly
    // to the matching writer. A failed read leaves the elements before it.
    M_BufferWrite(elements, &v, sizeof(v));
  }
  return true;
}

// Defines one public writer and reader pair, pasting the name into both the array functions and
// the single-value functions they call. The type must match the parameter of those functions
// exactly, or the template argument does not compile.
#define PBUF_TYPED_ARRAY(name, type)                                         \
  bool M_PBufWrite##name##Array(pbuf_t *pbuf, const buf_t *elements)         \
  {                                                                          \
    return M_PBufWriteTypedArray<type, M_PBufWrite##name>(pbuf, elements);   \
  }                                                                          \
  bool M_PBufRead##name##Array(pbuf_t *pbuf, buf_t *elements, size_t limit)  \
  {                                                                          \
    return M_PBufReadTypedArray<type, M_PBufRead##name>(pbuf, elements, limit); \
  }

// The element types fix the layout of the callers' byte buffers. For Bool that is a whole vboolean
// per element in memory, though each takes one byte in the stream.
PBUF_TYPED_ARRAY(Char, int8_t)
PBUF_TYPED_ARRAY(UChar, uint8_t)
PBUF_TYPED_ARRAY(Short, int16_t)
PBUF_TYPED_ARRAY(UShort, uint16_t)
PBUF_TYPED_ARRAY(Int, int32_t)
PBUF_TYPED_ARRAY(UInt, uint32_t)
PBUF_TYPED_ARRAY(Long, int64_t)
PBUF_TYPED_ARRAY(ULong, uint64_t)
PBUF_TYPED_ARRAY(Float, float)
PBUF_TYPED_ARRAY(Double, double)
PBUF_TYPED_ARRAY(Bool, vboolean)
