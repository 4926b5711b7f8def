// The neighbours that map loading, spawning and the level life cycle call
// but that are not built yet: weapons, specials, monsters, the tracers and
// the automap of the screens, the renderer's sky and interpolation, the demo
// skip and the start-up's choices. Each declaration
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

// Weapons (p_pspr): no weapon sprites.
extern fixed_t bulletslope;
void P_SetupPsprites(player_t *player);

// Pickups and damage (p_inter): the patchable starting values.
extern int initial_health;
extern int initial_bullets;
extern int maxammo[NUMAMMO];

// Specials, switches and animations (p_spec, p_switch): none.
void P_SpawnSpecials(void);
void P_InitSwitchList(void);
void P_InitPicAnims(void);

// Bosses (p_enemy): no brain targets.
void P_SpawnBrainTargets(void);

// Script functions of the message queue (p_user).

// Tracers (screens): nothing is traced.
void TracerClearStarts(void);
void TracerAddPlayerStart(int num, int index);
void TracerAddDeathmatchStart(int num, int index);
int TracerGetPlayerStart(int index);
int TracerGetDeathmatchStart(int index);
void CheckThingsHealthTracer(mobj_t *t);

// Renderer: box skies and interpolation.
void R_SetBoxSkybox(int texture);
int R_BoxSkyboxNumForName(const char *name);
void R_StopAllInterpolations(void);

// The demo skip (g_demo).
extern vboolean demo_warp;
extern int demo_skiptics;

#endif
