// Windows: a one-column table in a frame, with an optional title, up to three
// window actions under the content (left, centre, right), listeners for keys
// and clicks, placed by an anchor and an alignment.
#ifndef TXT_WINDOW_H
#define TXT_WINDOW_H

#include "txt_table.h"

typedef enum {
  TXT_HORIZ_LEFT_ACTION,
  TXT_HORIZ_CENTER_ACTION,
  TXT_HORIZ_RIGHT_ACTION,
} txt_window_action_position_t;

struct txt_window_s;
// 1 when the listener took the key or click.
typedef int (*TxtWindowKeyPress)(struct txt_window_s *window, int key, void *user_data);
typedef int (*TxtWindowMousePress)(struct txt_window_s *window, int x, int y, int button, void *user_data);

typedef struct txt_window_s {
  txt_table_t table;
  char *title;
  txt_vert_align_t vert_align;
  txt_horiz_align_t horiz_align;
  int x, y;  // the anchor
  txt_widget_t *actions[3];
  TxtWindowKeyPress key_listener;
  void *key_listener_data;
  TxtWindowMousePress mouse_listener;
  void *mouse_listener_data;
  // Computed by the layout.
  int window_x, window_y;
  unsigned int window_w, window_h;
} txt_window_t;

extern const txt_widget_class_t txt_window_class;

// Centred at (40, 12), a separator as its first content, the escape action on
// the left and the select action on the right; added to the desktop.
txt_window_t *TXT_NewWindow(const char *title);
// Emits "closed", then takes the window off the desktop and frees it.
void TXT_CloseWindow(txt_window_t *window);
void TXT_SetWindowPosition(txt_window_t *window, txt_horiz_align_t horiz_align, txt_vert_align_t vert_align, int x,
                           int y);
// Destroys the action it replaces; null leaves the place empty.
void TXT_SetWindowAction(txt_window_t *window, txt_window_action_position_t position, void *action);
void TXT_SetKeyListener(txt_window_t *window, TxtWindowKeyPress key_listener, void *user_data);
void TXT_SetMouseListener(txt_window_t *window, TxtWindowMousePress mouse_listener, void *user_data);
void TXT_LayoutWindow(txt_window_t *window);
void TXT_DrawWindow(txt_window_t *window, int selected);

#endif
