// Sector height changes and sector-node lists on generated maps: lifts carry
// what touches them, ceilings crush, bodies turn to gibs, dropped items go.

#include <gtest/gtest.h>

#include <vector>

#include "g_compat.h"
#include "m_random.h"
#include "p_heights.h"
#include "p_map.h"
#include <cstdint>
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"
#include "p_setup.h"
#include "sim_support.h"
#include "z_zone.h"

namespace {

// Two sectors side by side; the east one is tagged 1. The player starts
// astride the line between them.
const char *kTwoSectors =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 256,256\n"
    "sector ceil=128 tag=1\n"
    "  rect 256,0 512,256\n"
    "thing 1 256,64 angle=0\n";

int CountNodes(const mobj_t *mo)
{
  int n = 0;
  for (const msecnode_t *node = mo->touching_sectorlist; node; node = node->m_tnext)
    n++;
  return n;
}

int CountType(mobjtype_t type)
{
  int n = 0;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    n += th->function == P_MobjThinker && ((mobj_t *)th)->type == type;
  return n;
}

// Moves a sector's plane and re-fits what touches it, as a mover does.
vboolean MovePlane(sector_t *sec, fixed_t floor, fixed_t ceiling, vboolean crush)
{
  sec->floorheight += floor;
  sec->ceilingheight += ceiling;
  P_MapStart();
  vboolean nofit_ = P_CheckSector(sec, crush);
  P_MapEnd();
  return nofit_;
}

// Moves the player's body to (x, y) in whole units.
void PlacePlayer(int x, int y)
{
  P_MapStart();
  ASSERT_TRUE(P_TryMove(SimBody(), Units(x), Units(y), 1));
  P_MapEnd();
}

TEST(SectorNodes, AThingIsLinkedToEverySectorItsBoxTouches)
{
  SimStart(kTwoSectors, best_compatibility);
  mobj_t *mo = SimBody();
  EXPECT_EQ(CountNodes(mo), 2);
  // Each sector finds it in its own list.
  for (int s = 0; s < 2; s++) {
    int found = 0;
    for (msecnode_t *n = sectors[s].touching_thinglist; n; n = n->m_snext)
      found += n->m_thing == mo;
    EXPECT_EQ(found, 1) << s;
  }
  // Stepping fully into one sector drops the other's node; moving on within
  // it reuses the surviving node and allocates nothing.
  P_MapStart();
  ASSERT_TRUE(P_TryMove(mo, 128 * FRACUNIT, 64 * FRACUNIT, 1));
  EXPECT_EQ(CountNodes(mo), 1);
  size_t blocks = Z_BlockCount(PU_LEVEL);
  msecnode_t *node = mo->touching_sectorlist;
  ASSERT_TRUE(P_TryMove(mo, 100 * FRACUNIT, 64 * FRACUNIT, 1));
  EXPECT_EQ(mo->touching_sectorlist, node);
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), blocks);
  P_MapEnd();
}

TEST(SectorHeights, AThingAstrideTwoSectorsIsLiftedByEitherFloor)
{
  for (int which = 0; which < 2; which++) {
    SimStart(kTwoSectors, best_compatibility);
    mobj_t *mo = SimBody();
    for (int step = 1; step <= 8; step++) {
      EXPECT_FALSE(MovePlane(&sectors[which], 4 * FRACUNIT, 0, vfalse));
      EXPECT_EQ(mo->z, step * 4 * FRACUNIT) << which;
      EXPECT_EQ(mo->floorz, step * 4 * FRACUNIT) << which;
    }
    // A floor going down takes it down to the higher of the two floors.
    MovePlane(&sectors[which], -16 * FRACUNIT, 0, vfalse);
    EXPECT_EQ(mo->z, 16 * FRACUNIT);
    MovePlane(&sectors[which], -16 * FRACUNIT, 0, vfalse);
    EXPECT_EQ(mo->z, 0);
  }
}

TEST(SectorHeights, ACrushingCeilingHurtsEveryFourthTicAndBleeds)
{
  // At the first engine's levels every class steps one table position, so
  // the last four draws of a crush can be read back from the table.
  SimStart(kTwoSectors, wirplan_compatibility);
  PlacePlayer(100, 64);
  sector_t *sec = SimTaggedSector(1);
  mobj_t *guy = SimSpawn(MT_POSSESSED, 400, 128);
  guy->health = 1000;
  MovePlane(sec, 0, -80 * FRACUNIT, vtrue);  // 48 high: the 56-unit guy no longer fits

  int hits = 0;
  for (int tic = 0; tic < 12; tic++) {
    int health = guy->health, blood = CountType(MT_BLOOD);
    vboolean crushing = !(leveltime & 3);
    EXPECT_TRUE(MovePlane(sec, 0, 0, vtrue));
    if (crushing) {
      // The four crush draws come last, in order; the first of each pair
      // is the minuend.
      int r[4];
      for (int k = 0; k < 4; k++)
        r[k] = rndtable[(rng.rndindex - 3 + k) & 255];
      hits++;
      EXPECT_EQ(guy->health, health - 10);
      ASSERT_EQ(CountType(MT_BLOOD), blood + 1);
      mobj_t *drop = (mobj_t *)thinkerclasscap[th_all].prev;
      ASSERT_EQ(drop->type, MT_BLOOD);
      EXPECT_EQ(drop->momx, (r[0] - r[1]) << 12);
      EXPECT_EQ(drop->momy, (r[2] - r[3]) << 12);
      EXPECT_EQ(drop->z, guy->z + guy->height / 2);
    } else {
      EXPECT_EQ(guy->health, health);
      EXPECT_EQ(CountType(MT_BLOOD), blood);
    }
    SimTic(SimCmd(0));
  }
  EXPECT_EQ(hits, 3);

  // Without crushing the ceiling only reports that something does not fit.
  int health = guy->health;
  for (int tic = 0; tic < 8; tic++) {
    EXPECT_TRUE(MovePlane(sec, 0, 0, vfalse));
    SimTic(SimCmd(0));
  }
  EXPECT_EQ(guy->health, health);
}

TEST(SectorHeights, SqueezedBodiesTurnToGibsAndDroppedItemsVanish)
{
  for (int level : {(int)vorn_12_compatibility, (int)best_compatibility}) {
    SimStart(kTwoSectors, level);
    sector_t *sec = SimTaggedSector(1);
    mobj_t *body = SimSpawn(MT_POSSESSED, 400, 64);
    body->health = 0;
    mobj_t *dropped = SimSpawn(MT_CLIP, 300, 200);
    dropped->flags |= MF_DROPPED;
    mobj_t *placed = SimSpawn(MT_CLIP, 450, 200);
    // Down to 4 units over the floor: nothing with height fits.
    MovePlane(sec, 0, -124 * FRACUNIT, vfalse);
    EXPECT_EQ(body->state, &states[S_GIBS]) << level;
    EXPECT_EQ(body->height, 0);
    EXPECT_EQ(body->radius, 0);
    // The first engine's gibs stay solid.
    EXPECT_EQ((body->flags & MF_SOLID) != 0, level == vorn_12_compatibility) << level;
    EXPECT_EQ(dropped->thinker.function, P_RemoveThinkerDelayed);
    EXPECT_EQ(placed->thinker.function, P_MobjThinker);
  }
}

TEST(SectorHeights, TheOlderRuleReFitsEverythingInTheSectorsBlockBox)
{
  // A monster in the west sector whose ceiling came down with no re-fit:
  // the newer rule checking the east sector never meets it; the older one
  // finds it through the blocks the east sector may touch.
  for (int floors : {0, 1}) {
    SimStart(kTwoSectors, best_compatibility);
    PlacePlayer(400, 64);
    comp[comp_floors] = floors;
    SimSpawn(MT_POSSESSED, 200, 200);
    sectors[0].ceilingheight = 40 * FRACUNIT;
    EXPECT_EQ(MovePlane(SimTaggedSector(1), 0, 0, vfalse), floors) << floors;
  }
}

}  // namespace
