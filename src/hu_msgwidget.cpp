// Rich-text message widget (see hu_msgwidget.h).
//
// Sections: console text (escaping, checking and stripping markup); the
// capped buffer; the widget's life and layout; drawing; settings; text.
//
// Text reaches the widget from anywhere (lump names, patch texts, peers'
// names and chat), so it is made valid UTF-8 and escaped or checked before it
// is stored: the buffer is always valid markup. Should a part of it still
// fail to parse, that part is shown as plain text rather than nothing.
//
// The text is laid out in pieces of at most HU_PIECE_LINES lines, cut at
// line ends that no markup spans: Pango lays a paragraph out on its own, so
// the pieces stacked draw exactly what one layout of the whole text would,
// but new text lays out only the last piece again, and a draw shows only the
// pieces in view. (One layout of a long scroll-back costs time that grows
// with the square of its length.)

#include "hu_msgwidget.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <vector>

#include "i_input.h"
#include "lprintf.h"
#include "z_zone.h"

//
// Console text
//

static std::string HU_TakeGString(gchar *s)
{
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

static std::string HU_ValidUTF8(const char *text)
{
  return HU_TakeGString(g_utf8_make_valid(text, -1));
}

std::string HU_EscapeText(const char *text)
{
  std::string valid = HU_ValidUTF8(text);
  return HU_TakeGString(g_markup_escape_text(valid.c_str(), (gssize)valid.size()));
}

std::string HU_CheckedMarkup(const char *markup)
{
  std::string valid = HU_ValidUTF8(markup);
  if (pango_parse_markup(valid.c_str(), (int)valid.size(), 0, NULL, NULL, NULL, NULL))
    return valid;
  return HU_TakeGString(g_markup_escape_text(valid.c_str(), (gssize)valid.size()));
}

std::string HU_MarkupToText(const char *markup)
{
  char *text = NULL;
  if (pango_parse_markup(markup, -1, 0, NULL, &text, NULL, NULL))
    return HU_TakeGString(text);
  return markup;
}

std::string HU_VFormat(const char *fmt, va_list va)
{
  char small[512];
  va_list vc;
  va_copy(vc, va);
  int len = vorn_vsnprintf(small, sizeof(small), fmt, vc);
  va_end(vc);
  if (len < 0)
    return "";
  if (len < (int)sizeof(small))
    return std::string(small, (size_t)len);
  std::string big((size_t)len + 1, '\0');
  va_copy(vc, va);
  vorn_vsnprintf(big.data(), big.size(), fmt, vc);
  va_end(vc);
  big.resize((size_t)len);
  return big;
}

//
// The capped buffer
//

void HU_TextBufInit(hu_textbuf_t *b, size_t cap)
{
  b->text.clear();
  b->cap = cap;
  b->dropped = 0;
  b->joined.clear();
}

void HU_TextBufClear(hu_textbuf_t *b)
{
  b->dropped += b->text.size();
  b->text.clear();
  b->joined.clear();
}

void HU_TextBufAppend(hu_textbuf_t *b, const std::string &markup)
{
  size_t start = b->dropped + b->text.size();
  size_t nl = markup.find('\n');
  // Only tags can span lines; escaped text and entities never do.
  if (nl != std::string::npos && nl + 1 < markup.size() && markup.find('<') != std::string::npos)
    b->joined.push_back({start, start + markup.size()});
  b->text += markup;
  if (b->text.size() <= b->cap)
    return;

  // The first line start at or after the cut that is not inside a piece
  // whose lines belong together.
  size_t p = b->text.size() - b->cap;
  for (;;) {
    size_t at = b->text.find('\n', p - 1);
    p = at == std::string::npos ? b->text.size() : at + 1;
    size_t abs = b->dropped + p;
    auto inside = std::find_if(b->joined.begin(), b->joined.end(),
                               [&](const std::pair<size_t, size_t> &j) { return j.first < abs && abs < j.second; });
    if (inside == b->joined.end())
      break;
    p = inside->second - b->dropped;
    if (p >= b->text.size() || b->text[p - 1] == '\n')
      break;
  }
  b->text.erase(0, p);
  b->dropped += p;
  while (!b->joined.empty() && b->joined.front().second <= b->dropped)
    b->joined.pop_front();
}

//
// The widget's life and layout
//

void HU_SetLayoutOptions(PangoContext *context)
{
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

// A piece of the text: [start, end) counted from the first byte ever
// appended; a piece but the last ends just after a newline, which its layout
// leaves out (it separates the piece from the next).
typedef struct {
  size_t start, end;
  PangoLayout *layout;
  int width, height;  // Pango units
  bool dirty;
} hu_piece_t;

struct hu_pieces_s {
  std::vector<hu_piece_t> list;
};

enum { HU_PIECE_LINES = 64 };

static void HU_FreePieces(message_widget_t *mw)
{
  for (hu_piece_t &p : mw->pieces->list)
    g_object_unref(p.layout);
  mw->pieces->list.clear();
}

message_widget_t *HU_MessageWidgetNewBuf(cairo_t *render_context, hu_textbuf_t *buf, int x, int y, int w, int h,
                                         int scroll_amount)
{
  message_widget_t *mw = (message_widget_t *)Z_Calloc(1, sizeof(*mw), PU_STATIC, NULL);
  if (!mw)
    I_Error("HU_MessageWidgetNew: calloc failed");
  mw->buf = buf;
  mw->pieces = new hu_pieces_s;
  mw->font_description = Z_Strdup(HU_DEFAULT_FONT, PU_STATIC, NULL);
  mw->x = x;
  mw->y = y;
  mw->width = w;
  mw->height = h;
  mw->fg_color = {1.0f, 1.0f, 1.0f, 1.0f};
  mw->bg_color = {0.0f, 0.0f, 0.0f, 0.0f};
  mw->scroll_amount = scroll_amount;
  HU_MessageWidgetReset(mw, render_context);
  return mw;
}

message_widget_t *HU_MessageWidgetNew(cairo_t *render_context, int x, int y, int w, int h, int scroll_amount)
{
  hu_textbuf_t *buf = new hu_textbuf_t;
  HU_TextBufInit(buf, HU_TEXTBUF_CAP);
  return HU_MessageWidgetNewBuf(render_context, buf, x, y, w, h, scroll_amount);
}

void HU_MessageWidgetReset(message_widget_t *mw, cairo_t *render_context)
{
  HU_FreePieces(mw);
  if (mw->layout_context)
    g_object_unref(mw->layout_context);

  PangoFontMap *def = pango_cairo_font_map_get_default();
  cairo_font_type_t type = pango_cairo_font_map_get_font_type(PANGO_CAIRO_FONT_MAP(def));
  PangoFontMap *map = pango_cairo_font_map_new_for_font_type(type);
  if (!map)
    map = (PangoFontMap *)g_object_ref(def);
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
  mw->layout_context = pango_font_map_create_context(map);
  g_object_unref(map);
  HU_SetLayoutOptions(mw->layout_context);
  if (render_context)
    pango_cairo_update_context(render_context, mw->layout_context);

  mw->base_line_height = -1;
  mw->base_layout_width = -1;
  mw->base_layout_height = -1;
  mw->offset = -1;
  mw->needs_rebuilding = true;
}

// Whether a piece may begin at `at` (just after a newline): no markup piece
// of the buffer spans it.
static bool HU_CanCutAt(const hu_textbuf_t *b, size_t at)
{
  for (const auto &j : b->joined)
    if (j.first < at && at < j.second)
      return false;
  return true;
}

// The piece's text laid out: markup when it parses, else as it is.
static void HU_LayOutPiece(message_widget_t *mw, hu_piece_t *p, bool last, cairo_t *render_context)
{
  const hu_textbuf_t *b = mw->buf;
  size_t len = p->end - p->start;
  if (!last && len > 0)
    len--;  // the newline between this piece and the next
  const char *text = b->text.c_str() + (p->start - b->dropped);
  PangoAttrList *attrs = NULL;
  char *plain = NULL;
  if (pango_parse_markup(text, (int)len, 0, &attrs, &plain, NULL, NULL)) {
    pango_layout_set_text(p->layout, plain, -1);
    pango_layout_set_attributes(p->layout, attrs);
    pango_attr_list_unref(attrs);
    g_free(plain);
  } else {
    pango_layout_set_attributes(p->layout, NULL);
    std::string valid = HU_ValidUTF8(std::string(text, len).c_str());
    pango_layout_set_text(p->layout, valid.c_str(), (int)valid.size());
  }
  PangoFontDescription *desc = pango_font_description_from_string(mw->font_description);
  pango_layout_set_font_description(p->layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_width(p->layout, mw->width * PANGO_SCALE);
  pango_layout_set_wrap(p->layout, PANGO_WRAP_WORD_CHAR);
  if (render_context)
    pango_cairo_update_layout(render_context, p->layout);
  pango_layout_get_size(p->layout, &p->width, &p->height);
  p->dirty = false;
}

static hu_piece_t HU_NewPiece(message_widget_t *mw, size_t start, size_t end)
{
  return {start, end, pango_layout_new(mw->layout_context), 0, 0, true};
}

void HU_MessageWidgetRebuild(message_widget_t *mw, cairo_t *render_context)
{
  const hu_textbuf_t *b = mw->buf;
  std::vector<hu_piece_t> &list = mw->pieces->list;
  const size_t first = b->dropped, last = b->dropped + b->text.size();

  // Pieces the buffer has dropped go; one it has cut into starts anew.
  while (!list.empty() && (list.front().end <= first || list.front().start > last)) {
    g_object_unref(list.front().layout);
    list.erase(list.begin());
  }
  if (list.empty())
    list.push_back(HU_NewPiece(mw, first, first));
  if (list.front().start < first) {
    list.front().start = first;
    list.front().dirty = true;
  }
  if (list.back().end != last) {
    list.back().end = last;
    list.back().dirty = true;
  }
  // The last piece is split once it holds more lines than a piece may.
  for (;;) {
    hu_piece_t &tail = list.back();
    int lines = 0;
    size_t cut = 0;
    for (size_t at = tail.start; at < tail.end; at++) {
      if (b->text[at - first] != '\n' || !HU_CanCutAt(b, at + 1) || at + 1 >= tail.end)
        continue;
      if (++lines == HU_PIECE_LINES) {
        cut = at + 1;
        break;
      }
    }
    if (!cut)
      break;
    hu_piece_t next = HU_NewPiece(mw, cut, tail.end);
    tail.end = cut;
    tail.dirty = true;
    list.push_back(next);
  }

  for (size_t i = 0; i < list.size(); i++)
    if (list[i].dirty || mw->needs_rebuilding_all)
      HU_LayOutPiece(mw, &list[i], i + 1 == list.size(), render_context);
  mw->needs_rebuilding = false;
  mw->needs_rebuilding_all = false;
}

// The whole text's size in Pango units: the widest piece, the pieces'
// heights added.
static void HU_LaidOutSize(message_widget_t *mw, int *w, int *h)
{
  *w = *h = 0;
  for (const hu_piece_t &p : mw->pieces->list) {
    if (p.width > *w)
      *w = p.width;
    *h += p.height;
  }
}

static void HU_LaidOutPixelSize(message_widget_t *mw, int *w, int *h)
{
  HU_LaidOutSize(mw, w, h);
  *w = PANGO_PIXELS_CEIL(*w);
  *h = PANGO_PIXELS_CEIL(*h);
}

// The logical pixel height of a layout line.
static int HU_LineHeight(PangoLayoutLine *line)
{
  PangoRectangle logical;
  pango_layout_line_get_pixel_extents(line, NULL, &logical);
  return logical.height;
}

std::string HU_MessageWidgetLaidOutText(message_widget_t *mw)
{
  std::string out;
  for (size_t i = 0; i < mw->pieces->list.size(); i++)
    out += (i ? "\n" : "") + std::string(pango_layout_get_text(mw->pieces->list[i].layout));
  return out;
}

int HU_MessageWidgetLineCount(message_widget_t *mw)
{
  int n = 0;
  for (const hu_piece_t &p : mw->pieces->list)
    n += pango_layout_get_line_count(p.layout);
  return n;
}

//
// Drawing
//

void HU_MessageWidgetDrawer(message_widget_t *mw, cairo_t *render_context)
{
  if (!render_context)
    return;
  if (mw->needs_rebuilding)
    HU_MessageWidgetRebuild(mw, render_context);
  if (mw->base_line_height < 0) {
    HU_LaidOutPixelSize(mw, &mw->base_layout_width, &mw->base_layout_height);
    PangoLayout *tail = mw->pieces->list.back().layout;
    int lines = pango_layout_get_line_count(tail);
    mw->base_line_height = lines > 0 ? HU_LineHeight(pango_layout_get_line_readonly(tail, lines - 1)) : 0;
    if (mw->offset <= 0)
      mw->offset = mw->base_line_height;
  }

  cairo_save(render_context);
  cairo_set_operator(render_context, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(render_context, mw->x, mw->y, mw->width, mw->height);
  cairo_clip(render_context);
  cairo_set_source_rgba(render_context, mw->bg_color.r, mw->bg_color.g, mw->bg_color.b, mw->bg_color.a);
  cairo_paint(render_context);

  cairo_set_source_rgba(render_context, mw->fg_color.r, mw->fg_color.g, mw->fg_color.b, mw->fg_color.a);
  int w, h;
  HU_LaidOutPixelSize(mw, &w, &h);
  if (mw->scrollable && mw->offset > h)
    mw->offset = h;
  double top;
  if (mw->align_bottom)
    top = mw->y + mw->height - h + mw->offset;
  else if (mw->retractable)
    top = mw->y + mw->offset - h;
  else
    top = mw->y - mw->offset;
  // Only the pieces that reach into the widget are shown.
  int below = 0;
  for (const hu_piece_t &p : mw->pieces->list) {
    double py = top + below / (double)PANGO_SCALE, ph = p.height / (double)PANGO_SCALE;
    below += p.height;
    if (py + ph < mw->y || py > mw->y + mw->height)
      continue;
    cairo_move_to(render_context, mw->x, py);
    pango_cairo_show_layout(render_context, p.layout);
  }
  cairo_restore(render_context);
}

void HU_MessageWidgetTicker(void) {}

vboolean HU_MessageWidgetResponder(message_widget_t *mw, event_t *ev)
{
  if (!mw->scrollable || (ev->type != ev_keydown && ev->type != ev_mouse))
    return vfalse;
  if (!(I_GetModifierKeys() & IMOD_SHIFT))
    return vfalse;
  if (ev->data1 == 280) {
    mw->offset += mw->scroll_amount;
    return vtrue;
  }
  if (ev->data1 == 281) {
    mw->offset = std::max(0.0, mw->offset - mw->scroll_amount);
    return vtrue;
  }
  return vfalse;
}

//
// Settings
//

void HU_MessageWidgetSetBuf(message_widget_t *mw, hu_textbuf_t *buf)
{
  mw->buf = buf;
  HU_FreePieces(mw);
  mw->needs_rebuilding = true;
}

void HU_MessageWidgetSetAlignBottom(message_widget_t *mw, int align_bottom)
{
  mw->align_bottom = align_bottom;
}

void HU_MessageWidgetGetSize(message_widget_t *mw, int *w, int *h)
{
  *w = mw->width;
  *h = mw->height;
}

void HU_MessageWidgetSetSize(message_widget_t *mw, int w, int h)
{
  mw->width = w;
  mw->height = h;
  mw->needs_rebuilding = mw->needs_rebuilding_all = true;
}

void HU_MessageWidgetGetPosition(message_widget_t *mw, int *x, int *y)
{
  *x = mw->x;
  *y = mw->y;
}

void HU_MessageWidgetSetPosition(message_widget_t *mw, int x, int y)
{
  mw->x = x;
  mw->y = y;
}

void HU_MessageWidgetGetLayoutSize(message_widget_t *mw, int *w, int *h)
{
  HU_LaidOutSize(mw, w, h);
  *w /= PANGO_SCALE;
  *h /= PANGO_SCALE;
}

void HU_MessageWidgetSetFGColor(message_widget_t *mw, float r, float g, float b, float a)
{
  mw->fg_color = {r, g, b, a};
}

void HU_MessageWidgetSetBGColor(message_widget_t *mw, float r, float g, float b, float a)
{
  mw->bg_color = {r, g, b, a};
}

void HU_MessageWidgetSetFont(message_widget_t *mw, const char *font)
{
  Z_Free(mw->font_description);
  mw->font_description = Z_Strdup(font, PU_STATIC, NULL);
  mw->needs_rebuilding = mw->needs_rebuilding_all = true;
}

void HU_MessageWidgetSetScrollAmount(message_widget_t *mw, int scroll_amount)
{
  mw->scroll_amount = scroll_amount;
}

vboolean HU_MessageWidgetHasContent(message_widget_t *mw)
{
  return mw->buf->text.empty() ? vfalse : vtrue;
}

// The current layout's height counts as one line: line_count stays 0.
static int HU_MessageWidgetLineHeight(message_widget_t *mw)
{
  int w, h;
  HU_LaidOutPixelSize(mw, &w, &h);
  return mw->line_count > 0 ? h / mw->line_count : h;
}

void HU_MessageWidgetSetHeightByLines(message_widget_t *mw, int lines)
{
  mw->height = lines * HU_MessageWidgetLineHeight(mw);
}

void HU_MessageWidgetSetScrollable(message_widget_t *mw, bool scrollable)
{
  mw->scrollable = scrollable;
  if (scrollable)
    mw->retractable = false;
}

void HU_MessageWidgetSetRetractable(message_widget_t *mw, bool retractable)
{
  mw->retractable = retractable;
  if (retractable) {
    mw->scrollable = false;
    mw->retraction_rate = HU_MessageWidgetLineHeight(mw) / 666.0;
    mw->offset = mw->base_line_height;
  } else {
    mw->retraction_rate = 0;
  }
}

void HU_MessageWidgetRetract(message_widget_t *mw)
{
  mw->offset = mw->base_line_height;
}

//
// Text
//

static void HU_MessageWidgetAppended(message_widget_t *mw)
{
  mw->needs_rebuilding = true;
  if (!mw->retractable)
    return;
  for (const hu_piece_t &p : mw->pieces->list)
    for (GSList *l = pango_layout_get_lines_readonly(p.layout); l; l = l->next)
      mw->offset += HU_LineHeight((PangoLayoutLine *)l->data);
  if (mw->offset > mw->height)
    mw->offset = mw->height;
  if (mw->offset == mw->height)
    mw->offset += mw->y;
  mw->last_retraction = 0;
  mw->retraction_target = 0;
  mw->retraction_timeout = 2000;
}

static void HU_MessageWidgetAppend(message_widget_t *mw, const std::string &markup)
{
  HU_TextBufAppend(mw->buf, markup);
  HU_MessageWidgetAppended(mw);
}

// Plain text is escaped whole once formatted: the format's own text is no
// more markup than its arguments.
void HU_MessageWidgetVPrintf(message_widget_t *mw, const char *fmt, va_list args)
{
  if (fmt)
    HU_MessageWidgetAppend(mw, HU_EscapeText(HU_VFormat(fmt, args).c_str()));
}

void HU_MessageWidgetPrintf(message_widget_t *mw, const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  HU_MessageWidgetVPrintf(mw, fmt, args);
  va_end(args);
}

void HU_MessageWidgetMVPrintf(message_widget_t *mw, const char *fmt, va_list args)
{
  if (fmt)
    HU_MessageWidgetAppend(mw, HU_CheckedMarkup(HU_VFormat(fmt, args).c_str()));
}

void HU_MessageWidgetMPrintf(message_widget_t *mw, const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  HU_MessageWidgetMVPrintf(mw, fmt, args);
  va_end(args);
}

void HU_MessageWidgetEcho(message_widget_t *mw, const char *message)
{
  if (message)
    HU_MessageWidgetAppend(mw, HU_EscapeText(message) + "\n");
}

void HU_MessageWidgetMEcho(message_widget_t *mw, const char *message)
{
  if (message)
    HU_MessageWidgetAppend(mw, HU_CheckedMarkup(message) + "\n");
}

void HU_MessageWidgetWrite(message_widget_t *mw, const char *message)
{
  if (message)
    HU_MessageWidgetAppend(mw, HU_EscapeText(message));
}

void HU_MessageWidgetMWrite(message_widget_t *mw, const char *message)
{
  if (message)
    HU_MessageWidgetAppend(mw, HU_CheckedMarkup(message));
}

void HU_MessageWidgetClear(message_widget_t *mw)
{
  HU_TextBufClear(mw->buf);
  mw->needs_rebuilding = true;
}
