// What the fuzz targets that read their input as lumps share: a quiet
// console, fatal errors turned into an exception the target catches, and
// the PWAD written to a temporary file and loaded as the only data file.

#ifndef __FUZZ_WAD__
#define __FUZZ_WAD__

#include <string>
#include <unistd.h>

#include "d_files.h"
#include "fuzz_temp.h"
#include "lprintf.h"
#include "w_wad.h"
#include "wadwriter.h"

struct FuzzFatal {};

inline void FuzzThrow(const char *)
{
  throw FuzzFatal();
}

// Once per process: nothing printed; with `throw_on_error`, a fatal error
// throws FuzzFatal instead of ending the process.
inline void FuzzQuiet(bool throw_on_error)
{
  static bool done = false;
  if (done)
    return;
  done = true;
  cons_output_mask = 0;
  cons_error_mask = 0;
  if (throw_on_error)
    I_ErrorHook = FuzzThrow;
}

// Writes `wad` and loads it alone. Two files in turn, so a mapping is never
// replaced while in use. The path (for the caller to unlink), or "" when the
// file cannot be written.
inline std::string FuzzLoadOnly(ww_wad_t *wad)
{
  static int turn;
  std::string path = FuzzTempPath(std::to_string(turn++ & 1) + ".wad");
  std::string err;
  if (!WW_WriteFile(wad, path, &err))
    return "";
  W_ReleaseAllWads();
  D_AddFile(path.c_str(), source_pwad);
  W_Init();
  return path;
}

#endif
