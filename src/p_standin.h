// The neighbours that map loading, spawning, damage and the level life cycle
// call but that are not built yet: monsters, the tracers and
// the automap of the screens, the renderer's interpolation and the
// start-up's choices. Each declaration
// moves to its own module's header, and its stand-in body out of
// p_standin.cpp, when that module is built.
#ifndef P_STANDIN_H
#define P_STANDIN_H

#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"

// Script functions of the message queue (p_user).

// Tracers (screens): nothing is traced.
void CheckGivenDamageTracer(mobj_t *source, int damage);
void CheckThingsPickupTracer(mobj_t *special);
void TracerClearStarts(void);
void TracerAddPlayerStart(int num, int index);
void TracerAddDeathmatchStart(int num, int index);
int TracerGetPlayerStart(int index);
int TracerGetDeathmatchStart(int index);
// Reads the tracer options of the command line.
void InitTracers(void);
void CheckThingsHealthTracer(mobj_t *t);


#endif
