// Stand-ins for the neighbours of movement that are not built yet; see
// p_moveinterim.h. Each does the least its callers rely on.

#include "p_moveinterim.h"

#include "d_interim.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"
#include "p_heights.h"
#include "p_maputl.h"
#include "p_player.h"
#include "s_sound.h"

// --- map objects, damage and pickups, projectiles

void P_DamageMobj(mobj_t *target, mobj_t *, mobj_t *, int damage)
{
  if (!(target->flags & MF_SHOOTABLE) || target->health <= 0)
    return;
  target->health -= damage;
  if (target->player)
    target->player->health = target->health;
}

void P_TouchSpecialThing(mobj_t *, mobj_t *) {}

void P_ExplodeMissile(mobj_t *mo)
{
  mo->momx = mo->momy = mo->momz = 0;
  P_SetMobjState(mo, (statenum_t)mobjinfo[mo->type].deathstate);
  mo->tics -= P_Random(pr_explode) & 3;
  if (mo->tics < 1)
    mo->tics = 1;
  mo->flags &= ~MF_MISSILE;
  if (mo->info->deathsound)
    S_StartSound(mo, mo->info->deathsound);
}

int monsters_infight;

// --- specials, the line tracer

void P_CrossSpecialLine(line_t *, int, mobj_t *) {}
void P_PlayerInSpecialSector(player_t *) {}
void CheckLinesCrossTracer(line_t *) {}
void ClearLinesCrossTracer(void) {}

// --- weapons, use

void P_MovePsprites(player_t *) {}
void P_UseLines(player_t *) {}

// --- view pitch and the demo's view helpers

void CheckPitch(angle_t *pitch)
{
  *pitch &= 0xFFFF0000u;
}

angle_t R_SmoothPlaying_Add(int)
{
  return 0;
}

angle_t R_SmoothPlaying_Get(player_t *player)
{
  return player->mo->angle;
}

angle_t R_DemoEx_ReadMLook(void)
{
  return 0;
}

void R_DemoEx_WriteMLook(angle_t) {}
