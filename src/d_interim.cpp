// Interim definitions of services whose own modules are being written in
// parallel; see d_interim.h. Each does the least its callers rely on.

#include "d_interim.h"

#include <cstring>

#include "p_ident.h"
#include "z_zone.h"

// --- map objects and players

void P_MobjThinker(void *) {}

mobj_t *P_SpawnMobj(fixed_t x, fixed_t y, fixed_t z, mobjtype_t type)
{
  mobj_t *mo = (mobj_t *)Z_Calloc(1, sizeof(*mo), PU_LEVEL, NULL);
  mo->x = x;
  mo->y = y;
  mo->z = z;
  mo->type = type;
  mo->thinker.function = P_MobjThinker;
  P_AddThinker(&mo->thinker);
  P_IdentGetID(mo, &mo->id);
  return mo;
}

void P_RemoveMobj(mobj_t *mobj)
{
  P_IdentReleaseID(&mobj->id);
  P_RemoveThinker(&mobj->thinker);
}

void P_RespawnSpecials(void) {}
