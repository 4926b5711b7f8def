// Map lumps for tests: WAD reading, node format decoders, reference walks.

#include "map_lumps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

// ---------------------------------------------------------------------------
// WAD directory
// ---------------------------------------------------------------------------

static uint32_t U32(const std::vector<uint8_t> &b, size_t at)
{
  // Bytes are little-endian, and each is widened before its shift so that a high top byte does not
  // reach the sign bit of an int. The readers do not check the range: the caller must know that
  // the bytes are there.
  return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
static int32_t S32(const std::vector<uint8_t> &b, size_t at) { return (int32_t)U32(b, at); }
static uint16_t U16(const std::vector<uint8_t> &b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }
// The cast gives the sign back: 0xFFFF reads as -1, where U16 gives 65535.
static int16_t S16(const std::vector<uint8_t> &b, size_t at) { return (int16_t)U16(b, at); }

static std::string Name(const std::vector<uint8_t> &b, size_t at, size_t n = 8)
{
  std::string s;
  // A name that fills its field has no NUL, so the count has to end the loop.
  for (size_t i = 0; i < n && b[at + i]; i++)
    s += (char)b[at + i];
  return s;
}

bool ML_ReadWad(const std::vector<uint8_t> &img, std::string *ident, std::vector<ml_lump_t> *out)
{
  // Clearing first means that a failed read leaves an empty list, not the lumps of an earlier
  // call.
  out->clear();
  ww_wad_t wad;
  std::string err;
  if (!WW_ReadImage(img, &wad, &err))
    return false;
  *ident = std::string(wad.ident, 4);
  *out = ML_FromWriter(&wad);
  return true;
}

std::vector<ml_lump_t> ML_FromWriter(const ww_wad_t *wad)
{
  std::vector<ml_lump_t> out;
  for (const ww_lump_t &l : wad->lumps)
    out.push_back({l.name, l.data});
  return out;
}

int ML_Find(const std::vector<ml_lump_t> &lumps, const std::string &name, int from)
{
  // Passing the last result plus 1 as `from` finds the next lump of the same name.
  for (int i = from; i < (int)lumps.size(); i++)
    if (lumps[i].name == name)
      return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Decoders
// ---------------------------------------------------------------------------

static const char *const map_lump_names[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                               "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};

// Reads the 24 bytes that all node formats share: the partition line, then the two boxes, with
// that of child 1 at byte 8 + 8 = 16. The children after them differ in width, so each caller
// reads its own.
static void ReadNodeBody(const std::vector<uint8_t> &b, size_t at, ml_node_t *n)
{
  n->x = S16(b, at);
  n->y = S16(b, at + 2);
  n->dx = S16(b, at + 4);
  n->dy = S16(b, at + 6);
  for (int c = 0; c < 2; c++)
    for (int k = 0; k < 4; k++)
      n->bbox[c][k] = S16(b, at + 8 + 8 * c + 2 * k);
}

// Moves the subsector flag from bit 15 to bit 31, so that the walks see one encoding for all
// formats: 0x8003 becomes 0x80000003, and 3 stays 3.
static int32_t ClassicChild(uint16_t v) { return v & 0x8000 ? (int32_t)(0x80000000u | (v & 0x7FFF)) : v; }

// Subsectors and nodes in the classic records (also those of GL nodes).
static void ReadClassicTree(const std::vector<uint8_t> &ss, const std::vector<uint8_t> &nodes, ml_map_t *m)
{
  // The record holds the count before the first seg, the reverse of ml_subsector_t, hence the
  // swapped reads. A partial record at the end is ignored.
  for (size_t at = 0; at + 4 <= ss.size(); at += 4)
    m->subsectors.push_back({U16(ss, at + 2), U16(ss, at)});
  for (size_t at = 0; at + 28 <= nodes.size(); at += 28) {
    ml_node_t n;
    ReadNodeBody(nodes, at, &n);
    n.child[0] = ClassicChild(U16(nodes, at + 24));
    n.child[1] = ClassicChild(U16(nodes, at + 26));
    m->nodes.push_back(n);
  }
}

// Reads the lumps common to all formats first, then segs, subsectors and nodes by format, and last
// checks the indices. The walks and checks below index the vectors without tests of their own, so
// they need a map for which this returned true. After a false return *m may be partly filled.
bool ML_DecodeMap(const std::vector<ml_lump_t> &lumps, int marker, ml_format_e format,
                  const std::vector<ml_lump_t> *gllumps, int glmarker, ml_map_t *m, std::string *err)
{
  *m = ml_map_t();
  // The marker and the ten lumps after it must all exist before any is read.
  if (marker < 0 || marker + 10 >= (int)lumps.size()) {
    *err = "no map at the marker";
    return false;
  }
  for (int i = 0; i < 10; i++)
    if (lumps[marker + 1 + i].name != map_lump_names[i]) {
      *err = std::string("lump ") + map_lump_names[i] + " missing after the marker";
      return false;
    }
  // Numbers follow map_lump_names, whose order the loop above has just confirmed.
  auto L = [&](int i) -> const std::vector<uint8_t> & { return lumps[marker + 1 + i].data; };
  const std::vector<uint8_t> &things = L(0), &lines = L(1), &sides = L(2), &verts = L(3), &segs = L(4),
                             &ss = L(5), &nodes = L(6), &sectors = L(7);
  for (size_t at = 0; at + 10 <= things.size(); at += 10)
    m->things.push_back({S16(things, at), S16(things, at + 2), S16(things, at + 4), S16(things, at + 6),
                         S16(things, at + 8)});
  for (size_t at = 0; at + 26 <= sectors.size(); at += 26)
    m->sectors.push_back({S16(sectors, at), S16(sectors, at + 2), Name(sectors, at + 4), Name(sectors, at + 12),
                          S16(sectors, at + 20), S16(sectors, at + 22), S16(sectors, at + 24)});
  for (size_t at = 0; at + 30 <= sides.size(); at += 30)
    m->sides.push_back({S16(sides, at), S16(sides, at + 2), Name(sides, at + 4), Name(sides, at + 12),
                        Name(sides, at + 20), U16(sides, at + 28)});
  for (size_t at = 0; at + 4 <= verts.size(); at += 4)
    m->verts.push_back({(double)S16(verts, at), (double)S16(verts, at + 2)});
  for (size_t at = 0; at + 14 <= lines.size(); at += 14) {
    ml_line_t l;
    l.v1 = U16(lines, at);
    l.v2 = U16(lines, at + 2);
    l.flags = U16(lines, at + 4);
    l.special = S16(lines, at + 6);
    l.tag = S16(lines, at + 8);
    // 0xFFFF means no side and becomes -1. The index is read unsigned, so sidedefs above 32767
    // still work.
    for (int s = 0; s < 2; s++)
      l.side[s] = U16(lines, at + 10 + 2 * s) == 0xFFFF ? -1 : U16(lines, at + 10 + 2 * s);
    m->lines.push_back(l);
  }
  m->reject = L(8);
  m->blockmap = L(9);
  // Taken before any format appends its own vertices. Linedefs may use only these, and the added
  // vertices are numbered from here.
  size_t numorig = m->verts.size();

  if (format == ML_CLASSIC) {
    // The seg's angle at byte 4 and its offset at byte 10 are skipped, as no check needs them.
    for (size_t at = 0; at + 12 <= segs.size(); at += 12)
      m->segs.push_back({U16(segs, at), U16(segs, at + 2), U16(segs, at + 6), S16(segs, at + 8)});
    ReadClassicTree(ss, nodes, m);
  } else if (format == ML_V4) {
    if (nodes.size() < 8 || memcmp(nodes.data(), "xNd4\0\0\0\0", 8) != 0) {
      *err = "NODES lacks the version 4 header";
      return false;
    }
    // Vertex numbers are 32 bits wide here, so the linedef moves to byte 10 and the side to byte
    // 12.
    for (size_t at = 0; at + 16 <= segs.size(); at += 16)
      m->segs.push_back({S32(segs, at), S32(segs, at + 4), U16(segs, at + 10), S16(segs, at + 12)});
    // The count is still 16 bits, but the first seg is 32 bits and starts at byte 2, which makes
    // records of 6 bytes.
    for (size_t at = 0; at + 6 <= ss.size(); at += 6)
      m->subsectors.push_back({S32(ss, at + 2), U16(ss, at)});
    // Nodes start after the 8 bytes of the header. Their children are 32 bits wide and already
    // carry the flag in bit 31.
    for (size_t at = 8; at + 32 <= nodes.size(); at += 32) {
      ml_node_t n;
      ReadNodeBody(nodes, at, &n);
      n.child[0] = S32(nodes, at + 24);
      n.child[1] = S32(nodes, at + 28);
      m->nodes.push_back(n);
    }
  } else if (format == ML_XNOD) {
    const std::vector<uint8_t> &b = nodes;
    size_t at = 0;
    // Each part must fit in what is left of the lump.
    auto need = [&](uint64_t n) {
      // n has 64 bits, so the size asked for by a huge count is compared in full and fails here
      // instead of wrapping to a small one.
      if (at + n <= b.size())
        return true;
      *err = "XNOD cut short";
      return false;
    };
    if (!need(12) || memcmp(b.data(), "XNOD", 4) != 0) {
      *err = "NODES is no XNOD stream";
      return false;
    }
    uint32_t org = U32(b, 4), added = U32(b, 8);
    at = 12;
    // Segs number the added vertices from org upwards, so a count other than that of VERTEXES
    // would shift them all.
    if (org != numorig) {
      *err = "XNOD vertex counts";
      return false;
    }
    if (!need(8ull * added))
      return false;
    // Coordinates are 16.16 fixed point: 98304 / 65536 gives 1.5.
    for (uint32_t i = 0; i < added; i++, at += 8)
      m->verts.push_back({S32(b, at) / 65536.0, S32(b, at + 4) / 65536.0});
    if (!need(4))
      return false;
    uint32_t nsubs = U32(b, at);
    at += 4;
    if (!need(4ull * nsubs))
      return false;
    // The stream stores only seg counts, so the first seg of each subsector is the running sum.
    // Counts of 3 and 4 give firsts 0 and 3, and a sum of 7 that the stored seg count must equal.
    int first = 0;
    for (uint32_t i = 0; i < nsubs; i++, at += 4) {
      int n = (int)U32(b, at);
      m->subsectors.push_back({first, n});
      first += n;
    }
    if (!need(4))
      return false;
    if (U32(b, at) != (uint32_t)first) {
      *err = "XNOD seg count differs from the subsectors' sum";
      return false;
    }
    at += 4;
    if (!need(11ull * first))
      return false;
    // A seg takes 11 bytes: two 32-bit vertices, a 16-bit linedef and a side of one byte.
    for (int i = 0; i < first; i++, at += 11)
      m->segs.push_back({(int)U32(b, at), (int)U32(b, at + 4), U16(b, at + 8), b[at + 10]});
    if (!need(4))
      return false;
    uint32_t nnodes = U32(b, at);
    at += 4;
    if (!need(32ull * nnodes))
      return false;
    for (uint32_t i = 0; i < nnodes; i++, at += 32) {
      ml_node_t n;
      ReadNodeBody(b, at, &n);
      n.child[0] = S32(b, at + 24);
      n.child[1] = S32(b, at + 28);
      m->nodes.push_back(n);
    }
    // Bytes left over mean that some count was read wrongly, even if each part did fit.
    if (at != b.size()) {
      *err = "XNOD has bytes after its nodes";
      return false;
    }
  } else {
    // The four lumps after the GL marker are taken by position: vertices, segs, subsectors, nodes.
    if (!gllumps || glmarker < 0 || glmarker + 4 >= (int)gllumps->size()) {
      *err = "no GL marker";
      return false;
    }
    const std::vector<uint8_t> &gv = (*gllumps)[glmarker + 1].data, &gs = (*gllumps)[glmarker + 2].data,
                               &gss = (*gllumps)[glmarker + 3].data, &gn = (*gllumps)[glmarker + 4].data;
    if (gv.size() < 4 || memcmp(gv.data(), "gNd2", 4) != 0) {
      *err = "GL vertices lack \"gNd2\"";
      return false;
    }
    for (size_t at = 4; at + 8 <= gv.size(); at += 8)
      m->verts.push_back({S32(gv, at) / 65536.0, S32(gv, at + 4) / 65536.0});
    for (size_t at = 0; at + 10 <= gs.size(); at += 10) {
      // Bit 15 selects the GL vertices, which follow the map's own in m->verts. With 100 map
      // vertices, 0x8002 becomes 100 + 2 = 102.
      auto vtx = [&](uint16_t v) { return v & 0x8000 ? (int)numorig + (v & 0x7FFF) : (int)v; };
      uint16_t ld = U16(gs, at + 4);
      // A linedef of 0xFFFF marks a miniseg, which runs along a partition and belongs to no line.
      // The partner seg at byte 8 is not read.
      m->segs.push_back({vtx(U16(gs, at)), vtx(U16(gs, at + 2)), ld == 0xFFFF ? -1 : ld, U16(gs, at + 6)});
    }
    ReadClassicTree(gss, gn, m);
  }

  // Every index in range.
  for (const ml_line_t &l : m->lines)
    if (l.v1 >= (int)numorig || l.v2 >= (int)numorig || l.side[0] < 0 || l.side[0] >= (int)m->sides.size() ||
        l.side[1] >= (int)m->sides.size()) {
      *err = "a linedef index is out of range";
      return false;
    }
  for (const ml_side_t &s : m->sides)
    if (s.sector >= (int)m->sectors.size()) {
      *err = "a sidedef sector is out of range";
      return false;
    }
  // A miniseg passes with linedef -1. A seg on a line must name a side the line has, because the
  // sector lookups go through that sidedef.
  for (const ml_seg_t &s : m->segs)
    if (s.v1 < 0 || s.v2 < 0 || s.v1 >= (int)m->verts.size() || s.v2 >= (int)m->verts.size() ||
        s.linedef >= (int)m->lines.size() || s.side < 0 || s.side > 1 ||
        (s.linedef >= 0 && m->lines[s.linedef].side[s.side] < 0)) {
      *err = "a seg index is out of range";
      return false;
    }
  // Empty subsectors are refused too: the closed check in ML_CheckBsp takes a remainder by the
  // count.
  for (const ml_subsector_t &s : m->subsectors)
    if (s.first < 0 || s.count <= 0 || s.first + s.count > (int)m->segs.size()) {
      *err = "a subsector's segs are out of range";
      return false;
    }
  for (const ml_node_t &n : m->nodes)
    for (int32_t c : n.child) {
      // The number without its flag is compared with the subsectors or the nodes, whichever the
      // flag says it counts.
      int32_t v = c & 0x7FFFFFFF;
      if (c & (int32_t)0x80000000 ? v >= (int32_t)m->subsectors.size() : v >= (int32_t)m->nodes.size()) {
        *err = "a node child is out of range";
        return false;
      }
    }
  // ML_PointInSubsector answers 0 for a map without nodes, which is right only when there is a
  // single subsector.
  if (m->nodes.empty() && m->subsectors.size() != 1) {
    *err = "no nodes but more than one subsector";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Reference walks
// ---------------------------------------------------------------------------

static int32_t FixedMul(int32_t a, int32_t b) { return (int32_t)(((int64_t)a * b) >> 16); }

// Works in 32-bit fixed point as the classic engine does, with its shortcuts and its rounding,
// because an exact test could place points near a partition differently.
int ML_PointOnSide(int32_t x, int32_t y, const ml_node_t &node)
{
  // The shift is done unsigned, since shifting a negative int left is not defined in every C++
  // version.
  int32_t nx = (int32_t)((uint32_t)node.x << 16), ny = (int32_t)((uint32_t)node.y << 16);
  int32_t dx = (int32_t)((uint32_t)node.dx << 16), dy = (int32_t)((uint32_t)node.dy << 16);
  // A vertical partition needs only x. With dy > 0 it runs north, so a point to its left, or on
  // it, is at the back and gives 1.
  if (!dx)
    return x <= nx ? dy > 0 : dy < 0;
  if (!dy)
    return y <= ny ? dx < 0 : dx > 0;
  x = (int32_t)((uint32_t)x - (uint32_t)nx);
  y = (int32_t)((uint32_t)y - (uint32_t)ny);
  // An odd number of negative signs means that dy * x and dx * y differ in sign, so no product is
  // needed. For dx 1, dy 1 and the point -1,1, dy ^ x is negative and the answer is 1, back.
  if ((dy ^ dx ^ x ^ y) < 0)
    return (dy ^ x) < 0;
  // Compares dx * y with dy * x, and a tie goes to the back. For dx 2, dy 1 and the point 1,1 this
  // is 2 >= 1, so 1.
  return FixedMul(y, dx >> 16) >= FixedMul(dy >> 16, x);
}

int ML_PointInSubsector(const ml_map_t &m, int32_t x, int32_t y)
{
  if (m.nodes.empty())
    return 0;
  // The root is the last node.
  int32_t n = (int32_t)m.nodes.size() - 1;
  // The guard ends the walk if the children form a loop; a sound path visits no node twice.
  for (size_t guard = 0; !(n & (int32_t)0x80000000) && guard <= m.nodes.size(); guard++)
    n = m.nodes[n].child[ML_PointOnSide(x, y, m.nodes[n])];
  return n & 0x7FFFFFFF;
}

int ML_SubsectorSector(const ml_map_t &m, int ss)
{
  const ml_subsector_t &s = m.subsectors[ss];
  // Minisegs have no sidedef and are passed over. ML_CheckBsp tests separately that the other segs
  // agree on the sector.
  for (int i = s.first; i < s.first + s.count; i++)
    if (m.segs[i].linedef >= 0)
      return m.sides[m.lines[m.segs[i].linedef].side[m.segs[i].side]].sector;
  return -1;
}

// Uses only linedefs and sidedefs, not the nodes, so ML_CheckGrid can hold the BSP against it. The
// nearest line the ray meets bounds the sector around the point, and the side of it that faces the
// point names that sector.
int ML_RaySector(const ml_map_t &m, double x, double y)
{
  // The ray climbs one unit in 65536, so from a whole-unit point it meets no
  // whole-unit vertex inside the map's range: the first line it crosses is
  // never in doubt.
  const double DX = 65536, DY = 1;
  double best = 1e300;
  int sector = -1;
  for (const ml_line_t &l : m.lines) {
    const ml_vertex_t &a = m.verts[l.v1], &b = m.verts[l.v2];
    double ex = b.x - a.x, ey = b.y - a.y;
    // Negative when the point is to the right of the line. For a line from 0,0 to 0,64 and the
    // point 10,5 it is 0 * 5 - 64 * 10 = -640, the front. Zero means in line with it, so the box
    // test then tells whether the point is on the line itself.
    double cross = ex * (y - a.y) - ey * (x - a.x);
    if (cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
        y <= std::max(a.y, b.y))
      return -2;
    double denom = DX * ey - DY * ex;
    // The ray runs parallel to the line and cannot cross it.
    if (denom == 0)
      continue;
    // t is the distance along the ray in multiples of its direction, and s is the place on the
    // line, from 0 at v1 to 1 at v2.
    double t = ((a.x - x) * ey - (a.y - y) * ex) / denom;
    double s = ((a.x - x) * DY - (a.y - y) * DX) / denom;
    // Drops crossings at or behind the point, those beyond the line's ends, and those no nearer
    // than the best so far.
    if (t <= 0 || s < 0 || s > 1 || t >= best)
      continue;
    best = t;
    int side = cross < 0 ? 0 : 1;  // the point is on the right (front) when cross < 0
    sector = l.side[side] < 0 ? -1 : m.sides[l.side[side]].sector;
  }
  return sector;
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

static std::string At(const char *what, int i) { return std::string(what) + " " + std::to_string(i); }

// Checks the segs first, then each subsector, then the tree, and returns at the first fault. The
// map must have passed ML_DecodeMap, as the indices are used unchecked.
std::string ML_CheckBsp(const ml_map_t &m, double tol, bool closed)
{
  for (int i = 0; i < (int)m.segs.size(); i++) {
    const ml_seg_t &s = m.segs[i];
    if (s.linedef < 0)
      continue;
    const ml_line_t &l = m.lines[s.linedef];
    const ml_vertex_t &a = m.verts[l.v1], &b = m.verts[l.v2];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    for (int v : {s.v1, s.v2}) {
      const ml_vertex_t &p = m.verts[v];
      // off is the distance from the infinite line and along the distance from v1, both in map
      // units because of the division by len, so tol applies to them directly.
      double off = ((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
      double along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len;
      if (std::fabs(off) > tol || along < -tol || along > len + tol)
        return At("seg", i) + " lies off its linedef";
    }
    const ml_vertex_t &p = m.verts[s.v1], &q = m.verts[s.v2];
    // Side 0 must run the way of the linedef and side 1 against it. A seg of no length gives 0 and
    // fails on either side.
    double dir = (q.x - p.x) * dx + (q.y - p.y) * dy;
    if (s.side == 0 ? dir <= 0 : dir >= 0)
      return At("seg", i) + " runs against its side";
  }

  for (int k = 0; k < (int)m.subsectors.size(); k++) {
    const ml_subsector_t &ss = m.subsectors[k];
    int sector = ML_SubsectorSector(m, k);
    if (sector < 0)
      return At("subsector", k) + " has no real seg";
    for (int i = ss.first; i < ss.first + ss.count; i++)
      if (m.segs[i].linedef >= 0 && m.sides[m.lines[m.segs[i].linedef].side[m.segs[i].side]].sector != sector)
        return At("subsector", k) + " holds two sectors";
    // Only a BSP with minisegs can close its subsectors; without them the edges along partitions
    // are missing.
    if (!closed)
      continue;
    double area2 = 0;
    for (int i = 0; i < ss.count; i++) {
      // The remainder pairs the last seg with the first, so of 4 segs number 3 must end where
      // number 0 starts.
      const ml_seg_t &s = m.segs[ss.first + i], &t = m.segs[ss.first + (i + 1) % ss.count];
      if (s.v2 != t.v1)
        return At("subsector", k) + " is not closed";
      const ml_vertex_t &a = m.verts[s.v1], &b = m.verts[s.v2], &c = m.verts[t.v2];
      // Positive for a left turn, which a clockwise convex outline never makes. From 0,0 by 0,64
      // to 64,64 it is -4096, a right turn. The limit grows with the edges' lengths, because the
      // product does too.
      double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
      double scale = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y);
      if (turn > tol * scale)
        return At("subsector", k) + " is not convex";
      // Sums twice the signed area, which is negative when the outline runs clockwise: a square of
      // side 64 gives -8192.
      area2 += a.x * b.y - b.x * a.y;
    }
    if (area2 >= 0)
      return At("subsector", k) + " does not run clockwise round an area";
  }

  // Walk the tree from the root: each child within its box and on its side.
  std::vector<int> reached(m.subsectors.size(), 0);
  // Shared by the whole recursion; once it is set, further calls of gather return at once.
  std::string fault;
  struct Bounds {
    std::vector<int> verts;
  };
  // Hands the vertices of everything below a child up to its parent, so each vertex is tested
  // against every node above it and not only against the nearest.
  std::function<void(int32_t, Bounds *)> gather = [&](int32_t child, Bounds *out) {
    if (!fault.empty())
      return;
    if (child & (int32_t)0x80000000) {
      int k = child & 0x7FFFFFFF;
      reached[k]++;
      for (int i = m.subsectors[k].first; i < m.subsectors[k].first + m.subsectors[k].count; i++) {
        out->verts.push_back(m.segs[i].v1);
        out->verts.push_back(m.segs[i].v2);
      }
      return;
    }
    const ml_node_t &n = m.nodes[child];
    for (int c = 0; c < 2; c++) {
      Bounds sub;
      gather(n.child[c], &sub);
      for (int v : sub.verts) {
        const ml_vertex_t &p = m.verts[v];
        if (p.y > n.bbox[c][0] + tol || p.y < n.bbox[c][1] - tol || p.x < n.bbox[c][2] - tol ||
            p.x > n.bbox[c][3] + tol) {
          fault = At("node", child) + " has a child outside its box";
          return;
        }
        // Positive to the left of the partition. Child 0 is the front, on the right, so its
        // distance may not exceed tol, and child 1 may not go below -tol. Dividing by the
        // partition's length turns the product into map units.
        double cross = n.dx * (p.y - n.y) - n.dy * (p.x - n.x);
        double dist = cross / std::hypot(n.dx, n.dy);
        if (c == 0 ? dist > tol : dist < -tol) {
          fault = At("node", child) + " has a child on the wrong side";
          return;
        }
        out->verts.push_back(v);
      }
      // Boxes hold whole numbers, so nesting is compared without a tolerance. A subsector has no
      // box of its own.
      if (!(n.child[c] & (int32_t)0x80000000)) {
        const ml_node_t &cn = m.nodes[n.child[c]];
        for (int cc = 0; cc < 2; cc++)
          if (cn.bbox[cc][0] > n.bbox[c][0] || cn.bbox[cc][1] < n.bbox[c][1] || cn.bbox[cc][2] < n.bbox[c][2] ||
              cn.bbox[cc][3] > n.bbox[c][3])
            fault = At("node", child) + " has a child box outside its box";
      }
    }
  };
  Bounds all;
  // A map without nodes starts at the flagged number 0x80000000, which is subsector 0.
  gather(m.nodes.empty() ? (int32_t)0x80000000 : (int32_t)m.nodes.size() - 1, &all);
  if (!fault.empty())
    return fault;
  // 0 means that no node leads to the subsector, and 2 or more that several children share it.
  for (size_t k = 0; k < reached.size(); k++)
    if (reached[k] != 1)
      return At("subsector", (int)k) + " is reached " + std::to_string(reached[k]) + " times";
  return "";
}

std::string ML_CheckGrid(const ml_map_t &m, int step)
{
  double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
  for (const ml_line_t &l : m.lines)
    for (int v : {l.v1, l.v2}) {
      // The extent comes from linedef ends only, so vertices used by no line do not stretch the
      // grid.
      minx = std::min(minx, m.verts[v].x);
      maxx = std::max(maxx, m.verts[v].x);
      miny = std::min(miny, m.verts[v].y);
      maxy = std::max(maxy, m.verts[v].y);
    }
  int tested = 0;
  for (int y = (int)miny; y <= (int)maxy; y += step)
    for (int x = (int)minx; x <= (int)maxx; x += step) {
      int want = ML_RaySector(m, x, y);
      // Skips the void, where no sector is expected, and points on a line, where either side could
      // be right.
      if (want < 0)
        continue;
      // Whole units become 16.16. Map coordinates have 16 bits, so the product fits in an int:
      // 32767 * 65536 is below 2^31.
      int ss = ML_PointInSubsector(m, x * 65536, y * 65536);
      int got = ML_SubsectorSector(m, ss);
      if (got != want)
        return "point " + std::to_string(x) + "," + std::to_string(y) + " lands in subsector " +
               std::to_string(ss) + " of sector " + std::to_string(got) + ", not in sector " + std::to_string(want);
      tested++;
    }
  // Without this, a step or a map that gives no usable point would pass with nothing tested.
  if (tested == 0)
    return "no point of the grid lies in a sector";
  return "";
}

// Validates each cell's list first, then follows each line through the cells. The second part
// relies on the first, since it uses the lists without looking at their errors.
std::string ML_CheckBlockmap(const ml_map_t &m)
{
  const std::vector<uint8_t> &b = m.blockmap;
  // Offsets in the lump count 16-bit words, so sizes are kept in words and doubled only to reach a
  // byte.
  size_t count = b.size() / 2;
  if (count < 4)
    return "BLOCKMAP too short";
  int orgx = S16(b, 0), orgy = S16(b, 2), cols = U16(b, 4), rows = U16(b, 6);
  if (4 + (size_t)cols * rows > count)
    return "BLOCKMAP cell offsets run past the lump";
  auto list = [&](int cell, std::vector<int> *out) -> std::string {
    size_t at = U16(b, 2 * (4 + (size_t)cell));
    // The first four words are the header, so no list can start there.
    if (at < 4 || at >= count)
      return "list offset overflow";
    for (; at < count && U16(b, 2 * at) != 0xFFFF; at++)
      out->push_back(U16(b, 2 * at));
    // The loop came to the end of the lump without meeting the 0xFFFF that closes a list.
    if (at == count)
      return "open blocklist";
    if (out->empty() || (*out)[0] != 0)
      return "a list does not begin with line 0";
    for (int v : *out)
      if (v >= (int)m.lines.size())
        return "index >= numlines";
    return "";
  };
  for (int c = 0; c < cols * rows; c++) {
    std::vector<int> l;
    std::string e = list(c, &l);
    if (!e.empty())
      return "cell " + std::to_string(c) + ": " + e;
  }
  for (int i = 0; i < (int)m.lines.size(); i++) {
    const ml_vertex_t &a = m.verts[m.lines[i].v1], &e = m.verts[m.lines[i].v2];
    // Samples 65 points from one end of the line to the other, both included.
    for (int k = 0; k <= 64; k++) {
      double x = a.x + (e.x - a.x) * k / 64, y = a.y + (e.y - a.y) * k / 64;
      // Rounding down matters left of or below the origin: -1 / 128 gives cell -1, which is
      // refused, where a plain cast would give 0.
      int cx = (int)std::floor((x - orgx) / 128), cy = (int)std::floor((y - orgy) / 128);
      if (cx < 0 || cy < 0 || cx >= cols || cy >= rows)
        return At("line", i) + " runs outside the blockmap";
      std::vector<int> l;
      list(cy * cols + cx, &l);
      if (std::find(l.begin() + 1, l.end(), i) == l.end() && !(i == 0 && l.size() >= 1))
        return At("line", i) + " is missing from a cell it passes";
    }
  }
  return "";
}
