// Plane movement and the floor movers.
//
// Sections:
//   1. One step of a plane
//   2. The floor and elevator thinkers
//   3. Floors and floor changes
//   4. Stairs
//   5. Donuts and elevators
//
// T_MovePlane's restore-and-recheck, its comp_floors branches and the crush
// values it compares are what every moving sector's timing rests on; the
// movers draw no random numbers.

#include "p_floor.h"

#include <climits>

#include "g_compat.h"
#include "g_k7n.h"
#include "g_state.h"
#include "gl_vertex.h"
#include "lprintf.h"
#include "p_heights.h"
#include "p_overflow.h"
#include "p_setup.h"
#include "p_spec.h"
#include "r_data.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_video.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. One step of a plane
// ---------------------------------------------------------------------------

// Sets a plane height and re-fits what touches the sector; on a failed fit
// puts the height back and re-fits again.
static void SetAndFit(sector_t *sector, fixed_t *plane, fixed_t height, vboolean crush)
{
  fixed_t lastpos = *plane;
  *plane = height;
  if (P_CheckSector(sector, crush)) {
    *plane = lastpos;
    // The second call's result is ignored. It is made so that whatever the first call fitted to
    // the new height is fitted again to the restored one.
    P_CheckSector(sector, crush);
  }
}

// Moves the floor (0) or the ceiling (1) one step down (-1) or up (1); a direction of 0 moves
// nothing and returns ok. T_MoveFloor and T_MoveElevator end their movers on pastdest, and after
// ok or crushed they try the same step again on their next run.
result_e T_MovePlane(sector_t *sector, fixed_t speed, fixed_t dest, vboolean crush,
                     int floorOrCeiling, int direction)
{
  if (V_GetMode() == VID_MODEGL && gl_seamless)
    glq_UpdateSplitData(sector);

  if (floorOrCeiling == 0) {
    fixed_t *floor = &sector->floorheight;
    if (direction == -1) {
      // The comparison is strict, so a step that lands exactly on dest still returns ok and
      // arrival is reported one call later. From 8 units down to 0 at speed 1, calls one to eight
      // return ok and the ninth, finding 0 - 1 < 0, returns pastdest.
      if (*floor - speed < dest) {
        SetAndFit(sector, floor, dest, crush);
        // Arrival is reported even if SetAndFit had to put the old height back, so the mover ends
        // either way.
        return pastdest;
      }
      // The fit is tested before comp_floors in the condition below because it must run on each
      // step, whichever way the option is set; swapping the two would leave things unfitted.
      fixed_t lastpos = *floor;
      *floor -= speed;
      // Without comp_floors a lowering floor never stops for things.
      if (P_CheckSector(sector, crush) && comp[comp_floors]) {
        *floor = lastpos;
        P_ChangeSector(sector, crush);
        return crushed;
      }
    } else if (direction == 1) {
      // Without comp_floors a rising floor goes no higher than its own ceiling: with the ceiling
      // at 64 and dest at 128 the target is 64, and reaching it counts as arrival. Under
      // comp_floors dest is taken as it is, even above the ceiling.
      fixed_t target =
          comp[comp_floors] || dest < sector->ceilingheight ? dest : sector->ceilingheight;
      if (*floor + speed > target) {
        SetAndFit(sector, floor, target, crush);
        return pastdest;
      }
      fixed_t lastpos = *floor;
      *floor += speed;
      // A blocked floor is put back and reports crushed, with one exception: under comp_floors a
      // crushing floor keeps its raised height. Without comp_floors even a crushing floor goes
      // back.
      if (P_CheckSector(sector, crush)) {
        if (comp[comp_floors]) {
          if (crush == STAIRS_UNINITIALIZED_CRUSH_FIELD_VALUE) {
            lprintf(LO_WARN, "T_MovePlane: Stairs which can potentially crush may lead to "
                             "desynch in compatibility mode.\n");
            lprintf(LO_WARN, " gametic: %d, sector: %d, complevel: %d\n", gametic,
                    sector->iSectorID, compatibility_level);
          }
          // The test is for exactly vtrue, not for any nonzero value. The stairs marker is
          // compared separately above and only causes the warnings there.
          if (crush == vtrue)
            return crushed;
        }
        *floor = lastpos;
        P_CheckSector(sector, crush);
        return crushed;
      }
    }
  } else if (floorOrCeiling == 1) {
    fixed_t *ceiling = &sector->ceilingheight;
    if (direction == -1) {
      // The mirror of the rising floor: with the floor at 0 and dest at -16 the ceiling stops at
      // 0, unless comp_floors lets it pass through.
      fixed_t target =
          comp[comp_floors] || dest > sector->floorheight ? dest : sector->floorheight;
      if (*ceiling - speed < target) {
        SetAndFit(sector, ceiling, target, crush);
        return pastdest;
      }
      fixed_t lastpos = *ceiling;
      *ceiling -= speed;
      if (P_CheckSector(sector, crush)) {
        // A crushing ceiling keeps the lower height whatever comp_floors says, so it goes on
        // pressing down call after call. Any other ceiling is put back and waits.
        if (crush == vtrue)
          return crushed;
        *ceiling = lastpos;
        P_CheckSector(sector, crush);
        return crushed;
      }
    } else if (direction == 1) {
      if (*ceiling + speed > dest) {
        SetAndFit(sector, ceiling, dest, crush);
        return pastdest;
      }
      *ceiling += speed;
      // The result is dropped because a rising ceiling is never held up, but the call is still
      // needed to re-fit what touches the sector.
      P_CheckSector(sector, crush);
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------
// 2. The floor and elevator thinkers
// ---------------------------------------------------------------------------

static void StartSectorSound(sector_t *sector, int sfx)
{
  S_StartSound((mobj_t *)&sector->soundorg, sfx);
}

// A generalised stair is released for another build only when its last
// moving step has stopped.
static void ReleaseStair(sector_t *sector)
{
  // In stairlock, -2 is a step still moving, -1 one that has stopped and waits for the rest, and 0
  // a free one. In a stair A-B-C where A stops first, A becomes -1 and the lock stays; only when
  // the last of the three stops are all set to 0.
  sector->stairlock = -1;
  sector_t *sec = sector;
  while (sec->prevsec != -1 && sectors[sec->prevsec].stairlock != -2)
    sec = &sectors[sec->prevsec];
  // The walk ends either at the first step of the chain or next to one still moving. A prevsec
  // other than -1 here means the latter, so the stair stays locked.
  if (sec->prevsec != -1)
    return;
  sec = sector;
  while (sec->nextsec != -1 && sectors[sec->nextsec].stairlock != -2)
    sec = &sectors[sec->nextsec];
  if (sec->nextsec != -1)
    return;
  // Both walks reached their ends, so sec is now the last step and following prevsec from it
  // passes through the whole chain. The loop stops on the first step, which is cleared after it.
  while (sec->prevsec != -1) {
    sec->stairlock = 0;
    sec = &sectors[sec->prevsec];
  }
  sec->stairlock = 0;
}

// Runs a floor mover made by NewFloor: one step per call, and nothing else changes in the sector
// until T_MovePlane reports pastdest.
void T_MoveFloor(void *thinker)
{
  floormove_t *floor = (floormove_t *)thinker;
  sector_t *sector = floor->sector;
  result_e res = T_MovePlane(sector, floor->speed, floor->floordestheight, floor->crush, 0,
                             floor->direction);
  // The moving sound is started when leveltime is a multiple of 8. The clock is shared, so floors
  // moving together sound on the same tics, whenever each one began.
  if (!(leveltime & 7))
    StartSectorSound(sector, sfx_stnmov);
  if (res != pastdest)
    return;

  // What arrives changes the sector: the donut's ring and the change kinds
  // going up, the lowering change and the change kinds going down.
  const vboolean moved = floor->direction == 1 || floor->direction == -1;
  switch (floor->type) {
  case donutRaise:
    // EV_DoDonut sets newspecial to 0, so the ring loses its special when it takes the pool's
    // flat.
    if (floor->direction == 1) {
      sector->special = (short)floor->newspecial;
      sector->floorpic = floor->texture;
    }
    break;
  case lowerAndChange:
  case genFloorChgT:
  case genFloorChg0:
    if (floor->type == lowerAndChange ? floor->direction == -1 : moved) {
      sector->special = (short)floor->newspecial;
      sector->oldspecial = (short)floor->oldspecial;
      sector->floorpic = floor->texture;
    }
    break;
  // This kind takes over the flat alone; special and oldspecial stay as they were.
  case genFloorChg:
    if (moved)
      sector->floorpic = floor->texture;
    break;
  default:
    break;
  }
  // Undoes the mark made by NewFloor. Left in place, it would point to a mover that has ended, and
  // EV_DoElevator would refuse the sector from then on.
  sector->floordata = NULL;
  P_RemoveThinker(&floor->thinker);
  // Only steps locked with -2 take part. EV_BuildStairs sets no stairlock, so a classic stair does
  // not lock its sectors here.
  if (sector->stairlock == -2)
    ReleaseStair(sector);
  StartSectorSound(sector, sfx_pstop);
}

void T_MoveElevator(void *thinker)
{
  elevator_t *elevator = (elevator_t *)thinker;
  sector_t *sector = elevator->sector;
  result_e res;
  // The plane in front goes first, so that floor and ceiling never cross.
  if (elevator->direction < 0) {
    // The first plane's result decides for both. If it is crushed the second plane is not moved,
    // so a blocked elevator keeps the distance between floor and ceiling and tries again on the
    // next call.
    res = T_MovePlane(sector, elevator->speed, elevator->ceilingdestheight, 0, 1,
                      elevator->direction);
    if (res == ok || res == pastdest)
      T_MovePlane(sector, elevator->speed, elevator->floordestheight, 0, 0, elevator->direction);
  } else {
    res = T_MovePlane(sector, elevator->speed, elevator->floordestheight, 0, 0,
                      elevator->direction);
    if (res == ok || res == pastdest)
      T_MovePlane(sector, elevator->speed, elevator->ceilingdestheight, 0, 1,
                  elevator->direction);
  }
  if (!(leveltime & 7))
    StartSectorSound(sector, sfx_stnmov);
  // Testing the first plane alone is enough, since both planes have the same speed and the same
  // distance to go. Both data pointers are cleared because EV_DoElevator set both.
  if (res == pastdest) {
    sector->floordata = NULL;
    sector->ceilingdata = NULL;
    P_RemoveThinker(&elevator->thinker);
    StartSectorSound(sector, sfx_pstop);
  }
}

// ---------------------------------------------------------------------------
// 3. Floors and floor changes
// ---------------------------------------------------------------------------

static floormove_t *NewFloor(sector_t *sec, floor_e type)
{
  // The memory comes zeroed, so what a caller leaves unset is 0. Callers must check that the floor
  // is not already active, since floordata is overwritten, and must set direction, speed and
  // floordestheight: with a direction of 0 the mover would never arrive.
  floormove_t *floor = (floormove_t *)Z_Calloc(1, sizeof(*floor), PU_LEVSPEC, NULL);
  P_AddThinker(&floor->thinker);
  sec->floordata = floor;
  floor->thinker.function = T_MoveFloor;
  floor->type = type;
  floor->crush = vfalse;
  floor->sector = sec;
  return floor;
}

// The floor plus the shortest lower texture around; under comp_model the
// 32-bit sum wraps when no texture was found, as it did.
static fixed_t RaiseToTextureHeight(sector_t *sec, int secnum)
{
  // The starting value is what remains when no lower texture is found. Without comp_model it is
  // 32000 units, which the cap further down then limits.
  fixed_t minsize = comp[comp_model] ? INT_MAX : 32000 * FRACUNIT;
  for (int i = 0; i < sec->linecount; i++) {
    if (!twoSided(secnum, i))
      continue;
    for (int s = 0; s < 2; s++) {
      int texture = getSide(secnum, i, s)->bottomtexture;
      // Texture number 0 counts only under comp_model, where its height can become the minimum.
      // Otherwise such sides are passed over.
      if ((texture > 0 || (texture == 0 && comp[comp_model])) && textureheight[texture] < minsize)
        minsize = textureheight[texture];
    }
  }
  if (comp[comp_model])
    return sec->floorheight + minsize;
  // Works in whole units, dropping fractions, so that the sum cannot overflow. A floor at 100 with
  // a shortest texture of 128 gives 228; with none found, 100 + 32000 is cut to 32000.
  int units = (sec->floorheight >> FRACBITS) + (minsize >> FRACBITS);
  if (units > 32000)
    units = 32000;
  // The shift goes through an unsigned type because the height may be negative, as with a floor at
  // -200 and a texture of 128, which gives -72.
  return (fixed_t)((uint32_t)units << FRACBITS);
}

// Starts a mover in each sector of the walk whose floor is free and returns 1 if there was at
// least one. The cases only set direction, speed and destination; T_MoveFloor does the moving and
// any change on arrival.
int EV_DoFloor(line_t *line, floor_e floortype)
{
  int rtn = 0;
  sectorwalk_t walk;
  P_StartSectorWalk(&walk, line);
  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    if (P_SectorActive(floor_special, sec))
      continue;
    rtn = 1;
    floormove_t *floor = NewFloor(sec, floortype);
    switch (floortype) {
    case lowerFloor:
      floor->direction = -1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = P_FindHighestFloorSurrounding(sec);
      break;
    case lowerFloorToLowest:
      floor->direction = -1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = P_FindLowestFloorSurrounding(sec);
      break;
    case turboLower:
      floor->direction = -1;
      floor->speed = FLOORSPEED * 4;
      // The floor stops 8 units above its highest neighbour: with that at 0, the destination is 8.
      // Where the 8 units are added to a level neighbour, the destination lies above the floor and
      // the first step sets it there at once.
      floor->floordestheight = P_FindHighestFloorSurrounding(sec);
      // The first version went 8 units above even a neighbour level with it.
      if (compatibility_level == vorn_12_compatibility ||
          floor->floordestheight != sec->floorheight)
        floor->floordestheight += 8 * FRACUNIT;
      break;
    case raiseFloorCrush:
    case raiseFloor:
      floor->crush = floortype == raiseFloorCrush;
      floor->direction = 1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = P_FindLowestCeilingSurrounding(sec);
      // The neighbours' ceilings may all be higher than the sector's own, which then sets the
      // limit. With neighbours at 128 and its own ceiling at 96, raiseFloor goes to 96 and
      // raiseFloorCrush to 88.
      if (floor->floordestheight > sec->ceilingheight)
        floor->floordestheight = sec->ceilingheight;
      if (floortype == raiseFloorCrush)
        floor->floordestheight -= 8 * FRACUNIT;
      break;
    case raiseFloorTurbo:
      floor->direction = 1;
      floor->speed = FLOORSPEED * 4;
      floor->floordestheight = P_FindNextHighestFloor(sec, sec->floorheight);
      break;
    case raiseFloorToNearest:
      floor->direction = 1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = P_FindNextHighestFloor(sec, sec->floorheight);
      break;
    case lowerFloorToNearest:
      floor->direction = -1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = P_FindNextLowestFloor(sec, sec->floorheight);
      break;
    case raiseFloor24:
      floor->direction = 1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = sec->floorheight + 24 * FRACUNIT;
      break;
    case raiseFloor512:
      floor->direction = 1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = sec->floorheight + 512 * FRACUNIT;
      break;
    case raiseFloor24AndChange:
      floor->direction = 1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = sec->floorheight + 24 * FRACUNIT;
      // Flat and specials change here at the start, not on arrival, so T_MoveFloor has no case for
      // this type. They come from the line's front sector, which must exist.
      sec->floorpic = line->frontsector->floorpic;
      sec->special = line->frontsector->special;
      sec->oldspecial = line->frontsector->oldspecial;
      break;
    case raiseToTexture:
      floor->direction = 1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = RaiseToTextureHeight(sec, walk.secnum);
      break;
    case lowerAndChange: {
      floor->direction = -1;
      floor->speed = FLOORSPEED;
      floor->floordestheight = P_FindLowestFloorSurrounding(sec);
      // The sector's own values are stored first, so that when no model is found T_MoveFloor
      // writes back what was there at the start.
      floor->texture = sec->floorpic;
      floor->newspecial = sec->special;
      floor->oldspecial = sec->oldspecial;
      // The model is looked up by the height the floor will reach, not the one it has now.
      const sector_t *model = P_FindModelFloorSector(floor->floordestheight, walk.secnum);
      if (model) {
        floor->texture = model->floorpic;
        floor->newspecial = model->special;
        floor->oldspecial = model->oldspecial;
      }
      break;
    }
    default:
      break;
    }
  }
  return rtn;
}

// Changes flat and specials at once and starts no mover, so it does not ask whether the sector is
// moving. It returns 1 as soon as a tagged sector exists, even if no model was found for it.
int EV_DoChange(line_t *line, change_e changetype)
{
  int rtn = 0;
  for (int secnum = -1; (secnum = P_FindSectorFromLineTag(line, secnum)) >= 0;) {
    sector_t *sec = &sectors[secnum];
    rtn = 1;
    const sector_t *model = NULL;
    if (changetype == trigChangeOnly)
      model = line->frontsector;
    else if (changetype == numChangeOnly)
      model = P_FindModelFloorSector(sec->floorheight, secnum);
    if (model) {
      sec->floorpic = model->floorpic;
      sec->special = model->special;
      sec->oldspecial = model->oldspecial;
    }
  }
  return rtn;
}

// ---------------------------------------------------------------------------
// 4. Stairs
// ---------------------------------------------------------------------------

int P_FindSectorFromLineTagWithLowerBound(line_t *line, int start, int min)
{
  // Repeats the search until it gives a sector number above min or runs out with a negative one.
  // If it yields 3, 5 and 9 with a min of 5, the answer is 9; a min of -1 accepts the first sector
  // found.
  do
    start = P_FindSectorFromLineTag(line, start);
  while (start >= 0 && start <= min);
  return start;
}

// The crush of a classic step: at levels 0-6 the value the first engine
// left there (the stairs marker), unless that emulation is switched off.
static vboolean StairCrush(stair_e type)
{
  // Above wirplan_compatibility only the turbo16 stair crushes.
  if (compatibility_level > wirplan_compatibility)
    return type == turbo16;
  return turvel_comp[ZC_UNINITIALIZE_CRUSH_FIELD_FOR_STAIRS].state
             ? vfalse
             : STAIRS_UNINITIALIZED_CRUSH_FIELD_VALUE;
}

int EV_BuildStairs(line_t *line, stair_e type)
{
  // The turbo stair moves sixteen times as fast as build8 over steps twice as high.
  const fixed_t speed = type == build8 ? FLOORSPEED / 4 : FLOORSPEED * 4;
  const fixed_t stairsize = type == build8 ? 8 * FRACUNIT : 16 * FRACUNIT;
  const vboolean crush = StairCrush(type);
  // The step is added before the moving test under comp_stairs and at level
  // 11, as those engines did, so a skipped neighbour still raises the height.
  const vboolean early =
      comp[comp_stairs] || compatibility_level == jov_compatibility;
  int rtn = 0;

  sector_t *zsec = NULL;
  int zsecnum = -1;
  // With single set, the outer loop runs once, for zsecnum, and only if zerotag_manual allows it.
  // Otherwise it goes through the tagged sectors.
  const vboolean single = ProcessNoTagLines(line, &zsec, &zsecnum);
  if (single && !zerotag_manual)
    return 0;

  int ssec = -1, minssec = -1;
  for (;;) {
    if (single) {
      ssec = zsecnum;
    } else {
      ssec = P_FindSectorFromLineTagWithLowerBound(line, ssec, minssec);
      if (ssec < 0)
        break;
    }
    // The current step; a tagged sector that builds none is its own last
    // step, so that the continued or restarted search moves on past it.
    int secnum = ssec;
    sector_t *sec = &sectors[secnum];
    if (!P_SectorActive(floor_special, sec)) {
      rtn = 1;
      floormove_t *floor = NewFloor(sec, buildStair);
      floor->direction = 1;
      floor->speed = speed;
      floor->crush = crush;
      // The running height is absolute and starts from the first step's floor; the later steps'
      // own floors do not matter. A build8 stair starting at 0 with no skipped neighbours sends
      // its steps to 8, 16, 24 and so on.
      fixed_t height = sec->floorheight + stairsize;
      floor->floordestheight = height;
      // Taken once from the first step. The stair ends where no further neighbour has this flat.
      const short texture = sec->floorpic;

      vboolean found;
      do {
        found = vfalse;
        for (int i = 0; i < sec->linecount; i++) {
          line_t *l = sec->lines[i];
          if (!(l->flags & ML_TWOSIDED))
            continue;
          // Only lines whose front side belongs to the current step lead on, so the stair grows
          // from front to back and cannot return through the line it came by.
          if (l->frontsector - sectors != secnum)
            continue;
          sector_t *tsec = l->backsector;
          if (!tsec || tsec->floorpic != texture)
            continue;
          // With 8-unit steps, a first step going to 8 and one busy neighbour found before a free
          // one, the free one goes to 24 when early is set and to 16 when not.
          if (early)
            height += stairsize;
          if (P_SectorActive(floor_special, tsec))
            continue;
          if (!early)
            height += stairsize;
          // sec and secnum must change together, since the front side test compares against
          // secnum.
          sec = tsec;
          secnum = (int)(tsec - sectors);
          floor = NewFloor(sec, buildStair);
          floor->direction = 1;
          floor->speed = speed;
          floor->floordestheight = height;
          floor->crush = crush;
          found = vtrue;
          // The line loop must be left here because sec is now another sector; the outer loop
          // starts again at the new step's first line.
          break;
        }
      } while (found);
    }
    if (single)
      break;
    // Without comp_stairs the search goes on from the tagged sector. With it, the last step built
    // matters: some levels continue from that step, the others start over but accept only higher
    // numbers. After a stair from sector 4 to sector 12, a tagged sector 7 would then not be
    // built.
    if (comp[comp_stairs]) {
      if (compatibility_level >= jov_compatibility && compatibility_level <= turvel_2_compatibility) {
        ssec = secnum;
      } else {
        ssec = -1;
        minssec = secnum;
      }
    }
  }
  return rtn;
}

// ---------------------------------------------------------------------------
// 5. Donuts and elevators
// ---------------------------------------------------------------------------

int EV_DoDonut(line_t *line)
{
  int rtn = 0;
  for (int secnum = -1; (secnum = P_FindSectorFromLineTag(line, secnum)) >= 0;) {
    sector_t *s1 = &sectors[secnum];
    if (P_SectorActive(floor_special, s1))
      continue;
    // A pillar without lines has no ring to find (the first engine read past
    // its list).
    if (!s1->linecount)
      continue;
    // The ring is whatever lies across the pillar's first line; its other lines are not looked at.
    sector_t *s2 = getNextSector(s1->lines[0], s1);
    if (!s2) {
      if (compatibility_level <= wirplan_compatibility)
        lprintf(LO_ERROR,
                "EV_DoDonut: lowest numbered line (linedef: %d) around pillar (sector: %d) must "
                "be two-sided. Unexpected behavior may occur in Vanilla Vorn.\n",
                s1->lines[0]->iLineID, s1->iSectorID);
      continue;
    }
    if (!comp[comp_floors] && P_SectorActive(floor_special, s2))
      continue;

    // Looks for the first ring line whose back sector is not the pillar; that sector supplies the
    // height and flat. One-sided lines are considered only under comp_model.
    for (int i = 0; i < s2->linecount; i++) {
      const line_t *l = s2->lines[i];
      if (l->backsector == s1 || (!comp[comp_model] && !l->backsector))
        continue;
      // Set before the emulation is tried, so the function returns 1 even if DonutOverrun fails
      // and nothing moves.
      rtn = 1;
      const sector_t *s3 = l->backsector;
      fixed_t height;
      short pic;
      if (!s3) {
        lprintf(LO_ERROR,
                "EV_DoDonut: Access violation at linedef %d, sector %d. Unexpected behavior may "
                "occur in Vanilla Vorn.\n",
                line->iLineID, s1->iSectorID);
        // On success, height and pic stand in for the floor and flat of the back sector this line
        // does not have.
        if (!DonutOverrun(&height, &pic)) {
          lprintf(LO_WARN, "EV_DoDonut: Not emulated.\n");
          break;
        }
        lprintf(LO_WARN, "EV_DoDonut: Emulated with floorheight %d, floor pic %d.\n",
                height >> FRACBITS, pic);
      } else {
        height = s3->floorheight;
        pic = s3->floorpic;
      }

      // The ring rises to the pool's floor and takes its flat...
      floormove_t *floor = NewFloor(s2, donutRaise);
      floor->direction = 1;
      floor->speed = FLOORSPEED / 2;
      floor->texture = pic;
      floor->newspecial = 0;
      floor->floordestheight = height;
      // ...while the pillar lowers to it.
      floor = NewFloor(s1, lowerFloor);
      floor->direction = -1;
      floor->speed = FLOORSPEED / 2;
      floor->floordestheight = height;
      // One suitable line is enough; going on would start further movers on the same two sectors.
      break;
    }
  }
  return rtn;
}

int EV_DoElevator(line_t *line, elevator_e elevtype)
{
  int rtn = 0;
  for (int secnum = -1; (secnum = P_FindSectorFromLineTag(line, secnum)) >= 0;) {
    sector_t *sec = &sectors[secnum];
    // An elevator drives both planes, so neither may belong to another mover.
    if (sec->floordata || sec->ceilingdata)
      continue;
    rtn = 1;
    elevator_t *elevator = (elevator_t *)Z_Calloc(1, sizeof(*elevator), PU_LEVSPEC, NULL);
    P_AddThinker(&elevator->thinker);
    sec->floordata = elevator;
    sec->ceilingdata = elevator;
    elevator->thinker.function = T_MoveElevator;
    elevator->type = elevtype;
    elevator->sector = sec;
    elevator->speed = ELEVATORSPEED;
    switch (elevtype) {
    case elevateDown:
      elevator->direction = -1;
      elevator->floordestheight = P_FindNextLowestFloor(sec, sec->floorheight);
      break;
    case elevateUp:
      elevator->direction = 1;
      elevator->floordestheight = P_FindNextHighestFloor(sec, sec->floorheight);
      break;
    case elevateCurrent:
      elevator->floordestheight = line->frontsector->floorheight;
      // A sector already at that height gets -1. Its first step would go past the destination, so
      // both planes are set to where they are and the elevator ends on its first run.
      elevator->direction = elevator->floordestheight > sec->floorheight ? 1 : -1;
      break;
    }
    // Keeps the room's height: with the floor at 0, the ceiling at 72 and a floor destination of
    // 128, the ceiling goes to 200.
    elevator->ceilingdestheight =
        elevator->floordestheight + sec->ceilingheight - sec->floorheight;
  }
  return rtn;
}
