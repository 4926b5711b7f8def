// Fuzz target: a PC-speaker effect lump played to its end. Every header is
// refused or taken, a taken one plays exactly its tones and no byte past the
// lump is read, and the output holds only the square wave.
//
// The input is a rate byte (bits 0-1: 11025, 22050, 44100 or 48000 Hz; bit
// 2: a second start of the same lump halfway, which replaces the first),
// then the bytes of the "dp" lump.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "PCSOUND/i_pcsound.h"
#include "PCSOUND/pcsound.h"
#include "d_files.h"
#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "lprintf.h"
#include "sounds.h"
#include "w_wad.h"
#include "wadwriter.h"
#include "fuzz_wad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const int rates[4] = {11025, 22050, 44100, 48000};
  FuzzQuiet(false);
  if (size < 1)
    return 0;

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "dppistol", std::vector<uint8_t>(data + 1, data + size));
  std::string path = FuzzLoadOnly(&wad);
  if (path.empty())
    return 0;

  snd_card = 1;
  nosfxparm = vfalse;
  snd_pcspeaker = 1;
  use_experimental_music = 0;
  unsetenv("PCSOUND_DRIVER");
  PCSound_Shutdown();
  snd_samplerate = rates[data[0] & 3];
  I_PCS_InitSound();
  S_sfx[sfx_pistol].lumpnum = I_GetSfxLumpNum(&S_sfx[sfx_pistol]);

  int handle = I_StartSound(sfx_pistol, 0, 127, 128, 128, 64);
  int tones = handle < 0 ? 0 : data[3] | data[4] << 8;  // a taken lump has its header
  if (handle >= 0 && (size < 5 || (size_t)tones > size - 5))
    abort();

  // One tone's frames per call: each call takes at most one tone.
  int frames = 7 * snd_samplerate / 1000;
  std::vector<int16_t> buf((size_t)frames * 2);
  int calls = 0;
  while (I_SoundIsPlaying(0)) {
    if (++calls > tones * 2 + 2)
      abort();  // more tones than the lump holds
    std::fill(buf.begin(), buf.end(), 0);
    update_sound(nullptr, (uint8_t *)buf.data(), frames * 4);
    for (int16_t v : buf)
      if (v != 0 && v != 8192 && v != -8192)
        abort();
    if ((data[0] & 4) && calls == tones / 2)
      I_StartSound(sfx_pistol, 0, 127, 128, 128, 64);
  }
  I_StopSound(0);
  unlink(path.c_str());
  return 0;
}
