// Lifts and platforms on a generated map, tic by tic: a lift walked onto
// going down at 4 units a tic, waiting 105 tics and coming back; a lift
// reversing off a monster; perpetual platforms and their one pr_plats draw
// each, paused and restarted; the toggle platform's one-tic jumps; a
// change platform with nowhere to go; a waiting lift paused and resumed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"
#include "p_floor.h"
#include "p_map.h"
#include "p_plats.h"
#include "p_setup.h"
#include "p_spec.h"
#include "r_main.h"
#include "sim_support.h"

namespace {

// A hall H (floor 64) and a pit P (floor -64) joined by a lift L (tag 2)
// whose lines are WR lift triggers; in H two low platforms (floor 32, tag
// 3), a toggle sector (tag 6) and a raised ledge (floor 100, tag 7, special
// 9). The player starts in a closed cell of its own, out of every monster's
// sight.
const char *const kLifts =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector floor=64 ceil=192\n"
    "  rect 0,0 256,256\n"
    "  holerect 20,20 70,60\n"
    "  holerect 120,20 170,60\n"
    "  holerect 20,180 70,230\n"
    "  holerect 120,180 170,230\n"
    "sector floor=32 ceil=192 tag=3\n"
    "  rect 20,20 70,60\n"
    "sector floor=32 ceil=192 tag=3\n"
    "  rect 120,20 170,60\n"
    "sector floor=64 ceil=160 tag=6\n"
    "  rect 20,180 70,230\n"
    "sector floor=100 ceil=192 tag=7 special=9\n"
    "  rect 120,180 170,230\n"
    "sector floor=64 ceil=192 floorflat=FLOOR2 wall=SUPPORT1 outerlower=LIFT1 tag=2 "
    "edgespecial=88 edgetag=2\n"
    "  rect 256,64 320,192\n"
    "sector floor=-64 ceil=128\n"
    "  rect 320,0 576,256\n"
    "sector ceil=128\n"
    "  rect 1000,0 1200,200\n"
    "thing 1 1100,100\n";

const ticcmd_t kStand = SimCmd(0);

sector_t *Lift(void)
{
  return SimTaggedSector(2);
}

plat_t *Plat(int tag)
{
  return (plat_t *)SimTaggedSector(tag)->floordata;
}


TEST(Lifts, ALiftWalkedOntoGoesDownWaitsAndComesBack)
{
  SimStart(kLifts, best_compatibility);
  SimHearSounds();
  mobj_t *body = SimBody();
  P_MapStart();
  P_TeleportMove(body, Units(250), Units(128), vfalse);
  body->z = body->floorz;
  ASSERT_TRUE(P_TryMove(body, Units(270), Units(128), 0));  // over H's edge of L
  ASSERT_TRUE(P_TryMove(body, Units(288), Units(128), 0));  // on it
  P_MapEnd();
  ASSERT_NE(Plat(2), nullptr);
  EXPECT_EQ(Plat(2)->low, Units(-64));
  for (int tic = 1; tic <= 200; tic++) {
    SCOPED_TRACE(tic);
    SimTic(kStand);
    // 4 a tic down to -64, 105 tics there, 4 a tic back up, then gone.
    int want = tic <= 32 ? 64 - 4 * tic : tic <= 138 ? -64 : tic <= 170 ? -64 + 4 * (tic - 138) : 64;
    ASSERT_EQ(Lift()->floorheight, Units(want));
    ASSERT_EQ(body->z, Lift()->floorheight);  // the player rides it
    ASSERT_EQ(Lift()->floordata != nullptr, tic <= 170);
  }
  EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), Lift()->soundorg.id),
            (std::vector<std::string>{"pstart", "pstop", "pstart", "pstop"}));
}

TEST(Lifts, ALiftComingUpOntoAMonsterGoesBackDownAndWaits)
{
  SimStart(kLifts, best_compatibility);
  SimHearSounds();
  mobj_t *monster = SimSpawn(MT_POSSESSED, 288, 128);
  SimTriggerLine(88, 2, monster);  // monsters may set off lifts
  ASSERT_NE(Plat(2), nullptr);
  SimTics(40, kStand);
  ASSERT_EQ(Lift()->floorheight, Units(-64));
  ASSERT_EQ(monster->z, Units(-64));
  // The ceiling comes down to 100 while it waits: the monster (56 high)
  // stops the lift at 44 on its way up.
  Lift()->ceilingheight = Units(100);
  SimTics(98, kStand);
  ASSERT_EQ(Plat(2)->status, up);
  SimTics(28, kStand);
  EXPECT_EQ(Lift()->floorheight, Units(44));
  EXPECT_EQ(Plat(2)->status, down);
  EXPECT_EQ(Plat(2)->count, 105);
  SimTics(28, kStand);
  EXPECT_EQ(Lift()->floorheight, Units(-64));
  EXPECT_EQ(Plat(2)->status, waiting);
  SimTics(104, kStand);
  EXPECT_EQ(Plat(2)->status, waiting);
  SimTic(kStand);
  EXPECT_EQ(Plat(2)->status, up);
  EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), Lift()->soundorg.id),
            (std::vector<std::string>{"pstart", "pstop", "pstart", "pstart", "pstop", "pstart"}));
}

TEST(Platforms, PerpetualPlatformsDrawOnceEachAndPauseAndRestart)
{
  SimStart(kLifts, best_compatibility);
  demo_insurance = 1;  // every class its own seed: the draws are counted exactly
  // What the two draws will be.
  rng_t saved = rng;
  int first = P_Random(pr_plats) & 1, second = P_Random(pr_plats) & 1;
  rng = saved;
  uint32_t before = rng.seed[pr_plats];
  SimTriggerLine(87, 3, SimBody());
  EXPECT_EQ(SimDrawsSince(pr_plats, before), 2);
  sector_t *p1 = R_PointInSubsector(Units(45), Units(40))->sector;
  sector_t *p2 = R_PointInSubsector(Units(145), Units(40))->sector;
  ASSERT_TRUE(p1->floordata && p2->floordata);
  EXPECT_EQ(((plat_t *)p1->floordata)->status, first);
  EXPECT_EQ(((plat_t *)p2->floordata)->status, second);
  EXPECT_EQ(((plat_t *)p1->floordata)->low, Units(32));
  EXPECT_EQ(((plat_t *)p1->floordata)->high, Units(64));

  // Paused wherever it is, it holds still; its own trigger restarts it where
  // it was and starts nothing new: no draw.
  plat_t *plat = (plat_t *)p1->floordata;
  SimTics(140, kStand);
  plat_e was = plat->status;
  SimTriggerLine(89, 3, SimBody());  // stop
  EXPECT_EQ(plat->status, in_stasis);
  EXPECT_EQ(plat->oldstatus, was);
  EXPECT_EQ(plat->thinker.function, nullptr);
  fixed_t held = p1->floorheight;
  int count = plat->count;
  before = rng.seed[pr_plats];
  SimTics(300, kStand);
  EXPECT_EQ(p1->floorheight, held);
  EXPECT_EQ(plat->count, count);
  SimTriggerLine(87, 3, SimBody());
  EXPECT_EQ(SimDrawsSince(pr_plats, before), 0);
  EXPECT_EQ(plat->status, was);
  // It goes on for ever between its two ends.
  bool low = false, high = false;
  for (int tic = 0; tic < 600; tic++) {
    SimTic(kStand);
    low |= p1->floorheight == Units(32);
    high |= p1->floorheight == Units(64);
  }
  EXPECT_TRUE(low && high);
  EXPECT_EQ(p1->floordata, plat);
  demo_insurance = 0;
}

TEST(Platforms, TheTogglePlatformJumpsInOneTicAndPauses)
{
  SimStart(kLifts, best_compatibility);
  sector_t *t = SimTaggedSector(6);
  for (int use = 0; use < 3; use++) {
    SCOPED_TRACE(use);
    SimTriggerLine(211, 6, SimBody(), true);
    SimTic(kStand);
    EXPECT_EQ(t->floorheight, use % 2 ? Units(64) : Units(160));
    ASSERT_NE(Plat(6), nullptr);
    EXPECT_EQ(Plat(6)->status, in_stasis);
    SimTics(20, kStand);
    EXPECT_EQ(t->floorheight, use % 2 ? Units(64) : Units(160));
  }
  int toggles = 0;
  for (platlist_t *pl = activeplats; pl; pl = pl->next)
    toggles += pl->plat->type == toggleUpDn;
  EXPECT_EQ(toggles, 1);
}

TEST(Platforms, AChangePlatformWithNowhereHigherEndsInItsFirstTic)
{
  struct {
    int level;
    fixed_t floor;
  } cases[] = {
      {best_compatibility, Units(100)},
      {vorn_12_compatibility, 0},  // the first version's next-higher floor is 0
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    SimStart(kLifts, c.level);
    SimHearSounds();
    sector_t *ledge = SimTaggedSector(7);
    SimTriggerLine(22, 7, SimBody());
    EXPECT_EQ(ledge->special, 0);
    EXPECT_EQ(ledge->floorpic, sectors[0].floorpic);  // the front sector's flat
    SimTic(kStand);
    EXPECT_EQ(ledge->floorheight, c.floor);
    EXPECT_EQ(ledge->floordata, nullptr);
    std::vector<std::string> heard = SimSoundsFrom(SimSoundsSince(), ledge->soundorg.id);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "pstop");
  }
}

TEST(Lifts, AWaitingLiftPausedResumesItsCountdown)
{
  SimStart(kLifts, best_compatibility);
  SimTriggerLine(88, 2, SimBody());
  SimTics(33 + 50, kStand);  // at the bottom, 50 tics into its wait
  plat_t *plat = Plat(2);
  ASSERT_EQ(plat->status, waiting);
  ASSERT_EQ(plat->count, 55);
  SimTriggerLine(89, 2, SimBody());
  EXPECT_EQ(plat->oldstatus, waiting);
  SimTics(500, kStand);
  EXPECT_EQ(plat->count, 55);
  SimTriggerLine(87, 2, SimBody());  // a perpetual line of the tag wakes it
  EXPECT_EQ(Plat(2), plat);
  SimTics(54, kStand);
  EXPECT_EQ(plat->status, waiting);
  SimTic(kStand);
  EXPECT_EQ(plat->status, up);
}

}  // namespace
