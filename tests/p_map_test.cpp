// Position checks and moves on generated maps: what blocks, what passes,
// what a contact does on the way, teleport moves and the check bracket.

#include <gtest/gtest.h>

#include "d_player.h"
#include "g_compat.h"
#include "m_random.h"
#include "p_map.h"
#include "p_maputl.h"
#include <cstdint>
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"
#include "p_setup.h"
#include "sim_support.h"
#include "test_support.h"

namespace {

// Beyond x = 256: a ceiling of 50 (under the player's 56); a step of 16
// under a ceiling of 64 (an opening of 48).
const char *kLowCeiling =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 256,128\n"
    "sector ceil=50\n"
    "  rect 256,0 512,128\n"
    "thing 1 128,64 angle=0\n";
const char *kLowStep =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 256,128\n"
    "sector floor=16 ceil=64\n"
    "  rect 256,0 512,128\n"
    "thing 1 128,64 angle=0\n";

// A room split by a line that blocks monsters.
const char *kMonsterLine =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 512,256\n"
    "line 256,0 256,256 flags=blockmonsters\n"
    "thing 1 64,128 angle=0\n";

TEST(Position, ASolidThingStopsTheRunningPlayer)
{
  SimStart(kSimRoom, best_compatibility);
  mobj_t *mo = SimBody();
  mobj_t *barrel = SimSpawn(MT_BARREL, 700, 512);
  SimTics(30, SimCmd(50));
  fixed_t reach = barrel->x - (mo->radius + barrel->radius);
  EXPECT_LE(mo->x, reach);
  EXPECT_GT(mo->x, reach - 8 * FRACUNIT);
  EXPECT_EQ(barrel->x, 700 * FRACUNIT);
}

TEST(Position, TooLowCeilingsKeepThePlayerOut)
{
  for (const char *map : {kLowCeiling, kLowStep}) {
    SimStart(map, best_compatibility);
    mobj_t *mo = SimBody();
    SimTics(40, SimCmd(50));
    EXPECT_LE(mo->x, 240 * FRACUNIT);
    EXPECT_GT(mo->x, 239 * FRACUNIT);
    EXPECT_EQ(mo->z, 0);
  }
}

TEST(Position, OnlyThePlayersOwnBodyLeavesAWallItIsStuckIn)
{
  for (int level : {(int)parnix_1_compatibility, (int)jov_compatibility}) {
    SimStart(kSimRoom, level);
    mobj_t *mo = SimBody();
    mobj_t *guy = SimSpawn(MT_POSSESSED, 300, 300);
    P_MapStart();
    // Both stand with their boxes through the west wall.
    for (mobj_t *t : {mo, guy}) {
      P_UnsetThingPosition(t);
      t->x = 8 * FRACUNIT;
      P_SetThingPosition(t);
    }
    // Away from the wall's front: only the player at level 11 gets out.
    vboolean player_out = P_TryMove(mo, 12 * FRACUNIT, mo->y, 1);
    vboolean monster_out = P_TryMove(guy, 12 * FRACUNIT, guy->y, 1);
    // Into the wall nobody goes.
    vboolean player_in = P_TryMove(mo, 4 * FRACUNIT, mo->y, 1);
    P_MapEnd();
    EXPECT_EQ(player_out, level == jov_compatibility) << level;
    EXPECT_FALSE(monster_out) << level;
    EXPECT_FALSE(player_in) << level;
  }
}

TEST(Position, FriendsAndPlayersPassLinesThatBlockMonsters)
{
  SimStart(kMonsterLine, best_compatibility);
  mobj_t *guy = SimSpawn(MT_POSSESSED, 230, 40);
  P_MapStart();
  EXPECT_FALSE(P_TryMove(guy, 250 * FRACUNIT, guy->y, 1));
  guy->flags |= MF_FRIEND;
  EXPECT_TRUE(P_TryMove(guy, 250 * FRACUNIT, guy->y, 1));
  P_MapEnd();
  mobj_t *mo = SimBody();
  SimTics(30, SimCmd(50));
  EXPECT_GT(mo->x, 300 * FRACUNIT);
}

TEST(Position, AProjectileSparesItsShooterAndItsKind)
{
  SimStart(kSimRoom, best_compatibility);
  mobj_t *imp = SimSpawn(MT_TROOP, 300, 300);
  mobj_t *other = SimSpawn(MT_TROOP, 400, 300);
  mobj_t *mo = SimBody();
  mobj_t *shot = SimSpawn(MT_TROOPSHOT, 300, 300, 8 * FRACUNIT);
  P_SetTarget(&shot->target, imp);
  int other_health = other->health;

  P_MapStart();
  // Through its shooter it flies on.
  EXPECT_TRUE(P_TryMove(shot, 310 * FRACUNIT, 300 * FRACUNIT, 1));
  // Onto another imp it explodes (blocked) but does no harm.
  EXPECT_FALSE(P_TryMove(shot, 395 * FRACUNIT, 300 * FRACUNIT, 1));
  EXPECT_EQ(other->health, other_health);
  // A player is hit for 1 to 8 times the shot's damage, by one pr_damage draw.
  rng_t saved = rng;
  int expect = ((P_Random(pr_damage) % 8) + 1) * shot->info->damage;
  rng = saved;
  int health = mo->health;
  EXPECT_FALSE(P_TryMove(shot, mo->x - 10 * FRACUNIT, mo->y, 1));
  EXPECT_EQ(health - mo->health, expect);
  P_MapEnd();
}

TEST(Position, ATeleportMoveKillsWhatItLandsOnOnlyForPlayers)
{
  SimStart(kSimRoom, best_compatibility);
  mobj_t *mo = SimBody();
  mobj_t *guy = SimSpawn(MT_POSSESSED, 200, 200);
  mobj_t *other = SimSpawn(MT_POSSESSED, 800, 800);
  P_MapStart();
  // A monster may not land on another outside the boss case.
  EXPECT_FALSE(P_TeleportMove(other, guy->x, guy->y, vfalse));
  EXPECT_EQ(other->x, 800 * FRACUNIT);
  EXPECT_TRUE(P_TeleportMove(other, guy->x, guy->y, vtrue));
  EXPECT_LE(guy->health, 0);
  // A player always telefrags, and no drawing runs between the two spots.
  EXPECT_TRUE(P_TeleportMove(mo, other->x, other->y, vfalse));
  EXPECT_LE(other->health, 0);
  EXPECT_EQ(mo->x, other->x);
  EXPECT_EQ(mo->PrevX, mo->x);
  EXPECT_EQ(mo->PrevZ, mo->floorz);
  P_MapEnd();
}

TEST(Position, LinesBetweenTwoPoints)
{
  SimStart(kMonsterLine, best_compatibility);
  mobj_t *guy = SimSpawn(MT_POSSESSED, 128, 128);
  P_MapStart();
  EXPECT_FALSE(Check_Sides(guy, 200 * FRACUNIT, 200 * FRACUNIT));  // open floor
  EXPECT_TRUE(Check_Sides(guy, 300 * FRACUNIT, 128 * FRACUNIT));   // the monster line
  EXPECT_TRUE(Check_Sides(guy, 128 * FRACUNIT, 300 * FRACUNIT));   // the outer wall
  P_MapEnd();
}

TEST(Position, ASpawnInsideACheckLeavesTheCheckOnItAtLevels7To13)
{
  for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
    SimStart(kSimRoom, level);
    mobj_t *mo = SimBody();
    P_MapStart();
    P_CheckPosition(mo, mo->x, mo->y);
    // What a contact spawns (an item a killed monster drops) is linked while
    // the check's context is live.
    mobj_t *drop = P_SpawnMobj(100 * FRACUNIT, 100 * FRACUNIT, ONFLOORZ, MT_CLIP);
    EXPECT_EQ(tmthing, level >= 7 && level <= 13 ? drop : mo) << level;
    // The first engine also put the spot and the box back.
    EXPECT_EQ(tmx == mo->x, level <= 6) << level;
    P_MapEnd();
  }
}

TEST(Position, TheBracketRefusesToOpenDuringACheck)
{
  SimStart(kSimRoom, best_compatibility);
  P_MapStart();
  P_CheckPosition(SimBody(), Units(500), Units(500));
  EXPECT_DEATH(
      {
        StdoutToStderr();
        P_MapStart();
      },
      "P_MapStart: tmthing set!");
  P_MapEnd();
}

}  // namespace
