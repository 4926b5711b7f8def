// Fuzz target: a ".cache" file of a replacement image read from disk,
// against the image time it stores itself (so that the pixels are read
// too) and against another one; the texels it returns are touched so that
// a read past what was allocated shows.
//
// The input is the whole cache file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz_temp.h"
#include "gl_hires.h"
#include "z_zone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const std::string path = FuzzTempPath("hires.cache");
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  int32_t stored = 0;
  if (size >= 12)
    memcpy(&stored, data + 8, 4);
  for (int32_t mtime : {stored, stored ^ 1}) {
    int w = -1, h = -1;
    byte *pixels = glq_HiRes_ReadCache(path.c_str(), mtime, &w, &h);
    if (!pixels)
      continue;
    if (w < 1 || h < 1 || 12 + 4ull * w * h != size)
      __builtin_trap();
    volatile unsigned sum = 0;
    for (size_t i = 0; i < (size_t)w * h * 4; i++)
      sum = sum + pixels[i];
    Z_Free(pixels);
  }
  unlink(path.c_str());
  return 0;
}
