// Generalised line specials.
//
// Sections:
//   1. Fields, tables and the sectors an action works on
//   2. Floors and ceilings
//   3. Crushers, lifts and stairs
//   4. Doors and locked doors
//
// The actions make the ordinary movers with generalised kinds; what each
// field chooses, the order of the sector searches and the one random draw
// of perpetual lifts are those of the engines whose demos this one replays.

#include "p_genlin.h"

#include "d_strings.h"
#include "g_compat.h"
#include "m_random.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_floor.h"
#include "p_inter.h"
#include "p_plats.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_user.h"
#include "s_sound.h"
#include "sounds.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. Fields, tables and the sectors an action works on
// ---------------------------------------------------------------------------

static int Field(const line_t *line, int mask, int shift)
{
  // Masking before shifting leaves a number that starts at 0, so multi-bit fields can index the
  // tables below directly. A one-bit field comes out as 0 or 1. Speed bits 0x0018 in the special,
  // for example, give 0x18 >> 3 = 3.
  return (line->special & mask) >> shift;
}

// The field is two bits wide, so the result is 0 to 3 and fits the four-entry speed tables without
// a range check.
static int Speed(const line_t *line)
{
  return Field(line, SpeedMask, SpeedShift);
}

// Units per tic by speed field.
static const fixed_t floor_speeds[4] = {FRACUNIT, 2 * FRACUNIT, 4 * FRACUNIT, 8 * FRACUNIT};
// Lifts take their speed from this table too, so a change here alters both doors and lifts.
static const fixed_t door_speeds[4] = {2 * FRACUNIT, 4 * FRACUNIT, 8 * FRACUNIT, 16 * FRACUNIT};
static const fixed_t stair_speeds[4] = {FRACUNIT / 4, FRACUNIT / 2, 2 * FRACUNIT, 4 * FRACUNIT};
// Tics and units by their fields.
static const int door_delays[4] = {35, 150, 300, 1050};
// Indexed by LiftDelay. Both delay tables count tics, so 35 is one second of play.
static const int lift_delays[4] = {35, 105, 175, 350};
// Height added per step, indexed by StairStep. Speed and step size are separate fields, so they
// combine freely.
static const fixed_t stair_steps[4] = {4 * FRACUNIT, 8 * FRACUNIT, 16 * FRACUNIT, 24 * FRACUNIT};

// The sectors of an action: the back sector alone for a push line (the
// walk's single sector, or none), else the tagged-sector walk with its tag-0
// rule. False when the tag-0 rule chose them: the actions that restart
// paused movers first skip that step then.
static vboolean StartGenWalk(sectorwalk_t *walk, line_t *line)
{
  // The ordinary walk is set up first even for a push line, because its answer about the tag is
  // returned either way. The push case below then replaces just the sector and the mode.
  vboolean tagged = P_StartSectorWalk(walk, line);
  int trigger = Field(line, TriggerType, TriggerTypeShift);
  if (trigger == PushOnce || trigger == PushMany) {
    // The pointer difference from the start of the sector array is the sector's number. A
    // one-sided push line gets -1 and SW_DONE, so the walk yields no sector and the action returns
    // without starting a mover.
    walk->secnum = line->backsector ? (int)(line->backsector - sectors) : -1;
    walk->mode = line->backsector ? SW_SINGLE : SW_DONE;
  }
  return tagged;
}

// A whole-unit height moved by a signed whole-unit distance, kept inside
// the range heights may take.
static fixed_t ClampedUnits(fixed_t height, int direction, fixed_t distance)
{
  // The sum is done in whole units because the same sum in fixed point could overflow. Any
  // fraction of the height is dropped: 100.5 moved down by 64 gives 100 - 64 = 36. A floor at
  // 31990 raised by 128 would reach 32118 and is held at 32000, which still fits when shifted back
  // up.
  int units = (height >> FRACBITS) + direction * (distance >> FRACBITS);
  if (units > 32000)
    units = 32000;
  if (units < -32000)
    units = -32000;
  return units << FRACBITS;
}

static void SectorSound(sector_t *sec, int sfx)
{
  // The origin is the sector's own soundorg passed under a cast and not a real thing, so it must
  // not be used as a full mobj_t.
  S_StartSound((mobj_t *)&sec->soundorg, sfx);
}

// ---------------------------------------------------------------------------
// 2. Floors and ceilings
// ---------------------------------------------------------------------------

// What a change kind (zero, flat only, flat and special) takes from its
// model sector into a mover's specials; false without a model, when
// nothing changes.
static vboolean TakeChange(int change, const sector_t *model, int *newspecial, int *oldspecial)
{
  // For the flat-only kind neither branch below applies, so both specials keep what the caller
  // stored beforehand. Callers must therefore fill them from the moving sector first. Ceilings
  // share this function because their change values have the same order as the floor ones.
  if (!model)
    return vfalse;
  if (change == FChgZero) {
    *newspecial = 0;
    *oldspecial = 0;
  } else if (change == FChgTyp) {
    *newspecial = model->special;
    *oldspecial = model->oldspecial;
  }
  return vtrue;
}

// Allocates a floor mover, registers it as a thinker and ties it to its sector in both directions.
// Direction, speed and destination are left to the caller, which must set them before the mover
// first runs.
static floormove_t *NewFloor(sector_t *sec, floor_e type)
{
  // The block is zeroed, so a field the caller leaves alone is 0. Stair steps rely on this for
  // their texture and specials.
  floormove_t *floor = (floormove_t *)Z_Calloc(1, sizeof(*floor), PU_LEVSPEC, NULL);
  P_AddThinker(&floor->thinker);
  sec->floordata = floor;
  floor->thinker.function = T_MoveFloor;
  floor->sector = sec;
  floor->type = type;
  return floor;
}

// Decodes the fields once and then starts one mover per idle sector. Special 0x6C48, for example,
// splits into change 3 (flat and special), target 0 (highest neighbouring floor), direction up,
// speed 1 (2 units per tic) and trigger 0 (WalkOnce), with the front sector as model.
int EV_DoGenFloor(line_t *line)
{
  // FloorCrush is the single bit 0x1000 and has no shift constant of its own, hence the literal
  // 12.
  const int crush = Field(line, FloorCrush, 12);
  const int change = Field(line, FloorChange, FloorChangeShift);
  const int target = Field(line, FloorTarget, FloorTargetShift);
  const int up = Field(line, FloorDirection, FloorDirectionShift);
  const int numeric = Field(line, FloorModel, FloorModelShift);

  int rtn = 0;
  sectorwalk_t walk;
  StartGenWalk(&walk, line);
  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    // A sector that already has a floor action is passed over and does not count as started, so
    // the result stays 0 when all of them are busy.
    if (P_SectorActive(floor_special, sec))
      continue;
    rtn = 1;
    const int secnum = walk.secnum;
    floormove_t *floor = NewFloor(sec, genFloor);
    floor->crush = crush;
    floor->direction = up ? 1 : -1;
    // The flat and specials start as the sector's own values. A mover with no change, or with no
    // model to copy from, thus carries nothing foreign.
    floor->texture = sec->floorpic;
    floor->newspecial = sec->special;
    floor->oldspecial = sec->oldspecial;
    floor->speed = floor_speeds[Speed(line)];

    // The target field is three bits and all eight values have a case, so no default is needed.
    // The destination is fixed now and does not follow neighbours that move later.
    switch (target) {
    case FtoHnF:
      floor->floordestheight = P_FindHighestFloorSurrounding(sec);
      break;
    case FtoLnF:
      floor->floordestheight = P_FindLowestFloorSurrounding(sec);
      break;
    // The search follows the direction of travel and starts from the current height.
    case FtoNnF:
      floor->floordestheight = up ? P_FindNextHighestFloor(sec, sec->floorheight)
                                  : P_FindNextLowestFloor(sec, sec->floorheight);
      break;
    case FtoLnC:
      floor->floordestheight = P_FindLowestCeilingSurrounding(sec);
      break;
    case FtoC:
      floor->floordestheight = sec->ceilingheight;
      break;
    case FbyST:
      floor->floordestheight =
          ClampedUnits(sec->floorheight, floor->direction, P_FindShortestTextureAround(secnum));
      break;
    // The sign comes from the direction: a floor at 64 goes to 88 when raised and to 40 when
    // lowered. These fixed distances keep the fraction of the height, unlike the texture distance
    // above.
    case Fby24:
      floor->floordestheight = sec->floorheight + floor->direction * 24 * FRACUNIT;
      break;
    case Fby32:
      floor->floordestheight = sec->floorheight + floor->direction * 32 * FRACUNIT;
      break;
    }

    // This has to come after the target switch, since a numeric model is looked up by the
    // destination height just computed.
    if (change) {
      // The flat and special come from a neighbour at the destination
      // height (numeric model) or from the line's front sector.
      const sector_t *model = line->frontsector;
      // When the target was a ceiling, the destination is a ceiling height, so the model is sought
      // by its ceiling. For the other targets it is sought by its floor.
      if (numeric)
        model = target == FtoLnC || target == FtoC
                    ? P_FindModelCeilingSector(floor->floordestheight, secnum)
                    : P_FindModelFloorSector(floor->floordestheight, secnum);
      // Indexed by the change field: 1 clears the special, 2 copies the flat, 3 copies flat and
      // special. Entry 0 just keeps the numbering aligned, as a zero change does not get here.
      static const floor_e kinds[4] = {genFloor, genFloorChg0, genFloorChg, genFloorChgT};
      // When no model is found the floor still moves, but as a plain genFloor that changes nothing
      // on arrival.
      if (TakeChange(change, model, &floor->newspecial, &floor->oldspecial)) {
        floor->texture = model->floorpic;
        floor->type = kinds[change];
      }
    }
  }
  return rtn;
}

// Counterpart of NewFloor for ceilings. It also stores the current flat, so callers need to
// replace the texture only when a change applies.
static ceiling_t *NewCeiling(sector_t *sec, ceiling_e type)
{
  ceiling_t *ceiling = (ceiling_t *)Z_Calloc(1, sizeof(*ceiling), PU_LEVSPEC, NULL);
  P_AddThinker(&ceiling->thinker);
  sec->ceilingdata = ceiling;
  ceiling->thinker.function = T_MoveCeiling;
  ceiling->sector = sec;
  ceiling->texture = sec->ceilingpic;
  // The tag is the sector's and not the line's. The two can differ for a push line, which picks
  // its sector by its back side.
  ceiling->tag = sec->tag;
  ceiling->type = type;
  return ceiling;
}

// Follows the same steps as EV_DoGenFloor, with two differences: the destination goes into one of
// two height fields, and each mover is put on the active ceiling list.
int EV_DoGenCeiling(line_t *line)
{
  const int crush = Field(line, CeilingCrush, 12);
  const int change = Field(line, CeilingChange, CeilingChangeShift);
  const int target = Field(line, CeilingTarget, CeilingTargetShift);
  const int up = Field(line, CeilingDirection, CeilingDirectionShift);
  const int numeric = Field(line, CeilingModel, CeilingModelShift);

  int rtn = 0;
  sectorwalk_t walk;
  StartGenWalk(&walk, line);
  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    if (P_SectorActive(ceiling_special, sec))
      continue;
    rtn = 1;
    const int secnum = walk.secnum;
    ceiling_t *ceiling = NewCeiling(sec, genCeiling);
    ceiling->crush = crush;
    ceiling->direction = up ? 1 : -1;
    ceiling->newspecial = sec->special;
    ceiling->oldspecial = sec->oldspecial;
    ceiling->speed = floor_speeds[Speed(line)];

    // The starting value is replaced by every one of the eight targets. It is kept in a local
    // because the model search below needs the height whichever field receives it.
    fixed_t targheight = sec->ceilingheight;
    switch (target) {
    case CtoHnC:
      targheight = P_FindHighestCeilingSurrounding(sec);
      break;
    case CtoLnC:
      targheight = P_FindLowestCeilingSurrounding(sec);
      break;
    case CtoNnC:
      targheight = up ? P_FindNextHighestCeiling(sec, sec->ceilingheight)
                      : P_FindNextLowestCeiling(sec, sec->ceilingheight);
      break;
    case CtoHnF:
      targheight = P_FindHighestFloorSurrounding(sec);
      break;
    case CtoF:
      targheight = sec->floorheight;
      break;
    case CbyST:
      targheight = ClampedUnits(sec->ceilingheight, ceiling->direction, P_FindShortestUpperAround(secnum));
      break;
    case Cby24:
      targheight = sec->ceilingheight + ceiling->direction * 24 * FRACUNIT;
      break;
    case Cby32:
      targheight = sec->ceilingheight + ceiling->direction * 32 * FRACUNIT;
      break;
    }
    // Only the limit in the direction of travel is set. The other one stays 0 from the zeroed
    // allocation and must not be read as a real height.
    if (up)
      ceiling->topheight = targheight;
    else
      ceiling->bottomheight = targheight;

    if (change) {
      const sector_t *model = line->frontsector;
      // The mirror of the floor rule: targets that are floor heights are matched against floors,
      // the rest against ceilings. The flat copied below is the model's ceiling flat in both
      // cases.
      if (numeric)
        model = target == CtoHnF || target == CtoF ? P_FindModelFloorSector(targheight, secnum)
                                                   : P_FindModelCeilingSector(targheight, secnum);
      static const ceiling_e kinds[4] = {genCeiling, genCeilingChg0, genCeilingChg, genCeilingChgT};
      if (TakeChange(change, model, &ceiling->newspecial, &ceiling->oldspecial)) {
        ceiling->texture = model->ceilingpic;
        ceiling->type = kinds[change];
      }
    }
    P_AddActiveCeiling(ceiling);
  }
  return rtn;
}

// ---------------------------------------------------------------------------
// 3. Crushers, lifts and stairs
// ---------------------------------------------------------------------------

int EV_DoGenCrusher(line_t *line)
{
  int rtn = 0;
  sectorwalk_t walk;
  // Paused ceilings are restarted before new ones are made, and that result counts: the action can
  // report success without creating any crusher.
  if (StartGenWalk(&walk, line))
    rtn = P_ActivateInStasisCeiling(line);
  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    if (P_SectorActive(ceiling_special, sec))
      continue;
    rtn = 1;
    ceiling_t *ceiling = NewCeiling(sec, (line->special & CrusherSilent) ? genSilentCrusher : genCrusher);
    // Crushing is fixed for this range, as its specials have no crush bit.
    ceiling->crush = vtrue;
    ceiling->direction = -1;
    ceiling->newspecial = sec->special;
    // The crusher works between the present ceiling height and 8 units above the floor. With the
    // floor at 0 and the ceiling at 128 it travels from 128 down to 8.
    ceiling->topheight = sec->ceilingheight;
    ceiling->bottomheight = sec->floorheight + 8 * FRACUNIT;
    ceiling->speed = floor_speeds[Speed(line)];
    // Keeps the chosen rate on record separately, so it is still known if speed is changed during
    // a stroke.
    ceiling->oldspeed = ceiling->speed;
    P_AddActiveCeiling(ceiling);
  }
  return rtn;
}

// Creates lifts that start downward from the present floor height, or perpetual ones that travel
// between the lowest and highest neighbouring floors.
int EV_DoGenLift(line_t *line)
{
  const int target = Field(line, LiftTarget, LiftTargetShift);
  int rtn = 0;
  sectorwalk_t walk;
  // Paused lifts are restarted for the perpetual target alone. Unlike the crusher, the result is
  // not kept, so the return value counts just the lifts created below.
  if (StartGenWalk(&walk, line) && target == LnF2HnF)
    P_ActivateInStasis(line->tag);
  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    if (P_SectorActive(floor_special, sec))
      continue;
    rtn = 1;
    plat_t *plat = (plat_t *)Z_Calloc(1, sizeof(*plat), PU_LEVSPEC, NULL);
    P_AddThinker(&plat->thinker);
    plat->sector = sec;
    sec->floordata = plat;
    plat->thinker.function = T_PlatRaise;
    plat->crush = vfalse;
    // This is the line's tag, the same value P_ActivateInStasis is given above, so a later use of
    // the tag can match this lift.
    plat->tag = line->tag;
    plat->type = genLift;
    // The top is where the floor stands now, so an ordinary lift comes back to its starting
    // height.
    plat->high = sec->floorheight;
    plat->status = down;

    switch (target) {
    case F2LnF:
      plat->low = P_FindLowestFloorSurrounding(sec);
      // Keeps the low end from lying above the floor, since the lift begins by going down.
      if (plat->low > sec->floorheight)
        plat->low = sec->floorheight;
      break;
    case F2NnF:
      plat->low = P_FindNextLowestFloor(sec, sec->floorheight);
      break;
    case F2LnC:
      // A neighbouring ceiling is often above this floor. With the floor at 0 and the lowest such
      // ceiling at 128, low becomes 0 and the lift has no distance to travel.
      plat->low = P_FindLowestCeilingSurrounding(sec);
      if (plat->low > sec->floorheight)
        plat->low = sec->floorheight;
      break;
    case LnF2HnF:
      plat->type = genPerpetual;
      plat->low = P_FindLowestFloorSurrounding(sec);
      if (plat->low > sec->floorheight)
        plat->low = sec->floorheight;
      // The two limits always enclose the present height. A floor at 32 with neighbours at 48 and
      // 64 gets low 32 and high 64.
      plat->high = P_FindHighestFloorSurrounding(sec);
      if (plat->high < sec->floorheight)
        plat->high = sec->floorheight;
      // The low bit of the draw picks the first direction. The draw sits inside this case so that
      // other lifts leave the random sequence untouched; moving it out would put demos out of
      // step.
      plat->status = (plat_e)(P_Random(pr_genlift) & 1);
      break;
    }

    // Lifts use the door table, so speed field 1 means 4 units per tic here and not the 2 it means
    // for floors.
    plat->speed = door_speeds[Speed(line)];
    plat->wait = lift_delays[Field(line, LiftDelay, LiftDelayShift)];
    SectorSound(sec, sfx_pstart);
    P_AddActivePlat(plat);
  }
  return rtn;
}

// One step of a generalised stair: locked until the whole flight has
// stopped (T_MoveFloor releases it).
static floormove_t *NewStep(sector_t *sec, int direction, fixed_t speed, fixed_t height)
{
  // The height is an absolute destination. The caller adds up the steps, and this function does
  // not look at the sector's own floor.
  floormove_t *floor = NewFloor(sec, genBuildStair);
  floor->direction = direction;
  floor->speed = speed;
  floor->floordestheight = height;
  floor->crush = vfalse;
  return floor;
}

// Builds a flight from each starting sector by walking from step to step across two-sided lines,
// giving every new step a mover whose destination is one step size beyond the last. The chain ends
// when no line of the current step leads to a free sector.
int EV_DoGenStairs(line_t *line)
{
  const int direction = (line->special & StairDirection) ? 1 : -1;
  const fixed_t speed = stair_speeds[Speed(line)];
  const fixed_t stairsize = stair_steps[Field(line, StairStep, StairStepShift)];
  const vboolean ignore = (line->special & StairIgnore) != 0;
  // The step is counted before the test for a moving neighbour up to level
  // 8, after it from level 9 on.
  const vboolean early = compatibility_level <= zell_201_compatibility;

  int rtn = 0;
  sectorwalk_t walk;
  StartGenWalk(&walk, line);
  // Read before the walk below is advanced, while the mode still shows how the sectors were
  // chosen. A push line without a back sector also counts as single, but then nothing is started.
  const vboolean single = walk.mode != SW_TAGGED;
  for (sector_t *first; (first = P_NextWalkSector(&walk));) {
    // A sector with a stairlock belongs to a flight that has not been released, even if its own
    // floor has already stopped.
    if (P_SectorActive(floor_special, first) || first->stairlock)
      continue;
    rtn = 1;
    sector_t *sec = first;
    // A separate copy, because the search below moves on from step to step while walk.secnum must
    // stay put for the outer walk.
    int secnum = walk.secnum;
    // Heights build on the first sector's floor alone. From a floor at 0 with steps of 8 going up,
    // the destinations are 8, 16, 24 and so on, whatever heights the later sectors had.
    fixed_t height = sec->floorheight + direction * stairsize;
    NewStep(sec, direction, speed, height);
    // The flat of the first step is the one compared throughout, so it has to be kept before sec
    // moves on.
    const short texture = sec->floorpic;
    // The value -2 marks the step as locked, and -1 in nextsec or prevsec means that no step
    // follows or precedes it.
    sec->stairlock = -2;
    sec->nextsec = -1;
    sec->prevsec = -1;

    vboolean found;
    do {
      found = vfalse;
      for (int i = 0; i < sec->linecount; i++) {
        const line_t *l = sec->lines[i];
        // The flight continues only through lines whose front side belongs to the current step,
        // with the next step behind them. Lines are tried in the sector's own order and the first
        // usable one wins, so that order shapes the stairs.
        if (!l->backsector || l->frontsector - sectors != secnum)
          continue;
        sector_t *tsec = l->backsector;
        if (!ignore && tsec->floorpic != texture)
          continue;
        // In this mode a refused neighbour still uses up a step. With a step at 8 and steps of 8,
        // one busy neighbour tried before a free one sends the free one to 24 and not 16.
        if (early)
          height += direction * stairsize;
        // This test also stops the flight from turning back, since the steps already built carry a
        // lock. It is what makes a ring of sectors come to an end.
        if (P_SectorActive(floor_special, tsec) || tsec->stairlock)
          continue;
        if (!early)
          height += direction * stairsize;
        int tsecnum = (int)(tsec - sectors);
        // The steps are chained by sector number in both directions, so the whole flight can be
        // followed from any of its members.
        sec->nextsec = tsecnum;
        tsec->prevsec = secnum;
        tsec->nextsec = -1;
        tsec->stairlock = -2;
        sec = tsec;
        secnum = tsecnum;
        NewStep(sec, direction, speed, height);
        found = vtrue;
        // The line scan must start afresh, because sec now names a different sector with its own
        // line list.
        break;
      }
    } while (found);
  }
  // A single sector (a push line's back sector, or the tag-0 rule's) keeps
  // the line's direction; a tagged line builds up and down in turn.
  if (rtn && !single)
    line->special ^= StairDirection;
  return rtn;
}

// ---------------------------------------------------------------------------
// 4. Doors and locked doors
// ---------------------------------------------------------------------------

static vldoor_t *NewDoor(sector_t *sec, line_t *line)
{
  // Zeroed like the other movers. Direction, speed, wait, height and type are filled in by the two
  // door actions.
  vldoor_t *door = (vldoor_t *)Z_Calloc(1, sizeof(*door), PU_LEVSPEC, NULL);
  P_AddThinker(&door->thinker);
  sec->ceilingdata = door;
  door->thinker.function = T_VerticalDoor;
  door->sector = sec;
  door->line = line;
  // A manual door's light follows it, unless the old door lights are asked for.
  int trigger = Field(line, TriggerType, TriggerTypeShift);
  // A push line finds its door by its back side, which leaves its tag free to name the sectors
  // whose light follows the door. The value 0 stands for no light.
  door->lighttag = !comp[comp_doorlight] && (trigger == PushOnce || trigger == PushMany) &&
                           line->special > GenLockedBase
                       ? line->tag
                       : 0;
  return door;
}

// Starts the four unlocked kinds: open then close, open and stay, close then open, and close and
// stay. The kind decides the first direction and the mover type.
int EV_DoGenDoor(line_t *line)
{
  const int speed = Speed(line);
  // Speed values 2 and 3, which are 8 and 16 units per tic, take the blazing types; values 0 and 1
  // take the ordinary ones.
  const vboolean blazing = speed >= SpeedFast;
  const int kind = Field(line, DoorKind, DoorKindShift);

  int rtn = 0;
  sectorwalk_t walk;
  StartGenWalk(&walk, line);
  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    if (P_SectorActive(ceiling_special, sec))
      continue;
    rtn = 1;
    vldoor_t *door = NewDoor(sec, line);
    door->topwait = door_delays[Field(line, DoorDelay, DoorDelayShift)];
    door->speed = door_speeds[speed];
    switch (kind) {
    case OdCDoor:
    case ODoor:
      door->direction = 1;
      // An open door stops 4 units short of the lowest neighbouring ceiling, so a lowest ceiling
      // of 128 gives 124.
      door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
      // A door already at its open height makes no sound, although its mover is still created.
      if (door->topheight != sec->ceilingheight)
        SectorSound(sec, blazing || comp[comp_sound] ? sfx_bdopn : sfx_doropn);
      if (kind == OdCDoor)
        door->type = blazing ? genBlazeRaise : genRaise;
      else
        door->type = blazing ? genBlazeOpen : genOpen;
      break;
    case CdODoor:
      // The present height is stored before the door closes, so that it reopens to where it was
      // and not to a height taken from its neighbours.
      door->topheight = sec->ceilingheight;
      door->direction = -1;
      // With comp_sound set, closing uses the ordinary sound at any speed, whereas opening uses
      // the blazing one at any speed.
      SectorSound(sec, blazing && !comp[comp_sound] ? sfx_bdcls : sfx_dorcls);
      door->type = blazing ? genBlazeCdO : genCdO;
      break;
    case CDoor:
      door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
      door->direction = -1;
      SectorSound(sec, blazing && !comp[comp_sound] ? sfx_bdcls : sfx_dorcls);
      door->type = blazing ? genBlazeClose : genClose;
      break;
    }
  }
  return rtn;
}

// Opens the doors without looking at keys. Whoever calls this has to ask P_CanUnlockGenDoor first.
int EV_DoGenLockedDoor(line_t *line)
{
  const int speed = Speed(line);
  const vboolean stay = (line->special & LockedKind) != 0;

  int rtn = 0;
  sectorwalk_t walk;
  StartGenWalk(&walk, line);
  for (sector_t *sec; (sec = P_NextWalkSector(&walk));) {
    if (P_SectorActive(ceiling_special, sec))
      continue;
    rtn = 1;
    vldoor_t *door = NewDoor(sec, line);
    // The wait is fixed, because the bits that hold the delay in ordinary doors are partly taken
    // up by the key fields here.
    door->topwait = VDOORWAIT;
    door->topheight = P_FindLowestCeilingSurrounding(sec) - 4 * FRACUNIT;
    door->direction = 1;
    door->speed = door_speeds[speed];
    if (speed >= SpeedFast)
      door->type = stay ? genBlazeOpen : genBlazeRaise;
    else
      door->type = stay ? genOpen : genRaise;
    // Sounded whether or not the door has anywhere to go.
    SectorSound(sec, door->speed >= 4 * VDOORSPEED ? sfx_bdopn : sfx_doropn);
  }
  return rtn;
}

// Refuses the door: the player is told why and grunts.
static vboolean Refuse(player_t *player, const char *message)
{
  // The player number is the offset from the start of the players array, so the pointer must refer
  // to an entry of that array.
  P_Echo((int)(player - players), message);
  S_StartSound(player->mo, sfx_oof);
  return vfalse;
}

// Tests the inventory and changes nothing in it. A refusal leaves through Refuse, which returns
// false, and any case that breaks out of the switch means the door may open.
vboolean P_CanUnlockGenDoor(line_t *line, player_t *player)
{
  const int *c = player->cards;
  // When set, the card and the skull of one colour count as the same key. This also selects the
  // wording of the message.
  const vboolean skulliscard = (line->special & LockedNKeys) != 0;

  switch (Field(line, LockedKey, LockedKeyShift)) {
  case AnyKey:
    // One key of any colour or shape is enough, so the card-or-skull flag plays no part here.
    if (!c[it_redcard] && !c[it_redskull] && !c[it_bluecard] && !c[it_blueskull] &&
        !c[it_yellowcard] && !c[it_yellowskull])
      return Refuse(player, s_PD_ANY);
    break;
  case RCard:
    // A player with just the red skull passes if the flag is set and is refused if it is clear.
    // The five cases below apply the same rule to their own colour and shape.
    if (!c[it_redcard] && (!skulliscard || !c[it_redskull]))
      return Refuse(player, skulliscard ? s_PD_REDK : s_PD_REDC);
    break;
  case BCard:
    if (!c[it_bluecard] && (!skulliscard || !c[it_blueskull]))
      return Refuse(player, skulliscard ? s_PD_BLUEK : s_PD_BLUEC);
    break;
  case YCard:
    if (!c[it_yellowcard] && (!skulliscard || !c[it_yellowskull]))
      return Refuse(player, skulliscard ? s_PD_YELLOWK : s_PD_YELLOWC);
    break;
  case RSkull:
    if (!c[it_redskull] && (!skulliscard || !c[it_redcard]))
      return Refuse(player, skulliscard ? s_PD_REDK : s_PD_REDS);
    break;
  case BSkull:
    if (!c[it_blueskull] && (!skulliscard || !c[it_bluecard]))
      return Refuse(player, skulliscard ? s_PD_BLUEK : s_PD_BLUES);
    break;
  case YSkull:
    if (!c[it_yellowskull] && (!skulliscard || !c[it_yellowcard]))
      return Refuse(player, skulliscard ? s_PD_YELLOWK : s_PD_YELLOWS);
    break;
  case AllKeys:
    // Without the flag all six keys are needed. With it, one key of each of the three colours will
    // do.
    if (!skulliscard) {
      if (!c[it_redcard] || !c[it_redskull] || !c[it_bluecard] || !c[it_blueskull] ||
          !c[it_yellowcard] || !c[it_yellowskull])
        return Refuse(player, s_PD_ALL6);
    } else {
      // That engine tested the yellow skull the wrong way round; its demos
      // need it unless the correct test is asked for.
      vboolean yellow = compatibility_level == jov_compatibility &&
                                !turvel_comp[ZC_FORCE_CORRECT_CODE_FOR_3_KEYS_DOORS_IN_JOV].state
                            ? c[it_yellowcard] || !c[it_yellowskull]
                            : c[it_yellowcard] || c[it_yellowskull];
      if ((!c[it_redcard] && !c[it_redskull]) || (!c[it_bluecard] && !c[it_blueskull]) || !yellow)
        return Refuse(player, s_PD_ALL3);
    }
    break;
  }
  return vtrue;
}
