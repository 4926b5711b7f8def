// The progress bar shown while the OpenGL renderer loads textures: the
// frame presented last, a caption and a bar along the bottom of the screen,
// presented at most every 100 ms.
#ifndef GL_PROGRESS_H
#define GL_PROGRESS_H

#include "vtypes.h"

// Shows the bar over a capture of the frame presented last; false (and
// nothing done) when a bar is already shown.
vboolean glq_ProgressStart(void);
// Presents the bar at done / total of the screen's width with the caption
// (null or empty keeps the last one); at most every 100 ms. A total of 0
// or less draws no bar.
void glq_ProgressUpdate(const char *caption, int done, int total);
// Puts the captured frame back on the screen and ends the bar.
void glq_ProgressEnd(void);
// Forgets a bar without deleting its texture: for a new context.
void glq_ProgressForget(void);

#endif
