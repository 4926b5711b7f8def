// Fuzz target: apply an unknown delta to a fixed source, as a delta client
// does with what the server sends. The input's first two bytes choose how
// much of the input is the source; the rest is the delta, whose header is
// made to match the source half of the time so the operations get exercised.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "m_delta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 2)
    return 0;
  size_t srclen = ((size_t)data[0] << 8 | data[1]) & 0x7FFF;
  bool fix_header = data[0] & 0x80;
  data += 2;
  size -= 2;
  if (srclen > size)
    srclen = size;

  pbuf_t src, out;
  M_PBufInit(&src);
  M_PBufInit(&out);
  M_PBufSetData(&src, data, srclen);
  buf_t delta;
  M_BufferInit(&delta);
  M_BufferSetData(&delta, data + srclen, size - srclen);
  if (fix_header && delta.size >= DELTA_HEADER_SIZE) {
    uint32_t sum = M_DeltaChecksum(src.buf.data, src.buf.size), len = (uint32_t)srclen;
    for (int i = 0; i < 4; i++) {
      delta.data[i] = (uint8_t)(sum >> (8 * i));
      delta.data[4 + i] = (uint8_t)(len >> (8 * i));
    }
  }
  if (M_ApplyDelta(&src, &out, &delta)) {
    // Whatever was produced must round-trip through the builder.
    buf_t again;
    M_BufferInit(&again);
    M_BuildDelta(&src, &out, &again);
    pbuf_t check;
    M_PBufInit(&check);
    if (!M_ApplyDelta(&src, &check, &again) || check.buf.size != out.buf.size ||
        (out.buf.size && memcmp(check.buf.data, out.buf.data, out.buf.size) != 0))
      __builtin_trap();
    M_PBufFree(&check);
    M_BufferFree(&again);
  }
  M_BufferFree(&delta);
  M_PBufFree(&src);
  M_PBufFree(&out);
  return 0;
}
