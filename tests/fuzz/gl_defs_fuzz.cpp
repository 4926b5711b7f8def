// Fuzz target: the OpenGL definitions lump read as a script, its "skybox"
// and "detail" blocks handed to their readers. No context is needed: detail
// pictures are decoded for real and their upload is stubbed. A script
// error the readers raise stops with its fatal error, anything else reads
// to the end without reading out of the lump.
//
// The input is the "GLDEFS" lump itself; the detail test pictures
// ("DTGREY", "DTWHITE", "DTDARK") are there for it to name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "gl_detail.h"
#include "gl_main.h"
#include "imagegen.h"
#include "lprintf.h"
#include "sc_man.h"
#include "w_wad.h"
#include "wadwriter.h"
#include "fuzz_wad.h"

static unsigned int StubUpload(const byte *, int width, int height)
{
  static unsigned int next;
  return width > 0 && height > 0 ? ++next : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FuzzQuiet(true);
  glq_UploadDetail = StubUpload;

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  IG_AddDetailTestData(&wad);
  WW_AddLump(&wad, "GLDEFS", std::vector<uint8_t>(data, data + size));
  std::string path = FuzzLoadOnly(&wad);
  if (path.empty())
    return 0;
  try {
    glq_LoadGLDefs("GLDEFS");
  } catch (FuzzFatal &) {
    SC_Close();
  }
  glq_ShutdownDetail();
  unlink(path.c_str());
  return 0;
}
