// Fuzz target: the FluidSynth player on any bytes, with the generated
// SoundFont. The MIDI reader loads the data and merges its events; the song
// plays looping for one second at 11025 Hz in the audio callback's slices
// (a song whose pass takes no time shows as a timeout), then is stopped and
// given back, and every block the reader took with it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_temp.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "musicplayer.h"
#include "streamgen.h"
#include "z_zone.h"

static const unsigned RATE = 11025;

static bool StartPlayer(void)
{
  cons_output_mask = 0;
  cons_error_mask = 0;
  static std::string path = FuzzTempPath("bank.sf2");
  std::vector<uint8_t> sf2 = SMG_WriteSoundFont();
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || fwrite(sf2.data(), 1, sf2.size(), f) != sf2.size() || fclose(f) != 0)
    abort();
  snd_soundfont = path.c_str();
  mus_fluidsynth_gain = 50;
  if (!fl_player.init((int)RATE))
    abort();
  unlink(path.c_str());
  fl_player.setvolume(15);
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool started = StartPlayer();
  (void)started;
  size_t blocks = Z_BlockCount(PU_STATIC);
  std::vector<uint8_t> song(data, data + size);
  if (const void *handle = fl_player.registersong(song.data(), (unsigned)song.size())) {
    fl_player.play(handle, 1);
    static std::vector<int16_t> out(1024 * 2);
    for (unsigned done = 0; done < RATE; done += 1024)
      fl_player.render(out.data(), 1024);
    fl_player.stop();
    fl_player.unregistersong(handle);
  }
  if (Z_BlockCount(PU_STATIC) != blocks)
    abort();
  return 0;
}
