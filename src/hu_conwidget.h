// Console and chat widgets, built from the message and input widgets: the
// drop-down console (a scroll-back above a command line, sliding down over
// the top half of the screen) and the chat line.
#ifndef HU_CONWIDGET_H
#define HU_CONWIDGET_H

#include <cstdarg>

#include "hu_inputwidget.h"
#include "hu_msgwidget.h"

typedef struct {
  message_widget_t *scrollback;
  input_widget_t *input;
  double scroll_rate;  // pixels a millisecond: opening above 0, closing below
  double height;       // the visible height
  int max_width, max_height;
} console_widget_t;

struct chat_widget_s;
typedef void (*chat_handler_t)(struct chat_widget_s *cw);

typedef struct chat_widget_s {
  input_widget_t *input;
  bool active;
  chat_handler_t handleInput;
} chat_widget_t;

// A full opening or closing takes this long.
#define HU_CONSOLE_SCROLL_MS 150

console_widget_t *HU_ConsoleWidgetNew(cairo_t *render_context, int x, int y, int w, int h, input_handler_t handler);
void HU_ConsoleWidgetReset(console_widget_t *cons, cairo_t *render_context);
void HU_ConsoleWidgetTicker(console_widget_t *cons);
void HU_ConsoleWidgetDrawer(console_widget_t *cons, cairo_t *render_context);
vboolean HU_ConsoleWidgetResponder(console_widget_t *cons, event_t *ev);
void HU_ConsoleWidgetScrollDown(console_widget_t *cons);
void HU_ConsoleWidgetScrollUp(console_widget_t *cons);
void HU_ConsoleWidgetToggleScroll(console_widget_t *cons);
void HU_ConsoleWidgetSummon(console_widget_t *cons);
void HU_ConsoleWidgetBanish(console_widget_t *cons);
void HU_ConsoleWidgetSetFullScreen(console_widget_t *cons);
vboolean HU_ConsoleWidgetActive(console_widget_t *cons);
const char *HU_ConsoleWidgetGetInputText(console_widget_t *cons);

// Text for the scroll-back; with drawing off it goes to standard output.
void HU_ConsoleWidgetPrintf(console_widget_t *cons, const char *fmt, ...) VORN_PRINTF(2, 3);
void HU_ConsoleWidgetVPrintf(console_widget_t *cons, const char *fmt, va_list args);
void HU_ConsoleWidgetMPrintf(console_widget_t *cons, const char *fmt, ...) VORN_PRINTF(2, 3);
void HU_ConsoleWidgetMVPrintf(console_widget_t *cons, const char *fmt, va_list args);
void HU_ConsoleWidgetEcho(console_widget_t *cons, const char *message);
void HU_ConsoleWidgetMEcho(console_widget_t *cons, const char *message);
void HU_ConsoleWidgetWrite(console_widget_t *cons, const char *message);
void HU_ConsoleWidgetMWrite(console_widget_t *cons, const char *message);

chat_widget_t *HU_ChatWidgetNew(cairo_t *render_context, int x, int y, int w, int h, chat_handler_t handler);
void HU_ChatWidgetReset(chat_widget_t *cw, cairo_t *render_context);
void HU_ChatWidgetSetPosition(chat_widget_t *cw, int x, int y);
// Puts the line's bottom at `baseline`.
void HU_ChatWidgetMoveToBottom(chat_widget_t *cw, int baseline);
void HU_ChatWidgetSetHeightByLines(chat_widget_t *cw, int lines);
void HU_ChatWidgetSetFGColor(chat_widget_t *cw, float r, float g, float b, float a);
void HU_ChatWidgetSetBGColor(chat_widget_t *cw, float r, float g, float b, float a);
void HU_ChatWidgetDrawer(chat_widget_t *cw, cairo_t *render_context);
const char *HU_ChatWidgetGetInputText(chat_widget_t *cw);
size_t HU_ChatWidgetGetTextLength(chat_widget_t *cw);
void HU_ChatWidgetClear(chat_widget_t *cw);
void HU_ChatWidgetActivate(chat_widget_t *cw);
void HU_ChatWidgetDeactivate(chat_widget_t *cw);
vboolean HU_ChatWidgetActive(chat_widget_t *cw);
vboolean HU_ChatWidgetResponder(chat_widget_t *cw, event_t *ev);

#endif
