// The neighbours that movement calls but that are not built yet: the
// screens' line tracer. Each
// declaration moves to its own
// module's header, and its stand-in body out of p_moveinterim.cpp, when that
// module is built.
#ifndef P_MOVEINTERIM_H
#define P_MOVEINTERIM_H

#include <cstdint>

#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"

// The search stamp of lines and sectors, the renderer's (r_main).
extern int validcount;

// The screens' line tracer.
void CheckLinesCrossTracer(line_t *line);
void ClearLinesCrossTracer(void);

#endif
