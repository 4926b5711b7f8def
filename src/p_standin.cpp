// Stand-ins for the neighbours of map loading and the level life cycle; see
// p_standin.h. Each does the least its callers rely on.

#include "p_standin.h"

void P_InitSwitchList(void) {}
void P_InitPicAnims(void) {}

void CheckGivenDamageTracer(mobj_t *, int) {}
void CheckThingsPickupTracer(mobj_t *) {}
void TracerClearStarts(void) {}
void TracerAddPlayerStart(int, int) {}
void TracerAddDeathmatchStart(int, int) {}
int TracerGetPlayerStart(int) { return 0; }
int TracerGetDeathmatchStart(int) { return 0; }
void InitTracers(void) {}
void CheckThingsHealthTracer(mobj_t *) {}

vboolean P_IsSecret(const sector_t *sec)
{
  return sec->special == 9 || (sec->special & 0x80);
}
vboolean P_WasSecret(const sector_t *sec)
{
  return sec->oldspecial == 9 || (sec->oldspecial & 0x80);
}

void R_SetBoxSkybox(int) {}
int R_BoxSkyboxNumForName(const char *) { return -1; }

void T_Scroll(scroll_t *) {}

vboolean levelTimer;
int levelTimeCount;
vboolean levelFragLimit;
int levelFragLimitCount;

void P_SpawnFrictionThinkers(void) {}
