// Input: SDL events to game events, window focus, mouse grab and joystick.

#include "i_input.h"

#include <SDL.h>

#include "d_event.h"
#include "g_state.h"
#include "i_system.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_argv.h"
#include "s_sound.h"
#include "v_palette.h"
#include "st_stuff.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "w_wad.h"
#include "vtypes.h"
#include "v_video.h"

// Turns SDL's event queue, mouse motion and joystick state into game events handed to D_PostEvent,
// and keeps the pointer grab in step with focus and game state. I_InitInputs has to come first, as
// it sets mouse_enabled and the cursors. I_StartTic then drains the queue before it reads the
// mouse, so a focus change in the queue already counts for that reading. I_ReadMouse and
// UpdateGrab both follow the decision made in MouseShouldBeGrabbed.
int usemouse = 1;
vboolean mouse_enabled;
vboolean window_focused;

int usejoystick;
int joyleft, joyright, joyup, joydown;
static SDL_Joystick *joystick;

// 0 the system's cursor as found at start, 1 an invisible one.
static SDL_Cursor *cursors[2];

// Synthetic releases of the wheel "keys", each held for at least two tics.
static struct {
  vboolean pending;
  // The gametic of the latest notch; another notch before the release overwrites it and so
  // restarts the wait.
  int tic;
} wheel_press[2];

static Uint8 I_SDLAppState(void)
{
  return SDL_GetAppState();
}

unsigned char (*I_AppState)(void) = I_SDLAppState;

int I_GetModifierKeys(void)
{
  SDLMod mod = SDL_GetModState();
  return (mod & KMOD_SHIFT ? IMOD_SHIFT : 0) | (mod & KMOD_CTRL ? IMOD_CTRL : 0) |
         (mod & KMOD_ALT ? IMOD_ALT : 0) | (mod & KMOD_META ? IMOD_META : 0);
}

int I_SDLtoVornMouseState(unsigned int buttonstate)
{
  // Buttons 1 and 6 held, 0x01 | 0x20 from SDL, become 1 | 8 = 9. Bits of buttons 4 and 5, SDL's
  // wheel, are dropped.
  return (buttonstate & (SDL_BUTTON(1) | SDL_BUTTON(2) | SDL_BUTTON(3))) |
         (buttonstate & SDL_BUTTON(6) ? 8 : 0) | (buttonstate & SDL_BUTTON(7) ? 16 : 0);
}

int I_JoystickAxisValue(int axis)
{
  // Integer division makes a wide dead zone: 29999 / 3000 is 9 and gives 0, while 30000 gives 10.
  // Both extremes, 32767 and -32768, come out as 10 and -10.
  int v = (int16_t)(axis / 3000);
  return v > -10 && v < 10 ? 0 : v;
}

//
// Events
//

void I_GetEvent(void)
{
  event_t event = {};
  SDL_Event e;

  while (SDL_PollEvent(&e)) {
    switch (e.type) {
    case SDL_ACTIVEEVENT:
      UpdateFocus();
      break;

    case SDL_KEYDOWN:
      // These left-Alt combinations are kept from the game by leaving before the post. Only the
      // key-down is swallowed; the matching key-up is still posted.
      if (e.key.keysym.mod & KMOD_LALT) {
        if (e.key.keysym.sym == SDLK_TAB)
          break;
        if (e.key.keysym.sym == SDLK_RETURN) {
          V_ToggleFullscreen();
          break;
        }
        if (e.key.keysym.sym == SDLK_F4) {
          I_SafeExit(0);
          break;
        }
      }
      event.type = ev_keydown;
      event.data1 = e.key.keysym.sym;
      event.wchar = e.key.keysym.unicode;
      D_PostEvent(&event);
      break;

    case SDL_KEYUP:
      event.type = ev_keyup;
      event.data1 = e.key.keysym.sym;
      D_PostEvent(&event);
      break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!mouse_enabled || !window_focused)
        break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int button = e.button.button;
      // A wheel notch has no held state, so it is posted as a key press and its release is made up
      // after the loop. SDL's own button-up for the wheel goes down the ordinary mouse path, where
      // the mask ignores it.
      if (down && (button == SDL_BUTTON_WHEELUP || button == SDL_BUTTON_WHEELDOWN)) {
        int w = button == SDL_BUTTON_WHEELUP ? 0 : 1;
        event.type = ev_keydown;
        event.data1 = w == 0 ? KEYD_MWHEELUP : KEYD_MWHEELDOWN;
        wheel_press[w].pending = vtrue;
        wheel_press[w].tic = gametic;
        D_PostEvent(&event);
        break;
      }
      // SDL's own state already holds a real press; an injected one is added
      // from the event itself.
      unsigned int state = SDL_GetMouseState(NULL, NULL);
      // SDL_BUTTON shifts 1 by button - 1, so a number outside 1 to 32 would shift out of range.
      unsigned int bit = button >= 1 && button <= 32 ? SDL_BUTTON(button) : 0;
      if (down)
        state |= bit;
      else
        state &= ~bit;
      event.type = ev_mouse;
      event.data1 = I_SDLtoVornMouseState(state);
      event.data2 = event.data3 = 0;
      D_PostEvent(&event);
      break;
    }

    case SDL_QUIT:
      S_StartSound(NULL, sfx_swtchn);
      M_QuitVORN(0);
      break;

    default:
      break;
    }
  }

  for (int w = 0; w < 2; w++) {
    // A notch at tic 100 is released once 101 < gametic, at tic 102 at the earliest.
    if (wheel_press[w].pending && wheel_press[w].tic + 1 < gametic) {
      event.type = ev_keyup;
      event.data1 = w == 0 ? KEYD_MWHEELUP : KEYD_MWHEELDOWN;
      D_PostEvent(&event);
      wheel_press[w].pending = vfalse;
    }
  }
}

//
// Mouse
//

void CenterMouse(void)
{
  if (!screen)
    return;
  // Warping the pointer itself counts as motion. Pumping the events and then reading the relative
  // state throws that motion away, so the next I_ReadMouse sees only what the player did.
  SDL_WarpMouse((Uint16)(screen->w / 2), (Uint16)(screen->h / 2));
  SDL_PumpEvents();
  SDL_GetRelativeMouseState(NULL, NULL);
}

void I_ReadMouse(void)
{
  static vboolean grabbed = vtrue;
  if (!usemouse)
    return;
  if (!MouseShouldBeGrabbed()) {
    grabbed = vfalse;
    return;
  }
  // When a windowed game gets the grab back, motion gathered meanwhile would turn the view with a
  // jerk; centring discards it first.
  if (!grabbed && !desired_fullscreen) {
    CenterMouse();
    grabbed = vtrue;
  }

  int x, y;
  SDL_GetRelativeMouseState(&x, &y);
  if (x || y) {
    event_t event = {};
    event.type = ev_mouse;
    event.data1 = I_SDLtoVornMouseState(SDL_GetMouseState(NULL, NULL));
    // Each pixel counts as 32 units. SDL's y grows downwards, so it is negated: 3 pixels up arrive
    // as y = -3 and are posted as 96.
    event.data2 = x << 5;
    event.data3 = (-y) << 5;
    D_PostEvent(&event);
  }
  // Keeps the pointer away from the window's edges, where it would stop reporting motion.
  CenterMouse();
}

vboolean MouseShouldBeGrabbed(void)
{
  if (!window_focused)
    return vfalse;
  // The order of the tests matters: full screen grabs even with the mouse disabled or a menu open,
  // but not without focus.
  if (desired_fullscreen)
    return vtrue;
  if (!mouse_enabled)
    return vfalse;
  // With a walk camera the demo case is reversed: the grab needs demo playback, which the last
  // line refuses.
  if (walkcamera.type)
    return demoplayback && gamestate == GS_LEVEL && !menuactive;
  if (menuactive || paused)
    return vfalse;
  return gamestate == GS_LEVEL && !demoplayback;
}

void ActivateMouse(void)
{
  SDL_WM_GrabInput(SDL_GRAB_ON);
  // The pointer is hidden by a blank cursor, not by SDL_ShowCursor(0), which together with a grab
  // would switch SDL to relative mouse mode.
  if (cursors[1])
    SDL_SetCursor(cursors[1]);
  SDL_ShowCursor(1);
}

void DeactivateMouse(void)
{
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    return;
  SDL_WM_GrabInput(SDL_GRAB_OFF);
  if (cursors[0])
    SDL_SetCursor(cursors[0]);
  SDL_ShowCursor(1);
}

void UpdateGrab(void)
{
  // Remembers the last decision, so SDL is called only when it changes.
  static vboolean currently_grabbed;
  vboolean grab = MouseShouldBeGrabbed();
  if (grab && !currently_grabbed)
    ActivateMouse();
  if (!grab && currently_grabbed)
    DeactivateMouse();
  currently_grabbed = grab;
}

void UpdateFocus(void)
{
  Uint8 state = I_AppState();
  window_focused = (state & SDL_APPINPUTFOCUS) && (state & SDL_APPACTIVE);

  // A full-screen window that comes back may have lost its palette.
  if (desired_fullscreen && window_focused) {
    if (st_palette < 0)
      st_palette = 0;
    V_SetPalette(st_palette);
  }
  // A gamma ramp affects the whole display and not just this window, so focus decides which value
  // is passed.
  if (V_GetMode() == VID_MODEGL && gl_hardware_gamma)
    glq_SetGammaRamp(window_focused ? useglgamma : -1);
}

void I_FreeCursors(void)
{
  // Only the blank cursor was created here; cursors[0] came from SDL and is not freed. Clearing
  // the pointer lets I_InitInputs create it anew.
  if (cursors[1])
    SDL_FreeCursor(cursors[1]);
  cursors[1] = NULL;
}

void I_InitInputs(void)
{
  // An 8 x 1 cursor takes one byte of data and one of mask; zero bits in both make its pixels
  // transparent.
  static Uint8 empty_cursor_data[1];
  mouse_enabled = usemouse && !M_CheckParm("-nomouse");
  SDL_PumpEvents();
  cursors[0] = SDL_GetCursor();
  if (!cursors[1])
    cursors[1] = SDL_CreateCursor(empty_cursor_data, empty_cursor_data, 8, 1, 0, 0);
  if (mouse_enabled) {
    CenterMouse();
    MouseAccelChanging();
  }
  I_InitJoystick();
}

const char *I_GetKeyString(int keycode)
{
  if (keycode <= SDLK_FIRST || keycode >= SDLK_LAST)
    return "unknown key";
  return SDL_GetKeyName((SDLKey)keycode);
}

//
// Joystick
//

static const char *const joystick_prefix = "I_InitJoystick : ";

void I_EndJoystick(void)
{
  lprintf(LO_DEBUG, "I_EndJoystick : closing joystick\n");
  if (joystick && I_PlatformUsableAtExit())
    SDL_JoystickClose(joystick);
  joystick = NULL;
}

void I_InitJoystick(void)
{
  if (!usejoystick)
    return;
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  int num = SDL_NumJoysticks();
  // The setting counts from 1 and SDL from 0: with two devices, 1 and 2 are valid and open indices
  // 0 and 1.
  bool invalid = usejoystick > num || usejoystick < 0;
  if (M_CheckParm("-nojoy") || invalid) {
    if (invalid)
      lprintf(LO_WARN, "%sinvalid joystick %d\n", joystick_prefix, usejoystick);
    else
      lprintf(LO_INFO, "%suser disabled\n", joystick_prefix);
    return;
  }
  joystick = SDL_JoystickOpen(usejoystick - 1);
  const char *name = SDL_JoystickName(usejoystick - 1);
  if (!joystick) {
    lprintf(LO_ERROR, "%serror opening joystick %s\n", joystick_prefix, name ? name : "");
    return;
  }
  atexit(I_EndJoystick);
  lprintf(LO_INFO, "%sopened %s\n", joystick_prefix, name ? name : "");
  joyup = 32767;
  joydown = -32768;
  joyright = 32767;
  joyleft = -32768;
}

void I_PollJoystick(void)
{
  if (!joystick)
    return;
  SDL_JoystickUpdate();
  event_t ev = {};
  ev.type = ev_joystick;
  // Button i sets bit i, so buttons 0 and 3 together give 9.
  for (int i = 0; i < 8; i++)
    if (SDL_JoystickGetButton(joystick, i))
      ev.data1 |= 1 << i;
  ev.data2 = I_JoystickAxisValue(SDL_JoystickGetAxis(joystick, 0));
  ev.data3 = I_JoystickAxisValue(SDL_JoystickGetAxis(joystick, 1));
  D_PostEvent(&ev);
}

void I_StartTic(void)
{
  I_GetEvent();
  I_ReadMouse();
  I_PollJoystick();
}
