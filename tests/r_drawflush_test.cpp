// The column write buffer: how batches open and close, which rows each
// flusher writes, the translucent blend and the fuzz darkening, the reset's
// error functions, and the view window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_target.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "test_support.h"
#include "v_patch.h"
#include "v_video.h"

namespace {

// Drives the four-column batch directly through the flusher pointers and compares the pixels that
// reach a small target with rows and colours worked out by hand. Columns are registered into the
// buffer, and a flush then copies or blends them to the target. The batch state, the flusher
// pointers and fuzzpos are globals, so each test starts from a reset buffer and must leave no
// half-flushed batch behind.
constexpr int W = 16, H = 120;

struct FlushTest : ::testing::Test {
  DrawTarget target;
  void SetUp() override
  {
    V_InitMode(VID_MODE32);
    UseDrawTarget(&target, W, H);
    R_ResetColumnBuffer();
    fuzzpos = 0;
  }
  void TearDown() override { R_ResetColumnBuffer(); }

  // Registers a column whose buffer words are `word`.
  void Column(int type, int x, int yl, int yh, uint32_t word)
  {
    // The buffer interleaves four columns, so the next row of the same column lies four words on.
    uint32_t *dest = R_RegisterColumn(type, x, yl, yh);
    for (int y = yl; y <= yh; y++, dest += 4)
      *dest = word;
  }

  // The rows of column x that differ from `background`.
  std::vector<int> Written(int x, uint32_t background)
  {
    // A pixel written in the background colour goes unseen, so callers pick a word that differs
    // from it.
    std::vector<int> rows;
    for (int y = 0; y < H; y++)
      if (target.At(x, y) != background)
        rows.push_back(y);
    return rows;
  }
};

std::vector<int> Rows(int first, int last)
{
  std::vector<int> r;
  for (int y = first; y <= last; y++)
    r.push_back(y);
  return r;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FlushTest, FourColumnsSplitIntoTailsAndCommonRows)
{
  // The common rows run from the largest top, 20, to the smallest bottom, 80. The second column
  // starts at 20 and so has no upper tail; the fourth ends at 80 and has no lower one.
  const int yl[4] = {10, 20, 15, 12}, yh[4] = {100, 90, 95, 80};
  for (int k = 0; k < 4; k++)
    Column(COL_OPAQUE, 3 + k, yl[k], yh[k], 0x111111u * (k + 1));
  EXPECT_EQ(commontop, 20);
  EXPECT_EQ(commonbot, 80);

  R_FlushHTColumns();
  EXPECT_EQ(Written(3, 0), Concat(Rows(10, 19), Rows(81, 100)));
  EXPECT_EQ(Written(4, 0), Rows(81, 90));
  EXPECT_EQ(Written(5, 0), Concat(Rows(15, 19), Rows(81, 95)));
  EXPECT_EQ(Written(6, 0), Rows(12, 19));

  R_FlushQuadColumn();
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(Written(3 + k, 0), Rows(yl[k], yh[k]));
    EXPECT_EQ(target.At(3 + k, 50), 0x111111u * (k + 1));
  }
  // The flushers were called directly, so the batch is dropped by hand; otherwise the reset in
  // TearDown would flush it again.
  temp_x = 0;
}

// Which flushers a flush runs, by recording stand-ins.
std::string flushes;
void RecordWhole() { flushes += "W"; }
void RecordHT() { flushes += "H"; }
void RecordQuad() { flushes += "Q"; }
// Call this after registering columns: opening a batch on a reset buffer installs the real
// flushers, which would replace the recorders.
void InstallRecorders()
{
  R_FlushWholeColumns = RecordWhole;
  R_FlushHTColumns = RecordHT;
  R_FlushQuadColumn = RecordQuad;
  flushes.clear();
}

TEST_F(FlushTest, ASingleCommonRowIsFlushedWhole)
{
  // The largest top and the smallest bottom are both 30, leaving one common row.
  const int yl[4] = {10, 30, 12, 0}, yh[4] = {30, 40, 50, 30};
  for (int k = 0; k < 4; k++)
    Column(COL_OPAQUE, k, yl[k], yh[k], 1);
  EXPECT_EQ(commontop, commonbot);
  InstallRecorders();
  R_FlushColumns();
  EXPECT_EQ(flushes, "W");

  // Rows 5 to 9 are common here, so the tails go first and the quad part follows.
  for (int k = 0; k < 4; k++)
    Column(COL_OPAQUE, k, 5, 9 + k, 1);
  InstallRecorders();
  R_FlushColumns();
  EXPECT_EQ(flushes, "HQ");
  EXPECT_EQ(temp_x, 0);
}

TEST_F(FlushTest, ABatchClosesOnATypeChangeAGapOrAFifthColumn)
{
  Column(COL_OPAQUE, 2, 0, 9, 0xABCDEF);
  Column(COL_TRANS, 3, 0, 9, 0xFFFFFF);  // flushes the opaque column first
  EXPECT_EQ(Written(2, 0), Rows(0, 9));
  EXPECT_EQ(temp_x, 1);
  EXPECT_EQ(startx, 3);
  EXPECT_EQ(temptype, COL_TRANS);

  Column(COL_TRANS, 5, 0, 9, 0xFFFFFF);  // not adjacent: startx + 2
  EXPECT_EQ(Written(3, 0), Rows(0, 9));
  EXPECT_EQ(startx, 5);

  // Columns 5 to 8 fill the batch, yet nothing is drawn until another column arrives.
  for (int x = 6; x < 9; x++)
    Column(COL_TRANS, x, 0, 9, 0xFFFFFF);
  EXPECT_EQ(temp_x, 4);
  EXPECT_TRUE(Written(5, 0).empty());
  Column(COL_TRANS, 9, 0, 9, 0xFFFFFF);  // the fifth opens a new batch
  EXPECT_EQ(temp_x, 1);
  EXPECT_EQ(Written(8, 0), Rows(0, 9));
}

TEST_F(FlushTest, TranslucencyBlendsElevenSixteenthsOfTheNewColour)
{
  target.Fill(0x000000);
  Column(COL_TRANS, 0, 0, 3, 0xFFFFFF);
  R_FlushColumns();
  // 255 * 11 >> 4 is 175, or 0xAF; the black background adds nothing.
  EXPECT_EQ(target.At(0, 2), 0xAFAFAFu);

  target.Fill(0xFFFFFF);
  Column(COL_TRANS, 1, 0, 3, 0x000000);
  R_FlushColumns();
  // The background keeps five sixteenths: 255 * 5 >> 4 is 79, or 0x4F.
  EXPECT_EQ(target.At(1, 2), 0x4F4F4Fu);

  // Channels blend apart: 0x80 red over 0x40 blue.
  target.Fill(0x000040);
  Column(COL_TRANS, 2, 0, 3, 0x800000);
  R_FlushColumns();
  EXPECT_EQ(target.At(2, 2), (uint32_t)((0x80 * 11 >> 4) << 16 | (0x40 * 5 >> 4)));
}

TEST_F(FlushTest, FuzzDarkensTheRowAboveOrBelow)
{
  target.Fill(0x101010);
  Column(COL_FUZZ, 0, 1, 10, 0);
  R_FlushColumns();
  // 0x10 * 15 >> 4 is 0x0F. A row reading an already darkened neighbour would give 0x0E, so this
  // row must read the one below.
  EXPECT_EQ(target.At(0, 5), 0x0F0F0Fu);
  EXPECT_EQ(fuzzpos, 10);

  // Every row a colour of its own: each pixel shows its neighbour's.
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      target.At(x, y) = (uint32_t)(y * 2) << 8;
  // Starting two entries before the end makes the position wrap within four rows: 48, 49, 0, 1.
  fuzzpos = 48;
  Column(COL_FUZZ, 4, 20, 23, 0);
  R_FlushColumns();
  const int p[4] = {48, 49, 0, 1};
  for (int i = 0; i < 4; i++) {
    int y = 20 + i, from = y + fuzzoffset_org[p[i]];
    // From the row above, already darkened when it was itself fuzzed.
    uint32_t src = from < y ? target.At(4, from) : (uint32_t)(from * 2) << 8;
    EXPECT_EQ(target.At(4, y), ((src & 0xFF00) * 15 >> 4) & 0xFF00) << y;
  }
  EXPECT_EQ(fuzzpos, 2);
}

TEST_F(FlushTest, QuadFuzzKeepsAPositionPerColumn)
{
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      target.At(x, y) = (uint32_t)(y + 1);
  fuzzpos = 7;
  const int yl[4] = {30, 31, 45, 33};
  for (int k = 0; k < 4; k++)
    Column(COL_FUZZ, k, yl[k], 60, 0);
  // Rows below are read before they are darkened, so their old values must be kept for the check.
  DrawTarget before = target;
  R_FlushQuadColumn();  // only the common rows 45..60
  EXPECT_EQ(fuzzpos, 7);
  // Each column's start adds its own top to the previous column's position, modulo 50: 7, then 38,
  // 33 and 16.
  int p[4] = {7, 0, 0, 0};
  for (int k = 1; k < 4; k++)
    p[k] = (p[k - 1] + yl[k]) % FUZZTABLE;
  for (int y = 45; y <= 60; y++) {
    for (int k = 0; k < 4; k++) {
      int from = y + fuzzoffset_org[p[k]];
      uint32_t v = from < y ? target.At(k, from) : before.At(k, from);
      // Red and blue share one multiplication because the empty green byte between them absorbs
      // the carry; the masks drop the fractions.
      uint32_t want = (((v & 0xFF00FF) * 15 >> 4) & 0xFF00FF) | (((v & 0xFF00) * 15 >> 4) & 0xFF00);
      EXPECT_EQ(target.At(k, y), want) << k << " " << y;
      p[k] = (p[k] + 1) % FUZZTABLE;
    }
  }
  temp_x = 0;
}

TEST_F(FlushTest, AResetBufferRefusesToFlush)
{
  R_ResetColumnBuffer();  // empty: nothing to flush
  EXPECT_EQ(temptype, COL_NONE);
  // The exit happens in a child process, so the buffer here stays usable. Death tests match stderr
  // only, hence the redirection.
  EXPECT_EXIT((StdoutToStderr(), R_FlushColumns()), testing::ExitedWithCode(255),
              "R_FlushWholeColumns called without being initialized.");
  EXPECT_EXIT((StdoutToStderr(), R_FlushHTColumns()), testing::ExitedWithCode(255),
              "R_FlushHTColumns called without being initialized.");
  EXPECT_EXIT((StdoutToStderr(), R_FlushQuadColumn()), testing::ExitedWithCode(255),
              "R_FlushQuadColumn called without being initialized.");

  Column(COL_OPAQUE, 0, 0, 4, 0x777777);
  R_ResetColumnBuffer();  // flushes what is batched
  EXPECT_EQ(Written(0, 0), Rows(0, 4));
  EXPECT_EQ(temp_x, 0);
  EXPECT_TRUE(target.GuardsIntact());
}

TEST_F(FlushTest, TheViewWindowSitsCentredAboveTheStatusBar)
{
  std::vector<uint32_t> frame(640 * 400);
  screens[0].data = (byte *)frame.data();
  screens[0].width = 640;
  screens[0].height = 400;
  screens[0].byte_pitch = 640 * 4;
  screens[0].int_pitch = 640;
  SCREENWIDTH = 640;
  SCREENHEIGHT = 400;
  ST_SCALED_HEIGHT = 64;

  R_InitBuffer(640, 400);
  EXPECT_EQ(viewwindowx, 0);
  EXPECT_EQ(viewwindowy, 0);
  EXPECT_EQ(drawvars.int_topleft, frame.data());

  R_InitBuffer(320, 160);
  EXPECT_EQ(viewwindowx, 160);
  // The status bar leaves 336 rows, so a 160-row view starts at row 88.
  EXPECT_EQ(viewwindowy, (400 - 64 - 160) / 2);
  EXPECT_EQ(drawvars.int_topleft, frame.data() + 88 * 640 + 160);
  EXPECT_EQ(drawvars.int_pitch, 640);
  // The offsets are scaled from rows to pixels, so a step of one row becomes 640 words.
  for (int i = 0; i < FUZZTABLE; i++)
    EXPECT_EQ(fuzzoffset[i], fuzzoffset_org[i] * 640);
  ST_SCALED_HEIGHT = 32;
  // Drawing must leave the local frame before it goes out of scope, as TearDown still runs
  // afterwards.
  UseDrawTarget(&target, W, H);
}

}  // namespace
