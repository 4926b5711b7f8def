// The built-in tables: sizes, the rows that other code and stored files rely
// on, and the invariants that keep every state chain inside the table.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "d_items.h"
#include "info.h"
#include "p_action.h"
#include "p_mobj.h"
#include "sounds.h"

static const int32_t FU = 1 << 16;

TEST(Info, SizesAndSpriteNames)
{
  EXPECT_EQ(NUMSTATES, 1085);
  EXPECT_EQ(NUMMOBJTYPES, 158);
  EXPECT_EQ(NUMSPRITES, 144);
  EXPECT_EQ(sprnames[NUMSPRITES], nullptr);
  for (int i = 0; i < NUMSPRITES; i++) {
    ASSERT_NE(sprnames[i], nullptr) << i;
    EXPECT_EQ(strlen(sprnames[i]), 4u) << i;
  }
  EXPECT_STREQ(sprnames[SPR_TROO], "TROO");
  EXPECT_STREQ(sprnames[SPR_RUX1], "RUX1");
  EXPECT_STREQ(sprnames[SPR_BON4], "BON4");
  EXPECT_EQ(SPR_BON4, 143);
  // Names stored in savegames, demos and patches as numbers.
  EXPECT_EQ(S_PLAY, 149);
  EXPECT_EQ(S_RUX1, 967);
  EXPECT_EQ(S_OLDBFG1, 999);
  EXPECT_EQ(S_OLDBFG42, 1040);
  EXPECT_EQ(S_BON3, 1054);
  EXPECT_EQ(S_MUSHROOM, 1075);
  EXPECT_EQ(S_PLAY_GDIE9, 1084);
  EXPECT_EQ(MT_PUSH, 137);
  EXPECT_EQ(MT_STEALTHBABY, 146);
  EXPECT_EQ(MT_STEALTHZOMBIE, 157);
}

struct StateRow {
  int index;
  spritenum_t sprite;
  int frame, tics;
  actionf_t action;
  int next;
};

TEST(Info, TellingStateRows)
{
  const StateRow rows[] = {
    {0, SPR_TROO, 0, -1, {}, S_NULL},
    {1, SPR_SHTG, 4, 0, A_Light0, S_NULL},
    {2, SPR_PUNG, 0, 1, A_WeaponReady, S_PUNCH},
    {17, SPR_PISF, 32768, 7, A_Light1, S_LIGHTDONE},
    {149, SPR_PLAY, 0, -1, {}, S_NULL},
    {150, SPR_PLAY, 0, 4, {}, S_PLAY_RUN2},
    {155, SPR_PLAY, 32773, 6, {}, S_PLAY_ATK1},
    {157, SPR_PLAY, 6, 4, A_Pain, S_PLAY},
    {967, SPR_RUX1, 0, -1, {}, S_RUX1},
    {999, SPR_BFGG, 0, 10, A_BFGsound, 1000},
    {1040, SPR_BFGG, 1, 0, A_Light0, S_OLDBFG43},
    {1041, SPR_BFGG, 1, 20, A_ReFire, S_BFG},
    {1054, SPR_BON3, 0, 6, {}, S_BON3},
    {1056, SPR_SKUL, 0, 10, A_Look, S_BSKUL_STND},
    {1075, SPR_MISL, 32769, 8, A_Mushroom, S_EXPLODE2},
    {1077, SPR_PLAY, 15, 5, A_SkullPop, S_PLAY_GDIE3},
    {1084, SPR_PLAY, 22, -1, {}, S_NULL},
  };
  for (const StateRow &r : rows) {
    const state_t &s = states[r.index];
    EXPECT_EQ(s.sprite, r.sprite) << r.index;
    EXPECT_EQ(s.frame, r.frame) << r.index;
    EXPECT_EQ(s.tics, r.tics) << r.index;
    EXPECT_TRUE(s.action == r.action) << r.index;
    EXPECT_EQ(s.nextstate, r.next) << r.index;
  }
  for (int i = 1000; i <= 1039; i++) {
    EXPECT_EQ(states[i].sprite, SPR_BFGG) << i;
    EXPECT_EQ(states[i].frame, 1) << i;
    EXPECT_EQ(states[i].tics, 1) << i;
    EXPECT_TRUE(states[i].action == actionf_t(A_FireOldBFG)) << i;
    EXPECT_EQ(states[i].nextstate, i + 1) << i;
  }
}

TEST(Info, EveryStateStaysInsideTheTables)
{
  std::set<std::pair<void *, void *>> actions;
  for (int i = 0; i < NUMSTATES; i++) {
    const state_t &s = states[i];
    EXPECT_GE(s.sprite, 0) << i;
    EXPECT_LT(s.sprite, NUMSPRITES) << i;
    EXPECT_GE(s.nextstate, 0) << i;
    EXPECT_LT(s.nextstate, NUMSTATES) << i;
    EXPECT_GE(s.tics, -1) << i;
    EXPECT_EQ(s.frame & ~(FF_FULLBRIGHT | 31), 0) << i;
    EXPECT_EQ(s.misc1, 0) << i;
    EXPECT_EQ(s.misc2, 0) << i;
    if (s.action)
      actions.insert({(void *)s.action.acp1, (void *)s.action.acp2});
  }
  EXPECT_EQ(actions.size(), 81u);
}

// A weapon state is entered with the player and its sprite, an object state
// with the object: an action of the wrong kind would never run.
TEST(Info, ActionKindsFollowTheirStates)
{
  std::set<int> weapon;
  for (int w = 0; w < NUMWEAPONS; w++) {
    const weaponinfo_t &wi = weaponinfo[w];
    for (int st : {wi.upstate, wi.downstate, wi.readystate, wi.atkstate, wi.flashstate})
      for (int s = st; s != S_NULL && !weapon.count(s); s = states[s].nextstate)
        weapon.insert(s);
  }
  for (int s = S_OLDBFG1; s != S_NULL && !weapon.count(s); s = states[s].nextstate)
    weapon.insert(s);
  // The second flash and the reload frames are reached by offset from the code.
  for (int st : {S_DSNR1, S_DSNR2, S_LIGHTDONE, S_CHAINFLASH2, S_PLASMAFLASH2})
    weapon.insert(st);
  for (int i = 1; i < NUMSTATES; i++) {
    if (weapon.count(i))
      EXPECT_EQ(states[i].action.acp1, nullptr) << "weapon state " << i;
    else
      EXPECT_EQ(states[i].action.acp2, nullptr) << "object state " << i;
  }
  // Every weapon state is reached from the weapon table.
  EXPECT_TRUE(weapon.count(S_BFGFLASH2));
  EXPECT_TRUE(weapon.count(S_SAWB));
  EXPECT_TRUE(weapon.count(S_OLDBFG43));
}

struct TypeRow {
  mobjtype_t type;
  int ednum, health, speed, radius, height, mass, damage;
  uint64_t flags;
};

TEST(Info, TellingTypeRows)
{
  const uint64_t MIS = MF_NOBLOCKMAP | MF_NOGRAVITY | MF_DROPOFF | MF_MISSILE;
  const TypeRow rows[] = {
    {MT_PLAYER, -1, 100, 0, 16 * FU, 56 * FU, 100, 0,
     MF_SOLID | MF_SHOOTABLE | MF_DROPOFF | MF_PICKUP | MF_NOTDMATCH},
    {MT_POSSESSED, 3004, 20, 8, 20 * FU, 56 * FU, 100, 0, MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL},
    {MT_SKULL, 3006, 100, 8, 16 * FU, 56 * FU, 50, 3,
     MF_SOLID | MF_SHOOTABLE | MF_NOGRAVITY | MF_FLOAT},
    {MT_TROOPSHOT, -1, 1000, 10 * FU, 6 * FU, 8 * FU, 100, 3, MIS | MF_TRANSLUCENT},
    {MT_ROCKET, -1, 1000, 20 * FU, 11 * FU, 8 * FU, 100, 20, MIS},
    {MT_BARREL, 2035, 20, 0, 10 * FU, 42 * FU, 100, 0, MF_SOLID | MF_SHOOTABLE | MF_NOBLOOD},
    {MT_TELEPORTMAN, 14, 1000, 0, 20 * FU, 16 * FU, 100, 0, MF_NOSECTOR | MF_NOBLOCKMAP},
    {MT_MEGA, 83, 1000, 0, 20 * FU, 16 * FU, 100, 0, MF_SPECIAL | MF_COUNTITEM | MF_TRANSLUCENT},
    {MT_PUSH, 5001, 1000, 0, 8, 8, 10, 0, MF_NOBLOCKMAP},
    {MT_PULL, 5002, 1000, 0, 8, 8, 10, 0, MF_NOBLOCKMAP},
    {MT_DOGS, 888, 500, 10, 12 * FU, 28 * FU, 100, 0, MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL},
    {MT_PLASMA1, -1, 1000, 25 * FU, 13 * FU, 8 * FU, 100, 4, MIS | MF_BOUNCES},
    {MT_PLASMA2, -1, 1000, 25 * FU, 6 * FU, 8 * FU, 100, 4, MIS | MF_BOUNCES},
    {MT_MUSICSOURCE, 14164, 1000, 0, 16, 16, 100, 0, MF_NOBLOCKMAP},
    {MT_GIBDTH, -1, 1000, 0, 4 * FU, 4 * FU, 100, 0, MF_NOBLOCKMAP | MF_DROPOFF},
  };
  for (const TypeRow &r : rows) {
    const mobjinfo_t &m = mobjinfo[r.type];
    EXPECT_EQ(m.vornednum, r.ednum) << r.type;
    EXPECT_EQ(m.spawnhealth, r.health) << r.type;
    EXPECT_EQ(m.speed, r.speed) << r.type;
    EXPECT_EQ(m.radius, r.radius) << r.type;
    EXPECT_EQ(m.height, r.height) << r.type;
    EXPECT_EQ(m.mass, r.mass) << r.type;
    EXPECT_EQ(m.damage, r.damage) << r.type;
    EXPECT_EQ(m.flags, r.flags) << r.type;
  }
  for (mobjtype_t t : {MT_PUSH, MT_PULL, MT_MUSICSOURCE, MT_GIBDTH})
    EXPECT_EQ(mobjinfo[t].spawnstate, S_RUX1) << t;
  EXPECT_EQ(mobjinfo[MT_DOGS].meleestate, S_DOGS_ATK1);
  EXPECT_EQ(mobjinfo[MT_DOGS].missilestate, S_NULL);
  EXPECT_EQ(mobjinfo[MT_DOGS].raisestate, S_DOGS_RAISE1);
}

TEST(Info, TypeTableRules)
{
  const mobjtype_t translucent[] = {MT_FIRE, MT_SMOKE, MT_FATSHOT, MT_BRUISERSHOT, MT_SPAWNFIRE,
                                    MT_TROOPSHOT, MT_HEADSHOT, MT_PLASMA, MT_BFG, MT_ARACHPLAZ,
                                    MT_PUFF, MT_TFOG, MT_IFOG, MT_MISC12, MT_INV, MT_INS, MT_MEGA};
  std::set<int> trans(std::begin(translucent), std::end(translucent));
  std::set<int> ednums;
  for (int t = 0; t < NUMMOBJTYPES; t++) {
    const mobjinfo_t &m = mobjinfo[t];
    EXPECT_EQ((m.flags & MF_TRANSLUCENT) != 0, trans.count(t) == 1) << t;
    if (t >= MT_STEALTHBABY) {
      mobjinfo_t zero;
      memset(&zero, 0, sizeof(zero));
      EXPECT_EQ(memcmp(&m, &zero, sizeof(m)), 0) << t;
      continue;
    }
    EXPECT_EQ(m.reactiontime, t == MT_PLAYER ? 0 : 8) << t;
    if (m.vornednum > 0)
      EXPECT_TRUE(ednums.insert(m.vornednum).second) << "editor number " << m.vornednum;
    else
      EXPECT_EQ(m.vornednum, -1) << t;
    for (int st : {m.spawnstate, m.seestate, m.painstate, m.meleestate, m.missilestate,
                   m.deathstate, m.xdeathstate, m.raisestate}) {
      EXPECT_GE(st, 0) << t;
      EXPECT_LT(st, NUMSTATES) << t;
    }
    for (int snd : {m.seesound, m.attacksound, m.painsound, m.deathsound, m.activesound}) {
      EXPECT_GE(snd, 0) << t;
      EXPECT_LT(snd, NUMSFX) << t;
    }
  }
  EXPECT_EQ(ednums.size(), 124u);
}

// A monster's behaviour comes from its state chains: each must end in a state
// held for ever or loop, and a killable monster must be able to die and, when
// it can be raised, come back to its run states.
TEST(Info, MonsterChainsAreWhole)
{
  for (int t = 0; t < MT_STEALTHBABY; t++) {
    const mobjinfo_t &m = mobjinfo[t];
    if (!(m.flags & MF_COUNTKILL))
      continue;
    EXPECT_NE(m.spawnstate, S_NULL) << t;
    EXPECT_NE(m.deathstate, S_NULL) << t;
    if (m.raisestate != S_NULL) {
      std::set<int> chase;
      for (int s = m.seestate; s != S_NULL && !chase.count(s); s = states[s].nextstate)
        chase.insert(s);
      int s = m.raisestate, n = 0;
      while (!chase.count(s) && s != S_NULL && n++ < 20)
        s = states[s].nextstate;
      EXPECT_TRUE(chase.count(s)) << "raise of " << t;
    }
    int s = m.deathstate, n = 0;
    while (states[s].tics != -1 && s != S_NULL && n++ < 40)
      s = states[s].nextstate;
    EXPECT_TRUE(states[s].tics == -1 || s == S_NULL) << "death of " << t;
  }
}

TEST(Info, WeaponRows)
{
  const weaponinfo_t rows[NUMWEAPONINFO] = {
    {am_noammo, S_PUNCHUP, S_PUNCHDOWN, S_PUNCH, S_PUNCH1, S_NULL},
    {am_clip, S_PISTOLUP, S_PISTOLDOWN, S_PISTOL, S_PISTOL1, S_PISTOLFLASH},
    {am_shell, S_SGUNUP, S_SGUNDOWN, S_SGUN, S_SGUN1, S_SGUNFLASH1},
    {am_clip, S_CHAINUP, S_CHAINDOWN, S_CHAIN, S_CHAIN1, S_CHAINFLASH1},
    {am_misl, S_MISSILEUP, S_MISSILEDOWN, S_MISSILE, S_MISSILE1, S_MISSILEFLASH1},
    {am_cell, S_PLASMAUP, S_PLASMADOWN, S_PLASMA, S_PLASMA1, S_PLASMAFLASH1},
    {am_cell, S_BFGUP, S_BFGDOWN, S_BFG, S_BFG1, S_BFGFLASH1},
    {am_noammo, S_SAWUP, S_SAWDOWN, S_SAW, S_SAW1, S_NULL},
    {am_shell, S_DSGUNUP, S_DSGUNDOWN, S_DSGUN, S_DSGUN1, S_DSGUNFLASH1},
    {am_clip, S_NULL, S_NULL, S_NULL, S_NULL, S_NULL},
    {am_clip, S_NULL, S_NULL, S_NULL, S_NULL, S_NULL},
  };
  const int pershot[NUMWEAPONINFO] = {0, 1, 1, 1, 1, 1, 40, 0, 2, 0, 0};
  EXPECT_EQ(am_noammo, 5);
  EXPECT_EQ(wp_supershotgun, 8);
  for (int w = 0; w < NUMWEAPONINFO; w++) {
    EXPECT_EQ(memcmp(&weaponinfo[w], &rows[w], sizeof(rows[w])), 0) << w;
    EXPECT_EQ(ammopershot[w], pershot[w]) << w;
  }
}

TEST(Info, SoundAndMusicTables)
{
  EXPECT_EQ(NUMSFX, 116);
  EXPECT_EQ(sfx_gibdth, 115);
  EXPECT_STREQ(S_sfx[sfx_pistol].name, "pistol");
  EXPECT_STREQ(S_sfx[sfx_gibdth].name, "gibdth");
  EXPECT_EQ(S_sfx[sfx_chgun].link, &S_sfx[sfx_pistol]);
  EXPECT_EQ(NUMMUSIC, 68);
  EXPECT_EQ(S_music[0].name, nullptr);
  EXPECT_STREQ(S_music[mus_e1m1].name, "e1m1");
  EXPECT_STREQ(S_music[mus_vn2int].name, "vn2int");
  EXPECT_EQ(mus_vn2int, 67);
  EXPECT_STREQ(S_music[mus_musinfo].name, "musinfo");
}
