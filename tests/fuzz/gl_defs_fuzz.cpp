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
#include "fuzz_wad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FuzzQuiet(true);

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "GLDEFS", std::vector<uint8_t>(data, data + size));
  std::string path = FuzzLoadOnly(&wad);
  if (path.empty())
    return 0;
  try {
    glq_LoadGLDefs("GLDEFS");
  } catch (FuzzFatal &) {
    SC_Close();
  }
  unlink(path.c_str());
  return 0;
}
