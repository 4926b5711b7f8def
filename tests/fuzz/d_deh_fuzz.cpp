// Fuzz target: the patch reader over a patch as a file and as a "DEHACKED"
// lump, with its log written. No value it stores may index past a table,
// and every input ends; the tables are put back after each input.
//
// The input: one byte of options (bit 0: a lump rather than a file; bit 1:
// the classic parser at level 8; bit 2: the respawn-frame emulation), then
// the patch. From a file, "INCLUDE" lines are spelt out of use, so that no
// input reaches files of the machine (a device never ends).

#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d_deh.h"
#include "d_files.h"
#include "deh_support.h"
#include "fuzz_temp.h"
#include "g_compat.h"
#include "g_state.h"
#include "lprintf.h"
#include "w_wad.h"
#include "wadwriter.h"

namespace {

struct FatalError {};

void Throw(const char *) { throw FatalError(); }

void Check(void)
{
  for (int i = 0; i < NUMSTATES; i++)
    if (states[i].sprite < 0 || states[i].sprite >= NUMSPRITES || states[i].nextstate < 0 ||
        states[i].nextstate >= NUMSTATES)
      abort();
  for (int i = 0; i < NUMMOBJTYPES; i++) {
    const mobjinfo_t &m = mobjinfo[i];
    for (int s : {m.spawnstate, m.seestate, m.painstate, m.meleestate, m.missilestate, m.deathstate,
                  m.xdeathstate, m.raisestate})
      if (s < 0 || s >= NUMSTATES)
        abort();
    for (int s : {m.seesound, m.attacksound, m.painsound, m.deathsound, m.activesound})
      if (s < 0 || s >= NUMSFX)
        abort();
  }
  for (int i = 0; i < NUMWEAPONINFO; i++)
    if (weaponinfo[i].ammo < 0 || weaponinfo[i].ammo > am_noammo || weaponinfo[i].ammo == NUMAMMO)
      abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    I_ErrorHook = Throw;
    DS_SaveTables();
    return true;
  }();
  (void)ready;
  if (size < 1 || size > (size_t)1 << 16)
    return 0;

  const uint8_t options = data[0];
  std::string patch((const char *)data + 1, size - 1);
  compatibility_level = options & 2 ? 8 : best_compatibility;
  turvel_comp[ZC_ZELL_DEH_PARSER].state = (options & 2) != 0;
  turvel_comp[ZC_FORCE_INCORRECT_PROCESSING_OF_RESPAWN_FRAME_ENTRY].state = (options & 4) != 0;

  try {
    if (options & 1) {
      ww_wad_t wad;
      WW_Init(&wad, "PWAD");
      WW_AddLump(&wad, "DEHACKED", std::vector<uint8_t>(patch.begin(), patch.end()));
      std::string path = FuzzTempPath("patch.wad"), err;
      if (!WW_WriteFile(&wad, path, &err))
        abort();
      W_ReleaseAllWads();
      D_AddFile(path.c_str(), source_pwad);
      W_Init();
      ProcessDehFile(NULL, "/dev/null", W_CheckNumForName("DEHACKED"));
    } else {
      for (size_t at = 0; (at = patch.find_first_of("iI", at)) != std::string::npos; at++)
        if (!strncasecmp(patch.c_str() + at, "include", 7))
          patch[at] = '_';
      std::string path = FuzzTempPath("patch.deh");
      FILE *f = fopen(path.c_str(), "wb");
      if (!f)
        abort();
      fwrite(patch.data(), 1, patch.size(), f);
      fclose(f);
      ProcessDehFile(path.c_str(), "/dev/null", 0);
    }
  } catch (FatalError &) {
  }
  // Also after a fatal error: nothing of this input is left open or behind.
  W_ReleaseAllWads();
  unlink(FuzzTempPath("patch.wad").c_str());
  unlink(FuzzTempPath("patch.deh").c_str());
  Check();
  DS_RestoreTables();
  return 0;
}
