// Tracers: a diagnostic display of chosen things and lines while playing
// or replaying a demo (a thing's health, the moment it was picked up, the
// moment a line was crossed, the damage a thing dealt), chosen on the
// command line, one text line each at the bottom of the heads-up display.
#ifndef P_TRACERS_H
#define P_TRACERS_H

#include "hu_lib.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

#define NUMTRACES 4

typedef struct {
  int index;       // the traced identifier
  char value[64];  // its current text; any integer and time fit
  int data1;       // the line tracer: the crossing is recorded
} traceitem_t;

typedef struct {
  traceitem_t items[8];  // at most 3 are used
  int count;
  char hudstr[80];
  char cmd[32];
  char prefix[32];
  void (*ApplyFunc)(int n);
  void (*ResetFunc)(int n);
} traceslist_t;

typedef struct {
  const char *cmd, *prefix;
  void (*ApplyFunc)(int n);
  void (*ResetFunc)(int n);
} traceslistinit_t;

enum { TRACE_HEALTH, TRACE_PICKUP, TRACE_CROSS, TRACE_DAMAGE };

extern traceslist_t traces[NUMTRACES];
extern vboolean traces_present;
extern hu_textline_t w_traces[NUMTRACES];

// Reads the tracer options of the command line.
void InitTracers(void);
void TracerApply(int n);
void GivenDamageApply(int n);
void GivenDamageReset(int n);

// The play simulation's hooks.
void CheckThingsHealthTracer(mobj_t *thing);
void CheckThingsPickupTracer(mobj_t *thing);
void ClearLinesCrossTracer(void);
void CheckLinesCrossTracer(line_t *line);
void CheckGivenDamageTracer(mobj_t *thing, int damage);

// The map-thing indexes of the player and deathmatch starts, so that a
// spawned player is traced by its start.
void TracerAddPlayerStart(int num, int index);
void TracerAddDeathmatchStart(int num, int index);
int TracerGetPlayerStart(int num);
int TracerGetDeathmatchStart(int num);
void TracerClearStarts(void);

// The display lines: their set-up from HU_Start, and their drawing under an
// alternative layout.
void HU_StartTracers(void);
void HU_DrawTracers(void);

#endif
