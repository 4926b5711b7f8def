// The neighbours that map loading, spawning, damage and the level life cycle
// call but that are not built yet: specials, monsters, the tracers and
// the automap of the screens, the renderer's sky and interpolation and the
// start-up's choices. Each declaration
// moves to its own module's header, and its stand-in body out of
// p_standin.cpp, when that module is built.
#ifndef P_STANDIN_H
#define P_STANDIN_H

#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"

// Specials, switches and animations (p_spec, p_switch): none.
void P_SpawnSpecials(void);
void P_InitSwitchList(void);
void P_InitPicAnims(void);

// Script functions of the message queue (p_user).

// Tracers (screens): nothing is traced.
void CheckGivenDamageTracer(mobj_t *source, int damage);
void CheckThingsPickupTracer(mobj_t *special);
void TracerClearStarts(void);
void TracerAddPlayerStart(int num, int index);
void TracerAddDeathmatchStart(int num, int index);
int TracerGetPlayerStart(int index);
int TracerGetDeathmatchStart(int index);
// Reads the tracer options of the command line.
void InitTracers(void);
void CheckThingsHealthTracer(mobj_t *t);

// Renderer: box skies.
void R_SetBoxSkybox(int texture);
int R_BoxSkyboxNumForName(const char *name);

// Moving sectors and scrollers (p_floor, p_plats, p_ceilng, p_doors,
// p_spec): frame interpolation tells them by their think functions and
// reads the fields below. The line-specials modules replace these records
// with their full ones (keeping these fields) and the think functions with
// the real movers; until then nothing in the game creates one, and the
// stand-in functions move nothing.
typedef struct {
  thinker_t thinker;
  sector_t *sector;
} floormove_t;
typedef struct {
  thinker_t thinker;
  sector_t *sector;
} plat_t;
typedef struct {
  thinker_t thinker;
  sector_t *sector;
  int direction;  // 1 up, -1 down, 0 paused: monsters keep away from a crusher going down
} ceiling_t;
typedef struct {
  thinker_t thinker;
  sector_t *sector;
} vldoor_t;
typedef struct {
  thinker_t thinker;
  sector_t *sector;
} elevator_t;
typedef enum { sc_side, sc_floor, sc_ceiling, sc_carry, sc_carry_ceiling } scroll_type_e;
typedef struct {
  thinker_t thinker;
  int affectee;  // side number for wall scrollers, sector number otherwise
  scroll_type_e type;
} scroll_t;
void T_MoveFloor(floormove_t *floor);
void T_PlatRaise(plat_t *plat);
void T_MoveCeiling(ceiling_t *ceiling);
void T_VerticalDoor(vldoor_t *door);
void T_MoveElevator(elevator_t *elevator);
void T_Scroll(scroll_t *s);

// The tagged floor and door actions that boss deaths start (p_floor,
// p_doors): they start nothing and return 0 until the movers are built.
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
typedef enum {
  normal,
  close30ThenOpen,
  closeDoor,
  openDoor,
  raiseIn5Mins,
  blazeRaise,
  blazeOpen,
  blazeClose,
  genRaise,
  genBlazeRaise,
  genOpen,
  genBlazeOpen,
  genClose,
  genBlazeClose,
  genCdO,
  genBlazeCdO,
} vldoor_e;
int EV_DoFloor(line_t *line, floor_e floortype);
int EV_DoDoor(line_t *line, vldoor_e type);

#endif
