// Screenshots: the presented picture written as a PNG file, and the same
// picture grabbed for video capture.
#ifndef I_SSHOT_H
#define I_SSHOT_H

#include "vtypes.h"

// Writes the window's current image to fname; 0 on success, -1 on failure.
int I_ScreenShot(const char *fname);

// Writes width x height packed RGB pixels, top row first, as a PNG file with
// a tIME chunk; 0 on success, -1 on failure.
int I_WritePNG(const char *fname, const byte *rgb, int width, int height);

// The presented frame as REAL_SCREENWIDTH x REAL_SCREENHEIGHT packed RGB
// pixels, top row first, in a buffer of this module kept between calls (in
// the OpenGL modes the read-back's own; null before a frame was presented).
// When the window surface cannot be read the previous frame is returned.
const byte *I_GrabScreen(void);

#endif
