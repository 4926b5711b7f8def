// Frame-rate counting and the interpolation switches of the renderer.

#include "r_fps.h"

#include "d_loop.h"
#include "i_timer.h"

// The renderer that draws interpolated frames and counts them comes later;
// until then interpolation is off and no frame is counted.
int movement_smooth;
int renderer_fps;
int movement_smooth_default;
int interpolation_maxobjects;

void R_InitInterpolation(void)
{
  tic_vars.msec = (float)realtic_clock_rate * 35 / 100000;
}

void M_ChangeUncappedFrameRate(void)
{
  movement_smooth = singletics ? 0 : movement_smooth_default;
}
