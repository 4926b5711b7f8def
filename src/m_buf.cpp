// Byte buffers: a growable run of bytes with one cursor for reads and writes.
// Growth is exact and the bytes past the size are always zero.

#include "m_buf.h"

#include <cstdio>
#include <cstring>

#include "lprintf.h"
#include "m_file.h"
#include "z_zone.h"

// Reallocates to exactly n bytes and zero-fills what was not data before;
// the zone's rounding means the old block's tail is not known to be zero.
static void M_BufferResize(buf_t *buf, size_t n)
{
  // Both callers ask for more than the capacity, so the block only grows here. It may move, which
  // invalidates pointers taken from M_BufferGetData.
  byte *data = (byte *)Z_Realloc(buf->data, n, PU_STATIC, NULL);
  if (n > buf->capacity)
    memset(data + buf->capacity, 0, n - buf->capacity);
  buf->data = data;
  buf->capacity = n;
}

// The zeroed struct equals the state M_BufferInit sets up. M_BufferFree later releases the data
// but not this struct.
buf_t *M_BufferNew(void)
{
  return (buf_t *)Z_Calloc(1, sizeof(buf_t), PU_STATIC, NULL);
}

buf_t *M_BufferNewWithCapacity(size_t capacity)
{
  buf_t *buf = M_BufferNew();
  M_BufferEnsureTotalCapacity(buf, capacity);
  return buf;
}

// Forgets the data pointer without freeing it, so use it on a fresh struct or after the data has
// been freed.
void M_BufferInit(buf_t *buf)
{
  buf->capacity = 0;
  buf->size = 0;
  buf->cursor = 0;
  buf->data = NULL;
}

void M_BufferInitWithCapacity(buf_t *buf, size_t capacity)
{
  M_BufferInit(buf);
  M_BufferEnsureTotalCapacity(buf, capacity);
}

size_t M_BufferGetCapacity(const buf_t *buf) { return buf->capacity; }
size_t M_BufferGetSize(const buf_t *buf) { return buf->size; }
size_t M_BufferGetCursor(const buf_t *buf) { return buf->cursor; }
byte *M_BufferGetData(const buf_t *buf) { return buf->data; }
byte *M_BufferGetDataAtCursor(const buf_t *buf) { return buf->data + buf->cursor; }

// Counts from the cursor, unlike M_BufferEnsureTotalCapacity: with the cursor at 10 and n = 6 a
// capacity of 16 is enough, and one of 12 grows to exactly 16.
void M_BufferEnsureCapacity(buf_t *buf, size_t n)
{
  // Compared by subtraction, because cursor + n could wrap round and pass as a small size.
  if (n > SIZE_MAX - buf->cursor) {
    I_Error("M_BufferEnsureCapacity: %zu bytes after %zu is too large", n, buf->cursor);
    return;
  }
  if (buf->cursor + n > buf->capacity)
    M_BufferResize(buf, buf->cursor + n);
}

void M_BufferEnsureTotalCapacity(buf_t *buf, size_t n)
{
  if (buf->capacity < n)
    M_BufferResize(buf, n);
}

// Clears the bytes only; size and cursor stay, so the contents become that many zeros.
void M_BufferZero(buf_t *buf)
{
  if (buf->capacity)
    memset(buf->data, 0, buf->capacity);
}

// Keeps the allocation for reuse. The whole capacity is wiped because later code relies on zeros
// past the size.
void M_BufferClear(buf_t *buf)
{
  buf->size = 0;
  buf->cursor = 0;
  M_BufferZero(buf);
}

void M_BufferFree(buf_t *buf)
{
  Z_Free(buf->data);
  M_BufferInit(buf);
}

void M_BufferCompact(buf_t *buf)
{
  // Moves the data to a block of exactly its size. Afterwards no spare zero byte follows the data,
  // and old data pointers are invalid.
  if (buf->capacity <= buf->size)
    return;
  byte *data = NULL;
  if (buf->size) {
    data = (byte *)Z_Malloc(buf->size, PU_STATIC, NULL);
    memcpy(data, buf->data, buf->size);
  }
  Z_Free(buf->data);
  buf->data = data;
  buf->capacity = buf->size;
  if (buf->cursor > buf->size)
    buf->cursor = buf->size;
}

void M_BufferTruncate(buf_t *buf, size_t new_size)
{
  // Only shrinking is accepted; even the current size is a fatal error.
  if (new_size >= buf->size) {
    I_Error("M_BufferTruncate: %zu >= %zu.", new_size, buf->size);
    return;
  }
  // The cut bytes now lie past the size and must be zero again.
  memset(buf->data + new_size, 0, buf->size - new_size);
  buf->size = new_size;
  // A cursor at or past the new end goes to the last kept byte, not behind it: truncating to 4
  // moves a cursor of 7 to 3.
  if (buf->cursor >= new_size)
    buf->cursor = new_size ? new_size - 1 : 0;
}

//
// Cursor
//

bool M_BufferSeek(buf_t *buf, size_t pos)
{
  // A position equal to the size is allowed: it is where appending starts.
  if (pos > buf->size)
    return false;
  buf->cursor = pos;
  return true;
}

bool M_BufferSeekBackward(buf_t *buf, size_t count)
{
  if (count > buf->cursor)
    return false;
  buf->cursor -= count;
  return true;
}

bool M_BufferSeekForward(buf_t *buf, size_t count)
{
  if (count > buf->size - buf->cursor)
    return false;
  buf->cursor += count;
  return true;
}

// Neither moves the cursor nor checks it; the caller must know that it lies inside the allocation.
byte M_BufferPeek(const buf_t *buf) { return buf->data[buf->cursor]; }

//
// Whole contents
//

void M_BufferSetData(buf_t *buf, const void *data, size_t size)
{
  // The old contents are wiped first, so `data` must not point into this buffer. The cursor ends
  // behind the new data; seek to 0 before reading it back.
  M_BufferClear(buf);
  M_BufferEnsureCapacity(buf, size);
  M_BufferWrite(buf, data, size);
}

void M_BufferSetString(buf_t *buf, const char *data, size_t length)
{
  M_BufferClear(buf);
  M_BufferWriteString(buf, data, length);
}

bool M_BufferSetFile(buf_t *buf, const char *filename)
{
  // The old contents are gone even when the file then cannot be read.
  M_BufferClear(buf);
  return M_ReadFileBuf(buf, filename);
}

void M_BufferCopy(buf_t *dst, const buf_t *src)
{
  M_BufferSetData(dst, src->data, src->size);
}

// The zero byte past the size is not copied: it is not data.
void M_BufferCursorCopy(buf_t *dst, const buf_t *src)
{
  M_BufferWrite(dst, src->data + src->cursor, src->size - src->cursor);
}

// Copies a range within the buffer, leaving the cursor alone; the ranges may overlap. With a size
// of 8, copying 4 bytes from 0 to 6 makes the size 10. If dpos lies past the old size, the gap
// reads as zeros.
bool M_BufferMove(buf_t *buf, size_t dpos, size_t spos, size_t count)
{
  if (spos > buf->size || count > buf->size - spos)
    return false;
  if (dpos > SIZE_MAX - count)
    return false;
  // Must come before the addresses are formed, as growing may move the block.
  M_BufferEnsureTotalCapacity(buf, dpos + count);
  if (count)
    memmove(buf->data + dpos, buf->data + spos, count);
  // Bytes moved past the end become data, or the zero tail would be broken.
  if (dpos + count > buf->size)
    buf->size = dpos + count;
  return true;
}

//
// Writing
//

void M_BufferWrite(buf_t *buf, const void *data, size_t size)
{
  // Also keeps a null `data` with size 0 away from memcpy.
  if (!size)
    return;
  // Growth is exact, so a run of small writes reallocates again and again unless room was
  // reserved. `data` must not point into this buffer, whose block may move here.
  M_BufferEnsureCapacity(buf, size);
  memcpy(buf->data + buf->cursor, data, size);
  buf->cursor += size;
  // Overwriting in the middle keeps the size: with size 10 and cursor 4, writing 3 bytes leaves it
  // at 10, while writing 8 raises it to 12.
  if (buf->cursor > buf->size)
    buf->size = buf->cursor;
}

// Generates a writer for one value and one for an array. Values are stored as they lie in memory,
// in the machine's byte order and without alignment; the count is checked so that the
// multiplication cannot wrap.
#define BUFFER_WRITERS(name, type)                                       \
  void M_BufferWrite##name(buf_t *buf, type v)                           \
  {                                                                      \
    M_BufferWrite(buf, &v, sizeof(v));                                   \
  }                                                                      \
  void M_BufferWrite##name##s(buf_t *buf, const type *v, size_t count)   \
  {                                                                      \
    if (count > SIZE_MAX / sizeof(type)) {                               \
      I_Error("M_BufferWrite" #name "s: %zu elements is too many", count); \
      return;                                                            \
    }                                                                    \
    M_BufferWrite(buf, v, count * sizeof(type));                         \
  }

BUFFER_WRITERS(Bool, vboolean)
BUFFER_WRITERS(Char, int8_t)
BUFFER_WRITERS(UChar, uint8_t)
BUFFER_WRITERS(Short, int16_t)
BUFFER_WRITERS(UShort, uint16_t)
BUFFER_WRITERS(Int, int32_t)
BUFFER_WRITERS(UInt, uint32_t)
BUFFER_WRITERS(Long, int64_t)
BUFFER_WRITERS(ULong, uint64_t)
BUFFER_WRITERS(Float, float)
BUFFER_WRITERS(Double, double)

void M_BufferWriteString(buf_t *buf, const char *string, size_t length)
{
  // Always stores length + 1 bytes, whatever the text's own length: "abc" with a length of 5
  // becomes 3 characters and 3 zeros.
  size_t len = strnlen(string, length);
  // Reserves the text and its padding together, so the two writes below need no further growth.
  M_BufferEnsureCapacity(buf, length + 1);
  M_BufferWrite(buf, string, len);
  M_BufferWriteZeros(buf, length - len + 1);
}

void M_BufferWriteZeros(buf_t *buf, size_t count)
{
  if (!count)
    return;
  M_BufferEnsureCapacity(buf, count);
  // Needed although the tail is zero already, because the cursor may stand on existing data.
  memset(buf->data + buf->cursor, 0, count);
  buf->cursor += count;
  if (buf->cursor > buf->size)
    buf->size = buf->cursor;
}

//
// Reading
//

bool M_BufferRead(buf_t *buf, void *data, size_t size)
{
  // All or nothing: a read that asks for more than remains leaves the cursor and the target
  // untouched.
  if (size > buf->size - buf->cursor)
    return false;
  if (size == 1)
    *(byte *)data = buf->data[buf->cursor];
  else if (size)
    memcpy(data, buf->data + buf->cursor, size);
  buf->cursor += size;
  return true;
}

// The counterparts of the writers, reading the same in-memory form; a count whose byte size would
// wrap fails like any read past the end.
#define BUFFER_READERS(name, type)                                       \
  bool M_BufferRead##name(buf_t *buf, type *v)                           \
  {                                                                      \
    return M_BufferRead(buf, v, sizeof(*v));                             \
  }                                                                      \
  bool M_BufferRead##name##s(buf_t *buf, type *v, size_t count)          \
  {                                                                      \
    if (count > SIZE_MAX / sizeof(type))                                 \
      return false;                                                      \
    return M_BufferRead(buf, v, count * sizeof(type));                   \
  }

BUFFER_READERS(Bool, vboolean)
BUFFER_READERS(Char, int8_t)
BUFFER_READERS(UChar, uint8_t)
BUFFER_READERS(Short, int16_t)
BUFFER_READERS(UShort, uint16_t)
BUFFER_READERS(Int, int32_t)
BUFFER_READERS(UInt, uint32_t)
BUFFER_READERS(Long, int64_t)
BUFFER_READERS(ULong, uint64_t)
BUFFER_READERS(Float, float)
BUFFER_READERS(Double, double)

bool M_BufferReadString(buf_t *buf, char *s, size_t length)
{
  // Takes exactly `length` bytes and neither looks for a NUL nor adds one. Text stored by
  // M_BufferWriteString needs its length + 1 to bring the terminator along.
  return M_BufferRead(buf, s, length);
}

// Length of the text at the cursor when its NUL lies at or before the size;
// the search never passes the last allocated byte.
static bool M_BufferTextAtCursor(const buf_t *buf, size_t *len)
{
  if (!buf->data || buf->cursor >= buf->capacity)
    return false;
  // The zero byte just past the data may serve as terminator if it is allocated: with capacity 8,
  // a size of 5 searches up to index 5, but a size of 8 only up to 7.
  size_t last = buf->size < buf->capacity ? buf->size : buf->capacity - 1;
  const byte *start = buf->data + buf->cursor;
  const byte *nul = (const byte *)memchr(start, 0, last - buf->cursor + 1);
  if (!nul)
    return false;
  *len = (size_t)(nul - start);
  return true;
}

// The caller owns the new zone block. The cursor stays in front of the text, so reading on
// requires seeking past it.
bool M_BufferReadStringDup(buf_t *buf, char **s)
{
  size_t len;
  if (!M_BufferTextAtCursor(buf, &len))
    return false;
  *s = (char *)Z_Malloc(len + 1, PU_STATIC, NULL);
  memcpy(*s, buf->data + buf->cursor, len + 1);
  return true;
}

bool M_BufferCopyString(buf_t *dst, const buf_t *src)
{
  size_t len;
  // Stricter than M_BufferReadStringDup: the NUL must itself be data. Three bytes "abc" with spare
  // capacity behind them can be duplicated there but are refused here.
  if (!M_BufferTextAtCursor(src, &len) || src->cursor + len >= src->size)
    return false;
  M_BufferWriteString(dst, (const char *)src->data + src->cursor, len);
  return true;
}

// A text longer than what remains never matches, even when what remains is a
// prefix of it.
bool M_BufferEqualsString(const buf_t *buf, const char *s)
{
  size_t left = buf->size - buf->cursor;
  if (strlen(s) > left)
    return false;
  // strncmp stops at a NUL, so data after a terminated text is ignored: "abc" matches a remainder
  // of "abc", NUL, "xyz", but not "abcd".
  return left == 0 || strncmp((const char *)buf->data + buf->cursor, s, left) == 0;
}

// Tests only the next `size` bytes; more data may follow them.
bool M_BufferEqualsData(const buf_t *buf, const void *d, size_t size)
{
  if (size > buf->size - buf->cursor)
    return false;
  return size == 0 || memcmp(buf->data + buf->cursor, d, size) == 0;
}

//
// Diagnostics
//

static void M_BufferPrintBytes(const buf_t *buf, size_t count)
{
  printf("Buffer capacity, size and cursor: [%zu, %zu, %zu].\n", buf->capacity, buf->size,
         buf->cursor);
  // Prints from the start of the data, not from the cursor, in rows of 25 bytes.
  for (size_t i = 0; i < count; i++) {
    printf("%02X ", buf->data[i]);
    if ((i + 1) % 25 == 0)
      printf("\n");
  }
  printf("\n");
}

void M_BufferPrint(const buf_t *buf)
{
  M_BufferPrintBytes(buf, buf->size < 64 ? buf->size : 64);
}

void M_BufferPrintAll(const buf_t *buf)
{
  M_BufferPrintBytes(buf, buf->size);
}
