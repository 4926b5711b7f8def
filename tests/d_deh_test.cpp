// The patch module's start-up snapshot and the compatibility adjustments.

#include <gtest/gtest.h>

#include <cstring>

#include "d_deh.h"
#include "g_compat.h"
#include "p_mobj.h"
#include "v_video.h"
#include "z_zone.h"

class Deh : public ::testing::Test {
 protected:
  void SetUp() override
  {
    deh_maxhealth = deh_max_soul = deh_mega_health = 0;
    IsDehMaxHealth = IsDehMaxSoul = IsDehMegaHealth = vfalse;
    memset(DEH_mobjinfo_bits, 0, sizeof(DEH_mobjinfo_bits));
    memset(comp, 0, sizeof(comp));
    compatibility_level = best_compatibility;
  }
};

TEST_F(Deh, SnapshotKeepsTheBuiltInNamesAndActions)
{
  D_BuildQPXTables();
  for (int i = 0; i < NUMSTATES; i++)
    ASSERT_TRUE(deh_codeptr[i] == states[i].action) << i;
  for (int i = 0; i < NUMSPRITES; i++) {
    ASSERT_STREQ(deh_spritenames[i], sprnames[i]);
    EXPECT_NE((const char *)deh_spritenames[i], sprnames[i]) << "a copy, not the same text";
    EXPECT_EQ(Z_BlockTag(deh_spritenames[i]), PU_STATIC);
  }
  EXPECT_EQ(deh_spritenames[NUMSPRITES], nullptr);
  EXPECT_EQ(deh_soundnames[0], nullptr);
  EXPECT_STREQ(deh_soundnames[1], "pistol");
  EXPECT_STREQ(deh_soundnames[115], "gibdth");
  EXPECT_EQ(deh_soundnames[116], nullptr);
  EXPECT_EQ(deh_musicnames[0], nullptr);
  EXPECT_STREQ(deh_musicnames[1], "e1m1");
  EXPECT_STREQ(deh_musicnames[67], "vn2int");
  EXPECT_EQ(deh_musicnames[68], nullptr);

  // A later change of a state's action leaves the snapshot alone.
  actionf_t saved = states[S_PUNCH2].action;
  states[S_PUNCH2].action = actionf_t(A_Look);
  EXPECT_TRUE(deh_codeptr[S_PUNCH2] == actionf_t(A_Punch));
  states[S_PUNCH2].action = saved;
}

TEST_F(Deh, CodePointerNames)
{
  EXPECT_STREQ(deh_qpxptrs[0].lookup, "A_Light0");
  EXPECT_TRUE(deh_qpxptrs[0].cptr == actionf_t(A_Light0));
  EXPECT_STREQ(deh_qpxptrs[86].lookup, "A_Stop");
  EXPECT_STREQ(deh_qpxptrs[DEH_NUMQPXPTRS - 1].lookup, "A_NULL");
  EXPECT_FALSE(deh_qpxptrs[DEH_NUMQPXPTRS - 1].cptr);
  for (int i = 0; i < DEH_NUMQPXPTRS - 1; i++) {
    EXPECT_TRUE(deh_qpxptrs[i].cptr) << deh_qpxptrs[i].lookup;
    EXPECT_STRNE(deh_qpxptrs[i].lookup, "A_SkullPop");
    for (int j = 0; j < i; j++)
      EXPECT_FALSE(deh_qpxptrs[i].cptr == deh_qpxptrs[j].cptr) << deh_qpxptrs[i].lookup;
  }
  // Every action of the built-in table but the head pop has a name.
  for (int s = 0; s < NUMSTATES; s++) {
    if (!states[s].action || states[s].action == actionf_t(A_SkullPop))
      continue;
    bool named = false;
    for (const deh_qpxptr &p : deh_qpxptrs)
      named |= p.cptr == states[s].action;
    EXPECT_TRUE(named) << "state " << s;
  }
}

TEST_F(Deh, LimitsByLevel)
{
  compatibility_level = vorn_12_compatibility;
  deh_applyCompatibility();
  EXPECT_EQ(max_soul, 199);
  EXPECT_EQ(mega_health, 199);
  EXPECT_TRUE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);

  compatibility_level = best_compatibility;
  deh_applyCompatibility();
  EXPECT_EQ(max_soul, 200);
  EXPECT_EQ(mega_health, 200);
  EXPECT_FALSE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);
  EXPECT_EQ(maxhealth, 100);
  EXPECT_EQ(maxhealthbonus, 200);

  // Twice in a row gives the same.
  deh_applyCompatibility();
  EXPECT_FALSE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);
}

TEST_F(Deh, PatchedValuesSurviveLevelChanges)
{
  IsDehMaxHealth = vtrue;
  deh_maxhealth = 150;
  comp[comp_maxhealth] = 0;
  deh_applyCompatibility();
  EXPECT_EQ(maxhealth, 150);
  EXPECT_EQ(maxhealthbonus, 300);
  comp[comp_maxhealth] = 1;
  deh_applyCompatibility();
  EXPECT_EQ(maxhealth, 100);
  EXPECT_EQ(maxhealthbonus, 150);

  IsDehMaxSoul = IsDehMegaHealth = vtrue;
  deh_max_soul = 250;
  deh_mega_health = 300;
  compatibility_level = vorn_12_compatibility;
  deh_applyCompatibility();
  EXPECT_EQ(max_soul, 250);
  EXPECT_EQ(mega_health, 300);
  comp[comp_maxhealth] = 1;
  deh_applyCompatibility();
  IsDehMaxHealth = vfalse;
  deh_applyCompatibility();
  EXPECT_EQ(maxhealthbonus, 199);

  // A patch that set the lost soul's flags keeps them at every level.
  DEH_mobjinfo_bits[MT_SKULL] = vtrue;
  mobjinfo[MT_SKULL].flags &= ~MF_COUNTKILL;
  deh_applyCompatibility();
  EXPECT_FALSE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);
  DEH_mobjinfo_bits[MT_SKULL] = vfalse;
}

TEST_F(Deh, TranslucencyFollowsTheSwitchUnlessPatched)
{
  uint64_t puff = MF_NOBLOCKMAP | MF_NOGRAVITY;  // a patch's flags: no translucency
  mobjinfo[MT_PUFF].flags = puff;
  DEH_mobjinfo_bits[MT_PUFF] = vtrue;

  comp[comp_translucency] = 1;
  deh_changeCompTranslucency();
  for (mobjtype_t t : {MT_FIRE, MT_TROOPSHOT, MT_MISC12, MT_MEGA})
    EXPECT_FALSE(mobjinfo[t].flags & MF_TRANSLUCENT) << t;
  comp[comp_translucency] = 0;
  deh_changeCompTranslucency();
  for (mobjtype_t t : {MT_FIRE, MT_TROOPSHOT, MT_MISC12, MT_MEGA})
    EXPECT_TRUE(mobjinfo[t].flags & MF_TRANSLUCENT) << t;
  EXPECT_EQ(mobjinfo[MT_PUFF].flags, puff);
  EXPECT_FALSE(mobjinfo[MT_ROCKET].flags & MF_TRANSLUCENT) << "not one of the seventeen";

  // The OpenGL mode clears it whatever the switch; the software mode brings
  // it back. The patched type keeps its own flags through both.
  current_videomode = VID_MODEGL;
  deh_changeCompTranslucency();
  for (mobjtype_t t : {MT_FIRE, MT_TROOPSHOT, MT_MISC12, MT_MEGA})
    EXPECT_FALSE(mobjinfo[t].flags & MF_TRANSLUCENT) << t;
  current_videomode = VID_MODE32;
  deh_changeCompTranslucency();
  for (mobjtype_t t : {MT_FIRE, MT_TROOPSHOT, MT_MISC12, MT_MEGA})
    EXPECT_TRUE(mobjinfo[t].flags & MF_TRANSLUCENT) << t;
  EXPECT_EQ(mobjinfo[MT_PUFF].flags, puff);

  mobjinfo[MT_PUFF].flags = puff | MF_TRANSLUCENT;
  DEH_mobjinfo_bits[MT_PUFF] = vfalse;
}
