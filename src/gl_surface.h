// The software renderer's frames shown through OpenGL ("use_gl_surface"):
// the finished 32-bit surface goes up as one screen-sized texture per frame,
// through two alternating pixel buffer objects when the driver has them.
#ifndef GL_SURFACE_H
#define GL_SURFACE_H

#include <cstdint>

// After the window layer made the surfaces of the mode.
void glq_Init8InGLMode(void);
// Presents the finished software frame. With pixel buffer objects the frame
// shown is the one before, while the current one travels to the texture.
void glq_Draw8InGL(void);
// Copies the software surface into rows of the texture's width (only in the
// 32-bit software mode).
void UpdatePixels(uint32_t *dst);

#endif
