// Map geometry queries and blockmap iteration: the primitives that collision,
// attacks, sight and monsters are built from, and the linking of objects into
// their sector's thing list and their blockmap block.
#ifndef P_MAPUTL_H
#define P_MAPUTL_H

#include "m_fixed.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

// A line as a start point and a delta.
typedef struct {
  fixed_t x, y;
  fixed_t dx, dy;
} divline_t;

// One crossing along a trace.
typedef struct {
  fixed_t frac;  // along the trace, 0x10000 at its end
  vboolean isaline;
  union {
    mobj_t *thing;
    line_t *line;
  } d;
} intercept_t;

typedef vboolean (*traverser_t)(intercept_t *in);

// The opening of the last line given to the opening query.
extern fixed_t opentop;
extern fixed_t openbottom;
extern fixed_t openrange;
extern fixed_t lowfloor;
extern sector_t *openfrontsector;
extern sector_t *openbacksector;

// Unlinks an object from its sector's thing list and its blockmap block.
void P_UnsetThingPosition(mobj_t *thing);
// Links an object into the sector and the block at its x, y.
void P_SetThingPosition(mobj_t *thing);
// The block column (row) of a coordinate relative to the blockmap origin.
int P_GetSafeBlockX(int coord);
int P_GetSafeBlockY(int coord);

#endif
