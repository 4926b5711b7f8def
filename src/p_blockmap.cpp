// The blockmap and the reject table: loaded, verified, rebuilt and padded.
//
// A BLOCKMAP lump that fails verification is rebuilt from the lines rather
// than used: its offsets and line numbers would otherwise lead every block
// search out of its bounds.

#include "p_blockmap.h"

#include <cstring>
#include <vector>

#include "lprintf.h"
#include "m_argv.h"
#include "p_overflow.h"
#include "p_setup.h"
#include "w_wad.h"
#include "z_zone.h"

// Provides the grid that block searches use to find lines and things, plus the reject table.
// P_LoadBlockMap widens the lump's 16-bit words to ints and has P_VerifyBlockMap check them, or
// builds the same layout from the lines with P_CreateBlockMap, so vertexes and lines must be
// loaded before it. That layout is four header words, one offset per cell, then the line lists,
// each closed by -1; offsets count from the start of blockmaplump, while blockmap points past the
// header. blocklinks is sized last, once the final width and height are known.
int *blockmaplump;
int *blockmap;
fixed_t bmaporgx, bmaporgy;
int bmapwidth, bmapheight;
mobj_t **blocklinks;
int blockmapxneg = -257;
int blockmapyneg = -257;

const byte *rejectmatrix;
int rejectlump = -1;

// The cells blocklinks holds, whatever the header says later.
static int blocklinks_cells;

// Turns cell coordinates into an index into blocklinks, or -1 when they lie off the grid or past
// the allocated cells. On a grid 10 wide, cell (3, 2) is 23. The product is taken in 64 bits so
// that a large header cannot wrap it.
int P_BlockIndex(int x, int y)
{
  if (x < 0 || y < 0 || x >= bmapwidth || y >= bmapheight)
    return -1;
  int64_t i = (int64_t)y * bmapwidth + x;
  return i < blocklinks_cells ? (int)i : -1;
}

// blockmap points into blockmaplump, so it is reset and not freed. With the cell count at 0,
// P_BlockIndex answers -1 for every cell.
void P_FreeBlockMap(void)
{
  Z_Free(blocklinks);
  blocklinks = NULL;
  blocklinks_cells = 0;
  Z_Free(blockmaplump);
  blockmaplump = NULL;
  blockmap = NULL;
}

// --- Verification

static vboolean P_BlockMapError(const char *text)
{
  lprintf(LO_ERROR, "%s", text);
  return vfalse;
}

// Checks the table in blockmaplump against count, its length in words, using the current
// bmapwidth, bmapheight and numlines. It stops at the first bad cell.
vboolean P_VerifyBlockMap(int count)
{
  for (int y = 0; y < bmapheight; y++) {
    for (int x = 0; x < bmapwidth; x++) {
      int64_t cell = 4 + (int64_t)y * bmapwidth + x;
      if (cell >= count)
        return P_BlockMapError("P_VerifyBlockMap: block offset overflow\n");
      int offset = blockmaplump[cell];
      // An offset below 4 would point into the header; this also catches a word of 0xffff, which
      // the loader has turned into -1.
      if (offset < 4 || offset >= count)
        return P_BlockMapError("P_VerifyBlockMap: list offset overflow\n");
      int end = offset;
      while (end < count && blockmaplump[end] != -1)
        end++;
      if (end >= count)
        return P_BlockMapError("P_VerifyBlockMap: open blocklist\n");
      for (int i = offset; i < end; i++)
        if (blockmaplump[i] < 0 || blockmaplump[i] >= numlines)
          return P_BlockMapError("P_VerifyBlockMap: index >= numlines\n");
    }
  }
  return vtrue;
}

// --- Rebuilding

enum { BL_VERTICAL, BL_HORIZONTAL, BL_POSITIVE, BL_NEGATIVE };

typedef struct {
  std::vector<std::vector<int>> lists;  // per cell, in the order of addition
  // Storing the line number plus one leaves 0 free for "no line yet". One value per cell is enough
  // because all additions for a line are made before the next line starts.
  std::vector<int> done;                // per cell, the last line added to it, plus one
} blockbuild_t;

// Adds the line to the cell unless the cell already has it for this line.
static void AddBlockLine(blockbuild_t *b, int blockno, int lineno)
{
  if (b->done[(size_t)blockno] == lineno + 1)
    return;
  b->lists[(size_t)blockno].push_back(lineno);
  b->done[(size_t)blockno] = lineno + 1;
}

void P_CreateBlockMap(void)
{
  // Extent in whole map units.
  int minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MIN, maxy = INT32_MIN;
  for (int i = 0; i < numvertexes; i++) {
    int x = vertexes[i].x >> FRACBITS, y = vertexes[i].y >> FRACBITS;
    if (x < minx)
      minx = x;
    if (x > maxx)
      maxx = x;
    if (y < miny)
      miny = y;
    if (y > maxy)
      maxy = y;
  }
  // Without vertexes the extremes still hold their starting values, which would overflow in the
  // size calculation.
  if (numvertexes == 0)
    minx = miny = maxx = maxy = 0;

  int xorg = minx, yorg = miny;
  // The extra block keeps a vertex on the far edge inside the grid: an extent of 256 gives 3
  // columns, and x = 256 falls in column 2.
  int ncols = (maxx - xorg + MAPBLOCKUNITS) >> 7;
  int nrows = (maxy - yorg + MAPBLOCKUNITS) >> 7;
  int nblocks = ncols * nrows;

  blockbuild_t b;
  b.lists.resize((size_t)nblocks);
  b.done.assign((size_t)nblocks, 0);

  for (int i = 0; i < numlines; i++) {
    // Products of map-wide distances need more than 32 bits on large maps.
    int64_t x1 = lines[i].v1->x >> FRACBITS, y1 = lines[i].v1->y >> FRACBITS;
    int64_t x2 = lines[i].v2->x >> FRACBITS, y2 = lines[i].v2->y >> FRACBITS;
    int64_t dx = x2 - x1, dy = y2 - y1;
    // A zero-length line is both vertical and horizontal and crosses no grid line.
    vboolean vert = !dx, horiz = !dy;
    int slope = vert ? BL_VERTICAL : horiz ? BL_HORIZONTAL : ((dx ^ dy) < 0 ? BL_NEGATIVE : BL_POSITIVE);
    int64_t lminx = x1 < x2 ? x1 : x2, lmaxx = x1 < x2 ? x2 : x1;
    int64_t lminy = y1 < y2 ? y1 : y2, lmaxy = y1 < y2 ? y2 : y1;

    // The cells of both ends go in first, which is all that a line inside one cell or of zero
    // length needs.
    AddBlockLine(&b, (int)(((y1 - yorg) >> 7) * ncols + ((x1 - xorg) >> 7)), i);
    AddBlockLine(&b, (int)(((y2 - yorg) >> 7) * ncols + ((x2 - xorg) >> 7)), i);

    // Finds where the line meets the left edge of each column. Vertical lines are left out because
    // dx is the divisor.
    if (!vert) {
      for (int j = 0; j < ncols; j++) {
        int64_t x = xorg + (int64_t)MAPBLOCKUNITS * j;
        int64_t y = dy * (x - x1) / dx + y1;
        int64_t yb = (y - yorg) >> 7, yp = (y - yorg) & 127;
        if (y - yorg < 0 || yb > nrows - 1 || x < lminx || x > lmaxx)
          continue;
        AddBlockLine(&b, (int)(yb * ncols + j), i);
        // The crossing falls exactly on a grid corner, so the slope decides which neighbours the
        // line touches: a falling line the cells below and to the left, a rising one only the
        // diagonal cell, a horizontal one only the left cell. The lminx and lminy tests drop
        // neighbours the line does not extend into.
        if (yp == 0) {
          if (slope == BL_NEGATIVE) {
            if (yb > 0 && lminy < y)
              AddBlockLine(&b, (int)((yb - 1) * ncols + j), i);
            if (j > 0 && lminx < x)
              AddBlockLine(&b, (int)(yb * ncols + j - 1), i);
          } else if (slope == BL_POSITIVE) {
            if (yb > 0 && j > 0 && lminx < x)
              AddBlockLine(&b, (int)((yb - 1) * ncols + j - 1), i);
          } else if (slope == BL_HORIZONTAL) {
            if (j > 0 && lminx < x)
              AddBlockLine(&b, (int)(yb * ncols + j - 1), i);
          }
        } else if (j > 0 && lminx < x) {
          // Away from a corner the line passes between two side-by-side cells. From (0, 0) to
          // (256, 128) with the origin at 0, it meets x = 128 at y = 64 and joins cells 1 and 0.
          AddBlockLine(&b, (int)(yb * ncols + j - 1), i);
        }
      }
    }

    // The same search with the axes swapped, over the bottom edge of each row; here dy is the
    // divisor, so horizontal lines are left out.
    if (!horiz) {
      for (int j = 0; j < nrows; j++) {
        int64_t y = yorg + (int64_t)MAPBLOCKUNITS * j;
        int64_t x = dx * (y - y1) / dy + x1;
        int64_t xb = (x - xorg) >> 7, xp = (x - xorg) & 127;
        if (x - xorg < 0 || xb > ncols - 1 || y < lminy || y > lmaxy)
          continue;
        AddBlockLine(&b, (int)(j * ncols + xb), i);
        if (xp == 0) {
          if (slope == BL_NEGATIVE) {
            if (j > 0 && lminy < y)
              AddBlockLine(&b, (int)((j - 1) * ncols + xb), i);
            if (xb > 0 && lminx < x)
              AddBlockLine(&b, (int)(j * ncols + xb - 1), i);
          } else if (slope == BL_VERTICAL) {
            if (j > 0 && lminy < y)
              AddBlockLine(&b, (int)((j - 1) * ncols + xb), i);
          } else if (slope == BL_POSITIVE) {
            if (xb > 0 && j > 0 && lminy < y)
              AddBlockLine(&b, (int)((j - 1) * ncols + xb - 1), i);
          }
        } else if (j > 0 && lminy < y) {
          AddBlockLine(&b, (int)((j - 1) * ncols + xb), i);
        }
      }
    }
  }

  // Every list starts with line 0, even where line 0 is already in it: the
  // line iterator skips the first entry at the later levels.
  size_t total = 0;
  for (int k = 0; k < nblocks; k++)
    total += b.lists[(size_t)k].size() + 2;  // line 0 and the terminator

  Z_Free(blockmaplump);
  blockmaplump = (int *)Z_Malloc(sizeof(int) * (4 + (size_t)nblocks + total), PU_STATIC, NULL);
  bmaporgx = (fixed_t)((uint32_t)xorg << FRACBITS);
  bmaporgy = (fixed_t)((uint32_t)yorg << FRACBITS);
  blockmaplump[0] = bmaporgx;
  blockmaplump[1] = bmaporgy;
  blockmaplump[2] = bmapwidth = ncols;
  blockmaplump[3] = bmapheight = nrows;

  blockmap = blockmaplump + 4;
  size_t pos = 4 + (size_t)nblocks;
  for (int k = 0; k < nblocks; k++) {
    const std::vector<int> &list = b.lists[(size_t)k];
    blockmaplump[4 + k] = (int)pos;
    blockmaplump[pos++] = 0;
    // Lines are written last added first: a cell that collected 0, 5, 9 is stored as 0, 9, 5, 0,
    // -1.
    for (size_t n = list.size(); n-- > 0;)
      blockmaplump[pos++] = list[n];
    blockmaplump[pos++] = -1;
  }
}

// --- Loading

void P_LoadBlockMap(int lump)
{
  int length = W_LumpLength(lump);
  int count = length / 2;

  // Builds the table on request, when the lump is too short for its four header words, or when it
  // has more than 65535 words.
  if (M_CheckParm("-blockmap") || length < 8 || count > 0xffff) {
    P_CreateBlockMap();
  } else {
    const byte *wadblockmaplump = (const byte *)W_CacheLumpNum(lump);
    Z_Free(blockmaplump);
    blockmaplump = (int *)Z_Malloc(sizeof(int) * (size_t)count, PU_STATIC, NULL);
    for (int i = 0; i < count; i++) {
      // Words are little-endian. The two origin words are signed, so 0xfc00 becomes -1024; the
      // others are unsigned, so an offset of 40000 stays positive, except 0xffff, which becomes
      // the -1 that ends a list.
      uint16_t w = (uint16_t)(wadblockmaplump[2 * i] | wadblockmaplump[2 * i + 1] << 8);
      if (i < 2)
        blockmaplump[i] = (int16_t)w;
      else
        blockmaplump[i] = w == 0xffff ? -1 : (int)w;
    }
    bmaporgx = (fixed_t)((uint32_t)blockmaplump[0] << FRACBITS);
    bmaporgy = (fixed_t)((uint32_t)blockmaplump[1] << FRACBITS);
    bmapwidth = blockmaplump[2];
    bmapheight = blockmaplump[3];

    if (!P_VerifyBlockMap(count)) {
      lprintf(LO_INFO, "P_LoadBlockMap: erroneous BLOCKMAP lump may cause crashes.\n");
      lprintf(LO_INFO, "P_LoadBlockMap: use \"-blockmap\" command line switch for rebuilding\n");
      lprintf(LO_WARN, "P_LoadBlockMap: %s: the BLOCKMAP lump is rebuilt from the lines\n", currentmap);
      P_CreateBlockMap();
    }
  }

  // Read only now because a rebuild may have changed the width and height from those in the lump.
  int cells = bmapwidth * bmapheight;
  if (!blocklinks || cells != blocklinks_cells) {
    Z_Free(blocklinks);
    blocklinks = (mobj_t **)Z_Calloc(cells ? (size_t)cells : 1, sizeof(*blocklinks), PU_STATIC, NULL);
  } else {
    blocklinks = (mobj_t **)calloc_IfSameLevel(blocklinks, (size_t)cells, sizeof(*blocklinks));
  }
  blocklinks_cells = cells;
  blockmap = blockmaplump + 4;

  // Up to 255 cells the limit stays at -257; beyond that it rises with the size, so 300 columns
  // give -212. Any value other than -257 therefore marks a large map.
  blockmapxneg = bmapwidth <= 255 ? -257 : bmapwidth - 512;
  blockmapyneg = bmapheight <= 255 ? -257 : bmapheight - 512;
  if (blockmapxneg != -257 || blockmapyneg != -257)
    lprintf(LO_WARN,
            "P_LoadBlockMap: This map uses a large blockmap which may cause no-clipping bugs. "
            "Toggle the \"Fix clipping problems in large levels\" option in the \"Compatibility "
            "with common mapping errors\" menu in order to activate a fix. That fix won't be "
            "applied during demo playback or recording.\n");
}

// Empties every cell by the allocated count, not by the current width and height; the things
// themselves are not touched.
void P_ClearBlockLinks(void)
{
  if (blocklinks)
    memset(blocklinks, 0, sizeof(*blocklinks) * (size_t)blocklinks_cells);
}

// --- Reject

// Map lumps are read in place from the mapped files; the reject lump is
// recorded for the level but never locked.
void P_LoadReject(int lumpnum, int totallines)
{
  rejectlump = lumpnum + ML_REJECT;
  rejectmatrix = (const byte *)W_CacheLumpNum(rejectlump);
  // The table is passed by address, so the call can make rejectmatrix point to another one.
  RejectOverrun(rejectlump, &rejectmatrix, totallines);
}
