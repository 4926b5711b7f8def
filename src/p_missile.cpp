// Projectiles, puffs and blood.
//
// Each spawner draws from its own class in a fixed order, one draw per
// statement, after the spawn's own draw: demos replay only with that order.

#include "p_missile.h"

#include "g_compat.h"
#include "m_random.h"
#include "p_attack.h"
#include "p_map.h"
#include "p_maputl.h"
#include "r_main.h"
#include "s_sound.h"

// A random height offset of up to about 4 units either way.
static fixed_t jitter(pr_class_t cls)
{
  int r1 = P_Random(cls);
  int r2 = P_Random(cls);
  return (r1 - r2) << 10;
}

static void shorten_first_tics(mobj_t *mo, pr_class_t cls)
{
  mo->tics -= P_Random(cls) & 3;
  if (mo->tics < 1)
    mo->tics = 1;
}

void P_SpawnPuff(fixed_t x, fixed_t y, fixed_t z)
{
  z += jitter(pr_spawnpuff);
  mobj_t *th = P_SpawnMobj(x, y, z, MT_PUFF);
  th->momz = FRACUNIT;
  shorten_first_tics(th, pr_spawnpuff);
  if (attackrange == MELEERANGE)
    P_SetMobjState(th, S_PUFF3);
}

void P_SpawnBlood(fixed_t x, fixed_t y, fixed_t z, int damage)
{
  z += jitter(pr_spawnblood);
  mobj_t *th = P_SpawnMobj(x, y, z, MT_BLOOD);
  th->momz = 2 * FRACUNIT;
  shorten_first_tics(th, pr_spawnblood);
  if (damage <= 12 && damage >= 9)
    P_SetMobjState(th, S_BLOOD2);
  else if (damage < 9)
    P_SetMobjState(th, S_BLOOD3);
}

void P_ExplodeMissile(mobj_t *mo)
{
  mo->momx = mo->momy = mo->momz = 0;
  P_SetMobjState(mo, (statenum_t)mobjinfo[mo->type].deathstate);
  shorten_first_tics(mo, pr_explode);
  mo->flags &= ~MF_MISSILE;
  if (mo->info->deathsound)
    S_StartSound(mo, mo->info->deathsound);
}

void P_CheckMissileSpawn(mobj_t *th)
{
  shorten_first_tics(th, pr_missile);

  // Half a step at once, so that a shot fired point blank still meets what
  // stands before the shooter.
  th->x += th->momx >> 1;
  th->y += th->momy >> 1;
  th->z += th->momz >> 1;

  // Later engines launch other things like projectiles (grenades) that are
  // not checked here.
  if (compatibility_level >= jov_compatibility && !(th->flags & MF_MISSILE))
    return;

  if (!P_TryMove(th, th->x, th->y, vfalse))
    P_ExplodeMissile(th);
}

// The momentum of a projectile of the type's speed along the angle.
static void launch(mobj_t *th, angle_t an)
{
  th->angle = an;
  an >>= ANGLETOFINESHIFT;
  th->momx = FixedMul(th->info->speed, finecosine[an]);
  th->momy = FixedMul(th->info->speed, finesine[an]);
}

mobj_t *P_SpawnMissile(mobj_t *source, mobj_t *dest, mobjtype_t type)
{
  mobj_t *th = P_SpawnMobj(source->x, source->y, source->z + 4 * 8 * FRACUNIT, type);
  if (th->info->seesound)
    S_StartSound(th, th->info->seesound);
  P_SetTarget(&th->target, source);  // never hits its shooter; credits it

  angle_t an = R_PointToAngle2(source->x, source->y, dest->x, dest->y);
  // An invisible target spoils the aim.
  if (dest->flags & MF_SHADOW) {
    int r1 = P_Random(pr_shadow);
    int r2 = P_Random(pr_shadow);
    an += (angle_t)((r1 - r2) << 20);
  }
  launch(th, an);

  // The flight time in tics; a patched speed of 0 or less flies one tic.
  int64_t dist = P_AproxDistance(dest->x - source->x, dest->y - source->y);
  if (th->info->speed > 0)
    dist /= th->info->speed;
  else
    dist = 1;
  if (dist < 1)
    dist = 1;
  fixed_t dz = dest->z - source->z;
  th->momz = (fixed_t)(dz / dist);

  P_CheckMissileSpawn(th);
  return th;
}

void P_SpawnPlayerMissile(mobj_t *source, mobjtype_t type)
{
  angle_t an = source->angle;
  fixed_t slope;
  // Later engines prefer what is not a friend: a friend in line is aimed at
  // only when three aims found nothing else.
  uint64_t mask = compatibility_level >= jov_compatibility ? MF_FRIEND : 0;
  do {
    slope = P_AimLineAttack(source, an, 16 * 64 * FRACUNIT, mask);
    if (!linetarget)
      slope = P_AimLineAttack(source, an += 1 << 26, 16 * 64 * FRACUNIT, mask);
    if (!linetarget)
      slope = P_AimLineAttack(source, an -= 2 << 26, 16 * 64 * FRACUNIT, mask);
    if (!linetarget) {
      an = source->angle;
      slope = 0;
    }
  } while (mask && (mask = 0, !linetarget));

  mobj_t *th = P_SpawnMobj(source->x, source->y, source->z + 4 * 8 * FRACUNIT, type);
  if (th->info->seesound)
    S_StartSound(th, th->info->seesound);
  P_SetTarget(&th->target, source);
  launch(th, an);
  th->momz = FixedMul(th->info->speed, slope);
  P_CheckMissileSpawn(th);
}
