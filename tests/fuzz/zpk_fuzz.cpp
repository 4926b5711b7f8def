// Fuzz target: decode a stream of MessagePack values with every reader, the
// way a network message handler walks a packet of unknown bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zpk.h"

namespace {

struct Input {
  const uint8_t *data;
  size_t size, pos;
};

bool Read(zpk_ctx_t *ctx, void *out, size_t limit)
{
  Input *in = (Input *)ctx->buf;
  if (limit > in->size - in->pos)
    return false;
  memcpy(out, in->data + in->pos, limit);
  in->pos += limit;
  return true;
}

size_t Write(zpk_ctx_t *, const void *, size_t count) { return count; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1)
    return 0;
  // The first byte picks the order in which readers are tried.
  Input in = {data + 1, size - 1, 0};
  zpk_ctx_t ctx;
  zpk_init(&ctx, &in, Read, Write);
  unsigned pick = data[0];
  char text[64];
  uint8_t bin[64];
  while (in.pos < in.size) {
    size_t before = in.pos;
    union {
      int8_t c;
      int16_t s;
      int32_t i;
      int64_t l;
      uint8_t uc;
      uint16_t us;
      uint32_t ui;
      uint64_t ul;
      float f;
      double d;
      bool b;
    } v;
    int8_t type;
    uint32_t n = sizeof(text);
    switch (pick++ % 16) {
    case 0: { zpk_object_t obj; if (zpk_read_object(&ctx, &obj)) zpk_write_object(&ctx, &obj); break; }
    case 1: zpk_read_char(&ctx, &v.c); break;
    case 2: zpk_read_short(&ctx, &v.s); break;
    case 3: zpk_read_int(&ctx, &v.i); break;
    case 4: zpk_read_long(&ctx, &v.l); break;
    case 5: zpk_read_uchar(&ctx, &v.uc); break;
    case 6: zpk_read_ushort(&ctx, &v.us); break;
    case 7: zpk_read_uint(&ctx, &v.ui); break;
    case 8: zpk_read_ulong(&ctx, &v.ul); break;
    case 9: zpk_read_float(&ctx, &v.f) || zpk_read_double(&ctx, &v.d); break;
    case 10: zpk_read_bool(&ctx, &v.b) || zpk_read_nil(&ctx); break;
    case 11: zpk_read_str(&ctx, text, &n); break;
    case 12: n = sizeof(bin); zpk_read_bin(&ctx, bin, &n); break;
    case 13: n = sizeof(bin); zpk_read_ext(&ctx, &type, &n, bin); break;
    case 14: zpk_read_fixext16(&ctx, &type, bin); break;
    case 15: zpk_read_array(&ctx, &v.ui) || zpk_read_map(&ctx, &v.ui); break;
    }
    (void)zpk_strerror(&ctx);
    if (in.pos == before)
      break;  // a read that consumed nothing will not consume anything next time
  }
  return 0;
}
