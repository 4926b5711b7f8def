// Start-up sequence.

#include "d_main.h"

#include <cctype>
#include <cstring>

#include "d_files.h"
#include "g_state.h"
#include "i_sysfile.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_file.h"
#include "tables.h"
#include "w_wad.h"
#include "z_zone.h"

static void L_ReadMask(const char *option, const char *what, int *mask)
{
  int p = M_CheckParm(option);
  if (!p)
    return;
  lprintf(LO_DEBUG, "%s", what);
  if (p + 1 < myargc && myargv[p + 1][0] != '-') {
    *mask = 0;
    for (const char *c = myargv[p + 1]; *c; c++) {
      int u = toupper((unsigned char)*c);
      const char *at = strchr(LO_LETTERS, u);
      if (u && at) {
        *mask |= 1 << (at - LO_LETTERS);
        lprintf(LO_DEBUG, "%c", u);
      }
    }
  }
  lprintf(LO_DEBUG, "\n");
}

void L_SetupConsoleMasks(void)
{
  L_ReadMask("-cout", "mask for stdout console output: ", &cons_output_mask);
  L_ReadMask("-cerr", "mask for stderr console output: ", &cons_error_mask);
}

static vboolean IsNetClient(void) { return netgame && !netserver && !solonet; }

// "-file": every following argument up to the next option, searched with
// ".wad"; one that is not found is skipped.
static void D_AddAddOns(void)
{
  int p = M_CheckParm("-file");
  if (!p)
    return;
  for (p++; p < myargc && myargv[p][0] != '-'; p++) {
    char *found = I_FindFile(myargv[p], ".wad");
    if (found) {
      D_AddFile(found, source_pwad);
      Z_Free(found);
    }
  }
}

// The demo to play, given as a file, is loaded as a lump of its own.
static void D_AddDemoLump(void)
{
  int p = M_CheckParm("-playdemo");
  if (!p || p >= myargc - 1) {
    p = M_CheckParm("-fastdemo");
    if (!p || p >= myargc - 1)
      p = M_CheckParm("-timedemo");
  }
  if (!p || p >= myargc - 1)
    return;
  char *name = M_AddDefaultExtension(myargv[p + 1], "lmp");
  char *found = I_FindFile(name, NULL);
  if (found) {
    lprintf(LO_CONFIRM, "Playing demo %s\n", found);
    D_AddFile(found, source_lmp);
    Z_Free(found);
  } else {
    lprintf(LO_CONFIRM, "Demo file %s not found, assuming %s is a lump name\n", name, myargv[p + 1]);
  }
  Z_Free(name);
}

void D_VornMain(void)
{
  D_InitLogging();
  L_SetupConsoleMasks();

  M_ExpandResponseFiles(FindResponseFile);

  if (!IsNetClient()) {
    DoLooseFiles();
    IdentifyVersion();
  }

  nodrawers = M_CheckParm("-nodraw") != 0;
  nosfxparm = M_CheckParm("-nosound") != 0;

  if (!IsNetClient()) {
    D_AddFile("ostrel.wad", source_auto_load);
    D_AddAddOns();
    D_AddDemoLump();
  }

  lprintf(LO_INFO, "W_Init: Init WADfiles.\n");
  W_Init();
  lprintf(LO_INFO, "\n");

  // The renderer's set-up reads its tables first; the rest of it, and of the
  // start-up, arrives with the next steps.
  lprintf(LO_INFO, "R_Init: Init VORN refresh daemon - ");
  R_LoadTrigTables();
  lprintf(LO_INFO, "\n");
}
