// Line and sector specials.
#ifndef P_SPEC_H
#define P_SPEC_H

// The per-tic update of animations, buttons and level timers.
void P_UpdateSpecials(void);

#endif
