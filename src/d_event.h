// Input events: the record the platform layer posts for every key, mouse and
// joystick change, and the entry point that routes it to the responders.
#ifndef D_EVENT_H
#define D_EVENT_H

#include <cstdint>

#include "vtypes.h"

typedef enum {
  ev_none,
  ev_keydown,
  ev_keyup,
  ev_mouse,
  ev_joystick,
} evtype_t;

typedef struct {
  evtype_t type;
  int data1;       // key code; mouse or joystick button bits
  int data2;       // mouse: horizontal motion; joystick: horizontal axis
  int data3;       // mouse: vertical motion; joystick: vertical axis
  uint16_t wchar;  // key-down: the typed character
} event_t;

// The modifier keys held at the current event.
typedef struct {
  vboolean shiftdown;
  vboolean ctrldown;
  vboolean altdown;
  vboolean metadown;
  vboolean lsuperdown;
  vboolean rsuperdown;
} keybindings_t;

extern keybindings_t keybindings;

// Key codes are the platform's key symbol numbers; the few the engine's own
// code names are these. 4 and 5 name no key: they are the mouse wheel.
enum {
  KEYD_TAB = 9,
  KEYD_ENTER = 13,
  KEYD_ESCAPE = 27,
  KEYD_MWHEELUP = 4,
  KEYD_MWHEELDOWN = 5,
  KEYD_F4 = 285,
  KEYD_LSUPER = 311,
  KEYD_RSUPER = 312,
};

// Routes one event at once; the caller may reuse the record afterwards.
void D_PostEvent(event_t *ev);

// The responder chain behind D_PostEvent (D_RespondToEvent). Tests put a
// recorder here to see what reaches the game.
extern void (*D_RouteEvent)(event_t *ev);

#endif
