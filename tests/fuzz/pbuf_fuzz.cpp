// Fuzz target: read a packed buffer of unknown bytes with every packed-buffer
// reader, limits included, as savegame and message readers do.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "m_pbuf.h"

// Loads the bytes after the first into one packed buffer and walks it to the end, each turn of the
// loop giving the next of twenty reader cases a try at the cursor.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  // An empty input has no byte to pick with, and size - 1 below would wrap to a huge length.
  if (size < 1)
    return 0;
  // Sets where the rotation starts: 45 % 20 is 5, so the unsigned int reader goes first, then the
  // long one.
  unsigned pick = data[0];
  pbuf_t p;
  M_PBufInit(&p);
  M_PBufSetData(&p, data + 1, size - 1);
  M_PBufSeek(&p, 0);
  buf_t out;
  M_BufferInit(&out);
  std::vector<std::string> strings;
  while (!M_PBufAtEOF(&p)) {
    size_t before = M_PBufGetCursor(&p);
    int8_t c;
    uint8_t uc;
    int16_t s;
    uint16_t us;
    int32_t i;
    uint32_t ui;
    int64_t l;
    uint64_t ul;
    float f;
    double d;
    vboolean b;
    switch (pick++ % 20) {
    case 0: M_PBufReadChar(&p, &c); break;
    case 1: M_PBufReadUChar(&p, &uc); break;
    case 2: M_PBufReadShort(&p, &s); break;
    case 3: M_PBufReadUShort(&p, &us); break;
    case 4: M_PBufReadInt(&p, &i); break;
    case 5: M_PBufReadUInt(&p, &ui); break;
    case 6: M_PBufReadLong(&p, &l); break;
    case 7: M_PBufReadULong(&p, &ul); break;
    // The double reader runs only if the float reader returns false.
    case 8: M_PBufReadFloat(&p, &f) || M_PBufReadDouble(&p, &d); break;
    case 9: M_PBufReadBool(&p, &b) || M_PBufReadNil(&p); break;
    case 10: M_PBufReadArray(&p, &ui) || M_PBufReadMap(&p, &ui); break;
    case 11: M_BufferClear(&out); M_PBufReadBytes(&p, &out); break;
    case 12: M_BufferClear(&out); M_PBufReadString(&p, &out, 0); break;
    case 13: M_BufferClear(&out); M_PBufReadString(&p, &out, 32); break;
    case 14: M_PBufReadStringArray(&p, &strings, 0, 0); break;
    case 15: M_PBufReadStringArray(&p, &strings, 4, 16); break;
    case 16: M_PBufReadShortArray(&p, &out, 64); break;
    case 17: M_PBufReadIntArray(&p, &out, UINT32_MAX); break;
    case 18: M_PBufReadDoubleArray(&p, &out, 8); break;
    case 19: M_PBufReadBoolArray(&p, &out, 0); break;
    }
    // A turn that leaves the cursor in place ends the run; otherwise bytes that no reader consumes
    // would keep the loop going forever.
    if (M_PBufGetCursor(&p) == before)
      break;
  }
  M_BufferFree(&out);
  M_PBufFree(&p);
  return 0;
}
