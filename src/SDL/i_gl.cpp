// The OpenGL context's platform side, over SDL.

#include "i_gl.h"

#include <SDL.h>

#include "i_video.h"

// Thin wrappers that pass the renderer's requests to SDL and turn its error returns into plain
// results: 0 for an unreadable attribute, -1 for a failed ramp call. Both attribute functions
// translate their enum through I_GL_Attr first.
void *I_GL_GetProcAddress(const char *name)
{
  return SDL_GL_GetProcAddress(name);
}

void I_GL_SwapBuffers(void)
{
  SDL_GL_SwapBuffers();
}

static SDL_GLattr I_GL_Attr(i_gl_attr_e attr)
{
  switch (attr) {
  case I_GL_BUFFER_SIZE: return SDL_GL_BUFFER_SIZE;
  case I_GL_DEPTH_SIZE: return SDL_GL_DEPTH_SIZE;
  case I_GL_MULTISAMPLEBUFFERS: return SDL_GL_MULTISAMPLEBUFFERS;
  // Leaves the switch for the shared return, which also serves a value outside the enum.
  case I_GL_MULTISAMPLESAMPLES: break;
  }
  return SDL_GL_MULTISAMPLESAMPLES;
}

void I_GL_SetAttribute(i_gl_attr_e attr, int value)
{
  SDL_GL_SetAttribute(I_GL_Attr(attr), value);
}

int I_GL_GetAttribute(i_gl_attr_e attr)
{
  int value = 0;
  if (SDL_GL_GetAttribute(I_GL_Attr(attr), &value) < 0)
    return 0;
  return value;
}

int I_GetGammaRamp(uint16_t *red, uint16_t *green, uint16_t *blue)
{
  return SDL_GetGammaRamp(red, green, blue) < 0 ? -1 : 0;
}

int I_SetGammaRamp(const uint16_t *red, const uint16_t *green, const uint16_t *blue)
{
  return SDL_SetGammaRamp(red, green, blue) < 0 ? -1 : 0;
}

const byte *I_GetSoftwareSurface(int *pitch)
{
  SDL_Surface *s = vid_8ingl.screen;
  // On a null return *pitch is left unwritten, so callers must test the pointer first.
  if (!s || !s->pixels)
    return NULL;
  *pitch = s->pitch;
  return (const byte *)s->pixels;
}
