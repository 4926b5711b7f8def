// Ceilings and crushers.
//
// Sections:
//   1. The ceiling thinker
//   2. Starting ceilings
//   3. The active list: pausing and restarting crushers

#include "p_ceilng.h"

#include "g_compat.h"
#include "g_state.h"
#include "p_floor.h"
#include "p_spec.h"
#include "s_sound.h"
#include "sounds.h"
#include "z_zone.h"

// Moves sector ceilings one step per thinker call, either once to a target height or back and
// forth as crushers. EV_DoCeiling fixes the targets, speed and direction when it makes a mover,
// and T_MoveCeiling then works from those stored values until it reverses the mover or removes it.
// Movers made here join the activeceilings list whatever their kind, and the stop and restart
// calls search that list by tag. A mover is tied to its sector through ceilingdata, so removal has
// to undo the sector link, the thinker and the list entry together.
ceilinglist_t *activeceilings;

// ---------------------------------------------------------------------------
// 1. The ceiling thinker
// ---------------------------------------------------------------------------

static void CeilingSound(ceiling_t *ceiling, int sfx)
{
  S_StartSound((mobj_t *)&ceiling->sector->soundorg, sfx);
}

static void MovingSound(ceiling_t *ceiling)
{
  // Sounds only on tics divisible by eight: at leveltime 16 it plays, at 17 to 23 it does not.
  if (!(leveltime & 7) && ceiling->type != silentCrushAndRaise &&
      ceiling->type != genSilentCrusher)
    CeilingSound(ceiling, sfx_stnmov);
}

// The change kinds leave their flat, and the special kinds their special, on
// arrival.
static void ApplyChange(ceiling_t *ceiling)
{
  sector_t *sec = ceiling->sector;
  // A plain genCeilingChg skips this block and changes only the flat.
  if (ceiling->type == genCeilingChgT || ceiling->type == genCeilingChg0) {
    sec->special = (short)ceiling->newspecial;
    sec->oldspecial = (short)ceiling->oldspecial;
  }
  sec->ceilingpic = ceiling->texture;
}

void T_MoveCeiling(void *thinker)
{
  ceiling_t *ceiling = (ceiling_t *)thinker;
  result_e res;
  switch (ceiling->direction) {
  case 0:
    break;

  case 1:
    // Rising passes vfalse whatever ceiling->crush holds; only the downward move uses that field.
    res = T_MovePlane(ceiling->sector, ceiling->speed, ceiling->topheight, vfalse, 1,
                      ceiling->direction);
    MovingSound(ceiling);
    if (res != pastdest)
      break;
    switch (ceiling->type) {
    case raiseToHighest:
    case genCeiling:
      P_RemoveActiveCeiling(ceiling);
      break;
    case genCeilingChgT:
    case genCeilingChg0:
    case genCeilingChg:
      // The change is applied first because it reads the mover and its sector, which the next call
      // gives up.
      ApplyChange(ceiling);
      P_RemoveActiveCeiling(ceiling);
      break;
    case silentCrushAndRaise:
      // The silent kind makes no moving noise, so a stop sound at each end is all that is heard of
      // it.
      CeilingSound(ceiling, sfx_pstop);
      ceiling->direction = -1;
      break;
    case crushAndRaise:
    case fastCrushAndRaise:
    case genCrusher:
    case genSilentCrusher:
      ceiling->direction = -1;
      break;
    default:
      break;
    }
    break;

  case -1:
    res = T_MovePlane(ceiling->sector, ceiling->speed, ceiling->bottomheight, ceiling->crush, 1,
                      ceiling->direction);
    MovingSound(ceiling);
    if (res == pastdest) {
      switch (ceiling->type) {
      case genCrusher:
      case genSilentCrusher:
        // Undoes the slowdown from the crushed case below, using the same limit. A set speed of 2
        // * CEILSPEED may have dropped to CEILSPEED / 8 and is restored here; one of 4 * CEILSPEED
        // was never slowed, so there is nothing to restore.
        if (ceiling->oldspeed < CEILSPEED * 3)
          ceiling->speed = ceiling->oldspeed;
        ceiling->direction = 1;
        break;
      case silentCrushAndRaise:
        CeilingSound(ceiling, sfx_pstop);
        // The descent may have been slowed to an eighth, so full speed is set again before the
        // rise.
        ceiling->speed = CEILSPEED;
        ceiling->direction = 1;
        break;
      case crushAndRaise:
        ceiling->speed = CEILSPEED;
        ceiling->direction = 1;
        break;
      case fastCrushAndRaise:
        ceiling->direction = 1;
        break;
      case genCeilingChgT:
      case genCeilingChg0:
      case genCeilingChg:
        ApplyChange(ceiling);
        P_RemoveActiveCeiling(ceiling);
        break;
      case lowerToFloor:
      case lowerToLowest:
      case lowerToMaxFloor:
      case lowerAndCrush:
      case genCeiling:
        P_RemoveActiveCeiling(ceiling);
        break;
      default:
        break;
      }
    } else if (res == crushed) {
      // Slow crushers slow down further while something is under them.
      switch (ceiling->type) {
      case genCrusher:
      case genSilentCrusher:
        if (ceiling->oldspeed < CEILSPEED * 3)
          ceiling->speed = CEILSPEED / 8;
        break;
      case lowerAndCrush:
      case crushAndRaise:
      case silentCrushAndRaise:
        // The slow speed lasts until the bottom is reached, even if the thing moves away: 8 units
        // then take 64 moves instead of 8.
        ceiling->speed = CEILSPEED / 8;
        break;
      default:
        break;
      }
    }
    break;
  }
}

// ---------------------------------------------------------------------------
// 2. Starting ceilings
// ---------------------------------------------------------------------------

int EV_DoCeiling(line_t *line, ceiling_e type)
{
  int rtn = 0;
  sectorwalk_t walk;
  // The walk is started in the first operand so that it is set up for every type; testing the type
  // first would leave it unset for the non-crushers. Crushers paused under this tag resume before
  // new ones are made.
  if (P_StartSectorWalk(&walk, line) &&
      (type == crushAndRaise || type == fastCrushAndRaise || type == silentCrushAndRaise))
    rtn = P_ActivateInStasisCeiling(line);

  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    // A sector that already has a ceiling mover is passed over and does not by itself make the
    // result 1.
    if (P_SectorActive(ceiling_special, sec))
      continue;
    rtn = 1;
    // Zeroed memory matters: fields the switch below leaves alone, such as oldspeed or an unused
    // target height, start at 0.
    ceiling_t *ceiling = (ceiling_t *)Z_Calloc(1, sizeof(*ceiling), PU_LEVSPEC, NULL);
    P_AddThinker(&ceiling->thinker);
    sec->ceilingdata = ceiling;
    ceiling->thinker.function = T_MoveCeiling;
    ceiling->sector = sec;
    ceiling->crush = vfalse;
    switch (type) {
    case fastCrushAndRaise:
      ceiling->crush = vtrue;
      // The starting height becomes the top of the cycle. With the floor at 0 and the ceiling at
      // 128, the crusher travels between 128 and 8.
      ceiling->topheight = sec->ceilingheight;
      ceiling->bottomheight = sec->floorheight + 8 * FRACUNIT;
      ceiling->direction = -1;
      ceiling->speed = CEILSPEED * 2;
      break;
    case silentCrushAndRaise:
    case crushAndRaise:
      ceiling->crush = vtrue;
      ceiling->topheight = sec->ceilingheight;
      ceiling->bottomheight = sec->floorheight + 8 * FRACUNIT;
      ceiling->direction = -1;
      ceiling->speed = CEILSPEED;
      break;
    case lowerAndCrush:
      // It does not crush: it only slows down on what is under it.
      ceiling->bottomheight = sec->floorheight + 8 * FRACUNIT;
      ceiling->direction = -1;
      ceiling->speed = CEILSPEED;
      break;
    case lowerToFloor:
      ceiling->bottomheight = sec->floorheight;
      ceiling->direction = -1;
      ceiling->speed = CEILSPEED;
      break;
    case raiseToHighest:
      // The neighbours are measured once, here; if they move later, the target stays as it was.
      ceiling->topheight = P_FindHighestCeilingSurrounding(sec);
      ceiling->direction = 1;
      ceiling->speed = CEILSPEED;
      break;
    case lowerToLowest:
      ceiling->bottomheight = P_FindLowestCeilingSurrounding(sec);
      ceiling->direction = -1;
      ceiling->speed = CEILSPEED;
      break;
    case lowerToMaxFloor:
      ceiling->bottomheight = P_FindHighestFloorSurrounding(sec);
      ceiling->direction = -1;
      ceiling->speed = CEILSPEED;
      break;
    default:
      break;
    }
    ceiling->tag = sec->tag;
    ceiling->type = type;
    P_AddActiveCeiling(ceiling);
  }
  return rtn;
}

// ---------------------------------------------------------------------------
// 3. The active list: pausing and restarting crushers
// ---------------------------------------------------------------------------

int EV_CeilingCrushStop(line_t *line)
{
  int rtn = 0;
  for (ceilinglist_t *cl = activeceilings; cl; cl = cl->next) {
    ceiling_t *ceiling = cl->ceiling;
    // Matches on tag alone, so a one-way ceiling is paused as well as a crusher. Skipping movers
    // already at 0 keeps a second stop from overwriting olddirection with 0, after which a restart
    // could not set them moving.
    if (ceiling->direction != 0 && ceiling->tag == line->tag) {
      ceiling->olddirection = ceiling->direction;
      ceiling->direction = 0;
      // The mover keeps its list entry and its sector's ceilingdata while paused, which is how a
      // restart finds it again.
      ceiling->thinker.function = NULL;
      rtn = 1;
    }
  }
  return rtn;
}

int P_ActivateInStasisCeiling(line_t *line)
{
  int rtn = 0;
  for (ceilinglist_t *cl = activeceilings; cl; cl = cl->next) {
    ceiling_t *ceiling = cl->ceiling;
    // Direction 0 marks a paused mover, so those still running are left alone and do not count
    // towards the result.
    if (ceiling->tag == line->tag && ceiling->direction == 0) {
      ceiling->direction = ceiling->olddirection;
      ceiling->thinker.function = T_MoveCeiling;
      rtn = 1;
    }
  }
  return rtn;
}

void P_AddActiveCeiling(ceiling_t *ceiling)
{
  // The entry is PU_STATIC while EV_DoCeiling's movers are PU_LEVSPEC, so entries are freed
  // explicitly, singly or by P_RemoveAllActiveCeilings.
  ceilinglist_t *list = (ceilinglist_t *)Z_Malloc(sizeof(*list), PU_STATIC, NULL);
  list->ceiling = ceiling;
  ceiling->list = list;
  // Inserts at the head. The old first entry's prev now points at this entry's next field, and
  // this entry's prev at activeceilings itself.
  if ((list->next = activeceilings))
    list->next->prev = &list->next;
  list->prev = &activeceilings;
  activeceilings = list;
}

void P_RemoveActiveCeiling(ceiling_t *ceiling)
{
  ceilinglist_t *list = ceiling->list;
  // Clears the sector's link so that it no longer refers to a mover that is going away.
  ceiling->sector->ceilingdata = NULL;
  P_RemoveThinker(&ceiling->thinker);
  // Since prev is the address of whichever pointer leads here, the first entry needs no special
  // case: for it, this assignment writes activeceilings.
  if ((*list->prev = list->next))
    list->next->prev = list->prev;
  Z_Free(list);
}

// Frees the list entries only; the movers, their thinkers and the sectors' ceilingdata are not
// touched.
void P_RemoveAllActiveCeilings(void)
{
  while (activeceilings) {
    // The link is read before the entry holding it is freed.
    ceilinglist_t *next = activeceilings->next;
    Z_Free(activeceilings);
    activeceilings = next;
  }
}
