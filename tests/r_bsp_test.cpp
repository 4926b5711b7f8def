// The BSP walk checked against the map's geometry rather than against
// pictures: from a view in a room that looks through a passage into a second
// room, the sectors it must reach and the walls it must draw (marked on the
// automap) follow from which walls face the eye and what the passage lets
// through; with the passage's door shut, the solid walls of the first room
// must stop the walk before it reaches the passage or the room beyond; and a
// node's box around the eye itself, across a diagonal partition, is in view.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "m_bbox.h"
#include "p_setup.h"
#include "r_bsp.h"
#include "r_defs.h"
#include "r_main.h"
#include "render_support.h"

namespace {

// MAP31: room A (0,0)-(512,512), the eye in it at (256,128) looking north;
// a passage (224,512)-(288,640) north of it into room B (0,640)-(512,1024),
// whose north wall is cut in three at x = 128 and 384; in A, a patch of
// floor (432,136)-(496,200) off to the right, wholly outside the view's 90
// degrees. Each sector has a light of its own, so that the lines between
// them are walls of the walk.
const char *const kRooms =
    "defaults wall=STONE1 floorflat=RSRED ceilflat=RSBLUE light=200\n"
    "sector ceil=128\n"
    "  rect 0,0 512,512\n"
    "  holerect 432,136 496,200\n"
    "sector ceil=128 light=160\n"
    "  rect 224,512 288,640\n"
    "sector ceil=128 light=144\n"
    "  rect 0,640 512,1024\n"
    "sector ceil=128 light=176\n"
    "  rect 432,136 496,200\n"
    "line 128,1024 0,1024\n"
    "line 512,1024 384,1024\n"
    "thing 1 256,128 angle=90\n";

enum { kRoomA, kPassage, kRoomB, kPatch };
const int kEyeX = 256, kEyeY = 128;

// A wall of the map by its two ends, in either direction; -1 when none.
int LineBetween(int x1, int y1, int x2, int y2)
{
  for (int i = 0; i < numlines; i++) {
    const line_t *l = &lines[i];
    int ax = l->v1->x >> FRACBITS, ay = l->v1->y >> FRACBITS;
    int bx = l->v2->x >> FRACBITS, by = l->v2->y >> FRACBITS;
    if ((ax == x1 && ay == y1 && bx == x2 && by == y2) || (ax == x2 && ay == y2 && bx == x1 && by == y1))
      return i;
  }
  return -1;
}

// The subsectors in the order a walk that culls nothing takes them, nearest
// first, by the side of each partition the eye is on.
void WalkOrder(int bspnum, std::vector<int> *order)
{
  if (bspnum == -1) {
    order->push_back(0);
    return;
  }
  if (bspnum & NF_SUBSECTOR) {
    order->push_back(bspnum & ~NF_SUBSECTOR);
    return;
  }
  const node_t *n = &nodes[bspnum];
  // The cross product of the partition with the eye, in whole units.
  int64_t cross = (int64_t)(n->dx >> FRACBITS) * (kEyeY - (n->y >> FRACBITS)) -
                  (int64_t)(n->dy >> FRACBITS) * (kEyeX - (n->x >> FRACBITS));
  int near = cross >= 0 ? 1 : 0;  // the left of the partition is its back
  WalkOrder(n->children[near], order);
  WalkOrder(n->children[near ^ 1], order);
}

struct Walk {
  std::set<int> sectors;  // reached
  std::set<int> drawn;    // lines marked mapped
  int backs = 0;          // wall ranges stored of segs whose backs face the eye
};

Walk Render(void)
{
  for (int i = 0; i < numlines; i++)
    lines[i].flags &= ~ML_MAPPED;
  RS_SetView(kEyeX, kEyeY, 90);
  RS_Render();
  Walk w;
  for (int i = 0; i < numsectors; i++)
    if (sectors[i].validcount == validcount)
      w.sectors.insert(i);
  for (int i = 0; i < numlines; i++)
    if (lines[i].flags & ML_MAPPED)
      w.drawn.insert(i);
  // A seg's front is on the right of its way from v1 to v2.
  for (const drawseg_t *ds = drawsegs; ds < ds_p; ds++) {
    const seg_t *seg = ds->curline;
    int64_t dx = (seg->v2->x - seg->v1->x) >> FRACBITS, dy = (seg->v2->y - seg->v1->y) >> FRACBITS;
    int64_t ex = kEyeX - (seg->v1->x >> FRACBITS), ey = kEyeY - (seg->v1->y >> FRACBITS);
    w.backs += dx * ey - dy * ex >= 0;
  }
  return w;
}

// MAP32: a square room cut along its diagonal into two sectors; the eye in
// the south-east half looks north-west across the cut.
const char *const kHalves =
    "defaults wall=STONE1 floorflat=RSRED ceilflat=RSBLUE light=200\n"
    "sector ceil=128\n"
    "  poly 0,0 512,0 512,512\n"
    "sector ceil=128 light=144\n"
    "  poly 0,0 512,512 0,512\n"
    "thing 1 400,100 angle=135\n";

class BspWalk : public ::testing::Test {
protected:
  void SetUp() override
  {
    static std::string wad = RS_WriteFixtureWad({{"MAP31", kRooms}, {"MAP32", kHalves}});
    RS_SetResolution(640, 400);
    RS_LoadData({wad});
    RS_StartLevel(31);
    ASSERT_EQ(numsectors, 4);
  }
};

// Door open: A's walls but the one behind the eye; the passage and its two
// ends; of B only the middle of its north wall, where the rays through the
// passage land (x from 200 to 312); not B's side walls nor the walls whose
// backs face the eye; and not the patch outside the view.
TEST_F(BspWalk, AViewReachesWhatFacesItAndWhatThePassageLetsThrough)
{
  struct {
    const char *name;
    int x1, y1, x2, y2;
    bool drawn;
  } walls[] = {
      {"A north, west of the passage", 0, 512, 224, 512, true},
      {"A north, east of the passage", 288, 512, 512, 512, true},
      {"A west", 0, 0, 0, 512, true},
      {"A east", 512, 0, 512, 512, true},
      {"A south, behind the eye", 0, 0, 512, 0, false},
      {"A to the passage", 224, 512, 288, 512, true},
      {"passage west", 224, 512, 224, 640, true},
      {"passage east", 288, 512, 288, 640, true},
      {"passage to B", 224, 640, 288, 640, true},
      {"B north, middle", 128, 1024, 384, 1024, true},
      {"B north, west", 0, 1024, 128, 1024, false},
      {"B north, east", 384, 1024, 512, 1024, false},
      {"B west", 0, 640, 0, 1024, false},
      {"B east", 512, 640, 512, 1024, false},
      {"B south, its back to the eye", 0, 640, 224, 640, false},
  };
  Walk w = Render();
  EXPECT_EQ(w.sectors, (std::set<int>{kRoomA, kPassage, kRoomB}));
  EXPECT_EQ(w.backs, 0);
  for (auto c : walls) {
    int line = LineBetween(c.x1, c.y1, c.x2, c.y2);
    ASSERT_GE(line, 0) << c.name;
    EXPECT_EQ(w.drawn.count(line) != 0, c.drawn) << c.name;
  }
}

// Door shut (the passage's ceiling down on its floor): A's walls close every
// column, and the walk takes no box behind them: neither the passage nor B
// is reached, none of their walls drawn.
TEST_F(BspWalk, TheSolidWallsOfARoomStopTheWalk)
{
  // The walk would take the passage and B after all of A even without the
  // clipper, so only the clipper keeps it out of them.
  std::vector<int> order;
  WalkOrder(numnodes - 1, &order);
  size_t last_a = 0, first_beyond = order.size();
  for (size_t i = 0; i < order.size(); i++) {
    int sector = (int)(subsectors[order[i]].sector - sectors);
    if (sector == kRoomA)
      last_a = i;
    else if (sector != kPatch && first_beyond == order.size())
      first_beyond = i;
  }
  ASSERT_LT(last_a, first_beyond);

  sectors[kPassage].ceilingheight = sectors[kPassage].floorheight;
  Walk w = Render();
  EXPECT_EQ(w.sectors, std::set<int>{kRoomA});
  for (int line : w.drawn) {
    const line_t *l = &lines[line];
    EXPECT_TRUE(l->frontsector == &sectors[kRoomA] || l->backsector == &sectors[kRoomA]) << line;
  }
  EXPECT_TRUE(w.drawn.count(LineBetween(224, 512, 288, 512)));  // the shut door itself

  // Open again, the same walk goes on through.
  sectors[kPassage].ceilingheight = 128 * FRACUNIT;
  EXPECT_EQ(Render().sectors, (std::set<int>{kRoomA, kPassage, kRoomB}));
}

// Across a diagonal partition the other child's box takes in the eye
// itself: such a box is always in view, whatever its corners' angles.
TEST_F(BspWalk, ABoxAroundTheEyeIsAlwaysInView)
{
  RS_StartLevel(32);
  const int eye_x = 300, eye_y = 100;
  bool around = false;
  for (int i = 0; i < numnodes; i++) {
    const node_t *n = &nodes[i];
    int64_t cross = (int64_t)(n->dx >> FRACBITS) * (eye_y - (n->y >> FRACBITS)) -
                    (int64_t)(n->dy >> FRACBITS) * (eye_x - (n->x >> FRACBITS));
    const fixed_t *box = n->bbox[cross >= 0 ? 0 : 1];  // the child the eye is not in
    around |= box[BOXLEFT] < eye_x * FRACUNIT && eye_x * FRACUNIT < box[BOXRIGHT] &&
              box[BOXBOTTOM] < eye_y * FRACUNIT && eye_y * FRACUNIT < box[BOXTOP];
  }
  ASSERT_TRUE(around);

  for (int i = 0; i < numlines; i++)
    lines[i].flags &= ~ML_MAPPED;
  RS_SetView(eye_x, eye_y, 135);
  RS_Render();
  EXPECT_EQ(sectors[0].validcount, validcount);
  EXPECT_EQ(sectors[1].validcount, validcount);
  // The far half's walls, north and west, are in view beyond the cut.
  EXPECT_TRUE(lines[LineBetween(512, 512, 0, 512)].flags & ML_MAPPED);
  EXPECT_TRUE(lines[LineBetween(0, 512, 0, 0)].flags & ML_MAPPED);
}

}  // namespace
