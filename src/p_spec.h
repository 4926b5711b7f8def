// Line and sector specials.
#ifndef P_SPEC_H
#define P_SPEC_H

#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

// The per-tic update of animations, buttons and level timers.
void P_UpdateSpecials(void);

// A thing uses a line from the side given (0 front, 1 back); false when the
// use was refused.
vboolean P_UseSpecialLine(mobj_t *thing, line_t *line, int side);
// A shot hits a line with a special.
void P_ShootSpecialLine(mobj_t *thing, line_t *line);

#endif
