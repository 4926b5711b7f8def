// The simple text-screen widgets (see txt_controls.h).
//
// Sections: buttons; check boxes and radio buttons; labels; separators and
// struts; window actions.

#include "txt_controls.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "txt_gui.h"
#include "txt_io.h"
#include "txt_main.h"
#include "txt_window.h"

// Builds the leaf widgets of the text screen, each a record that starts with the common widget
// part and points to a static class table of callbacks. A constructor allocates the record, binds
// the table and copies the label. From then on sizing, drawing, keys and clicks arrive through the
// table. Check boxes and radio buttons keep no state of their own but read and write the caller's
// variable, and input is reported through signals. Sizes must be calculated before drawing,
// because the drawers pad each row to the widget's width.
static char *TXT_Strdup(const char *s)
{
  // A null label is stored as an empty string, so the size and draw callbacks can use the label
  // without a null test. Separators don't use this helper, because null has a meaning there.
  return strdup(s ? s : "");
}

// Starts from the cursor position the preceding draw left behind, so it must be called right after
// the text. With x 10, w 8 and a five-letter label the cursor stands at 15 and three spaces fill
// 15 to 17. Nothing is drawn when the text already reaches the edge.
void TXT_PadWidget(txt_widget_t *widget)
{
  int x, y;
  TXT_GetXY(&x, &y);
  while (x < widget->x + (int)widget->w) {
    TXT_DrawString(" ");
    x++;
  }
}

static void TXT_ButtonColours(int selected)
{
  TXT_FGColor(TXT_COLOR_BRIGHT_WHITE);
  TXT_BGColor(selected ? TXT_COLOR_GREY : TXT_COLOR_BLUE, 0);
}

static bool TXT_IsClick(int button)
{
  return button == TXT_MOUSE_LEFT;
}

//
// Buttons
//

static void TXT_ButtonSizeCalc(txt_widget_t *widget)
{
  widget->w = (unsigned)strlen(((txt_button_t *)widget)->label);
  widget->h = 1;
}

static void TXT_ButtonDrawer(txt_widget_t *widget, int selected)
{
  TXT_ButtonColours(selected);
  TXT_DrawString(((txt_button_t *)widget)->label);
  TXT_PadWidget(widget);
}

// Returns 1 only for a key it used. A surrounding scroll pane takes 0 as leave to try the key
// itself.
static int TXT_ButtonKeyPress(txt_widget_t *widget, int key)
{
  if (key != TXT_KEY_ENTER)
    return 0;
  TXT_EmitSignal(widget, TXT_SIGNAL_PRESSED);
  return 1;
}

static void TXT_ButtonMousePress(txt_widget_t *widget, int, int, int button)
{
  if (TXT_IsClick(button))
    TXT_EmitSignal(widget, TXT_SIGNAL_PRESSED);
}

// Frees only what the button owns besides its own record.
static void TXT_ButtonDestructor(txt_widget_t *widget)
{
  free(((txt_button_t *)widget)->label);
}

// The slots are size, draw, key, destructor, mouse and layout, in that order; NULL marks a
// callback the class does without.
static const txt_widget_class_t txt_button_class = {
  TXT_ButtonSizeCalc, TXT_ButtonDrawer, TXT_ButtonKeyPress, TXT_ButtonDestructor, TXT_ButtonMousePress, NULL,
};

// The casts between button and widget throughout rely on the widget part being the record's first
// member.
txt_button_t *TXT_NewButton(const char *label)
{
  txt_button_t *b = (txt_button_t *)calloc(1, sizeof(txt_button_t));
  TXT_InitWidget(b, &txt_button_class);
  b->label = TXT_Strdup(label);
  return b;
}

// The button keeps `user_data` as a bare pointer for the handler, so it has to stay valid for as
// long as the button can be pressed.
txt_button_t *TXT_NewButton2(const char *label, TxtWidgetSignalFunc func, void *user_data)
{
  txt_button_t *b = TXT_NewButton(label);
  TXT_SignalConnect(b, TXT_SIGNAL_PRESSED, func, user_data);
  return b;
}

// The old text is freed before the new one is copied, so `label` must not point into the button's
// current label. The width follows at the next size calculation.
void TXT_SetButtonLabel(txt_button_t *button, const char *label)
{
  free(button->label);
  button->label = TXT_Strdup(label);
}

//
// Check boxes and radio buttons
//

// " (", the bullet or a space, ") ", the label: the label's length and 6.
static void TXT_ChoiceDraw(txt_widget_t *widget, int selected, bool bullet, const char *label)
{
  TXT_FGColor(TXT_COLOR_BRIGHT_WHITE);
  // The brackets stay on blue whatever the selection; only the label and its padding take the
  // highlight, set further down.
  TXT_BGColor(TXT_COLOR_BLUE, 0);
  TXT_DrawString(" (");
  TXT_FGColor(TXT_COLOR_BRIGHT_WHITE);
  TXT_DrawString(bullet ? "\x07" : " ");
  TXT_DrawString(") ");
  TXT_ButtonColours(selected);
  TXT_DrawString(label);
  TXT_PadWidget(widget);
}

static void TXT_CheckBoxSizeCalc(txt_widget_t *widget)
{
  // Five cells come before the label, so 6 leaves one blank after it: "Sound" gives 11, made of 5
  // cells of prefix, 5 of label and 1 of padding.
  widget->w = (unsigned)strlen(((txt_checkbox_t *)widget)->label) + 6;
  widget->h = 1;
}

static void TXT_CheckBoxDrawer(txt_widget_t *widget, int selected)
{
  txt_checkbox_t *c = (txt_checkbox_t *)widget;
  // Both sides are reduced to truth values before comparing, so a variable of 5 counts the same as
  // 1. With `inverted` set, the bullet shows while the variable is 0.
  TXT_ChoiceDraw(widget, selected, (*c->variable != 0) != (c->inverted != 0), c->label);
}

static int TXT_CheckBoxKeyPress(txt_widget_t *widget, int key)
{
  if (key != TXT_KEY_ENTER && key != ' ')
    return 0;
  // The variable becomes 0 or 1 whatever it held: 5 turns into 0, then 1. It is written before the
  // signal, so handlers already see the new value.
  txt_checkbox_t *c = (txt_checkbox_t *)widget;
  *c->variable = !*c->variable;
  TXT_EmitSignal(widget, TXT_SIGNAL_CHANGED);
  return 1;
}

static void TXT_CheckBoxMousePress(txt_widget_t *widget, int, int, int button)
{
  if (TXT_IsClick(button))
    TXT_CheckBoxKeyPress(widget, ' ');
}

// Shared by check boxes, radio buttons, separators and window actions. A separator's label may be
// null, which free accepts.
static void TXT_LabelledDestructor(txt_widget_t *widget)
{
  // Every labelled record has its label right after the common part.
  free(((txt_button_t *)widget)->label);
}

static const txt_widget_class_t txt_checkbox_class = {
  TXT_CheckBoxSizeCalc, TXT_CheckBoxDrawer, TXT_CheckBoxKeyPress, TXT_LabelledDestructor, TXT_CheckBoxMousePress,
  NULL,
};

// Only the pointer to the variable is kept and it is read at each draw. A change made elsewhere
// therefore shows without telling the widget, and the variable must outlive it.
static txt_checkbox_t *TXT_NewCheckBoxOf(const char *label, int *variable, int inverted)
{
  txt_checkbox_t *c = (txt_checkbox_t *)calloc(1, sizeof(txt_checkbox_t));
  TXT_InitWidget(c, &txt_checkbox_class);
  c->label = TXT_Strdup(label);
  c->variable = variable;
  c->inverted = inverted;
  return c;
}

txt_checkbox_t *TXT_NewCheckBox(const char *label, int *variable)
{
  return TXT_NewCheckBoxOf(label, variable, 0);
}

txt_checkbox_t *TXT_NewInvertedCheckBox(const char *label, int *variable)
{
  return TXT_NewCheckBoxOf(label, variable, 1);
}

static void TXT_RadioButtonSizeCalc(txt_widget_t *widget)
{
  widget->w = (unsigned)strlen(((txt_radiobutton_t *)widget)->label) + 6;
  widget->h = 1;
}

static void TXT_RadioButtonDrawer(txt_widget_t *widget, int selected)
{
  txt_radiobutton_t *r = (txt_radiobutton_t *)widget;
  // There is no group object: buttons form a group by sharing a variable. When one stores its
  // value, the others lose their bullet at the next draw because their comparison fails.
  TXT_ChoiceDraw(widget, selected, *r->variable == r->value, r->label);
}

// The key counts as used even when this button was already chosen, but the signal goes out only on
// a real change.
static int TXT_RadioButtonKeyPress(txt_widget_t *widget, int key)
{
  if (key != TXT_KEY_ENTER && key != ' ')
    return 0;
  txt_radiobutton_t *r = (txt_radiobutton_t *)widget;
  if (*r->variable != r->value) {
    *r->variable = r->value;
    TXT_EmitSignal(widget, TXT_SIGNAL_SELECTED);
  }
  return 1;
}

static void TXT_RadioButtonMousePress(txt_widget_t *widget, int, int, int button)
{
  if (TXT_IsClick(button))
    TXT_RadioButtonKeyPress(widget, ' ');
}

static const txt_widget_class_t txt_radiobutton_class = {
  TXT_RadioButtonSizeCalc, TXT_RadioButtonDrawer, TXT_RadioButtonKeyPress, TXT_LabelledDestructor,
  TXT_RadioButtonMousePress, NULL,
};

txt_radiobutton_t *TXT_NewRadioButton(const char *label, int *variable, int value)
{
  txt_radiobutton_t *r = (txt_radiobutton_t *)calloc(1, sizeof(txt_radiobutton_t));
  TXT_InitWidget(r, &txt_radiobutton_class);
  r->label = TXT_Strdup(label);
  r->variable = variable;
  r->value = value;
  return r;
}

//
// Labels
//

static void TXT_LabelSizeCalc(txt_widget_t *widget)
{
  // The longest line gives the width and the number of lines the height: "ab\n\ncdef" is 4 wide
  // and 3 high.
  txt_label_t *l = (txt_label_t *)widget;
  widget->w = 0;
  for (unsigned i = 0; i < l->num_lines; i++)
    if (strlen(l->lines[i]) > widget->w)
      widget->w = (unsigned)strlen(l->lines[i]);
  widget->h = l->num_lines;
}

static void TXT_LabelDrawer(txt_widget_t *widget, int)
{
  txt_label_t *l = (txt_label_t *)widget;
  TXT_FGColor(l->fgcolor);
  TXT_BGColor(l->bgcolor, 0);
  for (unsigned i = 0; i < l->num_lines; i++) {
    // With w 10 and a line of 3, room is 7: centring puts 3 spaces before and leaves 4 for the
    // padding, right alignment puts all 7 before. A line longer than the widget makes room
    // negative, and then no space is written.
    int len = (int)strlen(l->lines[i]), room = (int)widget->w - len;
    int before = widget->align == TXT_HORIZ_CENTER ? room / 2 : widget->align == TXT_HORIZ_RIGHT ? room : 0;
    TXT_GotoXY(widget->x, widget->y + (int)i);
    for (int k = 0; k < before; k++)
      TXT_DrawString(" ");
    TXT_DrawString(l->lines[i]);
    TXT_PadWidget(widget);
  }
}

// Clearing the pointer and the count matters as much as the frees: TXT_SetLabel appends from this
// state, and realloc on null acts as malloc.
static void TXT_FreeLabelLines(txt_label_t *l)
{
  for (unsigned i = 0; i < l->num_lines; i++)
    free(l->lines[i]);
  free(l->lines);
  l->lines = NULL;
  l->num_lines = 0;
}

static void TXT_LabelDestructor(txt_widget_t *widget)
{
  txt_label_t *l = (txt_label_t *)widget;
  free(l->label);
  TXT_FreeLabelLines(l);
}

static const txt_widget_class_t txt_label_class = {
  TXT_LabelSizeCalc, TXT_LabelDrawer, NULL, TXT_LabelDestructor, NULL, NULL,
};

// Frees the old text first, so `value` must not point into the label's own strings. It also works
// on a fresh zeroed record, which is how TXT_NewLabel uses it.
void TXT_SetLabel(txt_label_t *label, const char *value)
{
  free(label->label);
  TXT_FreeLabelLines(label);
  label->label = TXT_Strdup(value);
  std::string text = label->label;
  size_t start = 0;
  for (;;) {
    // "a\n\nb" yields "a", an empty line and "b". An empty text still yields one empty line, so a
    // label is never less than one row high.
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    label->lines = (char **)realloc(label->lines, sizeof(char *) * (label->num_lines + 1));
    label->lines[label->num_lines++] = strdup(line.c_str());
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
}

txt_label_t *TXT_NewLabel(const char *label)
{
  txt_label_t *l = (txt_label_t *)calloc(1, sizeof(txt_label_t));
  TXT_InitWidget(l, &txt_label_class);
  l->widget.selectable = 0;
  l->fgcolor = TXT_COLOR_BRIGHT_WHITE;
  l->bgcolor = TXT_COLOR_BLUE;
  TXT_SetLabel(l, label);
  return l;
}

void TXT_SetFGColor(txt_label_t *label, int color)
{
  label->fgcolor = color;
}

void TXT_SetBGColor(txt_label_t *label, int color)
{
  label->bgcolor = color;
}

//
// Separators and struts
//

static void TXT_SeparatorSizeCalc(txt_widget_t *widget)
{
  txt_separator_t *s = (txt_separator_t *)widget;
  // The 2 is for the blanks around the label. Without a label no width is asked for, so a plain
  // rule doesn't widen its window.
  widget->w = s->label ? (unsigned)strlen(s->label) + 2 : 0;
  widget->h = 1;
}

// The rule reaches the frame's sides, two cells either side of the content.
static void TXT_SeparatorDrawer(txt_widget_t *widget, int)
{
  txt_separator_t *s = (txt_separator_t *)widget;
  // The rule goes first and the label is written over it. With x 10 and w 20 it starts at 8 and
  // covers 24 cells, up to 31.
  TXT_DrawSeparator(widget->x - 2, widget->y, (int)widget->w + 4);
  if (s->label) {
    TXT_GotoXY(widget->x, widget->y);
    TXT_FGColor(TXT_COLOR_BRIGHT_GREEN);
    TXT_DrawString(" ");
    TXT_DrawString(s->label);
    TXT_DrawString(" ");
  }
}

static const txt_widget_class_t txt_separator_class = {
  TXT_SeparatorSizeCalc, TXT_SeparatorDrawer, NULL, TXT_LabelledDestructor, NULL, NULL,
};

txt_separator_t *TXT_NewSeparator(const char *label)
{
  txt_separator_t *s = (txt_separator_t *)calloc(1, sizeof(txt_separator_t));
  TXT_InitWidget(s, &txt_separator_class);
  s->widget.selectable = 0;
  // Null is kept as null and means a plain rule; an empty string would instead cut two blanks into
  // it.
  s->label = label ? strdup(label) : NULL;
  return s;
}

void TXT_SetSeparatorLabel(txt_separator_t *separator, const char *label)
{
  free(separator->label);
  separator->label = label ? strdup(label) : NULL;
}

// Each class has a single static table, so comparing its address identifies the type.
int TXT_IsSeparator(void *widget)
{
  return ((txt_widget_t *)widget)->widget_class == &txt_separator_class;
}

static void TXT_StrutSizeCalc(txt_widget_t *widget)
{
  txt_strut_t *s = (txt_strut_t *)widget;
  widget->w = (unsigned)s->width;
  widget->h = (unsigned)s->height;
}

static const txt_widget_class_t txt_strut_class = {
  TXT_StrutSizeCalc, NULL, NULL, NULL, NULL, NULL,
};

txt_strut_t *TXT_NewStrut(int width, int height)
{
  txt_strut_t *s = (txt_strut_t *)calloc(1, sizeof(txt_strut_t));
  TXT_InitWidget(s, &txt_strut_class);
  s->widget.selectable = 0;
  TXT_SetStrutSize(s, width, height);
  return s;
}

// Negative sizes become 0, since the size calculation converts them to unsigned, where -1 would
// turn into a huge width.
void TXT_SetStrutSize(void *strut, int width, int height)
{
  ((txt_strut_t *)strut)->width = width > 0 ? width : 0;
  ((txt_strut_t *)strut)->height = height > 0 ? height : 0;
}

int TXT_IsStrut(void *widget)
{
  return ((txt_widget_t *)widget)->widget_class == &txt_strut_class;
}

//
// Window actions
//

static std::string TXT_ActionKeyName(const txt_window_action_t *a)
{
  char buf[32];
  TXT_GetKeyDescription(a->key, buf, sizeof(buf));
  return buf;
}

static void TXT_WindowActionSizeCalc(txt_widget_t *widget)
{
  txt_window_action_t *a = (txt_window_action_t *)widget;
  // The extra 1 is the "=". A key described in three letters with the label "Close" takes 3 + 1 +
  // 5 = 9 cells.
  widget->w = (unsigned)(TXT_ActionKeyName(a).size() + 1 + strlen(a->label));
  widget->h = 1;
}

static void TXT_WindowActionDrawer(txt_widget_t *widget, int)
{
  txt_window_action_t *a = (txt_window_action_t *)widget;
  TXT_BGColor(TXT_COLOR_BLUE, 0);
  TXT_FGColor(TXT_COLOR_BRIGHT_GREEN);
  TXT_DrawString(TXT_ActionKeyName(a).c_str());
  TXT_FGColor(TXT_COLOR_BRIGHT_CYAN);
  TXT_DrawString("=");
  TXT_FGColor(TXT_COLOR_BRIGHT_WHITE);
  TXT_DrawString(a->label);
}

static int TXT_WindowActionKeyPress(txt_widget_t *widget, int key)
{
  // Reacts to its own key instead of a fixed Enter or space.
  if (key != ((txt_window_action_t *)widget)->key)
    return 0;
  TXT_EmitSignal(widget, TXT_SIGNAL_PRESSED);
  return 1;
}

static void TXT_WindowActionMousePress(txt_widget_t *widget, int, int, int button)
{
  if (TXT_IsClick(button))
    TXT_EmitSignal(widget, TXT_SIGNAL_PRESSED);
}

static const txt_widget_class_t txt_window_action_class = {
  TXT_WindowActionSizeCalc, TXT_WindowActionDrawer, TXT_WindowActionKeyPress, TXT_LabelledDestructor,
  TXT_WindowActionMousePress, NULL,
};

txt_window_action_t *TXT_NewWindowAction(int key, const char *label)
{
  txt_window_action_t *a = (txt_window_action_t *)calloc(1, sizeof(txt_window_action_t));
  TXT_InitWidget(a, &txt_window_action_class);
  a->key = key;
  a->label = TXT_Strdup(label);
  return a;
}

static void TXT_CloseWindowCallback(txt_widget_t *, void *window)
{
  TXT_CloseWindow((txt_window_t *)window);
}

// Enter goes to the content, not to the window itself: the window would pass
// it on to this very action again.
static void TXT_SelectCallback(txt_widget_t *, void *window)
{
  TXT_TableKeyPress(&((txt_window_t *)window)->table.widget, TXT_KEY_ENTER);
}

// Only creates the action and ties it to the window; the caller still has to attach it.
txt_window_action_t *TXT_NewWindowEscapeAction(txt_window_t *window)
{
  txt_window_action_t *a = TXT_NewWindowAction(TXT_KEY_ESCAPE, "Close");
  TXT_SignalConnect(a, TXT_SIGNAL_PRESSED, TXT_CloseWindowCallback, window);
  return a;
}

txt_window_action_t *TXT_NewWindowAbortAction(txt_window_t *window)
{
  txt_window_action_t *a = TXT_NewWindowAction(TXT_KEY_ESCAPE, "Abort");
  TXT_SignalConnect(a, TXT_SIGNAL_PRESSED, TXT_CloseWindowCallback, window);
  return a;
}

txt_window_action_t *TXT_NewWindowSelectAction(txt_window_t *window)
{
  txt_window_action_t *a = TXT_NewWindowAction(TXT_KEY_ENTER, "Select");
  TXT_SignalConnect(a, TXT_SIGNAL_PRESSED, TXT_SelectCallback, window);
  return a;
}
