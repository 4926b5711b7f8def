// Start-up sequence.

#include "d_main.h"

#include <cctype>
#include <cstring>

#include "g_state.h"
#include "lprintf.h"
#include "m_argv.h"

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

void D_VornMain(void)
{
  D_InitLogging();
  L_SetupConsoleMasks();
  nodrawers = M_CheckParm("-nodraw") != 0;
  nosfxparm = M_CheckParm("-nosound") != 0;
  // The data file search and the rest of the start-up arrive with the next
  // issues; without a main data file the start-up ends here.
  I_Error("IdentifyVersion: IWAD not found\n");
}
