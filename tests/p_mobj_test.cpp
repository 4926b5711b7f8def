// Map objects on a level: spawning and linking, the state machine with its
// cycle guard, removal into the item-respawn ring, item respawning and the
// nightmare respawn of dead monsters.

#include <gtest/gtest.h>

#include <string>

#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "p_blockmap.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_things.h"
#include "p_user.h"
#include "m_random.h"
#include "r_main.h"
#include "sim_support.h"

namespace {

struct MobjTest : ::testing::Test {
  void SetUp() override
  {
    ResetGameState();
    LoadBareLevel();  // one room from (0, 0) to (256, 256), floor 0, ceiling 128
    compatibility_level = best_compatibility;
    gameskill = sk_medium;
  }
  // Runs every thinker for n tics, as the tic does.
  void Tics(int n)
  {
    for (int i = 0; i < n; i++) {
      P_RunThinkers();
      P_RespawnSpecials();
      leveltime++;
    }
  }
  static int Count(mobjtype_t type)
  {
    int n = 0;
    for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
      n += th->function == P_MobjThinker && ((mobj_t *)th)->type == type;
    return n;
  }
};

TEST_F(MobjTest, SpawnEntersTheSpawnStateAndLinksIntoSectorAndBlock)
{
  mobj_t *mo = P_SpawnMobj(64 << 16, 96 << 16, ONFLOORZ, MT_POSSESSED);
  EXPECT_EQ(mo->state, &states[S_POSS_STND]);
  EXPECT_EQ(mo->tics, states[S_POSS_STND].tics);
  EXPECT_EQ(mo->z, 0);
  EXPECT_EQ(mo->floorz, 0);
  EXPECT_EQ(mo->ceilingz, 128 << 16);
  EXPECT_EQ(mo->health, mobjinfo[MT_POSSESSED].spawnhealth);
  EXPECT_EQ(mo->reactiontime, mobjinfo[MT_POSSESSED].reactiontime);
  EXPECT_EQ(mo->friction, ORIG_FRICTION);
  EXPECT_EQ(mo->index, -1);
  EXPECT_EQ(mo->subsector->sector->thinglist, mo);
  EXPECT_EQ(totallive, 1);
  int cell = P_BlockIndex((mo->x - bmaporgx) >> MAPBLOCKSHIFT, (mo->y - bmaporgy) >> MAPBLOCKSHIFT);
  ASSERT_GE(cell, 0);
  EXPECT_EQ(blocklinks[cell], mo);

  // The ceiling marker hangs the object from the ceiling.
  mobj_t *hanging = P_SpawnMobj(64 << 16, 96 << 16, ONCEILINGZ, MT_MISC22);
  EXPECT_EQ(hanging->z, (128 << 16) - hanging->height);
  EXPECT_EQ(hanging->subsector->sector->thinglist, hanging);  // linked at the head
  EXPECT_EQ(hanging->snext, mo);
  EXPECT_EQ(mo->sprev, &hanging->snext);

  // Removal unlinks both lists.
  P_RemoveMobj(hanging);
  EXPECT_EQ(mo->subsector->sector->thinglist, mo);
  EXPECT_EQ(blocklinks[cell], mo);
}

TEST_F(MobjTest, NightmareAndFriendBitsByLevel)
{
  gameskill = sk_nightmare;
  EXPECT_EQ(P_SpawnMobj(0, 0, ONFLOORZ, MT_POSSESSED)->reactiontime, 0);
  gameskill = sk_medium;

  uint64_t saved = mobjinfo[MT_POSSESSED].flags;
  mobjinfo[MT_POSSESSED].flags |= MF_FRIEND | MF_TOUCHY;
  compatibility_level = parnix_1_compatibility;
  EXPECT_FALSE(P_SpawnMobj(0, 0, ONFLOORZ, MT_POSSESSED)->flags & (MF_FRIEND | MF_TOUCHY));
  EXPECT_FALSE(P_SpawnMobj(0, 0, ONFLOORZ, MT_PLAYER)->flags & MF_FRIEND);
  compatibility_level = jov_compatibility;
  EXPECT_TRUE(P_SpawnMobj(0, 0, ONFLOORZ, MT_POSSESSED)->flags & MF_FRIEND);
  EXPECT_TRUE(P_SpawnMobj(0, 0, ONFLOORZ, MT_PLAYER)->flags & MF_FRIEND);
  mobjinfo[MT_POSSESSED].flags = saved;
}

TEST_F(MobjTest, ZeroTicCycleWarnsOnceAndStaysForGood)
{
  // Two states that lead into each other in no time.
  state_t saved[2] = {states[S_POSS_STND], states[S_POSS_STND2]};
  states[S_POSS_STND].tics = 0;
  states[S_POSS_STND2].tics = 0;
  mobj_t *mo = P_SpawnMobj(64 << 16, 64 << 16, ONFLOORZ, MT_POSSESSED);
  players[0].messages = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(P_SetMobjState(mo, S_POSS_STND));
  testing::internal::GetCapturedStdout();
  ASSERT_NE(players[0].messages, nullptr);
  ASSERT_EQ(players[0].messages->size(), 1u);
  EXPECT_STREQ((*players[0].messages)[0]->content, "Warning: State Cycle Detected\n");
  EXPECT_EQ(mo->state, &states[S_POSS_STND2]);
  EXPECT_EQ(mo->tics, 0);
  Tics(3);
  EXPECT_EQ(mo->tics, -1);
  EXPECT_EQ(mo->state, &states[S_POSS_STND2]);
  states[S_POSS_STND] = saved[0];
  states[S_POSS_STND2] = saved[1];

  // The shared table is clean again: an ordinary chain does not warn.
  testing::internal::CaptureStdout();
  P_SetMobjState(mo, S_POSS_RUN1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(players[0].messages->size(), 1u);
  P_ClearMessages(0);
}

TEST_F(MobjTest, EnteringTheNullStateRemovesTheObject)
{
  mobj_t *mo = P_SpawnMobj(64 << 16, 64 << 16, ONFLOORZ, MT_POSSESSED);
  EXPECT_FALSE(P_SetMobjState(mo, S_NULL));
  EXPECT_EQ(mo->state, nullptr);
  EXPECT_EQ(mo->thinker.function, (think_t)P_RemoveThinkerDelayed);
}

TEST_F(MobjTest, PickedUpItemsQueueForRespawnInDeathmatchTwo)
{
  // Only items not dropped, and not the two spheres.
  struct {
    mobjtype_t type;
    uint64_t extra;
    bool queued;
  } cases[] = {{MT_CLIP, 0, true}, {MT_CLIP, MF_DROPPED, false}, {MT_INV, 0, false},
               {MT_INS, 0, false}, {MT_POSSESSED, 0, false}};
  for (const auto &c : cases) {
    int head = iquehead;
    mobj_t *mo = P_SpawnMobj(64 << 16, 64 << 16, ONFLOORZ, c.type);
    mo->flags |= c.extra;
    mo->spawnpoint = {64, 64, 90, (int16_t)mobjinfo[c.type].vornednum, 7};
    P_RemoveMobj(mo);
    EXPECT_EQ(iquehead != head, c.queued) << c.type;
  }
  ASSERT_EQ(iquehead - iquetail, 1);

  // The queued clip, taken at level time 0, comes back in the tic of level
  // time 1050 (30 seconds), with a fog.
  deathmatch = 2;
  Tics(30 * 35);
  EXPECT_EQ(Count(MT_CLIP), 0);
  Tics(1);
  EXPECT_EQ(Count(MT_CLIP), 1);
  EXPECT_EQ(Count(MT_IFOG), 1);
  EXPECT_EQ(iquehead, iquetail);
}

TEST_F(MobjTest, TheRespawnRingDropsItsOldestEntry)
{
  for (int i = 0; i < ITEMQUESIZE; i++) {
    mobj_t *mo = P_SpawnMobj(64 << 16, 64 << 16, ONFLOORZ, MT_CLIP);
    mo->spawnpoint = {(int16_t)i, 0, 0, 2007, 7};
    P_RemoveMobj(mo);
  }
  // 127 entries at most: the first one gave way.
  EXPECT_EQ((iquehead - iquetail) & (ITEMQUESIZE - 1), ITEMQUESIZE - 1);
  EXPECT_EQ(itemrespawnque[iquetail].x, 1);
}

TEST_F(MobjTest, EditorNumbersFindTheirTypes)
{
  EXPECT_EQ(P_FindVornedNum(3004), MT_POSSESSED);
  EXPECT_EQ(P_FindVornedNum(2007), MT_CLIP);
  EXPECT_EQ(P_FindVornedNum(14164), MT_MUSICSOURCE);
  EXPECT_EQ(P_FindVornedNum(1234), NUMMOBJTYPES);
  EXPECT_EQ(P_FindVornedNum((unsigned)-1), NUMMOBJTYPES);
}

// Two bodies that have lain 0 and -1 tics when leveltime is 29: the first
// reaches 420 tics, the second 419, on a tic whose leveltime is a multiple
// of 32. Each draws its chance only from its 420th tic on, and then only on
// such tics; both come back in the end.
TEST_F(MobjTest, DeadMonstersComeBackUnderRespawnAtTheirSpot)
{
  struct Body {
    mobj_t *mo;
    int16_t lain;
    mapthing_t spot;
    bool back;
  } bodies[] = {{nullptr, 0, {64, 64, 90, 3004, 7 | MTO_AMBUSH}, false},
                {nullptr, -1, {160, 64, 0, 3004, 7}, false}};
  for (Body &b : bodies) {
    b.mo = P_SpawnMobj(200 << 16, (b.lain ? 120 : 200) << 16, ONFLOORZ, MT_POSSESSED);
    b.mo->spawnpoint = b.spot;
    b.mo->index = 5;
    b.mo->health = 0;
    P_SetMobjState(b.mo, S_POSS_DIE5);  // the body, which lasts for ever
    ASSERT_EQ(b.mo->tics, -1);
  }

  respawnmonsters = vfalse;
  Tics(2000);
  EXPECT_EQ(bodies[0].mo->movecount, 0);
  EXPECT_EQ(bodies[0].mo->thinker.function, (think_t)P_MobjThinker);

  demo_insurance = 1;  // the respawn chance draws from its own class
  respawnmonsters = vtrue;
  leveltime = 29;
  for (Body &b : bodies)
    b.mo->movecount = b.lain;
  int tics = 0;
  while ((!bodies[0].back || !bodies[1].back) && tics < 20000) {
    int chances = 0;
    for (const Body &b : bodies)
      chances += !b.back && b.mo->movecount + 1 >= 12 * 35 && leveltime % 32 == 0;
    const uint32_t seed = rng.seed[pr_respawn];
    Tics(1);
    tics++;
    ASSERT_EQ(SimDrawsSince(pr_respawn, seed), chances) << "tic " << tics;
    for (Body &b : bodies)
      b.back = b.back || b.mo->thinker.function != P_MobjThinker;
  }
  respawnmonsters = vfalse;
  demo_insurance = 0;
  ASSERT_LT(tics, 20000);
  EXPECT_EQ(Count(MT_TFOG), 4);
  mobj_t *back = nullptr;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (th->function == P_MobjThinker && ((mobj_t *)th)->type == MT_POSSESSED &&
        ((mobj_t *)th)->x == 64 << 16)
      back = (mobj_t *)th;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->y, 64 << 16);
  EXPECT_EQ(back->angle, ANG90);
  EXPECT_EQ(back->index, 5);
  EXPECT_EQ(back->reactiontime, 18);
  EXPECT_TRUE(back->flags & MF_AMBUSH);
  EXPECT_TRUE(back->flags & MF_RESURRECTED);
}

TEST_F(MobjTest, AMonsterSpawnedInPlayRespawnsWhereItDied)
{
  // With comp_respawn it would come back at the map origin, which here is a
  // corner of the room where it does not fit: then it stays dead.
  for (int comp_respawn_on : {0, 1}) {
    comp[comp_respawn] = comp_respawn_on;
    mobj_t *mo = P_SpawnMobj(200 << 16, 160 << 16, ONFLOORZ, MT_POSSESSED);
    P_NightmareRespawn(mo);
    mobj_t *back = (mobj_t *)P_NextThinker(NULL, th_all);
    while (back && (back->thinker.function != P_MobjThinker || back->type != MT_POSSESSED ||
                    back == mo))
      back = (mobj_t *)P_NextThinker(&back->thinker, th_all);
    if (comp_respawn_on) {
      EXPECT_EQ(back, nullptr);
      EXPECT_EQ(mo->thinker.function, P_MobjThinker);
      P_RemoveMobj(mo);
      continue;
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 200 << 16);
    EXPECT_EQ(back->y, 160 << 16);
    P_RemoveMobj(back);
  }
  comp[comp_respawn] = 0;
}

}  // namespace
