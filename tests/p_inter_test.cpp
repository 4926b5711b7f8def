// Pickups, damage and death on generated maps: the player walks over items
// and the exact lines reach standard output; what stays on the floor; armour,
// god mode and invulnerability against a telefrag; knock-back and its wrap;
// retaliation and infighting by level; deaths with their credits, corpses that
// stop blocking, and the items dying soldiers drop.

#include <gtest/gtest.h>

#include <string>

#include "d_player.h"
#include "fight_support.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_state.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_pspr.h"
#include "p_tick.h"
#include "sim_support.h"
#include "tables.h"

namespace {

mobjtype_t TypeOf(int vornednum)
{
  return (mobjtype_t)P_FindVornedNum((unsigned)vornednum);
}

mobj_t *Spawn(mobjtype_t type, int x, int y)
{
  return SimSpawn(type, x, y);
}

// The player walks east over an item placed 32 units ahead (within reach at
// once); returns what was printed meanwhile.
std::string WalkOver(void)
{
  testing::internal::CaptureStdout();
  SimTics(10, SimCmd(50));
  return testing::internal::GetCapturedStdout();
}

// Whether the item was taken: a taken one is freed soon after, so it is
// looked for by its type (each test places one item of its type).
bool Gone(mobjtype_t type)
{
  return SimFind(type).empty();
}

TEST(Pickups, ItemsGiveWhatTheyHoldAndSayItOnStandardOutput)
{
  struct Case {
    int vornednum;
    int health, armor;      // the player's before
    int level, skill;
    const char *message;    // the line printed, or null when the item stays
    int want_health, want_armor;
  } cases[] = {
    {2011, 100, 0, 17, sk_medium, nullptr, 100, 0},  // a stimpack at full health stays
    {2011, 50, 0, 17, sk_medium, "Picked up a stimpack.", 60, 0},
    {2012, 20, 0, 17, sk_medium, "Picked up a medikit that you REALLY need!", 45, 0},
    {2012, 30, 0, 17, sk_medium, "Picked up a medikit.", 55, 0},
    {2014, 200, 0, 17, sk_medium, "Picked up a health bonus.", 200, 0},
    {2015, 100, 200, 17, sk_medium, "Picked up an armor bonus.", 100, 200},
    {2015, 100, 200, 0, sk_medium, "Picked up an armor bonus.", 100, 201},
    {2018, 100, 100, 17, sk_medium, nullptr, 100, 100},  // green armour on 100 points
    {2019, 100, 100, 17, sk_medium, "Picked up the MegaArmor!", 100, 200},
    {2013, 150, 0, 17, sk_medium, "Supercharge!", 200, 0},
    {83, 10, 0, 17, sk_medium, "MegaSphere!", 200, 200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vornednum);
    SCOPED_TRACE(c.level);
    SimStart(kSimHall, c.level);
    gameskill = c.skill;
    player_t *p = SimPlayer();
    p->health = SimBody()->health = c.health;
    p->armorpoints = c.armor;
    Spawn(TypeOf(c.vornednum), 96, 128);
    std::string out = WalkOver();
    if (c.message) {
      EXPECT_NE(out.find(std::string(c.message) + "\n"), std::string::npos) << out;
      EXPECT_TRUE(Gone(TypeOf(c.vornednum)));
    } else {
      EXPECT_FALSE(Gone(TypeOf(c.vornednum)));
      EXPECT_EQ(out.find("Picked up"), std::string::npos) << out;
    }
    EXPECT_EQ(p->health, c.want_health);
    EXPECT_EQ(SimBody()->health, c.want_health);
    EXPECT_EQ(p->armorpoints, c.want_armor);
  }
}

TEST(Pickups, ADroppedWeaponGivesOneClipAPlacedOneTwoDoubledAtTheEdgeSkills)
{
  struct {
    bool dropped;
    int skill;
    int shells;
  } cases[] = {{true, sk_medium, 4}, {false, sk_medium, 8}, {true, sk_baby, 8},
               {false, sk_nightmare, 16}};
  for (auto c : cases) {
    SimStart(kSimHall, best_compatibility);
    gameskill = c.skill;
    mobj_t *gun = Spawn(MT_SHOTGUN, 96, 128);
    if (c.dropped)
      gun->flags |= MF_DROPPED;
    std::string out = WalkOver();
    EXPECT_NE(out.find("You got the shotgun!\n"), std::string::npos);
    EXPECT_EQ(SimPlayer()->ammo[am_shell], c.shells) << c.dropped << " " << c.skill;
    EXPECT_TRUE(SimPlayer()->weaponowned[wp_shotgun]);
    EXPECT_TRUE(SimPlayer()->pendingweapon == wp_shotgun || SimPlayer()->readyweapon == wp_shotgun);
  }
}

TEST(Pickups, TheSceptreAndTheBookAreTakenAndCountedWithoutAWord)
{
  for (mobjtype_t type : {MT_SCEPTRE, MT_BIBLE}) {
    SimStart(kSimHall, best_compatibility);
    Spawn(type, 96, 128);
    std::string out = WalkOver();
    EXPECT_TRUE(Gone(type));
    EXPECT_EQ(SimPlayer()->itemcount, 1);
    EXPECT_EQ(out.find("Picked up"), std::string::npos) << out;
  }
}

// A monster teleports onto the player: the telefrag's 10000 points.
void Telefrag(void)
{
  mobj_t *imp = Spawn(MT_TROOP, 900, 128);
  P_MapStart();
  P_TeleportMove(imp, SimBody()->x, SimBody()->y, vtrue);
  P_MapEnd();
}

TEST(Damage, ATelefragKillsAGodOnlyWithComp_godAndAlwaysTheInvulnerable)
{
  struct {
    int comp_god;
    bool god, invulnerable;
    bool dies;
  } cases[] = {{0, true, false, false}, {1, true, false, true}, {0, false, true, true},
               {1, false, true, true}, {0, false, false, true}};
  for (auto c : cases) {
    SimStart(kSimHall, best_compatibility);
    comp[comp_god] = c.comp_god;
    player_t *p = SimPlayer();
    if (c.god)
      p->cheats |= CF_GODMODE;
    if (c.invulnerable)
      p->powers[pw_invulnerability] = 100;
    Telefrag();
    EXPECT_EQ(p->playerstate == PST_DEAD, c.dies) << c.comp_god << c.god << c.invulnerable;
    EXPECT_EQ(p->health, c.dies ? 0 : 100);
  }

  // Below 1000 both protect.
  SimStart(kSimHall, best_compatibility);
  SimPlayer()->powers[pw_invulnerability] = 100;
  P_DamageMobj(SimBody(), NULL, NULL, 999);
  EXPECT_EQ(SimPlayer()->health, 100);
}

TEST(Damage, ArmourTakesItsShareUntilItIsUsedUp)
{
  struct {
    int type, points, damage;
    int health, left_points, left_type;
  } cases[] = {
    {1, 5, 30, 75, 0, 0},     // a third is 10, but only 5 points are left
    {1, 100, 30, 80, 90, 1},
    {2, 100, 30, 85, 85, 2},  // blue takes half
  };
  for (auto c : cases) {
    SimStart(kSimHall, best_compatibility);
    player_t *p = SimPlayer();
    p->armortype = c.type;
    p->armorpoints = c.points;
    P_DamageMobj(SimBody(), NULL, NULL, c.damage);
    EXPECT_EQ(p->health, c.health);
    EXPECT_EQ(p->armorpoints, c.left_points);
    EXPECT_EQ(p->armortype, c.left_type);
    EXPECT_EQ(p->damagecount, 100 - c.health);
  }

  // A sector with special 11 leaves its players 1 point.
  SimStart("defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
           "sector ceil=128 special=11\n"
           "  rect 0,0 512,256\n"
           "thing 1 64,128 angle=0\n",
           best_compatibility);
  P_DamageMobj(SimBody(), NULL, NULL, 500);
  EXPECT_EQ(SimPlayer()->health, 1);
  EXPECT_EQ(SimPlayer()->playerstate, PST_LIVE);
}

TEST(Damage, KnockBackPushesAwayExceptTheChainsawsAndATelefragWrapsIt)
{
  for (weapontype_t weapon : {wp_pistol, wp_chainsaw}) {
    SimStart(kSimHall, best_compatibility);
    SimReadyWeapon(weapon);
    mobj_t *baron = Spawn(MT_BRUISER, 300, 128);
    P_DamageMobj(baron, SimBody(), SimBody(), 20);
    // 20 x 819200 / 1000 along the east.
    EXPECT_EQ(baron->momx, weapon == wp_chainsaw ? 0 : FixedMul(20 * 819200 / 1000, finecosine[0]));
    EXPECT_EQ(baron->momy, weapon == wp_chainsaw ? 0 : FixedMul(20 * 819200 / 1000, finesine[0]));
  }

  // 10000 x 819200 wraps to a pull toward what hit; a patched mass of 0
  // weighs as 1 and does not stop the game.
  for (int mass : {100, 0}) {
    SimStart(kSimHall, best_compatibility);
    int saved = mobjinfo[MT_POSSESSED].mass;
    mobjinfo[MT_POSSESSED].mass = mass;
    mobj_t *zombie = Spawn(MT_POSSESSED, 300, 128);
    P_DamageMobj(zombie, SimBody(), SimBody(), 10000);
    mobjinfo[MT_POSSESSED].mass = saved;
    int32_t push = (int32_t)(10000u * 819200u);
    EXPECT_EQ(zombie->momx, FixedMul(push / (mass ? mass : 1), finecosine[0])) << mass;
    EXPECT_LT(zombie->momx, 0);
  }
}

TEST(Damage, AHurtMonsterTurnsOnItsAttackerUnlessInfightingIsOffAboveLevel10)
{
  struct {
    int level, infighting;
    bool turns;
  } cases[] = {{17, 1, true}, {17, 0, false}, {10, 0, true}, {0, 0, true}};
  for (auto c : cases) {
    SimStart(kSimHall, c.level);
    monster_infighting = c.infighting;
    mobj_t *a = Spawn(MT_TROOP, 300, 128);
    mobj_t *b = Spawn(MT_TROOP, 500, 128);
    P_DamageMobj(b, a, a, 1);
    EXPECT_EQ(b->target == a, c.turns) << c.level << " " << c.infighting;
    // Turning on it from its spawn state wakes it into its see state, whose
    // chase step counts the threshold down once at once; from its pain state
    // it keeps the whole threshold.
    if (c.turns)
      EXPECT_TRUE(b->threshold == 100 || b->threshold == 99) << b->threshold;
    else
      EXPECT_EQ(b->threshold, 0);
  }

  // The player is always fought back; above level 10 a badly hurt monster
  // goes to the front of its class, where target searches meet it first.
  SimStart(kSimHall, best_compatibility);
  Spawn(MT_TROOP, 300, 200);
  mobj_t *hurt = Spawn(MT_TROOP, 500, 128);
  P_DamageMobj(hurt, SimBody(), SimBody(), 10);
  EXPECT_EQ(hurt->target, SimBody());
  EXPECT_EQ(hurt->reactiontime, 0);
  EXPECT_NE(thinkerclasscap[th_enemies].cnext, &hurt->thinker);
  P_DamageMobj(hurt, SimBody(), SimBody(), 30);
  EXPECT_EQ(thinkerclasscap[th_enemies].cnext, &hurt->thinker);
}

TEST(Death, SoldiersDropTheirGunsAndAStillCorpseIsDrawnInFront)
{
  struct {
    mobjtype_t type, item;
    bool sliding;
  } cases[] = {{MT_POSSESSED, MT_CLIP, false},
               {MT_SHOTGUY, MT_SHOTGUN, false},
               {MT_CHAINGUY, MT_CHAINGUN, true},
               {MT_HASKSS, MT_CLIP, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.type);
    SimStart(kSimHall, best_compatibility);
    mobj_t *m = Spawn(c.type, 600, 128);
    if (c.sliding)
      m->momx = FRACUNIT;
    int live = totallive;
    P_DamageMobj(m, NULL, SimBody(), 1000);
    EXPECT_EQ(totallive, live - 1);
    EXPECT_EQ(SimPlayer()->killcount, 1);
    std::vector<mobj_t *> items = SimFind(c.item);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0]->flags & MF_DROPPED);
    EXPECT_EQ(items[0]->x, m->x);
    EXPECT_EQ((m->flags & MF_INFRONT) != 0, !c.sliding);
    // Blown apart: the extreme death.
    EXPECT_EQ(m->state, &states[m->info->xdeathstate ? m->info->xdeathstate : m->info->deathstate]);
  }
}

TEST(Death, ACorpseStopsBlockingAndTheWalkGoesThroughIt)
{
  SimStart(kSimHall, best_compatibility);
  mobj_t *imp = Spawn(MT_TROOP, 200, 128);
  SimTics(10, SimCmd(25));
  ASSERT_LT(SimBody()->x, Units(200));  // the living imp blocks
  P_DamageMobj(imp, SimBody(), SimBody(), 60);
  EXPECT_EQ(imp->height, mobjinfo[MT_TROOP].height >> 2);
  EXPECT_TRUE(imp->flags & MF_CORPSE);
  EXPECT_FALSE(imp->flags & MF_SHOOTABLE);
  SimTics(60, SimCmd(25));
  EXPECT_FALSE(imp->flags & MF_SOLID);
  EXPECT_GT(SimBody()->x, Units(300));
}

TEST(Death, ADeadPlayerLowersTheWeaponForGood)
{
  SimStart(kSimHall, best_compatibility);
  SimTics(20, SimCmd(0));
  ASSERT_TRUE(SimWeaponReady());
  P_DamageMobj(SimBody(), NULL, NULL, 200);
  player_t *p = SimPlayer();
  EXPECT_EQ(p->playerstate, PST_DEAD);
  EXPECT_FALSE(SimBody()->flags & MF_SOLID);
  EXPECT_EQ(p->frags[0], 1);  // no source: it counts against the player
  SimTics(40, SimCmd(0));
  EXPECT_EQ(p->psprites[ps_weapon].sy, WEAPONBOTTOM);
  EXPECT_EQ(p->psprites[ps_weapon].state, &states[S_PISTOLDOWN]);
}

}  // namespace

namespace {

// The fight command's duels: each ends in a kill, the soldiers drop their
// guns, and a run repeats exactly, also when its recorded commands drive it.
TEST(Fight, DuelsEndInKillsRepeatAndReplayFromTheirCommands)
{
  fight_options_t options;
  options.weapons = {wp_fist, wp_shotgun, wp_missile, wp_chainsaw};
  options.kinds = {MT_POSSESSED, MT_SHOTGUY, MT_CHAINGUY, MT_SKULL, MT_BABY};
  std::vector<std::string> runs[3];
  std::vector<ticcmd_t> commands;
  for (int run = 0; run < 3; run++) {
    options.record = run == 0 ? &commands : nullptr;
    options.commands = run == 2 ? &commands : nullptr;
    options.on_tic = [&](int tic, const std::string &md5) {
      runs[run].push_back(std::to_string(tic) + " " + md5);
    };
    std::vector<fight_duel_t> duels = Fight_Run(options);
    ASSERT_EQ(duels.size(), options.weapons.size() * options.kinds.size());
    for (const fight_duel_t &d : duels) {
      SCOPED_TRACE(d.weapon);
      SCOPED_TRACE(d.kind);
      EXPECT_TRUE(d.killed);
      EXPECT_GT(d.shots, 0);
      mobjtype_t drop = d.kind == MT_POSSESSED ? MT_CLIP
                        : d.kind == MT_SHOTGUY ? MT_SHOTGUN
                        : d.kind == MT_CHAINGUY ? MT_CHAINGUN
                                                : NUMMOBJTYPES;
      EXPECT_EQ(d.drop, drop);
    }
  }
  EXPECT_EQ(commands.size(), runs[0].size());
  EXPECT_TRUE(runs[0] == runs[1]);
  EXPECT_TRUE(runs[0] == runs[2]);
}

}  // namespace
