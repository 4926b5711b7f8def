// Projectiles, puffs and blood: the spawners every attack shares.
#ifndef P_MISSILE_H
#define P_MISSILE_H

#include "info.h"
#include "m_fixed.h"
#include "p_mobj.h"

// The bullet puff at a hit point; a melee hit shows no spark.
void P_SpawnPuff(fixed_t x, fixed_t y, fixed_t z);
// Blood at a hit point, smaller for smaller damage.
void P_SpawnBlood(fixed_t x, fixed_t y, fixed_t z, int damage);
// Stops a projectile and puts it into its explosion.
void P_ExplodeMissile(mobj_t *mo);
// The first half-step of a new projectile: one launched into a wall or an
// object explodes where it starts.
void P_CheckMissileSpawn(mobj_t *th);
// A monster's projectile aimed at dest's feet; returned also when it
// exploded at once.
mobj_t *P_SpawnMissile(mobj_t *source, mobj_t *dest, mobjtype_t type);
// A player's projectile along the body's facing, aimed up or down at what
// is in front.
void P_SpawnPlayerMissile(mobj_t *source, mobjtype_t type);

#endif
