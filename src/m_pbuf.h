// Packed buffers: a byte buffer with a MessagePack context bound to it. Every
// typed write appends one value at the cursor, every typed read decodes one.
// Savegames, game-state snapshots and network messages are written with these.
#ifndef M_PBUF_H
#define M_PBUF_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "m_buf.h"
#include "zpk.h"

// The context's opaque pointer is the packed buffer itself, so a pbuf_t must
// not be copied by value once initialised.
typedef struct pbuf_s {
  buf_t buf;
  zpk_ctx_t zpk;
} pbuf_t;

// Longest binary value M_PBufReadBytes accepts, and so the largest snapshot.
#define PBUF_MAX_BYTES 0x1000000

// Set-up and plain access
void M_PBufInit(pbuf_t *pbuf);
void M_PBufInitWithCapacity(pbuf_t *pbuf, size_t capacity);
pbuf_t *M_PBufNew(void);
pbuf_t *M_PBufNewWithCapacity(size_t capacity);
size_t M_PBufGetCapacity(const pbuf_t *pbuf);
size_t M_PBufGetSize(const pbuf_t *pbuf);
size_t M_PBufGetCursor(const pbuf_t *pbuf);
byte *M_PBufGetData(const pbuf_t *pbuf);
byte *M_PBufGetDataAtCursor(const pbuf_t *pbuf);
buf_t *M_PBufGetBuffer(pbuf_t *pbuf);
void M_PBufEnsureCapacity(pbuf_t *pbuf, size_t capacity);
void M_PBufEnsureTotalCapacity(pbuf_t *pbuf, size_t capacity);
void M_PBufCopy(pbuf_t *dst, const pbuf_t *src);
void M_PBufSetData(pbuf_t *pbuf, const void *data, size_t size);
bool M_PBufSetFile(pbuf_t *pbuf, const char *filename);
bool M_PBufSeek(pbuf_t *pbuf, size_t pos);
bool M_PBufSeekBackward(pbuf_t *pbuf, size_t count);
bool M_PBufSeekForward(pbuf_t *pbuf, size_t count);
void M_PBufCompact(pbuf_t *pbuf);
void M_PBufClear(pbuf_t *pbuf);
void M_PBufFree(pbuf_t *pbuf);
bool M_PBufAtEOF(const pbuf_t *pbuf);
const char *M_PBufGetError(const pbuf_t *pbuf);
void M_PBufPrint(const pbuf_t *pbuf);

// Typed values: integers take their smallest MessagePack form.
bool M_PBufWriteChar(pbuf_t *pbuf, int8_t c);
bool M_PBufWriteUChar(pbuf_t *pbuf, uint8_t c);
bool M_PBufWriteShort(pbuf_t *pbuf, int16_t s);
bool M_PBufWriteUShort(pbuf_t *pbuf, uint16_t s);
bool M_PBufWriteInt(pbuf_t *pbuf, int32_t i);
bool M_PBufWriteUInt(pbuf_t *pbuf, uint32_t i);
bool M_PBufWriteLong(pbuf_t *pbuf, int64_t l);
bool M_PBufWriteULong(pbuf_t *pbuf, uint64_t l);
bool M_PBufWriteFloat(pbuf_t *pbuf, float f);
bool M_PBufWriteDouble(pbuf_t *pbuf, double d);
bool M_PBufWriteBool(pbuf_t *pbuf, vboolean b);
bool M_PBufWriteNil(pbuf_t *pbuf);
bool M_PBufWriteArray(pbuf_t *pbuf, uint32_t array_size);
bool M_PBufWriteMap(pbuf_t *pbuf, uint32_t map_size);
bool M_PBufWriteBytes(pbuf_t *pbuf, const void *data, size_t size);
bool M_PBufWriteString(pbuf_t *pbuf, const char *data, size_t length);
bool M_PBufWriteStringArray(pbuf_t *pbuf, const std::vector<std::string> &strings);

bool M_PBufReadChar(pbuf_t *pbuf, int8_t *c);
bool M_PBufReadUChar(pbuf_t *pbuf, uint8_t *c);
bool M_PBufReadShort(pbuf_t *pbuf, int16_t *s);
bool M_PBufReadUShort(pbuf_t *pbuf, uint16_t *s);
bool M_PBufReadInt(pbuf_t *pbuf, int32_t *i);
bool M_PBufReadUInt(pbuf_t *pbuf, uint32_t *i);
bool M_PBufReadLong(pbuf_t *pbuf, int64_t *l);
bool M_PBufReadULong(pbuf_t *pbuf, uint64_t *l);
bool M_PBufReadFloat(pbuf_t *pbuf, float *f);
bool M_PBufReadDouble(pbuf_t *pbuf, double *d);
bool M_PBufReadBool(pbuf_t *pbuf, vboolean *b);
bool M_PBufReadNil(pbuf_t *pbuf);
bool M_PBufReadArray(pbuf_t *pbuf, uint32_t *array_size);
bool M_PBufReadMap(pbuf_t *pbuf, uint32_t *map_size);
// Appends the bytes at buf's cursor; refuses 16 MB or more.
bool M_PBufReadBytes(pbuf_t *pbuf, buf_t *buf);
// Appends the text and a NUL at buf's cursor; a limit of 0 means no limit.
bool M_PBufReadString(pbuf_t *pbuf, buf_t *buf, size_t limit);
// Replaces the list's contents; limits of 0 mean no limit.
bool M_PBufReadStringArray(pbuf_t *pbuf, std::vector<std::string> *strings,
                           size_t string_count_limit, size_t string_size_limit);

// Typed arrays: the writers take a byte buffer of host-order elements; the
// readers refuse a count above `limit` (0 admits only an empty array), clear
// the target and append each element in host order.
bool M_PBufWriteCharArray(pbuf_t *pbuf, const buf_t *chars);
bool M_PBufWriteUCharArray(pbuf_t *pbuf, const buf_t *uchars);
bool M_PBufWriteShortArray(pbuf_t *pbuf, const buf_t *shorts);
bool M_PBufWriteUShortArray(pbuf_t *pbuf, const buf_t *ushorts);
bool M_PBufWriteIntArray(pbuf_t *pbuf, const buf_t *ints);
bool M_PBufWriteUIntArray(pbuf_t *pbuf, const buf_t *uints);
bool M_PBufWriteLongArray(pbuf_t *pbuf, const buf_t *longs);
bool M_PBufWriteULongArray(pbuf_t *pbuf, const buf_t *ulongs);
bool M_PBufWriteFloatArray(pbuf_t *pbuf, const buf_t *floats);
bool M_PBufWriteDoubleArray(pbuf_t *pbuf, const buf_t *doubles);
bool M_PBufWriteBoolArray(pbuf_t *pbuf, const buf_t *bools);

bool M_PBufReadCharArray(pbuf_t *pbuf, buf_t *chars, size_t limit);
bool M_PBufReadUCharArray(pbuf_t *pbuf, buf_t *uchars, size_t limit);
bool M_PBufReadShortArray(pbuf_t *pbuf, buf_t *shorts, size_t limit);
bool M_PBufReadUShortArray(pbuf_t *pbuf, buf_t *ushorts, size_t limit);
bool M_PBufReadIntArray(pbuf_t *pbuf, buf_t *ints, size_t limit);
bool M_PBufReadUIntArray(pbuf_t *pbuf, buf_t *uints, size_t limit);
bool M_PBufReadLongArray(pbuf_t *pbuf, buf_t *longs, size_t limit);
bool M_PBufReadULongArray(pbuf_t *pbuf, buf_t *ulongs, size_t limit);
bool M_PBufReadFloatArray(pbuf_t *pbuf, buf_t *floats, size_t limit);
bool M_PBufReadDoubleArray(pbuf_t *pbuf, buf_t *doubles, size_t limit);
bool M_PBufReadBoolArray(pbuf_t *pbuf, buf_t *bools, size_t limit);

#endif
