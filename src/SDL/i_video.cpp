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

int I_GetModifierState(void)
{
  SDLMod mod = SDL_GetModState();
  int bits = 0;
  if (mod & KMOD_SHIFT)
    bits |= IMOD_SHIFT;
  if (mod & KMOD_CTRL)
    bits |= IMOD_CTRL;
  if (mod & KMOD_ALT)
    bits |= IMOD_ALT;
  if (mod & KMOD_META)
    bits |= IMOD_META;
  return bits;
}
