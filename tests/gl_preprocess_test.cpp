// The OpenGL map preprocessing, headless over the recording fake: every
// sector of every map of the sample and of the level-scale map, in each node
// format the loader reads, triangulates into loops whose area is the
// sector's and which cover each point of the map once, in the sector the
// BSP finds there; and the small cases of the carver (one room, clamp marks,
// two leaves of one sector, points on a clipper, merged points, crossings
// without a denominator or out of range, a second call for the same level).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "benchmap.h"
#include "am_map.h"
#include "g_state.h"
#include "gl_api.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_texture.h"
#include "m_configvars.h"
#include "level_support.h"
#include "mksample_maps.h"
#include "p_setup.h"
#include "r_main.h"
#include "test_support.h"
#include "wad_fixtures.h"
#include "z_zone.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

// The sample's maps (the drawn ones from their text, the generated ones from
// their maker) and the level-scale map as MAP31.
const int kMaps = 31;

std::vector<mb_level_t> &BuiltLevels(void)
{
  static std::vector<mb_level_t> levels;
  if (!levels.empty())
    return levels;
  for (int m = 1; m <= kMaps; m++) {
    mb_map_t map;
    std::string err;
    if (m == kMaps) {
      BW_MakeBenchMap(&map);
    } else {
      const std::string text = m <= 3 ? SampleMapText(m) : "";
      if (m <= 3)
        EXPECT_TRUE(MB_ParseText(text, &map, &err)) << err;
      else
        SM_MakeChainMap(m, &map);
    }
    mb_level_t level;
    EXPECT_TRUE(MB_Build(&map, &level, &err)) << m << ": " << err;
    levels.push_back(level);
  }
  return levels;
}

std::string FormatWad(mb_nodes_e nodes, mb_gl_e gl)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  const std::vector<mb_level_t> &levels = BuiltLevels();
  for (int m = 1; m <= kMaps; m++) {
    char marker[8];
    snprintf(marker, sizeof(marker), "MAP%02d", m);
    std::string err;
    EXPECT_TRUE(MB_WriteLevel(&levels[(size_t)m - 1], marker, nodes, gl, &wad, nullptr, &err)) << marker << err;
  }
  return WriteWad(MakeTempDir() + "/formats.wad", wad);
}

struct Preprocess : ::testing::Test {
  void SetUp() override
  {
    FakeGL_Install("2.0", "GL_ARB_texture_non_power_of_two");
    testing::internal::CaptureStdout();
    glq_InitOpenGL(0);
    glq_InitTextureParams();
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    glq_FlushTextures();
    FakeGL_Uninstall();
  }
  static void Start(int map)
  {
    StartLevel(map);
    gl_preprocessed = vfalse;
    glq_PreprocessLevel();
  }
};

// A loop in map units.
struct Poly {
  std::vector<double> x, y;
  int sector;
};

std::vector<Poly> Loops(void)
{
  std::vector<Poly> r;
  for (int s = 0; s < numsectors; s++)
    for (int l = 0; l < sectorloops[s].loopcount; l++) {
      const GLLoopDef &loop = sectorloops[s].loops[l];
      EXPECT_EQ(loop.mode, GL_TRIANGLE_FAN);
      Poly p;
      p.sector = s;
      for (int k = 0; k < loop.vertexcount; k++) {
        const vbo_xyz_uv_t &v = flats_vbo[loop.vertexindex + k];
        EXPECT_EQ(v.y, 0.0f);
        p.x.push_back(-(double)v.x * 128);
        p.y.push_back((double)v.z * 128);
      }
      r.push_back(p);
    }
  return r;
}

double Area(const Poly &p)
{
  double a = 0;
  for (size_t i = 0; i < p.x.size(); i++) {
    size_t j = (i + 1) % p.x.size();
    a += p.x[i] * p.y[j] - p.x[j] * p.y[i];
  }
  return fabs(a) / 2;
}

// Strictly inside a convex loop of either winding.
bool Inside(const Poly &p, double x, double y)
{
  int sign = 0;
  for (size_t i = 0; i < p.x.size(); i++) {
    size_t j = (i + 1) % p.x.size();
    const double c = (p.x[j] - p.x[i]) * (y - p.y[i]) - (p.y[j] - p.y[i]) * (x - p.x[i]);
    const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
    if (!s)
      return false;
    if (sign && s != sign)
      return false;
    sign = s;
  }
  return true;
}

double Coord(fixed_t v)
{
  return v / 65536.0;
}

// The sector's area from its linedefs: each side that faces it adds its
// edge, the region lying to the right of a line's direction on its front.
std::vector<double> SectorAreas(std::vector<double> *perimeters)
{
  std::vector<double> area((size_t)numsectors, 0.0);
  perimeters->assign((size_t)numsectors, 0.0);
  for (int i = 0; i < numlines; i++) {
    const line_t *l = &lines[i];
    if (l->frontsector == l->backsector)
      continue;
    const double x1 = Coord(l->v1->x), y1 = Coord(l->v1->y), x2 = Coord(l->v2->x), y2 = Coord(l->v2->y);
    const double cross = (x1 * y2 - x2 * y1) / 2, len = hypot(x2 - x1, y2 - y1);
    if (l->frontsector) {
      area[(size_t)l->frontsector->iSectorID] -= cross;
      (*perimeters)[(size_t)l->frontsector->iSectorID] += len;
    }
    if (l->backsector) {
      area[(size_t)l->backsector->iSectorID] += cross;
      (*perimeters)[(size_t)l->backsector->iSectorID] += len;
    }
  }
  return area;
}

// Inside a sector by its linedefs (even-odd over the lines it has on one side).
bool InSector(const sector_t *sec, double x, double y)
{
  bool in = false;
  for (int i = 0; i < numlines; i++) {
    const line_t *l = &lines[i];
    if ((l->frontsector == sec) == (l->backsector == sec))
      continue;
    const double x1 = Coord(l->v1->x), y1 = Coord(l->v1->y), x2 = Coord(l->v2->x), y2 = Coord(l->v2->y);
    if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1))
      in = !in;
  }
  return in;
}

double DistanceToLines(double x, double y)
{
  double best = 1e30;
  for (int i = 0; i < numlines; i++) {
    const line_t *l = &lines[i];
    const double x1 = Coord(l->v1->x), y1 = Coord(l->v1->y), dx = Coord(l->v2->x) - x1, dy = Coord(l->v2->y) - y1;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    best = std::min(best, hypot(x - (x1 + t * dx), y - (y1 + t * dy)));
  }
  return best;
}

// Areas, and a grid of points each in exactly one loop of the right sector
// (none in the void); `what` names the map and format in failures.
void CheckTriangulation(const std::string &what)
{
  const std::vector<Poly> loops = Loops();
  std::vector<double> perimeters;
  const std::vector<double> want = SectorAreas(&perimeters);
  std::vector<double> got((size_t)numsectors, 0.0);
  for (const Poly &p : loops)
    got[(size_t)p.sector] += Area(p);
  int bad_areas = 0;
  for (int s = 0; s < numsectors; s++) {
    // Classic nodes round their split points to whole units: a leaf's edge
    // may lie up to half a unit off its linedef.
    const double tolerance = 1 + 0.5 * perimeters[(size_t)s];
    if (fabs(got[(size_t)s] - fabs(want[(size_t)s])) > tolerance && bad_areas++ < 5)
      ADD_FAILURE() << what << " sector " << s << ": loops " << got[(size_t)s] << ", lines " << want[(size_t)s];
  }

  double minx = 1e30, miny = 1e30, maxx = -1e30, maxy = -1e30;
  for (int i = 0; i < numvertexes; i++) {
    minx = std::min(minx, Coord(vertexes[i].x));
    maxx = std::max(maxx, Coord(vertexes[i].x));
    miny = std::min(miny, Coord(vertexes[i].y));
    maxy = std::max(maxy, Coord(vertexes[i].y));
  }
  const double step = std::max(8.0, std::max(maxx - minx, maxy - miny) / 80);
  int checked = 0, bad_points = 0;
  for (double y = miny + 0.37; y < maxy; y += step)
    for (double x = minx + 0.61; x < maxx; x += step) {
      if (DistanceToLines(x, y) < 2)
        continue;
      const sector_t *sec = R_PointInSubsector((fixed_t)lround(x * 65536), (fixed_t)lround(y * 65536))->sector;
      const bool in = InSector(sec, x, y);
      int n = 0, of = -1;
      for (const Poly &p : loops)
        if (Inside(p, x, y)) {
          n++;
          of = p.sector;
        }
      checked++;
      const bool ok = in ? n == 1 && of == sec->iSectorID : n == 0;
      if (!ok && bad_points++ < 5)
        ADD_FAILURE() << what << " point " << x << "," << y << ": in " << n << " loops (sector " << of
                      << "), the BSP says sector " << sec->iSectorID << (in ? "" : " (outside it)");
    }
  EXPECT_GT(checked, 100) << what;
}

TEST_F(Preprocess, EverySectorOfEveryMapInEveryFormat)
{
  struct Format {
    const char *name;
    mb_nodes_e nodes;
    mb_gl_e gl;
  };
  const Format formats[] = {
    {"classic", MB_NODES_CLASSIC, MB_GL_NONE},
    {"xNd4", MB_NODES_V4, MB_GL_NONE},
    {"XNOD", MB_NODES_XNOD, MB_GL_NONE},
    {"GL v2", MB_NODES_CLASSIC, MB_GL_INLINE},
  };
  for (const Format &f : formats) {
    LoadLevelWads({FormatWad(f.nodes, f.gl)});
    for (int m = 1; m <= kMaps; m++) {
      Start(m);
      EXPECT_EQ(nodesVersion != 0, f.gl != MB_GL_NONE) << f.name;
      CheckTriangulation(std::string(f.name) + " MAP" + std::to_string(m));
    }
  }
}

// Small rooms: 256 square at the origin, 64 square on the flat grid, an L of
// one sector (two leaves).
const char *const kRooms[] = {
  "sector floorflat=RSRED ceilflat=RSBLUE wall=STONE1\n  rect 0,0 256,256\nthing 1 128,128\n",
  "sector floorflat=RSRED ceilflat=RSBLUE wall=STONE1\n  rect 64,128 128,192\nthing 1 96,160\n",
  "sector floorflat=RSRED ceilflat=RSBLUE wall=STONE1\n  poly 0,0 256,0 256,128 128,128 128,256 0,256\n"
  "thing 1 64,64\n",
};

TEST_F(Preprocess, SmallRooms)
{
  LoadLevelWads({WriteMapWad(MakeTempDir() + "/rooms.wad",
                             {{"MAP01", kRooms[0]}, {"MAP02", kRooms[1]}, {"MAP03", kRooms[2]}})});

  // One room without nodes: its one leaf carved into one loop of four,
  // spanning four flats each way, so not clamped.
  Start(1);
  ASSERT_EQ(numnodes, 0);
  ASSERT_EQ(sectorloops[0].loopcount, 1);
  const GLLoopDef loop = sectorloops[0].loops[0];
  EXPECT_EQ(loop.vertexcount, 4);
  EXPECT_EQ(loop.index, 0);
  EXPECT_EQ(sectorloops[0].flags & GLSECTOR_CLAMPED, 0);
  float minu = 1e9f, maxu = -1e9f, minv = 1e9f, maxv = -1e9f;
  for (int k = 0; k < 4; k++) {
    const vbo_xyz_uv_t &v = flats_vbo[loop.vertexindex + k];
    minu = std::min(minu, v.u);
    maxu = std::max(maxu, v.u);
    minv = std::min(minv, v.v);
    maxv = std::max(maxv, v.v);
  }
  EXPECT_EQ(minu, 0.0f);
  EXPECT_EQ(maxu, 4.0f);
  EXPECT_EQ(minv, -4.0f);
  EXPECT_EQ(maxv, 0.0f);

  // 20 bytes a vertex, handed to GL with that stride.
  EXPECT_EQ(sizeof(vbo_xyz_uv_t), 20u);
  bool stride = false;
  for (const FakeGLCall &c : fake_gl.calls)
    if (c.name == "glVertexPointer")
      stride = c.args[0] == 3 && c.args[2] == 20;
  EXPECT_TRUE(stride);

  // A second call for the same level rebuilds nothing.
  const vbo_xyz_uv_t *vbo = flats_vbo;
  const GLLoopDef *loops = sectorloops[0].loops;
  const int count = glq_num_vertexes;
  linerendered[0][0] = 7;
  glq_PreprocessLevel();
  EXPECT_EQ(flats_vbo, vbo);
  EXPECT_EQ(sectorloops[0].loops, loops);
  EXPECT_EQ(glq_num_vertexes, count);
  EXPECT_EQ(linerendered[0][0], 0);  // but the stamps are cleared

  // 64 square on the grid: clamped, its coordinates shifted to start at 0.
  Start(2);
  EXPECT_EQ(sectorloops[0].flags & GLSECTOR_CLAMPED, GLSECTOR_CLAMPED);
  for (int k = 0; k < sectorloops[0].loops[0].vertexcount; k++) {
    const vbo_xyz_uv_t &v = flats_vbo[sectorloops[0].loops[0].vertexindex + k];
    EXPECT_TRUE(v.u == 0.0f || v.u == 1.0f) << v.u;
    EXPECT_TRUE(v.v == 0.0f || v.v == 1.0f) << v.v;
  }

  // An L-shaped sector: two leaves, two loops, together its area.
  Start(3);
  EXPECT_EQ(sectorloops[0].loopcount, numsubsectors);
  EXPECT_GE(sectorloops[0].loopcount, 2);
  CheckTriangulation("L room");

  // The textured automap's loops, one set per leaf, on demand.
  const int textured = map_textured;
  map_textured = 1;
  gl_preprocessed = vfalse;
  glq_PreprocessLevel();
  for (int i = 0; i < numsubsectors; i++)
    EXPECT_EQ(subsectorloops[i].loopcount, 1) << i;
  map_textured = textured;
}

TEST(Carver, ClipperEdgeCases)
{
  auto Square = [](void) {
    glq_point_t *p = (glq_point_t *)Z_Malloc(4 * sizeof(glq_point_t), PU_STATIC, NULL);
    const glq_point_t corners[4] = {{0, 0}, {4 << 16, 0}, {4 << 16, 4 << 16}, {0, 4 << 16}};
    memcpy(p, corners, sizeof(corners));
    return p;
  };
  // A clipper along an edge (a seg on a partition) keeps every point.
  int n = 4;
  glq_point_t *p = Square();
  divline_t along = {4 << 16, 4 << 16, 0, -(4 << 16)};
  glq_FlatEdgeClipper(&n, &p, 1, &along);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(p[2].x, 4 << 16);
  Z_Free(p);

  // A diagonal through two corners: the crossings equal the corners and merge.
  n = 4;
  p = Square();
  divline_t diagonal = {4 << 16, 4 << 16, -(4 << 16), -(4 << 16)};
  glq_FlatEdgeClipper(&n, &p, 1, &diagonal);
  EXPECT_EQ(n, 3);
  for (int i = 0; i < n; i++)
    EXPECT_FALSE(p[i].x == p[(i + 1) % n].x && p[i].y == p[(i + 1) % n].y);
  Z_Free(p);

  // A clipper with everything on its wrong side leaves nothing.
  n = 4;
  p = Square();
  divline_t away = {-(1 << 16), 0, 0, -(1 << 16)};
  glq_FlatEdgeClipper(&n, &p, 1, &away);
  EXPECT_EQ(n, 0);
  Z_Free(p);

  // An edge along the line: no crossing, the kept end stands.
  const glq_point_t s = {0, 0}, e = {8 << 16, 0};
  divline_t parallel = {0, 0, 1 << 16, 0};
  glq_point_t i;
  glq_CalcIntersectionVertex(&s, &e, &parallel, &i);
  EXPECT_TRUE((i.x == s.x && i.y == s.y) || (i.x == e.x && i.y == e.y));
  // A crossing far outside the fixed range is held at its edge.
  const glq_point_t a = {0, 0}, b = {2, 1};
  divline_t flat = {0, INT32_MAX, 1 << 16, 0};
  glq_CalcIntersectionVertex(&a, &b, &flat, &i);
  EXPECT_EQ(i.y, INT32_MAX);
  EXPECT_EQ(i.x, INT32_MAX);
}

}  // namespace
