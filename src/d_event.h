// Input events and their routing through the responders.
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

typedef struct event_s {
  evtype_t type;
  int data1;       // key code; mouse or joystick button bits
  int data2;       // mouse: horizontal motion; joystick: horizontal axis
  int data3;       // mouse: vertical motion; joystick: vertical axis
  uint16_t wchar;  // key-down: the typed character
} event_t;

// The modifier keys held at the current event, for the menus and widgets.
typedef struct keybindings_s {
  vboolean shiftdown, ctrldown, altdown, metadown, lsuperdown, rsuperdown;
} keybindings_t;

extern keybindings_t keybindings;

// Offers one event to the responders in their fixed order.
void D_PostEvent(event_t *ev);

#endif
