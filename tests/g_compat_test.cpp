// Compatibility levels: the switches each level derives, the forced monster
// options, the sight variant and the optional emulations of "-emulate".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_deh.h"
#include "g_compat.h"
#include "g_game.h"
#include "m_argv.h"
#include "p_mobj.h"
#include "p_sight.h"

static std::vector<std::string> argstore;
static std::vector<char *> argptrs;

static void SetArgs(std::vector<std::string> args)
{
  argstore = std::move(args);
  argstore.insert(argstore.begin(), "ostrel");
  argptrs.clear();
  for (std::string &a : argstore)
    argptrs.push_back(a.data());
  myargc = (int)argptrs.size();
  myargv = argptrs.data();
}

static void ResetEmulations(void)
{
  for (turvel_comp_t &zc : turvel_comp)
    zc.state = vfalse;
}

// Per switch, one character per level 0 to 17: 1 on, 0 off, - the configured
// value stands.
static const char *const expected[COMP_NUM] = {
  "11111111111-------",  // comp_telefrag
  "11111111111-------",  // comp_dropoff
  "11111111000-------",  // comp_vile
  "11111111000-------",  // comp_pain
  "11111111000-------",  // comp_skull
  "11111111000-------",  // comp_blazing
  "11111111000-------",  // comp_doorlight
  "11111111000-------",  // comp_model
  "11111111000-------",  // comp_god
  "11111111111-------",  // comp_falloff
  "11111110000-------",  // comp_floors
  "11111111111-------",  // comp_skymap
  "11111111111-------",  // comp_pursuit
  "11111111100-------",  // comp_doorstuck
  "11111111111-------",  // comp_staylift
  "11111111110-------",  // comp_zombie
  "11111111100-------",  // comp_stairs
  "11111111111-------",  // comp_infcheat
  "11111111000-------",  // comp_zerotags
  "1111111111000-----",  // comp_moveblock
  "1111111111111-----",  // comp_respawn
  "11111110000000----",  // comp_sound
  "111000000000000---",  // comp_666
  "111111111111111---",  // comp_soul
  "100000000000000---",  // comp_maskedanim
  "11111111111100000-",  // comp_ouchface
  "11111110000000000-",  // comp_maxhealth
  "11111110000000000-",  // comp_translucency
};

TEST(Compat, SwitchesOfEveryLevel)
{
  SetArgs({});
  for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
    for (int configured : {0, 1}) {
      for (int &c : comp)
        c = configured ? 7 : -7;
      compatibility_level = level;
      G_Compatibility();
      for (int i = 0; i < COMP_NUM; i++) {
        char want = expected[i][level];
        int value = want == '-' ? (configured ? 7 : -7) : want - '0';
        EXPECT_EQ(comp[i], value) << "switch " << i << " at level " << level;
      }
      for (int i = COMP_NUM; i < COMP_TOTAL; i++)
        EXPECT_EQ(comp[i], configured ? 7 : -7) << i;
    }
  }
}

TEST(Compat, MonsterOptionsForcedUpToLevel10)
{
  SetArgs({});
  for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
    monster_infighting = 0;
    monster_backing = monster_avoid_hazards = monster_friction = help_friends = 1;
    dogs = 3;
    dog_jumping = monkeys = 1;
    compatibility_level = level;
    G_Compatibility();
    bool forced = level <= 10;
    EXPECT_EQ(monster_infighting, forced ? 1 : 0) << level;
    for (int v : {monster_backing, monster_avoid_hazards, monster_friction, help_friends,
                  dog_jumping, monkeys})
      EXPECT_EQ(v, forced ? 0 : 1) << level;
    EXPECT_EQ(dogs, forced ? 0 : 3) << level;
  }
}

TEST(Compat, SightVariantByLevel)
{
  SetArgs({});
  ResetEmulations();
  for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
    compatibility_level = level;
    G_Compatibility();
    vboolean (*want)(int) = P_CrossSubsector_Turvel;
    if (level <= 6)
      want = P_CrossSubsector_Vorn;
    else if (level <= 9 || level == 11)
      want = P_CrossSubsector_Zell;
    EXPECT_EQ(P_CrossSubsector, want) << level;
  }
  // The forced emulation keeps the current engine's variant at every level.
  turvel_comp[ZC_FORCE_PARNIX_DEMO_COMPATIBILITY].state = vtrue;
  compatibility_level = vorn2_19_compatibility;
  G_Compatibility();
  EXPECT_EQ(P_CrossSubsector, P_CrossSubsector_Turvel);
  ResetEmulations();
}

TEST(Compat, EmulateVersionDuringPlayback)
{
  compatibility_level = best_compatibility;
  ResetEmulations();
  SetArgs({"-playdemo", "x.lmp", "-emulate", "2.4.8.2"});
  G_Compatibility();
  std::vector<int> on;
  for (int i = 0; i < ZC_MAX; i++)
    if (turvel_comp[i].state)
      on.push_back(i);
  std::vector<int> want = {ZC_FORCE_INCORRECT_PROCESSING_OF_RESPAWN_FRAME_ENTRY,
                           ZC_APPLY_GREEN_ARMOR_CLASS_TO_ARMOR_BONUSES,
                           ZC_APPLY_BLUE_ARMOR_CLASS_TO_MEGASPHERE,
                           ZC_FORCE_INCORRECT_BOBBING_IN_ZELL, 19, 20, 21, 22, 23};
  EXPECT_EQ(on, want);

  // Missing parts are 0: 2.2 lies in the ranges that start at 0.0.0.0 and
  // end after it, but not in those that start at 2.2.2.0.
  ResetEmulations();
  SetArgs({"-timedemo", "x", "-emulate", "2.2"});
  G_Compatibility();
  EXPECT_TRUE(turvel_comp[ZC_REMOVE_SLIME_TRAILS].state);
  EXPECT_TRUE(turvel_comp[ZC_ALLOW_SSG_DIRECT].state);
  EXPECT_FALSE(turvel_comp[ZC_NO_DROPOFF].state);
  EXPECT_FALSE(turvel_comp[ZC_FORCE_INCORRECT_BOBBING_IN_ZELL].state);
  EXPECT_FALSE(turvel_comp[ZC_MONSTER_AVOID_HAZARDS].state);

  // A part above 255 stays in its own byte: 2.4.300 is read as 2.4.255,
  // which is past every range that ends at 2.4.8.x.
  ResetEmulations();
  SetArgs({"-playdemo", "x", "-emulate", "2.4.300"});
  G_Compatibility();
  EXPECT_FALSE(turvel_comp[ZC_ZELL_BRAINAWAKE].state);
  EXPECT_TRUE(turvel_comp[ZC_FORCE_INCORRECT_BOBBING_IN_ZELL].state);

  // A row's own switch turns it on, with or without a version.
  ResetEmulations();
  SetArgs({"-fastdemo", "x", "-force_no_dropoff", "-zell_deh_parser"});
  G_Compatibility();
  EXPECT_TRUE(turvel_comp[ZC_NO_DROPOFF].state);
  EXPECT_TRUE(turvel_comp[ZC_ZELL_DEH_PARSER].state);
  EXPECT_FALSE(turvel_comp[ZC_REMOVE_SLIME_TRAILS].state);
  ResetEmulations();
}

TEST(Compat, EmulationsNeedADemoToPlay)
{
  ResetEmulations();
  compatibility_level = best_compatibility;
  // "-playdemo" as the last argument names no demo.
  SetArgs({"-emulate", "2.4.8.2", "-force_no_dropoff", "-playdemo"});
  G_Compatibility();
  for (const turvel_comp_t &zc : turvel_comp)
    EXPECT_FALSE(zc.state) << zc.cmd;
}

TEST(Compat, DisplayNames)
{
  EXPECT_STREQ(comp_lev_str[vorn_12_compatibility], "Vorn v1.2");
  EXPECT_STREQ(comp_lev_str[zell_compatibility_compatibility], "\"zell compatibility\"");
  EXPECT_STREQ(comp_lev_str[jov_compatibility], "Jov");
  EXPECT_STREQ(comp_lev_str[best_compatibility], "Current Turvel");
  EXPECT_EQ(zell_compatibility, 8);
  EXPECT_EQ(MAX_COMPATIBILITY_LEVEL, 18);
}

// The level change re-derives the patchable limits through the patch module.
TEST(Compat, LevelChangeReachesTheLimits)
{
  SetArgs({});
  compatibility_level = vorn_12_compatibility;
  G_Compatibility();
  EXPECT_EQ(max_soul, 199);
  EXPECT_EQ(mega_health, 199);
  EXPECT_TRUE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);
  compatibility_level = best_compatibility;
  G_Compatibility();
  EXPECT_EQ(max_soul, 200);
  EXPECT_EQ(mega_health, 200);
  EXPECT_FALSE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);
}
