// Renderer entry points and shared renderer state.
// Only what the lump directory needs is here so far.
#ifndef R_MAIN_H
#define R_MAIN_H

#include "vtypes.h"

// Whether the lump directory holds internal high-resolution textures (a
// non-empty HI_START..HI_END block); set by W_Init each time it builds.
extern vboolean r_have_internal_hires;

#endif
