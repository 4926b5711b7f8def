// Setting handlers: mouse look and acceleration, and the step rule of the
// game-speed keys.

#include "m_settings.h"

#include <cmath>

#include "g_game.h"
#include "m_menu.h"

float mouse_accelfactor = 1.0f;
angle_t viewpitch;

int GetMouseLook(void) { return movement_mouselook; }

void MouseAccelChanging(void) { mouse_accelfactor = (float)mouse_acceleration / 100.0f + 1.0f; }

int AccelerateMouse(int val)
{
  if (!mouse_acceleration)
    return val;
  if (val < 0)
    return -AccelerateMouse(-val);
  return (int)pow((double)val, (double)mouse_accelfactor);
}

// The sky mapping and the OpenGL sky mode follow mouse look once the
// renderers exist; the pitch reset is what the game itself relies on.
void M_ChangeMouseLook(void) { viewpitch = 0; }

void M_MouseMLook(int choice) { M_Mouse(choice, &mouseSensitivity_mlook); }

void M_MouseAccel(int choice)
{
  M_Mouse(choice, &mouse_acceleration);
  MouseAccelChanging();
}

int StepwiseSum(int value, int direction, int step, int minval, int maxval, int defval)
{
  static int prev_value = 0;
  static int prev_direction = 0;

  if (!direction)
    return defval;
  int d = direction > 0 ? 1 : -1;
  int result;

  if (step) {
    if (prev_direction * d < 0)
      result = prev_value;
    else
      result = value + d * step;
  } else {
    int v = d > 0 ? value : value - 1;
    int m = 1;
    while (m * 10 <= v)
      m *= 10;
    if (v < 5 * m && m > 1)
      m /= 2;
    int s = m * d;
    result = (value + s) / s * s;
  }

  if (result > maxval)
    result = maxval;
  if (result < minval)
    result = minval;

  if ((value < defval && result > defval) || (value > defval && result < defval))
    result = defval;

  if (result != value) {
    prev_value = value;
    prev_direction = d;
  }
  return result;
}
