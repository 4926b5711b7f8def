// Fuzz target: the MIDI reader and the OPL player on any bytes. The file is
// loaded and merged into one list, then registered with the OPL player
// (rebuilt into one track), played looping and rendered for one second, so
// a song that would hang the audio thread shows as a timeout. Whatever the
// bytes, every block the reader and the player took is given back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "fuzz_temp.h"
#include "lprintf.h"
#include "midifile.h"
#include "musicgen.h"
#include "oplplayer.h"
#include "w_wad.h"
#include "wadwriter.h"
#include "z_zone.h"

static const unsigned RATE = 11025;

// The player's instruments: the sample GENMIDI in a WAD of its own.
static bool StartPlayer(void)
{
  cons_output_mask = 0;
  cons_error_mask = 0;
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "GENMIDI", MG_WriteGenmidi(MG_SampleInstruments()));
  std::string path = FuzzTempPath("genmidi.wad");
  std::string err;
  if (!WW_WriteFile(&wad, path, &err))
    abort();
  D_AddFile(path.c_str(), source_pwad);
  W_Init();
  unlink(path.c_str());
  if (!I_OPL_InitMusic((int)RATE))
    abort();
  I_OPL_SetMusicVolume(15);
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool started = StartPlayer();
  (void)started;
  size_t blocks = Z_BlockCount(PU_STATIC);

  midimem_t mf = {data, size, 0};
  if (midi_file_t *file = MIDI_LoadFile(&mf)) {
    MIDI_DestroyFlatList(MIDI_GenerateFlatList(file));
    MIDI_FreeFile(file);
  }
  if (const void *song = I_OPL_RegisterSong(data, (unsigned)size)) {
    I_OPL_PlaySong(song, 1);
    static std::vector<int16_t> out(RATE * 2);
    I_OPL_RenderSamples(out.data(), RATE);
    I_OPL_StopSong();
    I_OPL_UnRegisterSong(song);
  }
  if (Z_BlockCount(PU_STATIC) != blocks)
    abort();
  return 0;
}
