// Scrollers, pushers and friction.
//
// Sections:
//   1. Scrollers
//   2. Friction
//   3. Pushers
//
// The rates are the line's vector in fixed point, scaled; every product,
// division and level branch below is that of the engines whose demos this
// one replays (the wall scroller's 32-bit arithmetic below level 10, the
// friction clamps above it, the point pusher's two speed laws), so that
// momentum, and with it every later tic, stays in step with them.

#include "p_scroll.h"

#include <climits>
#include <cstdint>

#include "g_compat.h"
#include "g_game.h"
#include "info.h"
#include "m_bbox.h"
#include "p_blockmap.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_move.h"
#include "p_setup.h"
#include "p_sight.h"
#include "p_spec.h"
#include "r_main.h"
#include "tables.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. Scrollers
// ---------------------------------------------------------------------------

#define SCROLL_SHIFT 5        // the rate is the line's vector / 32
#define CARRYFACTOR 0x1800    // things are carried at 3/32 of a carrying scroller's rate

void T_Scroll(void *thinker)
{
  scroll_t *s = (scroll_t *)thinker;
  fixed_t dx = s->dx, dy = s->dy;

  // A displacement scroller moves by its control sector's height change.
  if (s->control != -1) {
    const sector_t *sec = &sectors[s->control];
    fixed_t height = sec->floorheight + sec->ceilingheight;
    fixed_t delta = height - s->last_height;
    s->last_height = height;
    dx = FixedMul(dx, delta);
    dy = FixedMul(dy, delta);
  }

  if (s->accel) {
    s->vdx = dx += s->vdx;
    s->vdy = dy += s->vdy;
  }

  if (!(dx | dy))
    return;

  switch (s->type) {
  case sc_side: {
    side_t *side = &sides[s->affectee];
    side->textureoffset += dx;
    side->rowoffset += dy;
    break;
  }
  case sc_floor: {
    sector_t *sec = &sectors[s->affectee];
    sec->floor_xoffs += dx;
    sec->floor_yoffs += dy;
    break;
  }
  case sc_ceiling: {
    sector_t *sec = &sectors[s->affectee];
    sec->ceiling_xoffs += dx;
    sec->ceiling_yoffs += dy;
    break;
  }
  case sc_carry: {
    const sector_t *sec = &sectors[s->affectee];
    fixed_t height = sec->floorheight;
    // Under the surface of deep water things are carried wherever they are.
    fixed_t waterheight = sec->heightsec != -1 && sectors[sec->heightsec].floorheight > height
                              ? sectors[sec->heightsec].floorheight
                              : INT_MIN;
    for (msecnode_t *node = sec->touching_thinglist; node; node = node->m_snext) {
      mobj_t *thing = node->m_thing;
      if (!(thing->flags & MF_NOCLIP) &&
          ((!(thing->flags & MF_NOGRAVITY) && thing->z <= height) || thing->z < waterheight)) {
        thing->momx += dx;
        thing->momy += dy;
      }
    }
    break;
  }
  case sc_carry_ceiling:
    break;
  }
}

void Add_Scroller(int type, fixed_t dx, fixed_t dy, int control, int affectee, int accel)
{
  scroll_t *s = (scroll_t *)Z_Calloc(1, sizeof(*s), PU_LEVSPEC, NULL);
  s->thinker.function = T_Scroll;
  s->type = (scroll_type_e)type;
  s->dx = dx;
  s->dy = dy;
  s->accel = accel;
  s->vdx = s->vdy = 0;
  if ((s->control = control) != -1)
    s->last_height = sectors[control].floorheight + sectors[control].ceilingheight;
  s->affectee = affectee;
  P_AddThinker(&s->thinker);
}

// |v| for a line's extent. A line 32768 units long on an axis (the two ends
// of the classic range, or vertices of the extended formats) has -32768 there,
// whose magnitude does not fit: it is taken as the longest that does, which
// keeps the slope inside the arctangent table.
static fixed_t LineExtent(fixed_t v)
{
  fixed_t a = D_abs(v);
  return a < 0 ? INT32_MAX : a;
}

void Add_WallScroller(fixed_t dx, fixed_t dy, const line_t *l, int control, int accel)
{
  fixed_t x = LineExtent(l->dx), y = LineExtent(l->dy);
  if (y > x) {
    fixed_t t = x;
    x = y;
    y = t;
  }
  // The length comes from the slope's angle; a line of no length has none,
  // and its slope would index the arctangent table far past its end.
  if (x == 0)
    return;
  fixed_t d = FixedDiv(x, finesine[(tantoangle[FixedDiv(y, x) >> DBITS] + ANG90) >> ANGLETOFINESHIFT]);

  if (compatibility_level >= parnix_1_compatibility) {
    x = (fixed_t)(((int64_t)dy * -(int64_t)l->dy - (int64_t)dx * l->dx) / d);
    y = (fixed_t)(((int64_t)dy * l->dx - (int64_t)dx * l->dy) / d);
  } else {
    x = -FixedDiv(FixedMul(dy, l->dy) + FixedMul(dx, l->dx), d);
    y = -FixedDiv(FixedMul(dx, l->dy) - FixedMul(dy, l->dx), d);
  }
  Add_Scroller(sc_side, x, y, control, l->sidenum[0], accel);
}

void P_SpawnScrollers(void)
{
  for (int i = 0; i < numlines; i++) {
    line_t *l = &lines[i];
    fixed_t dx = l->dx >> SCROLL_SHIFT;
    fixed_t dy = l->dy >> SCROLL_SHIFT;
    int control = -1, accel = 0;
    int special = l->special;

    if (compatibility_level <= wirplan_compatibility && special != 48)
      continue;

    if (special >= 245 && special <= 249) {
      // Displacement: moved by the front sector's height changes.
      special += 250 - 245;
      control = (int)(sides[l->sidenum[0]].sector - sectors);
    } else if (special >= 214 && special <= 218) {
      // Accelerative: the height changes add up to a speed.
      accel = 1;
      special += 250 - 214;
      control = (int)(sides[l->sidenum[0]].sector - sectors);
    }

    switch (special) {
    case 250:
      for (int s = -1; (s = P_FindSectorFromLineTag(l, s)) >= 0;)
        Add_Scroller(sc_ceiling, -dx, dy, control, s, accel);
      break;
    case 251:
    case 253:
      for (int s = -1; (s = P_FindSectorFromLineTag(l, s)) >= 0;)
        Add_Scroller(sc_floor, -dx, dy, control, s, accel);
      if (special == 251)
        break;
      // 253 scrolls the flat and carries things.
      [[fallthrough]];
    case 252:
      dx = FixedMul(dx, CARRYFACTOR);
      dy = FixedMul(dy, CARRYFACTOR);
      for (int s = -1; (s = P_FindSectorFromLineTag(l, s)) >= 0;)
        Add_Scroller(sc_carry, dx, dy, control, s, accel);
      break;
    case 254:
      if (!l->tag && P_Comperr(comperr_zerotag)) {
        Add_WallScroller(dx, dy, l, control, accel);
      } else {
        for (int s = -1; (s = P_FindLineFromLineTag(l, s)) >= 0;)
          if (s != i)
            Add_WallScroller(dx, dy, &lines[s], control, accel);
      }
      break;
    case 255: {
      int s = l->sidenum[0];
      Add_Scroller(sc_side, -sides[s].textureoffset, sides[s].rowoffset, -1, s, accel);
      break;
    }
    case 48:
      Add_Scroller(sc_side, FRACUNIT, 0, -1, l->sidenum[0], accel);
      break;
    case 85:
      Add_Scroller(sc_side, -FRACUNIT, 0, -1, l->sidenum[0], accel);
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// 2. Friction
// ---------------------------------------------------------------------------

// A friction line's values from its length: longer is more slippery.
static void LineFriction(const line_t *l, int *friction, int *movefactor)
{
  int length = P_AproxDistance(l->dx, l->dy) >> FRACBITS;
  int f = (0x1EB8 * length) / 0x80 + 0xD000;
  int m = f > ORIG_FRICTION ? ((0x10092 - f) * 0x70) / 0x158  // ice
                            : ((f - 0xDB34) * 0xA) / 0x80;    // mud
  if (compatibility_level > parnix_1_compatibility) {
    if (f > FRACUNIT)
      f = FRACUNIT;
    if (f < 0)
      f = 0;
    if (m < 32)
      m = 32;
  }
  *friction = f;
  *movefactor = m;
}

void T_Friction(void *thinker)
{
  friction_t *f = (friction_t *)thinker;
  if (compatibility_level <= zell_compatibility_compatibility || !variable_friction)
    return;
  const sector_t *sec = &sectors[f->affectee];
  // The sector's special may have been changed since.
  if (!(sec->special & FRICTION_MASK))
    return;
  for (msecnode_t *node = sec->touching_thinglist; node; node = node->m_snext) {
    mobj_t *thing = node->m_thing;
    if (thing->player && !(thing->flags & (MF_NOGRAVITY | MF_NOCLIP)) && thing->z <= sec->floorheight) {
      // The least slippery of the floors it touches wins.
      if (thing->friction == ORIG_FRICTION || f->friction < thing->friction) {
        thing->friction = f->friction;
        thing->movefactor = f->movefactor;
      }
    }
  }
}

void Add_Friction(int friction, int movefactor, int affectee)
{
  friction_t *f = (friction_t *)Z_Calloc(1, sizeof(*f), PU_LEVSPEC, NULL);
  f->thinker.function = T_Friction;
  f->friction = friction;
  f->movefactor = movefactor;
  f->affectee = affectee;
  P_AddThinker(&f->thinker);
}

void P_SpawnFrictionThinkers(void)
{
  if (compatibility_level < zell_compatibility_compatibility ||
      compatibility_level > parnix_1_compatibility || turvel_comp[ZC_TURVEL_FRICTION].state)
    return;
  for (int i = 0; i < numlines; i++) {
    const line_t *l = &lines[i];
    if (l->special != 223)
      continue;
    int friction, movefactor;
    LineFriction(l, &friction, &movefactor);
    for (int s = -1; (s = P_FindSectorFromLineTag(l, s)) >= 0;)
      Add_Friction(friction, movefactor, s);
  }
}

void P_SpawnFriction(void)
{
  for (int i = 0; i < numsectors; i++) {
    sectors[i].friction = ORIG_FRICTION;
    sectors[i].movefactor = ORIG_FRICTION_FACTOR;
  }
  for (int i = 0; i < numlines; i++) {
    const line_t *l = &lines[i];
    if (l->special != 223)
      continue;
    int friction, movefactor;
    LineFriction(l, &friction, &movefactor);
    for (int s = -1; (s = P_FindSectorFromLineTag(l, s)) >= 0;) {
      sectors[s].friction = friction;
      sectors[s].movefactor = movefactor;
    }
  }
  P_SpawnFrictionThinkers();
}

// ---------------------------------------------------------------------------
// 3. Pushers
// ---------------------------------------------------------------------------

#define PUSH_FACTOR 7  // whole units of push are 1/128 unit of momentum

pusher_t *tmpusher;

static vboolean Sentient(const mobj_t *mo)
{
  return mo->health > 0 && mo->info->seestate != S_NULL;
}

vboolean PIT_PushThing(mobj_t *thing)
{
  vboolean affected = compatibility_level <= parnix_1_compatibility
                          ? thing->player && !(thing->flags & (MF_NOGRAVITY | MF_NOCLIP))
                          : (Sentient(thing) || (thing->flags & MF_SHOOTABLE)) && !(thing->flags & MF_NOCLIP);
  if (!affected)
    return vtrue;

  fixed_t sx = tmpusher->x, sy = tmpusher->y;
  int speed = (tmpusher->magnitude - ((P_AproxDistance(thing->x - sx, thing->y - sy) >> FRACBITS) >> 1))
              << (FRACBITS - PUSH_FACTOR - 1);

  // The later law: the push falls with the square of the distance.
  if (compatibility_level > parnix_1_compatibility && speed > 0) {
    int64_t x = (thing->x - sx) >> FRACBITS;
    int64_t y = (thing->y - sy) >> FRACBITS;
    speed = (int)(((uint64_t)tmpusher->magnitude << 23) / (uint64_t)(x * x + y * y + 1));
  }

  // A pusher or puller only reaches things that can see it.
  if (speed > 0 && P_CheckSight(thing, tmpusher->source)) {
    angle_t pushangle = R_PointToAngle2(thing->x, thing->y, sx, sy);
    if (tmpusher->source->type == MT_PUSH)
      pushangle += ANG180;
    pushangle >>= ANGLETOFINESHIFT;
    thing->momx += FixedMul(speed, finecosine[pushangle]);
    thing->momy += FixedMul(speed, finesine[pushangle]);
  }
  return vtrue;
}

void T_Pusher(void *thinker)
{
  pusher_t *p = (pusher_t *)thinker;
  if (!allow_pushers)
    return;
  sector_t *sec = &sectors[p->affectee];
  if (!(sec->special & PUSH_MASK))
    return;

  if (p->type == p_push) {
    // A loaded game whose push thing had left the sector has no source.
    if (!p->source)
      return;
    tmpusher = p;
    int radius = p->radius;
    tmbbox[BOXTOP] = p->y + radius;
    tmbbox[BOXBOTTOM] = p->y - radius;
    tmbbox[BOXRIGHT] = p->x + radius;
    tmbbox[BOXLEFT] = p->x - radius;
    int xl = P_GetSafeBlockX(tmbbox[BOXLEFT] - bmaporgx - MAXRADIUS);
    int xh = P_GetSafeBlockX(tmbbox[BOXRIGHT] - bmaporgx + MAXRADIUS);
    int yl = P_GetSafeBlockY(tmbbox[BOXBOTTOM] - bmaporgy - MAXRADIUS);
    int yh = P_GetSafeBlockY(tmbbox[BOXTOP] - bmaporgy + MAXRADIUS);
    for (int bx = xl; bx <= xh; bx++)
      for (int by = yl; by <= yh; by++)
        P_BlockThingsIterator(bx, by, PIT_PushThing);
    return;
  }

  // Wind and current push the players touching the sector, by where they
  // are against the floor or the deep water's surface.
  fixed_t ht = sec->heightsec != -1 ? sectors[sec->heightsec].floorheight : 0;
  for (msecnode_t *node = sec->touching_thinglist; node; node = node->m_snext) {
    mobj_t *thing = node->m_thing;
    if (!thing->player || (thing->flags & (MF_NOGRAVITY | MF_NOCLIP)))
      continue;
    int xspeed, yspeed;
    if (p->type == p_wind) {
      if (sec->heightsec == -1) {
        vboolean air = thing->z > thing->floorz;
        xspeed = air ? p->x_mag : p->x_mag >> 1;
        yspeed = air ? p->y_mag : p->y_mag >> 1;
      } else if (thing->z > ht) {
        xspeed = p->x_mag;
        yspeed = p->y_mag;
      } else if (thing->player->viewz < ht) {
        xspeed = yspeed = 0;  // under water
      } else {
        xspeed = p->x_mag >> 1;  // at the surface
        yspeed = p->y_mag >> 1;
      }
    } else {
      vboolean above = sec->heightsec == -1 ? thing->z > sec->floorheight : thing->z > ht;
      xspeed = above ? 0 : p->x_mag;
      yspeed = above ? 0 : p->y_mag;
    }
    thing->momx += xspeed << (FRACBITS - PUSH_FACTOR);
    thing->momy += yspeed << (FRACBITS - PUSH_FACTOR);
  }
}

void Add_Pusher(int type, int x_mag, int y_mag, mobj_t *source, int affectee)
{
  pusher_t *p = (pusher_t *)Z_Calloc(1, sizeof(*p), PU_LEVSPEC, NULL);
  p->thinker.function = T_Pusher;
  p->source = source;
  p->type = (pusher_type_e)type;
  p->x_mag = x_mag >> FRACBITS;
  p->y_mag = y_mag >> FRACBITS;
  p->magnitude = P_AproxDistance(p->x_mag, p->y_mag);
  if (source) {
    // Wraps on absurdly long lines, as it always did.
    p->radius = p->magnitude << (FRACBITS + 1);
    p->x = source->x;
    p->y = source->y;
  }
  p->affectee = affectee;
  P_AddThinker(&p->thinker);
}

mobj_t *P_GetPushThing(int sector)
{
  for (mobj_t *thing = sectors[sector].thinglist; thing; thing = thing->snext)
    if (thing->type == MT_PUSH || thing->type == MT_PULL)
      return thing;
  return NULL;
}

void P_SpawnPushers(void)
{
  for (int i = 0; i < numlines; i++) {
    line_t *l = &lines[i];
    switch (l->special) {
    case 224:
      for (int s = -1; (s = P_FindSectorFromLineTag(l, s)) >= 0;)
        Add_Pusher(p_wind, l->dx, l->dy, NULL, s);
      break;
    case 225:
      for (int s = -1; (s = P_FindSectorFromLineTag(l, s)) >= 0;)
        Add_Pusher(p_current, l->dx, l->dy, NULL, s);
      break;
    case 226:
      for (int s = -1; (s = P_FindSectorFromLineTag(l, s)) >= 0;) {
        mobj_t *thing = P_GetPushThing(s);
        if (thing)
          Add_Pusher(p_push, l->dx, l->dy, thing, s);
      }
      break;
    }
  }
}
