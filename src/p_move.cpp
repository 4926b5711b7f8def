// Map object movement.
//
// Sections:
//   1. Horizontal movement and friction
//   2. Vertical movement
//   3. Sector friction and move factors
//   4. Tipping off ledges
//
// Nearly every rule has a compatibility branch: the older engines moved,
// stopped and slid differently, and their demos replay only with each
// difference in place.

#include "p_move.h"

#include <cstdint>
#include <cstddef>
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "m_bbox.h"
#include "p_heights.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_missile.h"
#include "p_setup.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "s_sound.h"
#include "r_main.h"

static vboolean sentient(const mobj_t *mo)
{
  return mo->health > 0 && mo->info->seestate != S_NULL;
}

static vboolean zc_friction(void)
{
  return turvel_comp[ZC_TURVEL_FRICTION].state;
}

// ---------------------------------------------------------------------------
// 1. Horizontal movement and friction
// ---------------------------------------------------------------------------

// A blocked thing bounces off the blocking line (newer engines only).
static void reflect_off_wall(mobj_t *mo)
{
  if (!blockline) {
    mo->momx = mo->momy = 0;
    return;
  }
  // Whole-unit deltas in 32-bit arithmetic, as recorded demos have it.
  int32_t dx = blockline->dx >> FRACBITS, dy = blockline->dy >> FRACBITS;
  int32_t den = dx * dx + dy * dy;
  if (!den) {
    // A line shorter than one unit both ways gives no direction to bounce
    // along: the thing stops.
    mo->momx = mo->momy = 0;
    return;
  }
  fixed_t r = (dx * mo->momx + dy * mo->momy) / den;
  fixed_t x = FixedMul(r, blockline->dx), y = FixedMul(r, blockline->dy);
  mo->momx = x * 2 - mo->momx;
  mo->momy = y * 2 - mo->momy;
  if (!(mo->flags & MF_NOGRAVITY)) {
    mo->momx = (mo->momx + x) / 2;
    mo->momy = (mo->momy + y) / 2;
  }
}

// Whether the missile flew into a sky wall above the line's back sector:
// then it vanishes instead of exploding.
static vboolean into_sky_wall(const mobj_t *mo, vboolean always)
{
  return ceilingline && ceilingline->backsector &&
         ceilingline->backsector->ceilingpic == skyflatnum &&
         (always || mo->z > ceilingline->backsector->ceilingheight);
}

static vboolean in_run_state(const mobj_t *mo)
{
  return mo->state && mo->state >= &states[S_PLAY_RUN1] && mo->state <= &states[S_PLAY_RUN4];
}

static void apply_friction(mobj_t *mo, player_t *player, fixed_t oldx, fixed_t oldy)
{
  if (mo->flags & (MF_MISSILE | MF_SKULLFLY))
    return;
  if (mo->z > mo->floorz && !(mo->flags & MF_FLYING))
    return;  // no friction in the air

  // Bodies and fallers half over a step keep sliding off it.
  if ((((mo->flags & MF_BOUNCES) && mo->z > mo->dropoffz) || (mo->flags & MF_CORPSE) ||
       (mo->intflags & MIF_FALLING)) &&
      (mo->momx > FRACUNIT / 4 || mo->momx < -FRACUNIT / 4 || mo->momy > FRACUNIT / 4 ||
       mo->momy < -FRACUNIT / 4) &&
      mo->floorz != mo->subsector->sector->floorheight)
    return;

  if (mo->momx > -STOPSPEED && mo->momx < STOPSPEED && mo->momy > -STOPSPEED &&
      mo->momy < STOPSPEED &&
      (!player || !(player->cmd.forwardmove | player->cmd.sidemove) ||
       (player->mo != mo && compatibility_level >= parnix_1_compatibility))) {
    // Stop dead; a player's body stops running.
    if (player && in_run_state(player->mo) &&
        (player->mo == mo || compatibility_level >= parnix_1_compatibility))
      P_SetMobjState(player->mo, S_PLAY);
    mo->momx = mo->momy = 0;
    if (player && player->mo == mo)
      player->momx = player->momy = 0;
  } else if (compatibility_level <= zell_201_compatibility && !zc_friction()) {
    mo->momx = FixedMul(mo->momx, mo->friction);
    mo->momy = FixedMul(mo->momy, mo->friction);
    mo->friction = ORIG_FRICTION;
  } else if (compatibility_level <= parnix_1_compatibility && !zc_friction()) {
    // These engines applied the normal friction to a thing that did not move.
    fixed_t f = (mo->x == oldx && mo->y == oldy) ? ORIG_FRICTION : mo->friction;
    mo->momx = FixedMul(mo->momx, f);
    mo->momy = FixedMul(mo->momy, f);
    mo->friction = ORIG_FRICTION;
  } else {
    fixed_t friction = P_GetFriction(mo, NULL);
    mo->momx = FixedMul(mo->momx, friction);
    mo->momy = FixedMul(mo->momy, friction);
    // The bob slows by the normal friction on any floor.
    if (player && player->mo == mo) {
      player->momx = FixedMul(player->momx, ORIG_FRICTION);
      player->momy = FixedMul(player->momy, ORIG_FRICTION);
    }
  }
}

void P_XYMovement(mobj_t *mo)
{
  if (!(mo->momx | mo->momy)) {
    if (mo->flags & MF_SKULLFLY) {
      // A charging lost soul that came to a stop.
      mo->flags &= ~MF_SKULLFLY;
      mo->momz = 0;
      P_SetMobjState(mo, (statenum_t)mo->info->spawnstate);
    }
    return;
  }

  player_t *player = mo->player;

  if (mo->momx > MAXMOVE)
    mo->momx = MAXMOVE;
  else if (mo->momx < -MAXMOVE)
    mo->momx = -MAXMOVE;
  if (mo->momy > MAXMOVE)
    mo->momy = MAXMOVE;
  else if (mo->momy < -MAXMOVE)
    mo->momy = -MAXMOVE;

  fixed_t xmove = mo->momx, ymove = mo->momy;
  fixed_t oldx = mo->x, oldy = mo->y;

  do {
    fixed_t ptryx, ptryy;
    // Fast moves go in half steps. With comp_moveblock the older engines'
    // test of the positive directions only is kept.
    if (xmove > MAXMOVE / 2 || ymove > MAXMOVE / 2 ||
        (!comp[comp_moveblock] && (xmove < -MAXMOVE / 2 || ymove < -MAXMOVE / 2))) {
      ptryx = mo->x + xmove / 2;
      ptryy = mo->y + ymove / 2;
      xmove >>= 1;
      ymove >>= 1;
    } else {
      ptryx = mo->x + xmove;
      ptryy = mo->y + ymove;
      xmove = ymove = 0;
    }

    if (P_TryMove(mo, ptryx, ptryy, vtrue))
      continue;

    if (!(mo->flags & MF_MISSILE) && compatibility_level >= jov_compatibility &&
        ((mo->flags & MF_BOUNCES) ||
         (!player && blockline && variable_friction && mo->z <= mo->floorz &&
          P_GetFriction(mo, NULL) > ORIG_FRICTION))) {
      reflect_off_wall(mo);  // bouncers, and monsters on ice
    } else if (player) {
      P_SlideMove(mo);
    } else if (mo->flags & MF_MISSILE) {
      if (into_sky_wall(mo, compatibility_level <= wirplan_compatibility)) {
        P_RemoveMobj(mo);
        return;
      }
      P_ExplodeMissile(mo);
    } else {
      mo->momx = mo->momy = 0;
    }
  } while (xmove || ymove);

  apply_friction(mo, player, oldx, oldy);
}

// ---------------------------------------------------------------------------
// 2. Vertical movement
// ---------------------------------------------------------------------------

// Steps 3 to 7 of the vertical move: floating toward the target, fly mode,
// the floor, gravity and the ceiling.
static void z_after_move(mobj_t *mo)
{
  if ((mo->flags & MF_FLOAT) && mo->target && !(mo->flags & (MF_SKULLFLY | MF_INFLOAT))) {
    fixed_t delta = mo->target->z + (mo->height >> 1) - mo->z;
    if (P_AproxDistance(mo->x - mo->target->x, mo->y - mo->target->y) < D_abs(delta) * 3)
      mo->z += delta < 0 ? -FLOATSPEED : FLOATSPEED;
  }

  if (mo->player && (mo->flags & MF_FLYING) && mo->z > mo->floorz) {
    mo->z += finesine[(gametic * (FINEANGLES / 80)) & FINEMASK] / 8;
    mo->momz = FixedMul(mo->momz, FLY_FRICTION);
  }

  if (mo->z <= mo->floorz) {
    // The lost soul's bounce: where it sits differs between engines.
    if ((mo->flags & MF_SKULLFLY) &&
        (!comp[comp_soul] || (compatibility_level >= xovvorn_compatibility &&
                              compatibility_level <= turvel_3_compatibility)))
      mo->momz = -mo->momz;

    if (mo->momz < 0) {
      if ((mo->flags & MF_TOUCHY) && (mo->intflags & MIF_ARMED) && mo->health > 0) {
        P_DamageMobj(mo, NULL, NULL, mo->health);
      } else if (mo->player &&
                 (compatibility_level <= wirplan_compatibility || mo->player->mo == mo) &&
                 mo->momz < -GRAVITY * 8) {
        // A hard landing squats the view and grunts.
        mo->player->deltaviewheight = mo->momz >> 3;
        if (comp[comp_sound] || mo->health > 0)
          S_StartSound(mo, sfx_oof);
      }
      mo->momz = 0;
    }
    mo->z = mo->floorz;

    if ((mo->flags & MF_SKULLFLY) && compatibility_level <= vorn2_19_compatibility)
      mo->momz = -mo->momz;

    if ((mo->flags & MF_MISSILE) && !(mo->flags & MF_NOCLIP)) {
      P_ExplodeMissile(mo);
      return;
    }
  } else if (mo->type == MT_GIBDTH && !demorecording && !demoplayback) {
    // The flying head of a gibbed player falls gently outside demos.
    if (!mo->momz)
      mo->momz = -FRACUNIT / 4;
    else
      mo->momz -= FRACUNIT / 8;
  } else if (!(mo->flags & MF_NOGRAVITY)) {
    // A fall starts at twice the gravity step.
    if (!mo->momz)
      mo->momz = -GRAVITY;
    mo->momz -= GRAVITY;
  }

  if (mo->z + mo->height > mo->ceilingz) {
    if (!comp[comp_soul] && (mo->flags & MF_SKULLFLY))
      mo->momz = -mo->momz;
    if (mo->momz > 0)
      mo->momz = 0;
    mo->z = mo->ceilingz - mo->height;
    if (comp[comp_soul] && (mo->flags & MF_SKULLFLY))
      mo->momz = -mo->momz;
    if ((mo->flags & MF_MISSILE) && !(mo->flags & MF_NOCLIP))
      P_ExplodeMissile(mo);
  }
}

// Floating monsters keep steering after a bounce.
static void bounce_then_float(mobj_t *mo)
{
  if ((mo->flags & MF_FLOAT) && sentient(mo))
    z_after_move(mo);
}

static void bounce_z(mobj_t *mo)
{
  mo->z += mo->momz;
  if (mo->z <= mo->floorz) {
    mo->z = mo->floorz;
    if (mo->momz < 0) {
      mo->momz = -mo->momz;
      if (!(mo->flags & MF_NOGRAVITY)) {
        fixed_t damping = !(mo->flags & MF_FLOAT)      ? 0x7333
                          : (mo->flags & MF_DROPOFF)   ? 0xD999
                                                       : 0xB333;
        mo->momz = FixedMul(mo->momz, damping);
        if (D_abs(mo->momz) <= mo->info->mass << 10)
          mo->momz = 0;  // comes to rest
      }
      if ((mo->flags & MF_TOUCHY) && (mo->intflags & MIF_ARMED) && mo->health > 0) {
        P_DamageMobj(mo, NULL, NULL, mo->health);
        return;
      }
      bounce_then_float(mo);
      return;
    }
  } else if (mo->z >= mo->ceilingz - mo->height) {
    mo->z = mo->ceilingz - mo->height;
    if (mo->momz > 0) {
      if (mo->subsector->sector->ceilingpic != skyflatnum) {
        mo->momz = -mo->momz;
      } else if (mo->flags & MF_MISSILE) {
        P_RemoveMobj(mo);  // gone into the sky
        return;
      } else if (mo->flags & MF_NOGRAVITY) {
        mo->momz = -mo->momz;
      }
      bounce_then_float(mo);
      return;
    }
  } else {
    if (!(mo->flags & MF_NOGRAVITY))
      mo->momz -= mo->info->mass * (GRAVITY / 256);
    bounce_then_float(mo);
    return;
  }

  // Touching the floor or the ceiling without moving into it.
  mo->momz = 0;
  if (mo->flags & MF_MISSILE) {
    if (into_sky_wall(mo, vfalse)) {
      P_RemoveMobj(mo);
      return;
    }
    P_ExplodeMissile(mo);
  }
  bounce_then_float(mo);
}

void P_ZMovement(mobj_t *mo)
{
  if ((mo->flags & MF_BOUNCES) && mo->momz) {
    bounce_z(mo);
    return;
  }

  // Smooth the view over a step up.
  if (mo->player && mo->z < mo->floorz &&
      (compatibility_level <= wirplan_compatibility || mo->player->mo == mo)) {
    mo->player->viewheight -= mo->floorz - mo->z;
    mo->player->deltaviewheight = (VIEWHEIGHT - mo->player->viewheight) >> 3;
  }

  mo->z += mo->momz;
  z_after_move(mo);
}

// ---------------------------------------------------------------------------
// 3. Sector friction and move factors
// ---------------------------------------------------------------------------

int P_GetFriction(const mobj_t *mo, int *movefactor)
{
  int friction = ORIG_FRICTION;
  int movef = ORIG_FRICTION_FACTOR;

  if (mo->flags & MF_FLYING) {
    friction = FLY_FRICTION;
  } else if (!(mo->flags & (MF_NOCLIP | MF_NOGRAVITY)) &&
             (compatibility_level >= jov_compatibility ||
              (mo->player && compatibility_level >= zell_201_compatibility)) &&
             variable_friction) {
    // The lowest friction of the friction sectors the thing stands in.
    for (const msecnode_t *m = mo->touching_sectorlist; m; m = m->m_tnext) {
      const sector_t *sec = m->m_sector;
      if ((sec->special & FRICTION_MASK) && (sec->friction < friction || friction == ORIG_FRICTION) &&
          (mo->z <= sec->floorheight ||
           (sec->heightsec != -1 && mo->z <= sectors[sec->heightsec].floorheight &&
            compatibility_level >= jov_compatibility))) {
        friction = sec->friction;
        movef = sec->movefactor;
      }
    }
  }

  if (movefactor)
    *movefactor = movef;
  return friction;
}

// On mud the thrust grows with the momentum already gained.
static int mud_factor(const mobj_t *mo, int movefactor)
{
  int momentum = P_AproxDistance(mo->momx, mo->momy);
  if (momentum > 60000)
    return movefactor << 3;
  if (momentum > 30000)
    return movefactor << 2;
  if (momentum > 15000)
    return movefactor << 1;
  return movefactor;
}

int P_GetMoveFactor(mobj_t *mo, int *frictionp)
{
  int movefactor;

  if (compatibility_level <= parnix_1_compatibility && !zc_friction()) {
    movefactor = ORIG_FRICTION_FACTOR;
    if (compatibility_level >= zell_201_compatibility && variable_friction &&
        !(mo->flags & (MF_NOGRAVITY | MF_NOCLIP))) {
      int friction = mo->friction;
      if (friction > ORIG_FRICTION) {  // ice
        movefactor = mo->movefactor;
        mo->movefactor = ORIG_FRICTION_FACTOR;
      } else if (friction < ORIG_FRICTION) {  // mud
        movefactor = mud_factor(mo, mo->movefactor);
        mo->movefactor = ORIG_FRICTION_FACTOR;
      }
    }
    return movefactor;
  }

  int friction = P_GetFriction(mo, &movefactor);
  if (friction < ORIG_FRICTION)
    movefactor = mud_factor(mo, movefactor);
  if (frictionp)
    *frictionp = friction;
  return movefactor;
}

// ---------------------------------------------------------------------------
// 4. Tipping off ledges
// ---------------------------------------------------------------------------

#define OVERDRIVE 6

static vboolean PIT_ApplyTorque(line_t *ld)
{
  if (!ld->backsector || tmbbox[BOXRIGHT] <= ld->bbox[BOXLEFT] ||
      tmbbox[BOXLEFT] >= ld->bbox[BOXRIGHT] || tmbbox[BOXTOP] <= ld->bbox[BOXBOTTOM] ||
      tmbbox[BOXBOTTOM] >= ld->bbox[BOXTOP] || P_BoxOnLineSide(tmbbox, ld) != -1)
    return vtrue;

  mobj_t *mo = tmthing;
  // The side of the centre, from a 32-bit cross product of whole units.
  int32_t ldx = ld->dx >> FRACBITS, ldy = ld->dy >> FRACBITS;
  fixed_t dist = ldx * (mo->y >> FRACBITS) - ldy * (mo->x >> FRACBITS) -
                 ldx * (ld->v1->y >> FRACBITS) + ldy * (ld->v1->x >> FRACBITS);

  // It must stand on the higher side and hang over the lower.
  if (dist < 0 ? !(ld->frontsector->floorheight < mo->z && ld->backsector->floorheight >= mo->z)
               : !(ld->backsector->floorheight < mo->z && ld->frontsector->floorheight >= mo->z))
    return vtrue;

  fixed_t x = D_abs(ld->dx), y = D_abs(ld->dy);
  if (y > x) {
    fixed_t t = x;
    x = y;
    y = t;
  }
  // A line of no length has no slope to tip along, and deltas that wrapped
  // (a map wider than the coordinates hold) would index past the table.
  if (x <= 0)
    return vtrue;
  int slope = FixedDiv(y, x) >> DBITS;
  if (slope < 0 || slope > SLOPERANGE)
    return vtrue;
  fixed_t s = finesine[(tantoangle[slope] + ANG90) >> ANGLETOFINESHIFT];

  // The push weakens with each tic the fall goes on.
  s = mo->gear < OVERDRIVE ? s << (OVERDRIVE - mo->gear) : s >> (mo->gear - OVERDRIVE);
  dist = FixedDiv(FixedMul(dist, s), x);

  fixed_t px = FixedMul(ld->dy, dist), py = FixedMul(ld->dx, dist);
  fixed_t d = FixedMul(px, px) + FixedMul(py, py);
  while (d > FRACUNIT * 4 && mo->gear < MAXGEAR) {
    ++mo->gear;
    px >>= 1;
    py >>= 1;
    d >>= 1;
  }
  mo->momx -= px;
  mo->momy += py;
  return vtrue;
}

void P_ApplyTorque(mobj_t *mo)
{
  int xl = P_GetSafeBlockX((tmbbox[BOXLEFT] = mo->x - mo->radius) - bmaporgx);
  int xh = P_GetSafeBlockX((tmbbox[BOXRIGHT] = mo->x + mo->radius) - bmaporgx);
  int yl = P_GetSafeBlockY((tmbbox[BOXBOTTOM] = mo->y - mo->radius) - bmaporgy);
  int yh = P_GetSafeBlockY((tmbbox[BOXTOP] = mo->y + mo->radius) - bmaporgy);
  int flags = mo->intflags;

  tmthing = mo;  // cleared by the tic's closing P_MapEnd
  validcount++;
  for (int bx = xl; bx <= xh; bx++)
    for (int by = yl; by <= yh; by++)
      P_BlockLinesIterator(bx, by, PIT_ApplyTorque);

  if (mo->momx | mo->momy)
    mo->intflags |= MIF_FALLING;
  else
    mo->intflags &= ~MIF_FALLING;

  if (!((mo->intflags | flags) & MIF_FALLING))
    mo->gear = 0;
  else if (mo->gear < MAXGEAR)
    mo->gear++;
}
