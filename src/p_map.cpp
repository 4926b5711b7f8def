// Position checks and moves.
//
// Sections:
//   1. The check context and its bracket
//   2. Position checks: things, lines
//   3. Moves and teleport moves
//   4. Lines between two points
//   5. Sliding along walls
//
// Every comparison and every order below decides which lines count as
// crossed and which things get hurt; recorded demos replay only with them as
// they are.

#include "p_map.h"

#include <climits>

#include "d_deh.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_bbox.h"
#include "m_random.h"
#include "p_heights.h"
#include "p_inter.h"
#include "p_maputl.h"
#include <cstdint>
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"
#include "p_overflow.h"
#include "p_move.h"
#include "p_player.h"
#include "p_spec.h"
#include "r_main.h"
#include "s_sound.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. The check context and its bracket
// ---------------------------------------------------------------------------

mobj_t *tmthing;
fixed_t tmx, tmy;
fixed_t tmbbox[4];
fixed_t tmfloorz, tmceilingz, tmdropoffz;
line_t *blockline, *ceilingline, *floorline;
int tmunstuck;
line_t **spechit;
static int spechit_max;
int numspechit;
vboolean floatok, felldown, telefrag;

void P_MapStart(void)
{
  if (tmthing)
    I_Error("P_MapStart: tmthing set!");
}

void P_MapEnd(void)
{
  tmthing = NULL;
}

static void set_box(fixed_t *box, fixed_t x, fixed_t y, fixed_t radius)
{
  box[BOXTOP] = y + radius;
  box[BOXBOTTOM] = y - radius;
  box[BOXRIGHT] = x + radius;
  box[BOXLEFT] = x - radius;
}

// Whether the box overlaps the line's bounding box strictly on every side
// and the line crosses it.
static vboolean box_touches_line(const fixed_t *box, const line_t *ld)
{
  if (box[BOXRIGHT] <= ld->bbox[BOXLEFT] || box[BOXLEFT] >= ld->bbox[BOXRIGHT] ||
      box[BOXTOP] <= ld->bbox[BOXBOTTOM] || box[BOXBOTTOM] >= ld->bbox[BOXTOP])
    return vfalse;
  return P_BoxOnLineSide(box, ld) == -1;
}

// Alive and able to chase: what arms a touchy thing without a rest.
static vboolean sentient(const mobj_t *mo)
{
  return mo->health > 0 && mo->info->seestate != S_NULL;
}

// The blocks of a box made relative to the blockmap's origin, widened by
// `widen` on every side.
static void box_blocks(const fixed_t *box, fixed_t widen, int *xl, int *xh, int *yl, int *yh)
{
  *xl = P_GetSafeBlockX(box[BOXLEFT] - bmaporgx - widen);
  *xh = P_GetSafeBlockX(box[BOXRIGHT] - bmaporgx + widen);
  *yl = P_GetSafeBlockY(box[BOXBOTTOM] - bmaporgy - widen);
  *yh = P_GetSafeBlockY(box[BOXTOP] - bmaporgy + widen);
}

// Runs func on the things of the blocks of the box widened by `widen`
// (columns outer, rows inner); false as soon as func returns false.
static vboolean box_things(const fixed_t *box, fixed_t widen, vboolean func(mobj_t *))
{
  int xl, xh, yl, yh;
  box_blocks(box, widen, &xl, &xh, &yl, &yh);
  for (int bx = xl; bx <= xh; bx++)
    for (int by = yl; by <= yh; by++)
      if (!P_BlockThingsIterator(bx, by, func))
        return vfalse;
  return vtrue;
}

// The same for the lines of the blocks under the box itself.
static vboolean box_lines(const fixed_t *box, vboolean func(line_t *))
{
  int xl, xh, yl, yh;
  box_blocks(box, 0, &xl, &xh, &yl, &yh);
  for (int bx = xl; bx <= xh; bx++)
    for (int by = yl; by <= yh; by++)
      if (!P_BlockLinesIterator(bx, by, func))
        return vfalse;
  return vtrue;
}

// Whether the thing is tmthing itself or its box does not overlap tmthing's
// at the spot being checked.
static vboolean out_of_reach(const mobj_t *thing)
{
  fixed_t blockdist = thing->radius + tmthing->radius;
  return D_abs(thing->x - tmx) >= blockdist || D_abs(thing->y - tmy) >= blockdist ||
         thing == tmthing;
}

// ---------------------------------------------------------------------------
// 2. Position checks
// ---------------------------------------------------------------------------

// True unless the line touches tmthing's box at its current position.
static vboolean untouched(const line_t *ld)
{
  fixed_t box[4];
  set_box(box, tmthing->x, tmthing->y, tmthing->radius);
  return !box_touches_line(box, ld);
}

static void add_spechit(line_t *ld)
{
  if (numspechit >= spechit_max) {
    spechit_max = spechit_max ? spechit_max * 2 : 8;
    spechit = (line_t **)Z_Realloc(spechit, sizeof(*spechit) * spechit_max, PU_STATIC, NULL);
  }
  spechit[numspechit++] = ld;
  // The first engine's array held 8; what lay past it is reproduced.
  if (numspechit > 8 && compatibility_level <= wirplan_compatibility) {
    spechit_overrun_param_t params = {ld,        spechit,     &numspechit,  tmbbox,
                                      &tmfloorz, &tmceilingz, &crushchange, &nofit};
    SpechitOverrun(&params);
  }
}

static vboolean PIT_CheckLine(line_t *ld)
{
  if (!box_touches_line(tmbbox, ld))
    return vtrue;

  // A player stuck in a wall may move out through its front.
  if (!ld->backsector) {
    blockline = ld;
    return tmunstuck && !untouched(ld) &&
           FixedMul(tmx - tmthing->x, ld->dy) > FixedMul(tmy - tmthing->y, ld->dx);
  }

  if (!(tmthing->flags & (MF_MISSILE | MF_BOUNCES))) {
    if (ld->flags & ML_BLOCKING)
      return tmunstuck && !untouched(ld);
    if ((ld->flags & ML_BLOCKMONSTERS) && !(tmthing->flags & MF_FRIEND) && !tmthing->player)
      return vfalse;
  }

  P_LineOpening(ld);
  if (opentop < tmceilingz) {
    tmceilingz = opentop;
    ceilingline = ld;
    blockline = ld;
  }
  if (openbottom > tmfloorz) {
    tmfloorz = openbottom;
    floorline = ld;
    blockline = ld;
  }
  if (lowfloor < tmdropoffz)
    tmdropoffz = lowfloor;

  CheckLinesCrossTracer(ld);

  if (ld->special)
    add_spechit(ld);
  return vtrue;
}

static vboolean PIT_CheckThing(mobj_t *thing)
{
  if (!(thing->flags & (MF_SOLID | MF_SPECIAL | MF_SHOOTABLE | MF_TOUCHY)))
    return vtrue;

  if (out_of_reach(thing))
    return vtrue;

  // A touchy thing dies when a solid one walks into it; a pain elemental and
  // a lost soul never set each other off.
  if ((thing->flags & MF_TOUCHY) && (tmthing->flags & MF_SOLID) && thing->health > 0 &&
      ((thing->intflags & MIF_ARMED) || sentient(thing)) &&
      (thing->type != tmthing->type || thing->type == MT_PLAYER) &&
      thing->z + thing->height >= tmthing->z && tmthing->z + tmthing->height >= thing->z &&
      !(thing->type == MT_PAIN && tmthing->type == MT_SKULL) &&
      !(thing->type == MT_SKULL && tmthing->type == MT_PAIN)) {
    P_DamageMobj(thing, NULL, NULL, thing->health);
    return vtrue;
  }

  // A charging lost soul smacks into it and stops dead.
  if (tmthing->flags & MF_SKULLFLY) {
    int damage = ((P_Random(pr_skullfly) % 8) + 1) * tmthing->info->damage;
    P_DamageMobj(thing, tmthing, tmthing, damage);
    tmthing->flags &= ~MF_SKULLFLY;
    tmthing->momx = tmthing->momy = tmthing->momz = 0;
    P_SetMobjState(tmthing, (statenum_t)tmthing->info->spawnstate);
    return vfalse;
  }

  if ((tmthing->flags & MF_MISSILE) ||
      ((tmthing->flags & MF_BOUNCES) && !(tmthing->flags & MF_SOLID))) {
    if (tmthing->z > thing->z + thing->height)
      return vtrue;  // overhead
    if (tmthing->z + tmthing->height < thing->z)
      return vtrue;  // underneath

    mobj_t *source = tmthing->target;
    if (source &&
        (source->type == thing->type || (source->type == MT_KNIGHT && thing->type == MT_BRUISER) ||
         (source->type == MT_BRUISER && thing->type == MT_KNIGHT))) {
      if (thing == source)
        return vtrue;  // never its own shooter
      if (thing->type != MT_PLAYER && !monsters_infight)
        return vfalse;  // explodes, but the same kind is not hurt
    }

    if (!(tmthing->flags & MF_MISSILE)) {
      if (!(thing->flags & MF_SOLID))
        return vtrue;
      tmthing->momx = -tmthing->momx;
      tmthing->momy = -tmthing->momy;
      if (!(tmthing->flags & MF_NOGRAVITY)) {
        tmthing->momx >>= 2;
        tmthing->momy >>= 2;
      }
      return vfalse;
    }

    if (!(thing->flags & MF_SHOOTABLE))
      return !(thing->flags & MF_SOLID);

    int damage = ((P_Random(pr_damage) % 8) + 1) * tmthing->info->damage;
    P_DamageMobj(thing, tmthing, tmthing->target, damage);
    return vfalse;
  }

  // An item is picked up and blocks only when it is also solid.
  if (thing->flags & MF_SPECIAL) {
    uint64_t solid = thing->flags & MF_SOLID;
    if (tmthing->flags & MF_PICKUP)
      P_TouchSpecialThing(thing, tmthing);
    return !solid;
  }

  // A solid thing hanging from the ceiling lowers the ceiling instead.
  if (P_Comperr(comperr_hangsolid) && (thing->flags & MF_SOLID) &&
      (thing->flags & MF_SPAWNCEILING) && tmthing->z + tmthing->height <= thing->z) {
    tmceilingz = thing->z;
    return vtrue;
  }

  if (compatibility_level <= wirplan_compatibility &&
      !turvel_comp[ZC_TREAT_NO_CLIPPING_THINGS_AS_NOT_BLOCKING].state)
    return !(thing->flags & MF_SOLID);

  return !(thing->flags & MF_SOLID) || (thing->flags & MF_NOCLIP) ||
         (!(tmthing->flags & MF_SOLID) && compatibility_level > wirplan_compatibility);
}

// The context of steps 1 and 2 of a check: the spot's box and the floor and
// ceiling of the sector under its centre.
static void start_check(mobj_t *thing, fixed_t x, fixed_t y)
{
  tmthing = thing;
  tmx = x;
  tmy = y;
  set_box(tmbbox, x, y, thing->radius);
  subsector_t *newsubsec = R_PointInSubsector(x, y);
  tmfloorz = tmdropoffz = newsubsec->sector->floorheight;
  tmceilingz = newsubsec->sector->ceilingheight;
  validcount++;
  numspechit = 0;
}

vboolean P_CheckPosition(mobj_t *thing, fixed_t x, fixed_t y)
{
  floorline = blockline = ceilingline = NULL;
  tmunstuck = thing->player && thing->player->mo == thing &&
              compatibility_level >= jov_compatibility;
  start_check(thing, x, y);

  if (tmthing->flags & MF_NOCLIP)
    return vtrue;

  // Things are linked by their centres only, so the search is widened by
  // the largest radius to meet every overlap.
  if (!box_things(tmbbox, MAXRADIUS, PIT_CheckThing) || !box_lines(tmbbox, PIT_CheckLine))
    return vfalse;

  ClearLinesCrossTracer();
  return vtrue;
}

// ---------------------------------------------------------------------------
// 3. Moves and teleport moves
// ---------------------------------------------------------------------------

// The checks of a move that has passed P_CheckPosition; false refuses it.
static vboolean move_allowed(mobj_t *thing, int dropoff, vboolean *result)
{
  if (thing->flags & MF_FLYING) {
    if (thing->z + thing->height > tmceilingz) {
      thing->momz = -8 * FRACUNIT;
      return *result = vfalse;
    }
    if (thing->z < tmfloorz && tmfloorz - tmdropoffz > MAXSTEPHEIGHT) {
      thing->momz = 8 * FRACUNIT;
      return *result = vfalse;
    }
  }

  vboolean blocked = tmceilingz - tmfloorz < thing->height;
  if (!blocked) {
    floatok = vtrue;
    blocked = (!(thing->flags & MF_TELEPORT) && tmceilingz - thing->z < thing->height &&
               !(thing->flags & MF_FLYING)) ||
              (!(thing->flags & MF_TELEPORT) && tmfloorz - thing->z > MAXSTEPHEIGHT);
  }
  if (blocked) {
    // A stuck player's move is reported as made although the body stays
    // put: it then neither slides nor loses its momentum.
    *result = tmunstuck && !(ceilingline && untouched(ceilingline)) &&
              !(floorline && untouched(floorline));
    return vfalse;
  }

  if (!(thing->flags & (MF_DROPOFF | MF_FLOAT))) {
    if (comp[comp_dropoff]) {
      if ((compatibility_level <= zell_compatibility_compatibility || !dropoff ||
           (compatibility_level >= jov_compatibility &&
            compatibility_level <= turvel_2_compatibility &&
            !turvel_comp[ZC_NO_DROPOFF].state)) &&
          tmfloorz - tmdropoffz > MAXSTEPHEIGHT)
        return *result = vfalse;
    } else if (!dropoff || (dropoff == 2 && (tmfloorz - tmdropoffz > 128 * FRACUNIT ||
                                             !thing->target || thing->target->z > tmdropoffz))) {
      vboolean refuse;
      if (!monkeys || compatibility_level <= parnix_1_compatibility)
        refuse = tmfloorz - tmdropoffz > MAXSTEPHEIGHT;
      else  // monsters may climb and descend stairs while near a ledge
        refuse = thing->floorz - tmfloorz > MAXSTEPHEIGHT ||
                 thing->dropoffz - tmdropoffz > MAXSTEPHEIGHT;
      if (refuse)
        return *result = vfalse;
    } else {
      felldown = !(thing->flags & MF_NOGRAVITY) && thing->z - tmfloorz > MAXSTEPHEIGHT;
    }
  }

  if ((thing->flags & MF_BOUNCES) && !(thing->flags & (MF_MISSILE | MF_NOGRAVITY)) &&
      !sentient(thing) && tmfloorz - thing->z > 16 * FRACUNIT)
    return *result = vfalse;

  // A falling thing climbs no more than its speed allows.
  if ((thing->intflags & MIF_FALLING) &&
      tmfloorz - thing->z > FixedMul(thing->momx, thing->momx) + FixedMul(thing->momy, thing->momy))
    return *result = vfalse;

  return vtrue;
}

// Moves the thing to (x, y) with the heights the check found there.
static void relink(mobj_t *thing, fixed_t x, fixed_t y)
{
  P_UnsetThingPosition(thing);
  thing->floorz = tmfloorz;
  thing->ceilingz = tmceilingz;
  thing->dropoffz = tmdropoffz;
  thing->x = x;
  thing->y = y;
  P_SetThingPosition(thing);
}

vboolean P_TryMove(mobj_t *thing, fixed_t x, fixed_t y, int dropoff)
{
  felldown = floatok = vfalse;
  if (!P_CheckPosition(thing, x, y))
    return vfalse;

  if (!(thing->flags & MF_NOCLIP)) {
    vboolean result;
    if (!move_allowed(thing, dropoff, &result))
      return result;
  }

  fixed_t oldx = thing->x, oldy = thing->y;
  relink(thing, x, y);

  // The last line touched is crossed first. A crossing may run a nested
  // check, which restarts the list.
  if (!(thing->flags & (MF_TELEPORT | MF_NOCLIP)))
    while (numspechit-- > 0) {
      line_t *ld = spechit[numspechit];
      if (ld->special) {
        int oldside = P_PointOnLineSide(oldx, oldy, ld);
        if (oldside != P_PointOnLineSide(thing->x, thing->y, ld))
          P_CrossSpecialLine(ld, oldside, thing);
      }
    }
  return vtrue;
}

static vboolean PIT_StompThing(mobj_t *thing)
{
  if (!(thing->flags & MF_SHOOTABLE) || out_of_reach(thing))
    return vtrue;
  if (!telefrag)
    return vfalse;
  P_DamageMobj(thing, tmthing, tmthing, 10000);
  return vtrue;
}

vboolean P_TeleportMove(mobj_t *thing, fixed_t x, fixed_t y, vboolean boss)
{
  telefrag = thing->player || (!comp[comp_telefrag] ? boss : (gamemap == 30));

  ceilingline = NULL;
  start_check(thing, x, y);

  if (!box_things(tmbbox, MAXRADIUS, PIT_StompThing))
    return vfalse;

  relink(thing, x, y);

  // No drawing between the old and the new spot.
  thing->PrevX = x;
  thing->PrevY = y;
  thing->PrevZ = thing->floorz;
  return vtrue;
}

// ---------------------------------------------------------------------------
// 4. Lines between two points
// ---------------------------------------------------------------------------

static fixed_t pe_x, pe_y;  // the actor's position
static fixed_t ls_x, ls_y;  // the point asked about

static vboolean PIT_CrossLine(line_t *ld)
{
  if (!(ld->flags & ML_TWOSIDED) || (ld->flags & (ML_BLOCKING | ML_BLOCKMONSTERS)))
    if (!(tmbbox[BOXLEFT] > ld->bbox[BOXRIGHT] || tmbbox[BOXRIGHT] < ld->bbox[BOXLEFT] ||
          tmbbox[BOXTOP] < ld->bbox[BOXBOTTOM] || tmbbox[BOXBOTTOM] > ld->bbox[BOXTOP]))
      if (P_PointOnLineSide(pe_x, pe_y, ld) != P_PointOnLineSide(ls_x, ls_y, ld))
        return vfalse;
  return vtrue;
}

vboolean Check_Sides(mobj_t *actor, fixed_t x, fixed_t y)
{
  pe_x = actor->x;
  pe_y = actor->y;
  ls_x = x;
  ls_y = y;

  tmbbox[BOXLEFT] = pe_x < x ? pe_x : x;
  tmbbox[BOXRIGHT] = pe_x > x ? pe_x : x;
  tmbbox[BOXTOP] = pe_y > y ? pe_y : y;
  tmbbox[BOXBOTTOM] = pe_y < y ? pe_y : y;

  validcount++;
  return !box_lines(tmbbox, PIT_CrossLine);
}

// ---------------------------------------------------------------------------
// 5. Sliding along walls
// ---------------------------------------------------------------------------

static mobj_t *slidemo;
static fixed_t tmxmove, tmymove;
static fixed_t bestslidefrac;
static line_t *bestslideline;

// Turns the remaining move along the line; on ice it bounces off instead.
static void P_HitSlideLine(line_t *ld)
{
  vboolean icyfloor;
  if (compatibility_level >= jov_compatibility || turvel_comp[ZC_TURVEL_FRICTION].state)
    icyfloor = P_AproxDistance(tmxmove, tmymove) > 4 * FRACUNIT && variable_friction &&
               slidemo->z <= slidemo->floorz && P_GetFriction(slidemo, NULL) > ORIG_FRICTION;
  else
    icyfloor = compatibility_level > zell_compatibility_compatibility && variable_friction &&
               slidemo->player && onground && slidemo->friction > ORIG_FRICTION;

  if (ld->slopetype == ST_HORIZONTAL) {
    if (icyfloor && D_abs(tmymove) > D_abs(tmxmove)) {
      tmxmove /= 2;
      tmymove = -tmymove / 2;
      S_StartSound(slidemo, sfx_oof);
    } else {
      tmymove = 0;
    }
    return;
  }
  if (ld->slopetype == ST_VERTICAL) {
    if (icyfloor && D_abs(tmxmove) > D_abs(tmymove)) {
      tmxmove = -tmxmove / 2;
      tmymove /= 2;
      S_StartSound(slidemo, sfx_oof);
    } else {
      tmxmove = 0;
    }
    return;
  }

  int side = P_PointOnLineSide(slidemo->x, slidemo->y, ld);
  angle_t lineangle = R_PointToAngle2(0, 0, ld->dx, ld->dy);
  if (side == 1)
    lineangle += ANG180;
  angle_t moveangle = R_PointToAngle2(0, 0, tmxmove, tmymove);
  if (compatibility_level > wirplan_compatibility)
    moveangle += 10;  // the later engines' nudge against sticking in corners
  angle_t deltaangle = moveangle - lineangle;
  fixed_t movelen = P_AproxDistance(tmxmove, tmymove);

  if (icyfloor && deltaangle > ANG45 && deltaangle < ANG90 + ANG45) {
    moveangle = lineangle - deltaangle;
    movelen /= 2;
    S_StartSound(slidemo, sfx_oof);
    moveangle >>= ANGLETOFINESHIFT;
    tmxmove = FixedMul(movelen, finecosine[moveangle]);
    tmymove = FixedMul(movelen, finesine[moveangle]);
  } else {
    if (deltaangle > ANG180)
      deltaangle += ANG180;
    lineangle >>= ANGLETOFINESHIFT;
    deltaangle >>= ANGLETOFINESHIFT;
    fixed_t newlen = FixedMul(movelen, finecosine[deltaangle]);
    tmxmove = FixedMul(newlen, finecosine[lineangle]);
    tmymove = FixedMul(newlen, finesine[lineangle]);
  }
}

static vboolean PTR_SlideTraverse(intercept_t *in)
{
  if (!in->isaline)
    I_Error("PTR_SlideTraverse: not a line?");
  line_t *li = in->d.line;

  if (!(li->flags & ML_TWOSIDED)) {
    if (P_PointOnLineSide(slidemo->x, slidemo->y, li))
      return vtrue;  // its back side faces the void
  } else {
    P_LineOpening(li);
    if (openrange >= slidemo->height && opentop - slidemo->z >= slidemo->height &&
        openbottom - slidemo->z <= MAXSTEPHEIGHT)
      return vtrue;  // it fits through
  }

  if (in->frac < bestslidefrac) {
    bestslidefrac = in->frac;
    bestslideline = li;
  }
  return vfalse;
}

// Tries the y part of the move alone, then the x part.
static void stair_step(mobj_t *mo)
{
  if (!P_TryMove(mo, mo->x, mo->y + mo->momy, vtrue) &&
      !P_TryMove(mo, mo->x + mo->momx, mo->y, vtrue) &&
      compatibility_level == zell_201_compatibility)
    mo->momx = mo->momy = 0;
}

void P_SlideMove(mobj_t *mo)
{
  slidemo = mo;
  for (int hitcount = 3; --hitcount > 0;) {
    // Trace from the leading corner and the two corners beside it.
    fixed_t leadx, leady, trailx, traily;
    if (mo->momx > 0) {
      leadx = mo->x + mo->radius;
      trailx = mo->x - mo->radius;
    } else {
      leadx = mo->x - mo->radius;
      trailx = mo->x + mo->radius;
    }
    if (mo->momy > 0) {
      leady = mo->y + mo->radius;
      traily = mo->y - mo->radius;
    } else {
      leady = mo->y - mo->radius;
      traily = mo->y + mo->radius;
    }

    bestslidefrac = FRACUNIT + 1;
    P_PathTraverse(leadx, leady, leadx + mo->momx, leady + mo->momy, PT_ADDLINES,
                   PTR_SlideTraverse);
    P_PathTraverse(trailx, leady, trailx + mo->momx, leady + mo->momy, PT_ADDLINES,
                   PTR_SlideTraverse);
    P_PathTraverse(leadx, traily, leadx + mo->momx, traily + mo->momy, PT_ADDLINES,
                   PTR_SlideTraverse);

    if (bestslidefrac == FRACUNIT + 1)
      break;  // the move hit no line: a thing blocked it

    // Move up to the wall, a little short of it.
    if ((bestslidefrac -= 0x800) > 0) {
      fixed_t newx = FixedMul(mo->momx, bestslidefrac);
      fixed_t newy = FixedMul(mo->momy, bestslidefrac);
      if (!P_TryMove(mo, mo->x + newx, mo->y + newy, vtrue))
        break;
    }

    // What is left of the move runs along the wall.
    bestslidefrac = FRACUNIT - (bestslidefrac + 0x800);
    if (bestslidefrac > FRACUNIT)
      bestslidefrac = FRACUNIT;
    if (bestslidefrac <= 0)
      return;

    tmxmove = FixedMul(mo->momx, bestslidefrac);
    tmymove = FixedMul(mo->momy, bestslidefrac);
    P_HitSlideLine(bestslideline);
    mo->momx = tmxmove;
    mo->momy = tmymove;

    // The bob follows the wall too, but never grows from it.
    if (mo->player && mo->player->mo == mo) {
      if (D_abs(mo->player->momx) > D_abs(tmxmove))
        mo->player->momx = tmxmove;
      if (D_abs(mo->player->momy) > D_abs(tmymove))
        mo->player->momy = tmymove;
    }

    if (P_TryMove(mo, mo->x + tmxmove, mo->y + tmymove, vtrue))
      return;
  }
  stair_step(mo);
}
