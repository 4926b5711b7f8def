// OpenGL renderer entry points. Stand-ins until the OpenGL renderer is built.

#include "gl_main.h"

motion_blur_params_t motion_blur;

int gl_hardware_gamma;
int useglgamma = 6;
int show_alive;

int glq_SetGammaRamp(int) { return 0; }
void glq_PreprocessLevel(void) {}
void glq_ResetTexturedAutomap(void) {}
void glq_InitCommandLine(void) {}
