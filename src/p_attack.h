// Aiming, hitscan attacks, using lines and blast damage: the ray queries of
// combat and interaction, each a walk along a segment nearest crossing first.
#ifndef P_ATTACK_H
#define P_ATTACK_H

#include <cstdint>

#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "tables.h"

// The reach of a melee attack, and of bullets and auto-aim.
#define MELEERANGE (64 * FRACUNIT)
#define MISSILERANGE (32 * 64 * FRACUNIT)

// What the last P_AimLineAttack found, or NULL.
extern mobj_t *linetarget;
// The length of the current aim or shot.
extern fixed_t attackrange;

// Finds what the shooter would hit along the angle; the slope to it, or 0 when
// nothing was found. The aim passes over objects that share a flag of the
// mask with the shooter (MF_FRIEND or 0), unless they are players.
fixed_t P_AimLineAttack(mobj_t *t1, angle_t angle, fixed_t distance, uint64_t mask);
// An instant shot: triggers shoot specials, puffs on walls, blood on objects.
void P_LineAttack(mobj_t *t1, angle_t angle, fixed_t distance, fixed_t slope, int damage);
// The player's use ray, 64 units along its facing.
void P_UseLines(player_t *player);
// Blast damage around the spot, credited to the source, falling off by one
// point per unit of distance.
void P_RadiusAttack(mobj_t *spot, mobj_t *source, int damage);

#endif
