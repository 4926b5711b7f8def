// The simple text-screen widgets: buttons, check boxes, radio buttons,
// labels, separators, struts and window actions. Clicks are left-button
// clicks (TXT_MOUSE_LEFT).
#ifndef TXT_CONTROLS_H
#define TXT_CONTROLS_H

#include "txt_widget.h"

struct txt_window_s;

typedef struct {
  txt_widget_t widget;
  char *label;
} txt_button_t;

typedef struct {
  txt_widget_t widget;
  char *label;
  int *variable;
  int inverted;
} txt_checkbox_t;

typedef struct {
  txt_widget_t widget;
  char *label;
  int *variable;
  int value;
} txt_radiobutton_t;

typedef struct {
  txt_widget_t widget;
  char *label;
  char **lines;
  unsigned int num_lines;
  int fgcolor, bgcolor;
} txt_label_t;

typedef struct {
  txt_widget_t widget;
  char *label;
} txt_separator_t;

typedef struct {
  txt_widget_t widget;
  int width, height;
} txt_strut_t;

typedef struct {
  txt_widget_t widget;
  char *label;
  int key;
} txt_window_action_t;

// Enter or a click: "pressed".
txt_button_t *TXT_NewButton(const char *label);
txt_button_t *TXT_NewButton2(const char *label, TxtWidgetSignalFunc func, void *user_data);
void TXT_SetButtonLabel(txt_button_t *button, const char *label);

// Enter, space or a click toggle the variable and emit "changed". The
// bullet shows while the variable's truth differs from `inverted`.
txt_checkbox_t *TXT_NewCheckBox(const char *label, int *variable);
txt_checkbox_t *TXT_NewInvertedCheckBox(const char *label, int *variable);

// Enter, space or a click set the variable to the value; "selected" when it
// changed.
txt_radiobutton_t *TXT_NewRadioButton(const char *label, int *variable, int value);

// Lines split at newlines, each aligned by the widget's alignment; bright
// white on blue unless set. Not selectable.
txt_label_t *TXT_NewLabel(const char *label);
void TXT_SetLabel(txt_label_t *label, const char *value);
void TXT_SetFGColor(txt_label_t *label, int color);
void TXT_SetBGColor(txt_label_t *label, int color);

// A rule across a window with an optional label in bright green.
txt_separator_t *TXT_NewSeparator(const char *label);
void TXT_SetSeparatorLabel(txt_separator_t *separator, const char *label);
int TXT_IsSeparator(void *widget);

txt_strut_t *TXT_NewStrut(int width, int height);
void TXT_SetStrutSize(void *strut, int width, int height);
int TXT_IsStrut(void *widget);

// Its key or a click: "pressed". Drawn as KEY=Label.
txt_window_action_t *TXT_NewWindowAction(int key, const char *label);
// Escape, "Close": closes the window.
txt_window_action_t *TXT_NewWindowEscapeAction(struct txt_window_s *window);
// Escape, "Abort": closes the window.
txt_window_action_t *TXT_NewWindowAbortAction(struct txt_window_s *window);
// Enter, "Select": Enter to the window's content.
txt_window_action_t *TXT_NewWindowSelectAction(struct txt_window_s *window);

// Pads the rest of a widget's row with spaces in the current colours.
void TXT_PadWidget(txt_widget_t *widget);

#endif
