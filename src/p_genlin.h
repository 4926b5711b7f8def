// Generalised line specials: movers decoded from the bit fields of the
// special numbers 0x2F80 to 0x7FFF.
#ifndef P_GENLIN_H
#define P_GENLIN_H

#include "d_player.h"
#include "r_defs.h"
#include "vtypes.h"

// Range bases and the fields the dispatchers read.
enum {
  GenFloorBase = 0x6000,
  GenCeilingBase = 0x4000,
  GenDoorBase = 0x3C00,
  GenLockedBase = 0x3800,
  GenLiftBase = 0x3400,
  GenStairsBase = 0x3000,
  GenCrusherBase = 0x2F80,

  TriggerType = 0x0007,
  FloorChange = 0x0C00,
  FloorModel = 0x0020,
  CeilingChange = 0x0C00,
  CeilingModel = 0x0020,
  DoorMonster = 0x0080,
  LiftMonster = 0x0020,
  StairMonster = 0x0020,
  CrusherMonster = 0x0020,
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

int EV_DoGenFloor(line_t *line);
int EV_DoGenCeiling(line_t *line);
int EV_DoGenDoor(line_t *line);
int EV_DoGenLockedDoor(line_t *line);
int EV_DoGenLift(line_t *line);
int EV_DoGenStairs(line_t *line);
int EV_DoGenCrusher(line_t *line);
// Whether the player holds the keys a generalised locked door asks for.
vboolean P_CanUnlockGenDoor(line_t *line, player_t *player);

#endif
