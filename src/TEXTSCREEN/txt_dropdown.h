// Text-screen drop-down lists and scroll panes.
#ifndef TXT_DROPDOWN_H
#define TXT_DROPDOWN_H

#include "txt_widget.h"

typedef struct {
  txt_widget_t widget;
  int *variable;
  const char **values;
  int num_values;
} txt_dropdown_list_t;

typedef struct {
  txt_widget_t widget;
  int w, h;                // the size asked for: 0 or less follows the child
  int x, y;                // the scroll offsets
  int expand_w, expand_h;  // the view's size, computed
  txt_widget_t *child;
} txt_scrollpane_t;

// Shows the chosen value ("???" when the variable is out of range); Enter or
// a click opens a selector window over it, one button per value: choosing
// stores the index, emits "changed" and closes; Escape closes.
txt_dropdown_list_t *TXT_NewDropdownList(int *variable, const char **values, int num_values);

// A view of `w` by `h` cells on a larger child, with scrollbars where the
// child is larger; keys go to the child first.
txt_scrollpane_t *TXT_NewScrollPane(int w, int h, void *child);

#endif
