// Aiming, hitscan attacks, using lines, blast damage, projectiles, puffs and
// blood on generated maps: what an aim picks and passes over, where shots
// puff and bleed (and where the sky swallows them, by level), the use ray's
// grunt, the blast's fall-off and its box, the bosses' immunity, and the
// launch of projectiles: point-blank explosions, the shadow's spoiled aim,
// the flight time of a patched speed of 0.

#include <gtest/gtest.h>

#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "i_sound.h"
#include "m_configvars.h"
#include "m_random.h"
#include "p_attack.h"
#include "p_blockmap.h"
#include "p_map.h"
#include "p_missile.h"
#include "p_pspr.h"
#include "s_sound.h"
#include "sim_support.h"

namespace {

// Two sky yards, the east one 64 units higher.
const char *kSkyStep =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=F_SKY1\n"
    "sector ceil=256\n"
    "  rect 0,0 512,512\n"
    "sector floor=64 ceil=256\n"
    "  rect 512,0 1024,512\n"
    "thing 1 256,256 angle=0\n";

// Two rooms with an impassable two-sided line between them.
const char *kRailing =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 256,256\n"
    "sector ceil=128\n"
    "  rect 256,0 512,256\n"
    "line 256,0 256,256 flags=impassable\n"
    "thing 1 216,128 angle=0\n";

// Runs a shot from the player's body along its facing.
void Shoot(fixed_t slope, int damage, fixed_t range = MISSILERANGE)
{
  P_MapStart();
  P_LineAttack(SimBody(), SimBody()->angle, range, slope, damage);
  P_MapEnd();
}

mobj_t *Spawn(mobjtype_t type, int x, int y, fixed_t z = INT32_MIN)
{
  mobj_t *mo = SimSpawn(type, x, y, z);
  mo->flags |= MF_NOGRAVITY;  // stays where put while tics run
  return mo;
}

void MoveBody(int x, int y, angle_t angle)
{
  P_MapStart();
  P_TeleportMove(SimBody(), Units(x), Units(y), vfalse);
  P_MapEnd();
  SimBody()->angle = angle;
}

// Effects are mixed without a device, so what plays can be looked at.
void HearSounds(void)
{
  nosfxparm = vfalse;
  snd_card = 1;
  I_SetChannels();
  S_Init(15, 0);
}

bool Playing(int sfx)
{
  for (const channel_t &c : channels)
    if (c.sfxinfo == &S_sfx[sfx])
      return true;
  return false;
}

TEST(Attacks, AnAimFindsTheNearestShootableAndPassesOverFriends)
{
  SimStart(kSimHall, best_compatibility);
  // Nothing ahead: slope 0, no target.
  P_MapStart();
  EXPECT_EQ(P_AimLineAttack(SimBody(), 0, MISSILERANGE, 0), 0);
  EXPECT_EQ(linetarget, nullptr);
  P_MapEnd();

  mobj_t *shooter = Spawn(MT_POSSESSED, 200, 128);
  mobj_t *pal = Spawn(MT_POSSESSED, 400, 128);
  mobj_t *foe = Spawn(MT_POSSESSED, 600, 128);
  shooter->flags |= MF_FRIEND;
  pal->flags |= MF_FRIEND;
  P_MapStart();
  P_AimLineAttack(shooter, 0, MISSILERANGE, 0);
  EXPECT_EQ(linetarget, pal);
  P_AimLineAttack(shooter, 0, MISSILERANGE, MF_FRIEND);
  EXPECT_EQ(linetarget, foe);
  // A player is never passed over, friend or not.
  P_TeleportMove(SimBody(), Units(300), Units(128), vfalse);
  ASSERT_TRUE(SimBody()->flags & MF_FRIEND);
  P_AimLineAttack(shooter, 0, MISSILERANGE, MF_FRIEND);
  EXPECT_EQ(linetarget, SimBody());
  P_MapEnd();
}

TEST(Attacks, TheSkySwallowsShotsAboveItAndBetweenTwoSkiesAtTheFirstEnginesLevels)
{
  struct {
    int level;
    fixed_t slope;
    bool puff;
  } cases[] = {
    // Level: the raised floor of the east yard stops the shot at 36 units.
    {wirplan_compatibility, 0, false},
    {zell_compatibility_compatibility, 0, true},
    {best_compatibility, 0, true},
    // Steeply up: it passes the step and meets the east wall above the sky.
    {best_compatibility, FRACUNIT, false},
    {vorn_12_compatibility, FRACUNIT, false},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.slope);
    SimStart(kSkyStep, c.level);
    Shoot(c.slope, 5);
    EXPECT_EQ(SimFind(MT_PUFF).size(), c.puff ? 1u : 0u);
  }
}

TEST(Attacks, AShotBleedsByDamageAndPuffsOnWhatDoesNotBleed)
{
  struct {
    int damage;
    statenum_t state;
  } cases[] = {{8, S_BLOOD3}, {9, S_BLOOD2}, {12, S_BLOOD2}, {13, S_BLOOD1}};
  for (auto c : cases) {
    SimStart(kSimHall, best_compatibility);
    mobj_t *baron = Spawn(MT_BRUISER, 400, 128);
    Shoot(0, c.damage);
    std::vector<mobj_t *> blood = SimFind(MT_BLOOD);
    ASSERT_EQ(blood.size(), 1u) << c.damage;
    EXPECT_EQ(blood[0]->state, &states[c.state]) << c.damage;
    EXPECT_EQ(baron->health, 1000 - c.damage);
  }

  SimStart(kSimHall, best_compatibility);
  mobj_t *barrel = Spawn(MT_BARREL, 400, 128);
  Shoot(0, 5);
  EXPECT_TRUE(SimFind(MT_BLOOD).empty());
  EXPECT_EQ(SimFind(MT_PUFF).size(), 1u);
  EXPECT_EQ(barrel->health, 15);
}

TEST(Attacks, APunchOnAWallShowsNoSparkABulletTheWholePuff)
{
  for (weapontype_t weapon : {wp_fist, wp_pistol}) {
    SimStart(kSimRoom, best_compatibility);
    MoveBody(990, 512, 0);  // 34 units from the east wall
    SimReadyWeapon(weapon);
    std::vector<mobj_t *> puffs;
    for (int tic = 0; tic < 40 && puffs.empty(); tic++) {
      SimTic(SimCmd(0, 0, 0, BT_ATTACK));
      puffs = SimFind(MT_PUFF);
    }
    ASSERT_EQ(puffs.size(), 1u) << weapon;
    // Spawned this tic; the bullet's puff may have lost up to 3 tics.
    if (weapon == wp_fist) {
      EXPECT_EQ(puffs[0]->state, &states[S_PUFF3]);
    } else {
      EXPECT_EQ(puffs[0]->state, &states[S_PUFF1]);
    }
  }
}

TEST(Attacks, UsingAWallGruntsAndComp_soundSilencesTheBlockedWay)
{
  struct {
    int x, y;
    angle_t angle;
    int comp_sound;
    bool grunt;
  } cases[] = {
    {216, 220, ANG90, 0, true},        // a wall 36 units ahead
    {216, 220, ANG90, 1, true},
    {216, 128, 0, 0, true},            // the impassable railing 40 units ahead
    {216, 128, 0, 1, false},
    {216, 128, ANG90 * 3, 0, false},   // open floor
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.y);
    SCOPED_TRACE(c.comp_sound);
    SimStart(kRailing, best_compatibility);
    HearSounds();
    comp[comp_sound] = c.comp_sound;
    MoveBody(c.x, c.y, c.angle);
    SimTic(SimCmd(0));  // the respawned player counts as holding use
    SimTic(SimCmd(0, 0, 0, BT_USE));
    EXPECT_EQ(Playing(sfx_noway), c.grunt);
  }
  nosfxparm = vtrue;
}

TEST(Attacks, ABlastFallsOffWithTheEdgesDistanceInsideItsBox)
{
  // A blast of 128 at (spot) against things east of it, far from the player.
  struct {
    mobjtype_t type;
    int dx;  // centre distance
    int damage;
  } cases[] = {
    {MT_BRUISER, 124, 28},  // edge at 100
    {MT_BRUISER, 152, 0},   // edge at 128
    {MT_BRUISER, 10, 128},  // edge inside the centre: distance 0
    {MT_CYBORG, 60, 0},     // the bosses shrug it off
    {MT_SPIDER, 150, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.dx);
    SimStart(kSimRoom, best_compatibility);
    mobj_t *spot = Spawn(MT_ROCKET, 200, 150, Units(32));
    mobj_t *victim = Spawn(c.type, 200 + c.dx, 150);
    int health = victim->health;
    P_MapStart();
    P_RadiusAttack(spot, SimBody(), 128);
    P_MapEnd();
    EXPECT_EQ(health - victim->health, c.damage);
  }

  // A thing whose centre lies in a block past the box is never met, though
  // its edge is in reach; one block nearer it is.
  for (int block_past : {0, 1}) {
    SimStart(kSimRoom, best_compatibility);
    int org = bmaporgx >> FRACBITS;
    mobj_t *spot = Spawn(MT_ROCKET, org + 383, 150, Units(32));
    mobj_t *arach = Spawn(MT_BABY, org + 511 + block_past, 150);
    P_MapStart();
    P_RadiusAttack(spot, SimBody(), 128);
    P_MapEnd();
    EXPECT_EQ(500 - arach->health, block_past ? 0 : 64) << block_past;
  }

  // A bouncing thing's blast hurts a cyberdemon, except one a cyberdemon
  // set off; a blast with no source at all hurts it too.
  for (int source : {0, 1, 2}) {
    SimStart(kSimRoom, best_compatibility);
    mobj_t *spot = Spawn(MT_ROCKET, 200, 150, Units(32));
    spot->flags |= MF_BOUNCES;
    mobj_t *cyber = Spawn(MT_CYBORG, 300, 150);
    mobj_t *from = source == 0 ? SimBody() : source == 1 ? Spawn(MT_CYBORG, 800, 800) : nullptr;
    P_MapStart();
    P_RadiusAttack(spot, from, 128);
    P_MapEnd();
    EXPECT_EQ(cyber->health < 4000, source != 1) << source;
  }
}

TEST(Attacks, ARocketFiredIntoAWallExplodesWhereItStarts)
{
  SimStart(kSimRoom, best_compatibility);
  MoveBody(1024 - 17, 512, 0);
  SimReadyWeapon(wp_missile);
  int rockets = SimPlayer()->ammo[am_misl];
  SimTic(SimCmd(0));
  std::vector<mobj_t *> shot;
  for (int tic = 0; tic < 30 && SimPlayer()->ammo[am_misl] == rockets; tic++)
    SimTic(SimCmd(0, 0, 0, BT_ATTACK));
  shot = SimFind(MT_ROCKET);
  ASSERT_EQ(shot.size(), 1u);
  EXPECT_EQ(shot[0]->state, &states[S_EXPLODE1]);
  EXPECT_FALSE(shot[0]->flags & MF_MISSILE);
  EXPECT_EQ(shot[0]->momx, 0);
  // 8 tics less 0 to 3, and the one it has already thought.
  EXPECT_GE(shot[0]->tics, 4);
  EXPECT_LE(shot[0]->tics, 7);
  // Its blast at point blank: the player takes the full 128.
  EXPECT_EQ(SimPlayer()->health, 0);
}

TEST(Attacks, AMonsterMissileDrawsForAShadowAndFliesAtLeastOneTic)
{
  for (bool shadow : {false, true}) {
    SimStart(kSimRoom, best_compatibility);
    demo_insurance = 1;
    mobj_t *imp = Spawn(MT_TROOP, 200, 200);
    if (shadow)
      SimBody()->flags |= MF_SHADOW;
    uint32_t before = rng.seed[pr_shadow];
    P_MapStart();
    P_SpawnMissile(imp, SimBody(), MT_TROOPSHOT);
    P_MapEnd();
    EXPECT_EQ(SimDrawsSince(pr_shadow, before), shadow ? 2 : 0);
  }

  // A target on the same spot, or a patched speed of 0: the whole height
  // difference in one tic.
  for (int speed : {mobjinfo[MT_TROOPSHOT].speed, 0}) {
    SimStart(kSimRoom, best_compatibility);
    int saved = mobjinfo[MT_TROOPSHOT].speed;
    mobjinfo[MT_TROOPSHOT].speed = speed;
    mobj_t *imp = Spawn(MT_TROOP, 200, 200);
    mobj_t *mark = Spawn(MT_MISC0, speed ? 200 : 700, 200, Units(100));
    P_MapStart();
    mobj_t *ball = P_SpawnMissile(imp, mark, MT_TROOPSHOT);
    P_MapEnd();
    mobjinfo[MT_TROOPSHOT].speed = saved;
    EXPECT_EQ(ball->momz, Units(100)) << speed;
    EXPECT_TRUE(ball->flags & MF_MISSILE);
  }
}

}  // namespace
