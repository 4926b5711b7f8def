// Fuzz target: MUS to MIDI conversion of any bytes. A conversion either
// fails or yields a file whose track length field counts exactly the bytes
// after the track header; the MIDI reader then reads it without harm.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lprintf.h"
#include "memio.h"
#include "midifile.h"
#include "mus2mid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool quiet = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    return true;
  }();
  (void)quiet;

  MEMFILE *in = mem_fopen_read((void *)data, size);
  MEMFILE *out = mem_fopen_write();
  bool failed = mus2mid(in, out);
  void *buf;
  size_t len;
  mem_get_buf(out, &buf, &len);
  if (!failed) {
    const uint8_t *midi = (const uint8_t *)buf;
    if (len < 26 || memcmp(midi, "MThd", 4) != 0 || memcmp(midi + 14, "MTrk", 4) != 0)
      abort();
    uint32_t track = (uint32_t)midi[18] << 24 | midi[19] << 16 | midi[20] << 8 | midi[21];
    if (track != len - 22 || memcmp(midi + len - 3, "\xff\x2f\x00", 3) != 0)
      abort();
    midimem_t mf = {midi, len, 0};
    MIDI_FreeFile(MIDI_LoadFile(&mf));
  }
  mem_fclose(in);
  mem_fclose(out);
  return 0;
}
