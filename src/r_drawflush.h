// The column write buffer: translucent and fuzz columns (opaque ones go
// straight to the target) fill up to four adjacent columns row by row, and
// a flusher blends or fuzzes them onto the drawing target. Also the view
// window and the per-resolution drawing buffers.
#ifndef R_DRAWFLUSH_H
#define R_DRAWFLUSH_H

#include <cstddef>
#include <cstdint>

#include "r_draw.h"
#include "vtypes.h"

// Buffer types of a batch (3 and 5 are not used).
enum {
  COL_NONE = 0,
  COL_OPAQUE = 1,  // standard and translated columns
  COL_TRANS = 2,
  COL_FUZZ = 4
};

// Row r, batch column k of the drawing target is at int_tempbuf[r * 4 + k];
// 4 x SCREENHEIGHT words.
extern uint32_t *int_tempbuf;

// The batch.
extern int temp_x;              // columns in it, 0..4
extern int startx;              // screen x of its first column
extern int tempyl[4], tempyh[4];
extern int commontop, commonbot;  // the rows every column of the batch covers
extern int temptype;

typedef void (*R_FlushColumns_f)(void);
extern R_FlushColumns_f R_FlushWholeColumns, R_FlushHTColumns, R_FlushQuadColumn;

// Whole: every column, every row. HT: the rows of four columns above and
// below the common range. Quad: the common range, four words a row.
void R_FlushWhole32(void);
void R_FlushHT32(void);
void R_FlushQuad32(void);
void R_FlushWholeTL32(void);
void R_FlushHTTL32(void);
void R_FlushQuadTL32(void);
void R_FlushWholeFuzz32(void);
void R_FlushHTFuzz32(void);
void R_FlushQuadFuzz32(void);

#define FUZZTABLE 50
extern const int fuzzoffset_org[FUZZTABLE];  // +1 a row below, -1 a row above
extern int fuzzoffset[FUZZTABLE];            // the same in words of the frame
extern int fuzzpos;

// The 3-D view's top-left pixel on screen 0.
extern int viewwindowx, viewwindowy;
// One byte per screen column, for the wall code.
extern byte *solidcol;

// Adds a column to the batch (flushing the batch first when the column does
// not fit it) and returns where the column's row yl goes; its next rows
// follow 4 words apart.
uint32_t *R_RegisterColumn(int type, int x, int yl, int yh);
void R_FlushColumns(void);
// Where an opaque column's row yl goes on the drawing target (its next rows
// follow a pitch apart), once what is batched has been flushed: a batch
// drawn later would land over it. Inline: every opaque column asks.
inline uint32_t *R_OpaqueColumn(int x, int yl)
{
  if (temp_x != 0)
    R_FlushColumns();
  return drawvars.int_topleft + (ptrdiff_t)yl * drawvars.int_pitch + x;
}
// Flushes what is batched and leaves the buffer typeless: any flush before
// the next column is a fatal error.
void R_ResetColumnBuffer(void);
// The buffers for the current resolution; an open batch is dropped.
void R_InitBuffersRes(void);
// Places a view window of the given size on screen 0 and points the drawing
// target at it.
void R_InitBuffer(int width, int height);

#endif
