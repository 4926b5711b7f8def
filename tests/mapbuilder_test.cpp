// The map builder: lines from sector polygons, trees that hold for every node
// format, blockmap and reject, the text form and its errors, and the command.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "genspecial.h"
#include "map_lumps.h"
#include "mapbuilder.h"
#include "test_support.h"

namespace {

// ---------------------------------------------------------------------------
// Fixtures
// ---------------------------------------------------------------------------

const char *const kPadRoom = R"(
defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1 light=176
sector ceil=160
  rect 0,0 512,512
  holerect 224,224 288,288
  holerect 64,64 128,128
sector edgespecial=97 edgetag=3 light=255
  rect 64,64 128,128
line 512,0 0,0 front.mid=STONE2
thing 1 256,96 angle=90
)";

// The corner at 256,128, where the two middle sectors meet, lies in the middle of the first room's
// east wall, and 320,128 likewise in the last room's west wall. The builder has to cut those long
// walls there, though no outline of the big rooms has a vertex at that point.
const char *const kTJunction = R"(
defaults wall=W
sector
  rect 0,0 256,256
sector floor=16
  rect 256,0 320,128
sector floor=32
  rect 256,128 320,256
sector
  rect 320,0 512,256
thing 1 64,64
)";

// Five of the ten corners point inwards, so the sector can't be a single convex piece. The two
// free lines touch neither the walls nor each other: the upright one ends at y=40, ten units short
// of the level one at y=50.
const char *const kStar = R"(
defaults wall=W
sector
  poly 0,300 70,100 280,100 110,-30 180,-240 0,-110 -180,-240 -110,-30 -280,100 -70,100
line -60,50 60,50 special=52
line 0,-100 0,40 special=2 tag=3
thing 1 0,0
)";

// Each inner area is written twice, as a hole in the sector round it and as the outline of the
// sector filling it. Leaving out a hole would make two sectors claim the same ground. The floors
// 0, 24 and 48 tell the three rings apart.
const char *const kNested = R"(
defaults wall=W
sector
  rect 0,0 512,512
  holerect 128,128 384,384
sector floor=24
  rect 128,128 384,384
  hole 256,160 352,256 256,352 160,256
sector floor=48
  poly 256,160 352,256 256,352 160,256
thing 1 64,64
)";

// Eight corners, all convex, and no free line: nothing here forces a partition.
const char *const kTrivial = R"(
sector wall=W
  poly 0,128 0,896 128,1024 896,1024 1024,896 1024,128 896,0 128,0
thing 1 256,512
)";

// A linear congruential generator kept in the test, so that a seed gives the same drawing with
// every standard library. The unsigned state wraps modulo 2^32 by definition. Next drops the low
// 16 bits, which repeat with short periods in such generators, and returns 0 to n-1; n must be
// positive.
struct Rng {
  uint32_t s;
  int Next(int n)
  {
    s = s * 1664525u + 1013904223u;
    return (int)((s >> 16) % (uint32_t)n);
  }
};

// A jittered grid of cells, each void, one quad or two triangles, given to a
// few sectors at random: shared edges everywhere, many sectors with several
// outlines, and lines at every angle.
mb_map_t RandomGrid(uint32_t seed, int nx, int ny)
{
  // The order of the draws is part of the fixture: an added, removed or moved call to Next changes
  // every drawing that follows from the same seed.
  Rng rng = {seed};
  std::vector<std::vector<mb_point_t>> v(nx + 1, std::vector<mb_point_t>(ny + 1));
  // Each corner moves by -12 to 12 on both axes, and the braces guarantee that x is drawn before
  // y. Cells can't fold over: relative to a cell's origin, b and d have x+y of at most
  // 64+12+12=88, while c has at least 52+52=104, so c stays beyond the diagonal from b to d.
  // Either diagonal therefore cuts the cell into two proper triangles.
  for (int i = 0; i <= nx; i++)
    for (int j = 0; j <= ny; j++)
      v[i][j] = {64 * i + rng.Next(25) - 12, 64 * j + rng.Next(25) - 12};
  const int K = 5;
  std::vector<std::vector<std::vector<mb_point_t>>> loops(K);
  for (int i = 0; i < nx; i++)
    for (int j = 0; j < ny; j++) {
      // Of ten values, 0 and 1 leave the cell void, 2 to 6 make it one quad, and 7 to 9 cut it in
      // two along a diagonal picked by a further draw.
      int r = rng.Next(10);
      mb_point_t a = v[i][j], b = v[i + 1][j], c = v[i + 1][j + 1], d = v[i][j + 1];
      if (r < 2)
        continue;
      if (r < 7) {
        loops[rng.Next(K)].push_back({a, b, c, d});
      } else if (rng.Next(2)) {
        // The two halves draw their sectors separately, so both may land in the same one, which
        // then has two outlines sharing the diagonal.
        loops[rng.Next(K)].push_back({a, b, c});
        loops[rng.Next(K)].push_back({a, c, d});
      } else {
        loops[rng.Next(K)].push_back({a, b, d});
        loops[rng.Next(K)].push_back({b, c, d});
      }
    }
  mb_map_t map;
  for (int k = 0; k < K; k++) {
    // A sector that got no cell is dropped, as one without an outline is an error. Later sectors
    // then move down an index, so the floor 8*k follows k and not the index in the map.
    if (loops[k].empty())
      continue;
    mb_sector_t s;
    s.floor = 8 * k;
    s.wall = "W";
    s.loops = loops[k];
    map.sectors.push_back(s);
  }
  return map;
}

// A hall with a grid of slots, each empty, a void pillar, a platform, or a
// platform round a pillar, and free lines between the slot rows.
mb_map_t RandomRooms(uint32_t seed)
{
  // The hall must stay at index 0, because the holes below are added to map.sectors[0]. It is
  // reached by index each time, since the push_back of a platform can move the vector's elements.
  Rng rng = {seed};
  mb_map_t map;
  mb_sector_t hall;
  hall.wall = "W";
  hall.loops.push_back({{0, 0}, {0, 768}, {1024, 768}, {1024, 0}});
  map.sectors.push_back(hall);
  for (int sx = 0; sx < 4; sx++)
    for (int sy = 0; sy < 3; sy++) {
      // Slots are 256 units square. A box starts 32 to 88 units into its slot and is 64 to 152
      // long, so it ends at 240 at most: boxes of neighbouring slots never touch, and the strip
      // between two slot rows stays free for the lines added at the end.
      int x0 = 256 * sx + 32 + 8 * rng.Next(8), y0 = 256 * sy + 32 + 8 * rng.Next(8);
      int x1 = x0 + 64 + 8 * rng.Next(12), y1 = y0 + 64 + 8 * rng.Next(12);
      // The division leaves no remainder, as both sums are multiples of 8. The diamond's tips stop
      // 8 units inside the box, so on a platform the pillar never touches the outer edge; in the
      // smallest box, 64 wide, it is 48 across.
      int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
      std::vector<mb_point_t> box = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
      std::vector<mb_point_t> diamond = {{cx, y0 + 8}, {x1 - 8, cy}, {cx, y1 - 8}, {x0 + 8, cy}};
      // 0 leaves the slot empty, 1 makes a void pillar, 2 a platform and 3 a platform with a void
      // diamond in it.
      int kind = rng.Next(4);
      if (kind == 0)
        continue;
      if (kind == 1) {
        // A hole that no sector fills is void, which makes its edges solid walls.
        map.sectors[0].holes.push_back(rng.Next(2) ? box : diamond);
        continue;
      }
      // The same box is cut from the hall and used as the platform's outline. Without the hole,
      // both sectors would cover that ground and the drawing would be refused as overlapping.
      map.sectors[0].holes.push_back(box);
      mb_sector_t plat;
      plat.wall = "W";
      plat.floor = 8 + 8 * rng.Next(4);
      plat.loops.push_back(box);
      if (kind == 3)
        plat.holes.push_back(diamond);
      map.sectors.push_back(plat);
    }
  for (int sy = 1; sy < 3; sy++) {
    mb_linespec_t l;
    // The line starts at x 8, 264 or 520 and runs 240 units, so it ends at 760 at most, well
    // inside the hall. Its far end is up to 8 units off the row boundary: for sy=1 it lies between
    // y=248 and 264, clear of boxes that end by 240 and start at 288 or later.
    l.a = {8 + 256 * rng.Next(3), 256 * sy};
    l.b = {l.a.x + 240, 256 * sy + 8 * (rng.Next(3) - 1)};
    l.special = 52;
    map.lines.push_back(l);
  }
  return map;
}

struct Fixture {
  std::string name;
  mb_map_t map;
};

// A parse failure is recorded with EXPECT, because ASSERT needs a function returning void. The
// test goes on with whatever the map holds by then, so the first failure reported is the one to
// read.
mb_map_t Parse(const std::string &text)
{
  mb_map_t map;
  std::string err;
  EXPECT_TRUE(MB_ParseText(text, &map, &err)) << err;
  return map;
}

// Sixteen drawings: five texts, four grids, four halls and the three maps from tools/maps. The
// seeds are fixed, so a failure comes back under the same name. The files are read from the source
// tree at run time, so editing one of those maps changes what these tests cover.
std::vector<Fixture> Fixtures()
{
  std::vector<Fixture> f = {{"pad room", Parse(kPadRoom)}, {"T-junction", Parse(kTJunction)},
                            {"star", Parse(kStar)},         {"nested", Parse(kNested)},
                            {"trivial", Parse(kTrivial)}};
  for (uint32_t seed = 1; seed <= 4; seed++)
    f.push_back({"grid " + std::to_string(seed), RandomGrid(seed, 9, 7)});
  for (uint32_t seed = 1; seed <= 4; seed++)
    f.push_back({"rooms " + std::to_string(seed), RandomRooms(seed)});
  for (int m = 1; m <= 3; m++) {
    std::string path = std::string(OSTREL_SOURCE_DIR) + "/tools/maps/map0" + std::to_string(m) + ".txt";
    mb_map_t map;
    std::string err;
    EXPECT_TRUE(MB_ParseFile(path, &map, &err)) << err;
    f.push_back({path, map});
  }
  return f;
}

// Like Parse, it records a failure and still returns the level, which may then be incomplete.
mb_level_t Build(const mb_map_t &map)
{
  mb_level_t level;
  std::string err;
  EXPECT_TRUE(MB_Build(&map, &level, &err)) << err;
  return level;
}

// The exact level as a decoded map.
ml_map_t Exact(const mb_level_t &lv)
{
  // The copy keeps every index and the order of all arrays, so ML_* checks meant for decoded lumps
  // can run on the builder's own result, and ExpectSameTree can compare nodes and subsectors by
  // position.
  ml_map_t m;
  for (const mb_thing_t &t : lv.things)
    m.things.push_back({t.x, t.y, t.angle, t.type, t.options});
  for (const mb_linedef_t &l : lv.linedefs)
    m.lines.push_back({l.v1, l.v2, l.flags, l.special, l.tag, {l.side[0], l.side[1]}});
  for (const mb_sidedef_t &s : lv.sidedefs)
    m.sides.push_back({s.xoff, s.yoff, s.upper, s.lower, s.middle, s.sector});
  for (const mb_sectordef_t &s : lv.sectors)
    m.sectors.push_back({s.floor, s.ceiling, s.floorflat, s.ceilingflat, s.light, s.special, s.tag});
  for (const mb_vertex_t &v : lv.vertices)
    m.verts.push_back({v.x, v.y});
  for (const mb_seg_t &s : lv.segs)
    m.segs.push_back({s.v1, s.v2, s.linedef, s.side});
  for (const mb_subsector_t &s : lv.subsectors)
    m.subsectors.push_back({s.firstseg, s.numsegs});
  for (const mb_node_t &n : lv.nodes) {
    ml_node_t o;
    o.x = n.x;
    o.y = n.y;
    o.dx = n.dx;
    o.dy = n.dy;
    // Copied as raw bytes, so both structs must keep the same element type and order of bounds in
    // bbox.
    memcpy(o.bbox, n.bbox, sizeof(o.bbox));
    o.child[0] = n.child[0];
    o.child[1] = n.child[1];
    m.nodes.push_back(o);
  }
  m.reject = lv.reject;
  m.blockmap = lv.blockmap;
  return m;
}

// The sector of a point by the drawing itself (odd crossings of a sector's
// outlines); -2 on an outline or a free line, -1 in the void, -3 in two.
int DrawnSector(const mb_map_t &map, double x, double y)
{
  // The zero test is exact, because the callers pass whole-unit points and such products fit a
  // double without rounding. The bounds are needed as well: for a segment from 0,0 to 128,128 the
  // point 200,200 also has a zero cross product but lies past the end.
  auto onseg = [&](mb_point_t a, mb_point_t b) {
    double cross = (double)(b.x - a.x) * (y - a.y) - (double)(b.y - a.y) * (x - a.x);
    return cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
           y <= std::max(a.y, b.y);
  };
  for (const mb_linespec_t &l : map.lines)
    if (onseg(l.a, l.b))
      return -2;
  // Outlines and holes flip the same flag, so a point in a hole is flipped twice and counts as
  // outside. In the pad room, 96,96 has the hole's edge at x=128 and the wall at x=512 to its
  // right: even, not sector 0. The pad's own outline is crossed once, which gives sector 1.
  int found = -1;
  for (size_t s = 0; s < map.sectors.size(); s++) {
    bool inside = false;
    for (int h = 0; h < 2; h++)
      for (const auto &loop : h ? map.sectors[s].holes : map.sectors[s].loops)
        for (size_t i = 0; i < loop.size(); i++) {
          mb_point_t a = loop[i], b = loop[(i + 1) % loop.size()];
          if (onseg(a, b))
            return -2;
          // Counts the edges to the right of the point. Comparing both ends with the same strict
          // test makes a corner at exactly this height count for one of two edges passing through
          // it, and leaves out level edges, which would otherwise divide by zero.
          if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (double)(b.y - a.y))
            inside = !inside;
        }
    // A second sector turns the answer into -3, and it stays -3 for any further one.
    if (inside)
      found = found == -1 ? (int)s : -3;
  }
  return found;
}

// Every whole-unit grid point inside a drawn sector lands, by the node walk,
// in a subsector of that sector. (The classic rule multiplies whole units, so
// it is exact for whole-unit points only.)
void ExpectGridMatchesDrawing(const mb_map_t &map, const ml_map_t &m, int step, const std::string &name)
{
  // Counts the points really compared, so that a drawing lying outside the scanned square, or a
  // step too coarse for it, fails instead of passing with nothing tested.
  int tested = 0;
  for (int y = -400; y <= 1600; y += step)
    for (int x = -400; x <= 1600; x += step) {
      int want = DrawnSector(map, x, y);
      ASSERT_NE(-3, want) << name << ": the drawing overlaps at " << x << "," << y;
      // Void points have no expected sector, though the node walk would still end in some
      // subsector. Points on a line are left out because either side would be a fair answer.
      if (want < 0)
        continue;
      // The walk takes 16.16 fixed point. The largest value, 1600 * 65536 = 104857600, fits an
      // int; a much wider scan, from 32768 units on, would overflow.
      int ss = ML_PointInSubsector(m, x * 65536, y * 65536);
      ASSERT_EQ(want, ML_SubsectorSector(m, ss)) << name << ": point " << x << "," << y;
      tested++;
    }
  EXPECT_GT(tested, 20) << name;
}

struct Written {
  std::vector<ml_lump_t> wad, gwa;
};

// The level is always written under the marker MAP01, which Decode looks up again. Both files are
// built and read back even when gl puts nothing in the companion.
Written Write(const mb_level_t &lv, mb_nodes_e nodes, mb_gl_e gl)
{
  ww_wad_t wad, gwa;
  WW_Init(&wad, "PWAD");
  WW_Init(&gwa, "PWAD");
  std::string err;
  EXPECT_TRUE(MB_WriteLevel(&lv, "MAP01", nodes, gl, &wad, &gwa, &err)) << err;
  // Through the file image, as the engine sees it.
  Written w;
  std::string ident;
  EXPECT_TRUE(ML_ReadWad(WW_Build(&wad), &ident, &w.wad));
  EXPECT_TRUE(ML_ReadWad(WW_Build(&gwa), &ident, &w.gwa));
  return w;
}

// The map's own lumps come from the main file in every case; gwa only chooses where GL_MAP01 is
// looked up. For a level written without GL data the lookup gives -1, which is passed on for the
// formats that don't use it.
ml_map_t Decode(const Written &w, ml_format_e format, bool gwa)
{
  ml_map_t m;
  std::string err;
  const std::vector<ml_lump_t> &gl = gwa ? w.gwa : w.wad;
  EXPECT_TRUE(ML_DecodeMap(w.wad, ML_Find(w.wad, "MAP01"), format, &gl, ML_Find(gl, "GL_MAP01"), &m, &err)) << err;
  return m;
}

// Same nodes, same subsectors, the same real segs in the same order, with
// vertices within tol of the exact ones; with `all`, minisegs too.
void ExpectSameTree(const ml_map_t &exact, const ml_map_t &got, double tol, bool all, const std::string &what)
{
  // Sizes are asserted first because the loops index both maps with the same counter. A failed
  // ASSERT leaves only this helper; the caller carries on with its next check.
  ASSERT_EQ(exact.nodes.size(), got.nodes.size()) << what;
  for (size_t i = 0; i < exact.nodes.size(); i++) {
    const ml_node_t &a = exact.nodes[i], &b = got.nodes[i];
    EXPECT_EQ(0, memcmp(a.bbox, b.bbox, sizeof(a.bbox))) << what << " node " << i;
    EXPECT_EQ(a.child[0], b.child[0]) << what << " node " << i;
    EXPECT_EQ(a.child[1], b.child[1]) << what << " node " << i;
    // A format may store a partition with another length, so only its start and direction must
    // agree: a zero cross product and a positive dot product. For example 64,128 matches 32,64,
    // while -32,-64 is parallel but fails the dot product, as it would swap the front and back
    // children. The products are taken in 64 bits because two large deltas can overflow an int.
    EXPECT_TRUE(a.x == b.x && a.y == b.y && (int64_t)a.dx * b.dy == (int64_t)a.dy * b.dx &&
                (int64_t)a.dx * b.dx + (int64_t)a.dy * b.dy > 0)
        << what << " node " << i << " partition";
  }
  ASSERT_EQ(exact.subsectors.size(), got.subsectors.size()) << what;
  for (size_t k = 0; k < exact.subsectors.size(); k++) {
    // Minisegs have a negative linedef. Formats that don't store them number their segs
    // differently, so first and count can't be compared directly; each subsector's list is
    // filtered and compared instead.
    auto segs = [&](const ml_map_t &m) {
      std::vector<ml_seg_t> out;
      for (int i = m.subsectors[k].first; i < m.subsectors[k].first + m.subsectors[k].count; i++)
        if (all || m.segs[i].linedef >= 0)
          out.push_back(m.segs[i]);
      return out;
    };
    std::vector<ml_seg_t> a = segs(exact), b = segs(got);
    ASSERT_EQ(a.size(), b.size()) << what << " subsector " << k;
    for (size_t i = 0; i < a.size(); i++) {
      EXPECT_EQ(a[i].linedef, b[i].linedef) << what << " subsector " << k;
      EXPECT_EQ(a[i].side, b[i].side) << what << " subsector " << k;
      // Vertex numbers may differ between formats, so the positions behind them are compared.
      for (auto [va, vb] : {std::make_pair(a[i].v1, b[i].v1), std::make_pair(a[i].v2, b[i].v2)}) {
        EXPECT_NEAR(exact.verts[va].x, got.verts[vb].x, tol) << what << " subsector " << k;
        EXPECT_NEAR(exact.verts[va].y, got.verts[vb].y, tol) << what << " subsector " << k;
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Trees
// ---------------------------------------------------------------------------

TEST(MapBuilder, EveryDrawingGetsASoundTreeThatFindsItsSectors)
{
  for (const Fixture &f : Fixtures()) {
    SCOPED_TRACE(f.name);
    mb_level_t lv = Build(f.map);
    ml_map_t m = Exact(lv);
    // The unrounded tree is held to a millionth of a unit, with minisegs expected to close every
    // subsector. The later checks ask different questions: whether points land in the sector that
    // was drawn, and whether the blockmap is sound.
    EXPECT_EQ("", ML_CheckBsp(m, 1e-6, true));
    ExpectGridMatchesDrawing(f.map, m, 8, f.name);
    EXPECT_EQ("", ML_CheckGrid(m, 8));
    EXPECT_EQ("", ML_CheckBlockmap(m));
  }
}

TEST(MapBuilder, AConvexRoomIsOneSubsectorWithoutNodes)
{
  // With a single subsector there is nothing to divide, so an empty node list is a valid result
  // that the writers must cope with: zero bytes in the classic and GL lumps, but still the 8-byte
  // header in V4.
  mb_level_t lv = Build(Parse(kTrivial));
  EXPECT_EQ(1u, lv.subsectors.size());
  EXPECT_TRUE(lv.nodes.empty());
  EXPECT_EQ(8u, lv.linedefs.size());
  EXPECT_EQ(8, lv.subsectors[0].numsegs);  // no minisegs: the walls close it
  Written w = Write(lv, MB_NODES_CLASSIC, MB_GL_INLINE);
  EXPECT_TRUE(w.wad[ML_Find(w.wad, "NODES")].data.empty());
  EXPECT_TRUE(w.wad[ML_Find(w.wad, "GL_NODES")].data.empty());
  w = Write(lv, MB_NODES_V4, MB_GL_NONE);
  EXPECT_EQ(8u, w.wad[ML_Find(w.wad, "NODES")].data.size());  // the header alone
}

TEST(MapBuilder, EveryNodeFormatDecodesToTheSameTree)
{
  for (const Fixture &f : Fixtures()) {
    SCOPED_TRACE(f.name);
    mb_level_t lv = Build(f.map);
    ml_map_t exact = Exact(lv);
    // Three writes cover five readings, since the classic file also carries the GL lumps inline
    // and the XNOD one has them in its companion.
    Written classic = Write(lv, MB_NODES_CLASSIC, MB_GL_INLINE);
    Written v4 = Write(lv, MB_NODES_V4, MB_GL_NONE);
    Written xnod = Write(lv, MB_NODES_XNOD, MB_GL_GWA);
    // One step of 16.16 fixed point. The classic and V4 formats round split points to whole units,
    // which moves a coordinate by up to 0.5, and they hold no minisegs, so closed is false for
    // them.
    const double fixed = 1.0 / 65536;
    struct {
      const char *what;
      ml_map_t m;
      double tol;
      bool closed;
    } cases[] = {
      {"classic", Decode(classic, ML_CLASSIC, false), 0.5, false},
      {"v4", Decode(v4, ML_V4, false), 0.5, false},
      {"xnod", Decode(xnod, ML_XNOD, false), fixed, false},
      {"gl inline", Decode(classic, ML_GL, false), fixed, true},
      {"gl in gwa", Decode(xnod, ML_GL, true), fixed, true},
    };
    for (auto &c : cases) {
      ExpectSameTree(exact, c.m, c.tol, c.closed, c.what);
      // The tree check gets twice the vertex tolerance: a whole unit for classic and V4, 2/65536
      // for the others.
      EXPECT_EQ("", ML_CheckBsp(c.m, c.tol * 2, c.closed)) << c.what;
      EXPECT_EQ("", ML_CheckGrid(c.m, 16)) << c.what;
    }
    // The lumps that do not depend on the node format are the same bytes.
    for (const char *name : {"THINGS", "LINEDEFS", "SIDEDEFS", "SECTORS", "REJECT", "BLOCKMAP"}) {
      const std::vector<uint8_t> &a = classic.wad[ML_Find(classic.wad, name)].data;
      EXPECT_EQ(a, v4.wad[ML_Find(v4.wad, name)].data) << name;
      EXPECT_EQ(a, xnod.wad[ML_Find(xnod.wad, name)].data) << name;
    }
    // Extended nodes keep the map's own vertices and carry the split points.
    EXPECT_EQ(4u * lv.numorigvertices, xnod.wad[ML_Find(xnod.wad, "VERTEXES")].data.size());
    // XNOD stores its segs inside the NODES lump, so the separate lump is left empty. With
    // MB_GL_GWA the GL marker is absent from the main file and is the first lump of the companion.
    EXPECT_TRUE(xnod.wad[ML_Find(xnod.wad, "SEGS")].data.empty());
    EXPECT_EQ(-1, ML_Find(xnod.wad, "GL_MAP01"));
    EXPECT_EQ(0, ML_Find(xnod.gwa, "GL_MAP01"));
  }
}

TEST(MapBuilder, SplitPointsAreSharedAndPartnersMatch)
{
  // Concave walls force splits; each split point is one vertex, however many
  // segs and minisegs end there, and partners run the same edge both ways.
  mb_level_t lv = Build(Parse(kStar));
  // Vertices from numorigvertices on are the split points. Without at least one, the pairwise
  // comparison at the end would pass without comparing anything.
  ASSERT_GT(lv.vertices.size(), (size_t)lv.numorigvertices);
  int partners = 0;
  for (size_t i = 0; i < lv.segs.size(); i++) {
    const mb_seg_t &s = lv.segs[i];
    if (s.partner < 0)
      continue;
    partners++;
    // A partner runs between the same two vertex numbers in reverse, not merely through the same
    // positions, and the link must lead back to where it started.
    EXPECT_EQ(s.v1, lv.segs[s.partner].v2);
    EXPECT_EQ(s.v2, lv.segs[s.partner].v1);
    EXPECT_EQ((int)i, lv.segs[s.partner].partner);
  }
  EXPECT_GT(partners, 0);
  // Compares each pair of split points once. Two with equal coordinates would mean that one split
  // had made two vertices.
  for (size_t a = (size_t)lv.numorigvertices; a < lv.vertices.size(); a++)
    for (size_t b = a + 1; b < lv.vertices.size(); b++)
      EXPECT_FALSE(lv.vertices[a].x == lv.vertices[b].x && lv.vertices[a].y == lv.vertices[b].y);
}

// ---------------------------------------------------------------------------
// Lines, sides and sectors
// ---------------------------------------------------------------------------

TEST(MapBuilder, LinesAndSidesFollowTheDrawing)
{
  const char *text = R"(
defaults wall=ROOM upper=RUP lower=RLO
sector ceil=128
  rect 0,0 256,256
# a door on the east wall: its faces and tracks, its lines facing out
sector ceil=0 wall=TRACK wallflags=lowerunpegged outerupper=DOORFACE edgespecial=1
  rect 256,96 272,160
sector ceil=96 wall=HALL floor=24 outerlower=RISER
  rect 272,0 512,256
line 0,0 0,256 front.mid=SW1 special=11
line 400,256 400,0 special=88 tag=4 flags=blockmonsters back.lower=OTHER
)";
  mb_level_t lv = Build(Parse(text));
  // Matches either direction, so a test that cares which way a line faces must look at v1 and v2
  // itself. A miss gives nullptr, hence the ASSERT before each use. The pointer leads into
  // lv.linedefs and holds only while that vector is unchanged.
  auto find = [&](int x1, int y1, int x2, int y2) -> const mb_linedef_t * {
    for (const mb_linedef_t &l : lv.linedefs) {
      const mb_vertex_t &a = lv.vertices[l.v1], &b = lv.vertices[l.v2];
      if ((a.x == x1 && a.y == y1 && b.x == x2 && b.y == y2) || (a.x == x2 && a.y == y2 && b.x == x1 && b.y == y1))
        return &l;
    }
    return nullptr;
  };
  auto v = [&](int i) { return lv.vertices[i]; };
  // Returns a copy of the sidedef. The side must exist: a one-sided line has -1 in side[1], which
  // is no valid index.
  auto side = [&](const mb_linedef_t *l, int s) { return lv.sidedefs[l->side[s]]; };

  // The room's east wall is split round the door; its pieces are one-sided.
  const mb_linedef_t *low = find(256, 0, 256, 96), *high = find(256, 160, 256, 256);
  ASSERT_TRUE(low && high);
  EXPECT_EQ(-1, low->side[1]);
  EXPECT_EQ(MB_ML_BLOCKING, low->flags);
  EXPECT_EQ("ROOM", side(low, 0).middle);

  // The door's lines face the rooms and carry its special; the room side
  // shows the door's face above, the hall side the hall's riser below.
  const mb_linedef_t *west = find(256, 96, 256, 160), *east = find(272, 96, 272, 160);
  ASSERT_TRUE(west && east);
  EXPECT_EQ(1, west->special);
  // The door's wallflags don't appear here: lowerunpegged reaches its one-sided tracks, not the
  // two-sided faces.
  EXPECT_EQ(MB_ML_TWOSIDED, west->flags);
  EXPECT_EQ(0, side(west, 0).sector);
  EXPECT_EQ(1, side(west, 1).sector);
  EXPECT_EQ("DOORFACE", side(west, 0).upper);
  // The door gives no lower texture for its outer side, so the room's default RLO stays, while
  // outerupper replaces RUP above.
  EXPECT_EQ("RLO", side(west, 0).lower);
  EXPECT_EQ("-", side(west, 0).middle);
  EXPECT_EQ(2, side(east, 0).sector);
  EXPECT_EQ("DOORFACE", side(east, 0).upper);
  const mb_linedef_t *track = find(256, 96, 272, 96);
  ASSERT_TRUE(track);
  EXPECT_EQ(MB_ML_BLOCKING | MB_ML_DONTPEGBOTTOM, track->flags);
  EXPECT_EQ("TRACK", side(track, 0).middle);

  // A one-sided line statement faces into its sector whatever its direction.
  const mb_linedef_t *sw = find(0, 0, 0, 256);
  ASSERT_TRUE(sw);
  EXPECT_EQ(11, sw->special);
  EXPECT_EQ("SW1", side(sw, 0).middle);
  EXPECT_EQ(0, v(sw->v1).y);  // clockwise: up the west wall
  EXPECT_EQ(256, v(sw->v2).y);

  // A free line inside the hall: both sides the hall, in the given direction.
  const mb_linedef_t *fl = find(400, 256, 400, 0);
  ASSERT_TRUE(fl);
  EXPECT_EQ(256, v(fl->v1).y);
  EXPECT_EQ(88, fl->special);
  EXPECT_EQ(4, fl->tag);
  EXPECT_EQ(MB_ML_TWOSIDED | MB_ML_BLOCKMONSTERS, fl->flags);
  EXPECT_EQ(2, side(fl, 0).sector);
  EXPECT_EQ(2, side(fl, 1).sector);
  EXPECT_EQ("OTHER", side(fl, 1).lower);
  // ... and it split the hall's walls where it meets them.
  EXPECT_TRUE(find(400, 0, 512, 0) && find(272, 0, 400, 0));
}

TEST(MapBuilder, TextFormReadsThingsSectorsAndDefaults)
{
  mb_map_t map = Parse(R"(
defaults light=200 wall=A
sector floor=-8 ceil=72 floorflat=F1 ceilflat=F_SKY1 special=9 tag=12   # a comment
  rect 0,0 64,64
defaults wall=B
sector
  rect 64,0 128,64
thing 3004 10,20 angle=270 skill=3 flags=ambush
thing 2011 30,40 flags=notsingle+friend
thing 9 50,60 options=263
)");
  // Defaults add up and apply to the sectors after them: the second statement changes only the
  // wall, so light=200 still holds for sector 1. Keys on a sector line don't carry over, so its
  // floor is 0 again and not -8.
  ASSERT_EQ(2u, map.sectors.size());
  EXPECT_EQ(-8, map.sectors[0].floor);
  EXPECT_EQ(72, map.sectors[0].ceiling);
  EXPECT_EQ("F_SKY1", map.sectors[0].ceilingflat);
  EXPECT_EQ(200, map.sectors[1].light);
  EXPECT_EQ("B", map.sectors[1].wall);
  EXPECT_EQ(0, map.sectors[1].floor);
  ASSERT_EQ(3u, map.things.size());
  EXPECT_EQ(270, map.things[0].angle);
  // skill=3 replaces the default of all three skill bits with the hard bit alone. The second thing
  // gives no skill and keeps 7, and options=263, which is 256+7, is stored as given.
  EXPECT_EQ(MB_MTO_HARD | MB_MTO_AMBUSH, map.things[0].options);
  EXPECT_EQ(7 | MB_MTO_NOTSINGLE | MB_MTO_FRIEND, map.things[1].options);
  EXPECT_EQ(263, map.things[2].options);
  // The second half sends the same map through the written lumps, to show that names, specials,
  // tags and options survive the file format too.
  mb_level_t lv = Build(map);
  Written w = Write(lv, MB_NODES_CLASSIC, MB_GL_NONE);
  ml_map_t m = Decode(w, ML_CLASSIC, false);
  ASSERT_EQ(3u, m.things.size());
  EXPECT_EQ(3004, m.things[0].type);
  EXPECT_EQ(20, m.things[0].y);
  EXPECT_EQ(263, m.things[2].options);
  ASSERT_EQ(2u, m.sectors.size());
  EXPECT_EQ("F_SKY1", m.sectors[0].ceilingflat);
  EXPECT_EQ(9, m.sectors[0].special);
  EXPECT_EQ(12, m.sectors[0].tag);
}

TEST(MapBuilder, DrawingErrorsAreReported)
{
  struct {
    const char *text, *error;
  } cases[] = {
    {"sector\n", "has no outline"},
    {"rect 0,0 64,64\n", "before any sector"},
    {"sector flor=3\n rect 0,0 64,64\n", "unknown sector key \"flor\""},
    {"sector wall=TOOLONGNAME\n rect 0,0 64,64\n", "bad value"},
    {"sector\n poly 0,0 64,x 64,0\n", "bad point"},
    {"sector\n poly 0,0 99999,0 0,64\n", "bad point"},
    {"sector\n rect 0,0 0,64\n", "needs two corners"},
    {"sector\n poly 0,0 64,64 64,0 0,100\n", "touches itself"},
    {"sector\n poly 0,0 64,0 128,0\n", "no area"},
    {"sector\n rect 0,0 128,128\nsector\n rect 64,64 192,192\n", "cross"},
    {"sector\n rect 0,0 128,128\nsector\n rect 0,0 64,128\n", "overlap"},
    {"sector\n rect 0,0 128,128\nsector\n rect 32,32 96,96\n", "overlaps"},
    {"sector\n rect 0,0 128,128\n holerect 200,200 260,260\n", "hole lies outside"},
    {"sector\n rect 0,0 128,128\nline 0,0 0,256\n", "partly along walls"},
    {"sector\n rect 0,0 128,128\nline 200,0 200,64\n", "lies in no sector"},
    {"sector\n rect 0,0 128,128\nsector\n rect 128,0 256,128\nline 64,64 192,64\n", "crosses the wall"},
    {"sector edgespecial=1\n rect 0,0 128,128\nsector edgespecial=2\n rect 128,0 256,128\n", "both give"},
    {"sector\n rect 0,0 64,64\nline 0,0 0,0\n", "zero length"},
    {"sector\n rect 0,0 64,64\nthing 1\n", "thing needs"},
    {"sector\n rect 0,0 64,64\nthing 1 8,8 skill=4\n", "bad value"},
    {"sector\n rect 0,0 64,64\nline 0,0 0,64 flags=bogus\n", "bad value"},
    {"wall 0,0\n", "unknown statement"},
    {"sector\n rect 0,0 64,64\nline 0,0 0,64 special=gen:door:kind=ajar\n", "bad value 'ajar' of kind"},
  };
  for (auto &c : cases) {
    mb_map_t map;
    mb_level_t lv;
    std::string err;
    // Some mistakes are found while parsing and others only when the geometry is built. The &&
    // runs the build only on a map that parsed, and either step leaves its message in err.
    bool ok = MB_ParseText(c.text, &map, &err) && MB_Build(&map, &lv, &err);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_NE(std::string::npos, err.find(c.error)) << c.text << " gave: " << err;
  }
  // Messages of the text form carry the line number.
  mb_map_t map;
  std::string err;
  EXPECT_FALSE(MB_ParseText("sector\n rect 0,0 64,64\n\nbogus\n", &map, &err));
  EXPECT_EQ(0u, err.rfind("line 4: ", 0)) << err;
}

TEST(MapBuilder, GeneralisedSpecialsAreWrittenByTheirFields)
{
  // The expected values are spelt as a base plus shifted fields. The second row is 0x6000 + 1 +
  // 0x10 + 0x40 + 0x100 = 0x6151: trigger WR in the low three bits, then speed, direction and
  // target. The third row shows that names and values ignore case. It also uses bit 5 for the
  // model, while the fourth uses it for monster, which is why monster together with change is
  // refused.
  struct {
    const char *text;
    int special;  // -1: refused
  } cases[] = {
    {"floor", 0x6000},
    {"floor:trigger=WR:speed=fast:dir=up:target=NnF", 0x6000 | 1 | 2 << 3 | 1 << 6 | 2 << 7},
    {"FLOOR:TRIGGER=s1:model=numeric:change=type:crush", 0x6000 | 2 | 1 << 5 | 3 << 10 | 1 << 12},
    {"floor:monster:target=32", 0x6000 | 1 << 5 | 7 << 7},
    {"ceiling:trigger=G1:target=F:change=zero", 0x4000 | 4 | 4 << 7 | 1 << 10},
    {"door:trigger=DR:speed=turbo:kind=cdo:monster:delay=1050", 0x3C00 | 7 | 3 << 3 | 2 << 5 | 1 << 7 | 3 << 8},
    {"locked:trigger=SR:kind=o:key=yskull:skulliscard", 0x3800 | 3 | 1 << 5 | 6 << 6 | 1 << 9},
    {"lift:trigger=W1:monster:delay=175:target=perpetual", 0x3400 | 1 << 5 | 2 << 6 | 3 << 8},
    {"stairs:trigger=GR:step=24:dir=up:ignoretex", 0x3000 | 5 | 3 << 6 | 1 << 8 | 1 << 9},
    {"crusher:trigger=S1:speed=slow:monster:silent", 0x2F80 | 2 | 1 << 5 | 1 << 6},
    {"floor:monster:change=tex", -1},  // bit 5 would be read as the model
    {"door:target=HnF", -1},
    {"lift:delay=36", -1},
    {"crusher:silent=1", -1},
    {"teleport", -1},
    {"", -1},
  };
  for (const auto &c : cases) {
    int special = 0;
    std::string err;
    // The value is compared only after a success; for a refused text, only the failure is tested.
    bool ok = GS_Encode(c.text, &special, &err);
    EXPECT_EQ(ok, c.special >= 0) << c.text << ": " << err;
    if (ok) {
      EXPECT_EQ(special, c.special) << c.text;
    }
  }
  // In the text form, on lines and on sector edges.
  mb_map_t map = Parse(R"(
sector edgespecial=gen:door:trigger=DR
  rect 0,0 64,64
line 0,0 0,64 special=gen:lift:trigger=SR
)");
  // Checked on the parsed map, before any build: the text form already stores the encoded number.
  EXPECT_EQ(0x3C00 | 7, map.sectors[0].edgespecial);
  ASSERT_EQ(1u, map.lines.size());
  EXPECT_EQ(0x3400 | 3, map.lines[0].special);
}

// ---------------------------------------------------------------------------
// Reject and blockmap
// ---------------------------------------------------------------------------

TEST(MapBuilder, RejectHidesOnlySectorsNoLineJoins)
{
  // The first two sectors share the wall at y=128; the third stands apart from x=512 on, with no
  // line in common with either.
  mb_level_t lv = Build(Parse(R"(
sector wall=W
  rect 0,0 128,128
sector wall=W
  rect 0,128 128,256
sector wall=W
  rect 512,0 640,128
)"));
  ASSERT_EQ(2u, lv.reject.size());  // (9 + 7) / 8
  // The table is one bit per pair, row by row, lowest bit first. Pair 0,2 is bit 2 and pair 2,1 is
  // bit 7 of the first byte; pair 2,2 is bit 8, the lowest bit of the second byte, which is why
  // nine bits need two bytes.
  auto hidden = [&](int i, int j) { return (lv.reject[(i * 3 + j) >> 3] >> ((i * 3 + j) & 7)) & 1; };
  EXPECT_FALSE(hidden(0, 1));
  EXPECT_FALSE(hidden(1, 0));
  EXPECT_FALSE(hidden(2, 2));
  EXPECT_TRUE(hidden(0, 2));
  EXPECT_TRUE(hidden(2, 1));
}

TEST(MapBuilder, BlockmapListsLinesThroughCellCorners)
{
  // Diagonals through exact cell corners and lines along cell edges.
  mb_level_t lv = Build(Parse(R"(
sector wall=W
  poly -8,-8 248,248 504,-8
sector wall=W
  poly -8,-8 504,-8 504,-264 -8,-264
)"));
  ml_map_t m = Exact(lv);
  EXPECT_EQ("", ML_CheckBlockmap(m));
  // The lump starts with the x origin as a little-endian 16-bit number. The bytes 0xF0 and 0xFF
  // combine to 65520, and the cast makes that -16; without it the comparison would fail for any
  // negative origin.
  EXPECT_EQ(-16, (int16_t)(m.blockmap[0] | m.blockmap[1] << 8));  // 8 below the lowest x
}

// ---------------------------------------------------------------------------
// The command
// ---------------------------------------------------------------------------

TEST(MapBuilder, CommandWritesTheMapAndItsCompanion)
{
  std::string dir = MakeTempDir();
  std::string src = std::string(OSTREL_SOURCE_DIR) + "/tools/maps/map01.txt";
  // The companion's name isn't passed: it is derived from the output's, so one.wad brings one.gwa
  // beside it. The GL marker likewise follows the chosen marker, giving GL_E1M1.
  RunResult r = RunProgram({OSTREL_MKMAP, src, dir + "/one.wad", "--marker", "E1M1", "--nodes", "xnod", "--gl", "gwa"});
  ASSERT_EQ(0, r.status) << r.out;
  std::string wad = ReadFileText(dir + "/one.wad"), gwa = ReadFileText(dir + "/one.gwa");
  std::vector<ml_lump_t> lumps, gl;
  std::string ident;
  ASSERT_TRUE(ML_ReadWad(std::vector<uint8_t>(wad.begin(), wad.end()), &ident, &lumps));
  EXPECT_EQ("PWAD", ident);
  ASSERT_TRUE(ML_ReadWad(std::vector<uint8_t>(gwa.begin(), gwa.end()), &ident, &gl));
  ml_map_t m;
  std::string err;
  ASSERT_TRUE(ML_DecodeMap(lumps, ML_Find(lumps, "E1M1"), ML_GL, &gl, ML_Find(gl, "GL_E1M1"), &m, &err)) << err;
  // 1/32768 is two fixed-point steps, the same tolerance the format test allows for GL data.
  EXPECT_EQ("", ML_CheckBsp(m, 1.0 / 32768, true));

  WriteFileText(dir + "/bad.txt", "sector\n rect 0,0 64,64\nline 0,0 0,0\n");
  // A faulty drawing ends with status 1 and a message naming the file and line, while an unknown
  // option value, as in the last run, ends with 2. Scripts can tell the two apart by these codes.
  r = RunProgram({OSTREL_MKMAP, dir + "/bad.txt", dir + "/bad.wad"});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.out.find("bad.txt: line 3: line of zero length")) << r.out;
  r = RunProgram({OSTREL_MKMAP, src, dir + "/x.wad", "--nodes", "zip"});
  EXPECT_EQ(2, r.status);
}
