// Fuzz target: a DDS replacement file read from disk, every byte of the
// data it returns touched so that a read past what was allocated shows.
//
// The input is the whole file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "fuzz_temp.h"
#include "gl_dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const std::string path = FuzzTempPath("picture.dds");
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  int bufsize = -1, mipmaps = -1;
  dds_image_t *image = ReadDDSFile(path.c_str(), &bufsize, &mipmaps);
  if (image) {
    if (bufsize < 1 || (size_t)bufsize > size - 128 || image->width < 1 || image->height < 1)
      __builtin_trap();
    volatile unsigned sum = 0;
    for (int i = 0; i < bufsize; i++)
      sum = sum + image->pixels[i];
    FreeDDSImage(image);
  }
  unlink(path.c_str());
  return 0;
}
