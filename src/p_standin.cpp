// Stand-ins for the neighbours of map loading and the level life cycle; see
// p_standin.h. Each does the least its callers rely on.

#include "p_standin.h"

void CheckGivenDamageTracer(mobj_t *, int) {}
void CheckThingsPickupTracer(mobj_t *) {}
void TracerClearStarts(void) {}
void TracerAddPlayerStart(int, int) {}
void TracerAddDeathmatchStart(int, int) {}
int TracerGetPlayerStart(int) { return 0; }
int TracerGetDeathmatchStart(int) { return 0; }
void InitTracers(void) {}
void CheckThingsHealthTracer(mobj_t *) {}


