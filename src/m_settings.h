// Setting handlers: mouse look and acceleration, and the step rule of the
// game-speed keys.
#ifndef M_SETTINGS_H
#define M_SETTINGS_H

#include "d_interim.h"

extern float mouse_accelfactor;
extern angle_t viewpitch;

int GetMouseLook(void);
int AccelerateMouse(int val);
void MouseAccelChanging(void);
void M_ChangeMouseLook(void);
// The mouse page's look and acceleration sliders: 0 lowers, 1 raises.
void M_MouseMLook(int choice);
void M_MouseAccel(int choice);
int StepwiseSum(int value, int direction, int step, int minval, int maxval, int defval);

#endif
