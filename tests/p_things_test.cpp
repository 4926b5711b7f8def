// Map things: what each record becomes by skill, game kind, options and
// compatibility level; starts, helpers, music changers; player spawning.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_things.h"
#include "test_support.h"

namespace {

// A hall with one record of each kind of filter.
const char *const kHall = R"(
sector wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1 ceil=256
  rect 0,0 1024,1024
thing 1 100,100 angle=90
thing 2 200,100
thing 3 300,100
thing 4 400,100
thing 3004 100,300 options=1
thing 3001 200,300 options=2
thing 3002 300,300 options=4
thing 2011 100,500 options=23
thing 2012 200,500 options=39
thing 2007 300,500 options=71
thing 2014 400,500 options=263
thing 5 500,500 options=7
thing 3004 600,300 options=135
thing 14105 700,700 options=7
thing 1234 800,800 options=7
thing 2001 900,900 options=7
thing 11 64,960
thing 11 128,960
thing 11 192,960
thing 11 256,960
thing 11 320,960
thing 11 384,960
thing 11 448,960
thing 11 512,960
thing 11 576,960
thing 11 640,960
thing 11 704,960
)";

// Counts bodies by type over the whole thinker ring. Other kinds of thinker can stand in that ring
// too, and the cast is valid only where the function is P_MobjThinker, so that check comes first.
// A type that never spawned reads as 0 through operator[], which lets callers expect absence.
std::map<int, int> Spawned(void)
{
  std::map<int, int> n;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (th->function == P_MobjThinker)
      n[((mobj_t *)th)->type]++;
  return n;
}

// Takes the earliest body of the type in th_all order, with the same function check before the
// cast as in Spawned. Null if there is none.
mobj_t *First(mobjtype_t type)
{
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (th->function == P_MobjThinker && ((mobj_t *)th)->type == type)
      return (mobj_t *)th;
  return nullptr;
}

struct ThingsTest : ::testing::Test {
  static std::string wad;
  void SetUp() override
  {
    // The static path is filled by whichever test runs first in the process; later tests reuse the
    // file but load it again.
    if (wad.empty())
      wad = WriteMapWad(MakeTempDir() + "/hall.wad", {{"MAP01", kHall}});
    LoadLevelWads({wad});
  }
  // Starts the hall with the game state set by `setup` after the reset.
  std::string Start(int skill, std::function<void()> setup, int level = best_compatibility)
  {
    // The reset must come before setup, or it could undo what setup chose. The skill is assigned
    // after both, so the argument wins over either.
    PrepareGame(level);
    setup();
    for (int i = 0; i < MAXPLAYERS; i++)
      players[i].playerstate = PST_REBORN;  // as a new game has them
    // Capturing starts just before the load, so the returned text holds what loading the level
    // printed and nothing from the setup.
    testing::internal::CaptureStdout();
    gameskill = skill;
    G_DoLoadLevel();
    return testing::internal::GetCapturedStdout();
  }
};
std::string ThingsTest::wad;

// The low three option bits name skills; 16, 32 and 64 each shut out one game kind. So the
// stimpack (23 = 16 + 7) is missing in single player, the medikit (39 = 32 + 7) in deathmatch and
// the clip (71 = 64 + 7) in cooperative. Easy has two possessed, from options 1 and 135, while
// medium and nightmare keep only the second.
TEST_F(ThingsTest, SkillAndGameKindChooseTheThings)
{
  struct Case {
    const char *name;
    int skill;
    vboolean net;
    int dm;
    // possessed, imp, demon, stimpack, medikit, clip, bonus, blue card
    int counts[8];
  } cases[] = {
    {"single easy", sk_easy, vfalse, 0, {2, 0, 0, 0, 1, 1, 1, 1}},
    {"single medium", sk_medium, vfalse, 0, {1, 1, 0, 0, 1, 1, 1, 1}},
    {"single nightmare", sk_nightmare, vfalse, 0, {1, 0, 1, 0, 1, 1, 1, 1}},
    {"cooperative", sk_medium, vtrue, 0, {1, 1, 0, 1, 1, 0, 1, 1}},
    {"deathmatch", sk_medium, vtrue, 1, {1, 1, 0, 1, 0, 1, 1, 0}},
  };
  // Matched by index with Case::counts, so both must keep the same order.
  const mobjtype_t types[8] = {MT_POSSESSED, MT_TROOP, MT_SERGEANT, MT_MISC10,
                               MT_MISC11,    MT_CLIP,  MT_MISC2,    MT_MISC4};
  for (const Case &c : cases) {
    Start(c.skill, [&] {
      netgame = c.net;
      deathmatch = c.dm;
      for (int i = 0; i < (c.net ? 4 : 1); i++)
        playeringame[i] = vtrue;
    });
    std::map<int, int> n = Spawned();
    for (int i = 0; i < 8; i++)
      EXPECT_EQ(n[types[i]], c.counts[i]) << c.name << " type " << types[i];
    EXPECT_EQ(n[MT_PLAYER], c.net ? 4 : 1) << c.name;
    if (c.dm) {
      EXPECT_EQ(deathmatch_p - deathmatchstarts, 11);
      // The blue card's options are 7, so the game kind and not its flags keeps it off the map;
      // the players hold all the keys instead.
      for (int i = 0; i < 6; i++)
        EXPECT_TRUE(players[1].cards[i]) << "keys in deathmatch";
    }
  }
}

TEST_F(ThingsTest, NoMonstersAndUnknownTypes)
{
  std::string out = Start(sk_medium, [] { nomonsters = vtrue; });
  std::map<int, int> n = Spawned();
  // Medium would otherwise give one imp and one possessed. The possessed is the record with the
  // friend bit, so friendly monsters are held back as well.
  EXPECT_EQ(n[MT_POSSESSED] + n[MT_TROOP], 0);
  EXPECT_EQ(n[MT_CLIP], 1);
  EXPECT_NE(out.find("P_SpawnMapThing: Unknown Thing type 1234 at (800, 800)\n"), std::string::npos);
}

TEST_F(ThingsTest, BadFlagsByLevel)
{
  // Options 0x107 name every skill and bit 256.
  std::string out = Start(sk_medium, [] {});
  EXPECT_NE(out.find("P_SpawnMapThing: correcting bad flags (263) (thing type 2014)\n"), std::string::npos);
  EXPECT_EQ(Spawned()[MT_MISC2], 1);
  // This level spawns the same record without a message. The spawn point check below looks at this
  // second run.
  out = Start(sk_medium, [] {}, zell_201_compatibility);
  EXPECT_EQ(out.find("correcting bad flags"), std::string::npos);
  EXPECT_EQ(Spawned()[MT_MISC2], 1);
  // Kept as read in the spawn point.
  EXPECT_EQ(First(MT_MISC2)->spawnpoint.options, 263);
}

TEST_F(ThingsTest, FriendsFromLevelElevenAndTheTotals)
{
  Start(sk_medium, [] {}, jov_compatibility);
  int friends = 0;
  // Counts by type, so that any other friendly body in the ring does not disturb the result.
  for (thinker_t *th = P_NextThinker(NULL, th_friends); th; th = P_NextThinker(th, th_friends))
    friends += ((mobj_t *)th)->type == MT_POSSESSED;
  EXPECT_EQ(friends, 1);
  EXPECT_EQ(totalkills, 1);  // the imp; the friend does not count
  EXPECT_EQ(totalitems, 1);  // the health bonus
  // Below the level that knows friends, the bit 128 in options 135 has no effect: the possessed is
  // an ordinary monster and counts as a kill beside the imp.
  Start(sk_medium, [] {}, parnix_1_compatibility);
  EXPECT_EQ(P_NextThinker(NULL, th_friends), nullptr);
  EXPECT_EQ(totalkills, 2);
}

// The hall has eleven deathmatch starts. Level seven drops the last one, the later level keeps
// them all, and each recorded start has its options set to 1.
TEST_F(ThingsTest, DeathmatchStartsAtLevelSevenStopAtTen)
{
  Start(sk_medium, [] {}, zell_compatibility_compatibility);
  EXPECT_EQ(deathmatch_p - deathmatchstarts, 10);
  Start(sk_medium, [] {}, zell_201_compatibility);
  EXPECT_EQ(deathmatch_p - deathmatchstarts, 11);
  for (mapthing_t *m = deathmatchstarts; m < deathmatch_p; m++)
    EXPECT_EQ(m->options, 1);
}

TEST_F(ThingsTest, HelperDogsTakeTheStartsOfMissingPlayers)
{
  Start(sk_medium, [] { dogs = 2; });
  std::map<int, int> n = Spawned();
  EXPECT_EQ(n[MT_DOGS], 2);
  mobj_t *dog = First(MT_DOGS);
  EXPECT_TRUE(dog->flags & MF_FRIEND);
  EXPECT_EQ(playerstarts[1].options, 0);  // not recorded as starts
  EXPECT_EQ(playerstarts[2].options, 0);
  // Two dogs use up starts 2 and 3, so start 4 is recorded as usual, with options 1.
  EXPECT_EQ(playerstarts[3].options, 1);

  // A helper type outside the table falls back to the dogs.
  std::string out = Start(sk_medium, [] {
    dogs = 1;
    HelperThing = 999;
  });
  // Put back before the first ASSERT, which could leave the test early with 999 still in the
  // global.
  HelperThing = -1;
  EXPECT_EQ(Spawned()[MT_DOGS], 1);
  ASSERT_NE(players[0].messages, nullptr);
  // The warning goes to the player's message list, not to stdout. The entries are joined so that
  // the search need not know which one holds it.
  std::string told;
  for (const player_message_t *m : *players[0].messages)
    told += m->content;
  EXPECT_NE(told.find("Invalid value 999 for helper, ignored."), std::string::npos);
}

TEST_F(ThingsTest, MusicChangersAndAnimationPhases)
{
  Start(sk_medium, [] {});
  mobj_t *music = First(MT_MUSICSOURCE);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->iden_nums, 5);
  EXPECT_EQ(music->spawnpoint.type, 14105);
  // Things with timed states start somewhere in their first state.
  mobj_t *imp = First(MT_TROOP);
  // The first tic count is varied between things, so only its range can be checked: from 1 to the
  // full length of the spawn state.
  EXPECT_GE(imp->tics, 1);
  EXPECT_LE(imp->tics, states[mobjinfo[MT_TROOP].spawnstate].tics);
}

TEST_F(ThingsTest, PlayerSpawnsAtItsStart)
{
  Start(sk_medium, [] {});
  player_t *p = &players[0];
  ASSERT_NE(p->mo, nullptr);
  // Map units become fixed point by a shift of 16 bits, so the start at 100,100 is 100 << 16 on
  // both axes.
  EXPECT_EQ(p->mo->x, 100 << 16);
  EXPECT_EQ(p->mo->y, 100 << 16);
  EXPECT_EQ(p->mo->angle, ANG90);
  EXPECT_EQ(p->mo->player, p);
  EXPECT_EQ(p->playerstate, PST_LIVE);
  EXPECT_EQ(p->health, 100);
  EXPECT_EQ(p->mo->health, 100);
  EXPECT_EQ(p->viewheight, 41 << 16);
  EXPECT_TRUE(p->weaponowned[wp_pistol]);
  EXPECT_EQ(p->ammo[am_clip], 50);
}

TEST_F(ThingsTest, SpawningAtAStartThatDoesNotExistIsFatal)
{
  Start(sk_medium, [] {});
  // Zeroed but for the type, so options is 0, the value a start has in playerstarts when it was
  // not recorded.
  mapthing_t none = {};
  none.type = 1;
  // The statement runs in a child process and gtest matches the pattern against its stderr, hence
  // the redirection before the call.
  EXPECT_DEATH(
      {
        StdoutToStderr();
        P_SpawnPlayer(0, &none);
      },
      "P_SpawnPlayer: attempt to spawn player at unavailable start point");
}

}  // namespace
