// Frame interpolation, run over real tics: a door, a lift and a wall
// scroller moving while the player walks and turns, frames drawn at set
// fractions between the tics; the view and the world values are the blends
// p + FixedMul(frac, c - p) during a frame and the tic's own values, bit for
// bit, after it. Also the switches that stop blending (paused, a menu), the
// restart when the viewed player changes, the list's growth and cap, swap
// removal, activation after a load, the side-view offset, and a player
// without a body.
//
// Most tests move their sectors and sides by hand right after each tic, as a
// mover's think does inside it, so that every fraction's value is known; one
// test sets off the real door and lift through their line actions, one runs
// the wall and floor scrollers a level starts.

#include <gtest/gtest.h>

#include <cstdint>

#include "d_loop.h"
#include "g_state.h"
#include "i_timer.h"
#include "level_support.h"
#include "m_fixed.h"
#include "p_doors.h"
#include "p_floor.h"
#include "p_map.h"
#include "p_plats.h"
#include "p_setup.h"
#include "p_scroll.h"
#include "d_items.h"
#include "d_player.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_walkcam.h"
#include "r_fps.h"
#include "r_main.h"
#include "sim_support.h"
#include "z_zone.h"

namespace {

uint32_t fake_ms;
uint32_t FakeMs(void) { return fake_ms; }

struct InterpTest : ::testing::Test {
  uint32_t (*saved_counter)(void) = nullptr;

  void SetUp() override
  {
    saved_counter = I_MillisecondCounter;
    I_MillisecondCounter = FakeMs;
    SimStart(kSimMovers, 17);
    movement_smooth = 1;
    interpolation_maxobjects = 0;
    viewangleoffset = 0;
    R_ResetViewInterpolation();
    displaytime = 0;
    interpolation_method = 0;
  }
  void TearDown() override
  {
    I_MillisecondCounter = saved_counter;
    movement_smooth = 0;
    paused = 0;
    menuactive = 0;
  }

  // A frame at `quarters` quarters of the way from the last tic to this one.
  // The last tic ran at 1000 and the next is due at 1100, so a frame at
  // 1000 + 100 * f shows f (the tic runner sets these after every tic).
  static void Frame(int quarters)
  {
    tic_vars.start = 1000;
    tic_vars.step = 100;
    fake_ms = 1000 + 25 * (uint32_t)quarters;
    R_InterpolateView(SimPlayer());
  }

};

fixed_t Blend(fixed_t p, fixed_t c, int quarters)
{
  return p + FixedMul(quarters * FRACUNIT / 4, c - p);
}

angle_t BlendAngle(angle_t p, angle_t c, int quarters)
{
  return p + (angle_t)FixedMul(quarters * FRACUNIT / 4, (fixed_t)(c - p));
}

TEST_F(InterpTest, MoversAndViewBlendAtEveryFractionAndComeBackExactly)
{
  sector_t *door = SimTaggedSector(1);
  sector_t *lift = SimTaggedSector(2);
  side_t *wall = &sides[0];
  SimAddThinker<vldoor_t>(T_VerticalDoor)->sector = door;
  plat_t *plat = SimAddThinker<plat_t>(T_PlatRaise);
  plat->sector = lift;
  plat->status = in_stasis;  // the test moves the floor itself
  scroll_t *scroller = SimAddThinker<scroll_t>(T_Scroll);
  scroller->type = sc_side;
  scroller->affectee = 0;
  SimTic(SimCmd(25, 0, 640));  // the new thinkers register on their first run
  ASSERT_EQ(numinterpolations, 3);
  EXPECT_NE(door->INTERP_SectorCeiling, 0);
  EXPECT_NE(lift->INTERP_SectorFloor, 0);
  EXPECT_NE(wall->INTERP_WallPanning, 0);
  Frame(4);  // the first frame of a viewer restarts its blend
  R_RestoreInterpolations();

  for (int tic = 0; tic < 4; tic++) {
    struct {
      fixed_t door, lift, row, tex, x, y, z;
      angle_t angle;
    } p, c;
    p = {door->ceilingheight, lift->floorheight, wall->rowoffset, wall->textureoffset, 0, 0, 0, 0};
    SimTic(SimCmd(25, 0, 640));
    // What the movers do inside the tic: a door opening at 2, a lift going
    // down at 4, a wall scrolling one unit left and up.
    door->ceilingheight += 2 * FRACUNIT;
    lift->floorheight -= 4 * FRACUNIT;
    wall->textureoffset += FRACUNIT;
    wall->rowoffset -= FRACUNIT;
    c = {door->ceilingheight, lift->floorheight, wall->rowoffset, wall->textureoffset,
         SimBody()->x, SimBody()->y, SimPlayer()->viewz, SimBody()->angle};
    p.x = SimBody()->PrevX;
    p.y = SimBody()->PrevY;
    p.z = SimPlayer()->prev_viewz;
    p.angle = SimPlayer()->prev_viewangle;
    ASSERT_NE(p.x, c.x);
    ASSERT_NE(p.angle, c.angle);

    for (int q = 0; q <= 4; q++) {
      SCOPED_TRACE(testing::Message() << "tic " << tic << " at " << q << "/4");
      Frame(q);
      EXPECT_EQ(tic_vars.frac, q * FRACUNIT / 4);
      EXPECT_EQ(viewx, Blend(p.x, c.x, q));
      EXPECT_EQ(viewy, Blend(p.y, c.y, q));
      EXPECT_EQ(viewz, Blend(p.z, c.z, q));
      EXPECT_EQ(viewangle, BlendAngle(p.angle, c.angle, q));
      EXPECT_EQ(door->ceilingheight, Blend(p.door, c.door, q));
      EXPECT_EQ(lift->floorheight, Blend(p.lift, c.lift, q));
      EXPECT_EQ(wall->rowoffset, Blend(p.row, c.row, q));
      EXPECT_EQ(wall->textureoffset, Blend(p.tex, c.tex, q));
      R_RestoreInterpolations();
      EXPECT_EQ(door->ceilingheight, c.door);
      EXPECT_EQ(lift->floorheight, c.lift);
      EXPECT_EQ(wall->rowoffset, c.row);
      EXPECT_EQ(wall->textureoffset, c.tex);
    }
  }
}

// The real movers, set off as a line's action would: their thinkers register
// on their first run, and every frame between two tics shows the blend of the
// heights the movers left at those tics.
TEST_F(InterpTest, ARealDoorAndLiftBlendBetweenTheHeightsTheirTicsLeave)
{
  sector_t *door = SimTaggedSector(1);
  sector_t *lift = SimTaggedSector(2);
  line_t doorline = {}, liftline = {};
  doorline.tag = 1;
  liftline.tag = 2;
  P_MapStart();
  ASSERT_EQ(EV_DoDoor(&doorline, openDoor), 1);
  ASSERT_EQ(EV_DoPlat(&liftline, downWaitUpStay, 0), 1);
  P_MapEnd();
  SimTic(SimCmd(0));
  ASSERT_EQ(numinterpolations, 2);
  EXPECT_NE(door->INTERP_SectorCeiling, 0);
  EXPECT_NE(lift->INTERP_SectorFloor, 0);
  Frame(4);
  R_RestoreInterpolations();

  int moved = 0;
  for (int tic = 0; tic < 12; tic++) {
    fixed_t pdoor = door->ceilingheight, plift = lift->floorheight;
    SimTic(SimCmd(0));
    fixed_t cdoor = door->ceilingheight, clift = lift->floorheight;
    moved += cdoor != pdoor && clift != plift;
    for (int q = 0; q <= 4; q++) {
      SCOPED_TRACE(testing::Message() << "tic " << tic << " at " << q << "/4");
      Frame(q);
      EXPECT_EQ(door->ceilingheight, Blend(pdoor, cdoor, q));
      EXPECT_EQ(lift->floorheight, Blend(plift, clift, q));
      R_RestoreInterpolations();
      EXPECT_EQ(door->ceilingheight, cdoor);
      EXPECT_EQ(lift->floorheight, clift);
    }
  }
  EXPECT_EQ(moved, 12) << "both movers move every tic of the test";
}

// The real scrollers a level starts: the west wall's (48) and the tagged
// floor's, moved by the diagonal line's vector (251). Frames between two tics
// show the blend of the offsets the scrollers left at those tics.
TEST_F(InterpTest, RealWallAndFlatScrollersBlendBetweenTheOffsetsTheirTicsLeave)
{
  SimStart("defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
           "sector ceil=256\n"
           "  rect 0,0 1024,512\n"
           "  holerect 600,100 664,164\n"
           "sector ceil=256 tag=3\n"
           "  rect 600,100 664,164\n"
           "line 0,512 0,0 special=48\n"
           "line 300,300 364,364 special=251 tag=3\n"
           "thing 1 100,256 angle=0\n",
           17);
  R_ResetViewInterpolation();
  side_t *wall = nullptr;
  for (int i = 0; i < numlines; i++)
    if (lines[i].special == 48)
      wall = &sides[lines[i].sidenum[0]];
  ASSERT_NE(wall, nullptr);
  sector_t *flat = SimTaggedSector(3);
  SimTic(SimCmd(0));
  EXPECT_NE(wall->INTERP_WallPanning, 0);
  EXPECT_NE(flat->INTERP_FloorPanning, 0);
  Frame(4);
  R_RestoreInterpolations();

  for (int tic = 0; tic < 8; tic++) {
    fixed_t ptex = wall->textureoffset, px = flat->floor_xoffs, py = flat->floor_yoffs;
    SimTic(SimCmd(0));
    fixed_t ctex = wall->textureoffset, cx = flat->floor_xoffs, cy = flat->floor_yoffs;
    ASSERT_EQ(ctex - ptex, FRACUNIT) << "the wall scrolls a unit a tic";
    ASSERT_EQ(cx - px, -2 * FRACUNIT) << "the floor moves by the line's vector / 32";
    ASSERT_EQ(cy - py, 2 * FRACUNIT);
    for (int q = 0; q <= 4; q++) {
      SCOPED_TRACE(testing::Message() << "tic " << tic << " at " << q << "/4");
      Frame(q);
      EXPECT_EQ(wall->textureoffset, Blend(ptex, ctex, q));
      EXPECT_EQ(flat->floor_xoffs, Blend(px, cx, q));
      EXPECT_EQ(flat->floor_yoffs, Blend(py, cy, q));
      R_RestoreInterpolations();
      EXPECT_EQ(wall->textureoffset, ctex);
      EXPECT_EQ(flat->floor_xoffs, cx);
      EXPECT_EQ(flat->floor_yoffs, cy);
    }
  }
}

TEST_F(InterpTest, FlatScrollersAndElevatorsDriveTheirValues)
{
  sector_t *lift = SimTaggedSector(2);
  sector_t *room = &sectors[0];
  SimAddThinker<elevator_t>(T_MoveElevator)->sector = lift;
  scroll_t *floor = SimAddThinker<scroll_t>(T_Scroll);
  floor->type = sc_floor;
  floor->affectee = 0;
  scroll_t *ceiling = SimAddThinker<scroll_t>(T_Scroll);
  ceiling->type = sc_ceiling;
  ceiling->affectee = 0;
  scroll_t *carry = SimAddThinker<scroll_t>(T_Scroll);
  carry->type = sc_carry;  // carries things; nothing drawn moves
  SimTic(SimCmd(0));
  EXPECT_EQ(numinterpolations, 4);
  EXPECT_NE(lift->INTERP_SectorFloor, 0);
  EXPECT_NE(lift->INTERP_SectorCeiling, 0);
  EXPECT_NE(room->INTERP_FloorPanning, 0);
  EXPECT_NE(room->INTERP_CeilingPanning, 0);

  SimTic(SimCmd(0));
  room->floor_xoffs += 8 * FRACUNIT;
  room->ceiling_yoffs -= 8 * FRACUNIT;
  Frame(2);
  EXPECT_EQ(room->floor_xoffs, 4 * FRACUNIT);
  EXPECT_EQ(room->ceiling_yoffs, -4 * FRACUNIT);
  R_RestoreInterpolations();
  EXPECT_EQ(room->floor_xoffs, 8 * FRACUNIT);
}

TEST_F(InterpTest, PausedOrInAMenuShowsTheTicExactly)
{
  sector_t *door = SimTaggedSector(1);
  SimAddThinker<vldoor_t>(T_VerticalDoor)->sector = door;
  SimTic(SimCmd(0));
  for (int stop = 0; stop < 3; stop++) {
    SCOPED_TRACE(stop);
    SimTic(SimCmd(25));
    door->ceilingheight += 2 * FRACUNIT;
    fixed_t c = door->ceilingheight;
    paused = stop == 0;
    menuactive = stop == 1;
    demoplayback = stop == 2;  // a menu over a demo still blends
    if (stop == 2)
      menuactive = 1;
    Frame(1);
    if (stop < 2) {
      EXPECT_EQ(tic_vars.frac, FRACUNIT);
      EXPECT_EQ(door->ceilingheight, c);
      EXPECT_FALSE(didInterp);
      EXPECT_EQ(viewx, SimBody()->x);
    } else {
      EXPECT_EQ(tic_vars.frac, FRACUNIT / 4);
      EXPECT_EQ(door->ceilingheight, c - 3 * FRACUNIT / 2);
    }
    R_RestoreInterpolations();
    EXPECT_EQ(door->ceilingheight, c);
    paused = 0;
    menuactive = 0;
    demoplayback = vfalse;
  }
}

TEST_F(InterpTest, ChangingTheViewedPlayerRestartsTheBlend)
{
  SimTic(SimCmd(25));
  SimTic(SimCmd(25));
  Frame(2);
  ASSERT_NE(viewx, SimBody()->x);  // walking: the frame shows a blend

  // A second player whose previous view is stale, from long ago; its body
  // stands still.
  player_t other = *SimPlayer();
  mobj_t body = *SimBody();
  body.PrevX = body.x;
  body.PrevY = body.y;
  body.angle = ANG90;
  other.mo = &body;
  other.prev_viewz = other.viewz - 10 * FRACUNIT;
  other.prev_viewangle = ANG270;
  R_InterpolateView(&other);
  EXPECT_EQ(viewx, body.x);
  EXPECT_EQ(viewz, other.viewz);  // no motion from before the change
  EXPECT_EQ(viewangle, ANG90);
  EXPECT_EQ(other.prev_viewz, other.viewz);
  EXPECT_EQ(other.prev_viewangle, ANG90);
}

TEST_F(InterpTest, SideViewOffsetTurnsTheViewBlendedOrNot)
{
  SimTic(SimCmd(0));
  viewangleoffset = (int)ANG90;
  for (int smooth = 0; smooth <= 1; smooth++) {
    movement_smooth = smooth;
    R_ResetViewInterpolation();
    Frame(2);
    EXPECT_EQ(viewangle, SimBody()->angle + ANG90) << smooth;
  }
}

TEST_F(InterpTest, APlayerWithoutABodyLeavesTheViewAlone)
{
  SimTic(SimCmd(0));
  sector_t *door = SimTaggedSector(1);
  SimAddThinker<vldoor_t>(T_VerticalDoor)->sector = door;
  SimTic(SimCmd(0));
  door->ceilingheight += 8 * FRACUNIT;
  viewx = 12345;
  player_t ghost = *SimPlayer();
  ghost.mo = nullptr;
  Frame(2);  // restarts nothing, blends the live player
  R_RestoreInterpolations();
  viewx = 12345;
  R_InterpolateView(&ghost);
  EXPECT_EQ(viewx, 12345);
  EXPECT_EQ(viewplayer, &ghost);
  EXPECT_FALSE(didInterp);
  EXPECT_EQ(door->ceilingheight, 8 * FRACUNIT);
}

TEST_F(InterpTest, ListGrowsTo256ThenToTheCapAndStops)
{
  interpolation_maxobjects = 300;
  std::vector<side_t> many(400);
  for (side_t &s : many) {
    s.INTERP_WallPanning = 0;
    R_SetInterpolation(INTERP_WallPanning, &s);
    if (numinterpolations == 1) {
      EXPECT_EQ(interpolations_max, 256);
    }
  }
  EXPECT_EQ(interpolations_max, 300);
  EXPECT_EQ(numinterpolations, 300);
  EXPECT_EQ(many[299].INTERP_WallPanning, 300);
  EXPECT_EQ(many[300].INTERP_WallPanning, 0);  // not blended
  R_SetInterpolation(INTERP_Vertex, &many[0]);  // never registered
  R_SetInterpolation(INTERP_WallPanning, &many[0]);  // not twice
  EXPECT_EQ(numinterpolations, 300);

  // Removal moves the last entry into the freed slot.
  R_StopInterpolation(INTERP_WallPanning, &many[10]);
  EXPECT_EQ(many[10].INTERP_WallPanning, 0);
  EXPECT_EQ(many[299].INTERP_WallPanning, 11);
  EXPECT_EQ(curipos[10].address, &many[299]);
  R_StopAllInterpolations();
  EXPECT_EQ(numinterpolations, 0);
  // The list keeps its storage; the test's sides go before the next level.
}

TEST_F(InterpTest, RemovingTheOnlyMoverEmptiesTheList)
{
  sector_t *door = SimTaggedSector(1);
  vldoor_t *d = SimAddThinker<vldoor_t>(T_VerticalDoor);
  d->sector = door;
  SimTic(SimCmd(0));
  ASSERT_EQ(numinterpolations, 1);
  P_RemoveThinker(&d->thinker);
  EXPECT_EQ(numinterpolations, 0);
  EXPECT_EQ(door->INTERP_SectorCeiling, 0);
}

TEST_F(InterpTest, LoadedMoversAreActivatedBySector)
{
  sector_t *door = SimTaggedSector(1);
  sector_t *lift = SimTaggedSector(2);
  static int mover;
  door->ceilingdata = &mover;
  lift->floordata = &mover;
  R_ActivateSectorInterpolations();
  EXPECT_EQ(numinterpolations, 2);
  EXPECT_NE(door->INTERP_SectorCeiling, 0);
  EXPECT_NE(lift->INTERP_SectorFloor, 0);
  EXPECT_EQ(door->INTERP_SectorFloor, 0);
  door->ceilingdata = lift->floordata = nullptr;
}

TEST_F(InterpTest, OffMeansNoBlendingAndNoRegistering)
{
  movement_smooth = 0;
  sector_t *door = SimTaggedSector(1);
  SimAddThinker<vldoor_t>(T_VerticalDoor)->sector = door;
  SimTic(SimCmd(25));
  EXPECT_EQ(numinterpolations, 0);
  SimTic(SimCmd(25));
  Frame(2);
  EXPECT_EQ(viewx, SimBody()->x);
  EXPECT_FALSE(didInterp);
  // A new level empties the list even with interpolation off.
  movement_smooth = 1;
  R_SetInterpolation(INTERP_SectorFloor, door);
  movement_smooth = 0;
  SimStart(kSimMovers, 17);
  EXPECT_EQ(numinterpolations, 0);
}

}  // namespace
