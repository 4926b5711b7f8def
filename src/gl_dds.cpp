// Pre-compressed DDS replacement pictures. Everything in the header comes
// from outside: the sizes and the code are checked before anything is
// allocated, and the data read is bounded by what the file holds.

#include "gl_dds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gl_main.h"
#include "z_zone.h"

enum {
  DDS_MAGIC_SIZE = 4,
  DDS_DESC_SIZE = 124,
  DDS_HEADER_SIZE = DDS_MAGIC_SIZE + DDS_DESC_SIZE,
};

// The compressed formats of the three codes.
static const unsigned int GL_COMPRESSED_RGBA_S3TC_DXT1 = 0x83F1;
static const unsigned int GL_COMPRESSED_RGBA_S3TC_DXT3 = 0x83F2;
static const unsigned int GL_COMPRESSED_RGBA_S3TC_DXT5 = 0x83F3;

// Without a context the driver's limit is not known; this is the largest
// texture any driver takes.
static const int DDS_MAX_SIDE = 16384;

static uint32_t ReadLE32(const byte *p)
{
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The header's fields, checked; false for a file this engine cannot use.
static bool ParseHeader(const byte *header, dds_image_t *image, long long *datasize, int *mipmaps)
{
  if (memcmp(header, "DDS ", DDS_MAGIC_SIZE) != 0)
    return false;
  const byte *desc = header + DDS_MAGIC_SIZE;
  const uint32_t height = ReadLE32(desc + 8), width = ReadLE32(desc + 12);
  const uint32_t linear = ReadLE32(desc + 16), mips = ReadLE32(desc + 24);
  const byte *fourcc = desc + 80;
  int factor;
  if (!memcmp(fourcc, "DXT1", 4)) {
    image->components = 3;
    image->format = GL_COMPRESSED_RGBA_S3TC_DXT1;
    factor = 2;
  } else if (!memcmp(fourcc, "DXT3", 4)) {
    image->components = 4;
    image->format = GL_COMPRESSED_RGBA_S3TC_DXT3;
    factor = 4;
  } else if (!memcmp(fourcc, "DXT5", 4)) {
    image->components = 4;
    image->format = GL_COMPRESSED_RGBA_S3TC_DXT5;
    factor = 4;
  } else {
    return false;
  }
  const uint32_t max_side = gl_max_texture_size > 0 ? (uint32_t)gl_max_texture_size : DDS_MAX_SIDE;
  if (width == 0 || height == 0 || width > max_side || height > max_side || linear == 0)
    return false;
  image->width = (int)width;
  image->height = (int)height;
  *datasize = mips > 1 ? (long long)linear * factor : (long long)linear;
  *mipmaps = (int)mips;
  return true;
}

static dds_image_t *NewImage(const dds_image_t &fields, long long datasize)
{
  dds_image_t *image = (dds_image_t *)Z_Malloc(sizeof(*image), PU_STATIC, NULL);
  *image = fields;
  image->pixels = (byte *)Z_Malloc((size_t)datasize, PU_STATIC, NULL);
  return image;
}

dds_image_t *ReadDDSFile(const char *path, int *bufsize, int *mipmaps)
{
  FILE *f = path ? fopen(path, "rb") : NULL;
  if (!f)
    return NULL;
  byte header[DDS_HEADER_SIZE];
  dds_image_t *image = NULL;
  dds_image_t fields{};
  long long datasize, filesize = -1;
  int mips;
  if (fseek(f, 0, SEEK_END) == 0)
    filesize = ftell(f);
  if (filesize > DDS_HEADER_SIZE && fseek(f, 0, SEEK_SET) == 0 &&
      fread(header, 1, sizeof(header), f) == sizeof(header) && ParseHeader(header, &fields, &datasize, &mips)) {
    datasize = std::min(datasize, filesize - DDS_HEADER_SIZE);
    image = NewImage(fields, datasize);
    const size_t got = fread(image->pixels, 1, (size_t)datasize, f);
    // A short read still holds the levels that arrived whole.
    if (got == 0) {
      FreeDDSImage(image);
      image = NULL;
    } else {
      if (bufsize)
        *bufsize = (int)got;
      if (mipmaps)
        *mipmaps = mips;
    }
  }
  fclose(f);
  return image;
}

void FreeDDSImage(dds_image_t *image)
{
  if (!image)
    return;
  Z_Free(image->pixels);
  Z_Free(image);
}
