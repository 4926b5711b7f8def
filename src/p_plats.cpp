// Lifts and platforms.
//
// Sections:
//   1. The platform thinker
//   2. Starting platforms
//   3. The active list: pausing and restarting

#include "p_plats.h"

#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"
#include "p_floor.h"
#include "p_setup.h"
#include "p_spec.h"
#include "s_sound.h"
#include "sounds.h"
#include "z_zone.h"

// Moves sector floors as lifts. EV_DoPlat creates one plat_t for each idle sector found from the
// line and ties it to the sector's floordata, the thinker list and activeplats. T_PlatRaise then
// drives it as a state machine on status. EV_StopPlat and P_ActivateInStasis find platforms by tag
// in activeplats and trade status with oldstatus. P_RemoveActivePlat undoes all three ties
// together, so a single platform should be retired through it.
platlist_t *activeplats;

// ---------------------------------------------------------------------------
// 1. The platform thinker
// ---------------------------------------------------------------------------

static void PlatSound(plat_t *plat, int sfx)
{
  S_StartSound((mobj_t *)&plat->sector->soundorg, sfx);
}

// At an end: a toggle platform pauses there, the others wait.
static void ReachEnd(plat_t *plat)
{
  if (plat->type == toggleUpDn) {
    // Keeps the direction just completed, which P_ActivateInStasis reverses at the next trigger.
    plat->oldstatus = plat->status;
    plat->status = in_stasis;
  } else {
    plat->count = plat->wait;
    plat->status = waiting;
    PlatSound(plat, sfx_pstop);
  }
}

void T_PlatRaise(void *thinker)
{
  plat_t *plat = (plat_t *)thinker;
  result_e res;
  switch (plat->status) {
  case up:
    res = T_MovePlane(plat->sector, plat->speed, plat->high, plat->crush, 0, 1);
    if ((plat->type == raiseAndChange || plat->type == raiseToNearestAndChange) &&
        !(leveltime & 7))
      PlatSound(plat, sfx_stnmov);
    if (res == crushed && !plat->crush) {
      // Blocked on the way up: back down, and wait there.
      plat->count = plat->wait;
      plat->status = down;
      PlatSound(plat, sfx_pstart);
    } else if (res == pastdest) {
      // ReachEnd comes before any removal because it still uses the platform. perpetualRaise stays
      // to wait and turn around, toggleUpDn to rest in stasis.
      ReachEnd(plat);
      switch (plat->type) {
      case blazeDWUS:
      case downWaitUpStay:
      case raiseAndChange:
      case raiseToNearestAndChange:
      case genLift:
        P_RemoveActivePlat(plat);
        break;
      default:
        break;
      }
    }
    break;

  case down:
    res = T_MovePlane(plat->sector, plat->speed, plat->low, vfalse, 0, -1);
    if (res == pastdest) {
      ReachEnd(plat);
      // A change platform that bounced may be set off again.
      if (!comp[comp_floors] &&
          (plat->type == raiseAndChange || plat->type == raiseToNearestAndChange))
        P_RemoveActivePlat(plat);
    }
    break;

  case waiting:
    // Only reaching zero exactly starts the platform: a count of 35 fires on the 35th tic, while
    // one that begins at 0 steps past zero without firing.
    if (!--plat->count) {
      plat->status = plat->sector->floorheight == plat->low ? up : down;
      PlatSound(plat, sfx_pstart);
    }
    break;

  case in_stasis:
    break;
  }
}

// ---------------------------------------------------------------------------
// 2. Starting platforms
// ---------------------------------------------------------------------------

int EV_DoPlat(line_t *line, plattype_e type, int amount)
{
  int rtn = 0;
  sectorwalk_t walk;
  if (P_StartSectorWalk(&walk, line)) {
    // Paused platforms keep their sector's floordata, so they are woken here rather than created
    // anew below. A toggle reports success even if the walk starts nothing.
    if (type == perpetualRaise) {
      P_ActivateInStasis(line->tag);
    } else if (type == toggleUpDn) {
      P_ActivateInStasis(line->tag);
      rtn = 1;
    }
  }

  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    if (P_SectorActive(floor_special, sec))
      continue;
    rtn = 1;
    plat_t *plat = (plat_t *)Z_Calloc(1, sizeof(*plat), PU_LEVSPEC, NULL);
    P_AddThinker(&plat->thinker);
    plat->type = type;
    plat->sector = sec;
    sec->floordata = plat;
    plat->thinker.function = T_PlatRaise;
    plat->crush = vfalse;
    plat->tag = line->tag;
    // The raising types keep this starting height as the place to return to when blocked.
    plat->low = sec->floorheight;

    switch (type) {
    case raiseToNearestAndChange:
      plat->speed = PLATSPEED / 2;
      sec->floorpic = sides[line->sidenum[0]].sector->floorpic;
      plat->high = P_FindNextHighestFloor(sec, sec->floorheight);
      plat->wait = 0;
      plat->status = up;
      // The sector's special effect ends with this change, while raiseAndChange leaves it in
      // force.
      sec->special = 0;
      sec->oldspecial = 0;
      PlatSound(plat, sfx_stnmov);
      break;
    case raiseAndChange:
      plat->speed = PLATSPEED / 2;
      sec->floorpic = sides[line->sidenum[0]].sector->floorpic;
      plat->high = sec->floorheight + amount * FRACUNIT;
      plat->wait = 0;
      plat->status = up;
      PlatSound(plat, sfx_stnmov);
      break;
    case downWaitUpStay:
    case blazeDWUS:
      plat->speed = PLATSPEED * (type == blazeDWUS ? 8 : 4);
      plat->low = P_FindLowestFloorSurrounding(sec);
      if (plat->low > sec->floorheight)
        plat->low = sec->floorheight;
      plat->high = sec->floorheight;
      plat->wait = 35 * PLATWAIT;
      plat->status = down;
      PlatSound(plat, sfx_pstart);
      break;
    case perpetualRaise:
      plat->speed = PLATSPEED;
      plat->low = P_FindLowestFloorSurrounding(sec);
      if (plat->low > sec->floorheight)
        plat->low = sec->floorheight;
      plat->high = P_FindHighestFloorSurrounding(sec);
      if (plat->high < sec->floorheight)
        plat->high = sec->floorheight;
      plat->wait = 35 * PLATWAIT;
      // The random bit is used directly as a plat_e value, so reordering that enumeration would
      // change the starting state. The number of draws must stay the same to keep demos in step.
      plat->status = (plat_e)(P_Random(pr_plats) & 1);
      PlatSound(plat, sfx_pstart);
      break;
    case toggleUpDn:
      // Between the floor and the ceiling, in one step each way.
      plat->speed = PLATSPEED;
      plat->wait = 35 * PLATWAIT;
      plat->crush = vtrue;
      // low is the upper height here, the reverse of the other types; clamping or sorting the pair
      // would break the one-step move.
      plat->low = sec->ceilingheight;
      plat->high = sec->floorheight;
      plat->status = down;
      break;
    default:
      break;
    }
    P_AddActivePlat(plat);
  }
  return rtn;
}

// ---------------------------------------------------------------------------
// 3. The active list: pausing and restarting
// ---------------------------------------------------------------------------

void P_ActivateInStasis(int tag)
{
  for (platlist_t *pl = activeplats; pl; pl = pl->next) {
    plat_t *plat = pl->plat;
    if (plat->tag != tag || plat->status != in_stasis)
      continue;
    // A toggle that finished going down is sent up, and the reverse; other types resume the state
    // they were stopped in.
    if (plat->type == toggleUpDn)
      plat->status = plat->oldstatus == up ? down : up;
    else
      plat->status = plat->oldstatus;
    // Needed after EV_StopPlat, which clears the function.
    plat->thinker.function = T_PlatRaise;
  }
}

int EV_StopPlat(line_t *line)
{
  for (platlist_t *pl = activeplats; pl; pl = pl->next) {
    plat_t *plat = pl->plat;
    // Paused platforms must be skipped: a second stop would save in_stasis as oldstatus and lose
    // the state to resume.
    if (plat->status != in_stasis && plat->tag == line->tag) {
      plat->oldstatus = plat->status;
      plat->status = in_stasis;
      plat->thinker.function = NULL;
    }
  }
  return 1;
}

void P_AddActivePlat(plat_t *plat)
{
  platlist_t *list = (platlist_t *)Z_Malloc(sizeof(*list), PU_STATIC, NULL);
  list->plat = plat;
  plat->list = list;
  if ((list->next = activeplats))
    list->next->prev = &list->next;
  // prev holds the address of the pointer that leads to this node, here activeplats itself, so
  // removal needs no special case for the head.
  list->prev = &activeplats;
  activeplats = list;
}

void P_RemoveActivePlat(plat_t *plat)
{
  platlist_t *list = plat->list;
  plat->sector->floordata = NULL;
  P_RemoveThinker(&plat->thinker);
  if ((*list->prev = list->next))
    list->next->prev = list->prev;
  Z_Free(list);
}

// Frees the list nodes only. The platforms, their thinkers and the sectors' floordata are left as
// they are, so the caller must be discarding those as well.
void P_RemoveAllActivePlats(void)
{
  while (activeplats) {
    platlist_t *next = activeplats->next;
    Z_Free(activeplats);
    activeplats = next;
  }
}
