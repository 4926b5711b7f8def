// Node builder: exact binary space partition of a level into convex subsectors.
//
// Sections: exact geometry; the vertex table; convex polygons; choosing a
// partition; the recursive build; the entry point.
//
// All geometry is exact. Lines are integer lines a*x + b*y = c (from whole-unit
// end points), points are rationals, and side tests are done in 128-bit
// integers, so a point on a partition is on it, and the same intersection
// found twice (from either side of a two-sided line) is the same vertex.

#include "nodebuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numeric>
#include <tuple>

namespace {

typedef __int128 i128;

// ---------------------------------------------------------------------------
// Exact geometry
// ---------------------------------------------------------------------------

// A point (xn / d, yn / d), d > 0, in lowest terms.
struct Rat {
  int64_t xn, yn, d;
};

int64_t Gcd(int64_t a, int64_t b) { return std::gcd(a < 0 ? -a : a, b < 0 ? -b : b); }

Rat MakeRat(int64_t xn, int64_t yn, int64_t d)
{
  if (d < 0) {
    xn = -xn;
    yn = -yn;
    d = -d;
  }
  int64_t g = Gcd(Gcd(xn, yn), d);
  if (g > 1) {
    xn /= g;
    yn /= g;
    d /= g;
  }
  return {xn, yn, d};
}

double RatX(const Rat &p) { return (double)p.xn / (double)p.d; }
double RatY(const Rat &p) { return (double)p.yn / (double)p.d; }

// A directed line: the front (right-hand side, looking along the line) is
// where a*x + b*y - c > 0. Kept in lowest terms with its sign, so two directed
// lines are the same exactly when their records are equal.
struct Line {
  int64_t a, b, c;
};

bool operator==(const Line &l, const Line &m) { return l.a == m.a && l.b == m.b && l.c == m.c; }

Line LineThrough(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
  int64_t a = y2 - y1, b = x1 - x2;
  int64_t g = Gcd(a, b);
  a /= g;
  b /= g;
  return {a, b, a * x1 + b * y1};
}

Line Reverse(const Line &l) { return {-l.a, -l.b, -l.c}; }

bool SameUndirected(const Line &l, const Line &m) { return l == m || l == Reverse(m); }

// +1 front, -1 back, 0 on the line.
int Side(const Line &l, const Rat &p)
{
  i128 v = (i128)l.a * p.xn + (i128)l.b * p.yn - (i128)l.c * p.d;
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The crossing of two lines that are not parallel. The formula is symmetric in
// the two lines, so either order gives the same point.
Rat Intersect(const Line &l, const Line &m)
{
  int64_t det = l.a * m.b - m.a * l.b;
  int64_t xn = l.c * m.b - m.c * l.b;
  int64_t yn = l.a * m.c - m.a * l.c;
  return MakeRat(xn, yn, det);
}

// ---------------------------------------------------------------------------
// The vertex table
// ---------------------------------------------------------------------------

struct Vertices {
  std::vector<Rat> at;
  std::map<std::tuple<int64_t, int64_t, int64_t>, int> index;

  int Find(const Rat &p)
  {
    auto key = std::make_tuple(p.xn, p.yn, p.d);
    auto it = index.find(key);
    if (it != index.end())
      return it->second;
    at.push_back(p);
    index[key] = (int)at.size() - 1;
    return (int)at.size() - 1;
  }
};

// ---------------------------------------------------------------------------
// Convex polygons
// ---------------------------------------------------------------------------

// Clockwise outline; edge i runs from pt[i] to pt[i + 1] along line[i], with
// the inside on the line's front.
struct Poly {
  std::vector<Rat> pt;
  std::vector<Line> line;
};

// The part of p on the front of l, the line itself included.
Poly Clip(const Poly &p, const Line &l)
{
  Poly out;
  size_t n = p.pt.size();
  for (size_t i = 0; i < n; i++) {
    const Rat &cur = p.pt[i], &nxt = p.pt[(i + 1) % n];
    const Line &e = p.line[i];
    int sc = Side(l, cur), sn = Side(l, nxt);
    if (sc > 0) {
      out.pt.push_back(cur);
      out.line.push_back(e);
      if (sn < 0) {
        out.pt.push_back(Intersect(e, l));
        out.line.push_back(l);
      }
    } else if (sc == 0) {
      out.pt.push_back(cur);
      out.line.push_back(sn < 0 ? l : e);
    } else if (sn > 0) {
      out.pt.push_back(Intersect(e, l));
      out.line.push_back(e);
    }
  }
  if (out.pt.size() < 3)
    return Poly();
  return out;
}

// ---------------------------------------------------------------------------
// Choosing a partition
// ---------------------------------------------------------------------------

struct BSeg {
  int v1, v2;
  int linedef, side, sector;
  Line line;  // along the seg, front on the seg's side
};

enum { FRONT, BACK, SPLIT };

struct Builder {
  mb_level_t *level;
  Vertices verts;
  std::vector<Line> linelines;  // per linedef, in the linedef's direction
  std::vector<BSeg> outsegs;    // all segs of the subsectors, minisegs too
  std::string err;
};

int Classify(Builder *b, const BSeg &s, const Line &p)
{
  int s1 = Side(p, b->verts.at[s.v1]), s2 = Side(p, b->verts.at[s.v2]);
  if (s1 == 0 && s2 == 0)
    return s.line == p ? FRONT : BACK;
  if (s1 >= 0 && s2 >= 0)
    return FRONT;
  if (s1 <= 0 && s2 <= 0)
    return BACK;
  return SPLIT;
}

// Splits cost much (each makes a seg and a vertex, and in the classic format a
// rounded vertex); a split that leaves a piece under 2 units costs more still,
// since rounding would make it a zero-length seg. Balance breaks the ties.
long PartitionCost(Builder *b, const std::vector<BSeg> &segs, const Line &p, bool *useful)
{
  long front = 0, back = 0, splits = 0, tiny = 0;
  for (const BSeg &s : segs) {
    int c = Classify(b, s, p);
    if (c == FRONT) {
      front++;
    } else if (c == BACK) {
      back++;
    } else {
      front++;
      back++;
      splits++;
      Rat x = Intersect(s.line, p);
      const Rat &a = b->verts.at[s.v1], &e = b->verts.at[s.v2];
      double d1 = std::hypot(RatX(x) - RatX(a), RatY(x) - RatY(a));
      double d2 = std::hypot(RatX(x) - RatX(e), RatY(x) - RatY(e));
      if (d1 < 2.0 || d2 < 2.0)
        tiny++;
    }
  }
  *useful = front > 0 && back > 0;
  return splits * 16 + tiny * 4096 + labs(front - back);
}

// The best partition among the seg lines, or false when the segs are convex
// (no seg line has any seg behind it).
bool ChoosePartition(Builder *b, const std::vector<BSeg> &segs, size_t *best)
{
  std::vector<size_t> cands;
  for (size_t i = 0; i < segs.size(); i++) {
    bool seen = false;
    for (size_t c : cands)
      if (SameUndirected(segs[c].line, segs[i].line)) {
        seen = true;
        break;
      }
    if (!seen)
      cands.push_back(i);
  }
  // Large sets try a spread of candidates; the result is still valid, only
  // perhaps less balanced.
  size_t step = cands.size() > 256 ? cands.size() / 256 : 1;
  long bestcost = -1;
  for (size_t k = 0; k < cands.size(); k += step) {
    bool useful;
    long cost = PartitionCost(b, segs, segs[cands[k]].line, &useful);
    if (useful && (bestcost < 0 || cost < bestcost)) {
      bestcost = cost;
      *best = cands[k];
    }
  }
  if (bestcost < 0 && step > 1) {  // a sparse look found nothing: look at all
    for (size_t k = 0; k < cands.size(); k++) {
      bool useful;
      long cost = PartitionCost(b, segs, segs[cands[k]].line, &useful);
      if (useful && (bestcost < 0 || cost < bestcost)) {
        bestcost = cost;
        *best = cands[k];
      }
    }
  }
  return bestcost >= 0;
}

// ---------------------------------------------------------------------------
// The recursive build
// ---------------------------------------------------------------------------

struct Box {
  double top, bottom, left, right;
};

void BoxAdd(Box *box, double x, double y)
{
  box->top = std::max(box->top, y);
  box->bottom = std::min(box->bottom, y);
  box->left = std::min(box->left, x);
  box->right = std::max(box->right, x);
}

const Box EMPTY_BOX = {-1e30, 1e30, 1e30, -1e30};

void AddSeg(Builder *b, int v1, int v2, int linedef, int side)
{
  b->outsegs.push_back({v1, v2, linedef, side, -1, Line{0, 0, 0}});
}

// A leaf: walks the outline of its convex area clockwise and emits its segs in
// that order, closing every gap with a miniseg along the outline.
bool MakeSubsector(Builder *b, const std::vector<BSeg> &segs, const Poly &region, Box *box, int *child)
{
  int sector = segs[0].sector;
  for (const BSeg &s : segs)
    if (s.sector != sector) {
      const mb_vertex_t &v = b->level->vertices[b->level->linedefs[s.linedef].v1];
      b->err = "sectors " + std::to_string(sector) + " and " + std::to_string(s.sector) +
               " meet with no line between them (near " + std::to_string((int)v.x) + "," +
               std::to_string((int)v.y) + ")";
      return false;
    }
  Poly poly = region;
  for (const BSeg &s : segs)
    poly = Clip(poly, s.line);
  if (poly.pt.empty()) {
    b->err = "internal: a subsector of sector " + std::to_string(sector) + " has no area";
    return false;
  }
  std::vector<bool> used(segs.size(), false);
  int first = (int)b->outsegs.size();
  size_t n = poly.pt.size();
  for (size_t i = 0; i < n; i++) {
    const Rat &start = poly.pt[i], &end = poly.pt[(i + 1) % n];
    double dx = RatX(end) - RatX(start), dy = RatY(end) - RatY(start);
    std::vector<std::pair<double, size_t>> on;
    for (size_t k = 0; k < segs.size(); k++)
      if (segs[k].line == poly.line[i]) {
        const Rat &v = b->verts.at[segs[k].v1];
        on.push_back({(RatX(v) - RatX(start)) * dx + (RatY(v) - RatY(start)) * dy, k});
      }
    std::sort(on.begin(), on.end());
    int cursor = b->verts.Find(start);
    for (auto &[t, k] : on) {
      (void)t;
      if (segs[k].v1 != cursor)
        AddSeg(b, cursor, segs[k].v1, -1, 0);
      AddSeg(b, segs[k].v1, segs[k].v2, segs[k].linedef, segs[k].side);
      used[k] = true;
      cursor = segs[k].v2;
    }
    int endv = b->verts.Find(end);
    if (cursor != endv)
      AddSeg(b, cursor, endv, -1, 0);
    BoxAdd(box, RatX(start), RatY(start));
  }
  for (size_t k = 0; k < segs.size(); k++)
    if (!used[k]) {
      b->err = "internal: a seg of linedef " + std::to_string(segs[k].linedef) +
               " lies off its subsector's outline";
      return false;
    }
  mb_subsector_t ss;
  ss.firstseg = first;
  ss.numsegs = (int)b->outsegs.size() - first;
  ss.sector = sector;
  b->level->subsectors.push_back(ss);
  *child = ((int)b->level->subsectors.size() - 1) | MB_CHILD_SUBSECTOR;
  return true;
}

void IntBox(const Box &box, int out[4])
{
  out[0] = (int)std::ceil(box.top);
  out[1] = (int)std::floor(box.bottom);
  out[2] = (int)std::floor(box.left);
  out[3] = (int)std::ceil(box.right);
}

bool BuildTree(Builder *b, const std::vector<BSeg> &segs, const Poly &region, Box *box, int *child)
{
  size_t pi;
  if (!ChoosePartition(b, segs, &pi))
    return MakeSubsector(b, segs, region, box, child);

  const BSeg &ps = segs[pi];
  Line p = ps.line;
  std::vector<BSeg> front, back;
  for (const BSeg &s : segs) {
    int c = Classify(b, s, p);
    if (c == FRONT) {
      front.push_back(s);
    } else if (c == BACK) {
      back.push_back(s);
    } else {
      int x = b->verts.Find(Intersect(s.line, p));
      BSeg first = s, second = s;
      first.v2 = x;
      second.v1 = x;
      bool firstfront = Side(p, b->verts.at[s.v1]) > 0;
      (firstfront ? front : back).push_back(first);
      (firstfront ? back : front).push_back(second);
    }
  }

  // The node line is the linedef itself, in the seg's direction, so that it is
  // exact in whole units.
  const mb_linedef_t &ld = b->level->linedefs[ps.linedef];
  const mb_vertex_t &a = b->level->vertices[ps.side ? ld.v2 : ld.v1];
  const mb_vertex_t &e = b->level->vertices[ps.side ? ld.v1 : ld.v2];
  mb_node_t node;
  node.x = (int)a.x;
  node.y = (int)a.y;
  node.dx = (int)(e.x - a.x);
  node.dy = (int)(e.y - a.y);

  Box fbox = EMPTY_BOX, bbox = EMPTY_BOX;
  if (!BuildTree(b, front, Clip(region, p), &fbox, &node.child[0]))
    return false;
  if (!BuildTree(b, back, Clip(region, Reverse(p)), &bbox, &node.child[1]))
    return false;
  IntBox(fbox, node.bbox[0]);
  IntBox(bbox, node.bbox[1]);
  BoxAdd(box, fbox.left, fbox.top);
  BoxAdd(box, fbox.right, fbox.bottom);
  BoxAdd(box, bbox.left, bbox.top);
  BoxAdd(box, bbox.right, bbox.bottom);
  b->level->nodes.push_back(node);
  *child = (int)b->level->nodes.size() - 1;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The entry point
// ---------------------------------------------------------------------------

bool NB_BuildNodes(mb_level_t *level, std::string *err)
{
  Builder b;
  b.level = level;
  level->vertices.resize(level->numorigvertices);
  level->segs.clear();
  level->subsectors.clear();
  level->nodes.clear();

  int64_t minx = INT64_MAX, miny = INT64_MAX, maxx = INT64_MIN, maxy = INT64_MIN;
  for (int i = 0; i < level->numorigvertices; i++) {
    int64_t x = (int64_t)level->vertices[i].x, y = (int64_t)level->vertices[i].y;
    b.verts.Find(MakeRat(x, y, 1));
    minx = std::min(minx, x);
    maxx = std::max(maxx, x);
    miny = std::min(miny, y);
    maxy = std::max(maxy, y);
  }

  std::vector<BSeg> segs;
  for (size_t i = 0; i < level->linedefs.size(); i++) {
    const mb_linedef_t &ld = level->linedefs[i];
    const mb_vertex_t &v1 = level->vertices[ld.v1], &v2 = level->vertices[ld.v2];
    Line l = LineThrough((int64_t)v1.x, (int64_t)v1.y, (int64_t)v2.x, (int64_t)v2.y);
    for (int side = 0; side < 2; side++) {
      if (ld.side[side] < 0)
        continue;
      BSeg s;
      s.v1 = side ? ld.v2 : ld.v1;
      s.v2 = side ? ld.v1 : ld.v2;
      s.linedef = (int)i;
      s.side = side;
      s.sector = level->sidedefs[ld.side[side]].sector;
      s.line = side ? Reverse(l) : l;
      segs.push_back(s);
    }
  }
  if (segs.empty()) {
    *err = "the map has no lines";
    return false;
  }

  // The whole plane, for this purpose: a box well outside every vertex.
  int64_t x0 = minx - 64, x1 = maxx + 64, y0 = miny - 64, y1 = maxy + 64;
  Poly world;
  world.pt = {MakeRat(x0, y1, 1), MakeRat(x1, y1, 1), MakeRat(x1, y0, 1), MakeRat(x0, y0, 1)};
  world.line = {LineThrough(x0, y1, x1, y1), LineThrough(x1, y1, x1, y0), LineThrough(x1, y0, x0, y0),
                LineThrough(x0, y0, x0, y1)};

  Box box = EMPTY_BOX;
  int root;
  if (!BuildTree(&b, segs, world, &box, &root)) {
    *err = b.err;
    return false;
  }

  // A subsector touching the outer box lies partly in the void: some sector's
  // outline is open there.
  for (const BSeg &s : b.outsegs) {
    if (s.linedef >= 0)
      continue;
    const Rat &p = b.verts.at[s.v1], &q = b.verts.at[s.v2];
    for (const Line &w : world.line)
      if (Side(w, p) == 0 && Side(w, q) == 0) {
        *err = "the map is not closed: an area near " + std::to_string((int)RatX(p)) + "," +
               std::to_string((int)RatY(p)) + " opens into the void";
        return false;
      }
  }

  // Output vertices: the map's own first, then the rest in order of use.
  std::vector<int> remap(b.verts.at.size(), -1);
  for (int i = 0; i < level->numorigvertices; i++)
    remap[i] = i;
  std::map<std::pair<int, int>, int> byends;
  for (const BSeg &s : b.outsegs) {
    for (int v : {s.v1, s.v2})
      if (remap[v] < 0) {
        remap[v] = (int)level->vertices.size();
        level->vertices.push_back({RatX(b.verts.at[v]), RatY(b.verts.at[v])});
      }
    mb_seg_t out;
    out.v1 = remap[s.v1];
    out.v2 = remap[s.v2];
    out.linedef = s.linedef;
    out.side = s.side;
    out.partner = -1;
    byends[{out.v1, out.v2}] = (int)level->segs.size();
    level->segs.push_back(out);
  }
  for (mb_seg_t &s : level->segs) {
    auto it = byends.find({s.v2, s.v1});
    if (it != byends.end())
      s.partner = it->second;
  }
  return true;
}
