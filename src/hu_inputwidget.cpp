// Input line widget (see hu_inputwidget.h).
//
// Sections: life and layout; editing; keys; drawing; settings.
//
// The text is kept normalised (GLib's default normalisation, which
// decomposes), so a typed "é" and an "e" followed by a combining accent are
// the same two characters. Editing therefore works on whole characters with
// the combining marks that follow them: Backspace removes an "é" whichever
// way it was typed, and the cursor never stands between a letter and its
// accent. The text on each side of the cursor is normalised apart, so the
// cursor stays exactly at the end of the part before it.

#include "hu_inputwidget.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <cstdio>

#include "i_timer.h"
#include "lprintf.h"
#include "z_zone.h"

//
// Life and layout
//

input_widget_t *HU_InputWidgetNew(cairo_t *render_context, int x, int y, int w, int h, input_handler_t handler)
{
  // The zeroing matters: HU_InputWidgetReset releases the layout and its context when they are not
  // null, and on the first call there are none.
  input_widget_t *iw = (input_widget_t *)Z_Calloc(1, sizeof(*iw), PU_STATIC, NULL);
  if (!iw)
    I_Error("HU_InputWidgetNew: calloc failed");
  // The struct is raw zone memory in which no constructor runs, so the string is allocated on its
  // own.
  iw->buf = new std::string;
  iw->font_description = Z_Strdup(HU_DEFAULT_FONT, PU_STATIC, NULL);
  iw->x = x;
  iw->y = y;
  iw->width = w;
  iw->height = h;
  iw->fg_color = {1.0f, 1.0f, 1.0f, 1.0f};
  iw->bg_color = {0.0f, 0.0f, 0.0f, 0.0f};
  iw->curs_color = {0.8f, 0.8f, 0.8f, 1.0f};
  iw->cursor = 0;
  iw->handleInput = handler;
  // Needs the text and the font set above, since it measures the line height with them.
  HU_InputWidgetReset(iw, render_context);
  return iw;
}

// Makes a fresh Pango context and layout, for instance after the cairo context changed. The text
// and the cursor survive, and the next draw puts them into the new layout.
void HU_InputWidgetReset(input_widget_t *iw, cairo_t *render_context)
{
  if (iw->layout)
    g_object_unref(iw->layout);
  if (iw->layout_context)
    g_object_unref(iw->layout_context);
  // The new context belongs to the widget and is released at the next reset; the default font map
  // stays Pango's.
  iw->layout_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_cairo_context_set_resolution(iw->layout_context, 96.0);
  HU_SetLayoutOptions(iw->layout_context);
  if (render_context)
    pango_cairo_update_context(render_context, iw->layout_context);
  iw->layout = pango_layout_new(iw->layout_context);

  int w;
  iw->layout_width = 0;
  if (iw->buf->empty()) {
    PangoFontDescription *desc = pango_font_description_from_string(iw->font_description);
    pango_layout_set_font_description(iw->layout, desc);
    pango_font_description_free(desc);
    // With nothing typed, a sample word gives the height of one line. The console and the chat
    // line size themselves by it, and the drawer uses it for the prompt and the text indent.
    pango_layout_set_text(iw->layout, "VORN", -1);
    pango_layout_get_pixel_size(iw->layout, &w, &iw->layout_height);
    pango_layout_set_text(iw->layout, "", -1);
  } else {
    pango_layout_get_pixel_size(iw->layout, &w, &iw->layout_height);
  }
  iw->needs_rebuilding = true;
}

// Copies text, font and height into the layout. The drawer calls it when needs_rebuilding is set,
// so several edits between two draws cost one rebuild.
void HU_InputWidgetRebuild(input_widget_t *iw, cairo_t *render_context)
{
  pango_layout_set_attributes(iw->layout, NULL);
  pango_layout_set_text(iw->layout, iw->buf->c_str(), (int)iw->buf->size());
  PangoFontDescription *desc = pango_font_description_from_string(iw->font_description);
  pango_layout_set_font_description(iw->layout, desc);
  pango_font_description_free(desc);
  // A width of -1 turns wrapping off: a long text stays on one line and the drawer slides it
  // sideways.
  pango_layout_set_width(iw->layout, -1);
  // Pango counts in units of 1 / PANGO_SCALE pixel, so 16 pixels become 16384.
  pango_layout_set_height(iw->layout, iw->height * PANGO_SCALE);
  if (render_context)
    pango_cairo_update_layout(render_context, iw->layout);
  iw->needs_rebuilding = false;
}

//
// Editing
//

static void HU_InputWidgetTouch(input_widget_t *iw)
{
  // Restarts the 500 tics of blinking that the drawer counts from here.
  iw->cursor_active = (uint32_t)I_GetTime();
  iw->needs_rebuilding = true;
}

// Text that is not valid UTF-8 makes GLib return null and comes back unchanged.
static std::string HU_Normalized(const std::string &s)
{
  gchar *n = g_utf8_normalize(s.c_str(), (gssize)s.size(), G_NORMALIZE_DEFAULT);
  std::string out = n ? n : s;
  g_free(n);
  return out;
}

// The cursor must stand on a character boundary, or both halves would be invalid UTF-8. With the
// cursor after a one-character "é" of 2 bytes, the part before it grows to 3 bytes and the cursor
// moves from 2 to 3.
static void HU_InputWidgetNormalize(input_widget_t *iw)
{
  std::string before = HU_Normalized(iw->buf->substr(0, iw->cursor));
  std::string after = HU_Normalized(iw->buf->substr(iw->cursor));
  *iw->buf = before + after;
  iw->cursor = before.size();
}

// The pointer must be at the first byte of a valid character.
static bool HU_IsMark(const char *p)
{
  return g_unichar_ismark(g_utf8_get_char(p));
}

static void HU_InputWidgetInsert(input_widget_t *iw, const std::string &text)
{
  iw->buf->insert(iw->cursor, text);
  // Moved before normalising, which splits the text at the cursor: the new text then belongs to
  // the front part and the cursor ends right behind it.
  iw->cursor += text.size();
  HU_InputWidgetNormalize(iw);
  HU_InputWidgetTouch(iw);
}

// The start of the character (with its marks) before the cursor.
static size_t HU_InputWidgetPrevious(input_widget_t *iw, const char *what)
{
  // Callers make sure that the cursor is above 0; at 0 there is no previous character and the
  // search ends in I_Error.
  const char *start = iw->buf->c_str(), *cur = start + iw->cursor;
  const char *prev = cur;
  // Steps back over marks until a base character or the start. In "ae" plus a 2-byte accent with
  // the cursor at 4, it visits 2, a mark, then 1, the "e", and returns 1.
  do {
    prev = g_utf8_find_prev_char(start, prev);
    if (!prev || prev < start)
      I_Error("%s: previous character exists before string", what);
    if (prev >= cur)
      I_Error("%s: previous character exists after cursor", what);
  } while (prev > start && HU_IsMark(prev));
  return (size_t)(prev - start);
}

// The end of the character (with its marks) after the cursor.
static size_t HU_InputWidgetNext(input_widget_t *iw, const char *what)
{
  // Callers make sure that the cursor is before the end, otherwise the check for progress below
  // raises I_Error.
  const char *start = iw->buf->c_str(), *cur = start + iw->cursor, *end = start + iw->buf->size();
  const char *next = cur;
  do {
    next = g_utf8_find_next_char(next, end);
    // GLib returns null when it reaches the end of the text; that end is the answer then.
    if (!next)
      next = end;
    if (next < start)
      I_Error("%s: next character exists before string", what);
    if (next <= cur)
      I_Error("%s: next character exists before cursor", what);
  } while (next < end && HU_IsMark(next));
  return (size_t)(next - start);
}

static void HU_InputWidgetBackspace(input_widget_t *iw)
{
  if (iw->cursor == 0)
    return;
  size_t prev = HU_InputWidgetPrevious(iw, "backspace");
  iw->buf->erase(prev, iw->cursor - prev);
  // Set before normalising, because the text is split at this position.
  iw->cursor = prev;
  HU_InputWidgetNormalize(iw);
  HU_InputWidgetTouch(iw);
}

// Removes the character behind the cursor together with its marks. The cursor keeps its place and
// the rest of the text moves up to it.
static void HU_InputWidgetDelete(input_widget_t *iw)
{
  if (iw->cursor >= iw->buf->size())
    return;
  size_t next = HU_InputWidgetNext(iw, "delete");
  iw->buf->erase(iw->cursor, next - iw->cursor);
  HU_InputWidgetNormalize(iw);
  HU_InputWidgetTouch(iw);
}

static void HU_InputWidgetLeft(input_widget_t *iw)
{
  if (iw->cursor == 0)
    return;
  iw->cursor = HU_InputWidgetPrevious(iw, "left");
  HU_InputWidgetTouch(iw);
}

static void HU_InputWidgetRight(input_widget_t *iw)
{
  if (iw->cursor >= iw->buf->size())
    return;
  iw->cursor = HU_InputWidgetNext(iw, "right");
  HU_InputWidgetTouch(iw);
}

void HU_InputWidgetClear(input_widget_t *iw)
{
  iw->buf->clear();
  iw->cursor = 0;
  HU_InputWidgetTouch(iw);
}

//
// Keys
//

// The typed character of a key: one UTF-16 unit. No character inserts
// nothing; a unit that is no character on its own (a lone surrogate) or one
// that is not printable is logged and dropped.
static void HU_InputWidgetType(input_widget_t *iw, uint16_t unit)
{
  // Keys without a character arrive here with 0 through the responder's default case.
  if (!unit)
    return;
  GError *error = NULL;
  gunichar2 u = unit;
  gchar *text = g_utf16_to_utf8(&u, 1, NULL, NULL, &error);
  if (!text) {
    lprintf(LO_WARN, "C_Responder: Error converting local input to UTF-8: %s (%d)\n",
            error ? error->message : "unknown", error ? error->code : 0);
    if (error)
      g_error_free(error);
    return;
  }
  // The whole text is checked before any of it is inserted, and each way out frees it.
  for (const gchar *p = text; *p; p = g_utf8_next_char(p)) {
    if (!g_unichar_isprint(g_utf8_get_char(p))) {
      lprintf(LO_WARN, "Unprintable text in console input\n");
      g_free(text);
      return;
    }
  }
  HU_InputWidgetInsert(iw, text);
  g_free(text);
}

// Takes every mouse and key-down event, whether or not it changes the line, and leaves other types
// to the caller.
vboolean HU_InputWidgetResponder(input_widget_t *iw, event_t *ev)
{
  if (ev->type == ev_mouse)
    return vtrue;
  if (ev->type != ev_keydown)
    return vfalse;
  switch (ev->data1) {
  case 13:
    // The handler runs before the line is cleared, so it can still read the text. Without a
    // handler, Enter just empties the line.
    if (iw->handleInput)
      iw->handleInput(iw);
    HU_InputWidgetClear(iw);
    break;
  case 127:
    HU_InputWidgetDelete(iw);
    break;
  case 8:
    HU_InputWidgetBackspace(iw);
    break;
  case 276:
    HU_InputWidgetLeft(iw);
    break;
  case 275:
    HU_InputWidgetRight(iw);
    break;
  case 278:
    // Only the cursor moves here and in the next case, so the layout needs no rebuild; the drawer
    // looks up the cursor's place on each call.
    iw->cursor = 0;
    break;
  case 279:
    iw->cursor = iw->buf->size();
    break;
  case 273:
    printf("Loading previous history line\n");
    break;
  case 274:
    printf("Loading next history line\n");
    break;
  default:
    HU_InputWidgetType(iw, ev->wchar);
    break;
  }
  return vtrue;
}

const char *HU_InputWidgetGetText(input_widget_t *iw)
{
  // Valid only until the next edit, which may move or change the string.
  return iw->buf->c_str();
}

size_t HU_InputWidgetGetTextLength(input_widget_t *iw)
{
  return iw->buf->size();
}

//
// Drawing
//

void HU_InputWidgetDrawer(input_widget_t *iw, cairo_t *render_context)
{
  if (!render_context)
    return;
  if (iw->needs_rebuilding)
    HU_InputWidgetRebuild(iw, render_context);
  // One line height is also the width of the prompt column, so the text starts h pixels right of
  // x.
  const int h = iw->layout_height;
  cairo_t *cr = render_context;

  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, iw->x, iw->y, iw->width, iw->height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, iw->bg_color.r, iw->bg_color.g, iw->bg_color.b, iw->bg_color.a);
  cairo_paint(cr);

  // The prompt chevron.
  cairo_set_source_rgba(cr, iw->fg_color.r, iw->fg_color.g, iw->fg_color.b, iw->fg_color.a);
  cairo_set_line_width(cr, 1);
  // Integer quarters and halves of the line: for h = 16 the stroke runs from 4 down at the left
  // edge to 8 right and 8 down, then back to 12 down.
  cairo_move_to(cr, iw->x, iw->y + h / 4);
  cairo_line_to(cr, iw->x + h / 2, iw->y + h / 2);
  cairo_line_to(cr, iw->x, iw->y + h - h / 4);
  cairo_stroke(cr);

  // The text slides sideways so that the cursor stays in view.
  PangoRectangle pos;
  // Takes a byte index, which is what the cursor is, and answers in Pango units.
  pango_layout_index_to_pos(iw->layout, (int)iw->cursor, &pos);
  int cx = PANGO_PIXELS(pos.x) + iw->x + h;
  int cy = PANGO_PIXELS(pos.y) + iw->y;
  int ch = PANGO_PIXELS(pos.height);
  // With x 8, width 600, h 16 and the cursor 700 pixels into the text, cx is 724. The right edge
  // is 608, so the shift is -116 and the text starts at -92, which puts the cursor at 608.
  int shift = 0;
  if (cx < iw->x + h)
    shift = iw->x + h - cx;
  else if (cx > iw->x + iw->width)
    shift = iw->x + iw->width - cx;
  cx += shift;

  // It blinks, 18 tics of every 35, for 500 tics after an edit, then stays.
  int tic = I_GetTime();
  // The cast keeps the difference signed: a clock behind the stored tic then counts as a recent
  // edit, not as a huge distance.
  if (tic % 35 > 16 || tic - (int)iw->cursor_active >= 500) {
    cairo_set_source_rgba(cr, iw->curs_color.r, iw->curs_color.g, iw->curs_color.b, iw->curs_color.a);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy + ch);
    cairo_stroke(cr);
  }

  // Narrows the first clip by the prompt column, so that text shifted to the left does not run
  // over the chevron. The cursor is drawn before this, under the wider clip.
  cairo_rectangle(cr, iw->x + h, iw->y, iw->width - h, iw->height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, iw->fg_color.r, iw->fg_color.g, iw->fg_color.b, iw->fg_color.a);
  cairo_move_to(cr, iw->x + h + shift, iw->y);
  pango_cairo_show_layout(cr, iw->layout);
  cairo_restore(cr);
}

//
// Settings
//

void HU_InputWidgetGetSize(input_widget_t *iw, int *w, int *h)
{
  *w = iw->width;
  *h = iw->height;
}

void HU_InputWidgetSetSize(input_widget_t *iw, int w, int h)
{
  iw->width = w;
  iw->height = h;
  // The height is part of the layout, so the layout must be built again.
  iw->needs_rebuilding = true;
}

void HU_InputWidgetGetPosition(input_widget_t *iw, int *x, int *y)
{
  *x = iw->x;
  *y = iw->y;
}

// The position is used only while drawing, so moving the widget, as the console does on each draw,
// costs no rebuild.
void HU_InputWidgetSetPosition(input_widget_t *iw, int x, int y)
{
  iw->x = x;
  iw->y = y;
}

void HU_InputWidgetGetLayoutSize(input_widget_t *iw, int *w, int *h)
{
  // Measures the layout as last built; an edit since then shows up only after the next draw.
  pango_layout_get_pixel_size(iw->layout, w, h);
}

void HU_InputWidgetSetFGColor(input_widget_t *iw, float r, float g, float b, float a)
{
  iw->fg_color = {r, g, b, a};
}

void HU_InputWidgetSetBGColor(input_widget_t *iw, float r, float g, float b, float a)
{
  iw->bg_color = {r, g, b, a};
}

void HU_InputWidgetSetCursorColor(input_widget_t *iw, float r, float g, float b, float a)
{
  iw->curs_color = {r, g, b, a};
}

void HU_InputWidgetSetFont(input_widget_t *iw, const char *font)
{
  // The old name is freed before the new one is copied, so the argument must not be the widget's
  // own font_description.
  Z_Free(iw->font_description);
  iw->font_description = Z_Strdup(font, PU_STATIC, NULL);
  iw->needs_rebuilding = true;
}

void HU_InputWidgetSetHeightByLines(input_widget_t *iw, int lines)
{
  int w, h;
  pango_layout_get_pixel_size(iw->layout, &w, &h);
  // Dividing by the line count gives the height of one line, and a count of 0 is taken as 1. A 16
  // pixel layout of one line set to 3 lines makes 48.
  int count = pango_layout_get_line_count(iw->layout);
  iw->height = h / (count > 0 ? count : 1) * lines;
}
