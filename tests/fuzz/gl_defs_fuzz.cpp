// Fuzz target: the OpenGL definitions lump read as a script, its "skybox"
// and "detail" blocks handed to their readers. No context is needed; a
// script error the readers raise stops with its fatal error, anything else
// reads to the end without reading out of the lump.
//
// The input is the "GLDEFS" lump itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "gl_main.h"
#include "lprintf.h"
#include "sc_man.h"
#include "w_wad.h"
#include "wadwriter.h"

namespace {

struct FatalError {};

void Throw(const char *)
{
  throw FatalError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool quiet = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    I_ErrorHook = Throw;
    return true;
  }();
  (void)quiet;

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "GLDEFS", std::vector<uint8_t>(data, data + size));
  // Two files in turn, so a mapping is never replaced while in use.
  static int turn;
  std::string path = "/tmp/ostrel-fuzz-" + std::to_string(getpid()) + "-" + std::to_string(turn++ & 1) + ".wad";
  std::string err;
  if (!WW_WriteFile(&wad, path, &err))
    return 0;
  W_ReleaseAllWads();
  D_AddFile(path.c_str(), source_pwad);
  W_Init();
  try {
    glq_LoadGLDefs("GLDEFS");
  } catch (FatalError &) {
    SC_Close();
  }
  unlink(path.c_str());
  return 0;
}
