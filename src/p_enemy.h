// Monster behaviour and the actions of dying things.
#ifndef P_ENEMY_H
#define P_ENEMY_H

#include "p_mobj.h"

// A weapon shot wakes the monsters that can hear it; target is who they
// will hunt, emitter where the noise starts.
void P_NoiseAlert(mobj_t *target, mobj_t *emitter);

#endif
