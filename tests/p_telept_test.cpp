// Teleporters on generated maps: walking onto the sample's pad, the classic
// teleport's fogs, freeze and marker choice, what is refused, the first
// engine's kept height, the silent teleport's turn, and the line-to-line
// teleport's mirrored position and step-down.

#include <gtest/gtest.h>

#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "level_support.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_telept.h"
#include "r_main.h"
#include "sim_support.h"
#include "tables.h"

namespace {

// Room A with a walk-over teleporter line (97, WR) at x=256, its front on
// the west; room B (tag 1) holds two markers; rooms C (tag 2, none) and D
// (tag 2, one) test the order of tagged sectors; a ledge E in A is 64 high.
const char *kTele =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 512,512\n"
    "  holerect 384,384 448,448\n"
    "sector floor=64 ceil=256\n"
    "  rect 384,384 448,448\n"
    "line 256,384 256,128 special=97 tag=1\n"
    "line 128,480 64,480 special=97 tag=2\n"
    "sector ceil=256 tag=1\n"
    "  rect 1024,0 1536,512\n"
    "sector ceil=256 tag=2\n"
    "  rect 2048,0 2304,256\n"
    "sector ceil=256 tag=2\n"
    "  rect 2560,0 2816,256\n"
    "thing 1 64,256 angle=0\n"
    "thing 14 1280,256 angle=90\n"
    "thing 14 1400,256 angle=180\n"
    "thing 14 2688,128 angle=270\n";

line_t *LineWith(int special, int tag)
{
  for (int i = 0; i < numlines; i++)
    if (lines[i].special == special && lines[i].tag == tag)
      return &lines[i];
  return nullptr;
}

int Call(int (*ev)(line_t *, int, mobj_t *), line_t *line, int side, mobj_t *thing)
{
  P_MapStart();
  int r = ev(line, side, thing);
  P_MapEnd();
  return r;
}

TEST(Teleport, WalkingOntoTheSamplePadSendsThePlayerToTheOtherMarker)
{
  SimStart(SampleMapText(1), best_compatibility);
  mobj_t *mo = SimBody();
  // South of pad T2 (64,384 .. 128,448), facing north onto it.
  P_MapStart();
  ASSERT_TRUE(P_TeleportMove(mo, Units(96), Units(340), vfalse));
  P_MapEnd();
  mo->angle = ANG90;
  const mobj_t *marker = nullptr;
  for (mobj_t *m : SimFind(MT_TELEPORTMAN))
    if (m->x == Units(1216) && m->y == Units(736))
      marker = m;
  ASSERT_NE(marker, nullptr);

  int tics = 0;
  while (mo->x != marker->x || mo->y != marker->y) {
    SimTic(SimCmd(25));
    ASSERT_LT(++tics, 70);
  }
  EXPECT_EQ(mo->z, Units(-64));
  EXPECT_EQ(mo->angle, ANG90);
  EXPECT_EQ(mo->momx | mo->momy | mo->momz, 0);
  EXPECT_EQ(mo->reactiontime, 18);
  EXPECT_EQ(SimFind(MT_TFOG).size(), 2u);

  // Frozen for 18 tics, whatever the command, then free to walk again.
  for (int i = 0; i < 18; i++) {
    SimTic(SimCmd(50));
    ASSERT_EQ(mo->x, marker->x) << i;
    ASSERT_EQ(mo->y, marker->y) << i;
  }
  SimTic(SimCmd(50));
  EXPECT_GT(mo->y, marker->y);
}

TEST(Teleport, TheClassicTeleportMovesOnlyWhatMayGo)
{
  SimStart(kTele, best_compatibility);
  mobj_t *mo = SimBody();
  line_t *line = LineWith(97, 1);
  ASSERT_NE(line, nullptr);

  // Crossed from the back, or a missile: nothing happens.
  EXPECT_EQ(Call(EV_Teleport, line, 1, mo), 0);
  mobj_t *rocket = SimSpawn(MT_ROCKET, 200, 256, Units(32));
  EXPECT_EQ(Call(EV_Teleport, line, 0, rocket), 0);
  EXPECT_EQ(rocket->x, Units(200));
  EXPECT_TRUE(SimFind(MT_TFOG).empty());

  // A monster goes, with both fogs and their sounds, but is not frozen; the
  // first marker of the ring wins.
  SimHearSounds();
  mobj_t *monster = SimSpawn(MT_POSSESSED, 200, 100);
  monster->reactiontime = 0;
  ASSERT_EQ(Call(EV_Teleport, line, 0, monster), 1);
  EXPECT_EQ(monster->x, Units(1280));
  EXPECT_EQ(monster->y, Units(256));
  EXPECT_EQ(monster->angle, ANG90);
  EXPECT_EQ(monster->reactiontime, 0);
  std::vector<mobj_t *> fogs = SimFind(MT_TFOG);
  ASSERT_EQ(fogs.size(), 2u);
  EXPECT_EQ(fogs[0]->x, Units(200));
  // 20 units in front of the marker.
  EXPECT_EQ(fogs[1]->x, Units(1280) + 20 * finecosine[ANG90 >> ANGLETOFINESHIFT]);
  EXPECT_EQ(fogs[1]->y, Units(256) + 20 * finesine[ANG90 >> ANGLETOFINESHIFT]);
  std::vector<sim_sound_t> sounds = SimSoundsSince();
  EXPECT_EQ(SimSoundsFrom(sounds, fogs[0]->id), std::vector<std::string>{"telept"});
  EXPECT_EQ(SimSoundsFrom(sounds, fogs[1]->id), std::vector<std::string>{"telept"});

  // A marker in the second tagged sector is used when the first has none.
  EXPECT_EQ(P_TeleportDestination(LineWith(97, 2))->x, Units(2688));
}

TEST(Teleport, OnlyTheFirstEnginesLastReleaseKeepsTheHeightOfALedge)
{
  for (int level : {(int)finalvorn_compatibility, (int)frelmot_compatibility, (int)best_compatibility}) {
    SCOPED_TRACE(level);
    SimStart(kTele, level);
    mobj_t *mo = SimBody();
    P_MapStart();
    ASSERT_TRUE(P_TeleportMove(mo, Units(416), Units(416), vfalse));
    P_MapEnd();
    mo->z = mo->floorz;
    ASSERT_EQ(mo->z, Units(64));
    ASSERT_EQ(Call(EV_Teleport, LineWith(97, 1), 0, mo), 1);
    EXPECT_EQ(mo->z, level == finalvorn_compatibility ? Units(64) : 0);
    EXPECT_EQ(SimPlayer()->viewz, mo->z + SimPlayer()->viewheight);
    // It falls from there.
    SimTics(20, SimCmd(0));
    EXPECT_EQ(mo->z, 0);
  }
}

// Rooms for the silent teleports: in room F a silent teleporter (208, tag 3)
// and a line teleporter (244, tag 4), both running south with their fronts
// on the west; room G (tag 3) holds a marker facing west; the exit line (tag
// 4, 256 long, running east) lies between room H and a step I 32 up, so that
// its front is the lower side.
const char *kSilent =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 512,512\n"
    "sector ceil=256 tag=3\n"
    "  rect 1024,0 1536,512\n"
    "sector ceil=256\n"
    "  rect 2048,0 2560,512\n"
    "sector floor=32 ceil=256\n"
    "  rect 2048,512 2560,1024\n"
    "line 256,320 256,192 special=244 tag=4\n"
    "line 384,320 384,192 special=208 tag=3\n"
    "line 2176,512 2432,512 tag=4\n"
    "thing 1 64,256 angle=0\n"
    "thing 14 1280,256 angle=180\n";

TEST(Teleport, ASilentTeleportTurnsTheThingAndItsMomentumByOneAngle)
{
  SimStart(kSilent, best_compatibility);
  mobj_t *mo = SimBody();
  line_t *line = LineWith(208, 3);
  ASSERT_NE(line, nullptr);
  P_MapStart();
  ASSERT_TRUE(P_TeleportMove(mo, Units(370), Units(200), vfalse));
  P_MapEnd();
  mo->angle = 0;
  mo->momx = Units(10);
  mo->momy = 0;
  mo->z = mo->floorz;

  // The line runs south (270 degrees), the marker faces west (180): the
  // thing turns by 270 - 180 + 90 degrees, and its momentum with it, so that
  // it runs on at its speed.
  ASSERT_EQ(Call(EV_SilentTeleport, line, 0, mo), 1);
  EXPECT_EQ(mo->x, Units(1280));
  EXPECT_EQ(mo->y, Units(256));
  EXPECT_EQ(mo->angle, ANG180);
  EXPECT_EQ(mo->momx, FixedMul(Units(10), finecosine[ANG180 >> ANGLETOFINESHIFT]));
  EXPECT_EQ(mo->momy, FixedMul(Units(10), finesine[ANG180 >> ANGLETOFINESHIFT]));
  EXPECT_NEAR(mo->momx, -Units(10), 16);
  EXPECT_EQ(mo->z, mo->floorz);
  EXPECT_EQ(mo->reactiontime, 0);
  EXPECT_TRUE(SimFind(MT_TFOG).empty());
}

TEST(Teleport, ALineTeleportMirrorsThePositionAndStepsDownOntoTheBackSide)
{
  SimStart(kSilent, best_compatibility);
  mobj_t *mo = SimBody();
  line_t *line = LineWith(244, 4);
  line_t *exit = LineWith(0, 4);
  ASSERT_NE(exit, nullptr);
  ASSERT_NE(exit->backsector, nullptr);
  ASSERT_LT(exit->frontsector->floorheight, exit->backsector->floorheight);

  // A quarter along the source line (which runs from y=320 down to y=192).
  P_MapStart();
  ASSERT_TRUE(P_TeleportMove(mo, Units(250), Units(288), vfalse));
  P_MapEnd();
  mo->z = mo->floorz + Units(8);  // in the air, 8 above its floor
  mo->momx = Units(4);
  mo->angle = 0;
  angle_t turn = R_PointToAngle2(0, 0, exit->dx, exit->dy) - R_PointToAngle2(0, 0, line->dx, line->dy) + ANG180;

  P_MapStart();
  ASSERT_EQ(EV_SilentLineTeleport(line, 0, mo, 0), 1);
  P_MapEnd();
  // Mirrored: a quarter from the exit's second vertex going back, nudged
  // onto the back side.
  EXPECT_EQ(mo->x, Units(2432 - 64));
  EXPECT_GT(mo->y, Units(512));
  EXPECT_LE(mo->y, Units(512) + 10);
  EXPECT_EQ(P_PointOnLineSide(mo->x, mo->y, exit), 1);
  EXPECT_EQ(mo->z, exit->backsector->floorheight + Units(8));
  EXPECT_EQ(mo->angle, turn);
  EXPECT_EQ(mo->momx, FixedMul(Units(4), finecosine[turn >> ANGLETOFINESHIFT]));
  EXPECT_EQ(mo->momy, FixedMul(Units(4), finesine[turn >> ANGLETOFINESHIFT]));
}

}  // namespace
