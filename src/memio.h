// Memory streams with a stdio-like interface: the music code converts songs
// in memory without touching the disk.
#ifndef MEMIO_H
#define MEMIO_H

#include <cstddef>

typedef enum { MODE_READ, MODE_WRITE } memfile_mode_t;

// A fixed int type: callers may pass any number, which the functions taking
// it check and refuse; an enum without one could not even hold it.
typedef enum : int { MEM_SEEK_SET, MEM_SEEK_CUR, MEM_SEEK_END } mem_rel_t;

typedef struct _MEMFILE {
  unsigned char *buf;
  size_t buflen;    // length of the data
  size_t alloced;   // capacity of a write stream's buffer
  unsigned int position;
  memfile_mode_t mode;
} MEMFILE;

// Reads the caller's bytes in place; they must outlive the stream.
MEMFILE *mem_fopen_read(void *buf, size_t buflen);
MEMFILE *mem_fopen_write(void);
// Whole items read, or -1 on a write stream.
long mem_fread(void *buf, size_t size, size_t nmemb, MEMFILE *stream);
// nmemb, or -1 on a read stream.
long mem_fwrite(const void *ptr, size_t size, size_t nmemb, MEMFILE *stream);
void mem_get_buf(MEMFILE *stream, void **buf, size_t *buflen);
long mem_ftell(MEMFILE *stream);
// 0, or -1 when the new position is outside the data (the very end included).
int mem_fseek(MEMFILE *stream, signed long position, mem_rel_t whence);
void mem_fclose(MEMFILE *stream);

#endif
