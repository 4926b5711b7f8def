// Geometry queries and blockmap iteration: sides of lines, crossing
// fractions by level, openings, the trace walker's order and limits.

#include <gtest/gtest.h>

#include <vector>

#include "g_compat.h"
#include "m_bbox.h"
#include "p_maputl.h"
#include <cstdint>
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"
#include "p_setup.h"
#include "sim_support.h"
#include "r_main.h"

namespace {

// Checks the geometry helpers at two depths: sides, distances and crossing fractions use hand-made
// lines with no map, while openings, traces and blockmap walks first load one with SimStart. Many
// results come back through globals such as opentop, openrange and trace, which the next call may
// overwrite, so the order of calls matters. The tests also change compatibility_level, validcount
// and a blockmap list directly. The callbacks receive only the item found, so they gather results
// in file-level variables.
struct TestLine {
  vertex_t v1, v2;
  line_t line;
  TestLine(int x1, int y1, int x2, int y2)
  {
    v1 = {Units(x1), Units(y1), 0, 0};
    v2 = {Units(x2), Units(y2), 0, 0};
    line = {};
    // The line points into this same object, so a copied TestLine would still refer to the
    // vertices of the original.
    line.v1 = &v1;
    line.v2 = &v2;
    line.dx = v2.x - v1.x;
    line.dy = v2.y - v1.y;
    // The slope is positive when dx and dy have the same sign: (0,100) to (100,0) gives 100 and
    // -100, hence negative.
    line.slopetype = !line.dx ? ST_VERTICAL
                     : !line.dy ? ST_HORIZONTAL
                     : (line.dx > 0) == (line.dy > 0) ? ST_POSITIVE
                                                 : ST_NEGATIVE;
  }
};

TEST(Geometry, SidesOfPointsAndBoxes)
{
  // The front of a line is on the right of its direction.
  struct Case {
    int x1, y1, x2, y2;  // the line
    int px, py;          // a point
    int side;            // its side
    int left, right, bottom, top;  // a box
    // 0 or 1 when the whole box lies on that side, -1 when the line cuts through it.
    int boxside;
  } cases[] = {
      {0, 0, 0, 100, 10, 50, 0, 5, 20, 0, 10, 0},     // vertical, point right
      {0, 0, 0, 100, -10, 50, 1, -20, -5, 0, 10, 1},  // vertical, point left
      {0, 0, 0, 100, 0, 50, 1, -5, 5, 0, 10, -1},     // on it: back; box across
      {0, 0, 100, 0, 50, -10, 0, 0, 10, -20, -5, 0},  // horizontal, below
      {100, 0, 0, 0, 50, -10, 1, 0, 10, -20, -5, 1},  // reversed
      {0, 0, 100, 100, 60, 40, 0, 60, 70, 30, 40, 0}, // positive slope
      {0, 0, 100, 100, 40, 60, 1, 30, 40, 60, 70, 1},
      {0, 0, 100, 100, 50, 50, 1, 45, 55, 45, 55, -1},
      {0, 100, 100, 0, 80, 80, 1, 70, 90, 70, 90, 1},  // negative slope
      {0, 100, 100, 0, 20, 20, 0, 10, 30, 10, 30, 0},
      {0, 100, 100, 0, 50, 50, 1, 40, 60, 40, 60, -1},
  };
  for (const Case &c : cases) {
    TestLine t(c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    EXPECT_EQ(P_PointOnLineSide(Units(c.px), Units(c.py), &t.line), c.side);
    divline_t dl;
    // The same point is tested again through the divline form, since both functions must agree,
    // also for a point exactly on the line.
    P_MakeDivline(&t.line, &dl);
    EXPECT_EQ(P_PointOnDivlineSide(Units(c.px), Units(c.py), &dl), c.side);
    fixed_t box[4];
    box[BOXLEFT] = Units(c.left);
    box[BOXRIGHT] = Units(c.right);
    box[BOXBOTTOM] = Units(c.bottom);
    box[BOXTOP] = Units(c.top);
    EXPECT_EQ(P_BoxOnLineSide(box, &t.line), c.boxside);
  }
  // The estimate is the longer leg plus half the shorter, signs ignored: 3 and -4 give 7 - 1.5 =
  // 5.5, where the true distance is 5.
  EXPECT_EQ(P_AproxDistance(Units(3), Units(-4)), Units(4 + 3) - Units(3) / 2);
  EXPECT_EQ(P_AproxDistance(Units(-10), 0), Units(10));
}

TEST(Geometry, CrossingFractionsAreExactOnlyAboveLevel14)
{
  // The odd low bits matter: they are what a calculation at reduced precision loses, so the two
  // levels give different fractions.
  divline_t trace = {Units(3), Units(-2), Units(7000) + 12345, Units(2500) + 777};
  divline_t wall = {Units(3500) + 333, Units(-1000), 7, Units(3000)};
  compatibility_level = turvel_3_compatibility;  // 14
  fixed_t reduced = P_InterceptVector(&trace, &wall);
  EXPECT_EQ(reduced, P_InterceptVector2(&trace, &wall));
  compatibility_level = turvel_4_compatibility;  // 15
  fixed_t exact = P_InterceptVector(&trace, &wall);
  // Both products carry 32 fraction bits; shifting only the denominator down by 16 leaves the
  // quotient as a 16.16 fraction. The wall stands near x = 3500 on a trace from 3 to about 7003,
  // so the result is close to one half.
  int64_t den = ((int64_t)wall.dy * trace.dx - (int64_t)wall.dx * trace.dy) >> 16;
  int64_t num = (int64_t)(wall.x - trace.x) * wall.dy - (int64_t)(wall.y - trace.y) * wall.dx;
  EXPECT_EQ(exact, (fixed_t)(num / den));
  EXPECT_NE(reduced, exact);
  EXPECT_NEAR(exact / 65536.0, 0.5, 0.01);

  // Parallel lines never cross.
  divline_t parallel = {0, Units(10), trace.dx, trace.dy};
  EXPECT_EQ(P_InterceptVector(&trace, &parallel), 0);
  // The level is a global, so it is put back for whatever runs next in this process.
  compatibility_level = best_compatibility;
}

TEST(Geometry, AOneSidedLineLeavesTheOpeningAsItWas)
{
  const char *twoRooms =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector floor=8 ceil=100\n"
      "  rect 0,0 256,256\n"
      "sector floor=32 ceil=90\n"
      "  rect 256,0 512,256\n"
      "thing 1 128,128\n";
  SimStart(twoRooms, best_compatibility);
  const line_t *shared = nullptr, *wall = nullptr;
  // The conditional picks which pointer to assign, so each ends up on the last line of its kind.
  for (int i = 0; i < numlines; i++)
    (lines[i].backsector ? shared : wall) = &lines[i];
  ASSERT_TRUE(shared && wall);
  // The opening runs from the higher floor, 32, to the lower ceiling, 90, which makes 58; lowfloor
  // is the lower floor, 8.
  P_LineOpening(shared);
  EXPECT_EQ(opentop, Units(90));
  EXPECT_EQ(openbottom, Units(32));
  EXPECT_EQ(lowfloor, Units(8));
  EXPECT_EQ(openrange, Units(58));
  // This call must follow the one on the shared line: only openrange changes, and the other three
  // still hold that line's values.
  P_LineOpening(wall);
  EXPECT_EQ(openrange, 0);
  EXPECT_EQ(opentop, Units(90));
  EXPECT_EQ(openbottom, Units(32));
  EXPECT_EQ(lowfloor, Units(8));
}

std::vector<intercept_t> seen;
vboolean Record(intercept_t *in)
{
  // Returning vtrue keeps the traversal going, so that every crossing is collected.
  seen.push_back(*in);
  return vtrue;
}

TEST(Geometry, TracesHandOverTheirCrossingsNearestFirst)
{
  // A hall 9000 units long: 70 cells. Two things in a row along the trace.
  const char *longHall =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=128\n"
      "  rect 0,0 9000,256\n"
      "  holerect 1000,64 1100,192\n"
      "thing 1 64,128\n";
  SimStart(longHall, best_compatibility);
  // The farther barrel is spawned first, so spawn order cannot pass for order of distance.
  mobj_t *second = SimSpawn(MT_BARREL, 500, 128);
  mobj_t *first = SimSpawn(MT_BARREL, 300, 128);

  seen.clear();
  P_PathTraverse(Units(100), Units(128), Units(1200), Units(128), PT_ADDLINES | PT_ADDTHINGS,
                 Record);
  ASSERT_EQ(seen.size(), 4u);  // two barrels, the pillar's near and far faces
  EXPECT_EQ(seen[0].d.thing, first);
  EXPECT_EQ(seen[1].d.thing, second);
  EXPECT_TRUE(seen[2].isaline);
  EXPECT_TRUE(seen[3].isaline);
  for (size_t i = 1; i < seen.size(); i++)
    EXPECT_LE(seen[i - 1].frac, seen[i].frac);

  // A trace longer than 64 cells collects only its first 64: the pillar is
  // there, the far wall is not.
  seen.clear();
  // At y = 20 the trace passes beneath the pillar, which begins at y = 64, and it ends 10 units
  // short of the wall at x = 9000.
  P_PathTraverse(Units(100), Units(20), Units(8990), Units(20), PT_ADDLINES, Record);
  EXPECT_TRUE(seen.empty());
  seen.clear();
  // This one does reach past x = 9000, but 64 cells of 128 units cover only 8192 units from the
  // start near 100, so the wall is not collected.
  P_PathTraverse(Units(100), Units(20), Units(9100), Units(20), PT_ADDLINES, Record);
  EXPECT_TRUE(seen.empty());
  seen.clear();
  // From x = 7000 the same wall is about 16 cells away, well inside the limit.
  P_PathTraverse(Units(7000), Units(20), Units(9100), Units(20), PT_ADDLINES, Record);
  ASSERT_EQ(seen.size(), 1u);

  // A start on a cell boundary moves one unit along before anything else.
  P_PathTraverse(bmaporgx + Units(128), Units(20), Units(500), Units(20), PT_ADDLINES, Record);
  // The global trace keeps the adjusted start, and dx is measured from there, so the end point
  // stays at 500.
  EXPECT_EQ(trace.x, bmaporgx + Units(129));
  EXPECT_EQ(trace.dx, Units(500) - trace.x);
}

int line0_visits;
vboolean CountLine0(line_t *ld)
{
  line0_visits += ld == &lines[0];
  return vtrue;
}

TEST(Geometry, TheFirstEngineVisitsLine0FromEveryCell)
{
  SimStart("defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
           "sector ceil=128\n"
           "  rect 0,0 1024,1024\n"
           "thing 1 512,512\n",
           best_compatibility);
  for (int level : {(int)wirplan_compatibility, (int)zell_compatibility_compatibility}) {
    compatibility_level = level;
    line0_visits = 0;
    for (int y = 0; y < bmapheight; y++)
      for (int x = 0; x < bmapwidth; x++) {
        validcount++;
        P_BlockLinesIterator(x, y, CountLine0);
      }
    // Level 6 walks line 0 from all cells; level 7 only where it lies.
    if (level == wirplan_compatibility)
      EXPECT_EQ(line0_visits, bmapwidth * bmapheight);
    else
      EXPECT_LT(line0_visits, bmapwidth * bmapheight / 2);
  }
}

TEST(Geometry, ABadLineNumberInABlockListEndsTheList)
{
  SimStart("defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
           "sector ceil=128\n"
           "  rect 0,0 256,256\n"
           "thing 1 128,128\n",
           best_compatibility);
  // blockmap[0] is the offset of the first cell's list, so this points into the loaded map data
  // itself and the entry has to be restored afterwards.
  int *list = blockmaplump + blockmap[0];
  int saved = list[1];
  list[1] = numlines + 1000;  // past the lines
  line0_visits = 0;
  validcount++;
  // vtrue means the walk was not stopped by the callback; the bad number must not be used to index
  // lines.
  EXPECT_TRUE(P_BlockLinesIterator(0, 0, CountLine0));
  list[1] = saved;
  // Cells outside the blockmap are empty.
  EXPECT_TRUE(P_BlockLinesIterator(-1, 0, CountLine0));
  // Rows run from 0 to bmapheight - 1, so this is the first one past the end.
  EXPECT_TRUE(P_BlockLinesIterator(0, bmapheight, CountLine0));
}

}  // namespace
