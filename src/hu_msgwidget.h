// Rich-text message widget: a multi-line text area that lays out Pango markup
// and draws it on a cairo context (the console's scroll-back), and the capped
// markup buffer it and the console front end keep their text in.
#ifndef HU_MSGWIDGET_H
#define HU_MSGWIDGET_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "d_event.h"
#include "vtypes.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

typedef struct {
  float r, g, b, a;  // 0..1
} hu_color_t;

// The font every rich-text widget starts with.
#define HU_DEFAULT_FONT "Monkirta Pursuit NC 10"

// Markup text that keeps its newest `cap` bytes, dropping whole lines from
// the front. A cut never falls inside a piece of markup that spans lines, so
// what is kept stays valid markup.
typedef struct {
  std::string text;
  size_t cap;
  size_t dropped;  // bytes dropped from the front so far
  // Pieces with newlines inside them, as offsets counted from the very
  // first byte ever appended: [start, end).
  std::deque<std::pair<size_t, size_t>> joined;
} hu_textbuf_t;

#define HU_TEXTBUF_CAP (256 * 1024)

void HU_TextBufInit(hu_textbuf_t *b, size_t cap);
// Appends valid markup.
void HU_TextBufAppend(hu_textbuf_t *b, const std::string &markup);
void HU_TextBufClear(hu_textbuf_t *b);

// Console text as the widgets store it: valid UTF-8 (invalid bytes become
// replacement characters), then escaped for markup.
std::string HU_EscapeText(const char *text);
// Valid UTF-8 markup as given, or escaped when it does not parse.
std::string HU_CheckedMarkup(const char *markup);
// The text a markup string shows, without its tags; an unparsable string
// as it is.
std::string HU_MarkupToText(const char *markup);
// printf into a string with the engine's bounded formatter.
std::string HU_VFormat(const char *fmt, va_list va);

// The laid-out text, in pieces of whole lines (see hu_msgwidget.cpp).
struct hu_pieces_s;

typedef struct {
  hu_textbuf_t *buf;
  PangoContext *layout_context;
  struct hu_pieces_s *pieces;
  int base_line_height;  // -1 until measured
  int base_layout_width, base_layout_height;
  char *font_description;
  int x, y, width, height;
  hu_color_t fg_color, bg_color;
  int layout_width, layout_height;
  bool needs_rebuilding;
  bool needs_rebuilding_all;  // the size or font changed: every piece again
  int align_bottom;
  double offset;  // vertical scroll in pixels; -1 after a reset
  int line_count;
  bool scrollable;
  int scroll_amount;
  bool retractable;
  double retraction_rate;  // pixels a millisecond
  uint64_t last_retraction;
  int retraction_timeout;
  double retraction_target;
} message_widget_t;

message_widget_t *HU_MessageWidgetNew(cairo_t *render_context, int x, int y, int w, int h, int scroll_amount);
// Takes the buffer over.
message_widget_t *HU_MessageWidgetNewBuf(cairo_t *render_context, hu_textbuf_t *buf, int x, int y, int w, int h,
                                         int scroll_amount);
void HU_MessageWidgetReset(message_widget_t *mw, cairo_t *render_context);
void HU_MessageWidgetRebuild(message_widget_t *mw, cairo_t *render_context);
void HU_MessageWidgetDrawer(message_widget_t *mw, cairo_t *render_context);
void HU_MessageWidgetTicker(void);
vboolean HU_MessageWidgetResponder(message_widget_t *mw, event_t *ev);

void HU_MessageWidgetSetBuf(message_widget_t *mw, hu_textbuf_t *buf);
void HU_MessageWidgetSetAlignBottom(message_widget_t *mw, int align_bottom);
void HU_MessageWidgetGetSize(message_widget_t *mw, int *w, int *h);
void HU_MessageWidgetSetSize(message_widget_t *mw, int w, int h);
void HU_MessageWidgetGetPosition(message_widget_t *mw, int *x, int *y);
void HU_MessageWidgetSetPosition(message_widget_t *mw, int x, int y);
void HU_MessageWidgetGetLayoutSize(message_widget_t *mw, int *w, int *h);
void HU_MessageWidgetSetFGColor(message_widget_t *mw, float r, float g, float b, float a);
void HU_MessageWidgetSetBGColor(message_widget_t *mw, float r, float g, float b, float a);
void HU_MessageWidgetSetFont(message_widget_t *mw, const char *font);
void HU_MessageWidgetSetScrollAmount(message_widget_t *mw, int scroll_amount);
vboolean HU_MessageWidgetHasContent(message_widget_t *mw);
void HU_MessageWidgetSetHeightByLines(message_widget_t *mw, int lines);
void HU_MessageWidgetSetScrollable(message_widget_t *mw, bool scrollable);
void HU_MessageWidgetSetRetractable(message_widget_t *mw, bool retractable);
void HU_MessageWidgetRetract(message_widget_t *mw);

// Text: the plain kinds escape what they are given, the M kinds take markup.
void HU_MessageWidgetPrintf(message_widget_t *mw, const char *fmt, ...) VORN_PRINTF(2, 3);
void HU_MessageWidgetVPrintf(message_widget_t *mw, const char *fmt, va_list args);
void HU_MessageWidgetMPrintf(message_widget_t *mw, const char *fmt, ...) VORN_PRINTF(2, 3);
void HU_MessageWidgetMVPrintf(message_widget_t *mw, const char *fmt, va_list args);
void HU_MessageWidgetEcho(message_widget_t *mw, const char *message);
void HU_MessageWidgetMEcho(message_widget_t *mw, const char *message);
void HU_MessageWidgetWrite(message_widget_t *mw, const char *message);
void HU_MessageWidgetMWrite(message_widget_t *mw, const char *message);
void HU_MessageWidgetClear(message_widget_t *mw);

// The text as laid out (the pieces joined) and its number of lines.
std::string HU_MessageWidgetLaidOutText(message_widget_t *mw);
int HU_MessageWidgetLineCount(message_widget_t *mw);

// The cairo font options every rich-text widget lays out with: full hinting,
// hinted metrics, sub-pixel anti-aliasing, at 96 dots per inch.
void HU_SetLayoutOptions(PangoContext *context);

#endif
