// Memory streams with a stdio-like interface.

#include "memio.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "z_zone.h"

// Streams over a byte block in memory, with one position shared by reading, writing and seeking. A
// reader works directly on the caller's block, while a writer owns a zone buffer that grows as
// needed. The mode set at opening decides which transfer call is accepted and whether closing
// frees the buffer.
MEMFILE *mem_fopen_read(void *buf, size_t buflen)
{
  MEMFILE *f = (MEMFILE *)Z_Calloc(1, sizeof(MEMFILE), PU_STATIC, NULL);
  f->buf = (unsigned char *)buf;
  f->buflen = buflen;
  f->mode = MODE_READ;
  return f;
}

MEMFILE *mem_fopen_write(void)
{
  MEMFILE *f = (MEMFILE *)Z_Calloc(1, sizeof(MEMFILE), PU_STATIC, NULL);
  f->alloced = 1024;
  f->buf = (unsigned char *)Z_Malloc(f->alloced, PU_STATIC, NULL);
  f->mode = MODE_WRITE;
  return f;
}

long mem_fread(void *buf, size_t size, size_t nmemb, MEMFILE *stream)
{
  if (stream->mode != MODE_READ) {
    printf("not a read stream\n");
    return -1;
  }
  if (size == 0)
    return 0;
  // Division rounds down, so a partial item at the end stays unread: 10 bytes left with size 4
  // give 2 items.
  size_t items = (stream->buflen - stream->position) / size;
  if (items > nmemb)
    items = nmemb;
  memcpy(buf, stream->buf + stream->position, items * size);
  stream->position += (unsigned int)(items * size);
  return (long)items;
}

long mem_fwrite(const void *ptr, size_t size, size_t nmemb, MEMFILE *stream)
{
  if (stream->mode != MODE_WRITE)
    return -1;
  if (size && nmemb > (SIZE_MAX - stream->position) / size)
    return 0;
  size_t bytes = size * nmemb;
  // Doubles until the write fits: 3000 bytes at position 0 take the capacity from 1024 to 2048,
  // then 4096.
  while (bytes > stream->alloced - stream->position) {
    unsigned char *bigger = (unsigned char *)Z_Malloc(stream->alloced * 2, PU_STATIC, NULL);
    memcpy(bigger, stream->buf, stream->alloced);
    Z_Free(stream->buf);
    stream->buf = bigger;
    stream->alloced *= 2;
  }
  memcpy(stream->buf + stream->position, ptr, bytes);
  stream->position += (unsigned int)bytes;
  // Overwriting earlier bytes after a seek back must not shorten the data, so the length moves
  // only when the position passes it.
  if (stream->position > stream->buflen)
    stream->buflen = stream->position;
  return (long)nmemb;
}

// Hands out the stream's own buffer, so a write that grows it, or closing a write stream, leaves
// the pointer stale.
void mem_get_buf(MEMFILE *stream, void **buf, size_t *buflen)
{
  *buf = stream->buf;
  *buflen = stream->buflen;
}

long mem_ftell(MEMFILE *stream) { return (long)stream->position; }

int mem_fseek(MEMFILE *stream, signed long position, mem_rel_t whence)
{
  long long newpos;
  switch (whence) {
  case MEM_SEEK_SET:
    newpos = position;
    break;
  case MEM_SEEK_CUR:
    newpos = (long long)stream->position + position;
    break;
  case MEM_SEEK_END:
    newpos = (long long)stream->buflen + position;
    break;
  default:
    return -1;
  }
  // A position before the start would let the next read or write leave the
  // buffer; it is refused like one past the end.
  if (newpos < 0 || (unsigned long long)newpos >= stream->buflen) {
    printf("Error seeking to %i\n", (int)newpos);
    return -1;
  }
  stream->position = (unsigned int)newpos;
  return 0;
}

void mem_fclose(MEMFILE *stream)
{
  if (stream->mode == MODE_WRITE)
    Z_Free(stream->buf);
  Z_Free(stream);
}
