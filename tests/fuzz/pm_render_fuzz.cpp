// Fuzz target: the PortMidi player on any bytes, on a device and a clock of
// its own. The MIDI reader loads the data and merges its events; the song
// plays looping for one second of 20 ms heartbeats (a song whose pass takes
// no time shows as a timeout), then is stopped and given back. No message
// is stamped later than the heartbeat that sent it, every short message is
// a channel message, and every SysEx message is whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lprintf.h"
#include "m_configvars.h"
#include "portmidiplayer.h"
#include "z_zone.h"

static int32_t clock_ms;

static const PmDeviceInfo device = {1, "fuzz", "device", 0, 1, 0};

static PmError WriteShort(PortMidiStream *, PmTimestamp when, int32_t msg)
{
  if (when > clock_ms || (msg & 0x80) == 0 || (msg & 0xf0) == 0xf0)
    abort();
  return pmNoError;
}

static PmError WriteSysEx(PortMidiStream *, PmTimestamp when, unsigned char *msg)
{
  if (when > clock_ms || msg[0] != 0xf0)
    abort();
  // A whole message: its end within the player's buffer.
  for (int i = 1; i <= 1024; i++)
    if (msg[i] == 0xf7)
      return pmNoError;
  abort();
}

static const pm_api_t fuzz_api = {
  []() { return pmNoError; },
  []() { return pmNoError; },
  []() { return 0; },
  []() { return 1; },
  [](PmDeviceID) { return &device; },
  [](PortMidiStream **s, PmDeviceID, void *, int32_t, PmTimeProcPtr, void *, int32_t) {
    *s = (PortMidiStream *)&device;
    return pmNoError;
  },
  WriteShort,
  WriteSysEx,
  [](PortMidiStream *) { return pmNoError; },
  []() { return clock_ms; },
  [](int32_t) {},
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool started = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    pm_api = &fuzz_api;
    snd_mididev = "";
    if (!pm_player.init(44100))
      abort();
    pm_player.setvolume(15);
    return true;
  }();
  (void)started;
  size_t blocks = Z_BlockCount(PU_STATIC);
  std::vector<uint8_t> song(data, data + size);
  clock_ms = 0;
  if (const void *handle = pm_player.registersong(song.data(), (unsigned)song.size())) {
    pm_player.play(handle, 1);
    static std::vector<int16_t> out(512 * 2);
    for (int beat = 0; beat < 50; beat++) {
      clock_ms += 20;
      pm_player.render(out.data(), 512);
    }
    pm_player.stop();
    pm_player.unregistersong(handle);
  }
  if (Z_BlockCount(PU_STATIC) != blocks)
    abort();
  return 0;
}
