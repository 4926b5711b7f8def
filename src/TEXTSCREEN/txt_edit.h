// Text-screen widgets that edit a value: input boxes (text or an integer)
// and spin controls (an integer or a float between bounds).
#ifndef TXT_EDIT_H
#define TXT_EDIT_H

#include "txt_widget.h"

typedef enum { TXT_INPUT_TEXT, TXT_INPUT_INT } txt_input_kind_t;

typedef struct {
  txt_widget_t widget;
  txt_input_kind_t kind;
  void *value;  // char ** (a malloc'ed text or null) or int *
  int size;     // characters that can be typed
  int editing;
  char *buffer;
} txt_inputbox_t;

typedef enum { TXT_SPIN_INT, TXT_SPIN_FLOAT } txt_spin_kind_t;

typedef struct {
  txt_widget_t widget;
  txt_spin_kind_t kind;
  void *value;  // int * or float *
  float min, max, step;
  int editing;
  char *buffer;
} txt_spincontrol_t;

// Enter starts editing (a text box from its value, a number box empty);
// while editing, typed characters (a number box: digits) go in up to `size`,
// backspace deletes, Escape cancels and Enter stores: a text box replaces
// its value with a copy (freeing the old one) and emits "changed", a number
// box stores the decimal value. A click acts as Enter when not editing.
txt_inputbox_t *TXT_NewInputBox(char **value, int size);
txt_inputbox_t *TXT_NewIntInputBox(int *value, int size);

// Left and right arrows step down and up within the bounds; Enter edits the
// number (digits, "-" and "."); a click on the first two cells steps down,
// on the last two up.
txt_spincontrol_t *TXT_NewSpinControl(int *value, int min, int max);
txt_spincontrol_t *TXT_NewFloatSpinControl(float *value, float min, float max);

#endif
