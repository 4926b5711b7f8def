// Frame-rate counting and the interpolation switches of the renderer.
#ifndef R_FPS_H
#define R_FPS_H

extern int movement_smooth;   // frame interpolation on when non-zero
extern int renderer_fps;      // frames drawn in the last second
extern int movement_smooth_default;    // the configured choice ("uncapped_framerate")
extern int interpolation_maxobjects;   // 0: no limit

// Sets the interpolation's tic rate, tics per millisecond, from the game speed.
void R_InitInterpolation(void);
// Interpolation follows the setting, and stays off in single-tic mode.
void M_ChangeUncappedFrameRate(void);

#endif
