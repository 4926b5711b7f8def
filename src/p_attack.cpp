// Aiming, hitscan attacks, using lines and blast damage.
//
// Sections:
//   1. Aiming
//   2. Shooting
//   3. Using lines
//   4. Blast damage
//
// The comparisons below decide which wall a bullet stops at, whether it puffs
// and which thing an aim picks; recorded demos replay only with them exactly
// as they are, stale opening values of one-sided lines included.

#include "p_attack.h"

#include "g_compat.h"
#include "p_blockmap.h"
#include "p_inter.h"
#include "p_maputl.h"
#include "p_missile.h"
#include "p_sight.h"
#include "p_spec.h"
#include "r_sky.h"
#include "s_sound.h"

#define USERANGE (64 * FRACUNIT)

mobj_t *linetarget;
fixed_t attackrange;

static mobj_t *shootthing;
static fixed_t shootz;        // where the ray starts: the middle of the shooter plus 8 units
static fixed_t aimslope;
static fixed_t topslope, bottomslope;  // the aim window, narrowed by openings
static uint64_t aim_flags_mask;
static int la_damage;
static mobj_t *usething;
static mobj_t *bombspot, *bombsource;
static int bombdamage;

// The far end of a ray: whole units of the distance times the table value, in
// wrapping 32-bit arithmetic.
static fixed_t ray_end(fixed_t from, fixed_t distance, fixed_t table)
{
  return (fixed_t)((uint32_t)from + (uint32_t)(distance >> FRACBITS) * (uint32_t)table);
}

static void start_ray(mobj_t *t1, angle_t angle, fixed_t distance, fixed_t *x2, fixed_t *y2)
{
  angle >>= ANGLETOFINESHIFT;
  *x2 = ray_end(t1->x, distance, finecosine[angle]);
  *y2 = ray_end(t1->y, distance, finesine[angle]);
  shootz = t1->z + (t1->height >> 1) + 8 * FRACUNIT;
  attackrange = distance;
}

// ---------------------------------------------------------------------------
// 1. Aiming
// ---------------------------------------------------------------------------

static vboolean PTR_AimTraverse(intercept_t *in)
{
  if (in->isaline) {
    const line_t *li = in->d.line;
    if (!(li->flags & ML_TWOSIDED))
      return vfalse;
    P_LineOpening(li);
    if (openbottom >= opentop)
      return vfalse;
    fixed_t dist = FixedMul(attackrange, in->frac);
    if (!li->backsector || li->frontsector->floorheight != li->backsector->floorheight) {
      fixed_t slope = FixedDiv(openbottom - shootz, dist);
      if (slope > bottomslope)
        bottomslope = slope;
    }
    if (!li->backsector || li->frontsector->ceilingheight != li->backsector->ceilingheight) {
      fixed_t slope = FixedDiv(opentop - shootz, dist);
      if (slope < topslope)
        topslope = slope;
    }
    return topslope > bottomslope;
  }

  mobj_t *th = in->d.thing;
  if (th == shootthing || !(th->flags & MF_SHOOTABLE))
    return vtrue;
  if ((th->flags & shootthing->flags & aim_flags_mask) && !th->player)
    return vtrue;

  fixed_t dist = FixedMul(attackrange, in->frac);
  fixed_t thingtopslope = FixedDiv(th->z + th->height - shootz, dist);
  if (thingtopslope < bottomslope)
    return vtrue;  // shot over it
  fixed_t thingbottomslope = FixedDiv(th->z - shootz, dist);
  if (thingbottomslope > topslope)
    return vtrue;  // shot under it

  if (thingtopslope > topslope)
    thingtopslope = topslope;
  if (thingbottomslope < bottomslope)
    thingbottomslope = bottomslope;
  aimslope = (thingtopslope + thingbottomslope) / 2;
  linetarget = th;
  return vfalse;
}

fixed_t P_AimLineAttack(mobj_t *t1, angle_t angle, fixed_t distance, uint64_t mask)
{
  t1 = P_SubstNullMobj(t1);
  shootthing = t1;
  fixed_t x2, y2;
  start_ray(t1, angle, distance, &x2, &y2);
  // The window of the original view: 100 over 160 up and down.
  topslope = 100 * FRACUNIT / 160;
  bottomslope = -100 * FRACUNIT / 160;
  linetarget = NULL;
  aim_flags_mask = mask;

  P_PathTraverse(t1->x, t1->y, x2, y2, PT_ADDLINES | PT_ADDTHINGS, PTR_AimTraverse);
  return linetarget ? aimslope : 0;
}

// ---------------------------------------------------------------------------
// 2. Shooting
// ---------------------------------------------------------------------------

// The point `back` units short of the crossing at fraction frac.
static void impact_point(fixed_t frac, fixed_t back, fixed_t *x, fixed_t *y, fixed_t *z)
{
  frac -= FixedDiv(back, attackrange);
  *x = trace.x + FixedMul(trace.dx, frac);
  *y = trace.y + FixedMul(trace.dy, frac);
  *z = shootz + FixedMul(aimslope, FixedMul(frac, attackrange));
}

// Whether the shot goes through the opening of a two-sided line.
static vboolean shot_passes(const line_t *li, fixed_t frac)
{
  P_LineOpening(li);
  fixed_t dist = FixedMul(attackrange, frac);
  if (!li->backsector)
    return FixedDiv(openbottom - shootz, dist) <= aimslope &&
           FixedDiv(opentop - shootz, dist) >= aimslope;
  return (li->frontsector->floorheight == li->backsector->floorheight ||
          FixedDiv(openbottom - shootz, dist) <= aimslope) &&
         (li->frontsector->ceilingheight == li->backsector->ceilingheight ||
          FixedDiv(opentop - shootz, dist) >= aimslope);
}

static vboolean PTR_ShootTraverse(intercept_t *in)
{
  fixed_t x, y, z;
  if (in->isaline) {
    line_t *li = in->d.line;
    if (li->special)
      P_ShootSpecialLine(shootthing, li);
    if ((li->flags & ML_TWOSIDED) && shot_passes(li, in->frac))
      return vtrue;

    impact_point(in->frac, 4 * FRACUNIT, &x, &y, &z);
    // No puff in the sky, nor on the sky side of a wall between two skies
    // (the first engine's versions never puffed there at all).
    if (li->frontsector->ceilingpic == skyflatnum) {
      if (z > li->frontsector->ceilingheight)
        return vfalse;
      if (li->backsector && li->backsector->ceilingpic == skyflatnum &&
          (compatibility_level <= wirplan_compatibility || li->backsector->ceilingheight < z))
        return vfalse;
    }
    P_SpawnPuff(x, y, z);
    return vfalse;
  }

  mobj_t *th = in->d.thing;
  if (th == shootthing || !(th->flags & MF_SHOOTABLE))
    return vtrue;
  fixed_t dist = FixedMul(attackrange, in->frac);
  if (FixedDiv(th->z + th->height - shootz, dist) < aimslope)
    return vtrue;  // over it
  if (FixedDiv(th->z - shootz, dist) > aimslope)
    return vtrue;  // under it

  impact_point(in->frac, 10 * FRACUNIT, &x, &y, &z);
  if (th->flags & MF_NOBLOOD)
    P_SpawnPuff(x, y, z);
  else
    P_SpawnBlood(x, y, z, la_damage);
  if (la_damage)
    P_DamageMobj(th, shootthing, shootthing, la_damage);
  return vfalse;
}

void P_LineAttack(mobj_t *t1, angle_t angle, fixed_t distance, fixed_t slope, int damage)
{
  shootthing = t1;
  la_damage = damage;
  fixed_t x2, y2;
  start_ray(t1, angle, distance, &x2, &y2);
  aimslope = slope;
  P_PathTraverse(t1->x, t1->y, x2, y2, PT_ADDLINES | PT_ADDTHINGS, PTR_ShootTraverse);
}

// ---------------------------------------------------------------------------
// 3. Using lines
// ---------------------------------------------------------------------------

static vboolean PTR_UseTraverse(intercept_t *in)
{
  line_t *line = in->d.line;
  if (!line->special) {
    P_LineOpening(line);
    if (openrange <= 0) {
      S_StartSound(usething, sfx_noway);
      return vfalse;  // a wall: the use stops here
    }
    return vtrue;
  }
  int side = P_PointOnLineSide(usething->x, usething->y, line) == 1;
  P_UseSpecialLine(usething, line, side);
  // Later engines let the use ray go on through lines marked for it.
  return (compatibility_level > wirplan_compatibility && (line->flags & ML_PASSUSE)) ||
         P_Comperr(comperr_passuse);
}

// Whether the ray may go on past a line nothing used: no wall, no step too
// high, no ceiling too low in the way.
static vboolean PTR_NoWayTraverse(intercept_t *in)
{
  const line_t *ld = in->d.line;
  if (ld->special)
    return vtrue;
  if (ld->flags & ML_BLOCKING)
    return vfalse;
  P_LineOpening(ld);
  return !(openrange <= 0 || openbottom > usething->z + 24 * FRACUNIT ||
           opentop < usething->z + usething->height);
}

void P_UseLines(player_t *player)
{
  usething = player->mo;
  angle_t angle = usething->angle >> ANGLETOFINESHIFT;
  fixed_t x1 = usething->x, y1 = usething->y;
  fixed_t x2 = ray_end(x1, USERANGE, finecosine[angle]);
  fixed_t y2 = ray_end(y1, USERANGE, finesine[angle]);

  // Nothing used: grunt when something blocks the way.
  if (P_PathTraverse(x1, y1, x2, y2, PT_ADDLINES, PTR_UseTraverse) && !comp[comp_sound] &&
      !P_PathTraverse(x1, y1, x2, y2, PT_ADDLINES, PTR_NoWayTraverse))
    S_StartSound(usething, sfx_noway);
}

// ---------------------------------------------------------------------------
// 4. Blast damage
// ---------------------------------------------------------------------------

static vboolean PIT_RadiusAttack(mobj_t *thing)
{
  if (!(thing->flags & (MF_SHOOTABLE | MF_BOUNCES)))
    return vtrue;

  // The bosses shrug off blasts; a bouncer's blast hurts all but a
  // cyberdemon's own. A blast without a source is nobody's.
  if (bombspot->flags & MF_BOUNCES) {
    if (thing->type == MT_CYBORG && bombsource && bombsource->type == MT_CYBORG)
      return vtrue;
  } else if (thing->type == MT_CYBORG || thing->type == MT_SPIDER) {
    return vtrue;
  }

  fixed_t dx = D_abs(thing->x - bombspot->x);
  fixed_t dy = D_abs(thing->y - bombspot->y);
  fixed_t dist = dx > dy ? dx : dy;
  dist = (dist - thing->radius) >> FRACBITS;
  if (dist < 0)
    dist = 0;
  if (dist >= bombdamage)
    return vtrue;  // out of range

  if (P_CheckSight(thing, bombspot))
    P_DamageMobj(thing, bombspot, bombsource, bombdamage - dist);
  return vtrue;
}

void P_RadiusAttack(mobj_t *spot, mobj_t *source, int damage)
{
  // The box is not widened by the largest radius: a thing whose centre lies
  // in a block beyond it is never met, even when its edge is in reach.
  fixed_t dist = (fixed_t)((uint32_t)damage << FRACBITS);
  int yh = P_GetSafeBlockY(spot->y + dist - bmaporgy);
  int yl = P_GetSafeBlockY(spot->y - dist - bmaporgy);
  int xh = P_GetSafeBlockX(spot->x + dist - bmaporgx);
  int xl = P_GetSafeBlockX(spot->x - dist - bmaporgx);

  bombspot = spot;
  bombsource = source;
  bombdamage = damage;

  for (int y = yl; y <= yh; y++)
    for (int x = xl; x <= xh; x++)
      P_BlockThingsIterator(x, y, PIT_RadiusAttack);
}
