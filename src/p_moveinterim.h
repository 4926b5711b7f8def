// The neighbours that movement calls but that are not built yet: damage
// and pickups, projectile explosions, line and
// sector specials, the screens' line tracer, weapon sprites and use and the
// demo's view helpers. Each declaration moves to its own
// module's header, and its stand-in body out of p_moveinterim.cpp, when that
// module is built.
#ifndef P_MOVEINTERIM_H
#define P_MOVEINTERIM_H

#include <cstdint>

#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"

// The search stamp of lines and sectors, the renderer's (r_main).
extern int validcount;

// Damage, pickups, projectiles.
void P_DamageMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, int damage);
void P_TouchSpecialThing(mobj_t *special, mobj_t *toucher);
void P_ExplodeMissile(mobj_t *mo);
// Patchable misc value: same-species projectiles hurt when it is 1.
extern int monsters_infight;

// Specials.
void P_CrossSpecialLine(line_t *line, int side, mobj_t *thing);
void P_PlayerInSpecialSector(player_t *player);

// The screens' line tracer.
void CheckLinesCrossTracer(line_t *line);
void ClearLinesCrossTracer(void);

// Weapons, use.
void P_MovePsprites(player_t *player);
void P_UseLines(player_t *player);

// View pitch and the demo's view helpers.
void CheckPitch(angle_t *pitch);
angle_t R_SmoothPlaying_Add(int delta);
angle_t R_SmoothPlaying_Get(player_t *player);
angle_t R_DemoEx_ReadMLook(void);
void R_DemoEx_WriteMLook(angle_t pitch);

#endif
