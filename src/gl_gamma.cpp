// The display's hardware gamma ramp.

#include "gl_gamma.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "gl_light.h"
#include "i_gl.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_configvars.h"

// Saves the display's gamma ramps, replaces them with computed ones for brightening, and maps
// pixels through the ramps in force. glq_CheckHardwareGamma has to run first: it fills the saved
// ramps and gl_DeviceSupportsGamma, which starts at 0 and makes glq_SetGammaRamp refuse. Reads and
// writes of the ramp go through the two function pointers, so a replaced pair serves all the
// functions here.
uint16_t gl_oldHardwareGamma[3][256];
int gl_DeviceSupportsGamma;
int useglgamma = 6;
int gl_hardware_gamma;

int (*glq_GetRamp)(uint16_t *, uint16_t *, uint16_t *) = I_GetGammaRamp;
int (*glq_SetRamp)(const uint16_t *, const uint16_t *, const uint16_t *) = I_SetGammaRamp;

void CalculateGammaRamp(double gamma, uint16_t ramp[256])
{
  for (int i = 0; i < 256; i++) {
    if (gamma <= 0) {
      ramp[i] = 0;
    } else if (gamma == 1.0) {
      ramp[i] = (uint16_t)(i * 257);
    } else {
      // At gamma 2, entry 64 is sqrt(0.25) x 65535 + 0.5 = 32768. The cap matters for very large
      // gammas, where the added half could pass 65535 and wrap in 16 bits.
      double v = pow(i / 256.0, 1.0 / gamma) * 65535.0 + 0.5;
      ramp[i] = v > 65535.0 ? 65535 : (uint16_t)v;
    }
  }
}

void glq_CheckHardwareGamma(void)
{
  bool read = glq_GetRamp(gl_oldHardwareGamma[0], gl_oldHardwareGamma[1], gl_oldHardwareGamma[2]) == 0;
  gl_DeviceSupportsGamma = read;
  // A usable ramp must rise from first to last entry in all three channels, compared by high byte.
  for (int c = 0; c < 3 && gl_DeviceSupportsGamma; c++)
    if ((gl_oldHardwareGamma[c][0] >> 8) >= (gl_oldHardwareGamma[c][255] >> 8))
      gl_DeviceSupportsGamma = 0;

  // Some displays report a ramp that is already brightened; restoring it
  // would keep the desktop bright after the game.
  if (read && (gl_oldHardwareGamma[0][181] >> 8) == 255) {
    lprintf(LO_WARN, "glq_CheckHardwareGamma: suspicious gamma tables, using linear ramp for restoration\n");
    for (int c = 0; c < 3; c++)
      for (int i = 0; i < 255; i++)
        gl_oldHardwareGamma[c][i] = (uint16_t)(i * 256);
  }

  if (!gl_DeviceSupportsGamma)
    lprintf(LO_WARN, "glq_CheckHardwareGamma: device has broken gamma support\n");
}

int glq_SetGammaRamp(int level)
{
  static bool first_call = true;

  if (!gl_DeviceSupportsGamma)
    return vfalse;

  // Restoring returns before first_call is touched, so it does not use up the full-screen
  // workaround below.
  if (level == -1)
    return glq_SetRamp(gl_oldHardwareGamma[0], gl_oldHardwareGamma[1], gl_oldHardwareGamma[2]) == 0;

  if (first_call && desired_fullscreen) {
    // Some full-screen drivers ignore the first ramp unless one channel
    // changes on its own first.
    static uint16_t zeros[256];
    glq_SetRamp(NULL, NULL, zeros);
  }
  first_call = false;

  // Level 6 gives gamma 1.6 and level 32 gives 4.2, where higher levels stay.
  double gamma = level < 0 ? 1.0 : level > 32 ? 4.2 : 1.0 + level / 10.0;
  uint16_t ramp[256];
  CalculateGammaRamp(gamma, ramp);
  if (glq_SetRamp(ramp, ramp, ramp) != 0) {
    lprintf(LO_WARN, "glq_SetGammaRamp: hardware gamma adjustment is not supported\n");
    gl_lightmode_default = 0;
    M_ChangeLightMode();
    return vfalse;
  }
  return vtrue;
}

void glq_ResetGammaRamp(void)
{
  if (!M_CheckParm("-resetgamma"))
    return;
  uint16_t ramp[256];
  CalculateGammaRamp(1.0, ramp);
  if (glq_SetRamp(ramp, ramp, ramp) == 0) {
    lprintf(LO_WARN, "glq_ResetGammaRamp: suspicious gamma tables, using linear ramp for restoration\n");
    // The option only repairs the display: no handler runs, nothing is saved.
    fflush(stdout);
    // _exit skips the stdio flush of a normal exit, so pending messages would be lost without
    // these calls.
    fflush(stderr);
    _exit(0);
  }
}

void glq_ApplyGammaRamp(byte *rgb, int pitch, int width, int height)
{
  if (!gl_hardware_gamma)
    return;
  uint16_t ramp[3][256];
  // Pixels stay as they are when the ramps cannot be read.
  if (glq_GetRamp(ramp[0], ramp[1], ramp[2]) != 0)
    return;
  for (int y = 0; y < height; y++) {
    byte *p = rgb + (size_t)y * (size_t)pitch;
    for (int x = 0; x < width; x++, p += 3) {
      // Ramp entries have 16 bits; the high byte is the 8-bit result.
      p[0] = (byte)(ramp[0][p[0]] >> 8);
      p[1] = (byte)(ramp[1][p[1]] >> 8);
      p[2] = (byte)(ramp[2][p[2]] >> 8);
    }
  }
}
