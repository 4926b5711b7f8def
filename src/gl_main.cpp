// OpenGL renderer entry points. Stand-ins until the OpenGL renderer is built.

#include "gl_main.h"

motion_blur_params_t motion_blur;

void glq_SetGammaRamp(int) {}
void glq_PreprocessLevel(void) {}
