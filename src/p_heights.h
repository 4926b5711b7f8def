// Sector height changes and sector-node lists: every thing is linked to each
// sector its box touches, so that a moving floor or ceiling can re-fit,
// crush or destroy what stands on or under it.
#ifndef P_HEIGHTS_H
#define P_HEIGHTS_H

#include "p_mobj.h"
#include "r_defs.h"
#include "z_zone.h"

// The thing list being rebuilt between P_UnsetThingPosition and
// P_SetThingPosition.
extern msecnode_t *sector_list;

extern vboolean crushchange;  // the current change crushes
extern vboolean nofit;        // some thing did not fit

vboolean P_CheckSector(sector_t *sector, vboolean crunch);
vboolean P_ChangeSector(sector_t *sector, vboolean crunch);
vboolean P_ThingHeightClip(mobj_t *thing);

void P_CreateSecNodeList(mobj_t *thing, fixed_t x, fixed_t y);
msecnode_t *P_AddSecnode(sector_t *s, mobj_t *thing, msecnode_t *nextnode);
msecnode_t *P_DelSecnode(msecnode_t *node);
void P_DelSeclist(msecnode_t *node);
msecnode_t *P_GetSecnode(void);
void P_PutSecnode(msecnode_t *node);
// Forgets every pool; the level's memory is dropped by tag.
void P_FreeSecNodeList(void);
// Frees every pool while they still live: a loaded state replaces all nodes.
void P_ReleaseSecNodes(void);

#endif
