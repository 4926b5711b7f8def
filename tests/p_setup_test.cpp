// Map loading: every node format gives the same level, the BSP agrees with
// the builder's, and broken maps are repaired or refused with the texts the
// loaders use.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "d_main.h"
#include "g_compat.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_bbox.h"
#include "map_lumps.h"
#include "p_blockmap.h"
#include "p_heights.h"
#include "p_mobj.h"
#include "p_tick.h"
#include "p_nodes.h"
#include "p_overflow.h"
#include "p_setup.h"
#include "r_main.h"
#include "test_support.h"
#include "v_video.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "z_zone.h"

namespace {

// A text as a death test's pattern.
std::string Re(const std::string &text)
{
  // Death tests take a regular expression, so each special character gets a backslash and the
  // message matches literally: "no ML_SEGS lump." becomes "no ML_SEGS lump\.", where a bare dot
  // would match any character.
  std::string out;
  for (char c : text) {
    if (strchr(".[]()*+?{}|^$\\", c))
      out += '\\';
    out += c;
  }
  return out;
}

// Two fixtures with partitions off the axes: a star, and sectors nested in
// a diamond.
const char *const kStar = R"(
defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1
sector
  poly 0,300 70,100 280,100 110,-30 180,-240 0,-110 -180,-240 -110,-30 -280,100 -70,100
thing 1 0,0
thing 3004 0,150 angle=270
thing 2011 100,40
)";

// Each hole repeats the outline of the sector inside it, so those edges become two-sided lines
// while the outer square stays one-sided. The repair tests below need both kinds, and the REJECT
// test counts on exactly three sectors.
const char *const kNested = R"(
defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1
sector
  rect 0,0 512,512
  holerect 128,128 384,384
sector floor=24
  rect 128,128 384,384
  hole 256,160 352,256 256,352 160,256
sector floor=48 light=255
  poly 256,160 352,256 256,352 160,256
thing 1 64,64 angle=45
thing 3001 448,448 angle=225
)";

// The order matters: the format test starts map number m + 1 for entry m, so entry 0 has to be
// MAP01, entry 1 MAP02 and so on.
map_texts_t AllMaps(void)
{
  return {{"MAP01", SampleMapText(1)},
          {"MAP02", SampleMapText(2)},
          {"MAP03", SampleMapText(3)},
          {"MAP04", kStar},
          {"MAP05", kNested}};
}

// One row of the format test: `nodes` and `gl` tell the builder what to write, `decode` tells the
// test's own decoder how to read it back, and `name` serves as file name and failure label.
struct Format {
  const char *name;
  mb_nodes_e nodes;
  mb_gl_e gl;
  ml_format_e decode;
};
// The classic row has to stay first. The format test fills its reference snapshots from it and
// compares the later rows with them.
const Format kFormats[] = {
  {"classic", MB_NODES_CLASSIC, MB_GL_NONE, ML_CLASSIC},
  {"v4", MB_NODES_V4, MB_GL_NONE, ML_V4},
  {"xnod", MB_NODES_XNOD, MB_GL_NONE, ML_XNOD},
  {"gl", MB_NODES_CLASSIC, MB_GL_INLINE, ML_GL},
};

// What a format must not change: the sectors, which sector each subsector
// belongs to, and every spawned thing.
struct Snapshot {
  std::vector<std::array<int, 8>> sectors;
  // The index of each subsector's sector. An index can be compared between two loads, while a
  // pointer depends on where the arrays were allocated.
  std::vector<int> subsectors;
  std::vector<std::array<int64_t, 6>> things;
  // Member-wise and in order, so the same things in a different thinker order count as a
  // difference.
  bool operator==(const Snapshot &) const = default;
};

// Reads the engine's globals, so a level must have been started first. The result is a copy and
// stays usable after the next level replaces those arrays.
Snapshot Take(void)
{
  Snapshot s;
  for (int i = 0; i < numsectors; i++) {
    const sector_t *sec = &sectors[i];
    s.sectors.push_back({sec->floorheight, sec->ceilingheight, sec->floorpic, sec->ceilingpic,
                         sec->lightlevel, sec->special, sec->tag, sec->linecount});
  }
  for (int i = 0; i < numsubsectors; i++)
    s.subsectors.push_back((int)(subsectors[i].sector - sectors));
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all)) {
    // The list holds other thinkers too. Only one whose function is P_MobjThinker may be cast to
    // mobj_t, so the check has to come before the cast.
    if (th->function != P_MobjThinker)
      continue;
    const mobj_t *mo = (const mobj_t *)th;
    s.things.push_back({mo->type, mo->x, mo->y, mo->z, mo->angle, (int64_t)mo->flags});
  }
  return s;
}

std::vector<uint8_t> ReadBytes(const std::string &path)
{
  std::string text = ReadFileText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// gtest builds a new object for each test, so the directory is fresh each time. The engine's
// globals are not part of it: a test that changes one has to put it back for the tests after it.
struct SetupTest : ::testing::Test {
  std::string dir = MakeTempDir();

  // Writes the maps, loads the WADs over the sample and starts one map; with
  // `log`, returns what the start printed.
  // `setup` runs after the game state is reset, before the level starts.
  std::string Load(const ww_wad_t &wad, int map = 1, int level = best_compatibility, bool log = false,
                   std::function<void()> setup = nullptr)
  {
    // Static, so the number goes on counting across fixture objects and no two loads in one
    // process share a file name.
    static int n;
    std::string path = WriteWad(dir + "/fixture" + std::to_string(n++) + ".wad", wad);
    LoadLevelWads({path});
    // The order is fixed: the WADs first, then the reset of the game state, then `setup`. A switch
    // set before the reset could be lost, and one set after G_InitNew would miss the level's
    // set-up.
    PrepareGame(level);
    if (setup)
      setup();
    // Capturing starts this late so that the log holds the level start alone, without what loading
    // the WADs or `setup` printed.
    if (log)
      testing::internal::CaptureStdout();
    G_InitNew(sk_medium, 1, map);
    return log ? testing::internal::GetCapturedStdout() : "";
  }
  // A fixture map in the classic format, then changed before it is written.
  ww_wad_t Fixture(const char *text, std::function<void(ww_wad_t *)> change = nullptr,
                   mb_nodes_e nodes = MB_NODES_CLASSIC, mb_gl_e gl = MB_GL_NONE)
  {
    ww_wad_t wad;
    WW_Init(&wad, "PWAD");
    AddMaps(&wad, {{"MAP01", text}}, nodes, gl);
    // The nodes and the other built lumps exist by now and are not built again. A change to one
    // lump therefore leaves the rest as they were, which is how the tests get maps that contradict
    // themselves.
    if (change)
      change(&wad);
    return wad;
  }
  // The log of loading a changed fixture map.
  std::string LoadLog(const char *text, std::function<void(ww_wad_t *)> change,
                      int level = best_compatibility, std::function<void()> setup = nullptr)
  {
    // With a null `change` the map stays as built, which the test of the trivial map uses.
    return Load(Fixture(text, change), 1, level, true, setup);
  }
};

// ---------------------------------------------------------------------------
// Every format gives the same level

TEST_F(SetupTest, EveryFormatLoadsTheSameLevelAndAgreesWithTheBuilder)
{
  map_texts_t maps = AllMaps();
  // One reference per map, filled in the first pass of the outer loop and read in the later ones.
  std::vector<Snapshot> classic(maps.size());
  for (const Format &f : kFormats) {
    ww_wad_t wad;
    WW_Init(&wad, "PWAD");
    AddMaps(&wad, maps, f.nodes, f.gl);
    std::string path = WriteWad(dir + "/" + f.name + ".wad", wad);
    std::vector<ml_lump_t> lumps;
    std::string ident;
    // The test decodes the very file the engine loads, so both sides of the comparison below start
    // from the same bytes.
    ASSERT_TRUE(ML_ReadWad(ReadBytes(path), &ident, &lumps));
    LoadLevelWads({path});

    for (size_t m = 0; m < maps.size(); m++) {
      SCOPED_TRACE(std::string(f.name) + " " + maps[m].first);
      StartLevel((int)m + 1);
      // The row with GL nodes also carries classic ones. Without this check, a silent fall back to
      // those would let the row pass without testing GL loading at all.
      EXPECT_EQ(nodesVersion, f.gl == MB_GL_INLINE ? GL_NODES_V2 : 0);
      Snapshot s = Take();
      // Two empty snapshots would be equal, so this keeps the comparison from passing on a level
      // that spawned nothing.
      EXPECT_FALSE(s.things.empty());
      if (f.nodes == MB_NODES_CLASSIC && f.gl == MB_GL_NONE)
        classic[m] = s;
      else
        EXPECT_TRUE(s == classic[m]);

      // The engine's descent against the builder's on a grid of points.
      ml_map_t decoded;
      std::string err;
      int marker = ML_Find(lumps, maps[m].first);
      int glmarker = ML_Find(lumps, "GL_" + maps[m].first);
      ASSERT_TRUE(ML_DecodeMap(lumps, marker, f.decode, &lumps, glmarker, &decoded, &err)) << err;
      // The grid below compares subsector numbers, which mean the same thing on both sides only
      // when the counts agree.
      ASSERT_EQ((int)decoded.subsectors.size(), numsubsectors);
      fixed_t minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MIN, maxy = INT32_MIN;
      for (int i = 0; i < numvertexes; i++) {
        minx = std::min(minx, vertexes[i].x);
        maxx = std::max(maxx, vertexes[i].x);
        miny = std::min(miny, vertexes[i].y);
        maxy = std::max(maxy, vertexes[i].y);
      }
      // Mismatches are counted and checked once per map, so a broken tree gives one failure with a
      // number instead of one per point.
      int wrong = 0;
      // Coordinates are 16.16 fixed point, so 8 << 16 is 8 units and the grid reaches a little
      // outside the map. For the nested map, 0 to 512 on both axes, x takes 41 values from -8 in
      // steps of 13 and y takes 49 in steps of 11, which makes 2009 points.
      for (fixed_t x = minx - (8 << 16); x <= maxx + (8 << 16); x += 13 << 16)
        for (fixed_t y = miny - (8 << 16); y <= maxy + (8 << 16); y += 11 << 16)
          wrong += (int)(R_PointInSubsector(x, y) - subsectors) != ML_PointInSubsector(decoded, x, y);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(SetupTest, GlNodesOnlyFromLevelThirteenAndWithoutForceOldBsp)
{
  ww_wad_t wad = Fixture(kNested, nullptr, MB_NODES_CLASSIC, MB_GL_INLINE);
  // The same WAD is loaded three times and only the level or the switch changes, so any difference
  // in the nodes comes from those.
  Load(wad, 1, turvel_2_compatibility);
  EXPECT_EQ(nodesVersion, GL_NODES_V2);
  // GL vertices are numbered after the map's own, so the first one cannot have index 0.
  EXPECT_GT(firstglvertex, 0);
  // Kept aside because the next load overwrites numsegs.
  int glsegs = numsegs;
  Load(wad, 1, turvel_1_compatibility);
  EXPECT_EQ(nodesVersion, 0);
  EXPECT_LT(numsegs, glsegs);  // no minisegs
  // Cleared again right after the load, before the check, so a failing check cannot leave the
  // switch on for later tests.
  forceOldBsp = vtrue;
  Load(wad, 1, best_compatibility);
  forceOldBsp = vfalse;
  EXPECT_EQ(nodesVersion, 0);
}

TEST_F(SetupTest, GlVersionsNotSupportedFallBackToTheMapsOwnNodes)
{
  // Version 3 marks its segs; version 5 its vertices.
  for (const char *sig : {"gNd3", "gNd5"}) {
    ww_wad_t wad = Fixture(kNested, [&](ww_wad_t *w) {
      if (sig[3] == '3') {
        // The seg lump has no signature of its own here, so the four bytes are put in front and
        // the segs move back.
        std::vector<uint8_t> &glsegs = MapLump(w, "GL_MAP01", 2);
        glsegs.insert(glsegs.begin(), sig, sig + 4);
      } else {
        // The vertex lump already begins with a four-byte signature, so this one is overwritten in
        // place and the lump keeps its length.
        memcpy(MapLump(w, "GL_MAP01", 1).data(), sig, 4);
      }
    }, MB_NODES_CLASSIC, MB_GL_INLINE);
    std::string out = Load(wad, 1, best_compatibility, true);
    // Zero stands for the map's own nodes, which the WAD still carries. The level has to load with
    // them after the two messages, not stop.
    EXPECT_EQ(nodesVersion, 0) << sig;
    std::string ver = std::string(1, sig[3]);
    EXPECT_NE(out.find("P_GetNodesVersion: found version " + ver + " nodes\n"), std::string::npos);
    EXPECT_NE(out.find("P_GetNodesVersion: version " + ver + " nodes not supported\n"),
              std::string::npos);
  }
}

TEST_F(SetupTest, SameMapAgainReusesTheArraysAndTheBlockmap)
{
  ww_wad_t wad = Fixture(kNested);
  Load(wad);
  // The addresses are compared after the second start. Equal contents would not be enough to show
  // that the arrays were kept.
  int *blockmap_before = blockmaplump;
  sector_t *sectors_before = sectors;
  Snapshot first = Take();
  StartLevel(1);
  EXPECT_EQ(blockmaplump, blockmap_before);
  EXPECT_EQ(sectors, sectors_before);
  EXPECT_TRUE(samelevel);
  EXPECT_TRUE(Take() == first);
  // After an intercepts overflow the blockmap is read again.
  overflows[OVERFLOW_INTERCEPT].shit_happens = vtrue;
  // A planted wrong value: kept blocks would leave the width at 1, so the checks below pass only
  // if the width was set again from the lump, whose entry 2 holds it.
  bmapwidth = 1;  // what the overflow's emulation may have written
  StartLevel(1);
  overflows[OVERFLOW_INTERCEPT].shit_happens = vfalse;
  EXPECT_EQ(bmapwidth, blockmaplump[2]);
  EXPECT_GT(bmapwidth, 1);
}

TEST_F(SetupTest, SectorNodesOfANewSetUpComeFromLiveLevelMemory)
{
  // The nodes of the first level's things live in level memory that the next
  // set-up frees; a set-up called directly (no level life cycle around it)
  // must still hand out nodes only from pools that exist.
  Load(Fixture(kNested));
  // The second set-up in a row, called without G_InitNew, so nothing but P_SetupLevel itself can
  // drop the node pools left by the first.
  P_SetupLevel(1, 1, 0, sk_medium);
  int things = 0;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all)) {
    if (th->function != P_MobjThinker)
      continue;
    things++;
    for (const msecnode_t *node = ((mobj_t *)th)->touching_sectorlist; node; node = node->m_tnext) {
      // A node counts as live when its address lies inside one of the zone's current PU_LEVEL
      // blocks. The loop asks for block 0, 1, 2 and so on until it gets null.
      bool live = false;
      for (size_t i = 0; void *block = Z_NthBlock(PU_LEVEL, i); i++)
        live |= (const byte *)node >= (const byte *)block &&
                (const byte *)node < (const byte *)block + Z_BlockSize(block);
      EXPECT_TRUE(live);
    }
  }
  // Without things the loops above would check nothing and still pass.
  EXPECT_GT(things, 0);
}

// ---------------------------------------------------------------------------
// What loading computes

TEST_F(SetupTest, SectorsGroupTheirLinesAndSubsectorsListTheirLinedefs)
{
  Load(Fixture(kNested));
  int entries = 0;
  for (int i = 0; i < numsectors; i++) {
    const sector_t *sec = &sectors[i];
    for (int j = 0; j < sec->linecount; j++)
      EXPECT_TRUE(sec->lines[j]->frontsector == sec || sec->lines[j]->backsector == sec);
    // Summed over the sectors, a line between two different sectors is counted twice, once in each
    // list.
    entries += sec->linecount;
    // The box is in blockmap cells, so its right edge has to stay below the number of columns.
    EXPECT_LE(sec->blockbox[BOXLEFT], sec->blockbox[BOXRIGHT]);
    EXPECT_LT(sec->blockbox[BOXRIGHT], bmapwidth);
    EXPECT_LE(sec->blockbox[BOXBOTTOM], sec->blockbox[BOXTOP]);
  }
  int expect = 0;
  // The expected sum, taken from the lines instead: a one-sided line gives 1, a line between two
  // sectors 2, and a line with the same sector on both sides 1, since it must not be listed twice.
  for (int i = 0; i < numlines; i++)
    expect += 1 + (lines[i].backsector && lines[i].backsector != lines[i].frontsector);
  EXPECT_EQ(entries, expect);

  // One ssline per distinct linedef of each subsector, in seg order.
  EXPECT_EQ(sslines_indexes[0], 0);
  for (int i = 0; i < numsubsectors; i++) {
    std::vector<const line_t *> distinct;
    // `numlines` counts segs here, not linedefs. A linedef cut into two segs of one subsector
    // appears twice in this loop and must give one ssline.
    for (int j = 0; j < subsectors[i].numlines; j++) {
      const line_t *l = segs[subsectors[i].firstline + j].linedef;
      if (l && std::find(distinct.begin(), distinct.end(), l) == distinct.end())
        distinct.push_back(l);
    }
    // Entry i + 1 is read for the last subsector too, so the index array needs one entry more than
    // there are subsectors.
    ASSERT_EQ(sslines_indexes[i + 1] - sslines_indexes[i], (int)distinct.size());
    for (size_t k = 0; k < distinct.size(); k++) {
      const ssline_t *ssl = &sslines[sslines_indexes[i] + (int)k];
      // The ssline carries its own copies of the line's start and box, so they are compared with
      // the line itself.
      EXPECT_EQ(ssl->linedef, distinct[k]);
      EXPECT_EQ(ssl->x1, distinct[k]->v1->x);
      EXPECT_EQ(ssl->bbox[BOXTOP], distinct[k]->bbox[BOXTOP]);
    }
  }
}

TEST_F(SetupTest, SoundOriginsOfWideSectorsByTheSoundSwitch)
{
  // From x 20000 to 30000: the sum of the edges wraps 32 bits.
  const char *wide = "sector wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n  rect 20000,0 30000,256\n"
                     "thing 1 20064,64\n";
  for (int on : {0, 1}) {
    Load(Fixture(wide), 1, best_compatibility, false, [&] { comp[comp_sound] = on; });
    int32_t left = 20000 << 16, right = 30000 << 16;
    // With the switch on, the edges are added first: 20000 + 30000 = 50000 wraps to -15536, and
    // half of that is -7768. With it off, each edge is halved first: 10000 + 15000 = 25000. The
    // sum is done unsigned because signed overflow is undefined in C++.
    int32_t want = on ? (int32_t)((uint32_t)left + (uint32_t)right) / 2 : left / 2 + right / 2;
    EXPECT_EQ(sectors[0].soundorg.x, want) << on;
    // The edges 0 and 256 are too small to wrap, so y is 128 either way.
    EXPECT_EQ(sectors[0].soundorg.y, 128 << 16);
  }
  comp[comp_sound] = 0;
}

TEST_F(SetupTest, TranslucentLinesTakeTheirTableByTag)
{
  // Two lines tagged 7; one names the table on its front middle texture.
  auto map = [](const char *table) {
    // Only the line between the sectors has the special and the table's name. The other tagged
    // line has neither, so it can get the table through the tag alone.
    return std::string("defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
                       "sector\n  rect 0,0 256,256\nsector\n  rect 256,0 512,256\n"
                       "line 256,0 256,256 special=260 tag=7 front.mid=") + table +
           "\nline 0,0 256,0 tag=7\nthing 1 64,64\n";
  };
  struct {
    const char *table;
    bool lump;  // a 65536-byte lump of that name
    int want;   // -1 none, 0 the default table, 1 the lump
  } cases[] = {{"MYTRAN", true, 1}, {"TRANMAP", false, 0}, {"STONE2", false, 0}};
  for (const auto &c : cases) {
    std::string text = map(c.table);
    ww_wad_t wad = Fixture(text.c_str(), [&](ww_wad_t *w) {
      if (c.lump)
        WW_AddLump(w, c.table, std::vector<uint8_t>(65536, 3));
    });
    Load(wad);
    int tagged = 0;
    for (int i = 0; i < numlines; i++) {
      if (lines[i].tag != 7)
        continue;
      tagged++;
      if (c.want == 1) {
        // The field holds the lump number plus one, which leaves 0 free to mean the default table.
        // Hence the - 1 when the name is looked up.
        ASSERT_GT(lines[i].tranlump, 0) << c.table;
        EXPECT_STREQ(lumpinfo[lines[i].tranlump - 1].name, c.table);
      } else {
        EXPECT_EQ(lines[i].tranlump, 0) << c.table;
      }
    }
    // Makes sure both lines were found and checked, not just the one with the special.
    EXPECT_EQ(tagged, 2);
  }
}

TEST_F(SetupTest, ThingsOnOneSpotAreOrderedForTheOpenGlRenderer)
{
  // Two barrels share a spot and the third stands apart, so exactly one should be marked in front.
  // Marking all three, or none, would show in the count.
  const char *barrels = "sector wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n  rect 0,0 256,256\n"
                        "thing 1 32,32\nthing 2035 128,128\nthing 2035 128,128\nthing 2035 200,64\n";
  for (video_mode_t mode : {VID_MODEGL, VID_MODE32}) {
    // The video mode is set in `setup`, because the flag is given while the level loads.
    Load(Fixture(barrels), 1, best_compatibility, false, [&] { V_InitMode(mode); });
    std::vector<const mobj_t *> found;
    for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
      if (th->function == P_MobjThinker && ((mobj_t *)th)->type == MT_BARREL)
        found.push_back((const mobj_t *)th);
    // An ASSERT, because found[0] is read below.
    ASSERT_EQ(found.size(), 3u);
    int infront = 0;
    for (const mobj_t *mo : found)
      infront += (mo->flags & MF_INFRONT) != 0;
    EXPECT_EQ(infront, mode == VID_MODEGL ? 1 : 0);
    if (mode == VID_MODEGL) {
      EXPECT_TRUE(found[0]->flags & MF_INFRONT);  // the first of the two in the lump
    }
  }
}

TEST_F(SetupTest, SlimeTrailsAreRemovedFromLevelTenOn)
{
  // Split points of skew partitions are rounded to whole units in the
  // classic format; from level 10 on they are moved back onto their lines.
  auto worst = [](void) {
    double far = 0;
    for (int i = 0; i < numsegs; i++) {
      const line_t *l = segs[i].linedef;
      for (const vertex_t *v : {segs[i].v1, segs[i].v2}) {
        double dx = l->dx / 65536.0, dy = l->dy / 65536.0;
        // The cross product of the line's direction and the vector to the vertex, divided by the
        // line's length. For a line with dx 3 and dy 4 starting at the origin, the point (1, 0)
        // gives |1 * 4 - 0 * 3| / 5 = 0.8.
        double d = fabs((v->x - l->v1->x) / 65536.0 * dy - (v->y - l->v1->y) / 65536.0 * dx) /
                   sqrt(dx * dx + dy * dy);
        far = std::max(far, d);
      }
    }
    return far;
  };
  const char *skew = "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\nsector\n  rect 0,0 512,512\n"
                     "  hole 100,100 400,130 380,420 90,390\nsector floor=16\n"
                     "  poly 100,100 400,130 380,420 90,390\n  hole 200,200 300,210 290,310 210,290\n"
                     "sector floor=32\n  poly 200,200 300,210 290,310 210,290\nthing 1 40,40\n";
  Load(Fixture(skew), 1, zell_202_compatibility);
  double before = worst();
  Load(Fixture(skew), 1, parnix_1_compatibility);
  double after = worst();
  // Proves that the fixture has vertices off their lines to begin with. Otherwise there would be
  // nothing to improve.
  EXPECT_GT(before, 0.01);
  EXPECT_LT(after, before);
}

// ---------------------------------------------------------------------------
// Repairs

// The first one-sided line of a LINEDEFS lump.
size_t OneSided(const std::vector<uint8_t> &ld)
{
  // An entry has 14 bytes and the back side's number is in the last two, where 0xffff means no
  // side. The bound skips a partial entry at the end. With no match the result is 0, so this is
  // meant for maps that have an outer wall.
  for (size_t i = 0; i + 14 <= ld.size(); i += 14)
    if (ld[i + 12] == 0xff && ld[i + 13] == 0xff)
      return i / 14;
  return 0;
}

TEST_F(SetupTest, LinedefRepairsAreWarnedAndTheLevelLoads)
{
  // A one-sided line loses its front side and gets a side number past the
  // end at the back; a sidedef names a sector that does not exist.
  size_t line = 0;
  std::string out = LoadLog(kNested, [&](ww_wad_t *w) {
    std::vector<uint8_t> &ld = MapLump(w, "MAP01", ML_LINEDEFS);
    // Found before the line is damaged, since the search looks for the missing back that is
    // overwritten next. `line` is captured by reference and names the line in the checks after the
    // load.
    line = OneSided(ld);
    // Bytes 10 and 11 are the front side, set to 0xffff for none. Bytes 12 and 13 are the back,
    // low byte first: 0x7ffe is 32766, far past the last sidedef.
    ld[14 * line + 10] = ld[14 * line + 11] = 0xff;
    ld[14 * line + 12] = 0xfe;
    ld[14 * line + 13] = 0x7f;
    std::vector<uint8_t> &sd = MapLump(w, "MAP01", ML_SIDEDEFS);
    // A sidedef has 30 bytes with the sector number in the last two, so this makes sidedef 0 name
    // sector 0x0099, or 153.
    sd[28] = 0x99;
    sd[29] = 0x00;
  });
  std::string l = std::to_string(line);
  EXPECT_NE(out.find("P_LoadLineDefs: linedef " + l + " has out-of-range sidedef number\n"),
            std::string::npos);
  EXPECT_NE(out.find("P_LoadLineDefs: linedef " + l + " missing first sidedef\n"), std::string::npos);
  EXPECT_NE(out.find("P_LoadSideDefs2: sidedef 0 has out-of-range sector num 153\n"), std::string::npos);
  // The missing front becomes side 0, the bad back becomes no side at all, and the bad sector
  // becomes sector 0.
  EXPECT_EQ(lines[line].sidenum[0], 0);
  EXPECT_EQ(lines[line].sidenum[1], NO_INDEX);
  EXPECT_EQ(sides[0].sector, &sectors[0]);
}

TEST_F(SetupTest, TwoSidedWithoutBackKeepsItsFlagOnlyWhereTheEmulationWantsIt)
{
  // A one-sided line gets the two-sided flag.
  auto lose_back = [](ww_wad_t *w) {
    std::vector<uint8_t> &ld = MapLump(w, "MAP01", ML_LINEDEFS);
    // Byte 4 of an entry, after the two vertex numbers, is the low byte of the flags. The bit is
    // or-ed in so the line's other flags stay.
    ld[14 * OneSided(ld) + 4] |= ML_TWOSIDED;
  };
  // The flag survives only with both conditions met: level 6 with the emulation on. The other two
  // cases each take one of them away.
  struct {
    int level, emulate;
    bool kept;
  } cases[] = {{6, 1, true}, {6, 0, false}, {7, 1, false}};
  for (const auto &c : cases) {
    // The emulation is switched in `setup`, after the reset, so the line loader already sees it.
    std::string out = LoadLog(kNested, lose_back, c.level,
                              [&] { overflows[OVERFLOW_MISSEDBACKSIDE].emulate = c.emulate; });
    size_t at = out.find("has two-sided flag set, but no second sidedef\n");
    // The warning is expected in all three cases, whether or not the flag is kept.
    ASSERT_NE(at, std::string::npos) << c.level;
    int kept = 0;
    for (int i = 0; i < numlines; i++)
      kept += lines[i].sidenum[1] == NO_INDEX && (lines[i].flags & ML_TWOSIDED);
    EXPECT_EQ(kept, c.kept ? 1 : 0) << c.level << " " << c.emulate;
    if (c.kept) {
      // Its segs see the first engine's sector at address zero behind them.
      for (int i = 0; i < numsegs; i++) {
        // The same condition as in the count above, reached through the seg: no back side, yet
        // still flagged two-sided.
        if (segs[i].linedef->sidenum[1] == NO_INDEX && (segs[i].linedef->flags & ML_TWOSIDED)) {
          EXPECT_EQ(segs[i].backsector, GetSectorAtNullAddress());
        }
      }
    }
  }
}

TEST_F(SetupTest, SegRepairs)
{
  // A seg on the back of a line gets side 2; the next seg a vertex past the end.
  size_t seg = 0;
  std::string out = LoadLog(kNested, [&](ww_wad_t *w) {
    std::vector<uint8_t> &sg = MapLump(w, "MAP01", ML_SEGS);
    // A seg has 12 bytes with its side in byte 8. The search has no end check and relies on the
    // map having a two-sided line, as kNested does.
    while (sg[12 * seg + 8] != 1)
      seg++;
    sg[12 * seg + 8] = 2;
    // The first two bytes are the start vertex: 0xfefe is 65278, the number in the warning.
    sg[12 * (seg + 1)] = sg[12 * (seg + 1) + 1] = 0xfe;
  });
  std::string s0 = std::to_string(seg), s1 = std::to_string(seg + 1);
  EXPECT_NE(out.find("P_LoadSegs: seg " + s0 + " contains wrong side index 2. Replaced with 1.\n"),
            std::string::npos);
  EXPECT_NE(out.find("P_LoadSegs: compatibility loss - seg " + s1 +
                     " references a non-existent vertex 65278\n"),
            std::string::npos);
  // The replaced side 1 selects the line's back sidedef.
  EXPECT_EQ(segs[seg].sidedef, &sides[segs[seg].linedef->sidenum[1]]);
  const seg_t *li = &segs[seg + 1];
  const line_t *ld = li->linedef;
  // Only the start vertex was damaged, but both ends are taken from the linedef. A seg on the
  // front runs from v1 to v2 and one on the back from v2 to v1, so the expected order depends on
  // the side.
  if (li->sidedef == &sides[ld->sidenum[0]]) {
    EXPECT_TRUE(li->v1 == ld->v1 && li->v2 == ld->v2);
  } else {
    EXPECT_TRUE(li->v1 == ld->v2 && li->v2 == ld->v1);
  }
}

TEST_F(SetupTest, ClassicNodeChildNamingNoSubsectorBecomesSubsectorZero)
{
  std::string out = LoadLog(kNested, [](ww_wad_t *w) {
    std::vector<uint8_t> &nd = MapLump(w, "MAP01", ML_NODES);
    // A node has 28 bytes and its first child is in bytes 24 and 25. In 0xff05 the high bit marks
    // a subsector and the rest, 0x7f05, is 32517.
    nd[24] = 0x05;
    nd[25] = 0xff;  // subsector 0x7f05
  });
  EXPECT_NE(out.find("P_LoadNodes: BSP tree references invalid subsector 32517.\n"), std::string::npos);
  // The subsector bit is kept and the number under it becomes 0, so a walk down the tree still
  // ends at this child.
  EXPECT_EQ(nodes[0].children[0], (int)NF_SUBSECTOR);
}

TEST_F(SetupTest, TrivialMapHasNoNodes)
{
  // The outline is convex and encloses one sector, so no partition is needed and the whole map is
  // one subsector.
  std::string out = LoadLog("sector wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
                            "  poly 0,128 0,896 128,1024 896,1024 1024,896 1024,128 896,0 128,0\n"
                            "thing 1 256,512\n",
                            nullptr);
  EXPECT_NE(out.find("P_LoadNodes: trivial map (no nodes, one subsector)\n"), std::string::npos);
  EXPECT_EQ(numnodes, 0);
  // The point is far outside the map. With no node to descend, the lookup must give the first
  // subsector without reading the empty node array.
  EXPECT_EQ(R_PointInSubsector(5000 << 16, -5000 << 16), subsectors);
}

TEST_F(SetupTest, BlockmapIsRebuiltWhenMissingDamagedOrAsked)
{
  // A sound lump is used as it is: the builder keeps a margin round the map.
  ww_wad_t wad = Fixture(kNested);
  Load(wad);
  // The origin tells which blockmap is in use: -8 units for the builder's with its margin, 0 for
  // the engine's, which starts at the map's left edge.
  EXPECT_EQ(bmaporgx, -8 << 16);

  // The engine's own blockmap, asked for.
  Load(wad, 1, best_compatibility, false, [] { SetCommandLine({"ostrel", "-blockmap"}); });
  // Put back at once, or the later loads would rebuild because of the option and not because of
  // their damaged lumps.
  SetCommandLine({"ostrel"});
  EXPECT_EQ(bmaporgx, 0);
  // A copy, since each later load replaces the blockmap. The block's size in bytes divided by the
  // size of an int gives the number of entries.
  std::vector<int> rebuilt(blockmaplump, blockmaplump + Z_BlockSize(blockmaplump) / sizeof(int));

  // 6 bytes: rebuilt without a word.
  std::string out = LoadLog(kNested, [](ww_wad_t *w) { MapLump(w, "MAP01", ML_BLOCKMAP).resize(6); });
  EXPECT_EQ(out.find("BLOCKMAP"), std::string::npos);
  EXPECT_EQ(std::vector<int>(blockmaplump, blockmaplump + rebuilt.size()), rebuilt);

  // A cell list naming a line that does not exist: reported and rebuilt.
  out = LoadLog(kNested, [](ww_wad_t *w) {
    std::vector<uint8_t> &bm = MapLump(w, "MAP01", ML_BLOCKMAP);
    // Four header words come first, so cell 0's offset is in bytes 8 and 9. It counts 16-bit
    // words, hence the * 2.
    size_t first = (size_t)(bm[8] | bm[9] << 8) * 2;  // cell 0's list
    // The list's first word is the leading 0, so the first line number is two bytes further on.
    // 0x7ffe makes it 32766.
    bm[first + 2] = 0xfe;
    bm[first + 3] = 0x7f;
  });
  EXPECT_NE(out.find("P_VerifyBlockMap: index >= numlines\n"), std::string::npos);
  EXPECT_NE(out.find("P_LoadBlockMap: erroneous BLOCKMAP lump may cause crashes.\n"), std::string::npos);
  EXPECT_EQ(std::vector<int>(blockmaplump, blockmaplump + rebuilt.size()), rebuilt);

  out = LoadLog(kNested, [](ww_wad_t *w) {
    std::vector<uint8_t> &bm = MapLump(w, "MAP01", ML_BLOCKMAP);
    // Here the offset itself is damaged: 0x7fff is word 32767, past the end of the lump, so the
    // check must stop before it follows the offset.
    bm[8] = 0xff;
    bm[9] = 0x7f;
  });
  EXPECT_NE(out.find("P_VerifyBlockMap: list offset overflow\n"), std::string::npos);
  EXPECT_EQ(std::vector<int>(blockmaplump, blockmaplump + rebuilt.size()), rebuilt);
}

TEST_F(SetupTest, BlockmapRebuildOfACorner)
{
  // A diagonal through the cell corner (128, 128) of a 256-unit square: the
  // cells are rebuilt for that one line.
  ww_wad_t wad = Fixture("sector wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n  rect 0,0 256,256\n"
                         "thing 1 32,200\n");
  Load(wad);
  // Replace the map's lines by one diagonal and rebuild.
  vertexes[0].x = 0;
  vertexes[0].y = 0;
  vertexes[1].x = 256 << 16;
  vertexes[1].y = 256 << 16;
  lines[0].v1 = &vertexes[0];
  lines[0].v2 = &vertexes[1];
  // Setting numlines to 1 hides the square's other lines from the rebuild. The old count comes
  // back afterwards so it matches the array again.
  int saved = numlines;
  numlines = 1;
  P_CreateBlockMap();
  numlines = saved;
  // Cells are 128 units wide and the map is 256. The edge at 256 falls in cell 256 / 128 = 2, so
  // there are three cells each way.
  ASSERT_EQ(bmapwidth, 3);
  ASSERT_EQ(bmapheight, 3);
  // Per cell, the lines listed after the leading line 0.
  auto cell = [](int x, int y) {
    std::vector<int> list;
    // `blockmap` gives where the cell's list starts in blockmaplump. The + 1 steps over the
    // leading 0, and -1 ends the list.
    for (int *p = blockmaplump + blockmap[y * bmapwidth + x] + 1; *p != -1; p++)
      list.push_back(*p);
    return list;
  };
  EXPECT_EQ(cell(0, 0), std::vector<int>{0});
  EXPECT_EQ(cell(1, 1), std::vector<int>{0});
  // The diagonal touches this cell with its end point (256, 256) alone, and that is enough to list
  // it.
  EXPECT_EQ(cell(2, 2), std::vector<int>{0});
  // The line passes from cell (0, 0) to (1, 1) exactly through their shared corner, so the two
  // cells beside that corner stay empty.
  EXPECT_EQ(cell(1, 0), std::vector<int>{});
  EXPECT_EQ(cell(0, 1), std::vector<int>{});
  // Every list starts with line 0.
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(blockmaplump[blockmap[i]], 0);
}

TEST_F(SetupTest, ShortRejectIsPadded)
{
  for (int pad : {0, 1}) {
    turvel_comp[ZC_REJECT_PAD_WITH_FF].state = pad;
    std::string out = LoadLog(kNested, [](ww_wad_t *w) { MapLump(w, "MAP01", ML_REJECT).resize(1); });
    // Three sectors need two bytes.
    EXPECT_NE(out.find("P_LoadReject: REJECT too short (1<2) - padded\n"), std::string::npos);
    // Byte 0 comes from the lump and byte 1 is the padding: all ones or all zeros, as the option
    // says.
    EXPECT_EQ(rejectmatrix[1], pad ? 0xff : 0x00);
  }
  turvel_comp[ZC_REJECT_PAD_WITH_FF].state = vfalse;
}

// A map's lumps split over two files after the lump of `split`: the first
// file ends there and the second holds the rest.
void SplitMap(const ww_wad_t &whole, int split, ww_wad_t *first, ww_wad_t *second)
{
  WW_Init(first, "PWAD");
  WW_Init(second, "PWAD");
  int marker = WW_FindLump(&whole, "MAP01");
  // The lump constants are offsets from the map's marker, which is offset 0, so the marker goes to
  // the first file. The lump at `split` is the last one there.
  for (int i = 0; i <= ML_BLOCKMAP; i++)
    (i <= split ? first : second)->lumps.push_back(whole.lumps[(size_t)(marker + i)]);
}

TEST_F(SetupTest, RejectAndBlockmapMayComeFromAnotherFileButNotTheOtherLumps)
{
  ww_wad_t whole = Fixture(kNested), a, b;
  // The second file gets just REJECT and BLOCKMAP, the two lumps that may come from elsewhere.
  SplitMap(whole, ML_SECTORS, &a, &b);
  LoadLevelWads({WriteWad(dir + "/a.wad", a), WriteWad(dir + "/b.wad", b)});
  StartLevel(1);
  EXPECT_EQ(numsectors, 3);

  // Now SEGS is the first lump in the second file, so it is the one reported missing.
  SplitMap(whole, ML_VERTEXES, &a, &b);
  // Written before the death test, so the child process only has to load them.
  std::string pa = WriteWad(dir + "/a2.wad", a), pb = WriteWad(dir + "/b2.wad", b);
  // The statement runs in a child process and the pattern is matched against that child's stderr,
  // so the engine's output has to be sent there first.
  EXPECT_DEATH(
      {
        StdoutToStderr();
        LoadLevelWads({pa, pb});
        StartLevel(1);
      },
      Re("P_SetupLevel: Level wad structure is incomplete. There is no ML_SEGS lump."));
}

// ---------------------------------------------------------------------------
// Refusals

struct Refusal {
  // `what` labels a failure, `change` damages the built map, and `message` is plain text that goes
  // through Re before it is matched.
  const char *what;
  std::function<void(ww_wad_t *)> change;
  const char *message;
};

// Keeps the first `keep` bytes and drops the rest. For the SECTORS case, 25 bytes are one short of
// a 26-byte entry, so the lump holds no whole sector.
void Tail(std::vector<uint8_t> &lump, size_t keep) { lump.resize(keep); }

TEST_F(SetupTest, BrokenMapsStopWithTheirMessage)
{
  const Refusal cases[] = {
    {"no things", [](ww_wad_t *w) { MapLump(w, "MAP01", ML_THINGS).clear(); },
     "P_LoadThings: no things in level"},
    {"seg linedef", [](ww_wad_t *w) {
       std::vector<uint8_t> &sg = MapLump(w, "MAP01", ML_SEGS);
       // Bytes 6 and 7 of a seg are its linedef: 0xf0f0 is 61680.
       sg[6] = sg[7] = 0xf0;
     }, "P_LoadSegs: seg 0 references a non-existent linedef 61680"},
    {"linedef vertex", [](ww_wad_t *w) {
       std::vector<uint8_t> &ld = MapLump(w, "MAP01", ML_LINEDEFS);
       // Bytes 2 and 3 of a linedef are its second vertex: 0x7070 is 28784.
       ld[2] = ld[3] = 0x70;
     }, "P_LoadLineDefs: MAP01: LINEDEFS: linedef 0 references a non-existent vertex 28784"},
    {"no subsectors", [](ww_wad_t *w) { MapLump(w, "MAP01", ML_SSECTORS).clear(); },
     "P_LoadSubsectors: no subsectors in level"},
    {"no nodes", [](ww_wad_t *w) { MapLump(w, "MAP01", ML_NODES).clear(); },
     "P_LoadNodes: no nodes in level"},
    {"no segs", [](ww_wad_t *w) { MapLump(w, "MAP01", ML_SEGS).clear(); },
     "P_LoadSegs: no segs in level"},
    {"no sectors", [](ww_wad_t *w) { Tail(MapLump(w, "MAP01", ML_SECTORS), 25); },
     "P_LoadSectors: MAP01: SECTORS: no sectors in level"},
    {"subsector segs", [](ww_wad_t *w) {
       std::vector<uint8_t> &ss = MapLump(w, "MAP01", ML_SSECTORS);
       // The first two bytes are the seg count. 0x7fff asks for 32767 segs from seg 0 on, which
       // gives the range 0 to 32766 in the message.
       ss[0] = 0xff;
       ss[1] = 0x7f;
     }, "P_LoadSubsectors: MAP01: SSECTORS: subsector 0 references segs 0 to 32766"},
    {"subsector without segs", [](ww_wad_t *w) {
       std::vector<uint8_t> &ss = MapLump(w, "MAP01", ML_SSECTORS);
       // With a count of 0 the subsector has no seg to take its sector from. The loader accepts
       // it, and grouping the lines is what stops.
       ss[0] = ss[1] = 0;
     }, "P_GroupLines: Subsector a part of no sector!"},
    {"node child", [](ww_wad_t *w) {
       std::vector<uint8_t> &nd = MapLump(w, "MAP01", ML_NODES);
       // In 0x3333 the high bit is clear, so the child is a node and not a subsector: number
       // 13107.
       nd[24] = 0x33;
       nd[25] = 0x33;
     }, "P_LoadNodes: MAP01: NODES: node 0 references a non-existent node 13107"},
    {"node circle", [](ww_wad_t *w) {
       std::vector<uint8_t> &nd = MapLump(w, "MAP01", ML_NODES);
       // The root is the last node. Its first child is set to its own number, the node count minus
       // one, so the tree leads straight back to the root.
       size_t root = nd.size() - 28;
       nd[root + 24] = (uint8_t)(nd.size() / 28 - 1);
       nd[root + 25] = 0;
     }, "leads back to node"},
    {"compressed nodes", [](ww_wad_t *w) {
       std::vector<uint8_t> &nd = MapLump(w, "MAP01", ML_NODES);
       memcpy(nd.data(), "ZNOD", 4);
     }, "P_CheckForYelnaNodes: compressed Yelna nodes not supported yet"},
    {"extended gl nodes", [](ww_wad_t *w) {
       std::vector<uint8_t> &ss = MapLump(w, "MAP01", ML_SSECTORS);
       memcpy(ss.data(), "ZGLN", 4);
     }, "P_CheckForYelnaNodes: Yelna GL nodes not supported yet"},
    {"behavior", [](ww_wad_t *w) {
       // The marker and its ten lumps take offsets 0 to 10, so offset 11 is the place directly
       // after BLOCKMAP, where a BEHAVIOR lump belongs to this map.
       w->lumps.insert(w->lumps.begin() + WW_FindLump(w, "MAP01") + 11, ww_lump_t{"BEHAVIOR", {1}});
     }, "P_SetupLevel: MAP01: Rolvo format not supported"},
    {"missing seg side", [](ww_wad_t *w) {
       // The first seg of a one-sided line, moved to its missing back.
       std::vector<uint8_t> &sg = MapLump(w, "MAP01", ML_SEGS);
       const std::vector<uint8_t> &ld = MapLump(w, "MAP01", ML_LINEDEFS);
       for (size_t i = 0; i + 12 <= sg.size(); i += 12) {
         // The seg's linedef number, low byte first, times 14 gives the byte offset of that line's
         // entry.
         size_t line = 14 * (size_t)(sg[i + 6] | sg[i + 7] << 8);
         if (ld[line + 12] == 0xff && ld[line + 13] == 0xff) {
           sg[i + 8] = 1;
           return;
         }
       }
     }, "references a non-existent sidedef 65535"},
  };
  // Each case dies in its own child process, so the engine in the test process is not touched and
  // the cases cannot affect one another.
  for (const Refusal &c : cases) {
    ww_wad_t wad = Fixture(kNested, c.change);
    EXPECT_DEATH(
        {
          StdoutToStderr();
          Load(wad);
        },
        Re(c.message))
        << c.what;
  }
}

TEST_F(SetupTest, ExtendedStreamsCutShortOrMiscountedAreRefused)
{
  const Refusal cases[] = {
    {"cut", [](ww_wad_t *w) { Tail(MapLump(w, "MAP01", ML_NODES), 40); }, "P_LoadZNodes: incorrect nodes"},
    {"miscounted", [](ww_wad_t *w) {
       // numSegs follows the subsector counts: find it as their sum.
       std::vector<uint8_t> &nd = MapLump(w, "MAP01", ML_NODES);
       // Reads a 32-bit number stored low byte first.
       auto u32 = [&](size_t at) { return (uint32_t)(nd[at] | nd[at + 1] << 8 | nd[at + 2] << 16 | nd[at + 3] << 24); };
       // Twelve bytes of header come first, with the number of new vertices in the last four, then
       // 8 bytes per new vertex. With 2 new vertices and 5 subsectors, the subsector count is at
       // 12 + 16 = 28 and numSegs at 28 + 4 + 20 = 52.
       size_t at = 12 + 8 * (size_t)u32(8);
       uint32_t subs = u32(at);
       at += 4 + 4 * (size_t)subs;
       // One more than the subsectors' counts add up to, while the stream itself keeps its length.
       nd[at] += 1;
     }, "P_LoadZNodes: Incorrect number of segs in nodes."},
  };
  for (const Refusal &c : cases) {
    ww_wad_t wad = Fixture(kNested, c.change, MB_NODES_XNOD);
    EXPECT_DEATH(
        {
          StdoutToStderr();
          Load(wad);
        },
        Re(c.message))
        << c.what;
  }
}

TEST_F(SetupTest, GlSegsNamingNoVertexAreRefused)
{
  ww_wad_t wad = Fixture(kNested, [](ww_wad_t *w) {
    // Unlike a bad vertex in the map's own segs, which is repaired from the linedef, one in a GL
    // seg stops the load.
    std::vector<uint8_t> &gs = MapLump(w, "GL_MAP01", 2);
    gs[0] = 0xff;
    gs[1] = 0xff;  // GL vertex 0x7fff
  }, MB_NODES_CLASSIC, MB_GL_INLINE);
  EXPECT_DEATH(
      {
        StdoutToStderr();
        Load(wad);
      },
      Re("P_LoadGLSegs: MAP01: GL_SEGS: seg 0 references a non-existent vertex"));
}

TEST_F(SetupTest, BadSegVertexWhileRecordingIsFatalWithBothSentences)
{
  ww_wad_t wad = Fixture(kNested, [](ww_wad_t *w) {
    std::vector<uint8_t> &sg = MapLump(w, "MAP01", ML_SEGS);
    // The same damage that SegRepairs sees repaired. While a demo is being recorded it is fatal,
    // and the usual warning becomes the first half of the message.
    sg[0] = sg[1] = 0xfe;
  });
  EXPECT_DEATH(
      {
        StdoutToStderr();
        Load(wad, 1, best_compatibility, false, [] { demorecording = vtrue; });
      },
      Re("P_LoadSegs: compatibility loss - seg 0 references a non-existent vertex "
                         "65278\nDemo recording on levels with invalid nodes is not allowed"));
}

TEST_F(SetupTest, AMissingStartIsFatalInACooperativeGameOnly)
{
  // The map has a start for player 1 (thing 1) and none for player 2. The other tests load this
  // same map in a single-player game without an error.
  ww_wad_t wad = Fixture(kNested);
  std::string path = WriteWad(dir + "/coop.wad", wad);
  LoadLevelWads({path});
  // The steps of Load are spelled out here because the second player and the net game have to be
  // set after the reset and before G_InitNew.
  EXPECT_DEATH(
      {
        StdoutToStderr();
        ResetGameState();
        gamemode = commercial;
        playeringame[0] = playeringame[1] = vtrue;
        netgame = vtrue;
        compatibility_level = best_compatibility;
        G_InitNew(sk_medium, 1, 1);
      },
      Re("P_SetupLevel: missing player 2 start"));
}

}  // namespace
