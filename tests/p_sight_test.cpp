// Line of sight on generated maps, pair by pair at every compatibility level
// 0 to 17: open floor, a window below and above its sill, a closed door, a
// reject bit, deep water, two objects in one subsector, a target on a
// partition line, and a target outside the blockmap.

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
// a closet with its floor at 60 (6) that serves as a deep-water control.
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
    "thing 1 32,32 angle=0\n";

enum { kRoomA, kWindow, kRoomB, kPlatform, kDoor, kRoomC, kCloset, kSectors };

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
  };
  for (const Pair &pair : pairs) {
    for (int level = 0; level < MAX_COMPATIBILITY_LEVEL; level++) {
      SimStartWad(pair.reject ? rejecting : plain, level);
      ASSERT_EQ(R_PointInSubsector(Units(432), Units(128))->sector, &sectors[kPlatform]);
      if (pair.deepwater)
        sectors[kRoomA].heightsec = kCloset;
      mobj_t *t1 = Monster(pair.x1, pair.y1);
      mobj_t *t2 = Monster(pair.x2, pair.y2);
      EXPECT_EQ(P_CheckSight(t1, t2) != 0, pair.visible(level)) << pair.name << " level " << level;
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
