// The neighbours that map loading, spawning, damage and the level life cycle
// call but that are not built yet: monsters and
// the automap of the screens, the renderer's sky and interpolation and the
// start-up's choices. Each declaration
// moves to its own module's header, and its stand-in body out of
// p_standin.cpp, when that module is built.
#ifndef P_STANDIN_H
#define P_STANDIN_H

#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"

// Script functions of the message queue (p_user).

// Renderer: box skies.
void R_SetBoxSkybox(int texture);
int R_BoxSkyboxNumForName(const char *name);

#endif
