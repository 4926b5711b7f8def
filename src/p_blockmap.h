// The blockmap (128-unit cells listing the lines that touch them, each also
// heading a chain of the things in it) and the reject table of sector pairs
// that cannot see each other.
#ifndef P_BLOCKMAP_H
#define P_BLOCKMAP_H

#include "m_fixed.h"
#include "p_mobj.h"
#include "vtypes.h"

#define MAPBLOCKUNITS 128
#define MAPBLOCKSHIFT (FRACBITS + 7)

// The lump widened to ints (or the rebuilt blockmap in the same layout):
// origin x, y, columns, rows, the cell offsets, then the lists, each ended by -1.
extern int *blockmaplump;
extern int *blockmap;  // blockmaplump + 4: the cell offsets
extern fixed_t bmaporgx, bmaporgy;
extern int bmapwidth, bmapheight;  // in cells
extern mobj_t **blocklinks;        // per cell, the head of its thing chain
extern int blockmapxneg, blockmapyneg;

extern const byte *rejectmatrix;
extern int rejectlump;  // the REJECT lump held for the level, -1 none

// The cell of block column x and row y, or -1 when it lies outside the
// blockmap. The header's size may be overwritten by the overflow emulation,
// so the cells actually allocated bound it too.
int P_BlockIndex(int x, int y);

void P_LoadBlockMap(int lump);
vboolean P_VerifyBlockMap(int count);
void P_CreateBlockMap(void);
// lumpnum is the map marker; totallines the count of sector line entries.
void P_LoadReject(int lumpnum, int totallines);
// Empties every cell's thing chain (the same level is set up again).
void P_ClearBlockLinks(void);
// Forgets the blockmap arrays (a different level is set up next).
void P_FreeBlockMap(void);

#endif
