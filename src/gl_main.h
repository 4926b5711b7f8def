// OpenGL renderer entry points used by the game flow.
#ifndef GL_MAIN_H
#define GL_MAIN_H

typedef struct motion_blur_params_s {
  float curr_speed_pow2;
} motion_blur_params_t;

extern motion_blur_params_t motion_blur;

extern int gl_hardware_gamma;  // the light mode uses the hardware gamma ramp
extern int useglgamma;         // 0..32
extern int show_alive;         // 0 off, 1 and 2 the two marking modes

// Reads the OpenGL renderer's command-line options; it has none.
void glq_InitCommandLine(void);
int glq_SetGammaRamp(int level);
void glq_PreprocessLevel(void);
// The textured automap's subsector list is rebuilt (after a load).
void glq_ResetTexturedAutomap(void);

#endif
