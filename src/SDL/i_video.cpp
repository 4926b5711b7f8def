// Window, video modes and frame presentation.

#include "i_video.h"

#include <SDL.h>

#include "lprintf.h"

// The window comes with the video issue; until then only the library itself
// is brought up, so that the start-up order stays the one it will be.
void I_PreInitGraphics(void)
{
  if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0)
    I_Error("Could not initialize SDL [%s]", SDL_GetError());
  atexit(SDL_Quit);
}

void I_EnableKeyEvents(void)
{
  SDL_EnableUNICODE(1);
  SDL_EnableKeyRepeat(500, 30);
}

void I_LoadCustomFonts(void) {}
