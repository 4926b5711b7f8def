// Input boxes and spin controls (see txt_edit.h).

#include "txt_edit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "txt_controls.h"
#include "txt_gui.h"
#include "txt_io.h"
#include "txt_main.h"

// Bright white on blue, grey when selected, black while editing.
static void TXT_EditColours(int selected, int editing)
{
  TXT_FGColor(TXT_COLOR_BRIGHT_WHITE);
  TXT_BGColor(editing ? TXT_COLOR_BLACK : selected ? TXT_COLOR_GREY : TXT_COLOR_BLUE, 0);
}

// Editing works on a separate buffer, so the value stays untouched until Enter. The buffer is
// zeroed and one byte larger than `size`, which keeps it terminated when strncpy cuts the text:
// size 4 turns "abcdef" into "abcd". A null `from` starts empty.
static void TXT_StartEdit(char **buffer, int *editing, const char *from, int size)
{
  free(*buffer);
  *buffer = (char *)calloc((size_t)size + 1, 1);
  if (from)
    strncpy(*buffer, from, (size_t)size);
  *editing = 1;
}

// A typed character for an edit buffer of `size`: true when it was one.
static bool TXT_EditKey(char *buffer, int size, int key, bool (*allowed)(int key))
{
  size_t len = strlen(buffer);
  // Backspace comes before the length test, so it still works in a full buffer; in an empty one it
  // changes nothing but counts as handled.
  if (key == TXT_KEY_BACKSPACE) {
    if (len > 0)
      buffer[len - 1] = '\0';
    return true;
  }
  // With size 4 and 3 characters present, the new one goes to index 3 and the terminator to index
  // 4, the buffer's last byte. `size` must therefore not exceed the one given to TXT_StartEdit.
  if (allowed(key) && (int)len < size) {
    buffer[len] = (char)key;
    buffer[len + 1] = '\0';
    return true;
  }
  return false;
}

// Keeps to the ASCII range 32 to 126, so special key codes are refused and the key fits in a char.
static bool TXT_Printable(int key)
{
  return key >= 32 && key < 127;
}

static bool TXT_Digit(int key)
{
  return key >= '0' && key <= '9';
}

// The sign and the point are accepted anywhere. The conversion at the end reads the leading number
// only, so "1-2" counts as 1.
static bool TXT_NumberChar(int key)
{
  return TXT_Digit(key) || key == '-' || key == '.';
}

//
// Input boxes
//

static void TXT_InputBoxSizeCalc(txt_widget_t *widget)
{
  // One cell more than the text limit, for the cursor.
  widget->w = (unsigned)((txt_inputbox_t *)widget)->size + 1;
  widget->h = 1;
}

static void TXT_InputBoxDrawer(txt_widget_t *widget, int selected)
{
  txt_inputbox_t *b = (txt_inputbox_t *)widget;
  TXT_EditColours(selected, b->editing);
  std::string text;
  if (b->editing) {
    text = b->buffer;
  } else if (b->kind == TXT_INPUT_TEXT) {
    const char *v = *(char **)b->value;
    text = v ? v : "";
  } else {
    text = std::to_string(*(int *)b->value);
  }
  // While editing, one cell is reserved for the cursor and the end of a long text is shown, where
  // typing happens. Otherwise the beginning is shown.
  int room = (int)widget->w - (b->editing ? 1 : 0);
  if ((int)text.size() > room)
    text = b->editing ? text.substr(text.size() - (size_t)room) : text.substr(0, (size_t)room);
  TXT_DrawString(text.c_str());
  if (b->editing) {
    TXT_BGColor(TXT_COLOR_BLACK, 1);
    TXT_DrawString("_");
    // Switches the cursor's attribute off again before the padding, which would otherwise inherit
    // it.
    TXT_BGColor(TXT_COLOR_BLACK, 0);
  }
  TXT_PadWidget(widget);
}

// Enter opens the edit and a second Enter stores it, while Escape drops the buffer's text. A text
// box starts from its current value, an integer box from an empty buffer.
static int TXT_InputBoxKeyPress(txt_widget_t *widget, int key)
{
  txt_inputbox_t *b = (txt_inputbox_t *)widget;
  if (!b->editing) {
    if (key != TXT_KEY_ENTER)
      return 0;
    const char *from = b->kind == TXT_INPUT_TEXT ? *(char **)b->value : NULL;
    TXT_StartEdit(&b->buffer, &b->editing, from, b->size);
    return 1;
  }
  if (key == TXT_KEY_ESCAPE) {
    b->editing = 0;
  } else if (key == TXT_KEY_ENTER) {
    b->editing = 0;
    if (b->kind == TXT_INPUT_TEXT) {
      // The box frees the caller's string and puts a new one in its place. The value must be null
      // or come from malloc or strdup, and the caller must not hold on to the old pointer.
      free(*(char **)b->value);
      *(char **)b->value = strdup(b->buffer);
      TXT_EmitSignal(widget, TXT_SIGNAL_CHANGED);
    } else {
      *(int *)b->value = atoi(b->buffer);
    }
  } else {
    TXT_EditKey(b->buffer, b->size, key, b->kind == TXT_INPUT_TEXT ? TXT_Printable : TXT_Digit);
  }
  // Every key belongs to a box being edited.
  return 1;
}

// A click stands in for Enter, but only to start editing; during an edit the same key would store
// the text.
static void TXT_InputBoxMousePress(txt_widget_t *widget, int, int, int button)
{
  if (button == TXT_MOUSE_LEFT && !((txt_inputbox_t *)widget)->editing)
    TXT_InputBoxKeyPress(widget, TXT_KEY_ENTER);
}

// Only the edit buffer belongs to the box. The value, including a string it stored there, remains
// the caller's.
static void TXT_InputBoxDestructor(txt_widget_t *widget)
{
  free(((txt_inputbox_t *)widget)->buffer);
}

static const txt_widget_class_t txt_inputbox_class = {
  TXT_InputBoxSizeCalc, TXT_InputBoxDrawer, TXT_InputBoxKeyPress, TXT_InputBoxDestructor, TXT_InputBoxMousePress,
  NULL,
};

// `kind` decides how the untyped `value` is read, as a char ** or an int *, so the two must match.
// The size is at least 1, which leaves room for a character.
static txt_inputbox_t *TXT_NewInputBoxOf(txt_input_kind_t kind, void *value, int size)
{
  txt_inputbox_t *b = (txt_inputbox_t *)calloc(1, sizeof(txt_inputbox_t));
  TXT_InitWidget(b, &txt_inputbox_class);
  b->kind = kind;
  b->value = value;
  b->size = size > 0 ? size : 1;
  return b;
}

txt_inputbox_t *TXT_NewInputBox(char **value, int size)
{
  return TXT_NewInputBoxOf(TXT_INPUT_TEXT, value, size);
}

txt_inputbox_t *TXT_NewIntInputBox(int *value, int size)
{
  return TXT_NewInputBoxOf(TXT_INPUT_INT, value, size);
}

//
// Spin controls
//

// "%i" for integers; for floats as many decimals as the step has
// (ceil(-log10(step))), at least one.
static std::string TXT_SpinText(const txt_spincontrol_t *s, float v)
{
  char buf[64];
  if (s->kind == TXT_SPIN_INT) {
    snprintf(buf, sizeof(buf), "%i", (int)v);
    return buf;
  }
  // A step that is a power of ten must not gain a decimal from rounding.
  int decimals = (int)ceil(-log10((double)s->step) - 1e-6);
  char format[16];
  // A step of 0.01 gives 2 and the format "%.2f"; 0.25 gives ceil(0.602) = 1. A step of 1 gives 0
  // and takes the fallback of one decimal.
  if (decimals > 0)
    snprintf(format, sizeof(format), "%%.%if", decimals);
  else
    snprintf(format, sizeof(format), "%%.1f");
  snprintf(buf, sizeof(buf), format, (double)v);
  return buf;
}

static float TXT_SpinValue(const txt_spincontrol_t *s)
{
  return s->kind == TXT_SPIN_INT ? (float)*(int *)s->value : *(float *)s->value;
}

// Stepping and typed input both store through here, which keeps what they write within the range:
// with a maximum of 100, a typed 250 is stored as 100.
static void TXT_SetSpinValue(txt_spincontrol_t *s, float v)
{
  if (v < s->min)
    v = s->min;
  if (v > s->max)
    v = s->max;
  if (s->kind == TXT_SPIN_INT)
    *(int *)s->value = (int)v;
  else
    *(float *)s->value = v;
}

// Room for the longer of the two limits and one cell more. From -5 to 100 the texts take 2 and 3
// characters, so the field is 4.
static int TXT_SpinField(const txt_spincontrol_t *s)
{
  size_t a = TXT_SpinText(s, s->min).size(), b = TXT_SpinText(s, s->max).size();
  return (int)(a > b ? a : b) + 1;
}

static void TXT_SpinSizeCalc(txt_widget_t *widget)
{
  // The 4 is an arrow and a blank on each side of the field.
  widget->w = (unsigned)TXT_SpinField((txt_spincontrol_t *)widget) + 4;
  widget->h = 1;
}

static void TXT_SpinDrawer(txt_widget_t *widget, int selected)
{
  txt_spincontrol_t *s = (txt_spincontrol_t *)widget;
  TXT_EditColours(selected, s->editing);
  TXT_DrawString("\x1b ");
  int field = TXT_SpinField(s);
  std::string text = s->editing ? std::string(s->buffer) : TXT_SpinText(s, TXT_SpinValue(s));
  // A text too long for the field keeps its end; a shorter one is pushed to the right by the
  // blanks that follow.
  if ((int)text.size() > field)
    text = text.substr(text.size() - (size_t)field);
  for (int i = (int)text.size(); i < field; i++)
    TXT_DrawString(" ");
  TXT_DrawString(text.c_str());
  TXT_DrawString(" \x1a");
  TXT_PadWidget(widget);
}

// During an edit each key is swallowed, so the arrows step the value only outside one. A step at a
// limit still counts as used, though the value stays put.
static int TXT_SpinKeyPress(txt_widget_t *widget, int key)
{
  txt_spincontrol_t *s = (txt_spincontrol_t *)widget;
  if (s->editing) {
    if (key == TXT_KEY_ESCAPE) {
      s->editing = 0;
    } else if (key == TXT_KEY_ENTER) {
      s->editing = 0;
      TXT_SetSpinValue(s, s->kind == TXT_SPIN_INT ? (float)strtol(s->buffer, NULL, 10) : strtof(s->buffer, NULL));
    } else {
      // The limit is the same field width the buffer was allocated with on Enter; the two calls
      // have to agree.
      TXT_EditKey(s->buffer, TXT_SpinField(s), key, TXT_NumberChar);
    }
    return 1;
  }
  switch (key) {
  case TXT_KEY_LEFTARROW:
    TXT_SetSpinValue(s, TXT_SpinValue(s) - s->step);
    return 1;
  case TXT_KEY_RIGHTARROW:
    TXT_SetSpinValue(s, TXT_SpinValue(s) + s->step);
    return 1;
  case TXT_KEY_ENTER:
    TXT_StartEdit(&s->buffer, &s->editing, NULL, TXT_SpinField(s));
    return 1;
  default:
    return 0;
  }
}

static void TXT_SpinMousePress(txt_widget_t *widget, int x, int, int button)
{
  txt_spincontrol_t *s = (txt_spincontrol_t *)widget;
  if (button != TXT_MOUSE_LEFT || s->editing)
    return;
  // With x 10 and a width of 8, columns 10 and 11 step down and 16 and 17 step up. Clicks on the
  // number between them do nothing.
  int rel = x - widget->x;
  if (rel < 2)
    TXT_SpinKeyPress(widget, TXT_KEY_LEFTARROW);
  else if (rel >= (int)widget->w - 2)
    TXT_SpinKeyPress(widget, TXT_KEY_RIGHTARROW);
}

static void TXT_SpinDestructor(txt_widget_t *widget)
{
  free(((txt_spincontrol_t *)widget)->buffer);
}

static const txt_widget_class_t txt_spincontrol_class = {
  TXT_SpinSizeCalc, TXT_SpinDrawer, TXT_SpinKeyPress, TXT_SpinDestructor, TXT_SpinMousePress, NULL,
};

// The value's type has to match `kind`, int or float, since it is reached through an untyped
// pointer. It is not clamped here, so a value outside the range stays until the first change.
static txt_spincontrol_t *TXT_NewSpin(txt_spin_kind_t kind, void *value, float min, float max, float step)
{
  txt_spincontrol_t *s = (txt_spincontrol_t *)calloc(1, sizeof(txt_spincontrol_t));
  TXT_InitWidget(s, &txt_spincontrol_class);
  s->kind = kind;
  s->value = value;
  s->min = min;
  s->max = max;
  s->step = step;
  return s;
}

txt_spincontrol_t *TXT_NewSpinControl(int *value, int min, int max)
{
  return TXT_NewSpin(TXT_SPIN_INT, value, (float)min, (float)max, 1);
}

txt_spincontrol_t *TXT_NewFloatSpinControl(float *value, float min, float max)
{
  // The step of 0.1 also fixes the display at one decimal.
  return TXT_NewSpin(TXT_SPIN_FLOAT, value, min, max, 0.1f);
}
