// The level life cycle on the sample data: a game runs tics, its exit leads
// through the intermission to the next map, "-levelstat" writes its file;
// the next-map rules, the clamps of a new game, fast monsters, and the
// spawning, rebirth and corpses of players.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "am_map.h"
#include "d_player.h"
#include "d_ticcmd.h"
#include "g_demo.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_k7n.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "m_argv.h"
#include "p_blockmap.h"
#include "p_heights.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_things.h"
#include "r_main.h"
#include "run_until.h"
#include "tables.h"
#include "test_support.h"
#include "v_palette.h"
#include "wad_fixtures.h"

namespace {

struct LevelTest : ::testing::Test {
  void SetUp() override { LoadLevelWads(); }
  void Tic()
  {
    G_Ticker();
    gametic++;
  }
  // Presses use, tic by tic, until the intermission gives way to a level:
  // once to finish its counters, once more to go on.
  void LeaveIntermission()
  {
    for (int i = 0; i < 200 && gamestate == GS_INTERMISSION; i++) {
      players[0].cmd.buttons = i % 2 ? 0 : BT_USE;
      Tic();
    }
    players[0].cmd.buttons = 0;
    ASSERT_EQ(gamestate, GS_LEVEL);
  }
};

TEST_F(LevelTest, ExitLeadsThroughTheIntermissionToTheNextMap)
{
  StartLevel(1);
  EXPECT_EQ(gamestate, GS_LEVEL);
  EXPECT_EQ(gamemap, 1);
  ASSERT_NE(players[0].mo, nullptr);
  for (int i = 0; i < 35; i++)
    Tic();
  EXPECT_EQ(leveltime, 35);

  G_ExitLevel();
  Tic();  // the level ends and the intermission starts
  EXPECT_EQ(gamestate, GS_INTERMISSION);
  EXPECT_EQ(wminfo.last, 0);
  EXPECT_EQ(wminfo.next, 1);
  EXPECT_EQ(wminfo.plyr[0].stime, 35);
  EXPECT_EQ(totalleveltimes, 35);
  // It waits for nobody's key but the players'.
  for (int i = 0; i < 300; i++)
    Tic();
  EXPECT_EQ(gamestate, GS_INTERMISSION);
  LeaveIntermission();
  EXPECT_EQ(gamemap, 2);
  EXPECT_EQ(leveltime, 1);
  ASSERT_NE(players[0].mo, nullptr);
  EXPECT_EQ(players[0].mo->subsector->sector, R_PointInSubsector(players[0].mo->x, players[0].mo->y)->sector);
}

TEST_F(LevelTest, LevelStatisticsFileHoldsEveryFinishedLevel)
{
  std::string dir = MakeTempDir();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  SetCommandLine({"ostrel", "-levelstat"});
  k7n_InitCommandLine();
  SetCommandLine({"ostrel"});

  StartLevel(1);
  int kills1 = totalkills, items1 = totalitems, secrets1 = totalsecret;
  leveltime = 2170;  // 1:02.00
  G_ExitLevel();
  Tic();
  std::string first = ReadFileText(dir + "/levelstat.txt");
  LeaveIntermission();  // MAP02
  int kills2 = totalkills, items2 = totalitems, secrets2 = totalsecret;
  leveltime = 71;  // 0:02.03; the total adds whole seconds only
  G_ExitLevel();
  Tic();
  std::string both = ReadFileText(dir + "/levelstat.txt");
  stats_level = 0;
  ASSERT_EQ(chdir(cwd), 0);

  auto digits = [](int v) { return (int)std::to_string(v).size(); };
  int kw = std::max(digits(kills1), digits(kills2)), iw = std::max(digits(items1), digits(items2));
  int sw = std::max(digits(secrets1), digits(secrets2));
  char line1[128], line2[128];
  snprintf(line1, sizeof(line1), "MAP01 - 1:02.00 (1:02)  K: 0/%-*d  I: 0/%-*d  S: 0/%-*d \r\n", kw,
           kills1, iw, items1, sw, secrets1);
  snprintf(line2, sizeof(line2), "MAP02 - 0:02.03 (1:04)  K: 0/%-*d  I: 0/%-*d  S: 0/%-*d \r\n", kw,
           kills2, iw, items2, sw, secrets2);
  EXPECT_EQ(both, std::string(line1) + line2);
  EXPECT_EQ(first.substr(0, 22), std::string(line1).substr(0, 22));
}

TEST_F(LevelTest, NextMapRules)
{
  struct Case {
    GameMode_t mode;
    GameMission_t mission;
    int episode, map;
    vboolean secret;
    int next_before, next;
  } cases[] = {
    {commercial, vorn2, 1, 15, vtrue, 0, 30},
    {commercial, vorn2, 1, 31, vtrue, 0, 31},
    {commercial, vorn2, 1, 7, vtrue, 6, 6},  // no secret level here: next stays
    {commercial, vorn2, 1, 31, vfalse, 0, 15},
    {commercial, vorn2, 1, 32, vfalse, 0, 15},
    {commercial, vorn2, 1, 5, vfalse, 0, 5},
    {registered, vorn, 1, 3, vtrue, 0, 8},
    {registered, vorn, 2, 9, vfalse, 0, 5},
    {registered, vorn, 3, 9, vfalse, 0, 6},
    {retail, vorn, 4, 9, vfalse, 0, 2},
    {registered, vorn, 1, 4, vfalse, 0, 4},
  };
  // The episode kind's intermission pictures.
  LoadLevelWads({std::string(OSTREL_BUILD_DIR) + "/ostrel-sample-ep.wad"});
  for (const Case &c : cases) {
    PrepareGame();
    gamemode = c.mode;
    gamemission = c.mission;
    gameepisode = c.episode;
    gamemap = c.map;
    secretexit = c.secret;
    wminfo.next = c.next_before;
    G_DoCompleted();
    EXPECT_EQ(wminfo.next, c.next) << c.mode << " E" << c.episode << "M" << c.map << " " << c.secret;
    EXPECT_EQ(gamestate, GS_INTERMISSION);
    if (c.mode != commercial && c.map == 9) {
      EXPECT_TRUE(players[0].didsecret);
    }
  }
  // The Quop edition ends after its fifth map, without an intermission.
  PrepareGame();
  gamemode = retail;
  gamemission = quop;
  gamemap = 5;
  gamestate = GS_LEVEL;
  G_DoCompleted();
  EXPECT_EQ(gameaction, ga_victory);
  EXPECT_EQ(gamestate, GS_LEVEL);
  gamemission = vorn2;
}

TEST_F(LevelTest, ANewGameClampsItsChoices)
{
  std::string dir = MakeTempDir();
  const char *room = "sector wall=STONE1 floorflat=FLOOR1 ceilflat=F_SKY1\n  rect 0,0 256,256\nthing 1 64,64\n";
  LoadLevelWads({WriteMapWad(dir + "/episodes.wad",
                             {{"E1M1", room}, {"E1M3", room}, {"E3M1", room}, {"E3M9", room}})});
  struct Case {
    GameMode_t mode;
    int level, skill, episode, map;
    int want_skill, want_episode, want_map;
  } cases[] = {
    {shareware, 17, 2, 2, 3, 2, 1, 3},      {registered, 17, 2, 5, 12, 2, 3, 9},
    {registered, 2, 2, 4, 1, 2, 3, 1},      {retail, 2, 9, 4, 1, 4, 3, 1},
    {registered, 17, 2, 0, 0, 2, 1, 1},
  };
  for (const Case &c : cases) {
    PrepareGame(c.level);
    gamemode = c.mode;
    G_InitNew((skill_t)c.skill, c.episode, c.map);
    EXPECT_EQ(gameskill, c.want_skill) << c.mode << " " << c.episode;
    EXPECT_EQ(gameepisode, c.want_episode) << c.mode << " " << c.episode;
    EXPECT_EQ(gamemap, c.want_map) << c.mode << " " << c.episode;
    EXPECT_EQ(respawnmonsters, c.want_skill == sk_nightmare);
  }
  G_SetFastParms(0);
}

TEST_F(LevelTest, FastMonstersHalveAndRestoreTheirStates)
{
  G_SetFastParms(0);
  int run = states[S_SARG_RUN1].tics;
  int saved_pain2 = states[S_SARG_PAIN2].tics;
  compatibility_level = best_compatibility;
  G_SetFastParms(1);
  EXPECT_EQ(states[S_SARG_RUN1].tics, run >> 1);
  EXPECT_EQ(mobjinfo[MT_TROOPSHOT].speed, 20 << 16);
  G_SetFastParms(1);  // no change
  EXPECT_EQ(states[S_SARG_RUN1].tics, run >> 1);
  G_SetFastParms(0);
  EXPECT_EQ(states[S_SARG_RUN1].tics, run);
  EXPECT_EQ(mobjinfo[MT_TROOPSHOT].speed, 10 << 16);
  EXPECT_EQ(mobjinfo[MT_BRUISERSHOT].speed, 15 << 16);

  // A duration of 1 stays 1 above level 6 and comes back as 2; at 6 it is lost.
  states[S_SARG_PAIN2].tics = 1;
  G_SetFastParms(1);
  G_SetFastParms(0);
  EXPECT_EQ(states[S_SARG_PAIN2].tics, 2);
  states[S_SARG_PAIN2].tics = 1;
  compatibility_level = wirplan_compatibility;
  G_SetFastParms(1);
  G_SetFastParms(0);
  EXPECT_EQ(states[S_SARG_PAIN2].tics, 0);
  states[S_SARG_PAIN2].tics = saved_pain2;
}

// ---------------------------------------------------------------------------
// Players

struct RebornTest : ::testing::Test {
  void SetUp() override
  {
    ResetGameState();
    LoadBareLevel();
    playeringame[0] = vtrue;
    players[0].playerstate = PST_REBORN;
    P_SpawnPlayer(0, &playerstarts[0]);
    ASSERT_NE(players[0].mo, nullptr);
  }
  static int Count(mobjtype_t type)
  {
    int n = 0;
    for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
      n += th->function == P_MobjThinker && ((mobj_t *)th)->type == type;
    return n;
  }
};

TEST_F(RebornTest, ASinglePlayersDeathRestartsTheLevel)
{
  G_DoReborn(0);
  EXPECT_EQ(gameaction, ga_loadlevel);
}

TEST_F(RebornTest, CorpsesStayUpToTheLimit)
{
  netgame = vtrue;
  corpse_queue_size = 2;
  G_ClearCorpses();
  for (int i = 0; i < 3; i++) {
    players[0].playerstate = PST_REBORN;
    G_DoReborn(0);
    P_RunThinkers();  // frees what was removed
  }
  // Four bodies made, one corpse removed: two corpses and the living body.
  EXPECT_EQ(Count(MT_PLAYER), 3);
  EXPECT_EQ(corpse_queue->size(), 2u);
  EXPECT_EQ(Count(MT_TFOG), 3);

  corpse_queue_size = 0;
  G_ClearCorpses();
  EXPECT_EQ(corpse_queue, nullptr);
  players[0].playerstate = PST_REBORN;
  G_DoReborn(0);
  P_RunThinkers();
  EXPECT_EQ(Count(MT_PLAYER), 3);  // the old body went at once

  // -1, which the table accepts, keeps every corpse (it was fatal at the
  // level's start and at every respawn).
  corpse_queue_size = -1;
  G_ClearCorpses();
  EXPECT_EQ(corpse_queue, nullptr);
  for (int i = 0; i < 3; i++) {
    players[0].playerstate = PST_REBORN;
    G_DoReborn(0);
    P_RunThinkers();
  }
  EXPECT_EQ(Count(MT_PLAYER), 6);
  corpse_queue_size = 32;
}

// In a network game slot 0's body is in no sector and no block. It was
// linked as an ordinary body first and only then flagged, so its removal
// left it in both lists, freed, for the next position check to read.
TEST_F(RebornTest, TheServerSlotsBodyIsInNoList)
{
  netgame = vtrue;
  players[0].playerstate = PST_REBORN;
  G_DoReborn(0);
  mobj_t *body = players[0].mo;
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->flags & MF_NOBLOCKMAP);
  for (int i = 0; i < bmapwidth * bmapheight; i++)
    for (mobj_t *m = blocklinks[i]; m; m = m->bnext)
      EXPECT_NE(m, body);
  for (mobj_t *m = body->subsector->sector->thinglist; m; m = m->snext)
    EXPECT_NE(m, body);
  EXPECT_EQ(body->touching_sectorlist, nullptr);
  EXPECT_EQ(sector_list, nullptr);
  netgame = vfalse;
}

TEST_F(RebornTest, FogStandsAheadOfTheStartByTheTables)
{
  struct {
    int angle;
    fixed_t xa, ya;
  } cases[] = {
    {0, finecosine[0], finesine[0]},
    {90, finecosine[2048], finesine[2048]},
    {180, finetangent[2048], finetangent[0]},
    {225, finetangent[3072], finetangent[1024]},
    {270, finesine[0], finetangent[2048]},
    {315, finesine[1024], finetangent[3072]},
  };
  for (const auto &c : cases) {
    mapthing_t spot = {100, 100, (int16_t)c.angle, 1, 7};
    ASSERT_TRUE(G_CheckSpot(0, &spot));
    mobj_t *fog = nullptr;
    for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
      if (th->function == P_MobjThinker && ((mobj_t *)th)->type == MT_TFOG)
        fog = (mobj_t *)th;
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->x, (100 << 16) + 20 * c.xa) << c.angle;
    EXPECT_EQ(fog->y, (100 << 16) + 20 * c.ya) << c.angle;
    P_RemoveMobj(fog);
    // The old body went into the corpse queue: give the player a new one.
    players[0].playerstate = PST_REBORN;
    P_SpawnPlayer(0, &playerstarts[0]);
  }
}

TEST_F(RebornTest, TooFewDeathmatchStartsIsFatal)
{
  EXPECT_DEATH(
      {
        StdoutToStderr();
        G_DeathMatchSpawnPlayer(0);
      },
      "G_DeathMatchSpawnPlayer: Only 0 deathmatch spots, 4 required");
}

TEST_F(RebornTest, ColourChangesOnlyInNetworkGames)
{
  uint64_t before = players[0].mo->flags;
  G_ChangedPlayerColour(0, 200);
  EXPECT_EQ(players[0].mo->flags, before);
  netgame = vtrue;
  gamestate = GS_LEVEL;
  players[0].mo->flags |= MF_TRANSLATION;
  G_ChangedPlayerColour(0, 200);
  EXPECT_EQ(mapcolor_plyr[0], 200);
  EXPECT_EQ((players[0].mo->flags & MF_TRANSLATION) >> MF_TRANSSHIFT, playernumtotrans[0]);
}

// ---------------------------------------------------------------------------
// The engine itself

TEST(LevelBinary, WarpLoadsTheLevelAndRunsItsTics)
{
  // The checksum lines on standard output count the tics of the level.
  std::string dir = MakeTempDir();
  RunResult r = RunProgramUntil({OSTREL_BINARY, "-iwad", SampleWadPath(), "-warp", "1", "-nodraw",
                                 "-nosound", "-config", dir + "/x.cfg", "-checksum", "-"},
                                "   150, ", {}, "", 30);
  size_t loaded = r.out.find("P_GetNodesVersion: using normal BSP nodes");
  EXPECT_NE(loaded, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   150, ", loaded), std::string::npos) << r.out;
}

}  // namespace
