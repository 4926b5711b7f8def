// The neighbours that movement calls but that are not built yet: the level's
// arrays and blockmap, the renderer's point queries, state changes, damage and
// pickups, projectile explosions, line and sector specials, the overflow
// emulation, the screens' tracers, weapon sprites and use, the queued command
// step and the demo's view helpers. Each declaration moves to its own
// module's header, and its stand-in body out of p_moveinterim.cpp, when that
// module is built.
#ifndef P_MOVEINTERIM_H
#define P_MOVEINTERIM_H

#include <cstdint>

#include "d_player.h"
#include "m_fixed.h"
#include "p_blockmap.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"

extern int skyflatnum;
extern int validcount;
extern int totallive;

// The renderer's point queries.
int R_PointOnSide(fixed_t x, fixed_t y, const node_t *node);
subsector_t *R_PointInSubsector(fixed_t x, fixed_t y);

// Damage, pickups, projectiles.
void P_DamageMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, int damage);
void P_TouchSpecialThing(mobj_t *special, mobj_t *toucher);
void P_ExplodeMissile(mobj_t *mo);
// Patchable misc value: same-species projectiles hurt when it is 1.
extern int monsters_infight;

// Specials.
void P_CrossSpecialLine(line_t *line, int side, mobj_t *thing);
void P_PlayerInSpecialSector(player_t *player);

// The overflow emulation.
typedef struct spechit_overrun_param_s {
  line_t *line;
  line_t **spechit;
  int *numspechit;
  fixed_t *tmbbox;
  fixed_t *tmfloorz;
  fixed_t *tmceilingz;
  vboolean *crushchange;
  vboolean *nofit;
} spechit_overrun_param_t;
struct intercept_s;
void SpechitOverrun(spechit_overrun_param_t *params);
void InterceptsOverrun(int num_intercepts, struct intercept_s *intercept);

// The screens' tracers.
void CheckLinesCrossTracer(line_t *line);
void ClearLinesCrossTracer(void);
void CheckThingsHealthTracer(mobj_t *mobj);

// Weapons, use, queued commands.
void P_MovePsprites(player_t *player);
void P_UseLines(player_t *player);
void P_RunPlayerCommands(int playernum);

// View pitch and the demo's view helpers.
extern int viewangleoffset;
void CheckPitch(angle_t *pitch);
angle_t R_SmoothPlaying_Add(int delta);
angle_t R_SmoothPlaying_Get(player_t *player);
angle_t R_DemoEx_ReadMLook(void);
void R_DemoEx_WriteMLook(angle_t pitch);

#endif
