// Byte buffers: a growable run of bytes with one cursor for reads and writes.
// Values are kept in host byte order; the packed buffers add the portable form.
#ifndef M_BUF_H
#define M_BUF_H

#include <cstddef>
#include <cstdint>

#include "vtypes.h"

// Invariants: size <= capacity; the bytes from size to capacity are zero;
// after a write, size = max(size, cursor); seeks keep cursor <= size.
typedef struct buf_s {
  size_t capacity;
  size_t size;
  size_t cursor;
  byte *data;  // a PU_STATIC zone block, null while the capacity is 0
} buf_t;

// Set-up and access
buf_t *M_BufferNew(void);
buf_t *M_BufferNewWithCapacity(size_t capacity);
void M_BufferInit(buf_t *buf);
void M_BufferInitWithCapacity(buf_t *buf, size_t capacity);
size_t M_BufferGetCapacity(const buf_t *buf);
size_t M_BufferGetSize(const buf_t *buf);
size_t M_BufferGetCursor(const buf_t *buf);
byte *M_BufferGetData(const buf_t *buf);
byte *M_BufferGetDataAtCursor(const buf_t *buf);
// Room for n bytes after the cursor; growth is exact, to cursor + n.
void M_BufferEnsureCapacity(buf_t *buf, size_t n);
void M_BufferEnsureTotalCapacity(buf_t *buf, size_t n);
void M_BufferZero(buf_t *buf);
void M_BufferClear(buf_t *buf);
void M_BufferFree(buf_t *buf);
void M_BufferCompact(buf_t *buf);
void M_BufferTruncate(buf_t *buf, size_t new_size);

// Cursor
bool M_BufferSeek(buf_t *buf, size_t pos);
bool M_BufferSeekBackward(buf_t *buf, size_t count);
bool M_BufferSeekForward(buf_t *buf, size_t count);
byte M_BufferPeek(const buf_t *buf);

// Whole contents
void M_BufferSetData(buf_t *buf, const void *data, size_t size);
void M_BufferSetString(buf_t *buf, const char *data, size_t length);
bool M_BufferSetFile(buf_t *buf, const char *filename);
void M_BufferCopy(buf_t *dst, const buf_t *src);
void M_BufferCursorCopy(buf_t *dst, const buf_t *src);
bool M_BufferMove(buf_t *buf, size_t dpos, size_t spos, size_t count);

// Writing: each advances the cursor past what it wrote.
void M_BufferWrite(buf_t *buf, const void *data, size_t size);
void M_BufferWriteBool(buf_t *buf, vboolean b);
void M_BufferWriteBools(buf_t *buf, const vboolean *bools, size_t count);
void M_BufferWriteChar(buf_t *buf, int8_t c);
void M_BufferWriteChars(buf_t *buf, const int8_t *chars, size_t count);
void M_BufferWriteUChar(buf_t *buf, uint8_t c);
void M_BufferWriteUChars(buf_t *buf, const uint8_t *uchars, size_t count);
void M_BufferWriteShort(buf_t *buf, int16_t s);
void M_BufferWriteShorts(buf_t *buf, const int16_t *shorts, size_t count);
void M_BufferWriteUShort(buf_t *buf, uint16_t s);
void M_BufferWriteUShorts(buf_t *buf, const uint16_t *ushorts, size_t count);
void M_BufferWriteInt(buf_t *buf, int32_t i);
void M_BufferWriteInts(buf_t *buf, const int32_t *ints, size_t count);
void M_BufferWriteUInt(buf_t *buf, uint32_t i);
void M_BufferWriteUInts(buf_t *buf, const uint32_t *uints, size_t count);
void M_BufferWriteLong(buf_t *buf, int64_t l);
void M_BufferWriteLongs(buf_t *buf, const int64_t *longs, size_t count);
void M_BufferWriteULong(buf_t *buf, uint64_t l);
void M_BufferWriteULongs(buf_t *buf, const uint64_t *ulongs, size_t count);
void M_BufferWriteFloat(buf_t *buf, float f);
void M_BufferWriteFloats(buf_t *buf, const float *floats, size_t count);
void M_BufferWriteDouble(buf_t *buf, double d);
void M_BufferWriteDoubles(buf_t *buf, const double *doubles, size_t count);
// Exactly length + 1 bytes: the text NUL-padded to length, then a NUL.
void M_BufferWriteString(buf_t *buf, const char *string, size_t length);
void M_BufferWriteZeros(buf_t *buf, size_t count);

// Reading: all or nothing; a short buffer copies nothing and keeps the cursor.
bool M_BufferRead(buf_t *buf, void *data, size_t size);
bool M_BufferReadBool(buf_t *buf, vboolean *b);
bool M_BufferReadBools(buf_t *buf, vboolean *bools, size_t count);
bool M_BufferReadChar(buf_t *buf, int8_t *c);
bool M_BufferReadChars(buf_t *buf, int8_t *c, size_t count);
bool M_BufferReadUChar(buf_t *buf, uint8_t *c);
bool M_BufferReadUChars(buf_t *buf, uint8_t *c, size_t count);
bool M_BufferReadShort(buf_t *buf, int16_t *s);
bool M_BufferReadShorts(buf_t *buf, int16_t *s, size_t count);
bool M_BufferReadUShort(buf_t *buf, uint16_t *s);
bool M_BufferReadUShorts(buf_t *buf, uint16_t *s, size_t count);
bool M_BufferReadInt(buf_t *buf, int32_t *i);
bool M_BufferReadInts(buf_t *buf, int32_t *i, size_t count);
bool M_BufferReadUInt(buf_t *buf, uint32_t *i);
bool M_BufferReadUInts(buf_t *buf, uint32_t *i, size_t count);
bool M_BufferReadLong(buf_t *buf, int64_t *l);
bool M_BufferReadLongs(buf_t *buf, int64_t *l, size_t count);
bool M_BufferReadULong(buf_t *buf, uint64_t *l);
bool M_BufferReadULongs(buf_t *buf, uint64_t *l, size_t count);
bool M_BufferReadFloat(buf_t *buf, float *f);
bool M_BufferReadFloats(buf_t *buf, float *f, size_t count);
bool M_BufferReadDouble(buf_t *buf, double *d);
bool M_BufferReadDoubles(buf_t *buf, double *d, size_t count);
// Exactly length bytes into s; no NUL is added.
bool M_BufferReadString(buf_t *buf, char *s, size_t length);
// The NUL-terminated text at the cursor as a new zone text; the cursor stays.
bool M_BufferReadStringDup(buf_t *buf, char **s);
bool M_BufferCopyString(buf_t *dst, const buf_t *src);
bool M_BufferEqualsString(const buf_t *buf, const char *s);
bool M_BufferEqualsData(const buf_t *buf, const void *d, size_t size);

// Diagnostics, on standard output
void M_BufferPrint(const buf_t *buf);
void M_BufferPrintAll(const buf_t *buf);

#endif
