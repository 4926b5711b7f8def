// Sector height changes and sector-node lists.
//
// A thing's nodes are rebuilt at every new position; the nodes of sectors it
// still touches are reclaimed, so a small move allocates nothing.

#include "p_heights.h"
#include "p_inter.h"

#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "r_main.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "g_compat.h"
#include "m_bbox.h"
#include "m_random.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "p_move.h"

// Head of the thing's node list, chained through m_tnext. P_CreateSecNodeList expects the thing's
// old nodes here and leaves the new list in the same place.
msecnode_t *sector_list;
// The block iterator's callback receives just a thing, so the crush choice goes in and the answer
// comes out through these two. Both sector walks reset them on entry.
vboolean crushchange, nofit;

static struct block_memory_alloc_s secnodezone = {NULL, sizeof(msecnode_t), 256, PU_LEVEL,
                                                  "SecNodes"};

// ---------------------------------------------------------------------------
// Node lists
// ---------------------------------------------------------------------------

msecnode_t *P_GetSecnode(void)
{
  return (msecnode_t *)Z_BMalloc(&secnodezone);
}

void P_PutSecnode(msecnode_t *node)
{
  Z_BFree(&secnodezone, node);
}

// Drops the pools without freeing them, so it suits the moment when their level memory has already
// been released. P_ReleaseSecNodes is the one that frees them itself.
void P_FreeSecNodeList(void)
{
  secnodezone.firstpool = NULL;
  sector_list = NULL;  // its nodes were in those pools
}

void P_ReleaseSecNodes(void)
{
  for (bmalpool_t *pool = secnodezone.firstpool, *next; pool; pool = next) {
    // The link lies inside the block about to be freed, so it has to be read first.
    next = pool->nextpool;
    Z_Free(pool);
  }
  P_FreeSecNodeList();
}

// Each node sits on two lists at once: the sectors of one thing and the things of one sector. The
// return value is the head of the thing's list, unchanged if the sector was already there, so the
// caller must store it.
msecnode_t *P_AddSecnode(sector_t *s, mobj_t *thing, msecnode_t *nextnode)
{
  // A sector already in the list is reclaimed.
  for (msecnode_t *node = nextnode; node; node = node->m_tnext)
    if (node->m_sector == s) {
      // Filling in the thing again also marks the node as still wanted, since P_CreateSecNodeList
      // has cleared this field beforehand.
      node->m_thing = thing;
      return nextnode;
    }

  msecnode_t *node = P_GetSecnode();
  node->visited = vfalse;
  node->m_sector = s;
  node->m_thing = thing;
  node->m_tprev = NULL;
  node->m_tnext = nextnode;
  if (nextnode)
    nextnode->m_tprev = node;

  // The node goes in at the front of the sector's list, so no search is needed.
  node->m_sprev = NULL;
  node->m_snext = s->touching_thinglist;
  if (s->touching_thinglist)
    node->m_snext->m_sprev = node;
  s->touching_thinglist = node;
  return node;
}

// Unlinks the node from both lists and returns the next one of the same thing, which lets a caller
// delete while walking. A caller holding the head of the thing's list must move it on itself.
msecnode_t *P_DelSecnode(msecnode_t *node)
{
  if (!node)
    return NULL;

  msecnode_t *tp = node->m_tprev, *tn = node->m_tnext;
  if (tp)
    tp->m_tnext = tn;
  if (tn)
    tn->m_tprev = tp;

  msecnode_t *sp = node->m_sprev, *sn = node->m_snext;
  // A node without a predecessor is the head of its sector's list, so the sector's own pointer has
  // to move.
  if (sp)
    sp->m_snext = sn;
  else
    node->m_sector->touching_thinglist = sn;
  if (sn)
    sn->m_sprev = sp;

  P_PutSecnode(node);
  return tn;
}

// The caller's head pointer is not cleared and must not be followed afterwards.
void P_DelSeclist(msecnode_t *node)
{
  while (node)
    node = P_DelSecnode(node);
}

static vboolean PIT_GetSectors(line_t *ld)
{
  // Merely touching counts as outside: a box whose right edge is at 32 does not reach a line that
  // starts at 32.
  if (tmbbox[BOXRIGHT] <= ld->bbox[BOXLEFT] || tmbbox[BOXLEFT] >= ld->bbox[BOXRIGHT] ||
      tmbbox[BOXTOP] <= ld->bbox[BOXBOTTOM] || tmbbox[BOXBOTTOM] >= ld->bbox[BOXTOP])
    return vtrue;
  // The value -1 means the line cuts through the box. True is returned on every path, so that the
  // remaining lines are examined too.
  if (P_BoxOnLineSide(tmbbox, ld) != -1)
    return vtrue;

  sector_list = P_AddSecnode(ld->frontsector, tmthing, sector_list);
  // Skips one-sided lines, and lines with the same sector on both sides, which need just one node.
  if (ld->backsector && ld->backsector != ld->frontsector)
    sector_list = P_AddSecnode(ld->backsector, tmthing, sector_list);
  return vtrue;
}

void P_CreateSecNodeList(mobj_t *thing, fixed_t x, fixed_t y)
{
  // This runs inside position checks (a thing spawned by a contact), so the
  // check's context is put back afterwards, as far as each engine did.
  mobj_t *saved_tmthing = tmthing;
  fixed_t saved_tmx = tmx, saved_tmy = tmy;

  for (msecnode_t *node = sector_list; node; node = node->m_tnext)
    node->m_thing = NULL;

  tmthing = thing;
  tmx = x;
  tmy = y;
  tmbbox[BOXTOP] = y + tmthing->radius;
  tmbbox[BOXBOTTOM] = y - tmthing->radius;
  tmbbox[BOXRIGHT] = x + tmthing->radius;
  tmbbox[BOXLEFT] = x - tmthing->radius;

  // A line can lie in several blocks. The new count lets the iterator pass over those already seen
  // in this scan.
  validcount++;

  int xl = P_GetSafeBlockX(tmbbox[BOXLEFT] - bmaporgx);
  int xh = P_GetSafeBlockX(tmbbox[BOXRIGHT] - bmaporgx);
  int yl = P_GetSafeBlockY(tmbbox[BOXBOTTOM] - bmaporgy);
  int yh = P_GetSafeBlockY(tmbbox[BOXTOP] - bmaporgy);
  for (int bx = xl; bx <= xh; bx++)
    for (int by = yl; by <= yh; by++)
      P_BlockLinesIterator(bx, by, PIT_GetSectors);

  // A thing well inside a sector crosses no lines, so the sector under its centre is added
  // separately. If a line already brought it in, the node is simply reclaimed.
  sector_list = P_AddSecnode(thing->subsector->sector, thing, sector_list);

  // Nodes not reclaimed are sectors the thing left.
  msecnode_t *node = sector_list;
  while (node) {
    // The head is moved on before its node is deleted, otherwise sector_list would point to a
    // freed node.
    if (node->m_thing == NULL) {
      if (node == sector_list)
        sector_list = node->m_tnext;
      node = P_DelSecnode(node);
    } else {
      node = node->m_tnext;
    }
  }

  if (!turvel_comp[ZC_FORCE_PARNIX_DEMO_COMPATIBILITY].state &&
      !(compatibility_level >= zell_compatibility_compatibility &&
        compatibility_level <= turvel_2_compatibility))
    tmthing = saved_tmthing;
  if (compatibility_level <= wirplan_compatibility) {
    tmx = saved_tmx;
    tmy = saved_tmy;
    // The box was not saved. It is rebuilt from the restored centre and the radius of whichever
    // thing tmthing now names, and left alone if there is none.
    if (tmthing) {
      tmbbox[BOXTOP] = tmy + tmthing->radius;
      tmbbox[BOXBOTTOM] = tmy - tmthing->radius;
      tmbbox[BOXRIGHT] = tmx + tmthing->radius;
      tmbbox[BOXLEFT] = tmx - tmthing->radius;
    }
  }
}

// ---------------------------------------------------------------------------
// Height changes
// ---------------------------------------------------------------------------

vboolean P_ThingHeightClip(mobj_t *thing)
{
  // Must be read before the new floor height is stored, or the thing could no longer be seen to
  // have stood on the old floor.
  vboolean onfloor = thing->z == thing->floorz;

  // The return value is ignored. The call is made for the floor, ceiling and dropoff heights it
  // leaves in the tm variables.
  P_CheckPosition(thing, thing->x, thing->y);
  thing->floorz = tmfloorz;
  thing->ceilingz = tmceilingz;
  thing->dropoffz = tmdropoffz;

  if (onfloor) {
    // It walks with the floor, and a moved floor upsets a settled fall.
    thing->z = thing->floorz;
    if ((thing->intflags & MIF_FALLING) && thing->gear >= MAXGEAR)
      thing->gear = 0;
  } else if (thing->z + thing->height > thing->ceilingz) {
    // A thing off the floor is pushed down by the ceiling: with the ceiling at 100 and a height of
    // 56, one at 60 moves to 44.
    thing->z = thing->ceilingz - thing->height;
  }
  return thing->ceilingz - thing->floorz >= thing->height;
}

// Handles one thing after its sector has moved. The tests run from fitting things to live ones,
// and only a shootable thing that passes all of them blocks the mover. Every path returns true so
// that the walk reaches the other things.
static vboolean PIT_ChangeSector(mobj_t *thing)
{
  if (P_ThingHeightClip(thing))
    return vtrue;

  if (thing->health <= 0) {
    P_SetMobjState(thing, S_GIBS);
    if (compatibility_level != vorn_12_compatibility)
      thing->flags &= ~MF_SOLID;
    // With no height or radius left, the remains no longer count as an obstacle.
    thing->height = 0;
    thing->radius = 0;
    return vtrue;
  }

  if (thing->flags & MF_DROPPED) {
    P_RemoveMobj(thing);
    return vtrue;
  }

  if ((thing->flags & MF_TOUCHY) &&
      ((thing->intflags & MIF_ARMED) ||
       (thing->health > 0 && thing->info->seestate != S_NULL))) {
    // The damage equals the thing's remaining health. It returns before nofit is set, so such a
    // thing does not hold up the mover.
    P_DamageMobj(thing, NULL, NULL, thing->health);
    return vtrue;
  }

  if (!(thing->flags & MF_SHOOTABLE))
    return vtrue;

  nofit = vtrue;
  // Damage is dealt on every fourth tic, when leveltime is 0, 4, 8 and so on, whereas nofit is
  // reported on each tic.
  if (crushchange && !(leveltime & 3)) {
    P_DamageMobj(thing, NULL, NULL, 10);
    mobj_t *mo = P_SpawnMobj(thing->x, thing->y, thing->z + thing->height / 2, MT_BLOOD);
    // Two draws each, the first one the minuend.
    int r1 = P_Random(pr_crush);
    mo->momx = (r1 - P_Random(pr_crush)) << 12;
    r1 = P_Random(pr_crush);
    mo->momy = (r1 - P_Random(pr_crush)) << 12;
  }
  return vtrue;
}

// Visits things through the sector's own node list, unless comp_floors asks for the older block
// walk.
vboolean P_CheckSector(sector_t *sector, vboolean crunch)
{
  if (comp[comp_floors])
    return P_ChangeSector(sector, crunch);

  nofit = vfalse;
  crushchange = crunch;

  for (msecnode_t *n = sector->touching_thinglist; n; n = n->m_snext)
    n->visited = vfalse;

  // Each pass handles one unvisited node and starts again from the head:
  // what a thing's change does may rebuild the list under the walk.
  msecnode_t *n;
  do {
    for (n = sector->touching_thinglist; n; n = n->m_snext)
      if (!n->visited) {
        // Marked before the thing is handled, so a restart from the head does not take it again.
        // Nodes added meanwhile start unvisited and get their turn.
        n->visited = vtrue;
        // Things kept out of the blockmap are skipped, which matches the block walk, where they
        // could not be found.
        if (n->m_thing && !(n->m_thing->flags & MF_NOBLOCKMAP))
          PIT_ChangeSector(n->m_thing);
        break;
      }
  } while (n);
  return nofit;
}

// Goes through every block of the sector's block box, so things near the sector but not touching
// it have their heights checked as well.
vboolean P_ChangeSector(sector_t *sector, vboolean crunch)
{
  nofit = vfalse;
  crushchange = crunch;
  for (int x = sector->blockbox[BOXLEFT]; x <= sector->blockbox[BOXRIGHT]; x++)
    for (int y = sector->blockbox[BOXBOTTOM]; y <= sector->blockbox[BOXTOP]; y++)
      P_BlockThingsIterator(x, y, PIT_ChangeSector);
  return nofit;
}
