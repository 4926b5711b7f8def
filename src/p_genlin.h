// Generalised line specials: movers decoded from the bit fields of the
// special numbers 0x2F80 to 0x7FFF, and the key test of generalised locked
// doors.
#ifndef P_GENLIN_H
#define P_GENLIN_H

#include "d_player.h"
#include "r_defs.h"
#include "vtypes.h"

// Range bases and the fields of each range (masks and their lowest bits).
enum {
  GenFloorBase = 0x6000,
  GenCeilingBase = 0x4000,
  GenDoorBase = 0x3C00,
  GenLockedBase = 0x3800,
  GenLiftBase = 0x3400,
  GenStairsBase = 0x3000,
  GenCrusherBase = 0x2F80,

  TriggerType = 0x0007,
  TriggerTypeShift = 0,
  SpeedMask = 0x0018,
  SpeedShift = 3,

  FloorCrush = 0x1000,
  FloorChange = 0x0C00,
  FloorChangeShift = 10,
  FloorTarget = 0x0380,
  FloorTargetShift = 7,
  FloorDirection = 0x0040,
  FloorDirectionShift = 6,
  FloorModel = 0x0020,
  FloorModelShift = 5,

  CeilingCrush = 0x1000,
  CeilingChange = 0x0C00,
  CeilingChangeShift = 10,
  CeilingTarget = 0x0380,
  CeilingTargetShift = 7,
  CeilingDirection = 0x0040,
  CeilingDirectionShift = 6,
  CeilingModel = 0x0020,
  CeilingModelShift = 5,

  LiftTarget = 0x0300,
  LiftTargetShift = 8,
  LiftDelay = 0x00C0,
  LiftDelayShift = 6,
  LiftMonster = 0x0020,

  StairIgnore = 0x0200,
  StairDirection = 0x0100,
  StairStep = 0x00C0,
  StairStepShift = 6,
  StairMonster = 0x0020,

  CrusherSilent = 0x0040,
  CrusherMonster = 0x0020,

  LockedNKeys = 0x0200,
  LockedNKeysShift = 9,
  LockedKey = 0x01C0,
  LockedKeyShift = 6,
  LockedKind = 0x0020,

  DoorDelay = 0x0300,
  DoorDelayShift = 8,
  DoorMonster = 0x0080,
  DoorKind = 0x0060,
  DoorKindShift = 5,
};

typedef enum {
  WalkOnce,
  WalkMany,
  SwitchOnce,
  SwitchMany,
  GunOnce,
  GunMany,
  PushOnce,
  PushMany,
} triggertype_e;

typedef enum { SpeedSlow, SpeedNormal, SpeedFast, SpeedTurbo } motionspeed_e;

typedef enum { FtoHnF, FtoLnF, FtoNnF, FtoLnC, FtoC, FbyST, Fby24, Fby32 } floortarget_e;
typedef enum { CtoHnC, CtoLnC, CtoNnC, CtoHnF, CtoF, CbyST, Cby24, Cby32 } ceilingtarget_e;
typedef enum { FNoChg, FChgZero, FChgTxt, FChgTyp } floorchange_e;
typedef enum { CNoChg, CChgZero, CChgTxt, CChgTyp } ceilingchange_e;
typedef enum { F2LnF, F2NnF, F2LnC, LnF2HnF } lifttarget_e;
typedef enum { OdCDoor, ODoor, CdODoor, CDoor } doorkind_e;
typedef enum { AnyKey, RCard, BCard, YCard, RSkull, BSkull, YSkull, AllKeys } keykind_e;

// Each starts the movers of its range on the line's sectors (the back
// sector of a push line); 1 when something was started.
int EV_DoGenFloor(line_t *line);
int EV_DoGenCeiling(line_t *line);
int EV_DoGenDoor(line_t *line);
int EV_DoGenLockedDoor(line_t *line);
int EV_DoGenLift(line_t *line);
int EV_DoGenStairs(line_t *line);
int EV_DoGenCrusher(line_t *line);
// Whether the player holds the keys a generalised locked door asks for;
// when not, the player is told which and grunts.
vboolean P_CanUnlockGenDoor(line_t *line, player_t *player);

#endif
