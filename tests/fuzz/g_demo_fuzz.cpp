// Fuzz target: the demo reader over a whole demo file. The header is read
// (as playback reads it, and as the footer search reads it), every tic
// record up to the end marker or the end of the data, then the footer: its
// place after the marker, its directory checks and its recorded command
// line. Refusals are fatal errors or null results; no byte outside the input
// is read, and playback always ends.
//
// The input is the demo file's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "d_ticcmd.h"
#include "g_demo.h"
#include "g_demoex.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_argv.h"
#include "p_overflow.h"
#include "z_zone.h"

namespace {

struct FatalError {};

void Throw(const char *) { throw FatalError(); }

char *base_args[] = {(char *)"ostrel"};

void ResetCommandLine(void)
{
  // The footer appends its options to the command line.
  for (int i = 1; i < myargc; i++)
    Z_Free(myargv[i]);
  Z_Free(myargv);
  myargv = (char **)Z_Malloc(sizeof(char *), PU_STATIC, NULL);
  myargv[0] = base_args[0];
  myargc = 1;
}

void ReadRecords(const uint8_t *data, size_t size, const byte *first)
{
  demobuffer = data;
  demolength = (int)size;
  demo_p = first;
  demoplayback = vtrue;
  singledemo = vfalse;
  ticcmd_t cmd;
  // Every read advances by a record or ends the demo.
  for (size_t n = 0; demoplayback; n++) {
    if (n > size)
      abort();
    G_ReadDemoTiccmd(&cmd);
    if (demo_p < data || demo_p > data + size)
      abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    I_ErrorHook = Throw;
    myargv = (char **)Z_Malloc(sizeof(char *), PU_STATIC, NULL);
    myargv[0] = base_args[0];
    myargc = 1;
    return true;
  }();
  (void)ready;
  if (size > (size_t)1 << 20)
    return 0;

  // A copy of exactly the input's size, so that a read past it is caught.
  std::vector<uint8_t> bytes(data, data + size);
  const uint8_t *d = bytes.data();
  try {
    const byte *first = G_ReadDemoHeaderEx(d, size, RDH_SKIP_HEADER);
    if (first) {
      if (first < d || first > d + size)
        abort();
      ReadRecords(d, size, first);
    }
    // A safe read refuses the same header with a fatal error.
    G_ReadDemoHeaderEx(d, size, RDH_SAFE | RDH_SKIP_HEADER);
  } catch (FatalError &) {
  }

  try {
    size_t at;
    if (G_FindDemoFooter(d, size, &at)) {
      if (at + 12 > size)
        abort();
      if (CheckWadBufIntegrity(d + at, size - at)) {
        waddata_t waddata;
        WadDataInit(&waddata);
        R_DemoEx_GetParams(d + at, size - at, &waddata);
        WadDataFree(&waddata);
      }
    }
  } catch (FatalError &) {
  }

  ResetCommandLine();
  for (int i = 0; i < OVERFLOW_MAX; i++)
    overflows[i].footer = 0;
  spechit_baseaddr = 0;
  demoplayback = vfalse;
  return 0;
}
