// Weapons and player sprites on generated maps, tic by tic: raising and
// lowering by level, firing once per press or while held, the accurate first
// shot, the choice of weapon when ammunition runs out (in the sprite code at
// the first engine's levels, in the command builder above them), recoil, the
// muzzle flash's light, the super shotgun's pellets, and weapon numbers past
// the table.

#include <gtest/gtest.h>

#include <SDL.h>

#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_state.h"
#include "game_support.h"
#include "m_random.h"
#include "p_pspr.h"
#include "sim_support.h"

namespace {

struct Weapons : ::testing::Test {
  // The command builder polls the input layer.
  static void SetUpTestSuite() { StartDummyVideo(); }
  static void TearDownTestSuite() { SDL_Quit(); }
};

const ticcmd_t kFire = SimCmd(0, 0, 0, BT_ATTACK);

int &Ammo(ammotype_t type)
{
  return SimPlayer()->ammo[type];
}

// Runs tics of the command until the ready weapon's ammunition falls to
// `left`; false after 200 tics.
bool FireUntil(ammotype_t type, int left, const ticcmd_t &cmd = kFire)
{
  for (int tic = 0; tic < 200; tic++) {
    if (Ammo(type) == left)
      return true;
    SimTic(cmd);
  }
  return Ammo(type) == left;
}

TEST_F(Weapons, AWeaponRisesAndFallsSixUnitsATicFromItsLevelsBottom)
{
  // The pistol comes up at spawn; a later switch lowers it and raises the fist.
  struct {
    int level, bottom, raise_tics, switch_tics;
  } cases[] = {{parnix_1_compatibility, 128, 15, 31}, {jov_compatibility, 130, 16, 32}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    SimStart(kSimRoom, c.level);
    const pspdef_t *psp = &SimPlayer()->psprites[ps_weapon];
    // The first raise runs as the up state is entered.
    EXPECT_EQ(psp->sy, (c.bottom - 6) * FRACUNIT);
    int tics = 0;
    for (; !SimWeaponReady(); tics++) {
      ASSERT_LT(tics, 40);
      SimTic(SimCmd(0));
      if (!SimWeaponReady()) {
        EXPECT_EQ(psp->sy, (c.bottom - 6 * (tics + 2)) * FRACUNIT) << tics;
      }
    }
    EXPECT_EQ(tics, c.raise_tics);
    EXPECT_EQ(psp->sy, WEAPONTOP);

    tics = 0;
    SimTic(SimCmd(0, 0, 0, BT_CHANGE | wp_fist << BT_WEAPONSHIFT));
    for (tics = 1; !SimWeaponReady(); tics++) {
      ASSERT_LT(tics, 80);
      SimTic(SimCmd(0));
    }
    EXPECT_EQ(SimPlayer()->readyweapon, wp_fist);
    EXPECT_EQ(tics, c.switch_tics);
  }
}

TEST_F(Weapons, TheRocketLauncherWantsAFreshPressTheChaingunFiresWhileHeld)
{
  SimStart(kSimHall, best_compatibility);
  SimReadyWeapon(wp_missile);
  int rockets = Ammo(am_misl);
  // A respawned player counts as holding fire: held on, it never fires.
  ASSERT_TRUE(SimPlayer()->attackdown);
  SimTics(40, kFire);
  EXPECT_EQ(Ammo(am_misl), rockets);
  EXPECT_TRUE(SimFind(MT_ROCKET).empty());

  // Released and pressed for one tic: one rocket.
  SimTic(SimCmd(0));
  SimTic(kFire);
  SimTics(40, SimCmd(0));
  EXPECT_EQ(Ammo(am_misl), rockets - 1);
  EXPECT_EQ(SimFind(MT_ROCKET).size(), 1u);
  // Held through the attack, the refire at its end fires again: one rocket
  // per 20 tics of the cycle.
  SimTics(60, kFire);
  EXPECT_EQ(Ammo(am_misl), rockets - 4);

  SimReadyWeapon(wp_chaingun);
  int bullets = Ammo(am_clip);
  SimTics(60, kFire);
  // The chaingun needs no fresh press: two shots in each eight tics.
  EXPECT_GE(bullets - Ammo(am_clip), 14);
}

TEST_F(Weapons, APistolsFirstShotIsAccurateItsRefiresSpread)
{
  SimStart(kSimRoom, best_compatibility);
  demo_insurance = 1;
  SimReadyWeapon(wp_pistol);
  int full = Ammo(am_clip);
  uint32_t misfire = rng.seed[pr_misfire], gunshot = rng.seed[pr_gunshot];

  ASSERT_TRUE(FireUntil(am_clip, full - 1));
  EXPECT_EQ(SimDrawsSince(pr_gunshot, gunshot), 1);
  EXPECT_EQ(SimDrawsSince(pr_misfire, misfire), 0);
  ASSERT_TRUE(FireUntil(am_clip, full - 2));
  EXPECT_EQ(SimPlayer()->refire, 1);
  EXPECT_EQ(SimDrawsSince(pr_misfire, misfire), 2);

  // Released and pressed again: accurate again.
  SimTics(20, SimCmd(0));
  EXPECT_EQ(SimPlayer()->refire, 0);
  misfire = rng.seed[pr_misfire];
  ASSERT_TRUE(FireUntil(am_clip, full - 3));
  EXPECT_EQ(SimDrawsSince(pr_misfire, misfire), 0);
}

TEST_F(Weapons, AnEmptyPistolSwitchesInTheSpriteCodeOnlyAtTheFirstEnginesLevels)
{
  // The pistol is empty; the BFG has the cells given. The fist is the fallback.
  struct {
    int level, cells;
    weapontype_t want;
  } cases[] = {{wirplan_compatibility, 40, wp_fist},
               {wirplan_compatibility, 41, wp_bfg},
               {best_compatibility, 40, wp_bfg},
               {best_compatibility, 39, wp_fist}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.cells);
    SimStart(kSimRoom, c.level);
    player_t *p = SimPlayer();
    p->weaponowned[wp_bfg] = vtrue;
    p->ammo[am_cell] = c.cells;
    SimReadyWeapon(wp_pistol);
    Ammo(am_clip) = 0;
    SimTic(kFire);
    const pspdef_t *psp = &p->psprites[ps_weapon];
    if (c.level <= wirplan_compatibility) {
      EXPECT_EQ(p->pendingweapon, c.want);
      EXPECT_EQ(psp->state, &states[S_PISTOLDOWN]);
      continue;
    }
    // Above: nothing changes until the command builder asks for the switch.
    EXPECT_EQ(p->pendingweapon, wp_nochange);
    EXPECT_EQ(psp->state, &states[S_PISTOL]);
    EXPECT_TRUE(p->attackdown);
    ticcmd_t cmd = {};
    G_BuildTiccmd(&cmd);
    ASSERT_TRUE(cmd.buttons & BT_CHANGE);
    EXPECT_EQ((cmd.buttons & BT_WEAPONMASK) >> BT_WEAPONSHIFT, c.want);
    if (c.want != wp_fist) {
      cmd.buttons |= BT_ATTACK;
      SimTic(cmd);
      EXPECT_EQ(p->pendingweapon, c.want);
    }
  }
}

TEST_F(Weapons, TheChoiceOfWeaponFollowsTheOrderAndItsFirstEightEntries)
{
  SimStart(kSimRoom, best_compatibility);
  player_t *p = SimPlayer();
  // Only the fist: no entry gives another weapon.
  p->weaponowned[wp_pistol] = vfalse;
  p->ammo[am_clip] = 0;
  p->readyweapon = wp_fist;
  EXPECT_EQ(P_SwitchWeapon(p), wp_fist);
  p->ammo[am_clip] = 1;  // the pistol needs bullets only
  EXPECT_EQ(P_SwitchWeapon(p), wp_pistol);

  // The default order: 6 9 4 3 2 8 5 7 | 1 0.
  struct {
    int w1, w2;
    bool preferred;
  } cases[] = {
    {wp_plasma, wp_supershotgun, true},  {wp_supershotgun, wp_plasma, false},
    {wp_chainsaw, wp_fist, true},        // the fist's entry is the ninth: never met
    {wp_fist, wp_pistol, false},         {wp_fist, wp_fist, false},
    {wp_bfg, wp_chainsaw, false},
  };
  for (auto c : cases)
    EXPECT_EQ(P_WeaponPreferred(c.w1, c.w2), c.preferred) << c.w1 << " " << c.w2;
}

TEST_F(Weapons, RecoilPushesBackFromLevel8WhenSwitchedOn)
{
  for (int level : {(int)zell_compatibility_compatibility, (int)zell_201_compatibility}) {
    SimStart(kSimRoom, level);
    weapon_recoil = 1;
    SimReadyWeapon(wp_pistol);
    fixed_t least = 0;
    int full = Ammo(am_clip);
    for (int tic = 0; tic < 20 && Ammo(am_clip) == full; tic++) {
      SimTic(kFire);
      least = std::min(least, SimBody()->momx);
    }
    // Facing east, the push is westward.
    if (level == zell_compatibility_compatibility) {
      EXPECT_EQ(least, 0);
    } else {
      EXPECT_LT(least, 0);
    }
  }
}

TEST_F(Weapons, TheFlashLightsTheViewAndItsLastStateEndsInTheSameTic)
{
  SimStart(kSimRoom, best_compatibility);
  SimReadyWeapon(wp_pistol);
  player_t *p = SimPlayer();
  int full = Ammo(am_clip);
  ASSERT_TRUE(FireUntil(am_clip, full - 1));
  EXPECT_EQ(p->psprites[ps_flash].state, &states[S_PISTOLFLASH]);
  EXPECT_EQ(p->extralight, 1);
  // Seven tics of flash counting the tic of the shot (the flash counts down
  // right after the weapon in the same pass), then a zero-tic state puts the
  // light out and ends the sprite in one step.
  SimTics(5, SimCmd(0));
  EXPECT_EQ(p->extralight, 1);
  SimTic(SimCmd(0));
  EXPECT_EQ(p->extralight, 0);
  EXPECT_EQ(p->psprites[ps_flash].state, nullptr);
}

TEST_F(Weapons, TheSuperShotgunDrawsFivePerPellet)
{
  SimStart(kSimRoom, best_compatibility);
  demo_insurance = 1;
  SimReadyWeapon(wp_supershotgun);
  uint32_t before = rng.seed[pr_shotgun];
  int full = Ammo(am_shell);
  ASSERT_TRUE(FireUntil(am_shell, full - 2));
  EXPECT_EQ(SimDrawsSince(pr_shotgun, before), 100);
}

TEST_F(Weapons, AWeaponNumberPastTheTableRaisesNothingAndWarns)
{
  for (int pending : {9, 12}) {
    SCOPED_TRACE(pending);
    SimStart(kSimRoom, best_compatibility);
    SimReadyWeapon(wp_pistol);
    player_t *p = SimPlayer();
    p->pendingweapon = (weapontype_t)pending;
    testing::internal::CaptureStdout();
    SimTics(40, kFire);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("P_BringUpWeapon: weaponinfo overrun has occured."), std::string::npos);
    EXPECT_EQ(p->psprites[ps_weapon].state, nullptr);
    EXPECT_EQ(p->readyweapon, pending);
    EXPECT_TRUE(P_CheckAmmo(p));
    // A real weapon brings the sprite back.
    p->readyweapon = p->pendingweapon = wp_pistol;
    P_BringUpWeapon(p);
    SimTics(30, SimCmd(0));
    EXPECT_TRUE(SimWeaponReady());
  }
}

}  // namespace
