// The neighbours that map loading, spawning, damage and the level life cycle
// call but that are not built yet: monsters and
// the automap of the screens, the renderer's interpolation and the
// start-up's choices. Each declaration
// moves to its own module's header when that module is built; the tracers'
// entry points come from p_tracers.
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

#endif
