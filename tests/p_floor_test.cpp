// Floors on generated maps, tic by tic: a rising floor and its sounds; a
// floor blocked by a thing with comp_floors off and on, crushing or not; a
// lowering floor under a stuck thing; a floor told to rise through its
// ceiling; turboLower at levels 0 and 1; the stairs of 8-unit steps, their
// crush marker and warning at the first engine's levels, and the search
// that comp_stairs continues; the donut; elevators; raising to a texture
// and lowering with a change of flat.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "p_floor.h"
#include "p_map.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_spec.h"
#include "r_data.h"
#include "r_main.h"
#include "sim_support.h"

namespace {

sector_t *SectorAt(int x, int y)
{
  return R_PointInSubsector(Units(x), Units(y))->sector;
}

// A line whose action works on the sectors of a tag.
line_t Tagged(int tag)
{
  line_t line = {};
  line.tag = (short)tag;
  line.frontsector = &sectors[0];
  return line;
}

int Start(floor_e type, int tag)
{
  line_t line = Tagged(tag);
  P_MapStart();
  int started = EV_DoFloor(&line, type);
  P_MapEnd();
  return started;
}

const ticcmd_t kStand = SimCmd(0);

// A room (ceiling 128) with a sector F inside it (floor 0, ceiling 96, tag
// 3), the player standing in F.
const char *const kLowRoom =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 512,512\n"
    "  holerect 100,100 200,200\n"
    "sector ceil=96 tag=3\n"
    "  rect 100,100 200,200\n"
    "thing 1 150,150\n";

TEST(Floors, ARisingFloorClimbsAUnitATicWithItsSounds)
{
  SimStart(kLowRoom, best_compatibility);
  SimHearSounds();
  sector_t *f = SimTaggedSector(3);
  mobj_t *barrel = SimSpawn(MT_BARREL, 150, 110);
  P_MapStart();
  P_TeleportMove(SimBody(), Units(400), Units(400), vfalse);
  P_MapEnd();
  ASSERT_EQ(Start(raiseFloor, 3), 1);
  SimTics(20, kStand);
  EXPECT_EQ(f->floorheight, Units(20));
  EXPECT_EQ(barrel->z, Units(20));  // what stands on it rides it
  P_RemoveMobj(barrel);
  // A grinding sound every 8 tics.
  std::vector<int> tics;
  for (const sim_sound_t &heard : SimSoundsSince())
    if (heard.origin == f->soundorg.id) {
      EXPECT_EQ(heard.name, "stnmov");
      tics.push_back(heard.tic);
    }
  ASSERT_GE(tics.size(), 2u);
  for (size_t i = 1; i < tics.size(); i++)
    EXPECT_EQ(tics[i] - tics[i - 1], 8);
  SimTics(80, kStand);
  EXPECT_EQ(f->floorheight, Units(96));  // the lowest ceiling around, but not above its own
  EXPECT_EQ(f->floordata, nullptr);
  std::vector<std::string> end = SimSoundsFrom(SimSoundsSince(), f->soundorg.id);
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(end.back(), "pstop");
}

TEST(Floors, ABlockedFloorStopsOrCrushesByCompFloors)
{
  // The player (56 high) on F meets the ceiling (96) at floor 40.
  struct {
    int comp_floors;
    floor_e type;
    bool rises_on, hurts;
  } cases[] = {
      {0, raiseFloor, false, false},
      {1, raiseFloor, false, false},
      {0, raiseFloorCrush, false, true},
      {1, raiseFloorCrush, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "comp_floors " << c.comp_floors << " type " << c.type);
    SimStart(kLowRoom, best_compatibility);
    comp[comp_floors] = c.comp_floors;
    sector_t *f = SimTaggedSector(3);
    ASSERT_EQ(Start(c.type, 3), 1);
    SimTics(61, kStand);
    if (c.rises_on)
      EXPECT_GT(f->floorheight, Units(48));  // through the player
    else
      EXPECT_EQ(f->floorheight, Units(40));
    EXPECT_EQ(SimPlayer()->health < 100, c.hurts) << SimPlayer()->health;
    EXPECT_NE(f->floordata, nullptr);  // still trying
  }
}

TEST(Floors, ALoweringFloorUnderAStuckThingGoesOnOnlyWithoutCompFloors)
{
  // A barrel (42 high) under a ceiling of 40; the room around is 64 lower.
  const char *map =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector floor=-64 ceil=128\n"
      "  rect 0,0 512,512\n"
      "  holerect 100,100 200,200\n"
      "sector ceil=40 tag=3\n"
      "  rect 100,100 200,200\n"
      "thing 1 400,400\n";
  for (int floors : {0, 1}) {
    SCOPED_TRACE(floors);
    SimStart(map, best_compatibility);
    comp[comp_floors] = floors;
    mobj_t *barrel = SimSpawn(MT_BARREL, 150, 150);
    ASSERT_EQ(Start(lowerFloorToLowest, 3), 1);
    SimTics(70, kStand);
    EXPECT_EQ(SimTaggedSector(3)->floorheight, floors ? 0 : Units(-64));
    EXPECT_EQ(barrel->z, SimTaggedSector(3)->floorheight);
  }
}

TEST(Floors, AFloorStopsAtItsCeilingUnlessCompFloors)
{
  for (int floors : {0, 1}) {
    SCOPED_TRACE(floors);
    SimStart(kLowRoom, best_compatibility);
    P_MapStart();
    P_TeleportMove(SimBody(), Units(400), Units(400), vfalse);
    P_MapEnd();
    comp[comp_floors] = floors;
    ASSERT_EQ(Start(raiseFloor512, 3), 1);
    SimTics(600, kStand);
    EXPECT_EQ(SimTaggedSector(3)->floorheight, floors ? Units(512) : Units(96));
    EXPECT_EQ(SimTaggedSector(3)->floordata, nullptr);
  }
}

TEST(Floors, TurboLowerToALevelNeighbourDiffersAtLevelZero)
{
  // F (tag 3) at 32 beside a neighbour at 32 and one at 0; G (tag 4) at 48
  // beside neighbours at 32 and 0.
  const char *map =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=128\n"
      "  rect 0,0 512,512\n"
      "  holerect 100,100 300,200\n"
      "  holerect 100,300 300,400\n"
      "sector floor=32 ceil=128 tag=3\n"
      "  rect 100,100 200,200\n"
      "sector floor=32 ceil=128\n"
      "  rect 200,100 300,200\n"
      "sector floor=48 ceil=128 tag=4\n"
      "  rect 100,300 200,400\n"
      "sector floor=32 ceil=128\n"
      "  rect 200,300 300,400\n"
      "thing 1 450,450\n";
  struct {
    int level;
    int tag;
    fixed_t after_one_tic, final;
  } cases[] = {
      // Level with its neighbour: at level 0 the target is 8 above, reached
      // (upward) in the first tic; above level 0 it ends where it is.
      {vorn_12_compatibility, 3, Units(40), Units(40)},
      {vorn_1666_compatibility, 3, Units(32), Units(32)},
      // Above it: 8 over the highest neighbour, 4 units a tic.
      {vorn_12_compatibility, 4, Units(44), Units(40)},
      {vorn_1666_compatibility, 4, Units(44), Units(40)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " tag " << c.tag);
    SimStart(map, c.level);
    ASSERT_EQ(Start(turboLower, c.tag), 1);
    SimTic(kStand);
    EXPECT_EQ(SimTaggedSector(c.tag)->floorheight, c.after_one_tic);
    SimTics(10, kStand);
    EXPECT_EQ(SimTaggedSector(c.tag)->floorheight, c.final);
    EXPECT_EQ(SimTaggedSector(c.tag)->floordata, nullptr);
  }
}

// Four steps of one flat east of the tagged first step, then a step of
// another flat; the room's ceiling is 64 over the fourth step.
std::string StairMap(int ceiling)
{
  std::string map =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=" + std::to_string(ceiling) + "\n"
      "  rect 0,0 1024,512\n"
      "  holerect 200,100 520,200\n"
      "sector floorflat=FLOOR2 ceil=" + std::to_string(ceiling) + " tag=6\n"
      "  rect 200,100 264,200\n";
  for (int i = 1; i < 4; i++)
    map += "sector floorflat=FLOOR2 ceil=" + std::to_string(ceiling) + "\n  rect " +
           std::to_string(200 + 64 * i) + ",100 " + std::to_string(264 + 64 * i) + ",200\n";
  map += "sector floorflat=FLOOR3 ceil=" + std::to_string(ceiling) + "\n  rect 456,100 520,200\n";
  map += "thing 1 100,400\n";
  return map;
}

TEST(Stairs, EightUnitStepsRiseAQuarterUnitATic)
{
  for (int level : {vorn2_19_compatibility, best_compatibility}) {
    SCOPED_TRACE(level);
    SimStart(StairMap(256), level);
    line_t line = Tagged(6);
    P_MapStart();
    ASSERT_EQ(EV_BuildStairs(&line, build8), 1);
    P_MapEnd();
    // Each step is its own mover; at the first engine's levels they carry
    // the crush marker.
    int steps = 0;
    for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all];
         th = th->next)
      if (th->function == (think_t)T_MoveFloor) {
        const floormove_t *f = (const floormove_t *)th;
        EXPECT_EQ(f->speed, FRACUNIT / 4);
        EXPECT_EQ(f->crush, level <= 6 ? STAIRS_UNINITIALIZED_CRUSH_FIELD_VALUE : 0);
        steps++;
      }
    EXPECT_EQ(steps, 4);
    SimTics(32, kStand);
    EXPECT_EQ(SectorAt(232, 150)->floorheight, Units(8));
    EXPECT_EQ(SectorAt(296, 150)->floorheight, Units(8));
    SimTics(100, kStand);
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(SectorAt(232 + 64 * i, 150)->floorheight, Units(8 * (i + 1))) << i;
    EXPECT_EQ(SectorAt(488, 150)->floorheight, 0);  // another flat: no step
  }
}

TEST(Stairs, StepsThatMayCrushWarnAtTheFirstEnginesLevels)
{
  // A ceiling of 84 leaves the player (56) on the fourth step room up to 28.
  SimStart(StairMap(84), vorn2_19_compatibility);
  SimPlayer()->cheats |= CF_GODMODE;  // it is pressed, not killed
  P_MapStart();
  P_TeleportMove(SimBody(), Units(424), Units(150), vfalse);
  P_MapEnd();
  SimTic(kStand);
  line_t line = Tagged(6);
  P_MapStart();
  ASSERT_EQ(EV_BuildStairs(&line, build8), 1);
  P_MapEnd();
  testing::internal::CaptureStdout();
  SimTics(120, kStand);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("T_MovePlane: Stairs which can potentially crush may lead to desynch in "
                     "compatibility mode.\n gametic: "),
            std::string::npos);
  EXPECT_NE(out.find(", sector: " + std::to_string(SectorAt(424, 150)->iSectorID) +
                     ", complevel: 2\n"),
            std::string::npos);
  // It did not crush its way up: the step stays where the player fits.
  EXPECT_EQ(SectorAt(424, 150)->floorheight, Units(28));
}

TEST(Stairs, CompStairsMovesOnPastATaggedSectorThatBuildsNoStep)
{
  // Two tagged first steps, the first already moving.
  std::string map = StairMap(256);
  map.insert(map.find("thing"), "sector floorflat=FLOOR2 ceil=256 tag=6\n  rect 200,300 264,400\n");
  map.replace(map.find("  holerect 200,100 520,200\n"), 0, "  holerect 200,300 264,400\n");
  for (int level : {jov_compatibility, best_compatibility}) {
    SCOPED_TRACE(level);
    SimStart(map, level);
    comp[comp_stairs] = 1;
    static int busy;
    sector_t *a = SectorAt(232, 150), *b = SectorAt(232, 350);
    ASSERT_LT(a, b);  // a comes first in the tag's chain
    a->floordata = &busy;
    line_t line = Tagged(6);
    P_MapStart();
    EXPECT_EQ(EV_BuildStairs(&line, build8), 1);
    P_MapEnd();
    EXPECT_NE(b->floordata, nullptr);
    EXPECT_EQ(SectorAt(296, 150)->floordata, nullptr);
    a->floordata = nullptr;
  }
}

TEST(Donuts, ThePillarSinksAndTheRingRisesToThePool)
{
  // Ring (floor 0, special 5) round a pillar (floor 32, tag 6), in a pool
  // (floor 16, flat FLOOR3).
  const char *map =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256 special=5\n"
      "  rect 128,128 384,384\n"
      "  holerect 224,224 288,288\n"
      "sector floor=32 ceil=256 floorflat=FLOOR2 tag=6\n"
      "  rect 224,224 288,288\n"
      "sector floor=16 ceil=256 floorflat=FLOOR3\n"
      "  rect 0,0 512,512\n"
      "  holerect 128,128 384,384\n"
      "thing 1 64,64\n";
  SimStart(map, best_compatibility);
  sector_t *ring = SectorAt(150, 150), *pillar = SimTaggedSector(6), *pool = SectorAt(64, 64);
  const short ringflat = ring->floorpic;
  line_t line = Tagged(6);
  P_MapStart();
  ASSERT_EQ(EV_DoDonut(&line), 1);
  EXPECT_EQ(EV_DoDonut(&line), 0);  // busy now
  P_MapEnd();
  SimTics(16, kStand);
  EXPECT_EQ(ring->floorheight, Units(8));  // half a unit a tic each
  EXPECT_EQ(pillar->floorheight, Units(24));
  EXPECT_EQ(ring->floorpic, ringflat);  // until it arrives
  SimTics(20, kStand);
  EXPECT_EQ(ring->floorheight, Units(16));
  EXPECT_EQ(pillar->floorheight, Units(16));
  EXPECT_EQ(ring->floorpic, pool->floorpic);
  EXPECT_EQ(ring->special, 0);
  EXPECT_EQ(ring->floordata, nullptr);

  // A pillar whose lowest line leads nowhere starts nothing; only the first
  // engine's levels say so.
  for (int level : {vorn2_19_compatibility, best_compatibility}) {
    SCOPED_TRACE(level);
    SimStart(map, level);
    comp[comp_model] = 1;
    SimTaggedSector(6)->lines[0]->flags &= ~ML_TWOSIDED;
    testing::internal::CaptureStdout();
    P_MapStart();
    EXPECT_EQ(EV_DoDonut(&line), 0);
    P_MapEnd();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("EV_DoDonut: lowest numbered line (linedef: ") != std::string::npos,
              level <= 6);
    // Nor does a pillar without lines.
    SimTaggedSector(6)->linecount = 0;
    P_MapStart();
    EXPECT_EQ(EV_DoDonut(&line), 0);
    P_MapEnd();
  }
}

TEST(Elevators, FloorAndCeilingMoveTogetherAndNeverOverABusySector)
{
  // E (floor 0, ceiling 64, tag 7) between neighbours at 32 and 96.
  const char *map =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector floor=32 ceil=256\n"
      "  rect 0,0 200,512\n"
      "sector floor=0 ceil=64 tag=7\n"
      "  rect 200,0 300,512\n"
      "sector floor=96 ceil=256\n"
      "  rect 300,0 500,512\n"
      "thing 1 100,256\n";
  struct {
    elevator_e type;
    fixed_t frontfloor;
    fixed_t floor, ceiling;
  } cases[] = {
      {elevateUp, 0, Units(32), Units(96)},
      {elevateCurrent, Units(96), Units(96), Units(160)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    SimStart(map, best_compatibility);
    sector_t *e = SimTaggedSector(7);
    line_t line = Tagged(7);
    sector_t front = sectors[0];
    front.floorheight = c.frontfloor;
    line.frontsector = &front;
    P_MapStart();
    ASSERT_EQ(EV_DoElevator(&line, c.type), 1);
    EXPECT_EQ(EV_DoElevator(&line, c.type), 0);
    EXPECT_EQ(EV_DoFloor(&line, raiseFloor24), 0);
    P_MapEnd();
    SimTic(kStand);
    EXPECT_EQ(e->floorheight, Units(4));
    EXPECT_EQ(e->ceilingheight, Units(68));
    SimTics(40, kStand);
    EXPECT_EQ(e->floorheight, c.floor);
    EXPECT_EQ(e->ceilingheight, c.ceiling);
    EXPECT_EQ(e->floordata, nullptr);
    EXPECT_EQ(e->ceilingdata, nullptr);
  }
}

TEST(Floors, RaiseToTextureAndLowerAndChange)
{
  // F (tag 3, floor 0) with its lower textures STEP1 toward a deeper room;
  // G (tag 4, floor 64, special 9) next to a lower sector with special 7.
  const char *map =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector floor=-64 ceil=256 lower=-\n"
      "  rect 0,0 512,512\n"
      "  holerect 100,100 200,200\n"
      "  holerect 300,100 400,200\n"
      "sector floor=0 ceil=256 tag=3 lower=STEP1 outerlower=STEP1\n"
      "  rect 100,100 200,200\n"
      "sector floor=64 ceil=256 tag=4 special=9 floorflat=FLOOR2 lower=-\n"
      "  rect 300,100 400,200\n"
      "thing 1 450,450\n";
  for (int model : {0, 1}) {
    SCOPED_TRACE(model);
    SimStart(map, best_compatibility);
    comp[comp_model] = model;
    ASSERT_EQ(Start(raiseToTexture, 3), 1);
    const floormove_t *f = (const floormove_t *)SimTaggedSector(3)->floordata;
    EXPECT_EQ(f->floordestheight, textureheight[R_TextureNumForName("STEP1")]);
    // Without lower textures: comp_model counts texture 0, the later
    // engines stop at 32000 units.
    sector_t *g = SimTaggedSector(4);
    ASSERT_EQ(Start(raiseToTexture, 4), 1);
    f = (const floormove_t *)g->floordata;
    EXPECT_EQ(f->floordestheight, model ? Units(64) + textureheight[0] : Units(32000));
  }

  // Lowering to the room, the floor takes the room's flat and special on
  // arrival.
  SimStart(map, best_compatibility);
  sector_t *g = SimTaggedSector(4), *room = SectorAt(450, 450);
  room->special = 7;
  ASSERT_EQ(Start(lowerAndChange, 4), 1);
  SimTics(140, kStand);
  EXPECT_EQ(g->floorheight, Units(-64));
  EXPECT_EQ(g->floorpic, room->floorpic);
  EXPECT_EQ(g->special, 7);
}

}  // namespace
