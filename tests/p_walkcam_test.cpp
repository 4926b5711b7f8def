// The walk camera on generated maps, tic by tic: its speeds forward and
// sideways, its height over steps and a moving floor, walking through walls,
// the fire key's return to the first player, and standing still under a menu.
// The game itself must not notice: the world dump stays that of a run
// without the camera.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_state.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_main.h"
#include "sim_support.h"
#include "tables.h"

namespace {

// A lane along x: a 24-unit step up onto a platform, then, after a void
// (no sector between x 512 and 640), a room at floor 8.
const char *kLane =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=200\n"
    "  rect 0,0 256,128\n"
    "sector floor=24 ceil=200\n"
    "  rect 256,0 512,128\n"
    "sector floor=8 ceil=200\n"
    "  rect 640,0 1024,128\n"
    "thing 1 64,64 angle=0\n";

struct WalkCam : ::testing::Test {
  void SetUp() override
  {
    SimStart(kLane, best_compatibility);
    memset(gamekeydown, 0, sizeof(gamekeydown));
    mousex = mousey = mlooky = 0;
    menuactive = 0;
    autorun = 0;
    walkcamera = {};
    walkcamera.type = 2;
    P_SyncWalkcam(vtrue, vtrue);
  }
  void TearDown() override
  {
    memset(gamekeydown, 0, sizeof(gamekeydown));
    walkcamera = {};
    menuactive = 0;
  }
  static void Hold(int key, bool down = true) { gamekeydown[key] = down; }
};

TEST_F(WalkCam, RunsAtItsOwnSpeedsWithoutCollision)
{
  const fixed_t x0 = walkcamera.x, y0 = walkcamera.y;
  Hold(key_up);
  Hold(key_speed);
  SimTic(SimCmd(0));
  // 50 x 0x3a00 along angle 0, through the fine tables (whose entries sit
  // half a step off the axes).
  EXPECT_EQ(walkcamera.x - x0, FixedMul(742400, finecosine[0]));
  EXPECT_EQ(walkcamera.y - y0, FixedMul(742400, finesine[0]));
  EXPECT_NEAR(hypot(walkcamera.x - x0, walkcamera.y - y0), 742400, 16);  // FixedMul truncates
  EXPECT_EQ(walkcamera.z, Units(41));

  // Walking: 25 x 0x3a00 a tic.
  Hold(key_speed, false);
  fixed_t x = walkcamera.x;
  SimTic(SimCmd(0));
  EXPECT_EQ(walkcamera.x - x, FixedMul(25 * 0x3a00, finecosine[0]));

  // Sideways at running speed: 40 x 0x26aa along angle - 90 degrees.
  Hold(key_up, false);
  Hold(key_speed);
  Hold(key_straferight);
  x = walkcamera.x;
  fixed_t y = walkcamera.y;
  SimTic(SimCmd(0));
  const unsigned right = (0u - ANG90) >> ANGLETOFINESHIFT;
  EXPECT_EQ(walkcamera.x - x, FixedMul(395920, finecosine[right]));
  EXPECT_EQ(walkcamera.y - y, FixedMul(395920, finesine[right]));
  EXPECT_NEAR(hypot(walkcamera.x - x, walkcamera.y - y), 395920, 16);

  // Walking east the camera climbs the step, crosses the void and lands in
  // the far room, always 41 units over the floor under it.
  Hold(key_straferight, false);
  Hold(key_up);
  walkcamera.y = Units(64);
  bool step = false, far = false;
  for (int tic = 0; tic < 80 && walkcamera.x < Units(900); tic++) {
    SimTic(SimCmd(0));
    if (walkcamera.x > Units(300) && walkcamera.x < Units(500)) {
      EXPECT_EQ(walkcamera.z, Units(24 + 41));
      step = true;
    }
    if (walkcamera.x > Units(660)) {
      EXPECT_EQ(walkcamera.z, Units(8 + 41));
      far = true;
    }
  }
  EXPECT_TRUE(step && far);

  // A floor that moves under the camera carries it.
  sector_t *sec = R_PointInSubsector(walkcamera.x, walkcamera.y)->sector;
  Hold(key_up, false);
  sec->floorheight = Units(40);
  SimTic(SimCmd(0));
  EXPECT_EQ(walkcamera.z, Units(40 + 41));
}

TEST_F(WalkCam, TurnsByKeyAndMouseAndLeavesTheGameAlone)
{
  Hold(key_left);
  SimTic(SimCmd(0));
  EXPECT_EQ(walkcamera.angle, (angle_t)(640 / 8) << 19) << "the normal turn, no slow start";
  Hold(key_left, false);

  // Mouse motion turns it and is used up; with strafe held it slides.
  mousex = 80;
  const angle_t a = walkcamera.angle;
  SimTic(SimCmd(0));
  EXPECT_EQ(walkcamera.angle, a - ((angle_t)(80 / 8) << 19));
  EXPECT_EQ(mousex, 0);

  // The body never moved: only the camera did.
  walkcamera.type = 0;
  SimStart(kLane, best_compatibility);
  SimTics(3, SimCmd(0));
  const std::string plain = SimDump();
  SetUp();
  Hold(key_up);
  Hold(key_left);
  mousex = 40;
  SimTics(3, SimCmd(0));
  EXPECT_EQ(SimDump(), plain);
}

TEST_F(WalkCam, FireReturnsToTheFirstPlayerAndAMenuStopsIt)
{
  Hold(key_up);
  SimTics(5, SimCmd(0));
  ASSERT_NE(walkcamera.x, SimBody()->x);
  Hold(key_up, false);

  Hold(key_fire);
  SimTic(SimCmd(0));
  EXPECT_EQ(walkcamera.x, players[0].mo->x);
  EXPECT_EQ(walkcamera.y, players[0].mo->y);
  EXPECT_EQ(walkcamera.angle, players[0].mo->angle);
  Hold(key_fire, false);

  menuactive = 1;
  Hold(key_up);
  mousex = 100;
  const fixed_t x = walkcamera.x;
  SimTics(3, SimCmd(0));
  EXPECT_EQ(walkcamera.x, x);
  EXPECT_EQ(mousex, 100) << "the camera leaves the motion alone under a menu";

  // Off, it does nothing at all.
  menuactive = 0;
  walkcamera.type = 0;
  SimTics(3, SimCmd(0));
  EXPECT_EQ(walkcamera.x, x);
}

TEST_F(WalkCam, LooksWithinThePitchLimits)
{
  movement_mouselook = 1;
  movement_maxviewpitch = 90;
  M_ChangeMaxViewPitch();
  mlooky = 8 * 2000;  // far past the upward limit
  SimTic(SimCmd(0));
  EXPECT_EQ(walkcamera.pitch, (angle_t)maxViewPitch & 0xFFFF0000u);
  mlooky = -8 * 4000;
  SimTic(SimCmd(0));
  EXPECT_EQ(walkcamera.pitch, (angle_t)minViewPitch & 0xFFFF0000u);
  movement_mouselook = 0;
  M_ChangeMaxViewPitch();
}

}  // namespace
