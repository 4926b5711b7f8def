// Map geometry queries and blockmap iteration.
//
// The links: a sector's thing list is threaded through snext/sprev, a block's
// object list through bnext/bprev; sprev and bprev hold the address of the
// pointer that points at the object, so that unlinking needs no search.

#include "p_maputl.h"

#include "g_compat.h"
#include "g_state.h"
#include "p_blockmap.h"
#include "p_standin.h"
#include "r_main.h"

fixed_t opentop;
fixed_t openbottom;
fixed_t openrange;
fixed_t lowfloor;
sector_t *openfrontsector;
sector_t *openbacksector;

void P_UnsetThingPosition(mobj_t *thing)
{
  if (!(thing->flags & MF_NOSECTOR)) {
    mobj_t **sprev = thing->sprev;
    mobj_t *snext = thing->snext;
    if ((*sprev = snext))
      snext->sprev = sprev;
    // The surviving nodes are reused when the object is linked again.
    sector_list = thing->touching_sectorlist;
    thing->touching_sectorlist = NULL;
  }
  if (!(thing->flags & MF_NOBLOCKMAP)) {
    mobj_t **bprev = thing->bprev;
    mobj_t *bnext = thing->bnext;
    if (bprev && (*bprev = bnext))
      bnext->bprev = bprev;
  }
}

void P_SetThingPosition(mobj_t *thing)
{
  subsector_t *ss = thing->subsector = R_PointInSubsector(thing->x, thing->y);

  if (!(thing->flags & MF_NOSECTOR)) {
    mobj_t **link = &ss->sector->thinglist;
    mobj_t *snext = *link;
    if ((thing->snext = snext))
      snext->sprev = &thing->snext;
    thing->sprev = link;
    *link = thing;

    P_CreateSecNodeList(thing, thing->x, thing->y);
    thing->touching_sectorlist = sector_list;
    sector_list = NULL;
  }

  if (!(thing->flags & MF_NOBLOCKMAP)) {
    int blockx = P_GetSafeBlockX(thing->x - bmaporgx);
    int blocky = P_GetSafeBlockY(thing->y - bmaporgy);
    if (blockx >= 0 && blockx < bmapwidth && blocky >= 0 && blocky < bmapheight) {
      mobj_t **link = &blocklinks[blocky * bmapwidth + blockx];
      mobj_t *bnext = *link;
      if ((thing->bnext = bnext))
        bnext->bprev = &thing->bnext;
      thing->bprev = link;
      *link = thing;
    } else {
      // In no block: nothing that searches the blockmap ever meets it.
      thing->bnext = NULL;
      thing->bprev = NULL;
    }
  }
}

// A map wider than the block offsets can express has negative block numbers;
// the tolerance of oversized blockmaps folds them back into 0..511, outside
// demos and network games only.
static inline int P_SafeBlock(int coord, int neg)
{
  int b = coord >> MAPBLOCKSHIFT;
  if (default_comperr[comperr_blockmap] && !demorecording && !demoplayback && !democontinue &&
      !netgame && b <= neg)
    return b & 0x1ff;
  return b;
}

int P_GetSafeBlockX(int coord) { return P_SafeBlock(coord, blockmapxneg); }
int P_GetSafeBlockY(int coord) { return P_SafeBlock(coord, blockmapyneg); }
