// Line and sector specials. Stand-in until the specials are built.

#include "p_spec.h"

void P_UpdateSpecials(void) {}
vboolean P_UseSpecialLine(mobj_t *, line_t *, int) { return vfalse; }
void P_ShootSpecialLine(mobj_t *, line_t *) {}
