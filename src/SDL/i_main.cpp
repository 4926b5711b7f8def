// The process entry: argument copy, configuration, exit and signal handlers,
// priority, the platform's first steps, then the start-up and the main loop.

#include <cstdlib>
#include <cstring>

#include "d_main.h"
#include "g_demo.h"
#include "i_system.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_config.h"
#include "z_zone.h"

int SDL_main(int argc, char **argv)
{
  I_RegisterFirstExitHandler();
  myargc = argc;
  myargv = (char **)Z_Malloc(sizeof(myargv[0]) * (size_t)myargc, PU_STATIC, NULL);
  memcpy(myargv, argv, sizeof(myargv[0]) * (size_t)myargc);

  ParamsMatchingCheck();

  lprintf(LO_INFO, "M_LoadDefaults: Load system defaults.\n");
  M_LoadDefaults();
  lprintf(LO_INFO, "\n");

  PrintVer();

  atexit(Z_Close);
  Z_Init();
  atexit(I_Quit);

  I_InstallSignalHandlers();

  I_SetAffinityMask();
  I_SetProcessPriority();

  I_PreInitGraphics();
  I_EnableKeyEvents();
  I_LoadCustomFonts();

  D_VornMain();
  return 0;
}

int main(int argc, char **argv)
{
  return SDL_main(argc, argv);
}
