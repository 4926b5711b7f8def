// Plane movement and the floor movers: the one step every moving floor or
// ceiling takes, floors, stairs, the donut, the floor and special change,
// and elevators.
#ifndef P_FLOOR_H
#define P_FLOOR_H

#include "m_fixed.h"
#include "p_tick.h"
#include "r_defs.h"
#include "vtypes.h"

// What one step of T_MovePlane did.
typedef enum {
  ok,        // moved, or nothing to do
  crushed,   // blocked by things this tic
  pastdest,  // reached the destination this tic
} result_e;

typedef enum {
  lowerFloor,
  lowerFloorToLowest,
  turboLower,
  raiseFloor,
  raiseFloorToNearest,
  lowerFloorToNearest,
  lowerFloor24,
  lowerFloor32Turbo,
  raiseToTexture,
  lowerAndChange,
  raiseFloor24,
  raiseFloor32Turbo,
  raiseFloor24AndChange,
  raiseFloorCrush,
  raiseFloorTurbo,
  donutRaise,
  raiseFloor512,
  genFloor,
  genFloorChg,
  genFloorChg0,
  genFloorChgT,
  buildStair,
  genBuildStair,
} floor_e;

typedef enum { build8, turbo16 } stair_e;
typedef enum { trigChangeOnly, numChangeOnly } change_e;
typedef enum { elevateUp, elevateDown, elevateCurrent } elevator_e;

// The crush value the classic stair builder leaves in its steps at levels
// 0-6: it crushes for the fit check but is not the crushing value 1 of
// T_MovePlane.
#define STAIRS_UNINITIALIZED_CRUSH_FIELD_VALUE 10

#define FLOORSPEED FRACUNIT
#define ELEVATORSPEED (FRACUNIT * 4)

typedef struct {
  thinker_t thinker;  // T_MoveFloor
  floor_e type;
  vboolean crush;     // 0, 1 or the stairs marker
  sector_t *sector;
  int direction;      // 1 up, -1 down
  int newspecial;     // set on arrival by the change kinds
  int oldspecial;
  short texture;      // floor flat set on arrival by the change kinds and the donut
  fixed_t floordestheight;
  fixed_t speed;
} floormove_t;

typedef struct {
  thinker_t thinker;  // T_MoveElevator
  elevator_e type;
  sector_t *sector;
  int direction;
  fixed_t floordestheight;
  fixed_t ceilingdestheight;
  fixed_t speed;
} elevator_t;

// Moves a floor (floorOrCeiling 0) or a ceiling (1) by one tic's step toward
// dest; direction 1 up, -1 down.
result_e T_MovePlane(sector_t *sector, fixed_t speed, fixed_t dest, vboolean crush,
                     int floorOrCeiling, int direction);

void T_MoveFloor(void *thinker);  // a floormove_t
void T_MoveElevator(void *thinker);  // a elevator_t

int EV_DoFloor(line_t *line, floor_e floortype);
int EV_DoChange(line_t *line, change_e changetype);
int EV_BuildStairs(line_t *line, stair_e type);
int EV_DoDonut(line_t *line);
int EV_DoElevator(line_t *line, elevator_e elevtype);

// The next tagged sector after `start` whose number is above `min`, or -1.
int P_FindSectorFromLineTagWithLowerBound(line_t *line, int start, int min);

#endif
