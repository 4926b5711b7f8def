// The melt wipe between game states: the old frame slides down the screen
// in ragged columns and uncovers the new one.
#ifndef F_WIPE_H
#define F_WIPE_H

#include "v_video.h"
#include "vtypes.h"

// The old and the new picture while a melt runs, mirrored in screens 2 and
// 3; and the record of the frame being melted.
extern screeninfo_t wipe_scr_start, wipe_scr_end, wipe_scr;
// Per screen column: below 0 the steps it still waits, else the rows of the
// new picture it shows. The OpenGL wipe draws from it.
extern int *y_lookup;

// Reallocates the column table for SCREENWIDTH; on every resolution change.
void R_InitMeltRes(void);

// Captures the old frame (once, until the new one is captured). 0.
int wipe_StartScreen(void);
// Captures the new frame and puts the old one back into the frame. 0.
int wipe_EndScreen(void);
// Advances the melt by `ticks` steps; 1 when it has finished. 0 with wipes
// off.
int wipe_ScreenWipe(int ticks);

#endif
