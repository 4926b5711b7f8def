// Screen multiply: the software frame enlarged by an integer factor as it
// is presented, every pixel a block of factor x factor pixels, optionally
// with only the first row of every block written (interlaced scanning).
#ifndef R_SCREENMULTIPLY_H
#define R_SCREENMULTIPLY_H

#include "vtypes.h"

extern int render_screen_multiply;  // "render_screen_multiply", 1..4
extern int screen_multiply;         // the factor in effect, set with the video mode
// Nonzero while the target must be cleared before the next enlargements:
// armed with 1, it clears two successive frames.
extern int interlaced_scanning_requires_clearing;

// Enlarges the SCREENWIDTH x SCREENHEIGHT picture at src (depth bytes a
// pixel: 1, 2 or 4; others are fatal) into dest, which holds factor times
// as many pixels each way. src and dest may be the same memory.
void R_ProcessScreenMultiply(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest);
// Source rows ytop..ybottom, by the factor's own routine; all work from the
// bottom row up, so that an enlargement in place never overwrites a row it
// has still to read.
void R_ProcessScreenMultiplyBlock2x(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest, int ytop,
                                    int ybottom, int interlaced);
void R_ProcessScreenMultiplyBlock4x(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest, int ytop,
                                    int ybottom, int interlaced);
void R_ProcessScreenMultiplyBlock(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest, int ytop,
                                  int ybottom);

#endif
