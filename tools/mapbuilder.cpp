// Map builder: text form, lines from sector polygons, blockmap, reject and the
// lump writers of every node format.
//
// Sections:
//   1. The text form
//   2. Outline checks (integer geometry)
//   3. Lines and sides from the outlines
//   4. Blockmap and reject
//   5. Lump writers

#include "mapbuilder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>

#include "genspecial.h"
#include "nodebuilder.h"

// ---------------------------------------------------------------------------
// 1. The text form
// ---------------------------------------------------------------------------

static bool ParseInt(const std::string &s, long lo, long hi, int *out)
{
  // On empty text strtol converts nothing and sets no error, and the end pointer would already
  // stand on the terminator, so without this test an empty value would be read as 0.
  if (s.empty())
    return false;
  char *end;
  errno = 0;
  long v = strtol(s.c_str(), &end, 10);
  // Refuses text left after the digits ("12x" stops at the x), a number too large for a long, and
  // one outside lo..hi. The output is written only on success, so a refused value leaves the field
  // as it was.
  if (*end || errno || v < lo || v > hi)
    return false;
  *out = (int)v;
  return true;
}

// A special number, or a generalised special written "gen:" and its fields.
static bool ParseSpecial(const std::string &s, int *out, std::string *err)
{
  // An empty message after a failure means a plain bad number; otherwise it holds what GS_Encode
  // had to say, which SetSectorKey and SetLineKey append to their own message.
  err->clear();
  if (s.rfind("gen:", 0) == 0)
    return GS_Encode(s.substr(4), out, err);
  return ParseInt(s, -32768, 32767, out);
}

// Splits at the first comma. "1,2,3" is refused because the second part, "2,3", has text after its
// number. When only y is bad, x has already been written, so a caller must drop the point on
// false.
static bool ParsePoint(const std::string &s, mb_point_t *p)
{
  size_t comma = s.find(',');
  if (comma == std::string::npos)
    return false;
  return ParseInt(s.substr(0, comma), -32768, 32767, &p->x) &&
         ParseInt(s.substr(comma + 1), -32768, 32767, &p->y);
}

// Eight characters is the width of a name field in a wad. "-", which stands for no texture on a
// side, passes as an ordinary name.
static bool ParseName(const std::string &s, std::string *out)
{
  if (s.empty() || s.size() > 8)
    return false;
  *out = s;
  return true;
}

struct flagname_t {
  const char *name;
  int bit;
};

static const flagname_t line_flag_names[] = {
  {"impassable", MB_ML_BLOCKING},  {"blockmonsters", MB_ML_BLOCKMONSTERS},
  {"twosided", MB_ML_TWOSIDED},    {"upperunpegged", MB_ML_DONTPEGTOP},
  {"lowerunpegged", MB_ML_DONTPEGBOTTOM}, {"secret", MB_ML_SECRET},
  {"blocksound", MB_ML_SOUNDBLOCK}, {"hidden", MB_ML_DONTDRAW},
  {"mapped", MB_ML_MAPPED},        {nullptr, 0},
};

static const flagname_t thing_flag_names[] = {
  {"ambush", MB_MTO_AMBUSH},   {"notsingle", MB_MTO_NOTSINGLE}, {"notdm", MB_MTO_NOTDEATHMATCH},
  {"notcoop", MB_MTO_NOTCOOP}, {"friend", MB_MTO_FRIEND},       {nullptr, 0},
};

// A number, or names from the table joined by '+'.
static bool ParseFlags(const std::string &s, const flagname_t *names, int *out)
{
  // The number is tried first, so names and numbers cannot be mixed: "secret+1" is taken as words
  // and fails on "1".
  if (ParseInt(s, 0, 65535, out))
    return true;
  int v = 0;
  std::stringstream in(s);
  std::string word;
  // Each word adds its bit, so "secret+mapped" gives both. A leading or doubled '+' yields an
  // empty word, which matches no name and is refused.
  while (std::getline(in, word, '+')) {
    const flagname_t *f = names;
    while (f->name && word != f->name)
      f++;
    if (!f->name)
      return false;
    v |= f->bit;
  }
  *out = v;
  // Empty text gives the loop no word to refuse, so it has to be turned down here.
  return !s.empty();
}

// Only the first '=' divides the word, which lets a value contain more of them:
// "edgespecial=gen:floor:trigger=WR" has the key "edgespecial" and everything after it as the
// value. An empty key is refused, an empty value is left to the key's own parser.
static bool SplitKey(const std::string &word, std::string *key, std::string *value)
{
  size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0)
    return false;
  *key = word.substr(0, eq);
  *value = word.substr(eq + 1);
  return true;
}

// Sets one sector key; false with a message for an unknown key or bad value.
static bool SetSectorKey(mb_sector_t *s, const std::string &key, const std::string &v, std::string *err)
{
  bool ok;
  if (key == "floor")
    ok = ParseInt(v, -32768, 32767, &s->floor);
  else if (key == "ceil")
    ok = ParseInt(v, -32768, 32767, &s->ceiling);
  else if (key == "floorflat")
    ok = ParseName(v, &s->floorflat);
  else if (key == "ceilflat")
    ok = ParseName(v, &s->ceilingflat);
  else if (key == "light")
    ok = ParseInt(v, -32768, 32767, &s->light);
  else if (key == "special")
    ok = ParseInt(v, -32768, 32767, &s->special);
  else if (key == "tag")
    ok = ParseInt(v, -32768, 32767, &s->tag);
  else if (key == "wall")
    ok = ParseName(v, &s->wall);
  else if (key == "upper")
    ok = ParseName(v, &s->upper);
  else if (key == "lower")
    ok = ParseName(v, &s->lower);
  else if (key == "outerupper")
    ok = ParseName(v, &s->outerupper);
  else if (key == "outerlower")
    ok = ParseName(v, &s->outerlower);
  else if (key == "edgespecial")
    ok = ParseSpecial(v, &s->edgespecial, err);
  else if (key == "edgetag")
    ok = ParseInt(v, -32768, 32767, &s->edgetag);
  else if (key == "wallflags")
    ok = ParseFlags(v, line_flag_names, &s->wallflags);
  else {
    *err = "unknown sector key \"" + key + "\"";
    return false;
  }
  if (!ok)
    *err = "bad value \"" + v + "\" for " + key + (err->empty() ? "" : ": " + *err);
  return ok;
}

// Writing a key here marks it as given, and AddSide keeps its computed texture or offset for those
// not given. So "mid=-" removes a middle texture, while leaving "mid" out keeps the default.
static bool SetSideKey(mb_sidespec_t *s, const std::string &key, const std::string &v, std::string *err)
{
  std::string name;
  int n;
  bool ok = true;
  if (key == "upper" || key == "mid" || key == "lower") {
    ok = ParseName(v, &name);
    if (ok)
      (key == "upper" ? s->upper : key == "mid" ? s->middle : s->lower) = name;
  } else if (key == "xoff" || key == "yoff") {
    ok = ParseInt(v, -32768, 32767, &n);
    if (ok)
      (key == "xoff" ? s->xoff : s->yoff) = n;
  } else {
    *err = "unknown side key \"" + key + "\"";
    return false;
  }
  if (!ok)
    *err = "bad value \"" + v + "\" for " + key;
  return ok;
}

// The "front." and "back." prefixes are cut off and the rest goes to SetSideKey, whose message is
// passed on unchanged. Front and back are those of the finished linedef, as MakeLinedefs orients
// it.
static bool SetLineKey(mb_linespec_t *l, const std::string &key, const std::string &v, std::string *err)
{
  bool ok;
  if (key == "special")
    ok = ParseSpecial(v, &l->special, err);
  else if (key == "tag")
    ok = ParseInt(v, -32768, 32767, &l->tag);
  else if (key == "flags")
    ok = ParseFlags(v, line_flag_names, &l->flags);
  else if (key.rfind("front.", 0) == 0)
    return SetSideKey(&l->front, key.substr(6), v, err);
  else if (key.rfind("back.", 0) == 0)
    return SetSideKey(&l->back, key.substr(5), v, err);
  else {
    *err = "unknown line key \"" + key + "\"";
    return false;
  }
  if (!ok)
    *err = "bad value \"" + v + "\" for " + key + (err->empty() ? "" : ": " + *err);
  return ok;
}

static bool SetThingKey(mb_thing_t *t, const std::string &key, const std::string &v, std::string *err)
{
  bool ok = true;
  if (key == "angle") {
    ok = ParseInt(v, -32768, 32767, &t->angle);
  } else if (key == "skill") {
    // Each digit names a skill, so "12" sets easy and medium. The low three bits are cleared
    // before the new ones go in, so hard is switched off here even if it was set by default.
    int bits = 0;
    for (char c : v) {
      if (c == '1')
        bits |= MB_MTO_EASY;
      else if (c == '2')
        bits |= MB_MTO_MEDIUM;
      else if (c == '3')
        bits |= MB_MTO_HARD;
      else
        ok = false;
    }
    ok = ok && !v.empty();
    t->options = (t->options & ~7) | bits;
  } else if (key == "flags") {
    int bits;
    ok = ParseFlags(v, thing_flag_names, &bits);
    t->options = (t->options & 7) | bits;
  } else if (key == "options") {
    // This replaces the whole word, skills included, so the order of the keys counts: a later
    // "skill" changes only its three bits, while a later "options" discards what "skill" and
    // "flags" set before it.
    ok = ParseInt(v, -32768, 65535, &t->options);
  } else {
    *err = "unknown thing key \"" + key + "\"";
    return false;
  }
  if (!ok)
    *err = "bad value \"" + v + "\" for " + key;
  return ok;
}

// Outline statements: "poly"/"hole" with a list of points, "rect"/"holerect"
// with two corners.
static bool ParseOutline(const std::vector<std::string> &w, std::vector<mb_point_t> *out, std::string *err)
{
  bool rect = w[0] == "rect" || w[0] == "holerect";
  for (size_t i = 1; i < w.size(); i++) {
    mb_point_t p;
    if (!ParsePoint(w[i], &p)) {
      *err = "bad point \"" + w[i] + "\"";
      return false;
    }
    out->push_back(p);
  }
  if (rect) {
    if (out->size() != 2 || (*out)[0].x == (*out)[1].x || (*out)[0].y == (*out)[1].y) {
      *err = w[0] + " needs two corners of a box";
      return false;
    }
    // The corners are copied first because the assignment overwrites the list they come from. 0,0
    // and 64,32 become 0,0 0,32 64,32 64,0. Other choices of corners may run the other way round,
    // which does no harm since CheckLoops sets the direction.
    mb_point_t a = (*out)[0], b = (*out)[1];
    *out = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
  }
  return true;
}

bool MB_ParseText(const std::string &text, mb_map_t *map, std::string *err)
{
  *map = mb_map_t();
  // Holds the running defaults. A "defaults" statement starts from the present ones, so keys add
  // up over several statements, and a sector copies them when it is read: later changes do not
  // reach sectors already made.
  mb_sector_t defaults;
  std::stringstream in(text);
  std::string raw;
  int lineno = 0;
  auto fail = [&](const std::string &what) {
    *err = "line " + std::to_string(lineno) + ": " + what;
    return false;
  };
  while (std::getline(in, raw)) {
    lineno++;
    // A comment is cut off before the line is split, so '#' cannot be part of any value.
    size_t hash = raw.find('#');
    if (hash != std::string::npos)
      raw.resize(hash);
    std::stringstream ws(raw);
    std::vector<std::string> w;
    std::string word;
    // Splitting at white space also drops a carriage return at the end of a line, so text with
    // either kind of line ending reads the same.
    while (ws >> word)
      w.push_back(word);
    if (w.empty())
      continue;
    const std::string &cmd = w[0];
    std::string key, value, msg;

    if (cmd == "defaults" || cmd == "sector") {
      mb_sector_t s = defaults;
      s.srcline = lineno;
      for (size_t i = 1; i < w.size(); i++) {
        if (!SplitKey(w[i], &key, &value))
          return fail("expected key=value, got \"" + w[i] + "\"");
        if (!SetSectorKey(&s, key, value, &msg))
          return fail(msg);
      }
      if (cmd == "defaults")
        defaults = s;
      else
        map->sectors.push_back(s);
    } else if (cmd == "poly" || cmd == "rect" || cmd == "hole" || cmd == "holerect") {
      // Outlines carry no sector number; they belong to the sector statement read last. That is
      // why the order of statements matters here, while lines and things may stand anywhere.
      if (map->sectors.empty())
        return fail(cmd + " before any sector");
      std::vector<mb_point_t> pts;
      if (!ParseOutline(w, &pts, &msg))
        return fail(msg);
      // A box has already grown to four points by now, so this only catches "poly" and "hole". An
      // outline that repeats its first point at the end may pass and still be refused by
      // CheckLoops once that point is dropped.
      if (pts.size() < 3)
        return fail(cmd + " needs 3 points at least");
      mb_sector_t &s = map->sectors.back();
      (cmd == "poly" || cmd == "rect" ? s.loops : s.holes).push_back(pts);
    } else if (cmd == "line") {
      mb_linespec_t l;
      l.srcline = lineno;
      if (w.size() < 3 || !ParsePoint(w[1], &l.a) || !ParsePoint(w[2], &l.b))
        return fail("line needs two points x,y");
      // The direction from the first point to the second decides which side is the front, and a
      // line of one point has none.
      if (l.a.x == l.b.x && l.a.y == l.b.y)
        return fail("line of zero length");
      for (size_t i = 3; i < w.size(); i++) {
        if (!SplitKey(w[i], &key, &value))
          return fail("expected key=value, got \"" + w[i] + "\"");
        if (!SetLineKey(&l, key, value, &msg))
          return fail(msg);
      }
      map->lines.push_back(l);
    } else if (cmd == "thing") {
      mb_thing_t t;
      t.srcline = lineno;
      mb_point_t p;
      if (w.size() < 3 || !ParseInt(w[1], -32768, 32767, &t.type) || !ParsePoint(w[2], &p))
        return fail("thing needs a type and a point x,y");
      t.x = p.x;
      t.y = p.y;
      for (size_t i = 3; i < w.size(); i++) {
        if (!SplitKey(w[i], &key, &value))
          return fail("expected key=value, got \"" + w[i] + "\"");
        if (!SetThingKey(&t, key, value, &msg))
          return fail(msg);
      }
      map->things.push_back(t);
    } else {
      return fail("unknown statement \"" + cmd + "\"");
    }
  }
  return true;
}

bool MB_ParseFile(const std::string &path, mb_map_t *map, std::string *err)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path + ": cannot open";
    return false;
  }
  // The whole file is read into memory so that files and in-memory text go through the same
  // parser; only the path is put before its message.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!MB_ParseText(text, map, err)) {
    *err = path + ": " + *err;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// 2. Outline checks
// ---------------------------------------------------------------------------

namespace {

typedef std::pair<int, int> Pt;  // whole units

// Twice the signed area of the triangle o, a, b: positive when b lies left of the direction o to a
// with y up, 0 when the three are in line. The products are 64-bit because doubled coordinates can
// differ by about 131000, whose square does not fit in 32 bits.
int64_t Cross(Pt o, Pt a, Pt b)
{
  return (int64_t)(a.first - o.first) * (b.second - o.second) -
         (int64_t)(a.second - o.second) * (b.first - o.first);
}

// Measures how far b lies along the direction o to a: 0 level with o, negative behind it.
// CutSegment sorts by it, and OnSegment asks from both ends to keep a point between them.
int64_t Dot(Pt o, Pt a, Pt b)
{
  return (int64_t)(a.first - o.first) * (b.first - o.first) +
         (int64_t)(a.second - o.second) * (b.second - o.second);
}

int Sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// p lies on the closed segment ab.
bool OnSegment(Pt a, Pt b, Pt p)
{
  return Cross(a, b, p) == 0 && Dot(a, b, p) >= 0 && Dot(b, a, p) >= 0;
}

// p lies strictly between a and b on the segment.
bool InsideSegment(Pt a, Pt b, Pt p)
{
  return Cross(a, b, p) == 0 && Dot(a, b, p) > 0 && Dot(b, a, p) > 0;
}

// The segments share any point.
bool SegmentsTouch(Pt a, Pt b, Pt c, Pt d)
{
  // Opposite signs mean that the ends of one segment lie on different sides of the other's line;
  // when that holds both ways they cross. Signs are multiplied instead of the cross products
  // themselves, which could overflow. A sign of 0, an end in line with the other segment, needs
  // the OnSegment tests below.
  int d1 = Sign(Cross(a, b, c)), d2 = Sign(Cross(a, b, d));
  int d3 = Sign(Cross(c, d, a)), d4 = Sign(Cross(c, d, b));
  if (d1 * d2 < 0 && d3 * d4 < 0)
    return true;
  return OnSegment(a, b, c) || OnSegment(a, b, d) || OnSegment(c, d, a) || OnSegment(c, d, b);
}

// The segments cross at a point inside both.
bool SegmentsCross(Pt a, Pt b, Pt c, Pt d)
{
  int d1 = Sign(Cross(a, b, c)), d2 = Sign(Cross(a, b, d));
  int d3 = Sign(Cross(c, d, a)), d4 = Sign(Cross(c, d, b));
  return d1 * d2 < 0 && d3 * d4 < 0;
}

std::string PtText(Pt p) { return std::to_string(p.first) + "," + std::to_string(p.second); }

// An outline without its closing point: the last corner joins the first. After CheckLoops the
// points run so that the sector lies on the right of every edge.
struct Loop {
  int sector;
  bool hole;
  std::vector<Pt> pts;
};

// Point-in-area test for a point given in doubled coordinates (so that edge
// midpoints are whole): +1 inside the loops' area (odd crossings), 0 on an
// edge, -1 outside.
int AreaSide(const std::vector<const Loop *> &loops, Pt p2)
{
  bool inside = false;
  for (const Loop *l : loops) {
    size_t n = l->pts.size();
    for (size_t i = 0; i < n; i++) {
      Pt a = {2 * l->pts[i].first, 2 * l->pts[i].second};
      Pt b = {2 * l->pts[(i + 1) % n].first, 2 * l->pts[(i + 1) % n].second};
      if (OnSegment(a, b, p2))
        return 0;
      // Only edges with one end above the point's height and the other at or below it count. A ray
      // that passes exactly through a corner therefore counts the two edges there consistently,
      // and level edges never count.
      if ((a.second > p2.second) != (b.second > p2.second)) {
        // x of the edge at the point's y, compared exactly
        int64_t lhs = (int64_t)(p2.first - a.first) * (b.second - a.second);
        int64_t rhs = (int64_t)(b.first - a.first) * (p2.second - a.second);
        // The comparison asks whether the point lies left of the edge, with the division by the
        // edge's height multiplied out. For a falling edge that height is negative, which turns
        // the inequality round.
        bool right = b.second > a.second ? lhs < rhs : lhs > rhs;
        if (right)
          inside = !inside;
      }
    }
  }
  // Outer outlines and holes are given together: a point in a hole crosses both the outer outline
  // and the hole, an even number, and so counts as outside the sector.
  return inside ? 1 : -1;
}

// ---------------------------------------------------------------------------
// 3. Lines and sides from the outlines
// ---------------------------------------------------------------------------

struct Edge {
  Pt a, b;       // a < b
  int fwd = -1;  // sector on the right of a->b
  int rev = -1;  // sector on the right of b->a
  int spec = -1; // the line statement that covers it
  int order;     // first appearance
};

// The working state handed from step to step: CheckLoops fills loops and sectorloops, MakeEdges
// splitpts and edges, ApplyLineSpecs the edges' spec and the freelines. The pointers in
// sectorloops go into loops, so loops must not grow or be copied once they are set. The step that
// fails leaves its message in err.
struct Drawing {
  const mb_map_t *map;
  std::vector<Loop> loops;
  std::vector<std::vector<const Loop *>> sectorloops;
  std::vector<Pt> splitpts;
  std::map<std::pair<Pt, Pt>, Edge> edges;
  std::vector<std::pair<int, std::vector<std::pair<Pt, Pt>>>> freelines;  // spec, pieces
  std::string err;
};

std::string SectorText(const Drawing *d, int s)
{
  std::string t = "sector " + std::to_string(s);
  if (d->map->sectors[s].srcline)
    t += " (line " + std::to_string(d->map->sectors[s].srcline) + ")";
  return t;
}

std::string SpecText(const Drawing *d, int i)
{
  const mb_linespec_t &l = d->map->lines[i];
  std::string t = "line " + PtText({l.a.x, l.a.y}) + " " + PtText({l.b.x, l.b.y});
  if (l.srcline)
    t = "line " + std::to_string(l.srcline) + ": " + t;
  return t;
}

// Turns each outline into a Loop with a fixed direction, refusing those that are missing, flat or
// touch themselves, and then checks where the holes lie. Later steps depend on the direction to
// tell which side of an edge a sector is on.
bool CheckLoops(Drawing *d)
{
  for (size_t s = 0; s < d->map->sectors.size(); s++) {
    const mb_sector_t &sec = d->map->sectors[s];
    if (sec.loops.empty()) {
      d->err = SectorText(d, (int)s) + " has no outline";
      return false;
    }
    for (int hole = 0; hole < 2; hole++)
      for (const std::vector<mb_point_t> &src : hole ? sec.holes : sec.loops) {
        Loop l;
        l.sector = (int)s;
        l.hole = hole;
        for (const mb_point_t &p : src)
          l.pts.push_back({p.x, p.y});
        // An outline may repeat its first point at the end; the copy would make an edge of zero
        // length.
        if (l.pts.size() > 1 && l.pts.front() == l.pts.back())
          l.pts.pop_back();
        size_t n = l.pts.size();
        if (n < 3) {
          d->err = SectorText(d, (int)s) + ": an outline needs 3 points at least";
          return false;
        }
        // Twice the signed area, positive for anticlockwise with y up. The box 0,0 0,32 64,32 64,0
        // gives -4096, clockwise, so it is kept as an outer outline and reversed as a hole.
        int64_t area2 = 0;
        for (size_t i = 0; i < n; i++) {
          Pt a = l.pts[i], b = l.pts[(i + 1) % n];
          area2 += (int64_t)a.first * b.second - (int64_t)b.first * a.second;
        }
        if (area2 == 0) {
          d->err = SectorText(d, (int)s) + ": an outline has no area";
          return false;
        }
        // Outer outlines run clockwise and holes anticlockwise, so that the
        // sector is always on the right of its edges.
        if ((area2 > 0) != (bool)hole)
          std::reverse(l.pts.begin(), l.pts.end());
        for (size_t i = 0; i < n; i++)
          for (size_t j = i + 1; j < n; j++) {
            Pt a = l.pts[i], b = l.pts[(i + 1) % n], c = l.pts[j], e = l.pts[(j + 1) % n];
            // Neighbouring edges share a corner, so the touch test would refuse every outline. For
            // them only an edge of zero length or one that doubles back over its neighbour is bad;
            // the last edge and the first are neighbours too.
            bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            bool bad;
            if (!adjacent)
              bad = SegmentsTouch(a, b, c, e);
            else if (j == i + 1)  // b == c: folding back on itself?
              bad = a == b || (Cross(a, b, e) == 0 && Dot(b, a, e) > 0);
            else  // j's end is i's start
              bad = a == b || (Cross(c, e, b) == 0 && Dot(e, c, b) > 0);
            if (bad) {
              d->err = SectorText(d, (int)s) + ": its outline touches itself near " + PtText(l.pts[i]);
              return false;
            }
          }
        d->loops.push_back(l);
      }
  }
  // The pointers are taken only now that every loop is in place, since adding to the vector could
  // move the loops.
  d->sectorloops.resize(d->map->sectors.size());
  for (const Loop &l : d->loops)
    d->sectorloops[l.sector].push_back(&l);
  // A hole must lie inside its sector's own outer outlines.
  for (const Loop &l : d->loops) {
    if (!l.hole)
      continue;
    std::vector<const Loop *> outer;
    for (const Loop *o : d->sectorloops[l.sector])
      if (!o->hole)
        outer.push_back(o);
    // The sum of the two ends is the edge's midpoint in the doubled coordinates AreaSide takes,
    // with no rounding. A result of 0, an edge lying on the outer outline, is refused as well.
    // Outlines that cross further along are found in MakeEdges.
    Pt a = l.pts[0], b = l.pts[1];
    if (AreaSide(outer, {a.first + b.first, a.second + b.second}) <= 0) {
      d->err = SectorText(d, l.sector) + ": a hole lies outside its outline";
      return false;
    }
  }
  return true;
}

void AddSplitPoint(Drawing *d, Pt p) { d->splitpts.push_back(p); }

// Cuts a segment at every split point inside it, in order from a to b.
std::vector<std::pair<Pt, Pt>> CutSegment(const Drawing *d, Pt a, Pt b)
{
  // Each cut is stored with its distance measure from a, so sorting puts the pieces in order. With
  // 64,0 as a split point, the segment 0,0 to 128,0 becomes 0,0 to 64,0 and 64,0 to 128,0. With no
  // cuts the segment comes back whole, so there is always at least one piece.
  std::vector<std::pair<int64_t, Pt>> cuts;
  for (const Pt &p : d->splitpts)
    if (InsideSegment(a, b, p))
      cuts.push_back({Dot(a, b, p), p});
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<std::pair<Pt, Pt>> out;
  Pt from = a;
  for (auto &c : cuts) {
    out.push_back({from, c.second});
    from = c.second;
  }
  out.push_back({from, b});
  return out;
}

// Cuts all outlines at every known point, so that neighbouring sectors end up with identical
// pieces, and joins equal pieces into one Edge with a sector on each side. Corners therefore need
// not match: a long wall beside two rooms is split where they meet. The ends of line statements
// cut walls too, so a statement can cover part of one.
bool MakeEdges(Drawing *d)
{
  for (const Loop &l : d->loops)
    for (const Pt &p : l.pts)
      AddSplitPoint(d, p);
  for (const mb_linespec_t &s : d->map->lines) {
    AddSplitPoint(d, {s.a.x, s.a.y});
    AddSplitPoint(d, {s.b.x, s.b.y});
  }
  std::sort(d->splitpts.begin(), d->splitpts.end());
  d->splitpts.erase(std::unique(d->splitpts.begin(), d->splitpts.end()), d->splitpts.end());

  int order = 0;
  for (const Loop &l : d->loops) {
    size_t n = l.pts.size();
    for (size_t i = 0; i < n; i++)
      for (auto &[a, b] : CutSegment(d, l.pts[i], l.pts[(i + 1) % n])) {
        // The two directions of a piece must find the same entry, so the key has the smaller point
        // first (by x, then y) and the direction only picks the slot.
        bool forward = a < b;
        auto key = forward ? std::make_pair(a, b) : std::make_pair(b, a);
        auto it = d->edges.find(key);
        if (it == d->edges.end()) {
          Edge e;
          e.a = key.first;
          e.b = key.second;
          e.order = order++;
          it = d->edges.emplace(key, e).first;
        }
        // Sectors lie on the right of their edges, so two neighbours run along a shared wall in
        // opposite directions and fill different slots. A slot already taken means two areas on
        // the same side of the wall, an overlap.
        int &slot = forward ? it->second.fwd : it->second.rev;
        if (slot >= 0) {
          d->err = SectorText(d, slot) + " and " + SectorText(d, l.sector) + " overlap along " +
                   PtText(a) + " " + PtText(b);
          return false;
        }
        slot = l.sector;
      }
  }

  // Edges may meet only at their ends.
  std::vector<const Edge *> all;
  // Pointers into a std::map stay valid while nothing is erased, and no edges are added after
  // this.
  for (auto &kv : d->edges)
    all.push_back(&kv.second);
  for (size_t i = 0; i < all.size(); i++)
    for (size_t j = i + 1; j < all.size(); j++) {
      const Edge *e = all[i], *f = all[j];
      // Pairs whose x ranges do not meet cannot cross, which spares most of the exact tests on a
      // spread-out map.
      if (std::max(e->a.first, e->b.first) < std::min(f->a.first, f->b.first) ||
          std::max(f->a.first, f->b.first) < std::min(e->a.first, e->b.first))
        continue;
      if (SegmentsCross(e->a, e->b, f->a, f->b)) {
        d->err = "outlines cross: " + PtText(e->a) + " " + PtText(e->b) + " and " + PtText(f->a) +
                 " " + PtText(f->b);
        return false;
      }
    }

  // No edge may run through another sector's area: that would be an overlap
  // with no shared edge (a sector drawn inside another without a hole).
  for (const Edge *e : all) {
    // No edges cross by now, so the midpoint, again in doubled coordinates, speaks for the whole
    // edge. The sectors the edge belongs to are skipped because they border on it.
    Pt mid = {e->a.first + e->b.first, e->a.second + e->b.second};
    for (size_t s = 0; s < d->sectorloops.size(); s++) {
      if ((int)s == e->fwd || (int)s == e->rev)
        continue;
      if (AreaSide(d->sectorloops[s], mid) > 0) {
        int other = e->fwd >= 0 ? e->fwd : e->rev;
        d->err = SectorText(d, other) + " overlaps " + SectorText(d, (int)s) + " near " + PtText(e->a);
        return false;
      }
    }
  }
  return true;
}

// Which sector's area holds the doubled point; -1 for none.
int SectorAt(const Drawing *d, Pt p2)
{
  // Sectors that overlap have been refused by MakeEdges, so the first hit is the answer. A point
  // exactly on an outline is in no sector here, since AreaSide gives 0 for it.
  for (size_t s = 0; s < d->sectorloops.size(); s++)
    if (AreaSide(d->sectorloops[s], p2) > 0)
      return (int)s;
  return -1;
}

// Two free lines may share one end and nothing else.
bool FreeLinesClash(Pt a, Pt b, Pt c, Pt e)
{
  if (!SegmentsTouch(a, b, c, e))
    return false;
  Pt p, q1, q2;
  // Names the shared end p and the two far ends. Touching without a common end is a clash at once,
  // as is the same pair of ends in either order.
  if (a == c || a == e)
    p = a, q1 = b, q2 = a == c ? e : c;
  else if (b == c || b == e)
    p = b, q1 = a, q2 = b == c ? e : c;
  else
    return true;
  if (q1 == q2)
    return true;
  // Both lines leave p in the same direction, so the shorter one lies on the other. In line but in
  // opposite directions is allowed: they only meet at p.
  return Cross(p, q1, q2) == 0 && Dot(p, q1, q2) > 0;
}

// Gives each line statement its edges, or makes it a free line.
bool ApplyLineSpecs(Drawing *d)
{
  // The statement is cut by the same split points as the outlines, so its pieces match edges
  // exactly or not at all. All pieces on edges make it a statement about walls, none a free line,
  // and a mixture is refused.
  for (size_t i = 0; i < d->map->lines.size(); i++) {
    const mb_linespec_t &s = d->map->lines[i];
    Pt a = {s.a.x, s.a.y}, b = {s.b.x, s.b.y};
    std::vector<std::pair<Pt, Pt>> pieces = CutSegment(d, a, b);
    int on = 0;
    for (auto &[p, q] : pieces)
      if (d->edges.count(p < q ? std::make_pair(p, q) : std::make_pair(q, p)))
        on++;
    if (on == (int)pieces.size()) {
      // One statement can cover several edges and all of them take its settings. When two
      // statements cover the same edge the later one replaces the earlier.
      for (auto &[p, q] : pieces)
        d->edges[p < q ? std::make_pair(p, q) : std::make_pair(q, p)].spec = (int)i;
      continue;
    }
    if (on > 0) {
      d->err = SpecText(d, (int)i) + " runs partly along walls and partly off them";
      return false;
    }
    // A free line: inside one sector, touching outlines only at its ends.
    if (pieces.size() > 1) {
      d->err = SpecText(d, (int)i) + " passes through a corner of an outline";
      return false;
    }
    for (auto &kv : d->edges) {
      const Edge &e = kv.second;
      // The lines may meet only where an end of the free line lies on the wall. A wall's corner
      // inside the free line was already refused above, because it would have cut the line into
      // pieces.
      if (SegmentsTouch(a, b, e.a, e.b) && !(OnSegment(e.a, e.b, a) || OnSegment(e.a, e.b, b))) {
        d->err = SpecText(d, (int)i) + " crosses the wall " + PtText(e.a) + " " + PtText(e.b);
        return false;
      }
      if (SegmentsCross(a, b, e.a, e.b)) {
        d->err = SpecText(d, (int)i) + " crosses the wall " + PtText(e.a) + " " + PtText(e.b);
        return false;
      }
    }
    for (auto &fl : d->freelines) {
      const mb_linespec_t &o = d->map->lines[fl.first];
      if (FreeLinesClash(a, b, {o.a.x, o.a.y}, {o.b.x, o.b.y})) {
        d->err = SpecText(d, (int)i) + " meets " + SpecText(d, fl.first) + " other than at an end";
        return false;
      }
    }
    // The midpoint decides, because the ends may lie on outlines, where no sector holds them.
    if (SectorAt(d, {a.first + b.first, a.second + b.second}) < 0) {
      d->err = SpecText(d, (int)i) + " lies in no sector";
      return false;
    }
    d->freelines.push_back({(int)i, pieces});
  }
  return true;
}

// Used while linedefs are made: the level being filled and the number given to each point, so that
// lines meeting at a corner share one vertex.
struct Builder {
  Drawing *d;
  mb_level_t *level;
  std::map<Pt, int> vertexindex;
};

// Numbers points in the order they are first asked for. Vertices come only from line ends, so a
// point that no line uses gets none.
int VertexIndex(Builder *b, Pt p)
{
  auto it = b->vertexindex.find(p);
  if (it != b->vertexindex.end())
    return it->second;
  int n = (int)b->level->vertices.size();
  b->level->vertices.push_back({(double)p.first, (double)p.second});
  b->vertexindex[p] = n;
  return n;
}

std::string OrDefault(const std::string &s, const std::string &def) { return s.empty() ? def : s; }

// The side of a line in sector `own` facing sector `other` (-1: one-sided).
int AddSide(Builder *b, int own, int other, const mb_sidespec_t *spec)
{
  const mb_sector_t &s = b->d->map->sectors[own];
  mb_sidedef_t side;
  side.xoff = side.yoff = 0;
  side.sector = own;
  if (other < 0) {
    // One-sided lines have no neighbour to look over, so only the middle is drawn; "-" is the name
    // for no texture.
    side.upper = side.lower = "-";
    side.middle = s.wall;
  } else {
    const mb_sector_t &o = b->d->map->sectors[other];
    side.middle = "-";
    // The neighbour's outer texture comes first, then the sector's own upper, then its wall. A
    // door sector can thus set the face seen from every room around it without a line statement
    // for each.
    side.upper = OrDefault(o.outerupper, OrDefault(s.upper, s.wall));
    side.lower = OrDefault(o.outerlower, OrDefault(s.lower, s.wall));
  }
  if (spec) {
    if (spec->upper)
      side.upper = *spec->upper;
    if (spec->middle)
      side.middle = *spec->middle;
    if (spec->lower)
      side.lower = *spec->lower;
    if (spec->xoff)
      side.xoff = *spec->xoff;
    if (spec->yoff)
      side.yoff = *spec->yoff;
  }
  b->level->sidedefs.push_back(side);
  return (int)b->level->sidedefs.size() - 1;
}

// The settings passed in come from the sectors, and the line statement, if there is one, goes on
// top. Flags are added to those already there, while special and tag replace theirs only when they
// are not 0.
void AddLinedef(Builder *b, Pt v1, Pt v2, int front, int back, int flags, int special, int tag,
                const mb_linespec_t *spec)
{
  mb_linedef_t ld;
  ld.v1 = VertexIndex(b, v1);
  ld.v2 = VertexIndex(b, v2);
  ld.flags = flags;
  ld.special = special;
  ld.tag = tag;
  if (spec) {
    ld.flags |= spec->flags;
    if (spec->special)
      ld.special = spec->special;
    if (spec->tag)
      ld.tag = spec->tag;
  }
  ld.side[0] = AddSide(b, front, back, spec ? &spec->front : nullptr);
  // A side in the same sector as its partner is still a side of its own, as for a free line.
  // Without a back sector the number is -1 and the statement's back settings have no effect.
  ld.side[1] = back >= 0 ? AddSide(b, back, front, spec ? &spec->back : nullptr) : -1;
  b->level->linedefs.push_back(ld);
}

bool MakeLinedefs(Builder *b)
{
  Drawing *d = b->d;
  std::vector<const Edge *> ordered;
  for (auto &kv : d->edges)
    ordered.push_back(&kv.second);
  // The map is sorted by coordinates; sorting by first appearance instead makes the linedefs
  // follow the order of the outlines in the text, so moving a corner does not renumber them.
  std::sort(ordered.begin(), ordered.end(), [](const Edge *x, const Edge *y) { return x->order < y->order; });

  for (const Edge *e : ordered) {
    const mb_linespec_t *spec = e->spec >= 0 ? &d->map->lines[e->spec] : nullptr;
    if (e->fwd < 0 || e->rev < 0) {
      // One-sided: always faces into its sector.
      int s = e->fwd >= 0 ? e->fwd : e->rev;
      Pt v1 = e->fwd >= 0 ? e->a : e->b, v2 = e->fwd >= 0 ? e->b : e->a;
      // Walls facing nothing get the sector's wallflags, and a special only from a line statement:
      // edgespecial applies to edges between two sectors.
      AddLinedef(b, v1, v2, s, -1, MB_ML_BLOCKING | d->map->sectors[s].wallflags, 0, 0, spec);
      continue;
    }
    const mb_sector_t &f = d->map->sectors[e->fwd], &r = d->map->sectors[e->rev];
    bool forward;  // linedef runs a->b, front sector fwd
    int special = 0, tag = 0;
    // A line carries one special, so two sectors asking at the same edge leave no rule for
    // choosing. A line statement on that edge lifts the refusal.
    if (f.edgespecial && r.edgespecial && !spec) {
      d->err = SectorText(d, e->fwd) + " and " + SectorText(d, e->rev) +
               " both give their edge a special at " + PtText(e->a) + " " + PtText(e->b);
      return false;
    }
    if (f.edgespecial || r.edgespecial) {
      // front faces the neighbour of the sector that asks for the special
      forward = r.edgespecial != 0;
      special = forward ? r.edgespecial : f.edgespecial;
      tag = forward ? r.edgetag : f.edgetag;
    } else {
      // Without a special to place, the sector with the lower number gets the front side.
      forward = e->fwd < e->rev;
    }
    // The statement's own direction wins over the rules above, so its front is on the right going
    // from its first point to its second. Edges are stored smaller point first, so comparing the
    // two points the same way tells whether it runs along them. The special picked above is kept.
    if (spec)
      forward = Pt{spec->a.x, spec->a.y} < Pt{spec->b.x, spec->b.y};
    Pt v1 = forward ? e->a : e->b, v2 = forward ? e->b : e->a;
    int front = forward ? e->fwd : e->rev, back = forward ? e->rev : e->fwd;
    AddLinedef(b, v1, v2, front, back, MB_ML_TWOSIDED, special, tag, spec);
  }

  for (auto &fl : d->freelines) {
    const mb_linespec_t &s = d->map->lines[fl.first];
    Pt a = {s.a.x, s.a.y}, c = {s.b.x, s.b.y};
    // The line lies within one sector, so both sides get that sector; it was already found to
    // exist in ApplyLineSpecs.
    int sec = SectorAt(d, {a.first + c.first, a.second + c.second});
    AddLinedef(b, a, c, sec, sec, MB_ML_TWOSIDED, 0, 0, &s);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. Blockmap and reject
// ---------------------------------------------------------------------------

// Cells of 128 units from a corner 8 units below and left of every vertex;
// each cell lists every line that touches its closed square, after the
// customary leading 0. Identical lists are stored once.
static std::vector<uint8_t> MakeBlockmap(const mb_level_t *level)
{
  // Only the map's own vertices set the extent; those the node builder adds past numorigvertices
  // are left out.
  int minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
  for (int i = 0; i < level->numorigvertices; i++) {
    minx = std::min(minx, (int)level->vertices[i].x);
    maxx = std::max(maxx, (int)level->vertices[i].x);
    miny = std::min(miny, (int)level->vertices[i].y);
    maxy = std::max(maxy, (int)level->vertices[i].y);
  }
  int orgx = std::max(minx - 8, -32768), orgy = std::max(miny - 8, -32768);
  // Shifting by 7 divides by 128. A map from x = 0 to 256 has its corner at -8, and (264 >> 7) + 1
  // gives 3 columns.
  int cols = ((maxx - orgx) >> 7) + 1, rows = ((maxy - orgy) >> 7) + 1;
  std::vector<std::vector<uint16_t>> lists((size_t)cols * rows);
  for (size_t i = 0; i < level->linedefs.size(); i++) {
    const mb_vertex_t &v1 = level->vertices[level->linedefs[i].v1];
    const mb_vertex_t &v2 = level->vertices[level->linedefs[i].v2];
    Pt a = {(int)v1.x, (int)v1.y}, b = {(int)v2.x, (int)v2.y};
    int cx0 = (std::min(a.first, b.first) - orgx) >> 7, cx1 = (std::max(a.first, b.first) - orgx) >> 7;
    int cy0 = (std::min(a.second, b.second) - orgy) >> 7, cy1 = (std::max(a.second, b.second) - orgy) >> 7;
    // Starts one cell early because squares are closed: a line exactly on a border also touches
    // the square that ends there, whose number is one lower.
    for (int cy = std::max(cy0 - 1, 0); cy <= std::min(cy1, rows - 1); cy++)
      for (int cx = std::max(cx0 - 1, 0); cx <= std::min(cx1, cols - 1); cx++) {
        int x0 = orgx + cx * 128, y0 = orgy + cy * 128;
        if (std::max(a.first, b.first) < x0 || std::min(a.first, b.first) > x0 + 128 ||
            std::max(a.second, b.second) < y0 || std::min(a.second, b.second) > y0 + 128)
          continue;
        // The bounding boxes meet, but a slanting line can still miss the square. It does when all
        // four corners lie strictly on one side of it; a corner exactly on the line counts for
        // neither side, so touching one is enough to be listed.
        int pos = 0, neg = 0;
        for (Pt c : {Pt{x0, y0}, Pt{x0 + 128, y0}, Pt{x0, y0 + 128}, Pt{x0 + 128, y0 + 128}}) {
          int64_t cr = Cross(a, b, c);
          pos += cr > 0;
          neg += cr < 0;
        }
        if (pos == 4 || neg == 4)
          continue;
        lists[(size_t)cy * cols + cx].push_back((uint16_t)i);
      }
  }
  // Four header words, then one offset per cell, then the lists. Offsets count 16-bit words from
  // the start of the lump, and each list runs from its leading 0 to 0xFFFF.
  std::vector<uint16_t> words = {(uint16_t)orgx, (uint16_t)orgy, (uint16_t)cols, (uint16_t)rows};
  words.resize(4 + lists.size());
  // Keyed by the content of the list, so all empty cells share one entry, which saves most of the
  // room on a map with open space around it.
  std::map<std::vector<uint16_t>, size_t> stored;
  for (size_t c = 0; c < lists.size(); c++) {
    auto it = stored.find(lists[c]);
    size_t at;
    if (it != stored.end()) {
      at = it->second;
    } else {
      at = words.size();
      stored[lists[c]] = at;
      words.push_back(0);
      words.insert(words.end(), lists[c].begin(), lists[c].end());
      words.push_back(0xFFFF);
    }
    if (at > 0xFFFF)
      return {};  // too big for 16-bit offsets: the engine builds its own
    words[4 + c] = (uint16_t)at;
  }
  if (words.size() > 0xFFFF)
    return {};
  std::vector<uint8_t> out;
  for (uint16_t w : words)
    WW_PutLE16(&out, w);
  return out;
}

// Sectors that no chain of two-sided lines joins can never see each other;
// every other pair is left visible.
static std::vector<uint8_t> MakeReject(const mb_level_t *level)
{
  size_t n = level->sectors.size();
  // Each sector starts as a group of its own, and every two-sided line joins the groups on its two
  // sides. A group is known by the sector that find arrives at, and find shortens the path on its
  // way.
  std::vector<size_t> group(n);
  std::iota(group.begin(), group.end(), 0);
  auto find = [&](size_t s) {
    while (group[s] != s)
      s = group[s] = group[group[s]];
    return s;
  };
  for (const mb_linedef_t &ld : level->linedefs)
    if (ld.side[1] >= 0)
      group[find(level->sidedefs[ld.side[0]].sector)] = find(level->sidedefs[ld.side[1]].sector);
  // One bit for each pair, row by row, lowest bit first, and 1 means no sight. With 3 sectors, the
  // pair 1, 2 is bit 5 of byte 0.
  std::vector<uint8_t> out((n * n + 7) / 8, 0);
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < n; j++)
      if (find(i) != find(j))
        out[(i * n + j) >> 3] |= (uint8_t)(1 << ((i * n + j) & 7));
  return out;
}

// The steps build on one another: outlines are checked before edges are made, and edges must exist
// before line statements look for them. On failure the level may be partly filled and is not to be
// used.
bool MB_Build(const mb_map_t *map, mb_level_t *level, std::string *err)
{
  *level = mb_level_t();
  if (map->sectors.empty()) {
    *err = "the map has no sectors";
    return false;
  }
  Drawing d;
  d.map = map;
  if (!CheckLoops(&d) || !MakeEdges(&d) || !ApplyLineSpecs(&d)) {
    *err = d.err;
    return false;
  }
  Builder b;
  b.d = &d;
  b.level = level;
  if (!MakeLinedefs(&b)) {
    *err = d.err;
    return false;
  }
  // Must be taken before NB_BuildNodes: vertices from this number on are split points, and the
  // blockmap and the lump writers tell the two apart by it.
  level->numorigvertices = (int)level->vertices.size();
  for (const mb_sector_t &s : map->sectors)
    level->sectors.push_back({s.floor, s.ceiling, s.floorflat, s.ceilingflat, s.light, s.special, s.tag});
  level->things = map->things;
  if (!NB_BuildNodes(level, err))
    return false;
  level->blockmap = MakeBlockmap(level);
  level->reject = MakeReject(level);
  return true;
}

// ---------------------------------------------------------------------------
// 5. Lump writers
// ---------------------------------------------------------------------------

static const double PI = 3.14159265358979323846;

// 16.16 fixed point, rounded to the nearest step: 1.5 becomes 98304.
static int32_t ToFixed(double v) { return (int32_t)std::lround(v * 65536.0); }

static void PutS16(std::vector<uint8_t> *out, int v) { WW_PutLE16(out, (uint16_t)(int16_t)v); }

// The binary angle of a direction, as the high 16 bits the classic segs store.
static uint16_t SegAngle(double dx, double dy)
{
  double a = std::atan2(dy, dx);
  if (a < 0)
    a += 2 * PI;
  // A full circle is 2 to the 32nd, so north, a quarter turn, gives 0x40000000 and is stored as
  // 0x4000. The mask brings an angle that rounds up to a whole circle back to 0.
  uint64_t bam = (uint64_t)std::llround(a / (2 * PI) * 4294967296.0) & 0xFFFFFFFFu;
  return (uint16_t)(bam >> 16);
}

// A seg as the lumps want it, with its angle and offset worked out. Vertices keep their numbers
// from the level here; the writer translates them for each format.
struct segrec_t {
  int v1, v2;        // level vertex numbers
  int linedef, side;
  uint16_t angle;
  int offset;
};

// The real segs of every subsector (no minisegs), with per-subsector counts.
static void RealSegs(const mb_level_t *level, std::vector<segrec_t> *segs, std::vector<int> *counts)
{
  for (const mb_subsector_t &ss : level->subsectors) {
    int n = 0;
    for (int i = ss.firstseg; i < ss.firstseg + ss.numsegs; i++) {
      const mb_seg_t &s = level->segs[i];
      // Minisegs lie along partitions and have no linedef; the formats written from these records
      // cannot name one. The order of the others is kept, so the counts alone are enough to find
      // each subsector's first seg.
      if (s.linedef < 0)
        continue;
      const mb_linedef_t &ld = level->linedefs[s.linedef];
      // For the back side the line is taken from its second vertex to its first, because the seg
      // runs that way and its offset counts from that end.
      const mb_vertex_t &l1 = level->vertices[s.side ? ld.v2 : ld.v1];
      const mb_vertex_t &l2 = level->vertices[s.side ? ld.v1 : ld.v2];
      const mb_vertex_t &v = level->vertices[s.v1];
      segrec_t r;
      r.v1 = s.v1;
      r.v2 = s.v2;
      r.linedef = s.linedef;
      r.side = s.side;
      // The angle comes from the whole line and not from the seg, so a split point that is later
      // rounded does not bend it.
      r.angle = SegAngle(l2.x - l1.x, l2.y - l1.y);
      r.offset = (int)std::lround(std::hypot(v.x - l1.x, v.y - l1.y));
      segs->push_back(r);
      n++;
    }
    counts->push_back(n);
  }
}

// The 24 bytes that all the formats share. The two children follow from the caller, since they are
// 16 or 32 bits wide depending on the format.
static void PutNodeCommon(std::vector<uint8_t> *out, const mb_node_t &n, int dx, int dy)
{
  PutS16(out, n.x);
  PutS16(out, n.y);
  PutS16(out, dx);
  PutS16(out, dy);
  for (int c = 0; c < 2; c++)
    for (int k = 0; k < 4; k++)
      PutS16(out, n.bbox[c][k]);
}

static bool FitsS16(long v) { return v >= -32768 && v <= 32767; }

// The partition's direction in 16 bits: the same line, its step divided down
// when a long line would not fit.
static bool NodeDelta(const mb_node_t &n, int *dx, int *dy)
{
  long g = std::gcd(std::labs(n.dx), std::labs(n.dy));
  *dx = n.dx;
  *dy = n.dy;
  // Tries the common divisors from 1 up, stopping at the first that fits, so the step stays as
  // long as it can. 40000, 20000 fails at 1 and becomes 20000, 10000 at 2. Only exact divisors are
  // used because rounding would turn the partition; 40000, 1 has none but 1 and is refused.
  for (long k = 1; k <= g && !(FitsS16(*dx) && FitsS16(*dy)); k++)
    if (g % k == 0) {
      *dx = (int)(n.dx / k);
      *dy = (int)(n.dy / k);
    }
  return FitsS16(*dx) && FitsS16(*dy);
}

// An unknown word returns false and leaves the output unchanged, so a default set beforehand
// survives.
bool MB_ParseNodesFormat(const std::string &word, mb_nodes_e *out)
{
  if (word == "classic")
    *out = MB_NODES_CLASSIC;
  else if (word == "v4")
    *out = MB_NODES_V4;
  else if (word == "xnod")
    *out = MB_NODES_XNOD;
  else
    return false;
  return true;
}

bool MB_ParseGlMode(const std::string &word, mb_gl_e *out)
{
  if (word == "none")
    *out = MB_GL_NONE;
  else if (word == "inline")
    *out = MB_GL_INLINE;
  else if (word == "gwa")
    *out = MB_GL_GWA;
  else
    return false;
  return true;
}

// Writes the level's lumps after the marker and, if asked, the GL lumps after a marker of their
// own. The level must come from a successful MB_Build. The gwa wad is used only with MB_GL_GWA.
bool MB_WriteLevel(const mb_level_t *level, const std::string &marker, mb_nodes_e format, mb_gl_e gl,
                   ww_wad_t *wad, ww_wad_t *gwa, std::string *err)
{
  auto fail = [&](const std::string &what) {
    *err = marker + ": " + what;
    return false;
  };
  // 0xFFFF is written for a missing side, so it cannot also be the number of a real one, and the
  // counts of lines and sides stay below it.
  if (level->linedefs.size() >= 0xFFFF || level->sidedefs.size() >= 0xFFFF || level->sectors.size() > 0xFFFF)
    return fail("too many lines, sides or sectors");
  // All steps are worked out before anything is added to the wad, so a partition that does not fit
  // leaves the wad as it was. The classic, extended and GL nodes then share the same values.
  std::vector<int> dxs, dys;
  for (const mb_node_t &n : level->nodes) {
    int dx, dy;
    if (!NodeDelta(n, &dx, &dy))
      return fail("a partition line is too long for 16 bits");
    dxs.push_back(dx);
    dys.push_back(dy);
  }

  std::vector<segrec_t> segs;
  std::vector<int> counts;
  RealSegs(level, &segs, &counts);

  // Vertices of the VERTEXES lump: the map's own, then (classic and v4) the
  // split points the segs use, rounded to whole units.
  std::vector<int> vtx(level->vertices.size(), -1);
  std::vector<mb_vertex_t> vertexes(level->vertices.begin(), level->vertices.begin() + level->numorigvertices);
  // The map's own vertices keep their numbers because the linedefs refer to them directly; only
  // split points are numbered anew.
  for (int i = 0; i < level->numorigvertices; i++)
    vtx[i] = i;
  std::vector<int> newverts;  // XNOD: level vertex numbers in stream order
  for (const segrec_t &s : segs)
    for (int v : {s.v1, s.v2})
      if (vtx[v] < 0) {
        // Extended nodes carry split points in their own stream at full precision, numbered on
        // from the map's vertices. The other two formats have no place for fractions and add them
        // rounded to VERTEXES. Vertices that only minisegs use get no number in either case.
        if (format == MB_NODES_XNOD) {
          vtx[v] = level->numorigvertices + (int)newverts.size();
          newverts.push_back(v);
        } else {
          vtx[v] = (int)vertexes.size();
          vertexes.push_back({std::round(level->vertices[v].x), std::round(level->vertices[v].y)});
        }
      }

  std::vector<uint8_t> things, lines, sides, verts, segl, ssl, nodel, sectors;
  for (const mb_thing_t &t : level->things) {
    PutS16(&things, t.x);
    PutS16(&things, t.y);
    PutS16(&things, t.angle);
    PutS16(&things, t.type);
    PutS16(&things, t.options);
  }
  for (const mb_linedef_t &l : level->linedefs) {
    WW_PutLE16(&lines, (uint16_t)l.v1);
    WW_PutLE16(&lines, (uint16_t)l.v2);
    WW_PutLE16(&lines, (uint16_t)l.flags);
    PutS16(&lines, l.special);
    PutS16(&lines, l.tag);
    WW_PutLE16(&lines, l.side[0] < 0 ? 0xFFFF : (uint16_t)l.side[0]);
    WW_PutLE16(&lines, l.side[1] < 0 ? 0xFFFF : (uint16_t)l.side[1]);
  }
  for (const mb_sidedef_t &s : level->sidedefs) {
    PutS16(&sides, s.xoff);
    PutS16(&sides, s.yoff);
    WW_PutName(&sides, s.upper);
    WW_PutName(&sides, s.lower);
    WW_PutName(&sides, s.middle);
    WW_PutLE16(&sides, (uint16_t)s.sector);
  }
  for (const mb_vertex_t &v : vertexes) {
    PutS16(&verts, (int)v.x);
    PutS16(&verts, (int)v.y);
  }
  for (const mb_sectordef_t &s : level->sectors) {
    PutS16(&sectors, s.floor);
    PutS16(&sectors, s.ceiling);
    WW_PutName(&sectors, s.floorflat);
    WW_PutName(&sectors, s.ceilingflat);
    PutS16(&sectors, s.light);
    PutS16(&sectors, s.special);
    PutS16(&sectors, s.tag);
  }

  if (format == MB_NODES_CLASSIC) {
    // Vertex, seg and linedef numbers are 16 bits here. A node's child gives up its top bit to
    // mark a subsector, which leaves 15 bits and so at most 0x8000 subsectors and nodes.
    if (vertexes.size() > 0x10000 || segs.size() > 0x10000 || level->subsectors.size() > 0x8000 ||
        level->nodes.size() > 0x8000)
      return fail("too big for the classic node format");
    for (const segrec_t &s : segs) {
      WW_PutLE16(&segl, (uint16_t)vtx[s.v1]);
      WW_PutLE16(&segl, (uint16_t)vtx[s.v2]);
      WW_PutLE16(&segl, s.angle);
      WW_PutLE16(&segl, (uint16_t)s.linedef);
      PutS16(&segl, s.side);
      PutS16(&segl, s.offset);
    }
    // Segs are stored subsector by subsector, so the first seg of each is the sum of the counts
    // before it: counts 3, 4, 2 give 0, 3, 7.
    int first = 0;
    for (int c : counts) {
      WW_PutLE16(&ssl, (uint16_t)c);
      WW_PutLE16(&ssl, (uint16_t)first);
      first += c;
    }
  } else if (format == MB_NODES_V4) {
    // The same fields as the classic segs, with vertex numbers widened to 32 bits; in the
    // subsectors only the first seg is widened.
    for (const segrec_t &s : segs) {
      WW_PutLE32(&segl, (uint32_t)vtx[s.v1]);
      WW_PutLE32(&segl, (uint32_t)vtx[s.v2]);
      WW_PutLE16(&segl, s.angle);
      WW_PutLE16(&segl, (uint16_t)s.linedef);
      PutS16(&segl, s.side);
      WW_PutLE16(&segl, (uint16_t)s.offset);
    }
    int first = 0;
    for (int c : counts) {
      WW_PutLE16(&ssl, (uint16_t)c);
      WW_PutLE32(&ssl, (uint32_t)first);
      first += c;
    }
  }

  // Everything goes into the NODES lump: new vertices, subsectors, segs, then nodes, each part
  // after its count. Subsectors store only their number of segs, so a reader finds the first by
  // adding up, and SEGS and SSECTORS stay empty.
  if (format == MB_NODES_XNOD) {
    nodel.insert(nodel.end(), {'X', 'N', 'O', 'D'});
    WW_PutLE32(&nodel, (uint32_t)level->numorigvertices);
    WW_PutLE32(&nodel, (uint32_t)newverts.size());
    for (int v : newverts) {
      WW_PutLE32(&nodel, (uint32_t)ToFixed(level->vertices[v].x));
      WW_PutLE32(&nodel, (uint32_t)ToFixed(level->vertices[v].y));
    }
    WW_PutLE32(&nodel, (uint32_t)counts.size());
    for (int c : counts)
      WW_PutLE32(&nodel, (uint32_t)c);
    WW_PutLE32(&nodel, (uint32_t)segs.size());
    // No angle or offset is written: a reader can work them out from the vertices and the linedef.
    for (const segrec_t &s : segs) {
      WW_PutLE32(&nodel, (uint32_t)vtx[s.v1]);
      WW_PutLE32(&nodel, (uint32_t)vtx[s.v2]);
      WW_PutLE16(&nodel, (uint16_t)s.linedef);
      WW_PutU8(&nodel, (uint8_t)s.side);
    }
    WW_PutLE32(&nodel, (uint32_t)level->nodes.size());
  } else if (format == MB_NODES_V4) {
    nodel.insert(nodel.end(), {'x', 'N', 'd', '4', 0, 0, 0, 0});
  }
  for (size_t i = 0; i < level->nodes.size(); i++) {
    const mb_node_t &n = level->nodes[i];
    PutNodeCommon(&nodel, n, dxs[i], dys[i]);
    for (int c = 0; c < 2; c++) {
      if (format == MB_NODES_CLASSIC) {
        int v = n.child[c];
        // Moves the subsector mark from its place in the level's child number to bit 15. The limit
        // on subsectors checked above is what keeps the mask from cutting off part of the number.
        WW_PutLE16(&nodel, (uint16_t)(v & MB_CHILD_SUBSECTOR ? 0x8000 | (v & 0x7FFF) : v));
      } else {
        WW_PutLE32(&nodel, (uint32_t)n.child[c]);
      }
    }
  }

  // A map's lumps are found by their place after the marker, so this order is fixed and empty
  // lumps must be written as well.
  WW_AddMarker(wad, marker);
  WW_AddLump(wad, "THINGS", things);
  WW_AddLump(wad, "LINEDEFS", lines);
  WW_AddLump(wad, "SIDEDEFS", sides);
  WW_AddLump(wad, "VERTEXES", verts);
  WW_AddLump(wad, "SEGS", segl);
  WW_AddLump(wad, "SSECTORS", ssl);
  WW_AddLump(wad, "NODES", nodel);
  WW_AddLump(wad, "SECTORS", sectors);
  WW_AddLump(wad, "REJECT", level->reject);
  WW_AddLump(wad, "BLOCKMAP", level->blockmap);

  if (gl == MB_GL_NONE)
    return true;
  // GL nodes version 2: every vertex past the map's own is a GL vertex, and
  // every seg, minisegs included, is listed.
  int nglverts = (int)level->vertices.size() - level->numorigvertices;
  // Vertex numbers here use the top bit to pick the table, so the map's own and the GL vertices
  // may each number 0x8000 at most. This is checked only now because the limits do not concern a
  // level written without GL nodes.
  if (level->numorigvertices > 0x8000 || nglverts > 0x8000 || level->segs.size() > 0x10000 ||
      level->subsectors.size() > 0x8000 || level->nodes.size() > 0x8000)
    return fail("too big for GL nodes version 2");
  std::vector<uint8_t> glv = {'g', 'N', 'd', '2'}, gls, glss, gln;
  for (int i = level->numorigvertices; i < (int)level->vertices.size(); i++) {
    WW_PutLE32(&glv, (uint32_t)ToFixed(level->vertices[i].x));
    WW_PutLE32(&glv, (uint32_t)ToFixed(level->vertices[i].y));
  }
  auto glvertex = [&](int v) {
    // The top bit marks a GL vertex and the rest counts from the start of GL_VERT. With 100 map
    // vertices, level vertex 103 is written as 0x8003 and vertex 99 as 99.
    return (uint16_t)(v < level->numorigvertices ? v : 0x8000 | (v - level->numorigvertices));
  };
  for (const mb_seg_t &s : level->segs) {
    WW_PutLE16(&gls, glvertex(s.v1));
    WW_PutLE16(&gls, glvertex(s.v2));
    // 0xFFFF marks a miniseg here, and below a seg with no partner on its other side.
    WW_PutLE16(&gls, s.linedef < 0 ? 0xFFFF : (uint16_t)s.linedef);
    WW_PutLE16(&gls, (uint16_t)s.side);
    WW_PutLE16(&gls, s.partner < 0 ? 0xFFFF : (uint16_t)s.partner);
  }
  for (const mb_subsector_t &ss : level->subsectors) {
    // The level's own counts and first segs can be used as they are, unlike in the classic lumps,
    // because minisegs are kept in GL_SEGS.
    WW_PutLE16(&glss, (uint16_t)ss.numsegs);
    WW_PutLE16(&glss, (uint16_t)ss.firstseg);
  }
  for (size_t i = 0; i < level->nodes.size(); i++) {
    const mb_node_t &n = level->nodes[i];
    PutNodeCommon(&gln, n, dxs[i], dys[i]);
    for (int c = 0; c < 2; c++) {
      int v = n.child[c];
      WW_PutLE16(&gln, (uint16_t)(v & MB_CHILD_SUBSECTOR ? 0x8000 | (v & 0x7FFF) : v));
    }
  }
  // With a separate gwa wad the map's wad stays free of GL lumps; otherwise they follow straight
  // after the map's BLOCKMAP.
  ww_wad_t *dest = gl == MB_GL_GWA ? gwa : wad;
  WW_AddMarker(dest, "GL_" + marker);
  WW_AddLump(dest, "GL_VERT", glv);
  WW_AddLump(dest, "GL_SEGS", gls);
  WW_AddLump(dest, "GL_SSECT", glss);
  WW_AddLump(dest, "GL_NODES", gln);
  return true;
}
