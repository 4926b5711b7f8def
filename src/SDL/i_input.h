// Input: SDL events to game events, window focus, mouse grab and joystick.
#ifndef I_INPUT_H
#define I_INPUT_H

#include "vtypes.h"

extern int usemouse;           // the setting "use_mouse"
extern vboolean mouse_enabled;  // usemouse and no "-nomouse"
extern vboolean window_focused;

extern int usejoystick;  // the setting "use_joystick": 1-based device number, 0 none
extern int joyleft, joyright, joyup, joydown;

// The held modifier keys, as bits.
enum { IMOD_SHIFT = 1, IMOD_CTRL = 2, IMOD_ALT = 4, IMOD_META = 8 };
int I_GetModifierKeys(void);

// The platform's application state (focus and activity bits) as UpdateFocus
// reads it. Tests put their own here: an injected activation event does not
// change what the platform reports.
extern unsigned char (*I_AppState)(void);

void I_StartTic(void);
void I_GetEvent(void);
void I_ReadMouse(void);
void I_PollJoystick(void);
void I_InitInputs(void);
const char *I_GetKeyString(int keycode);

void UpdateFocus(void);
vboolean MouseShouldBeGrabbed(void);
void UpdateGrab(void);
void CenterMouse(void);
void ActivateMouse(void);
void DeactivateMouse(void);
void I_FreeCursors(void);

// The game's button mask from the platform's: bits 0..2 buttons 1..3, bits 3
// and 4 buttons 6 and 7; the wheel is not in it.
int I_SDLtoVornMouseState(unsigned int buttonstate);
// A joystick axis as posted: -10, 0 or 10 for the platform's full range.
int I_JoystickAxisValue(int axis);

void I_InitJoystick(void);
void I_EndJoystick(void);

#endif
