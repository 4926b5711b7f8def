// Demo recording and playback control.

#include "g_demo.h"

#include <initializer_list>

#include "lprintf.h"
#include "m_argv.h"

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

int IsDemoPlayback(void)
{
  for (const char *option : {"-playdemo", "-timedemo", "-fastdemo"}) {
    int p = M_CheckParm(option);
    if (p && p < myargc - 1)
      return p;
  }
  return 0;
}
