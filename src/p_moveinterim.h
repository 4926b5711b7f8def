// What movement takes from its neighbours: the screens' line tracer
// (p_tracers) and the renderer's search stamp.
#ifndef P_MOVEINTERIM_H
#define P_MOVEINTERIM_H

#include <cstdint>

#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"

// The search stamp of lines and sectors, the renderer's (r_main).
extern int validcount;

#endif
