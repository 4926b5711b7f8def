// Fuzz target: the SWITCHES and ANIMATED readers over the sample's textures
// and flats, then the animation step at a spread of level times. A reader
// must stay inside its lump and inside each record's names, refuse a bad
// cycle with its fatal error, and every translation it writes must name a
// picture of its own cycle (of the last one, where cycles overlap).
//
// The input is a mode byte (bits 0-1: shareware, registered, commercial or
// retail, for the switch episodes), a 16-bit little-endian length, that many
// bytes of SWITCHES, and the rest ANIMATED.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "fuzz_temp.h"
#include "g_state.h"
#include "lprintf.h"
#include "p_switch.h"
#include "p_tick.h"
#include "r_data.h"
#include "tables.h"
#include "w_wad.h"
#include "wadwriter.h"

namespace {

struct FatalError {};

void Throw(const char *) { throw FatalError(); }

void LoadDirectory(const std::string &pwad)
{
  W_ReleaseAllWads();
  D_AddFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", source_iwad);
  D_AddFile(OSTREL_BUILD_DIR "/ostrel.wad", source_auto_load);
  D_AddFile(pwad.c_str(), source_pwad);
  W_Init();
}

std::string TempPath(int turn)
{
  return FuzzTempPath(std::to_string(turn) + ".wad");
}

std::string WriteLumps(const std::vector<uint8_t> &switches, const std::vector<uint8_t> &animated, int turn)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "SWITCHES", switches);
  WW_AddLump(&wad, "ANIMATED", animated);
  std::string path = TempPath(turn), err;
  return WW_WriteFile(&wad, path, &err) ? path : "";
}

// The texture and flat names are read once, over a PWAD of the same two
// lumps, so that their numbers stay those of the first directory.
bool Prepare(void)
{
  cons_output_mask = 0;
  cons_error_mask = 0;
  I_ErrorHook = Throw;
  std::vector<uint8_t> animated(23, 0);
  animated[0] = 0xFF;
  std::string path = WriteLumps(std::vector<uint8_t>(20, 0), animated, 2);
  if (path.empty())
    return false;
  bool ok = true;
  try {
    LoadDirectory(path);
    R_InitData();
  } catch (FatalError &) {
    ok = false;
  }
  unlink(path.c_str());
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = Prepare();
  if (!ready || size < 3)
    return 0;

  static const GameMode_t modes[4] = {shareware, registered, commercial, retail};
  gamemode = modes[data[0] & 3];
  size_t n = (size_t)(data[1] | data[2] << 8);
  if (n > size - 3)
    n = size - 3;
  std::vector<uint8_t> switches(data + 3, data + 3 + n);
  std::vector<uint8_t> animated(data + 3 + n, data + size);

  static int turn;
  std::string path = WriteLumps(switches, animated, turn++ & 1);
  if (path.empty())
    return 0;
  try {
    LoadDirectory(path);
    P_InitSwitchList();
    for (int i = 0; i < 2 * numswitches; i++)
      if (switchlist[i] < 0 || switchlist[i] >= numtextures)
        abort();
    if (switchlist[2 * numswitches] != -1)
      abort();
    P_InitPicAnims();
    for (int t : {0, 1, 7, 8, 35, 1000, 123457, 1 << 30}) {
      leveltime = t;
      P_UpdateAnimations();
      // Cycles may overlap: a picture belongs to the last cycle that
      // holds it, since that one writes its translation last.
      std::vector<bool> seen_tex(numtextures + 1), seen_flat(numflats + 1);
      for (const anim_t *a = lastanim; a-- > anims;) {
        const int *translation = a->istexture ? texturetranslation : flattranslation;
        std::vector<bool> &seen = a->istexture ? seen_tex : seen_flat;
        for (int p = a->basepic; p < a->basepic + a->numpics; p++) {
          if (seen[p])
            continue;
          seen[p] = true;
          if (translation[p] < a->basepic || translation[p] >= a->basepic + a->numpics)
            abort();
        }
      }
    }
  } catch (FatalError &) {
  }
  leveltime = 0;
  // The next input starts from identity translations.
  for (int i = 0; i <= numtextures; i++)
    texturetranslation[i] = i;
  for (int i = 0; i <= numflats; i++)
    flattranslation[i] = i;
  unlink(path.c_str());
  return 0;
}
