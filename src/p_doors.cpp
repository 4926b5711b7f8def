// Doors.
//
// Sections:
//   1. The door thinker
//   2. Tagged and key-locked doors
//   3. Manual doors
//   4. Doors of sector specials
//
// Which kinds bounce, wait or end where, and with which sound, differ by
// kind and by comp_blazing; the reversal rules of manual doors differ by
// level. Demos depend on both.

#include "p_doors.h"

#include "d_player.h"
#include "d_strings.h"
#include "g_compat.h"
#include "g_state.h"
#include "lprintf.h"
#include "p_floor.h"
#include "p_inter.h"
#include "p_lights.h"
#include "p_plats.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_user.h"
#include "s_sound.h"
#include "sounds.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. The door thinker
// ---------------------------------------------------------------------------

static void DoorSound(vldoor_t *door, int sfx)
{
  // The cast hands S_StartSound the sector's soundorg as if it were a thing, so the sound comes
  // from the door and not from whoever used it.
  S_StartSound((mobj_t *)&door->sector->soundorg, sfx);
}

// Door lights follow the door all the way above level 10, and only at the
// ends of its travel at 10 and below.
static void GradualLight(vldoor_t *door)
{
  // The light level is the opened fraction of the travel. With the floor at 0, topheight at 124
  // and the ceiling at 62 units, FixedDiv gives FRACUNIT / 2. A topheight equal to the floor is
  // skipped because it would make the divisor 0.
  const sector_t *sec = door->sector;
  if (door->lighttag && door->topheight != sec->floorheight &&
      compatibility_level > parnix_1_compatibility)
    EV_LightTurnOnPartway(door->line, FixedDiv(sec->ceilingheight - sec->floorheight,
                                               door->topheight - sec->floorheight));
}

// T_VerticalDoor passes 0 at the bottom and FRACUNIT at the top. The level test is the exact
// opposite of GradualLight's, so one door never gets both kinds of update.
static void EndLight(vldoor_t *door, fixed_t level)
{
  if (door->lighttag && door->topheight != door->sector->floorheight &&
      compatibility_level <= parnix_1_compatibility)
    EV_LightTurnOnPartway(door->line, level);
}

// Clearing ceilingdata frees the sector for another ceiling mover. T_VerticalDoor still reads the
// door after this call, for the blazing close sound and in EndLight, so the record has to stay
// readable until that call returns.
static void RemoveDoor(vldoor_t *door)
{
  door->sector->ceilingdata = NULL;
  P_RemoveThinker(&door->thinker);
}

void T_VerticalDoor(void *thinker)
{
  vldoor_t *door = (vldoor_t *)thinker;
  sector_t *sec = door->sector;
  result_e res;
  switch (door->direction) {
  case 0:
    // The count drops before the test, so a topcountdown of 150 acts on the 150th call. Whoever
    // sets direction 0 must also set a positive count.
    if (--door->topcountdown)
      break;
    switch (door->type) {
    case blazeRaise:
    case genBlazeRaise:
      door->direction = -1;
      DoorSound(door, sfx_bdcls);
      break;
    case normal:
    case genRaise:
      door->direction = -1;
      DoorSound(door, sfx_dorcls);
      break;
    case close30ThenOpen:
    case genCdO:
      door->direction = 1;
      DoorSound(door, sfx_doropn);
      break;
    case genBlazeCdO:
      door->direction = 1;
      DoorSound(door, sfx_bdopn);
      break;
    default:
      break;
    }
    break;

  case 2:
    // Once the wait is over the door becomes a normal one: it opens, waits topwait tics at the
    // top, closes and is removed.
    if (!--door->topcountdown && door->type == raiseIn5Mins) {
      door->direction = 1;
      door->type = normal;
      DoorSound(door, sfx_doropn);
    }
    break;

  case -1:
    // The destination is the floor height read afresh each tic, so a floor that moves meanwhile is
    // still met.
    res = T_MovePlane(sec, door->speed, sec->floorheight, vfalse, 1, door->direction);
    GradualLight(door);
    if (res == pastdest) {
      switch (door->type) {
      case blazeRaise:
      case blazeClose:
      case genBlazeRaise:
      case genBlazeClose:
        RemoveDoor(door);
        // The older engines sounded the close again at the bottom.
        if (comp[comp_blazing])
          DoorSound(door, sfx_bdcls);
        break;
      case normal:
      case closeDoor:
      case genRaise:
      case genClose:
        RemoveDoor(door);
        break;
      // These kinds keep their thinker at the bottom. They wait there in direction 0, and case 0
      // then sends them up instead of down.
      case close30ThenOpen:
        door->direction = 0;
        door->topcountdown = 1050;  // 30 seconds
        break;
      case genCdO:
      case genBlazeCdO:
        door->direction = 0;
        door->topcountdown = door->topwait;
        break;
      default:
        break;
      }
      EndLight(door, 0);
    } else if (res == crushed) {
      // A door that presses on keeps direction -1 and tries again next tic. The others go back up,
      // and what follows depends on the top: a normal door waits and closes again, while a blocked
      // close30ThenOpen is removed there without its 30 seconds at the bottom.
      switch (door->type) {
      case closeDoor:
      case blazeClose:
      case genClose:
      case genBlazeClose:
        break;  // presses on
      case blazeRaise:
      case genBlazeRaise:
        door->direction = 1;
        DoorSound(door, comp[comp_blazing] ? sfx_doropn : sfx_bdopn);
        break;
      default:
        door->direction = 1;
        DoorSound(door, sfx_doropn);
        break;
      }
    }
    break;

  case 1:
    res = T_MovePlane(sec, door->speed, door->topheight, vfalse, 1, door->direction);
    GradualLight(door);
    if (res == pastdest) {
      switch (door->type) {
      case normal:
      case blazeRaise:
      case genRaise:
      case genBlazeRaise:
        // Each arrival at the top reloads the full wait, so a door sent back up by an obstacle
        // stays open as long as after its first opening.
        door->direction = 0;
        door->topcountdown = door->topwait;
        break;
      case close30ThenOpen:
      case openDoor:
      case blazeOpen:
      case genOpen:
      case genBlazeOpen:
      case genCdO:
      case genBlazeCdO:
        RemoveDoor(door);
        break;
      default:
        break;
      }
      EndLight(door, FRACUNIT);
    }
    break;
  }
}

// ---------------------------------------------------------------------------
// 2. Tagged and key-locked doors
// ---------------------------------------------------------------------------

static vldoor_t *NewDoor(sector_t *sec, vldoor_e type, line_t *line)
{
  // The zeroed record starts with direction 0 and topheight 0, so callers fill in both where their
  // kind needs them. Storing the door in ceilingdata marks the ceiling as busy and lets
  // EV_VerticalDoor find it to reverse it.
  vldoor_t *door = (vldoor_t *)Z_Calloc(1, sizeof(*door), PU_LEVSPEC, NULL);
  P_AddThinker(&door->thinker);
  sec->ceilingdata = door;
  door->thinker.function = T_VerticalDoor;
  door->sector = sec;
  door->type = type;
  door->topwait = VDOORWAIT;
  door->speed = VDOORSPEED;
  door->line = line;
  // GradualLight and EndLight read door->line only when lighttag is non-zero, which is what allows
  // a NULL line.
  door->lighttag = 0;
  return door;
}

// Returns 1 if at least one door was started, 0 if no sector was found or all were busy.
// A_BossDeath and A_GorbDie pass a line from their own stack, which is gone before the door
// finishes moving, so lighttag must stay 0 for doors made here.
int EV_DoDoor(line_t *line, vldoor_e type)
{
  int rtn = 0;
  sectorwalk_t walk;
  P_StartSectorWalk(&walk, line);
  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    if (P_SectorActive(ceiling_special, sec))
      continue;
    rtn = 1;
    vldoor_t *door = NewDoor(sec, type, line);
    switch (type) {
    case blazeClose:
      door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
      door->direction = -1;
      door->speed = VDOORSPEED * 4;
      DoorSound(door, sfx_bdcls);
      break;
    case closeDoor:
      door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
      door->direction = -1;
      DoorSound(door, sfx_dorcls);
      break;
    case close30ThenOpen:
      // The present ceiling height is remembered, so the door reopens to where it was and not to a
      // height taken from its neighbours.
      door->topheight = sec->ceilingheight;
      door->direction = -1;
      DoorSound(door, sfx_dorcls);
      break;
    case blazeRaise:
    case blazeOpen:
      door->direction = 1;
      // The door stops 4 units below the lowest neighbouring ceiling: with that at 128 it opens to
      // 124. At four times VDOORSPEED, 8 units a tic, 120 units of travel take 15 tics.
      door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
      door->speed = VDOORSPEED * 4;
      if (door->topheight != sec->ceilingheight)
        DoorSound(door, sfx_bdopn);
      break;
    case normal:
    case openDoor:
      door->direction = 1;
      door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
      if (door->topheight != sec->ceilingheight)
        DoorSound(door, sfx_doropn);
      break;
    default:
      break;
    }
  }
  return rtn;
}

// Whether the player holds either key of a colour; tells the console player
// what is missing when not.
static vboolean HasKey(player_t *player, card_t card, card_t skull, const char *message)
{
  if (player->cards[card] || player->cards[skull])
    return vtrue;
  P_Echo(consoleplayer, message);
  S_StartSound(player->mo, sfx_oof);
  return vfalse;
}

// The key follows from line->special and the motion from type. A special not listed needs no key,
// but a thing without a player is turned away in either case.
int EV_DoLockedDoor(line_t *line, vldoor_e type, mobj_t *thing)
{
  player_t *player = thing->player;
  if (!player)
    return 0;
  switch (line->special) {
  case 99:
  case 133:
    if (!HasKey(player, it_bluecard, it_blueskull, s_PD_BLUEO))
      return 0;
    break;
  case 134:
  case 135:
    if (!HasKey(player, it_redcard, it_redskull, s_PD_REDO))
      return 0;
    break;
  case 136:
  case 137:
    if (!HasKey(player, it_yellowcard, it_yellowskull, s_PD_YELLOWO))
      return 0;
    break;
  }
  return EV_DoDoor(line, type);
}

// ---------------------------------------------------------------------------
// 3. Manual doors
// ---------------------------------------------------------------------------

int EV_VerticalDoor(line_t *line, mobj_t *thing)
{
  player_t *player = thing->player;

  switch (line->special) {
  case 26:
  case 32:
    if (!player || !HasKey(player, it_bluecard, it_blueskull, s_PD_BLUEK))
      return 0;
    break;
  case 27:
  case 34:
    if (!player || !HasKey(player, it_yellowcard, it_yellowskull, s_PD_YELLOWK))
      return 0;
    break;
  case 28:
  case 33:
    if (!player || !HasKey(player, it_redcard, it_redskull, s_PD_REDK))
      return 0;
    break;
  }

  // A one-sided line has no sector behind it, and NO_INDEX must not reach the sides array below.
  if (line->sidenum[1] == NO_INDEX) {
    if (player)
      S_StartSound(player->mo, sfx_oof);
    return 0;
  }

  sector_t *sec = sides[line->sidenum[1]].sector;

  // The first engine kept one mover pointer per sector for floors, ceilings
  // and lights alike, so a door line also found a lift or a light there.
  void *secspecial = sec->ceilingdata;
  if (compatibility_level <= wirplan_compatibility && !secspecial) {
    secspecial = sec->floordata;
    if (!secspecial)
      secspecial = sec->lightingdata;
  }

  // The five specials listed are the ones a line keeps after use. The others clear themselves and
  // go on to start a new door, except at turvel_4_compatibility, where any special reverses the
  // mover.
  if (secspecial &&
      (compatibility_level == turvel_4_compatibility || line->special == 1 ||
       line->special == 117 || line->special == 26 || line->special == 27 ||
       line->special == 28)) {
    thinker_t *th = (thinker_t *)secspecial;
    if (compatibility_level > turvel_3_compatibility && th->function != T_VerticalDoor)
      return 0;
    int direction;
    if (th->function == T_VerticalDoor && ((vldoor_t *)th)->direction == -1)
      direction = 1;  // a closing door opens again, for anyone
    else if (player)
      direction = -1;  // only a player closes one
    else
      return 0;
    // Each mover is written through its own type. A lift always receives -1 in wait, since
    // direction 1 is chosen only for a closing door. The use counts as done even when the mover is
    // neither.
    if (th->function == T_VerticalDoor)
      ((vldoor_t *)th)->direction = direction;
    else if (th->function == T_PlatRaise)
      ((plat_t *)th)->wait = direction;
    else
      lprintf(LO_DEBUG,
              "EV_VerticalDoor: unknown thinker.function in thinker corruption emulation");
    return 1;
  }

  S_StartSound((mobj_t *)&sec->soundorg,
               line->special == 117 || line->special == 118 ? sfx_bdopn : sfx_doropn);

  vldoor_t *door = NewDoor(sec, normal, line);
  door->direction = 1;
  // A line tag of 0 also means no light effect, as the light functions test lighttag first.
  door->lighttag = comp[comp_doorlight] ? 0 : line->tag;
  switch (line->special) {
  case 1:
  case 26:
  case 27:
  case 28:
    door->type = normal;
    break;
  case 31:
  case 32:
  case 33:
  case 34:
    door->type = openDoor;
    // The special is cleared only here, after the key and side checks, so a player refused for
    // want of a key can try the same line again.
    line->special = 0;
    break;
  case 117:
    door->type = blazeRaise;
    door->speed = VDOORSPEED * 4;
    break;
  case 118:
    door->type = blazeOpen;
    line->special = 0;
    door->speed = VDOORSPEED * 4;
    break;
  default:
    door->lighttag = 0;
    break;
  }
  door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
  return 1;
}

// ---------------------------------------------------------------------------
// 4. Doors of sector specials
// ---------------------------------------------------------------------------

void P_SpawnDoorCloseIn30(sector_t *sec)
{
  // Starting as a normal door already in its wait at the top makes it close once after the count
  // and then be removed.
  vldoor_t *door = NewDoor(sec, normal, NULL);
  sec->special = 0;
  door->direction = 0;
  door->topcountdown = 1050;  // 30 seconds
}

void P_SpawnDoorRaiseIn5Mins(sector_t *sec, int)
{
  vldoor_t *door = NewDoor(sec, raiseIn5Mins, NULL);
  sec->special = 0;
  // Direction 2 keeps this first wait, with the door shut, apart from the wait at the top. The
  // 10500 tics are 5 x 60 x 35. The opening height is fixed now, so later changes to neighbouring
  // ceilings do not alter it.
  door->direction = 2;
  door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
  door->topcountdown = 10500;  // five minutes
}
