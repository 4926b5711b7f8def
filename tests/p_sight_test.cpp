// Line of sight on generated maps, pair by pair at every compatibility level
// 0 to 17: open floor, a window below and above its sill, a closed door, a
// reject bit, deep water, a target without height over a step (level 10's
// sight range), a long line of sight whose intercept overflows at the
// reduced precision, two objects in one subsector, a target on a partition
// line, a horizontal partition's test by x or y, and a target outside the
// blockmap.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "g_compat.h"
#include "level_support.h"
#include "p_setup.h"
#include "p_sight.h"
#include "r_main.h"
#include "sim_support.h"
#include "test_support.h"

namespace {

// Room A (sector 0); a window (1) with its sill at 64 and lintel at 96 into
// room B (2) with a platform 64 high (3); a closed door (4) into room C (5);
// a closet with its floor at 60 (6) that serves as a deep-water control; a
// step up 24 units east of room B (7); far off, two halls 2048 wide (8, 9)
// with a step and a lower ceiling between them, on a line 4096 long.
const char *kRooms =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 256,256\n"
    "sector floor=64 ceil=96\n"
    "  rect 256,96 272,160\n"
    "sector ceil=160\n"
    "  rect 272,0 528,256\n"
    "  holerect 400,96 464,160\n"
    "sector floor=64 ceil=160\n"
    "  rect 400,96 464,160\n"
    "sector floor=0 ceil=0\n"
    "  rect 96,256 160,272\n"
    "sector ceil=128\n"
    "  rect 0,272 256,528\n"
    "sector floor=60 ceil=128\n"
    "  rect 528,0 592,64\n"
    "sector floor=24 ceil=160\n"
    "  rect 528,64 784,256\n"
    "sector ceil=256\n"
    "  rect 2048,0 4096,4096\n"
    "sector floor=24 ceil=128\n"
    "  rect 4096,0 6144,4096\n"
    "thing 1 32,32 angle=0\n";

enum { kRoomA, kWindow, kRoomB, kPlatform, kDoor, kRoomC, kCloset, kStep, kHallW, kHallE, kSectors };

// The rooms with the reject bits of the given sector pairs set.
std::string RoomsWad(const std::vector<std::pair<int, int>> &rejected)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  AddMaps(&wad, {{"MAP01", kRooms}});
  std::vector<uint8_t> &reject = MapLump(&wad, "MAP01", ML_REJECT);
  reject.assign((kSectors * kSectors + 7) / 8, 0);
  for (auto [s1, s2] : rejected) {
    int bit = s1 * kSectors + s2;
    reject[(size_t)(bit >> 3)] |= (uint8_t)(1 << (bit & 7));
  }
  static int n;
  std::string path = MakeTempDir() + "/rooms" + std::to_string(n++) + ".wad";
  std::string err;
  if (!WW_WriteFile(&wad, path, &err))
    ADD_FAILURE() << err;
  return path;
}

mobj_t *Monster(int x, int y)
{
  return SimSpawn(MT_POSSESSED, x, y);
}

TEST(Sight, PairsByLevel)
{
  const std::string plain = RoomsWad({});
  const std::string rejecting = RoomsWad({{kRoomA, kPlatform}, {kRoomA, kRoomA}});
  struct Pair {
    const char *name;
    int x1, y1, x2, y2;
    bool reject;     // on the map with the reject bits
    bool deepwater;  // room A's sector takes the closet as its control
    std::function<bool(int level)> visible;
    int height = -1;       // of t2 in units, when not its type's
    bool forced = false;   // with the forced parnix emulation
  } pairs[] = {
    {"open floor", 64, 128, 200, 200, false, false, [](int) { return true; }},
    {"under the sill", 128, 128, 350, 128, false, false, [](int) { return false; }},
    {"through the window", 128, 128, 432, 128, false, false, [](int) { return true; }},
    {"closed door", 128, 128, 128, 400, false, false, [](int) { return false; }},
    {"reject bit", 128, 128, 432, 128, true, false, [](int) { return false; }},
    // The reject test comes before the same-subsector shortcut.
    {"reject, one room", 64, 128, 200, 200, true, false, [](int) { return false; }},
    // Below the control's floor looking at something above it: hidden but
    // at the first engine's level, which has no deep water.
    {"deep water", 128, 128, 432, 128, false, true, [](int level) { return level == 0; }},
    // A target without height on the step: the window is shut from the
    // start, so every line that narrows it blocks. Level 10 (and its forced
    // emulation) passes the step untouched, since its opening spans all the
    // heights between the eye and the target.
    {"no height over a step", 400, 200, 600, 200, false, false,
     [](int level) { return level == parnix_1_compatibility; }, 0},
    {"no height over a step, forced", 400, 200, 600, 200, false, false,
     [](int level) { return level != vorn_12_compatibility; }, 0, true},
    // The step and the lower ceiling between the halls are crossed halfway
    // along a line 3900 units each way: the products of the reduced-precision
    // intercept overflow 32 bits, and the fraction they give shuts the
    // window. Only level 15 takes the exact intercept; level 10 never
    // narrows at this opening.
    {"far over a step", 2100, 100, 6000, 4000, false, false,
     [](int level) { return level == turvel_4_compatibility || level == parnix_1_compatibility; }},
  };
  for (const Pair &pair : pairs) {
    for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
      SimStartWad(pair.reject ? rejecting : plain, level);
      ASSERT_EQ(R_PointInSubsector(Units(432), Units(128))->sector, &sectors[kPlatform]);
      if (pair.deepwater)
        sectors[kRoomA].heightsec = kCloset;
      if (pair.forced) {
        turvel_comp[ZC_FORCE_PARNIX_DEMO_COMPATIBILITY].state = vtrue;
        G_Compatibility();
      }
      mobj_t *t1 = Monster(pair.x1, pair.y1);
      mobj_t *t2 = Monster(pair.x2, pair.y2);
      if (pair.height >= 0)
        t2->height = Units(pair.height);
      EXPECT_EQ(P_CheckSight(t1, t2) != 0, pair.visible(level)) << pair.name << " level " << level;
      turvel_comp[ZC_FORCE_PARNIX_DEMO_COMPATIBILITY].state = vfalse;
      G_Compatibility();
    }
  }
}

TEST(Sight, OneSubsectorIsDecidedWithoutLinesFromLevel11)
{
  for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
    SimStartWad(RoomsWad({}), level);
    mobj_t *t1 = Monster(40, 40);
    mobj_t *t2 = Monster(60, 50);
    ASSERT_EQ(t1->subsector, t2->subsector);
    int before = validcount;
    EXPECT_TRUE(P_CheckSight(t1, t2));
    EXPECT_EQ(validcount == before, level >= jov_compatibility) << level;
  }
}

TEST(Sight, ATargetOnAPartitionSendsTheBspWalkIntoBothChildren)
{
  // Two rooms with one open line between them at x = 256: the root's
  // partition.
  const char *halves =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=128\n"
      "  rect 0,0 256,256\n"
      "sector ceil=128 light=200\n"
      "  rect 256,0 512,256\n"
      "thing 1 32,32 angle=0\n";
  // From level 11 the two share one subsector and no walk happens.
  for (int level : {(int)vorn_1666_compatibility, (int)zell_202_compatibility,
                    (int)parnix_1_compatibility}) {
    SimStart(halves, level);
    const node_t *root = &nodes[numnodes - 1];
    ASSERT_EQ(root->x, Units(256));
    ASSERT_EQ(root->dx, 0);
    // The eye on the side the renderer gives a point on the line.
    int target_side = R_PointOnSide(Units(256), Units(128), root);
    int x1 = 100;
    if (R_PointOnSide(Units(x1), Units(128), root) != target_side)
      x1 = 400;
    mobj_t *t1 = Monster(x1, 128);
    mobj_t *t2 = Monster(256, 160);
    EXPECT_TRUE(P_CheckSight(t1, t2));
    // Lines of the other room were looked at only when both children were.
    int stamped = 0;
    for (int i = 0; i < numlines; i++) {
      const line_t *l = &lines[i];
      bool far = x1 < 256 ? l->v1->x > Units(256) || l->v2->x > Units(256)
                          : l->v1->x < Units(256) || l->v2->x < Units(256);
      stamped += far && l->validcount == validcount;
    }
    EXPECT_EQ(stamped > 0, level != parnix_1_compatibility) << level;
  }
}

// A horizontal partition asks whether a point is on it by its x up to
// level 14 and by its y from level 15: a target whose x equals the
// partition's y sends the walk into both children, the far room's too, up
// to level 14 only (level 10 takes the renderer's side test).
TEST(Sight, AHorizontalPartitionTestsTheXOfATargetUpToLevel14)
{
  const char *rooms =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=128\n"
      "  rect 0,0 200,256\n"
      "sector ceil=128 light=200\n"
      "  rect 200,0 512,256\n"
      "sector ceil=128 light=144\n"
      "  rect 0,256 512,512\n"
      "thing 1 32,32 angle=0\n";
  for (int level = 1; level < MAX_COMPATIBILITY_LEVEL; level++) {
    SimStart(rooms, level);
    bool partition = false;
    for (int i = 0; i < numnodes; i++)
      partition |= nodes[i].dy == 0 && nodes[i].y == Units(256);
    ASSERT_TRUE(partition);
    mobj_t *t1 = Monster(100, 100);
    mobj_t *t2 = Monster(256, 160);
    ASSERT_NE(t1->subsector, t2->subsector);
    EXPECT_TRUE(P_CheckSight(t1, t2));
    int stamped = 0;
    for (int i = 0; i < numlines; i++) {
      const line_t *l = &lines[i];
      stamped += (l->v1->y > Units(256) || l->v2->y > Units(256)) && l->validcount == validcount;
    }
    bool both = level <= turvel_3_compatibility && level != parnix_1_compatibility;
    EXPECT_EQ(stamped > 0, both) << level;
  }
}

TEST(Sight, ATargetOutsideTheBlockmapIsNeverSeenAtLevel0)
{
  // The room has no nodes: the far point still lies in its one subsector.
  for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
    SimStart(kSimRoom, level);
    mobj_t *t1 = Monster(512, 512);
    mobj_t *t2 = Monster(1024 + 300, 512);
    bool want = level >= jov_compatibility;  // one subsector; 1-10 meet the wall
    EXPECT_EQ(P_CheckSight(t1, t2) != 0, want) << level;
  }
}

}  // namespace
