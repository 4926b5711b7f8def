// Console and chat widgets (see hu_conwidget.h).
//
// Sections: the console's life, motion, drawing, events and text; the chat
// line.
//
// The console slides by the millisecond clock, not by tics. A motion stops
// at the end it moves towards; a still console is left where it is (so one
// set to the full screen stays so), and an opening begun in the millisecond
// of a ticker run is not mistaken for a closed console coming to rest.

#include "hu_conwidget.h"

#include <cstdio>
#include <pango/pangocairo.h>

#include "g_state.h"
#include "i_timer.h"
#include "lprintf.h"
#include "v_video.h"
#include "z_zone.h"

//
// The console's life
//

static void HU_ConsoleWidgetLayOut(console_widget_t *cons)
{
  // The line height was measured when the input widget was last reset, so both children must exist
  // and be reset before this runs. The scroll-back stops one text line above the input, and 8
  // pixels stay free below it. With a max_height of 240 and a 16 pixel line, the scroll-back is
  // 200 high and the open console has its input at 216 to 232.
  int ih = cons->input->layout_height;
  HU_InputWidgetSetSize(cons->input, cons->max_width - 16, ih);
  HU_MessageWidgetSetSize(cons->scrollback, cons->max_width, cons->max_height - 2 * ih - 8);
  HU_MessageWidgetSetFGColor(cons->scrollback, 1, 1, 1, 1);
  HU_MessageWidgetSetBGColor(cons->scrollback, 0, 0, 0, 0);
  HU_InputWidgetSetFGColor(cons->input, 1, 1, 1, 1);
  HU_InputWidgetSetBGColor(cons->input, 0, 0, 0, 0);
}

// The y argument is ignored and x counts only until the first draw, because the drawer places both
// children itself on every call. The handler goes to the input widget, which calls it on Enter.
console_widget_t *HU_ConsoleWidgetNew(cairo_t *render_context, int x, int y, int w, int h, input_handler_t handler)
{
  (void)y;
  // Zeroed memory means height 0 and rate 0, a closed console at rest.
  console_widget_t *cons = (console_widget_t *)Z_Calloc(1, sizeof(*cons), PU_STATIC, NULL);
  if (!cons)
    I_Error("HU_ConsoleWidgetNew: calloc failed");
  cons->max_width = w;
  cons->max_height = h;
  cons->scrollback = HU_MessageWidgetNew(render_context, x + 8, 0, w, h, REAL_SCREENHEIGHT / 8);
  cons->input = HU_InputWidgetNew(render_context, x + 8, 0, w - 16, 0, handler);
  HU_MessageWidgetSetFont(cons->scrollback, HU_DEFAULT_FONT);
  HU_InputWidgetSetFont(cons->input, HU_DEFAULT_FONT);
  HU_MessageWidgetSetScrollable(cons->scrollback, true);
  HU_MessageWidgetSetAlignBottom(cons->scrollback, 1);
  // Comes last, since it reads the line height that creating the input widget measured.
  HU_ConsoleWidgetLayOut(cons);
  return cons;
}

// Fits the console to the current screen size and leaves it closed, whatever it was doing. The
// height given at creation is replaced by half the screen.
void HU_ConsoleWidgetReset(console_widget_t *cons, cairo_t *render_context)
{
  cons->scroll_rate = 0;
  cons->height = 0;
  cons->max_height = REAL_SCREENHEIGHT / 2;
  cons->max_width = REAL_SCREENWIDTH;
  HU_MessageWidgetReset(cons->scrollback, render_context);
  // The input must be reset before the layout below, which takes its line height.
  HU_InputWidgetReset(cons->input, render_context);
  HU_MessageWidgetSetScrollAmount(cons->scrollback, REAL_SCREENHEIGHT / 8);
  HU_ConsoleWidgetLayOut(cons);
}

//
// Motion
//

static bool last_run_known;
// Kept outside console_widget_t, so one clock serves whatever console is ticked.
static unsigned last_run_ms;

// Moves the visible height by rate times elapsed milliseconds, then stops it at the end it was
// heading for. The scroll functions only set the rate; the movement happens here.
void HU_ConsoleWidgetTicker(console_widget_t *cons)
{
  unsigned now = I_GetTicks();
  // The first run has no earlier time to measure from. Counting from 0 instead would make a moving
  // console jump to its end.
  if (!last_run_known) {
    last_run_ms = now;
    last_run_known = true;
  }
  // On a screen 480 high the rate is 240 / 150 = 1.6, so 16 ms add 25.6 pixels. The unsigned
  // difference stays right when the counter wraps.
  cons->height += cons->scroll_rate * (double)(now - last_run_ms);
  // Updated on still runs too, so that idle time is not added to the next motion.
  last_run_ms = now;
  if (cons->scroll_rate < 0 && cons->height <= 0) {
    cons->height = 0;
    cons->scroll_rate = 0;
  } else if (cons->scroll_rate > 0 && cons->height >= cons->max_height) {
    cons->height = cons->max_height;
    cons->scroll_rate = 0;
  }
}

void HU_ConsoleWidgetScrollDown(console_widget_t *cons)
{
  cons->scroll_rate = (REAL_SCREENHEIGHT / 2) / (double)HU_CONSOLE_SCROLL_MS;
}

void HU_ConsoleWidgetScrollUp(console_widget_t *cons)
{
  // The rate is the same from any height, so a console set to the full screen takes twice
  // HU_CONSOLE_SCROLL_MS to close.
  cons->scroll_rate = -((REAL_SCREENHEIGHT / 2) / (double)HU_CONSOLE_SCROLL_MS);
}

// A moving console turns round where it is. A still one goes by its height, and one resting
// strictly between the two ends is left alone.
void HU_ConsoleWidgetToggleScroll(console_widget_t *cons)
{
  if (cons->scroll_rate > 0)
    HU_ConsoleWidgetScrollUp(cons);
  else if (cons->scroll_rate < 0)
    HU_ConsoleWidgetScrollDown(cons);
  else if (cons->height >= cons->max_height)
    HU_ConsoleWidgetScrollUp(cons);
  else if (cons->height <= 0)
    HU_ConsoleWidgetScrollDown(cons);
}

void HU_ConsoleWidgetSummon(console_widget_t *cons)
{
  cons->height = cons->max_height;
  // Without this the ticker would carry on an unfinished motion, here a closing one.
  cons->scroll_rate = 0;
}

void HU_ConsoleWidgetBanish(console_widget_t *cons)
{
  cons->height = 0;
  cons->scroll_rate = 0;
}

// Goes past max_height without laying out the children again: they keep their sizes and are drawn
// at the bottom of the taller panel.
void HU_ConsoleWidgetSetFullScreen(console_widget_t *cons)
{
  cons->height = REAL_SCREENHEIGHT;
  cons->scroll_rate = 0;
}

// A closing console is already inactive, so it stops taking events as soon as it starts to close.
// An opening one counts only once the ticker has given it some height.
vboolean HU_ConsoleWidgetActive(console_widget_t *cons)
{
  return cons->scroll_rate >= 0 && cons->height > 0 ? vtrue : vfalse;
}

//
// Drawing and events
//

void HU_ConsoleWidgetDrawer(console_widget_t *cons, cairo_t *render_context)
{
  if (!render_context)
    return;
  int ih = cons->input->layout_height;
  cairo_save(render_context);
  // The children keep their full size and hang partly above the screen during a motion; the clip
  // holds all drawing to the visible part.
  cairo_rectangle(render_context, 0, 0, cons->max_width, cons->height);
  cairo_clip(render_context);
  // Replaces the pixels instead of blending, so the 0.8 alpha does not build up over repeated
  // draws.
  cairo_set_operator(render_context, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(render_context, 0, 0, 0, 0.8);
  cairo_paint(render_context);
  // Both positions follow the lower edge, so the panel slides as one piece. At height 120 of 240
  // the scroll-back starts at -120, and a 16 pixel input line at 96.
  HU_MessageWidgetSetPosition(cons->scrollback, 8, (int)(cons->height - cons->max_height));
  HU_InputWidgetSetPosition(cons->input, 8, (int)(cons->height - (ih + 8)));
  HU_MessageWidgetDrawer(cons->scrollback, render_context);
  HU_InputWidgetDrawer(cons->input, render_context);
  cairo_restore(render_context);
}

vboolean HU_ConsoleWidgetResponder(console_widget_t *cons, event_t *ev)
{
  // Tested before anything else, so the key also opens a closed console, and a backquote can never
  // be typed into the line.
  if (ev->type == ev_keydown && ev->data1 == '`') {
    HU_ConsoleWidgetToggleScroll(cons);
    return vtrue;
  }
  if (!HU_ConsoleWidgetActive(cons))
    return vfalse;
  if (!HU_MessageWidgetResponder(cons->scrollback, ev))
    HU_InputWidgetResponder(cons->input, ev);
  // An active console swallows every event, even one that neither child used.
  return vtrue;
}

const char *HU_ConsoleWidgetGetInputText(console_widget_t *cons)
{
  // Points into the widget's own string; copy it before the text changes.
  return HU_InputWidgetGetText(cons->input);
}

//
// Text
//

void HU_ConsoleWidgetVPrintf(console_widget_t *cons, const char *fmt, va_list args)
{
  if (!fmt)
    return;
  // The formatted string is a temporary that lives until fputs returns, so its c_str() is valid
  // there. No newline is added.
  if (nodrawers)
    fputs(HU_VFormat(fmt, args).c_str(), stdout);
  else
    HU_MessageWidgetVPrintf(cons->scrollback, fmt, args);
}

void HU_ConsoleWidgetPrintf(console_widget_t *cons, const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  HU_ConsoleWidgetVPrintf(cons, fmt, args);
  va_end(args);
}

void HU_ConsoleWidgetMVPrintf(console_widget_t *cons, const char *fmt, va_list args)
{
  if (!fmt)
    return;
  if (nodrawers)
    fputs(HU_VFormat(fmt, args).c_str(), stdout);
  else
    HU_MessageWidgetMVPrintf(cons->scrollback, fmt, args);
}

void HU_ConsoleWidgetMPrintf(console_widget_t *cons, const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  HU_ConsoleWidgetMVPrintf(cons, fmt, args);
  va_end(args);
}

// Shared by the four functions below, which differ in the widget call passed in. The newline flag
// affects standard output only.
static void HU_ConsoleWidgetOut(console_widget_t *cons, const char *message, bool newline,
                                void (*to_widget)(message_widget_t *, const char *))
{
  if (!message)
    return;
  if (nodrawers) {
    fputs(message, stdout);
    if (newline)
      fputc('\n', stdout);
  } else {
    to_widget(cons->scrollback, message);
  }
}

void HU_ConsoleWidgetEcho(console_widget_t *cons, const char *message)
{
  HU_ConsoleWidgetOut(cons, message, true, HU_MessageWidgetEcho);
}

void HU_ConsoleWidgetMEcho(console_widget_t *cons, const char *message)
{
  HU_ConsoleWidgetOut(cons, message, true, HU_MessageWidgetMEcho);
}

void HU_ConsoleWidgetWrite(console_widget_t *cons, const char *message)
{
  HU_ConsoleWidgetOut(cons, message, false, HU_MessageWidgetWrite);
}

void HU_ConsoleWidgetMWrite(console_widget_t *cons, const char *message)
{
  HU_ConsoleWidgetOut(cons, message, false, HU_MessageWidgetMWrite);
}

//
// The chat line
//

static void HU_ChatWidgetFit(chat_widget_t *cw)
{
  // Overrides the width and height passed at creation: the line spans the screen and is one text
  // line high.
  HU_InputWidgetSetSize(cw->input, REAL_SCREENWIDTH, cw->input->layout_height);
}

chat_widget_t *HU_ChatWidgetNew(cairo_t *render_context, int x, int y, int w, int h, chat_handler_t handler)
{
  chat_widget_t *cw = (chat_widget_t *)Z_Calloc(1, sizeof(*cw), PU_STATIC, NULL);
  if (!cw)
    I_Error("HU_ChatWidgetNew: calloc failed");
  // No handler is given to the input widget, because HU_ChatWidgetResponder takes Enter before the
  // input can see it.
  cw->input = HU_InputWidgetNew(render_context, x, y, w, h, NULL);
  HU_InputWidgetSetFont(cw->input, HU_DEFAULT_FONT);
  HU_ChatWidgetFit(cw);
  HU_InputWidgetSetFGColor(cw->input, 1, 1, 1, 1);
  HU_InputWidgetSetBGColor(cw->input, 0, 0, 0, 0);
  cw->handleInput = handler;
  cw->active = false;
  return cw;
}

// Keeps the typed text and the active state; only the layout and size are renewed.
void HU_ChatWidgetReset(chat_widget_t *cw, cairo_t *render_context)
{
  HU_InputWidgetReset(cw->input, render_context);
  HU_ChatWidgetFit(cw);
}

void HU_ChatWidgetSetPosition(chat_widget_t *cw, int x, int y)
{
  HU_InputWidgetSetPosition(cw->input, x, y);
}

void HU_ChatWidgetMoveToBottom(chat_widget_t *cw, int baseline)
{
  // Uses the current height, so set that first: a 16 pixel line with its baseline at 480 is put at
  // y 464.
  HU_InputWidgetSetPosition(cw->input, cw->input->x, baseline - cw->input->height);
}

// Lasts until the next HU_ChatWidgetReset, which fits the widget to one line again.
void HU_ChatWidgetSetHeightByLines(chat_widget_t *cw, int lines)
{
  HU_InputWidgetSetHeightByLines(cw->input, lines);
}

void HU_ChatWidgetSetFGColor(chat_widget_t *cw, float r, float g, float b, float a)
{
  HU_InputWidgetSetFGColor(cw->input, r, g, b, a);
}

void HU_ChatWidgetSetBGColor(chat_widget_t *cw, float r, float g, float b, float a)
{
  HU_InputWidgetSetBGColor(cw->input, r, g, b, a);
}

void HU_ChatWidgetDrawer(chat_widget_t *cw, cairo_t *render_context)
{
  HU_InputWidgetDrawer(cw->input, render_context);
}

const char *HU_ChatWidgetGetInputText(chat_widget_t *cw)
{
  return HU_InputWidgetGetText(cw->input);
}

// Counts bytes, not characters: a decomposed "é" counts as 3.
size_t HU_ChatWidgetGetTextLength(chat_widget_t *cw)
{
  return HU_InputWidgetGetTextLength(cw->input);
}

void HU_ChatWidgetClear(chat_widget_t *cw)
{
  HU_InputWidgetClear(cw->input);
}

void HU_ChatWidgetActivate(chat_widget_t *cw)
{
  cw->active = true;
}

void HU_ChatWidgetDeactivate(chat_widget_t *cw)
{
  cw->active = false;
  HU_InputWidgetClear(cw->input);
}

vboolean HU_ChatWidgetActive(chat_widget_t *cw)
{
  return cw->active ? vtrue : vfalse;
}

vboolean HU_ChatWidgetResponder(chat_widget_t *cw, event_t *ev)
{
  if (!cw->active || ev->type != ev_keydown)
    return vfalse;
  // Drops the line without calling the handler.
  if (ev->data1 == 27) {
    HU_ChatWidgetDeactivate(cw);
    return vtrue;
  }
  if (ev->data1 == 13) {
    // The handler must run before the deactivation, which clears the text it reads. If it
    // activates the line again, the deactivation below undoes that.
    if (cw->handleInput)
      cw->handleInput(cw);
    HU_ChatWidgetDeactivate(cw);
    return vtrue;
  }
  return HU_InputWidgetResponder(cw->input, ev);
}
