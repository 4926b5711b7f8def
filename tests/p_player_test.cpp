// The players' thinking on generated maps: view height and bob by level,
// jumps, the dead player's view, power counters and the colormap.

#include <gtest/gtest.h>

#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "m_configvars.h"
#include "p_heights.h"
#include "p_map.h"
#include "p_move.h"
#include "p_player.h"
#include "p_setup.h"
#include "r_main.h"
#include "sim_support.h"

namespace {

TEST(PlayerView, TheEyeBobsByTheFormulaOfEachLevel)
{
  struct Case {
    int level;
    int bobbing;
    bool bobs;
    bool own_momentum;  // the bob follows the player's effort, not the body
  } cases[] = {
      {wirplan_compatibility, 0, true, false},  // the first engine always bobs
      {zell_202_compatibility, 0, false, false},
      {zell_202_compatibility, 1, true, false},
      {best_compatibility, 0, false, true},
      {best_compatibility, 1, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " bobbing " << c.bobbing);
    SimStart(kSimHall, c.level);
    player_bobbing = c.bobbing;
    player_t *p = SimPlayer();
    mobj_t *mo = SimBody();
    const fixed_t thrust = FixedMul(50 * ORIG_FRICTION_FACTOR, finecosine[0]);
    fixed_t own = 0;
    for (int tic = 0; tic < 30; tic++) {
      int time = leveltime;
      fixed_t body = mo->momx + thrust, bodyy = mo->momy + FixedMul(50 * ORIG_FRICTION_FACTOR, finesine[0]);
      own += thrust;
      SimTic(SimCmd(50));
      fixed_t bob = 0;
      if (c.bobs) {
        if (c.own_momentum)
          bob = FixedMul(own, own) >> 2;  // the sideways part is below a fraction here
        else
          bob = (FixedMul(body, body) + FixedMul(bodyy, bodyy)) >> 2;
        if (bob > 16 * FRACUNIT)
          bob = 16 * FRACUNIT;
      }
      if (c.own_momentum)
        own = FixedMul(own, ORIG_FRICTION);
      if (c.bobs && c.own_momentum)
        EXPECT_NEAR(p->bob, bob, 2) << tic;
      else
        ASSERT_EQ(p->bob, bob) << tic;
      fixed_t offset = FixedMul(p->bob / 2, finesine[(FINEANGLES / 20 * time) & FINEMASK]);
      ASSERT_EQ(p->viewz, VIEWHEIGHT + offset) << tic;  // the floor is at 0
    }
    if (!c.bobs)
      EXPECT_EQ(p->viewz, mo->z + VIEWHEIGHT);
    else
      EXPECT_EQ(p->bob, 16 * FRACUNIT);  // a run bobs at the full amplitude
  }
}

TEST(PlayerView, TheEyeStaysFourUnitsUnderTheCeiling)
{
  SimStart(kSimHall, best_compatibility);
  player_t *p = SimPlayer();
  mobj_t *mo = SimBody();
  // A ceiling pressed down to 40 units over the player's head.
  sectors[0].ceilingheight = 40 * FRACUNIT;
  P_MapStart();
  P_CheckSector(&sectors[0], vfalse);
  P_MapEnd();
  SimTic(SimCmd(0));
  EXPECT_EQ(p->viewz, 36 * FRACUNIT);
  // Also in the air.
  mo->z = 2 * FRACUNIT;
  mo->momz = FRACUNIT;
  SimTic(SimCmd(0));
  EXPECT_EQ(p->viewz, 36 * FRACUNIT);
}

TEST(PlayerMove, JumpsNeedTheToleranceTheGroundAndEighteenCommands)
{
  for (int allow : {0, 1}) {
    SimStart(kSimHall, best_compatibility);
    default_comperr[comperr_allowjump] = allow;
    player_t *p = SimPlayer();
    mobj_t *mo = SimBody();
    upmove = 1;
    SimTic(SimCmd(0));
    if (!allow) {
      EXPECT_EQ(mo->z, 0);
      EXPECT_EQ(p->jumpTics, 0);
      continue;
    }
    // Up at 9 units, one less each tic after the first.
    EXPECT_EQ(p->jumpTics, 18);
    EXPECT_EQ(mo->z, 9 * FRACUNIT);
    EXPECT_EQ(mo->momz, 8 * FRACUNIT);
    int tics = 1;
    while (mo->z > 0) {
      SimTic(SimCmd(0));
      tics++;
      EXPECT_EQ(p->jumpTics, tics <= 19 ? 19 - tics : 0);
    }
    // It lands after more than 18 commands, so the next jump follows at once.
    EXPECT_GT(tics, 18);
    SimTic(SimCmd(0));
    EXPECT_EQ(p->jumpTics, 18);
    EXPECT_GT(mo->z, 0);
    default_comperr[comperr_allowjump] = 0;
    upmove = 0;
  }
}

TEST(PlayerDeath, ADeadPlayerTurnsToItsKillerAndSinks)
{
  SimStart(kSimHall, best_compatibility);
  player_t *p = SimPlayer();
  mobj_t *mo = SimBody();
  mobj_t *killer = SimSpawn(MT_POSSESSED, 64, 40);  // due south
  P_SetTarget(&p->attacker, killer);
  p->playerstate = PST_DEAD;
  p->health = mo->health = 0;
  p->damagecount = 30;
  const angle_t facing = R_PointToAngle2(mo->x, mo->y, killer->x, killer->y);
  const angle_t ang5 = ANG90 / 18;

  int turns = 0;
  while (mo->angle != facing) {
    angle_t before = mo->angle;
    SimTic(SimCmd(0));
    if (mo->angle != facing) {
      // Five degrees a tic the short way round; the tint holds meanwhile.
      EXPECT_EQ(mo->angle, before - ang5);
      EXPECT_EQ(p->damagecount, 30);
    }
    ASSERT_LT(++turns, 40);
  }
  // 90 degrees in 5-degree steps; the last step snaps onto the killer.
  EXPECT_TRUE(turns == 18 || turns == 19) << turns;
  int tint = p->damagecount;
  SimTic(SimCmd(0));
  EXPECT_EQ(p->damagecount, tint - 1);
  // The eye sank one unit a tic to 6 units.
  SimTics(40, SimCmd(0));
  EXPECT_EQ(p->viewheight, 6 * FRACUNIT);
  EXPECT_EQ(p->viewz, mo->z + 6 * FRACUNIT);
  // Use asks to be reborn.
  EXPECT_EQ(p->playerstate, PST_DEAD);
  SimTic(SimCmd(0, 0, 0, BT_USE));
  EXPECT_EQ(p->playerstate, PST_REBORN);
}

TEST(PlayerThink, PowersCountAndColourTheView)
{
  SimStart(kSimHall, best_compatibility);
  player_t *p = SimPlayer();
  mobj_t *mo = SimBody();
  p->powers[pw_strength] = 1;
  p->powers[pw_invisibility] = 2;
  p->powers[pw_allmap] = 5;
  p->powers[pw_ironfeet] = 3;
  p->bonuscount = 2;
  mo->flags |= MF_SHADOW;
  SimTic(SimCmd(0));
  EXPECT_EQ(p->powers[pw_strength], 2);
  EXPECT_EQ(p->powers[pw_invisibility], 1);
  EXPECT_NE(mo->flags & MF_SHADOW, 0u);
  SimTic(SimCmd(0));
  EXPECT_EQ(p->powers[pw_invisibility], 0);
  EXPECT_EQ(mo->flags & MF_SHADOW, 0u);
  EXPECT_EQ(p->powers[pw_allmap], 5);
  EXPECT_EQ(p->powers[pw_ironfeet], 1);
  EXPECT_EQ(p->bonuscount, 0);

  // The last 128 tics of invulnerability blink every 8 tics; a negative
  // counter never runs out.
  struct Case {
    int invuln, infrared, onpowers, colormap;
  } cases[] = {
      {131, 0, 1, 32}, {129, 0, 1, 0}, {128, 0, 1, 32}, {121, 0, 1, 32}, {118, 0, 1, 0},
      {-1, 0, 1, 32},  {131, 0, 0, 0}, {0, 131, 1, 1},  {0, 118, 1, 0},   {0, 121, 1, 1},
  };
  for (const Case &c : cases) {
    p->powers[pw_invulnerability] = c.invuln;
    p->powers[pw_infrared] = c.infrared;
    palette_onpowers = c.onpowers;
    SimTic(SimCmd(0));
    EXPECT_EQ(p->fixedcolormap, c.colormap) << c.invuln << " " << c.infrared;
  }
  EXPECT_EQ(p->powers[pw_invulnerability], 0);
  palette_onpowers = 1;
  p->powers[pw_invulnerability] = -1;
  SimTics(3, SimCmd(0));
  EXPECT_EQ(p->powers[pw_invulnerability], -1);
}

}  // namespace
