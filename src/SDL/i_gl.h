// The OpenGL context's platform side: procedure lookup, buffer swap, the
// context's attributes, the display's gamma ramps and the software surface of
// the software image shown through OpenGL. The OpenGL renderer reaches SDL
// only through these.
#ifndef I_GL_H
#define I_GL_H

#include <cstdint>

#include "vtypes.h"

// An entry point of the current context by name; never null under SDL, which
// hands out a do-nothing stub for names the driver does not know.
void *I_GL_GetProcAddress(const char *name);
void I_GL_SwapBuffers(void);

typedef enum {
  I_GL_BUFFER_SIZE,
  I_GL_DEPTH_SIZE,
  I_GL_MULTISAMPLEBUFFERS,
  I_GL_MULTISAMPLESAMPLES,
} i_gl_attr_e;
// Asked for before the next OpenGL mode is set.
void I_GL_SetAttribute(i_gl_attr_e attr, int value);
// The current context's value; 0 when it cannot be read.
int I_GL_GetAttribute(i_gl_attr_e attr);

// The display's ramps, 256 entries per channel: 0 on success, -1 when they
// cannot be read or set. A null channel is left as it is when setting.
int I_GetGammaRamp(uint16_t *red, uint16_t *green, uint16_t *blue);
int I_SetGammaRamp(const uint16_t *red, const uint16_t *green, const uint16_t *blue);

// The off-screen software surface of the software image shown through
// OpenGL: its first pixel and its row pitch in bytes; null when there is none.
const byte *I_GetSoftwareSurface(int *pitch);

#endif
