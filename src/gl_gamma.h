// The display's hardware gamma ramp for the light modes that brighten the
// picture through it: the ramps found when the window was made, whether they
// can be trusted, the ramp of a gamma level, and the ramp applied to pixels
// read back so that screenshots look as the screen does.
#ifndef GL_GAMMA_H
#define GL_GAMMA_H

#include <cstdint>

#include "vtypes.h"

extern uint16_t gl_oldHardwareGamma[3][256];
extern int gl_DeviceSupportsGamma;
extern int useglgamma;         // "useglgamma", 0..32: gamma 1 + level / 10
extern int gl_hardware_gamma;  // the light mode in force uses the ramp

// The ramp source: the display's, or a test's. Both return 0 on success;
// a null channel is left alone when setting.
extern int (*glq_GetRamp)(uint16_t *red, uint16_t *green, uint16_t *blue);
extern int (*glq_SetRamp)(const uint16_t *red, const uint16_t *green, const uint16_t *blue);

// The ramp of gamma g: zeros for g <= 0, i x 257 for 1, else
// (i / 256)^(1/g) x 65535 rounded and capped.
void CalculateGammaRamp(double gamma, uint16_t ramp[256]);

// Right after an OpenGL mode is set: saves and judges the display's ramps.
void glq_CheckHardwareGamma(void);
// Level 0..32 (above: gamma 4.2; -1: the saved ramps; other negatives: gamma
// 1). False when nothing was set; a refused ramp falls back to light mode 0.
int glq_SetGammaRamp(int level);
// With "-resetgamma": sets the linear ramp and ends the program at once.
void glq_ResetGammaRamp(void);
// Maps read-back RGB pixels through the current ramps, while the light
// mode uses them.
void glq_ApplyGammaRamp(byte *rgb, int pitch, int width, int height);

#endif
