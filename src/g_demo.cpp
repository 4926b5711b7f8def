// Demo recording and playback control.

#include "g_demo.h"

#include <initializer_list>

#include "g_k7n.h"
#include "g_state.h"
#include "lprintf.h"
#include "i_sysfile.h"
#include "m_argv.h"
#include "z_zone.h"

vboolean doSkip;
vboolean demo_stoponnext;
vboolean demo_stoponend;

vboolean ParamsMatchingCheck(void)
{
  vboolean recording = M_CheckParm("-record") || M_CheckParm("-recordfrom") ||
                       M_CheckParm("-recordfromto");
  vboolean playingback = M_CheckParm("-playdemo") || M_CheckParm("-timedemo") ||
                         M_CheckParm("-fastdemo");
  if (recording && playingback)
    I_Error("Params are not matching: Can not being played back and recorded at the same time.");
  return playingback;
}

// Demo recording arrives with the demo issue; until then nothing is recorded
// and nothing needs finishing.
vboolean G_CheckDemoStatus(void) { return vfalse; }
void I_DemoExShutdown(void) {}

// Stand-ins until demo files are read and written: playback ends at once,
// nothing is recorded, and a skip never starts.
void G_DoPlayDemo(void)
{
  gameaction = ga_nothing;
  demoplayback = vfalse;
}
void G_ReadDemoTiccmd(ticcmd_t *) {}
void G_ReadDemoContinueTiccmd(ticcmd_t *) {}
void G_WriteDemoTiccmd(ticcmd_t *) {}
void G_SkipDemoCheck(void) {}
void G_SkipDemoStart(void) {}
void G_SkipDemoStop(void) { doSkip = vfalse; }
void R_SmoothPlaying_Reset(player_t *) {}

int IsDemoPlayback(void)
{
  for (const char *option : {"-playdemo", "-timedemo", "-fastdemo"}) {
    int p = M_CheckParm(option);
    if (p && p < myargc - 1)
      return p;
  }
  return 0;
}

vboolean netdemo;
const char *defdemoname;

int IsDemoContinue(void)
{
  int p = M_CheckParm("-recordfromto");
  if (!p || p >= myargc - 2)
    return 0;
  char *found = I_FindFile(myargv[p + 1], ".lmp");
  if (!found)
    return 0;
  Z_Free(found);
  return p;
}

void G_DeferedPlayDemo(const char *name)
{
  defdemoname = name;
  gameaction = ga_playdemo;
}

// Recording and continuing arrive with the demo format; until then nothing
// is written.
void G_RecordDemo(const char *) {}
void G_BeginRecording(void) {}
void G_CheckDemoContinue(void) {}
// Of the demo extras' options only "-levelstat" is read so far.
void k7n_InitCommandLine(void) { stats_level = M_CheckParm("-levelstat") != 0; }
