// Screenshots and frame grabbing: the presented picture written as a PNG
// file, or handed over as packed RGB.
#ifndef I_SSHOT_H
#define I_SSHOT_H

#include "vtypes.h"

// Writes the window's current image to fname; 0 on success, -1 on failure.
int I_ScreenShot(const char *fname);

// The presented frame as REAL_SCREENWIDTH x REAL_SCREENHEIGHT packed RGB
// pixels, top row first, in a buffer owned here (or by the OpenGL
// renderer); null when there is no frame.
const byte *I_GrabScreen(void);

// Writes width x height packed RGB pixels, top row first, as a PNG file with
// a tIME chunk; 0 on success, -1 on failure.
int I_WritePNG(const char *fname, const byte *rgb, int width, int height);

#endif
