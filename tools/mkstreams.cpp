// mkstreams: the streamed-music sample data.
//
//   mkstreams PWAD SOUNDFONT
//
// PWAD gets the first three maps' music as Ogg Vorbis, MP3 and a module (a
// PWAD over the sample main data file); SOUNDFONT the small SoundFont of
// tools/streamgen.h, for the FluidSynth player.

#include <cstdio>
#include <string>

#include "streamgen.h"
#include "wadwriter.h"

int main(int argc, char **argv)
{
  if (argc != 3) {
    fprintf(stderr, "usage: mkstreams PWAD SOUNDFONT\n");
    return 2;
  }
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  SMG_AddStreamLumps(&wad);
  std::string err;
  if (!WW_WriteFile(&wad, argv[1], &err)) {
    fprintf(stderr, "mkstreams: %s\n", err.c_str());
    return 1;
  }
  std::vector<uint8_t> sf2 = SMG_WriteSoundFont();
  FILE *f = fopen(argv[2], "wb");
  if (!f || fwrite(sf2.data(), 1, sf2.size(), f) != sf2.size() || fclose(f) != 0) {
    fprintf(stderr, "mkstreams: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
