// Input line widget: a one-line UTF-8 text entry drawn with Pango on a cairo
// context, with a prompt chevron, sideways scrolling that keeps the cursor in
// view and a blinking cursor; Enter hands the line to a handler.
#ifndef HU_INPUTWIDGET_H
#define HU_INPUTWIDGET_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "d_event.h"
#include "hu_msgwidget.h"
#include "vtypes.h"

struct input_widget_s;
typedef void (*input_handler_t)(struct input_widget_s *iw);

typedef struct input_widget_s {
  std::string *buf;  // the text, UTF-8
  PangoContext *layout_context;
  PangoLayout *layout;
  char *font_description;
  int x, y, width, height;
  hu_color_t fg_color, bg_color, curs_color;
  int layout_width;
  int layout_height;  // one line of text, measured at reset
  size_t cursor;      // byte index in buf
  uint32_t cursor_active;  // the tic of the last edit or cursor move
  input_handler_t handleInput;
  bool needs_rebuilding;
} input_widget_t;

input_widget_t *HU_InputWidgetNew(cairo_t *render_context, int x, int y, int w, int h, input_handler_t handler);
void HU_InputWidgetReset(input_widget_t *iw, cairo_t *render_context);
void HU_InputWidgetRebuild(input_widget_t *iw, cairo_t *render_context);
void HU_InputWidgetDrawer(input_widget_t *iw, cairo_t *render_context);
vboolean HU_InputWidgetResponder(input_widget_t *iw, event_t *ev);

const char *HU_InputWidgetGetText(input_widget_t *iw);
size_t HU_InputWidgetGetTextLength(input_widget_t *iw);
void HU_InputWidgetClear(input_widget_t *iw);

void HU_InputWidgetGetSize(input_widget_t *iw, int *w, int *h);
void HU_InputWidgetSetSize(input_widget_t *iw, int w, int h);
void HU_InputWidgetGetPosition(input_widget_t *iw, int *x, int *y);
void HU_InputWidgetSetPosition(input_widget_t *iw, int x, int y);
void HU_InputWidgetGetLayoutSize(input_widget_t *iw, int *w, int *h);
void HU_InputWidgetSetFGColor(input_widget_t *iw, float r, float g, float b, float a);
void HU_InputWidgetSetBGColor(input_widget_t *iw, float r, float g, float b, float a);
void HU_InputWidgetSetCursorColor(input_widget_t *iw, float r, float g, float b, float a);
void HU_InputWidgetSetFont(input_widget_t *iw, const char *font);
void HU_InputWidgetSetHeightByLines(input_widget_t *iw, int lines);

#endif
