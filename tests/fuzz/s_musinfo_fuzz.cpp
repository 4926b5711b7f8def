// Fuzz target: the "MUSINFO" lump read for a few map names, over a PWAD
// that also holds tracks for it to find. Bad numbers and names are logged
// and skipped; nothing may be fatal or read out of the lump.
//
// The input is the "MUSINFO" lump itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "lprintf.h"
#include "s_sound.h"
#include "w_wad.h"
#include "wadwriter.h"
#include "fuzz_wad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FuzzQuiet(false);

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "MUSINFO", std::vector<uint8_t>(data, data + size));
  for (const char *track : {"D_RUNNIN", "D_STALKS", "MYSONG"})
    WW_AddLump(&wad, track, std::vector<uint8_t>(4, 0));
  std::string path = FuzzLoadOnly(&wad);
  if (path.empty())
    return 0;
  for (const char *map : {"E1M1", "MAP01", "map07", "E4M9"}) {
    S_ParseMusInfo(map);
    for (int item : musinfo.items)
      if (item != -1 && (item < 0 || item >= numlumps))
        abort();
  }
  unlink(path.c_str());
  return 0;
}
