// Switch textures and buttons.
#ifndef P_SWITCH_H
#define P_SWITCH_H

#include "r_defs.h"

// A used switch line: its texture flips to the other of its pair; a
// repeatable one (useAgain) flips back after a second, a once-only one is
// used up.
void P_ChangeSwitchTexture(line_t *line, int useAgain);

#endif
