// Stand-ins for the neighbours of map loading and the level life cycle; see
// p_standin.h. Each does the least its callers rely on.

#include "p_standin.h"

fixed_t bulletslope;
void P_SetupPsprites(player_t *) {}

int initial_health = 100;
int initial_bullets = 50;
int maxammo[NUMAMMO] = {200, 50, 300, 50};

void P_SpawnSpecials(void) {}
void P_InitSwitchList(void) {}
void P_InitPicAnims(void) {}
void P_SpawnBrainTargets(void) {}

void TracerClearStarts(void) {}
void TracerAddPlayerStart(int, int) {}
void TracerAddDeathmatchStart(int, int) {}
int TracerGetPlayerStart(int) { return 0; }
int TracerGetDeathmatchStart(int) { return 0; }
void CheckThingsHealthTracer(mobj_t *) {}

void R_SetBoxSkybox(int) {}
int R_BoxSkyboxNumForName(const char *) { return -1; }
void R_StopAllInterpolations(void) {}

vboolean demo_warp;
int demo_skiptics;
