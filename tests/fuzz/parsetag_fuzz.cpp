// Fuzz target: a loop tag read at a rate. The input is three bytes of the
// rate (little-endian, up to 16 M samples a second), then the tag's text.
// Whatever the text, the reading ends, never divides by zero, and a tag of
// digits alone is its own sample number.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vorbisplayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 3)
    return 0;
  uint32_t rate = (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16;
  std::string tag((const char *)data + 3, size - 3);
  uint32_t sample = parsetag(tag.c_str(), rate);
  // Digits alone, as the unsigned 32-bit arithmetic of the reader has them.
  bool digits = !tag.empty() && tag.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    uint32_t value = 0, mult = 1;
    for (size_t i = tag.size(); i-- > 0;) {
      value += (uint32_t)(tag[i] - '0') * mult;
      mult *= 10;
    }
    if (value != sample)
      abort();
  }
  return 0;
}
