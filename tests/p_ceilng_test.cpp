// Ceilings and crushers on a generated map, tic by tic: a crusher slowing
// to 1/8 unit on a thing, paused and resumed by its lines, the fast crusher
// keeping its speed, the silent one's sounds, a lowering ceiling that only
// slows, raising to a lower neighbour in one tic, and the list emptied at
// level start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "p_ceilng.h"
#include "p_floor.h"
#include "p_map.h"
#include "p_setup.h"
#include "p_spec.h"
#include "sim_support.h"

namespace {

// The crusher sector C (tag 4, ceiling 128) in a room whose ceiling is 160;
// the player, in god mode so that it is pressed but never killed, stands in
// C. A second sector D (tag 5) stands empty.
const char *const kCrusher =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=160\n"
    "  rect 0,0 512,512\n"
    "  holerect 100,100 200,200\n"
    "  holerect 300,100 400,200\n"
    "sector ceil=128 tag=4\n"
    "  rect 100,100 200,200\n"
    "sector ceil=128 tag=5\n"
    "  rect 300,100 400,200\n"
    "thing 1 150,150\n";

const ticcmd_t kStand = SimCmd(0);

void Start(void)
{
  SimStart(kCrusher, best_compatibility);
  SimPlayer()->cheats |= CF_GODMODE;
}

// Sets off a line with the special and tag as if the player walked over it.
void Cross(int special, int tag)
{
  SimTriggerLine(special, tag, SimBody());
}

ceiling_t *Mover(int tag)
{
  return (ceiling_t *)SimTaggedSector(tag)->ceilingdata;
}

TEST(Crushers, ACrusherSlowsOnAThingPausesAndResumes)
{
  Start();
  sector_t *c = SimTaggedSector(4);
  Cross(25, 4);
  ASSERT_NE(Mover(4), nullptr);
  EXPECT_EQ(Mover(4)->bottomheight, Units(8));
  // Down a unit a tic to the player's head at 56...
  SimTics(72, kStand);
  EXPECT_EQ(c->ceilingheight, Units(56));
  EXPECT_EQ(Mover(4)->speed, FRACUNIT);
  // ...then on into it at 1/8 unit.
  SimTic(kStand);
  EXPECT_EQ(Mover(4)->speed, FRACUNIT / 8);
  SimTics(8, kStand);
  EXPECT_EQ(c->ceilingheight, Units(54));

  // Line 57 pauses it where it is; it stays listed, with no think function.
  Cross(57, 4);
  ceiling_t *mover = Mover(4);
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->direction, 0);
  EXPECT_EQ(mover->olddirection, -1);
  EXPECT_EQ(mover->thinker.function, nullptr);
  fixed_t held = c->ceilingheight;
  SimTics(50, kStand);
  EXPECT_EQ(c->ceilingheight, held);
  // A second crusher line on the busy sector restarts it, in its direction.
  Cross(25, 4);
  EXPECT_EQ(Mover(4), mover);
  EXPECT_EQ(mover->direction, -1);
  SimTic(kStand);
  EXPECT_EQ(c->ceilingheight, held - FRACUNIT / 8);

  // At the bottom it rises again at a unit a tic, back to 128, and turns.
  int tics = 0;
  while (mover->direction == -1 && tics++ < 1000)
    SimTic(kStand);
  EXPECT_EQ(c->ceilingheight, Units(8));
  EXPECT_EQ(mover->speed, FRACUNIT);
  SimTics(10, kStand);
  EXPECT_EQ(c->ceilingheight, Units(18));
}

TEST(Crushers, TheFastCrusherKeepsItsSpeedTheSilentOneOnlyStops)
{
  struct {
    int special;
    fixed_t speed;
    bool grinds;
  } cases[] = {
      {6, 2 * FRACUNIT, true},
      {141, FRACUNIT / 8, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.special);
    Start();
    SimHearSounds();
    Cross(c.special, 4);
    SimTics(80, kStand);  // well into the player
    EXPECT_EQ(Mover(4)->speed, c.speed);
    int tics = 0;
    while (Mover(4)->direction == -1 && tics++ < 1000)
      SimTic(kStand);
    std::vector<std::string> heard =
        SimSoundsFrom(SimSoundsSince(), SimTaggedSector(4)->soundorg.id);
    bool grinds = false;
    for (const std::string &name : heard)
      grinds |= name == "stnmov";
    EXPECT_EQ(grinds, c.grinds);
    EXPECT_EQ(heard.empty() ? "" : heard.back(), c.grinds ? "stnmov" : "pstop");
  }
}

TEST(Ceilings, LowerAndCrushOnlySlowsAndNeverHurts)
{
  Start();
  SimPlayer()->cheats &= ~CF_GODMODE;
  Cross(44, 4);
  SimTics(200, kStand);
  EXPECT_EQ(SimTaggedSector(4)->ceilingheight, Units(56));
  EXPECT_EQ(Mover(4)->speed, FRACUNIT / 8);
  EXPECT_EQ(SimPlayer()->health, 100);
}

TEST(Ceilings, RaiseToHighestEndsAtOnceBelowItsOwnCeiling)
{
  // D's ceiling is 128, the room's 160: up to 160 at a unit a tic. With the
  // room lowered to 100 the first tic sets it down to 100 and it ends.
  for (int room : {160, 100}) {
    SCOPED_TRACE(room);
    Start();
    sectors[0].ceilingheight = Units(room);
    Cross(40, 5);  // the ceiling up, and the floor down to its lowest neighbour
    SimTic(kStand);
    if (room == 100) {
      EXPECT_EQ(SimTaggedSector(5)->ceilingheight, Units(100));
      EXPECT_EQ(Mover(5), nullptr);
    } else {
      EXPECT_EQ(SimTaggedSector(5)->ceilingheight, Units(129));
      SimTics(40, kStand);
      EXPECT_EQ(SimTaggedSector(5)->ceilingheight, Units(160));
      EXPECT_EQ(Mover(5), nullptr);
    }
  }
}

TEST(Crushers, StopMatchesTheTagAndANewLevelEmptiesTheList)
{
  Start();
  Cross(73, 4);  // WR: both crushers run
  Cross(73, 5);
  Cross(74, 5);  // WR stop: only D's
  EXPECT_EQ(Mover(4)->direction, -1);
  EXPECT_EQ(Mover(5)->direction, 0);
  int listed = 0;
  for (ceilinglist_t *cl = activeceilings; cl; cl = cl->next)
    listed++;
  EXPECT_EQ(listed, 2);
  Start();
  EXPECT_EQ(activeceilings, nullptr);
}

}  // namespace
