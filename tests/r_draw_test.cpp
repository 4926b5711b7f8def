// Column and span drawers against a plain reference of their formulas over
// random jobs, for every pipeline, texture filter and light filter; and the
// edge cases: empty columns, sloped edges, wrapping, the magnification
// fallback, the fuzz margins, the rounded filter's corners and the tables'
// missing entries.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "draw_target.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"

namespace {

// Small enough to compare the whole screen after each job, yet four columns fit side by side and
// heights can run over a short texture several times.
constexpr int W = 24, H = 64;
constexpr int COLUMN = 256;  // texels per test column; sources point at its middle copy

//
// The reference: each formula written out the plain way, one pixel at a time.
//

const int kDither[4][4] = {{0, 224, 48, 208}, {176, 80, 128, 96}, {192, 32, 240, 16}, {112, 144, 64, 160}};

// Which corner of a texel a fraction pair (64ths) falls in; 4 is the middle.
int RefCorner(int i, int j)
{
  // s and t are the distances from the texel's centre, and a corner is the triangle where they add
  // up to more than 32. The pair 5,5 gives 27 + 27 = 54, corner 0; 20,20 gives 24, the middle.
  // Corners count left to right, then top to bottom.
  int s = 32 - i, t = 32 - j;
  if (s >= 0 && t >= 0)
    return s + t > 32 ? 0 : 4;
  if (s >= 0 && t <= 0)
    return s - t > 32 ? 2 : 4;
  if (s <= 0 && t >= 0)
    return t - s > 32 ? 1 : 4;
  return -s - t > 32 ? 3 : 4;
}

// The scale2x rule itself.
byte RefQuad(int k, byte e, byte b, byte f, byte h, byte d)
{
  // A corner takes its two neighbours' colour when these agree and each differs from the neighbour
  // across from the other. With d and b as 1 and f and h as 2, corner 0 becomes 1, corner 3
  // becomes 2, and corners 1 and 2 keep e.
  switch (k) {
  case 0: return d == b && b != f && d != h ? d : e;
  case 1: return b == f && b != d && f != h ? f : e;
  case 2: return d == h && d != b && h != f ? d : e;
  case 3: return f == h && h != d && b != f ? f : e;
  default: return e;
  }
}

struct RefOut {
  // Needed beside words, because a fuzz column is drawn although it has none.
  bool drawn = false;
  int yl = 0, yh = 0;             // the job's rows afterwards
  std::vector<uint32_t> words;    // rows yl..yh (empty for fuzz)
};

// The texel row under position pos, and the row below it, by texture height.
void RefRows(int texheight, int64_t pos, int *r0, int *r1)
{
  // Positions wrap at 32 bits, as fixed-point values do. The masks below then also work for
  // negative ones: -2 rows is 0xFFFE0000, and masked for height 128 it gives row 126.
  uint32_t p = (uint32_t)pos;
  if (texheight == 128) {
    *r0 = (int)((p & 0x7FFFFF) >> 16);
    *r1 = (int)(((p + 0x10000) & 0x7FFFFF) >> 16);
  } else if (texheight == 0) {
    *r0 = (int32_t)p >> 16;
    *r1 = *r0 + 1;
  } else if ((texheight & (texheight - 1)) == 0) {
    // The mask keeps the row bits the height allows plus the 16 fraction bits, so adding one row
    // before masking wraps the lower row as well.
    uint32_t mask = ((uint32_t)(texheight - 1) << 16) | 0xFFFF;
    *r0 = (int)((p & mask) >> 16);
    *r1 = (int)(((p + 0x10000) & mask) >> 16);
  } else {
    // Other heights need a true remainder. C++ gives negative remainders for negative positions,
    // hence the second step: at height 3, row 7 becomes 1 and row -1 becomes 2, whose lower row is
    // 0.
    int64_t hm = (int64_t)texheight << 16;
    int64_t m = ((pos % hm) + hm) % hm;
    *r0 = (int)(m >> 16);
    *r1 = (int)(((m + 0x10000) % hm) >> 16);
  }
}

// Works on its own copy of the job, so the caller can still give the untouched job to the real
// drawer. The filter is settled first because the start position and the sloped edges depend on
// it.
RefOut RefColumn(draw_column_vars_t dc, int pipe, int tex, int light)
{
  RefOut out;
  // Past the threshold a smooth filter is replaced by the point filter, and the light filter by
  // the one in drawvars.filterz, even if the drawer was chosen without lighting.
  if (tex != RDRAW_FILTER_POINT && dc.iscale > drawvars.mag_threshold) {
    tex = RDRAW_FILTER_POINT;
    light = drawvars.filterz;
  }
  // Fuzz reads pixels from neighbouring rows, so the view's first and last rows are given up. This
  // comes before the count: a column of just row 0 becomes 1 to 0 and is empty.
  if (pipe == RDC_PIPELINE_FUZZ) {
    if (dc.yl == 0)
      dc.yl = 1;
    if (dc.yh == viewheight - 1)
      dc.yh = viewheight - 2;
  }
  out.yl = dc.yl;
  out.yh = dc.yh;
  // One less than the number of rows, so 0 still means one row to draw.
  int count = dc.yh - dc.yl;
  if (count < 0)
    return out;

  // Three ways to find the first position. Bilinear steps back half a texel so that weights are
  // measured between texel centres. A screen picture keeps the fraction alone, so it starts on the
  // first texel of its source: two rows below dy at 0xC000 a row, 0x18000 becomes 0x8000.
  int64_t frac;
  if (tex == RDRAW_FILTER_LINEAR)
    frac = (int32_t)(dc.texturemid - 0x8000 + (dc.yl - centery) * dc.iscale);
  else if (dc.flags & DRAW_COLUMN_ISPATCH)
    frac = ((dc.yl - dc.dy) * dc.iscale) & 0xFFFF;
  else
    frac = (int32_t)(dc.texturemid + (dc.yl - centery) * dc.iscale);

  if (dc.drawingmasked && dc.edgetype == RDRAW_MASKEDCOLUMNEDGE_SLOPED) {
    int f = dc.texu & 0xFFFF;
    // Without a right neighbour the bilinear filter has no sideways position, and the slope is
    // measured from the texel's left side.
    if (tex == RDRAW_FILTER_LINEAR && dc.source == dc.nextsource)
      f = 0;
    // An edge on the view's first row is left straight, and the last row gets the same treatment
    // further down.
    if (dc.yl != 0) {
      if (dc.edgeslope & RDRAW_EDGESLOPE_TOP_UP) {
        // The rows to skip are the rest of the texel divided by the step: a fraction of 0x2000 at
        // a step of 0x4000 skips 0xDFFF / 0x4000 = 3. The position moves by the full 0xDFFF, not
        // by three whole steps.
        int s = (0xFFFF - f) / dc.iscale;
        dc.yl += s, count -= s, frac += 0xFFFF - f;
      } else if (dc.edgeslope & RDRAW_EDGESLOPE_TOP_DOWN) {
        int s = f / dc.iscale;
        dc.yl += s, count -= s, frac += f;
      }
    }
    if (dc.yh != viewheight - 1) {
      // The bottom edge moves without touching frac, since the first row stays where it is.
      if (dc.edgeslope & RDRAW_EDGESLOPE_BOT_UP) {
        int s = (0xFFFF - f) / dc.iscale;
        dc.yh -= s, count -= s;
      } else if (dc.edgeslope & RDRAW_EDGESLOPE_BOT_DOWN) {
        int s = f / dc.iscale;
        dc.yh -= s, count -= s;
      }
    }
    out.yl = dc.yl;
    out.yh = dc.yh;
    // Stricter than the test for an empty column above: with sloped edges a column reduced to a
    // single row is dropped too.
    if (count <= 0)
      return out;
  }
  out.drawn = true;
  if (pipe == RDC_PIPELINE_FUZZ)
    return out;

  for (int i = 0; i <= count; i++) {
    int y = dc.yl + i;
    // Computed in 64 bits so that a long column with a large step cannot overflow before RefRows()
    // wraps it.
    int64_t pos = frac + (int64_t)i * dc.iscale;
    int r0, r1;
    RefRows(dc.texheight, pos, &r0, &r1);
    const lighttable_t *map = dc.colormap;
    // The depth's 8 bits are weighed against a 4 x 4 pattern to choose between two light levels.
    // For z = 0x1000 the value is 64, and the four cells below it (0, 16, 32 and 48) take the next
    // map.
    if (light == RDRAW_FILTER_LINEAR && kDither[y & 3][dc.x & 3] < ((dc.z >> 6) & 255))
      map = dc.nextcolormap;
    // Translation comes before lighting, because colormaps are indexed by the final colour.
    // Without a light filter the colormap is not consulted.
    auto shade = [&](byte t) {
      if (pipe == RDC_PIPELINE_TRANSLATED)
        t = dc.translation[t];
      return light == RDRAW_FILTER_NONE ? (int)t : (int)map[t];
    };
    uint32_t word;
    if (tex == RDRAW_FILTER_POINT) {
      // The palette table holds 64 strengths of each colour, and 63 is the full one.
      word = V_Palette32[shade(dc.source[r0]) * 64 + 63];
    } else if (tex == RDRAW_FILTER_LINEAR) {
      // Each weight is the top 6 bits of a 32-bit product, so the four add up to at most 63 and no
      // channel spills into the next. The arithmetic has to be unsigned, as 0xFFFF * 0xFFFF does
      // not fit an int.
      uint32_t u = dc.source == dc.nextsource ? 0 : (uint32_t)(dc.texu & 0xFFFF);
      uint32_t v = (uint32_t)(pos & 0xFFFF);
      word = V_Palette32[shade(dc.source[r0]) * 64 + ((0xFFFF - u) * (0xFFFF - v) >> 26)] +
             V_Palette32[shade(dc.nextsource[r0]) * 64 + (u * (0xFFFF - v) >> 26)] +
             V_Palette32[shade(dc.source[r1]) * 64 + ((0xFFFF - u) * v >> 26)] +
             V_Palette32[shade(dc.nextsource[r1]) * 64 + (u * v >> 26)];
    } else {
      int cu = dc.source == dc.nextsource ? 0 : ((dc.texu >> 8) & 255) / 4;
      // The texture's first row has nothing above it and uses itself, whereas the row below wraps
      // through r1. The corner rule compares raw texels; translation and light are applied to its
      // result.
      byte e = dc.source[r0], b = r0 == 0 ? dc.source[0] : dc.source[r0 - 1];
      byte hh = dc.source[r1], d = dc.prevsource[r0], f = dc.nextsource[r0];
      int corner = RefCorner(cu, (int)((pos >> 10) & 63));
      word = V_Palette32[shade(RefQuad(corner, e, b, f, hh, d)) * 64 + 63];
    }
    out.words.push_back(word);
  }
  return out;
}

// Five sixteenths of the screen and eleven of the column, cut down in each channel: 200 under 100
// gives (1000 + 1100) / 16 = 131.
uint32_t RefBlend(uint32_t dest, uint32_t src)
{
  uint32_t r = (((dest >> 16) & 255) * 5 + ((src >> 16) & 255) * 11) >> 4;
  uint32_t g = (((dest >> 8) & 255) * 5 + ((src >> 8) & 255) * 11) >> 4;
  uint32_t b = ((dest & 255) * 5 + (src & 255) * 11) >> 4;
  return r << 16 | g << 8 | b;
}

// Fifteen sixteenths of each channel, rounded down, so 255 becomes 239.
uint32_t RefDarken(uint32_t v)
{
  return (((v >> 16) & 255) * 15 >> 4) << 16 | (((v >> 8) & 255) * 15 >> 4) << 8 | ((v & 255) * 15 >> 4);
}

// What a flush of a lone column does to the screen.
void RefApply(DrawTarget *t, const draw_column_vars_t &dc, int pipe, const RefOut &out, int *fuzzp)
{
  // An undrawn job leaves the fuzz position alone as well.
  if (!out.drawn)
    return;
  for (int y = out.yl; y <= out.yh; y++) {
    uint32_t &dest = t->At(dc.x, y);
    if (pipe == RDC_PIPELINE_FUZZ) {
      // Reads the screen while it is being changed, so an offset pointing up can pick up a pixel
      // darkened a moment ago. The rows must go from top to bottom.
      dest = RefDarken(t->At(dc.x, y + fuzzoffset_org[*fuzzp]));
      *fuzzp = (*fuzzp + 1) % FUZZTABLE;
    } else if (pipe == RDC_PIPELINE_TRANSLUCENT) {
      dest = RefBlend(dest, out.words[(size_t)(y - out.yl)]);
    } else {
      dest = out.words[(size_t)(y - out.yl)];
    }
  }
}

//
// The fixture: a screen, a palette, colormaps, translations and texel columns.
//

struct DrawerTest : ::testing::Test {
  DrawTarget target;
  std::vector<uint32_t> palette = TestPalette32(7);
  std::vector<byte> maps, translation;
  std::vector<byte> columns[3];  // each three copies of COLUMN texels
  // The seed is fixed, so a failing job number names the same job in the next run.
  std::mt19937 rng{1234};

  void SetUp() override
  {
    V_InitMode(VID_MODE32);
    UseDrawTarget(&target, W, H);
    // The engine is left pointing at this object's own palette, which is why teardown resets the
    // pointer.
    V_Palette32 = palette.data();
    drawvars.mag_threshold = 0xC000;
    drawvars.filterz = RDRAW_FILTER_POINT;
    maps.resize(LIT_ROWS * 256);
    translation.resize(256);
    for (auto &b : maps)
      b = (byte)rng();
    for (auto &b : translation)
      b = (byte)rng();
    for (auto &c : columns) {
      c.resize(3 * COLUMN);
      // Just six different colours, so neighbouring texels often match. The corner rule works on
      // equal neighbours and would hardly come into play with 256.
      for (int i = 0; i < COLUMN; i++)
        c[(size_t)i] = c[(size_t)(i + COLUMN)] = c[(size_t)(i + 2 * COLUMN)] = (byte)(rng() % 6);
    }
  }
  void TearDown() override
  {
    // Puts back global settings that single tests change, so that the next one does not inherit
    // drawers or lit rows.
    R_SetWideDrawers(vtrue);
    R_ResetColumnBuffer();
    R_InitLitColormap(nullptr);
    V_Palette32 = nullptr;
  }

  // Points at the second of three copies, so rows from -256 to 511 can be read and give the right
  // texel.
  const byte *Column(int k) { return columns[k].data() + COLUMN; }

  // Both ends are included, so Rand(0, 2) can return 2. hi must not be below lo.
  int Rand(int lo, int hi) { return lo + (int)(rng() % (unsigned)(hi - lo + 1)); }

  draw_column_vars_t RandomJob()
  {
    draw_column_vars_t dc;
    R_SetDefaultDrawColumnVars(&dc);
    // Covers the separate ways of wrapping: none at 0, the 128 case, other powers of two, and the
    // heights 3 and 100 that need a remainder.
    static const int heights[] = {0, 128, 64, 1, 100, 3, 16};
    dc.texheight = heights[rng() % 7];
    dc.x = Rand(0, W - 1);
    dc.yl = Rand(0, H - 1);
    // The end can lie up to two rows above the start, so empty columns turn up among the jobs.
    dc.yh = Rand(dc.yl - 2, H - 1);
    // Both sides of the magnification threshold, and tiny steps.
    dc.iscale = rng() % 4 == 0 ? Rand(1, 0x800) : Rand(0x800, 0x24000);
    dc.z = (fixed_t)rng();
    dc.texu = (fixed_t)rng();
    int s = Rand(0, 2);
    dc.source = Column(s);
    // About one job in four has no separate neighbour on a side, which selects the branches for
    // source == nextsource.
    dc.prevsource = rng() % 4 ? Column((s + 1) % 3) : dc.source;
    dc.nextsource = rng() % 4 ? Column((s + 2) % 3) : dc.source;
    dc.colormap = maps.data();
    dc.nextcolormap = maps.data() + 256;
    dc.translation = translation.data();
    dc.edgeslope = Rand(0, 15);
    dc.drawingmasked = rng() % 2;
    dc.edgetype = (sloped_edge_type_e)(rng() % 2);
    if (rng() % 3 == 0) {
      dc.flags = DRAW_COLUMN_ISPATCH;
      dc.dy = Rand(-5, 5);
      // The texels a screen picture reads start at its source.
      dc.iscale = std::min(dc.iscale, (fixed_t)0x20000);
    }
    // Without wrapping the texture position stays on the column.
    int64_t start = Rand(-(COLUMN / 4), COLUMN / 4) * (int64_t)FRACUNIT + Rand(0, 0xFFFF);
    // Solved backwards so that row yl lands on start, which lies within 64 texels of the source.
    // At the largest step of 2.25, 63 more rows end near texel 207, well inside the copies. It has
    // to follow the last change to iscale.
    dc.texturemid = (fixed_t)(start - (int64_t)(dc.yl - centery) * dc.iscale);
    return dc;
  }
};

R_DrawColumn_f ColumnDrawer(int pipe, int tex, int light)
{
  // The table is indexed by light, texture filter and pipeline, the reverse of the order of the
  // arguments.
  return drawcolumnfuncs[VID_MODE32][light][tex][pipe];
}

// Each drawer through the palette, and with the job's colormaps among the
// frame's lit rows.
TEST_F(DrawerTest, EveryColumnDrawerMatchesTheReferenceOverRandomJobs)
{
  for (int lit = 0; lit < 2; lit++)
  for (int pipe = 0; pipe < RDC_PIPELINE_MAXPIPELINES; pipe++) {
    R_InitLitColormap(lit ? maps.data() : nullptr);
    for (int tex = RDRAW_FILTER_POINT; tex <= RDRAW_FILTER_ROUNDED; tex++) {
      for (int light = RDRAW_FILTER_NONE; light <= RDRAW_FILTER_LINEAR; light++) {
        SCOPED_TRACE(testing::Message() << "pipeline " << pipe << " filter " << tex << " light " << light
                                        << (lit ? " lit" : ""));
        R_DrawColumn_f drawer = ColumnDrawer(pipe, tex, light);
        ASSERT_NE(drawer, nullptr);
        for (int n = 0; n < 400; n++) {
          // Random pixels go under each job, since the translucent and fuzz drawers read what is
          // already there. A pixel written outside the column shows up as well.
          for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
              target.At(x, y) = rng() & 0xFFFFFF;
          DrawTarget expected = target;
          draw_column_vars_t job = RandomJob();
          drawvars.filterz = Rand(0, 2);
          // The reference and the drawer start from the same place in the fuzz table, and both
          // must have moved on by the same number of rows.
          int fuzzp = fuzzpos = Rand(0, FUZZTABLE - 1);
          RefOut out = RefColumn(job, pipe, tex, light);
          RefApply(&expected, job, pipe, out, &fuzzp);

          draw_column_vars_t dc = job;
          drawer(&dc);
          // A column may still be waiting in the buffer when its drawer returns, as the fuzz test
          // further down shows, so it is sent out before the screens are compared.
          R_ResetColumnBuffer();
          ASSERT_EQ(target.mem, expected.mem) << "job " << n;
          ASSERT_EQ(fuzzpos, fuzzp);
          // For a job that draws nothing the rows left in dc are not part of the contract and are
          // not compared.
          if (out.drawn) {
            ASSERT_EQ(dc.yl, out.yl);
            ASSERT_EQ(dc.yh, out.yh);
          }
        }
      }
    }
  }
}

// Four adjacent columns go out through the split flushers; each still lands
// as it would alone.
TEST_F(DrawerTest, BatchedColumnsMatchTheReference)
{
  // Fuzz is left out. Its pixels depend on the order in which rows take their place in the fuzz
  // table, and four columns sent out together need not keep the order of four single ones.
  for (int pipe : {RDC_PIPELINE_STANDARD, RDC_PIPELINE_TRANSLUCENT, RDC_PIPELINE_TRANSLATED}) {
    for (int n = 0; n < 300; n++) {
      R_InitLitColormap(n % 2 ? maps.data() : nullptr);
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
          target.At(x, y) = rng() & 0xFFFFFF;
      DrawTarget expected = target;
      int tex = Rand(RDRAW_FILTER_POINT, RDRAW_FILTER_ROUNDED), light = Rand(0, 2);
      int x0 = Rand(0, W - 4);
      for (int k = 0; k < 4; k++) {
        draw_column_vars_t job = RandomJob();
        job.x = x0 + k;
        // No sloped edges here, so the columns differ in start and length just as the random jobs
        // made them.
        job.drawingmasked = 0;
        int unused = 0;
        RefApply(&expected, job, pipe, RefColumn(job, pipe, tex, light), &unused);
        ColumnDrawer(pipe, tex, light)(&job);
      }
      R_ResetColumnBuffer();
      ASSERT_EQ(target.mem, expected.mem) << "batch " << n;
    }
  }
}

TEST_F(DrawerTest, AnEmptyColumnLeavesTheBufferAlone)
{
  draw_column_vars_t dc = RandomJob();
  dc.yl = 10;
  dc.yh = 9;
  R_DrawColumn32_PointUV(&dc);
  // temp_x counts the columns waiting in the buffer, so 0 shows that the drawer left before it
  // claimed one.
  EXPECT_EQ(temp_x, 0);

  // Sloped edges that eat the whole column draw nothing, not even one pixel.
  dc = RandomJob();
  dc.yl = dc.yh = 10;
  dc.drawingmasked = 1;
  dc.edgetype = RDRAW_MASKEDCOLUMNEDGE_SLOPED;
  // No edge moves, yet the job draws nothing: under the sloped type a column of one row counts as
  // used up.
  dc.edgeslope = 0;
  R_DrawColumn32_PointUV(&dc);
  EXPECT_EQ(temp_x, 0);
}

TEST_F(DrawerTest, SlopedEdgesSpareTheViewsFirstAndLastRows)
{
  draw_column_vars_t dc = RandomJob();
  dc.texheight = 128;
  dc.iscale = 0x4000;  // each edge could move by up to 3 rows
  dc.texu = 0x8000;
  dc.drawingmasked = 1;
  dc.edgetype = RDRAW_MASKEDCOLUMNEDGE_SLOPED;
  dc.edgeslope = RDRAW_EDGESLOPE_TOP_UP | RDRAW_EDGESLOPE_BOT_UP;
  dc.yl = 0;
  dc.yh = H - 1;
  R_DrawColumn32_PointUV(&dc);
  EXPECT_EQ(dc.yl, 0);
  EXPECT_EQ(dc.yh, H - 1);

  // Set again because the drawer writes the trimmed rows back into dc. Away from the borders each
  // edge moves by 0x7FFF / 0x4000 = 1 row, to 6 and 39.
  dc.yl = 5;
  dc.yh = 40;
  R_DrawColumn32_PointUV(&dc);
  EXPECT_EQ(dc.yl, 5 + 0x7FFF / 0x4000);
  EXPECT_EQ(dc.yh, 40 - 0x7FFF / 0x4000);
}

// The rows read for a given start, seen through a texel column of row numbers.
std::vector<int> RowsRead(int texheight, fixed_t frac, int count)
{
  // Each texel holds its own row number modulo 256, so the pixel tells which row was read. Read
  // back as a signed byte, row -2 is -2 and row 128 shows as -128.
  static byte rows[3 * COLUMN];
  for (int i = 0; i < 3 * COLUMN; i++)
    rows[i] = (byte)(i - COLUMN);
  std::vector<uint32_t> identity(256 * 64);
  // Makes full strength of colour c the plain number c, so a screen word can be read as a texel.
  for (int c = 0; c < 256; c++)
    identity[(size_t)c * 64 + 63] = (uint32_t)c;
  uint32_t *saved = V_Palette32;
  V_Palette32 = identity.data();
  draw_column_vars_t dc;
  R_SetDefaultDrawColumnVars(&dc);
  dc.source = dc.prevsource = dc.nextsource = rows + COLUMN;
  dc.texheight = texheight;
  dc.iscale = FRACUNIT;
  // Starting on the centre row cancels the distance term, and the first position is exactly frac.
  dc.yl = centery;
  dc.yh = centery + count - 1;
  dc.texturemid = frac;
  R_DrawColumn32_PointUV(&dc);
  std::vector<int> out;
  for (int k = 0; k < count; k++)
    out.push_back((int8_t)drawvars.int_topleft[(ptrdiff_t)(centery + k) * drawvars.int_pitch]);
  R_ResetColumnBuffer();
  V_Palette32 = saved;
  return out;
}

TEST_F(DrawerTest, TextureRowsWrapByTheTextureHeight)
{
  // 128 wraps even from a negative position; 0 never wraps; others wrap at
  // their height.
  EXPECT_EQ(RowsRead(128, -2 * FRACUNIT, 3), (std::vector<int>{126, 127, 0}));
  EXPECT_EQ(RowsRead(0, -2 * FRACUNIT, 3), (std::vector<int>{-2, -1, 0}));
  EXPECT_EQ(RowsRead(0, 126 * FRACUNIT, 3), (std::vector<int>{126, 127, -128}));  // row 128 read as it is
  EXPECT_EQ(RowsRead(3, 7 * FRACUNIT, 4), (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(RowsRead(4, -1 * FRACUNIT, 3), (std::vector<int>{3, 0, 1}));
}

TEST_F(DrawerTest, ASmallTextureTakenInLongStepsStaysOnItsColumn)
{
  // A 3-row texture stepped 7 rows a pixel: every row read is 0..2.
  byte rows[3] = {1, 2, 3};
  draw_column_vars_t dc;
  R_SetDefaultDrawColumnVars(&dc);
  dc.source = dc.prevsource = dc.nextsource = rows;
  dc.colormap = maps.data();
  dc.texheight = 3;
  dc.iscale = 7 * FRACUNIT;
  dc.yl = 0;
  dc.yh = H - 1;
  // Cancels the offset from the centre row, so row 0 starts at texel 0 and row y reads texel 7y
  // modulo 3, which is y modulo 3.
  dc.texturemid = centery * 7 * FRACUNIT;
  R_DrawColumn32_PointUV(&dc);
  for (int y = 0; y < H; y++)
    EXPECT_EQ(target.At(0, y), V_Palette32[rows[(y * 7) % 3] * 64 + 63]) << y;
}

TEST_F(DrawerTest, BilinearWithoutARightNeighbourFiltersOnlyVertically)
{
  draw_column_vars_t dc = RandomJob();
  dc.nextsource = dc.source;
  dc.texu = 0x7000;  // would weigh the neighbour if there were one
  dc.iscale = 0x4000;
  dc.texheight = 128;
  dc.drawingmasked = 0;
  dc.yl = 10;
  dc.yh = 20;
  // A copy of the job, because the drawer may change the one it is given and the expected values
  // need the original start and step.
  draw_column_vars_t point = dc;
  R_DrawColumn32_LinearUV_PointZ(&dc);
  for (int y = 10; y <= 20; y++) {
    fixed_t frac = point.texturemid - 0x8000 + (y - centery) * point.iscale;
    int r0 = (frac & 0x7FFFFF) >> 16, r1 = ((frac + FRACUNIT) & 0x7FFFFF) >> 16;
    uint32_t v = (uint32_t)(frac & 0xFFFF);
    // With no neighbour the sideways fraction counts as 0, so the left weight is the full 0xFFFF
    // and two of the four terms vanish.
    uint32_t want = V_Palette32[maps[dc.source[r0]] * 64 + ((0xFFFF * (0xFFFF - v)) >> 26)] +
                    V_Palette32[maps[dc.source[r1]] * 64 + ((0xFFFF * v) >> 26)];
    EXPECT_EQ(target.At(dc.x, y), want) << y;
  }
}

TEST_F(DrawerTest, MinifiedSmoothColumnsAreDrawnByThePointDrawer)
{
  for (int pipe = 0; pipe < RDC_PIPELINE_MAXPIPELINES; pipe++) {
    for (int tex : {RDRAW_FILTER_LINEAR, RDRAW_FILTER_ROUNDED}) {
      drawvars.filterz = RDRAW_FILTER_LINEAR;
      draw_column_vars_t job = RandomJob();
      // One above the threshold of 0xC000 set in SetUp(). The smooth drawer is chosen without
      // lighting and compared with a lit point drawer, which proves that filterz replaces its
      // light filter too.
      job.iscale = 0xC001;
      job.yl = 3;
      job.yh = 50;
      // Both passes need the same background and the same fuzz position, since some pipelines mix
      // with the screen.
      target.Fill(0x123456);
      fuzzpos = 0;
      draw_column_vars_t a = job;
      ColumnDrawer(pipe, tex, RDRAW_FILTER_NONE)(&a);
      R_ResetColumnBuffer();
      DrawTarget smooth = target;
      target.Fill(0x123456);
      fuzzpos = 0;
      draw_column_vars_t b = job;
      ColumnDrawer(pipe, RDRAW_FILTER_POINT, RDRAW_FILTER_LINEAR)(&b);
      R_ResetColumnBuffer();
      EXPECT_EQ(smooth.mem, target.mem) << pipe << " " << tex;
    }
  }
}

TEST_F(DrawerTest, AFullFuzzColumnKeepsARowOfMargin)
{
  draw_column_vars_t dc = RandomJob();
  dc.drawingmasked = 0;
  dc.yl = 0;
  dc.yh = H - 1;
  R_DrawFuzzColumn32_PointUV(&dc);
  EXPECT_EQ(temp_x, 1);
  EXPECT_EQ(temptype, COL_FUZZ);
  // The trimmed rows are what the buffer records, 1 to 62 on a view of 64.
  EXPECT_EQ(tempyl[0], 1);
  EXPECT_EQ(tempyh[0], H - 2);
}

TEST_F(DrawerTest, RoundedCornersFollowTheScale2xRule)
{
  // Fills the corner table that the last loop reads.
  R_FilterInit();
  const byte *q = filter_getScale2xQuadColors(9, 9, 9, 9, 9);
  for (int k = 0; k < 5; k++)
    EXPECT_EQ(q[k], 9);
  // Every pattern of equalities among four neighbours of 0..2.
  for (int n = 0; n < 81; n++) {
    // The digits of n in base 3 give the four neighbours, and 3 to the fourth is 81. The centre is
    // 7, outside their range, so a corner that took a neighbour's colour cannot be mistaken for
    // one that kept its own.
    byte b = n % 3, f = n / 3 % 3, h = n / 9 % 3, d = n / 27 % 3, e = 7;
    q = filter_getScale2xQuadColors(e, b, f, h, d);
    for (int k = 0; k < 5; k++)
      EXPECT_EQ(q[k], RefQuad(k, e, b, f, h, d)) << n << " corner " << k;
  }
  for (int i = 0; i < 64; i++)
    for (int j = 0; j < 64; j++)
      ASSERT_EQ(filter_roundedUVMap[i * 64 + j], RefCorner(i, j));
}

//
// Spans
//

void RefSpan(DrawTarget *t, const draw_span_vars_t &ds, int tex, int light)
{
  // The faster axis decides: a long step in either direction is enough to fall back to the point
  // filter.
  if (tex != RDRAW_FILTER_POINT && (abs(ds.xstep) > drawvars.mag_threshold || abs(ds.ystep) > drawvars.mag_threshold)) {
    tex = RDRAW_FILTER_POINT;
    light = drawvars.filterz;
  }
  auto texel = [&](int64_t xf, int64_t yf) {
    // Flats are 64 x 64 and wrap on both axes. The shift keeps the sign and the mask turns -1 into
    // 63, so neighbours across an edge come from the opposite side.
    return ds.source[(((int32_t)yf >> 16) & 63) * 64 + (((int32_t)xf >> 16) & 63)];
  };
  for (int x = ds.x1; x <= ds.x2; x++) {
    int i = x - ds.x1;
    int64_t xf = (int32_t)(ds.xfrac + i * ds.xstep), yf = (int32_t)(ds.yfrac + i * ds.ystep);
    const lighttable_t *map = ds.colormap;
    // The same pattern as for columns, but the 8 bits of depth are taken from bit 12 up and not
    // from bit 6.
    if (light == RDRAW_FILTER_LINEAR && kDither[ds.y & 3][x & 3] < ((ds.z >> 12) & 255))
      map = ds.nextcolormap;
    uint32_t word;
    if (tex == RDRAW_FILTER_POINT) {
      word = V_Palette32[map[texel(xf, yf)] * 64 + 63];
    } else if (tex == RDRAW_FILTER_LINEAR) {
      uint32_t u = (uint32_t)(xf & 0xFFFF), v = (uint32_t)(yf & 0xFFFF);
      word = V_Palette32[map[texel(xf, yf)] * 64 + ((0xFFFF - u) * (0xFFFF - v) >> 26)] +
             V_Palette32[map[texel(xf + FRACUNIT, yf)] * 64 + (u * (0xFFFF - v) >> 26)] +
             V_Palette32[map[texel(xf, yf + FRACUNIT)] * 64 + ((0xFFFF - u) * v >> 26)] +
             V_Palette32[map[texel(xf + FRACUNIT, yf + FRACUNIT)] * 64 + (u * v >> 26)];
    } else {
      // All four neighbours wrap here, whereas a column's top row has itself as the row above.
      byte e = texel(xf, yf), b = texel(xf, yf - FRACUNIT), f = texel(xf + FRACUNIT, yf);
      byte h = texel(xf, yf + FRACUNIT), d = texel(xf - FRACUNIT, yf);
      int corner = RefCorner((int)((xf >> 10) & 63), (int)((yf >> 10) & 63));
      word = V_Palette32[map[RefQuad(corner, e, b, f, h, d)] * 64 + 63];
    }
    t->At(x, ds.y) = word;
  }
}

TEST_F(DrawerTest, EverySpanDrawerMatchesTheReferenceOverRandomJobs)
{
  std::vector<byte> flat(64 * 64);
  for (auto &b : flat)
    b = (byte)(rng() % 5);
  for (int wide = 0; wide < 2; wide++)
  for (int lit = 0; lit < 2; lit++)
  for (int tex = RDRAW_FILTER_POINT; tex <= RDRAW_FILTER_ROUNDED; tex++) {
    // The call returns the setting in force. Where the wide drawers cannot be switched on, that
    // round is skipped.
    if (R_SetWideDrawers(wide) != wide)
      continue;
    R_InitLitColormap(lit ? maps.data() : nullptr);
    for (int light = RDRAW_FILTER_POINT; light <= RDRAW_FILTER_LINEAR; light++) {
      R_DrawSpan_f drawer = drawspanfuncs[VID_MODE32][light][tex];
      ASSERT_NE(drawer, nullptr);
      for (int n = 0; n < 500; n++) {
        target.Fill(0);
        DrawTarget expected = target;
        draw_span_vars_t ds;
        ds.y = Rand(0, H - 1);
        ds.x1 = Rand(0, W - 1);
        ds.x2 = Rand(ds.x1 - 2, W - 1);
        ds.z = (fixed_t)rng();
        ds.xfrac = (fixed_t)rng();
        ds.yfrac = (fixed_t)rng();
        // Half the jobs keep both steps within the threshold so that the smooth filters really
        // run; the others reach up to three texels a pixel and mostly fall back.
        int range = rng() % 2 ? 0xC000 : 0x30000;
        ds.xstep = Rand(-range, range);
        ds.ystep = Rand(-range, range);
        ds.source = flat.data();
        ds.colormap = maps.data();
        ds.nextcolormap = maps.data() + 256;
        // Starts at 1 because spans have no unlit drawer to fall back to.
        drawvars.filterz = Rand(1, 2);
        RefSpan(&expected, ds, tex, light);
        drawer(&ds);
        ASSERT_EQ(target.mem, expected.mem) << "filter " << tex << " light " << light << " job " << n
                                            << (lit ? " lit" : "") << (wide ? " wide" : "");
      }
    }
  }
}

TEST_F(DrawerTest, SpansUseTheFloorFilter)
{
  std::vector<byte> flat(64 * 64, 3);
  // Row 5, columns 2 to 9, one whole texel per pixel. That step is above the threshold, so the
  // expected words are those of the point formula.
  draw_span_vars_t ds = {5, 2, 9, 0, 0, 0, FRACUNIT, 0, flat.data(), maps.data(), maps.data()};
  drawvars.filterfloor = RDRAW_FILTER_ROUNDED;
  R_DrawSpan(&ds);
  // Put back before the checks, as the setting is global.
  drawvars.filterfloor = RDRAW_FILTER_POINT;
  for (int x = 2; x <= 9; x++)
    EXPECT_EQ(target.At(x, 5), V_Palette32[maps[3] * 64 + 63]);
  // The pixels just outside the span must be untouched, which catches an end that is off by one.
  EXPECT_EQ(target.At(1, 5), 0u);
  EXPECT_EQ(target.At(10, 5), 0u);
}

//
// The tables
//

TEST(DrawerTables, CombinationsWithoutADrawerAreFatal)
{
  V_InitMode(VID_MODE32);
  // The arguments are pipeline, texture filter and light filter. A texture filter of 0, a light
  // filter of 3 and a pipeline of 7 each have to end in this message, never in a call through a
  // null or stray pointer.
  EXPECT_EXIT((StdoutToStderr(), R_GetDrawColumnFunc(0, 0, 1)), testing::ExitedWithCode(255),
              "R_GetDrawColumnFunc: undefined function \\(0, 0, 1\\)");
  EXPECT_EXIT((StdoutToStderr(), R_GetDrawColumnFunc(1, 1, 3)), testing::ExitedWithCode(255),
              "R_GetDrawColumnFunc: undefined function \\(1, 1, 3\\)");
  EXPECT_EXIT((StdoutToStderr(), R_GetDrawSpanFunc(1, 0)), testing::ExitedWithCode(255),
              "R_GetDrawSpanFunc: undefined function \\(1, 0\\)");
  EXPECT_EXIT((StdoutToStderr(), R_GetDrawColumnFunc(7, 1, 1)), testing::ExitedWithCode(255),
              "R_GetDrawColumnFunc: undefined function \\(7, 1, 1\\)");
  // The table has no column drawers for the OpenGL mode. The switch happens in the child process,
  // so the counts below still see the 32-bit mode.
  EXPECT_EXIT((StdoutToStderr(), V_InitMode(VID_MODEGL), R_GetDrawColumnFunc(0, 1, 1)),
              testing::ExitedWithCode(255), "R_GetDrawColumnFunc: undefined function \\(0, 1, 1\\)");

  int columns = 0, spans = 0;
  for (int l = 0; l < RDRAW_FILTER_MAXFILTERS; l++)
    for (int f = 0; f < RDRAW_FILTER_MAXFILTERS; f++) {
      spans += drawspanfuncs[VID_MODE32][l][f] != nullptr;
      for (int p = 0; p < RDC_PIPELINE_MAXPIPELINES; p++)
        columns += drawcolumnfuncs[VID_MODE32][l][f][p] != nullptr;
    }
  // Four pipelines by three texture filters by three light filters make 36. Spans have one
  // pipeline and no unlit form, so three by two make 6. A new drawer has to be counted here.
  EXPECT_EQ(columns, 36);
  EXPECT_EQ(spans, 6);
  EXPECT_EQ(R_GetDrawColumnFunc(RDC_PIPELINE_TRANSLATED, RDRAW_FILTER_ROUNDED, RDRAW_FILTER_LINEAR),
            R_DrawTranslatedColumn32_RoundedUV_LinearZ);
  EXPECT_EQ(R_GetDrawSpanFunc(RDRAW_FILTER_LINEAR, RDRAW_FILTER_POINT), R_DrawSpan32_LinearUV_PointZ);
}

}  // namespace
