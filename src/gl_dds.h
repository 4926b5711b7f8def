// Pre-compressed DDS replacement pictures: the header and the compressed
// data of DXT1, DXT3 and DXT5 files, read as they are for upload with the
// driver's compressed-texture call.
#ifndef GL_DDS_H
#define GL_DDS_H

#include "vtypes.h"

typedef struct {
  int width, height;
  int components;       // 3 for DXT1, 4 for DXT3 and DXT5
  unsigned int format;  // the GL compressed format
  byte *pixels;         // the data read, all mip levels in a row
} dds_image_t;

// The image of a DDS file, or null when the file is missing, short, of
// another code or of impossible sizes. *bufsize receives the bytes read (at
// most what the header announces, never more than the file holds) and
// *mipmaps the header's mip-map count.
dds_image_t *ReadDDSFile(const char *path, int *bufsize, int *mipmaps);
void FreeDDSImage(dds_image_t *image);

#endif
