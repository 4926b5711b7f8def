// Teleporters: the classic teleport to a marker with fog and a freeze, the
// silent one that keeps height, facing and speed relative to the line, and
// the line-to-line one. None of them draws a random number; the order of the
// marker search (tagged sectors, then the ring of other thinkers) decides
// which marker wins and is that of the engines whose demos this one replays.

#include "p_telept.h"

#include "d_player.h"
#include "g_compat.h"
#include "g_demo.h"
#include "info.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_player.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_tick.h"
#include "r_main.h"
#include "s_sound.h"
#include "sounds.h"
#include "tables.h"

// Crossed from the back, or a missile: no teleport.
static vboolean Refused(int side, const mobj_t *thing)
{
  return side || (thing->flags & MF_MISSILE);
}

// The thing's player when the thing is that player's body, else NULL (a
// second body of the player).
static player_t *BodyPlayer(const mobj_t *thing)
{
  return thing->player && thing->player->mo == thing ? thing->player : NULL;
}

// The view of a player moved with its height above the floor: recomputed at
// once, without the step smoothing of a landing.
static void ResetView(player_t *player)
{
  fixed_t delta = player->deltaviewheight;
  player->deltaviewheight = 0;
  P_CalcHeight(player);
  player->deltaviewheight = delta;
  R_ResetAfterTeleport(player);
}

static void RotateMomentum(mobj_t *thing, fixed_t momx, fixed_t momy, fixed_t s, fixed_t c)
{
  thing->momx = FixedMul(momx, c) - FixedMul(momy, s);
  thing->momy = FixedMul(momy, c) + FixedMul(momx, s);
}

mobj_t *P_TeleportDestination(line_t *line)
{
  for (int i = -1; (i = P_FindSectorFromLineTag(line, i)) >= 0;) {
    thinker_t *th = NULL;
    while ((th = P_NextThinker(th, th_misc)) != NULL) {
      if (th->function != P_MobjThinker)
        continue;
      mobj_t *m = (mobj_t *)th;
      if (m->type == MT_TELEPORTMAN && m->subsector->sector - sectors == i)
        return m;
    }
  }
  return NULL;
}

int EV_Teleport(line_t *line, int side, mobj_t *thing)
{
  if (Refused(side, thing))
    return 0;
  mobj_t *m = P_TeleportDestination(line);
  if (!m)
    return 0;

  fixed_t oldx = thing->x, oldy = thing->y, oldz = thing->z;
  player_t *player = BodyPlayer(thing);

  if (!P_TeleportMove(thing, m->x, m->y, vfalse))
    return 0;

  // The first engine's last release kept the old height.
  if (compatibility_level != finalvorn_compatibility)
    thing->z = thing->floorz;
  if (player)
    player->viewz = thing->z + player->viewheight;

  S_StartSound(P_SpawnMobj(oldx, oldy, oldz, MT_TFOG), sfx_telept);
  unsigned an = m->angle >> ANGLETOFINESHIFT;
  S_StartSound(P_SpawnMobj(m->x + 20 * finecosine[an], m->y + 20 * finesine[an], thing->z, MT_TFOG),
               sfx_telept);

  if (thing->player)
    thing->reactiontime = 18;

  thing->angle = m->angle;
  thing->momx = thing->momy = thing->momz = 0;
  if (player) {
    player->momx = player->momy = 0;
    R_ResetAfterTeleport(player);
  }
  return 1;
}

int EV_SilentTeleport(line_t *line, int side, mobj_t *thing)
{
  if (Refused(side, thing))
    return 0;
  mobj_t *m = P_TeleportDestination(line);
  if (!m)
    return 0;

  fixed_t z = thing->z - thing->floorz;
  angle_t angle = R_PointToAngle2(0, 0, line->dx, line->dy) - m->angle + ANG90;
  fixed_t s = finesine[angle >> ANGLETOFINESHIFT];
  fixed_t c = finecosine[angle >> ANGLETOFINESHIFT];
  fixed_t momx = thing->momx, momy = thing->momy;
  player_t *player = BodyPlayer(thing);

  if (!P_TeleportMove(thing, m->x, m->y, vfalse))
    return 0;

  thing->angle += angle;
  thing->z = z + thing->floorz;
  RotateMomentum(thing, momx, momy, s, c);
  if (player)
    ResetView(player);
  return 1;
}

int EV_SilentLineTeleport(line_t *line, int side, mobj_t *thing, int reverse)
{
  if (Refused(side, thing))
    return 0;

  for (int i = -1; (i = P_FindLineFromLineTag(line, i)) >= 0;) {
    line_t *l = &lines[i];
    if (l == line || !l->backsector)
      continue;

    // Where along the source line the thing crossed, as a fraction.
    fixed_t pos = D_abs(line->dx) > D_abs(line->dy) ? FixedDiv(thing->x - line->v1->x, line->dx)
                                                    : FixedDiv(thing->y - line->v1->y, line->dy);
    if (reverse)
      pos = FRACUNIT - pos;

    angle_t angle = R_PointToAngle2(0, 0, l->dx, l->dy) - R_PointToAngle2(0, 0, line->dx, line->dy);
    if (!reverse)
      angle += ANG180;
    fixed_t s = finesine[angle >> ANGLETOFINESHIFT];
    fixed_t c = finecosine[angle >> ANGLETOFINESHIFT];

    // Measured back from the exit's second vertex: an unreversed pass
    // mirrors the position along the line.
    fixed_t x = l->v2->x - FixedMul(pos, l->dx);
    fixed_t y = l->v2->y - FixedMul(pos, l->dy);

    player_t *player = BodyPlayer(thing);
    int stepdown = l->frontsector->floorheight < l->backsector->floorheight;
    fixed_t z = thing->z - thing->floorz;
    int wanted = reverse || (player && stepdown);

    // Rounding may leave the point on the wrong side of the exit line.
    for (int fudge = 10; P_PointOnLineSide(x, y, l) != wanted && --fudge >= 0;) {
      if (D_abs(l->dx) > D_abs(l->dy))
        y -= (l->dx < 0) == wanted ? 1 : -1;
      else
        x += (l->dy < 0) == wanted ? 1 : -1;
    }

    if (!P_TeleportMove(thing, x, y, vfalse))
      return 0;

    thing->z = z + sides[l->sidenum[stepdown]].sector->floorheight;
    thing->angle += angle;
    RotateMomentum(thing, thing->momx, thing->momy, s, c);
    if (player)
      ResetView(player);
    return 1;
  }
  return 0;
}
