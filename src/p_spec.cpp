// Line and sector specials. Stand-in until the specials are built.

#include "p_spec.h"

void P_UpdateSpecials(void) {}
