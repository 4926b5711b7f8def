// A TrueType font of the text screen's 8x16 glyphs (see glyphgen.h).
//
// Every set pixel becomes part of a rectangle outline: the runs of a row,
// merged downwards while the next row has the same run. Glyph number n is
// the glyph of code n (number 0, the glyph of no character, is a hollow
// box), so the character map sends each code's Unicode character to its own
// code. A glyph pixel is 120 font units and the em 1600 units: at 10 points
// and 96 dots per inch (13 1/3 pixels to the em) every glyph pixel covers one
// screen pixel. The baseline runs under cell row 11.
//
// The tables are the ten a font needs to be read by FreeType and fontconfig:
// OS/2, cmap, glyf, head, hhea, hmtx, loca, maxp, name, post.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "glyphgen.h"

namespace {

const int PIXEL = 120;
const int EM = 1600;
const int ADVANCE = GG_MAIN_W * PIXEL;
const int ASCENT = 12 * PIXEL;
const int DESCENT = (GG_MAIN_H - 12) * PIXEL;
const int NUM_GLYPHS = 256;

struct out_t {
  std::vector<uint8_t> b;
  void u8(unsigned v) { b.push_back((uint8_t)v); }
  void u16(unsigned v)
  {
    u8(v >> 8);
    u8(v);
  }
  void s16(int v) { u16((unsigned)(uint16_t)(int16_t)v); }
  void u32(uint32_t v)
  {
    u16(v >> 16);
    u16(v & 0xFFFF);
  }
  void tag(const char *t) { b.insert(b.end(), t, t + 4); }
  void pad4()
  {
    while (b.size() % 4)
      u8(0);
  }
  void put32(size_t at, uint32_t v)
  {
    for (int i = 0; i < 4; i++)
      b[at + i] = (uint8_t)(v >> (24 - 8 * i));
  }
};

struct rect_t {
  int x0, x1, row0, row1;  // pixel columns [x0, x1), rows [row0, row1)
};

std::vector<rect_t> Rectangles(const uint8_t *rows)
{
  std::vector<rect_t> done, open;
  for (int y = 0; y <= GG_MAIN_H; y++) {
    std::vector<rect_t> runs;
    if (y < GG_MAIN_H) {
      for (int x = 0; x < GG_MAIN_W;) {
        if (!(rows[y] & (0x80 >> x))) {
          x++;
          continue;
        }
        int x0 = x;
        while (x < GG_MAIN_W && (rows[y] & (0x80 >> x)))
          x++;
        runs.push_back({x0, x, y, y + 1});
      }
    }
    std::vector<rect_t> next;
    for (rect_t r : runs) {
      auto it = std::find_if(open.begin(), open.end(), [&](const rect_t &o) { return o.x0 == r.x0 && o.x1 == r.x1; });
      if (it != open.end()) {
        r.row0 = it->row0;
        open.erase(it);
      }
      next.push_back(r);
    }
    done.insert(done.end(), open.begin(), open.end());
    open = next;
  }
  return done;
}

struct glyph_t {
  std::vector<uint8_t> data;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0, points = 0, contours = 0;
};

int RowTop(int row)
{
  return ASCENT - row * PIXEL;
}

glyph_t MakeGlyph(const std::vector<rect_t> &rects)
{
  glyph_t g;
  if (rects.empty())
    return g;
  g.xmin = g.ymin = 1 << 30;
  g.xmax = g.ymax = -(1 << 30);
  std::vector<int> xs, ys;
  for (const rect_t &r : rects) {
    int left = r.x0 * PIXEL, right = r.x1 * PIXEL;
    int top = RowTop(r.row0), bottom = RowTop(r.row1);
    // Clockwise with y up: up the left side, along the top, down the right.
    int px[4] = {left, left, right, right}, py[4] = {bottom, top, top, bottom};
    xs.insert(xs.end(), px, px + 4);
    ys.insert(ys.end(), py, py + 4);
    g.xmin = std::min(g.xmin, left);
    g.xmax = std::max(g.xmax, right);
    g.ymin = std::min(g.ymin, bottom);
    g.ymax = std::max(g.ymax, top);
  }
  g.contours = (int)rects.size();
  g.points = (int)xs.size();
  out_t o;
  o.s16(g.contours);
  o.s16(g.xmin);
  o.s16(g.ymin);
  o.s16(g.xmax);
  o.s16(g.ymax);
  for (int c = 0; c < g.contours; c++)
    o.u16((unsigned)(c * 4 + 3));
  o.u16(0);  // no instructions
  for (int i = 0; i < g.points; i++)
    o.u8(0x01);  // on the curve; both coordinates as 16-bit deltas
  int last = 0;
  for (int x : xs) {
    o.s16(x - last);
    last = x;
  }
  last = 0;
  for (int y : ys) {
    o.s16(y - last);
    last = y;
  }
  g.data = o.b;
  return g;
}

// The glyph of no character: a hollow box inside the cell.
std::vector<rect_t> NotdefBox(void)
{
  return {{1, 6, 3, 4}, {1, 6, 11, 12}, {1, 2, 4, 11}, {5, 6, 4, 11}};
}

uint32_t Checksum(const std::vector<uint8_t> &t)
{
  uint32_t sum = 0;
  for (size_t i = 0; i < t.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; k++)
      word = word << 8 | (i + k < t.size() ? t[i + k] : 0);
    sum += word;
  }
  return sum;
}

std::vector<uint8_t> NameTable(void)
{
  struct entry_t {
    int id;
    std::string text;
  };
  const entry_t names[] = {
    {0, "Drawn by the ostrel project's glyph generator"},
    {1, "Monkirta Pursuit NC"},
    {2, "Regular"},
    {3, "Monkirta Pursuit NC Regular"},
    {4, "Monkirta Pursuit NC"},
    {5, "Version 1.0"},
    {6, "MonkirtaPursuitNC-Regular"},
  };
  const int count = (int)(sizeof(names) / sizeof(names[0]));
  out_t strings;
  out_t o;
  o.u16(0);
  o.u16((unsigned)count * 2);
  o.u16((unsigned)(6 + 12 * count * 2));
  // Macintosh Roman first, then Windows Unicode: records go in platform order.
  for (int platform : {1, 3}) {
    for (const entry_t &e : names) {
      size_t at = strings.b.size();
      for (char ch : e.text) {
        if (platform == 3)
          strings.u8(0);
        strings.u8((unsigned char)ch);
      }
      o.u16((unsigned)platform);
      o.u16(platform == 3 ? 1 : 0);
      o.u16(platform == 3 ? 0x409 : 0);
      o.u16((unsigned)e.id);
      o.u16((unsigned)(strings.b.size() - at));
      o.u16((unsigned)at);
    }
  }
  o.b.insert(o.b.end(), strings.b.begin(), strings.b.end());
  return o.b;
}

std::vector<uint8_t> CmapTable(void)
{
  // Unicode character to glyph, in character order, then runs of characters
  // whose glyphs follow one another become one segment each.
  std::map<uint32_t, int> map;
  for (int code = 1; code < 256; code++)
    map[GG_Unicode(code)] = code;
  struct seg_t {
    uint32_t start, end;
    int delta;
  };
  std::vector<seg_t> segs;
  for (const auto &[ch, glyph] : map) {
    int delta = glyph - (int)ch;
    if (!segs.empty() && segs.back().end + 1 == ch && segs.back().delta == delta)
      segs.back().end = ch;
    else
      segs.push_back({ch, ch, delta});
  }
  segs.push_back({0xFFFF, 0xFFFF, 1});
  unsigned n = (unsigned)segs.size();
  unsigned range = 1, selector = 0;
  while (range * 2 <= n) {
    range *= 2;
    selector++;
  }
  out_t sub;
  sub.u16(4);
  sub.u16(16 + 8 * n);
  sub.u16(0);
  sub.u16(n * 2);
  sub.u16(range * 2);
  sub.u16(selector);
  sub.u16(n * 2 - range * 2);
  for (const seg_t &s : segs)
    sub.u16(s.end);
  sub.u16(0);
  for (const seg_t &s : segs)
    sub.u16(s.start);
  for (const seg_t &s : segs)
    sub.u16((unsigned)(uint16_t)s.delta);
  for (size_t i = 0; i < segs.size(); i++)
    sub.u16(0);
  out_t o;
  o.u16(0);
  o.u16(1);
  o.u16(3);
  o.u16(1);
  o.u32(12);
  o.b.insert(o.b.end(), sub.b.begin(), sub.b.end());
  return o.b;
}

}  // namespace

std::vector<uint8_t> GG_TrueTypeFont(void)
{
  const std::vector<uint8_t> pixels = GG_MainGlyphs();
  std::vector<glyph_t> glyphs;
  glyphs.push_back(MakeGlyph(NotdefBox()));
  for (int code = 1; code < NUM_GLYPHS; code++)
    glyphs.push_back(MakeGlyph(Rectangles(&pixels[(size_t)code * GG_MAIN_H])));

  out_t glyf, loca, hmtx;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0, max_points = 0, max_contours = 0;
  for (const glyph_t &g : glyphs) {
    loca.u32((uint32_t)glyf.b.size());
    glyf.b.insert(glyf.b.end(), g.data.begin(), g.data.end());
    glyf.pad4();
    hmtx.u16(ADVANCE);
    hmtx.s16(g.xmin);
    if (!g.data.empty()) {
      xmin = std::min(xmin, g.xmin);
      ymin = std::min(ymin, g.ymin);
      xmax = std::max(xmax, g.xmax);
      ymax = std::max(ymax, g.ymax);
    }
    max_points = std::max(max_points, g.points);
    max_contours = std::max(max_contours, g.contours);
  }
  loca.u32((uint32_t)glyf.b.size());

  out_t head;
  head.u32(0x00010000);
  head.u32(0x00010000);
  head.u32(0);  // checkSumAdjustment, set last
  head.u32(0x5F0F3CF5);
  head.u16(0x000B);  // baseline at y 0, left side bearing at x 0, integer scaling
  head.u16(EM);
  for (int i = 0; i < 4; i++)
    head.u32(0);  // created and modified: none, so the file is the same every build
  head.s16(xmin);
  head.s16(ymin);
  head.s16(xmax);
  head.s16(ymax);
  head.u16(0);
  head.u16(8);
  head.s16(2);
  head.s16(1);  // long offsets in loca
  head.s16(0);

  out_t hhea;
  hhea.u32(0x00010000);
  hhea.s16(ASCENT);
  hhea.s16(-DESCENT);
  hhea.s16(0);
  hhea.u16(ADVANCE);
  hhea.s16(xmin);
  hhea.s16(ADVANCE - xmax);
  hhea.s16(xmax);
  hhea.s16(1);
  hhea.s16(0);
  hhea.s16(0);
  for (int i = 0; i < 4; i++)
    hhea.s16(0);
  hhea.s16(0);
  hhea.u16(NUM_GLYPHS);

  out_t maxp;
  maxp.u32(0x00010000);
  maxp.u16(NUM_GLYPHS);
  maxp.u16((unsigned)max_points);
  maxp.u16((unsigned)max_contours);
  maxp.u16(0);
  maxp.u16(0);
  maxp.u16(2);
  for (int i = 0; i < 8; i++)
    maxp.u16(0);

  out_t os2;
  os2.u16(4);
  os2.s16(ADVANCE);
  os2.u16(400);
  os2.u16(5);
  os2.u16(0);
  const int sub_super[8] = {800, 800, 0, 160, 800, 800, 0, 560};
  for (int v : sub_super)
    os2.s16(v);
  os2.s16(PIXEL);      // strikeout size
  os2.s16(4 * PIXEL);  // strikeout position
  os2.s16(0);
  const uint8_t panose[10] = {2, 0, 5, 9, 0, 0, 0, 0, 0, 0};  // text, book weight, monospaced
  for (uint8_t p : panose)
    os2.u8(p);
  // Basic Latin, Latin-1, Greek, punctuation; currency, arrows, mathematical
  // and technical signs, box drawing, blocks, shapes and symbols.
  os2.u32(1u << 0 | 1u << 1 | 1u << 7 | 1u << 31);
  os2.u32(1u << 1 | 1u << 5 | 1u << 6 | 1u << 7 | 1u << 11 | 1u << 12 | 1u << 13 | 1u << 14);
  os2.u32(0);
  os2.u32(0);
  os2.tag("NONE");
  os2.u16(0x0040);  // regular
  os2.u16(0x0020);
  os2.u16(0x266B);
  os2.s16(ASCENT);
  os2.s16(-DESCENT);
  os2.s16(0);
  os2.u16(ASCENT);
  os2.u16(DESCENT);
  os2.u32(1u << 0);   // Latin 1
  os2.u32(1u << 31);  // the PC's own code page
  os2.s16(6 * PIXEL);
  os2.s16(9 * PIXEL);
  os2.u16(0);
  os2.u16(32);
  os2.u16(1);

  out_t post;
  post.u32(0x00030000);
  post.u32(0);
  post.s16(-PIXEL);
  post.s16(PIXEL);
  post.u32(1);  // fixed pitch
  for (int i = 0; i < 4; i++)
    post.u32(0);

  struct table_t {
    const char *tag;
    std::vector<uint8_t> data;
  };
  std::vector<table_t> tables = {
    {"OS/2", os2.b}, {"cmap", CmapTable()}, {"glyf", glyf.b}, {"head", head.b}, {"hhea", hhea.b},
    {"hmtx", hmtx.b}, {"loca", loca.b}, {"maxp", maxp.b}, {"name", NameTable()}, {"post", post.b},
  };

  out_t font;
  unsigned n = (unsigned)tables.size();
  unsigned range = 1, selector = 0;
  while (range * 2 <= n) {
    range *= 2;
    selector++;
  }
  font.u32(0x00010000);
  font.u16(n);
  font.u16(range * 16);
  font.u16(selector);
  font.u16(n * 16 - range * 16);
  size_t offset = 12 + 16 * n, head_at = 0;
  for (const table_t &t : tables) {
    font.tag(t.tag);
    font.u32(Checksum(t.data));
    font.u32((uint32_t)offset);
    font.u32((uint32_t)t.data.size());
    if (!strcmp(t.tag, "head"))
      head_at = offset;
    offset += (t.data.size() + 3) & ~(size_t)3;
  }
  for (const table_t &t : tables) {
    font.b.insert(font.b.end(), t.data.begin(), t.data.end());
    font.pad4();
  }
  font.put32(head_at + 8, 0xB1B0AFBAu - Checksum(font.b));
  return font.b;
}
