// Text-screen drop-down lists and scroll panes (see txt_dropdown.h).

#include "txt_dropdown.h"

#include <cstdlib>
#include <cstring>

#include "txt_controls.h"
#include "txt_gui.h"
#include "txt_io.h"
#include "txt_main.h"
#include "txt_table.h"
#include "txt_window.h"

//
// Drop-down lists
//

static bool TXT_ValidChoice(const txt_dropdown_list_t *list)
{
  // The variable belongs to the caller and may hold anything, so it has to pass this test before
  // it is used as an index into the values.
  return *list->variable >= 0 && *list->variable < list->num_values;
}

// As wide as the longest value, so the field keeps its width when the choice changes.
static void TXT_DropdownSizeCalc(txt_widget_t *widget)
{
  txt_dropdown_list_t *list = (txt_dropdown_list_t *)widget;
  widget->w = 0;
  for (int i = 0; i < list->num_values; i++)
    if (strlen(list->values[i]) > widget->w)
      widget->w = (unsigned)strlen(list->values[i]);
  widget->h = 1;
}

static void TXT_DropdownDrawer(txt_widget_t *widget, int selected)
{
  txt_dropdown_list_t *list = (txt_dropdown_list_t *)widget;
  TXT_FGColor(TXT_COLOR_BRIGHT_WHITE);
  TXT_BGColor(selected ? TXT_COLOR_GREY : TXT_COLOR_BLUE, 0);
  TXT_DrawString(TXT_ValidChoice(list) ? list->values[*list->variable] : "???");
  TXT_PadWidget(widget);
}

// What a value's button in the selector needs to make its choice.
typedef struct {
  // The list is needed after the choice is made, to store the index and to emit the signal from it
  // instead of from the button.
  txt_dropdown_list_t *list;
  txt_window_t *window;
  int index;
} txt_dropdown_choice_t;

// The index is stored before the signal, so handlers read the new choice. Closing comes last,
// because the window's closed signal frees the array `choice` points into; nothing may use it
// afterwards.
static void TXT_DropdownChosen(txt_widget_t *, void *data)
{
  txt_dropdown_choice_t *choice = (txt_dropdown_choice_t *)data;
  *choice->list->variable = choice->index;
  TXT_EmitSignal(choice->list, TXT_SIGNAL_CHANGED);
  TXT_CloseWindow(choice->window);
}

// With its actions removed the selector has no Escape action, so this listener does the closing.
// Other keys are reported as unused.
static int TXT_SelectorKey(txt_window_t *window, int key, void *)
{
  if (key != TXT_KEY_ESCAPE)
    return 0;
  TXT_CloseWindow(window);
  return 1;
}

static void TXT_FreeChoices(txt_widget_t *, void *choices)
{
  free(choices);
}

// A window without title or actions over the list, the current value's
// button on the list's row (centred there when there is none).
static void TXT_OpenSelector(txt_dropdown_list_t *list)
{
  txt_window_t *window = TXT_NewWindow(NULL);
  TXT_SetWindowAction(window, TXT_HORIZ_LEFT_ACTION, NULL);
  TXT_SetWindowAction(window, TXT_HORIZ_RIGHT_ACTION, NULL);
  // One block holds the data of all the buttons, and each button keeps a pointer to its element,
  // so the block must not be moved or resized while the window is open. At least one element is
  // requested, even for an empty list.
  txt_dropdown_choice_t *choices =
    (txt_dropdown_choice_t *)calloc((size_t)(list->num_values > 0 ? list->num_values : 1), sizeof(txt_dropdown_choice_t));
  for (int i = 0; i < list->num_values; i++) {
    choices[i] = {list, window, i};
    txt_button_t *button = TXT_NewButton2(list->values[i], TXT_DropdownChosen, &choices[i]);
    TXT_AddWidget(window, button);
    if (i == *list->variable)
      TXT_SelectWidget(window, button);
  }
  // Tying the free to the closed signal covers both ways out, a choice and Escape.
  TXT_SignalConnect(window, TXT_SIGNAL_CLOSED, TXT_FreeChoices, choices);
  TXT_SetKeyListener(window, TXT_SelectorKey, NULL);
  // The frame takes one row above the buttons and two columns beside them. With the list on row 10
  // and value 3 chosen, the window's top is row 6 and button 3 lands on 6 + 1 + 3 = 10, right over
  // the list.
  if (TXT_ValidChoice(list))
    TXT_SetWindowPosition(window, TXT_HORIZ_LEFT, TXT_VERT_TOP, list->widget.x - 2,
                          list->widget.y - 1 - *list->variable);
  else
    TXT_SetWindowPosition(window, TXT_HORIZ_LEFT, TXT_VERT_CENTER, list->widget.x - 2, list->widget.y);
}

static int TXT_DropdownKeyPress(txt_widget_t *widget, int key)
{
  if (key != TXT_KEY_ENTER)
    return 0;
  TXT_OpenSelector((txt_dropdown_list_t *)widget);
  return 1;
}

static void TXT_DropdownMousePress(txt_widget_t *widget, int, int, int button)
{
  if (button == TXT_MOUSE_LEFT)
    TXT_OpenSelector((txt_dropdown_list_t *)widget);
}

static const txt_widget_class_t txt_dropdown_class = {
  TXT_DropdownSizeCalc, TXT_DropdownDrawer, TXT_DropdownKeyPress, NULL, TXT_DropdownMousePress, NULL,
};

// Neither the variable nor the array of values is copied, and the class has no destructor to free
// them. Both stay the caller's and must outlive the list.
txt_dropdown_list_t *TXT_NewDropdownList(int *variable, const char **values, int num_values)
{
  txt_dropdown_list_t *list = (txt_dropdown_list_t *)calloc(1, sizeof(txt_dropdown_list_t));
  TXT_InitWidget(list, &txt_dropdown_class);
  list->variable = variable;
  list->values = values;
  list->num_values = num_values;
  return list;
}

//
// Scroll panes
//

static bool TXT_HasHorizBar(const txt_scrollpane_t *p)
{
  return p->child && (int)p->child->w > p->expand_w;
}

static bool TXT_HasVertBar(const txt_scrollpane_t *p)
{
  return p->child && (int)p->child->h > p->expand_h;
}

// The upper limit is applied first because it is negative when the child is smaller than the view.
// A child 5 wide in a view of 20 gives -15, which the later tests against 0 bring back to 0.
static void TXT_ClampScroll(txt_scrollpane_t *p)
{
  int max_x = p->child ? (int)p->child->w - p->expand_w : 0, max_y = p->child ? (int)p->child->h - p->expand_h : 0;
  if (p->x > max_x)
    p->x = max_x;
  if (p->y > max_y)
    p->y = max_y;
  if (p->x < 0)
    p->x = 0;
  if (p->y < 0)
    p->y = 0;
}

// Sizes the child first, since a requested size of 0 or less takes the child's. Bars are added
// outside the view: a 20 by 5 pane on a 30 by 8 child keeps a view of 20 by 5 and becomes 21 by 6
// itself.
static void TXT_ScrollPaneSizeCalc(txt_widget_t *widget)
{
  txt_scrollpane_t *p = (txt_scrollpane_t *)widget;
  unsigned cw = 0, ch = 0;
  if (p->child) {
    TXT_CalcWidgetSize(p->child);
    cw = p->child->w;
    ch = p->child->h;
  }
  p->expand_w = p->w > 0 ? p->w : (int)cw;
  p->expand_h = p->h > 0 ? p->h : (int)ch;
  widget->w = (unsigned)p->expand_w + (TXT_HasVertBar(p) ? 1 : 0);
  widget->h = (unsigned)p->expand_h + (TXT_HasHorizBar(p) ? 1 : 0);
}

static void TXT_ScrollPaneLayout(txt_widget_t *widget)
{
  txt_scrollpane_t *p = (txt_scrollpane_t *)widget;
  if (!p->child)
    return;
  // The child may have shrunk since the last layout, so the offsets are clamped before they place
  // it.
  TXT_ClampScroll(p);
  // The child is positioned as a whole, shifted left and up by the offsets, so parts of it lie
  // outside the view and rely on the clipping in the drawer.
  p->child->x = widget->x - p->x;
  p->child->y = widget->y - p->y;
  // A child narrower than the view fills it (a one-column table's rows).
  if ((int)p->child->w < p->expand_w)
    p->child->w = (unsigned)p->expand_w;
  TXT_LayoutWidget(p->child);
}

static void TXT_ScrollPaneDrawer(txt_widget_t *widget, int selected)
{
  txt_scrollpane_t *p = (txt_scrollpane_t *)widget;
  if (!p->child)
    return;
  TXT_PushClipArea(widget->x, widget->x + p->expand_w, widget->y, widget->y + p->expand_h);
  TXT_DrawWidget(p->child, selected);
  // The bars lie just outside the view, so the clip area has to be gone before they are drawn.
  TXT_PopClipArea();
  if (TXT_HasHorizBar(p))
    TXT_DrawHorizScrollbar(widget->x, widget->y + p->expand_h, p->expand_w, p->x, (int)p->child->w - p->expand_w);
  if (TXT_HasVertBar(p))
    TXT_DrawVertScrollbar(widget->x + p->expand_w, widget->y, p->expand_h, p->y, (int)p->child->h - p->expand_h);
}

// Scrolls so that the child's selected widget is in view.
static void TXT_ShowSelected(txt_scrollpane_t *p)
{
  txt_widget_t *w = TXT_GetSelectedWidget(p->child);
  if (!w)
    return;
  txt_widget_t *pane = &p->widget;
  // With the pane at row 5, a view of 10 rows and a one-row widget on row 17, the offset grows by
  // 18 - 15 = 3 and the widget moves to row 14, the last visible one.
  if (w->y < pane->y)
    p->y -= pane->y - w->y;
  else if (w->y + (int)w->h > pane->y + p->expand_h)
    p->y += w->y + (int)w->h - (pane->y + p->expand_h);
  if (w->x < pane->x)
    p->x -= pane->x - w->x;
  else if (w->x + (int)w->w > pane->x + p->expand_w)
    p->x += w->x + (int)w->w - (pane->x + p->expand_w);
  TXT_ClampScroll(p);
  // The offsets alone move nothing; laying out again gives the child and its widgets their new
  // positions.
  TXT_ScrollPaneLayout(pane);
}

static bool TXT_IsPaging(int key)
{
  return key == TXT_KEY_UPARROW || key == TXT_KEY_DOWNARROW || key == TXT_KEY_LEFTARROW ||
         key == TXT_KEY_RIGHTARROW || key == TXT_KEY_PGUP || key == TXT_KEY_PGDN;
}

// The child gets the key first. If it is a table that moved its selection, the view follows.
// Paging keys a table leaves unused page its selection by the view's height, and whatever else
// remains scrolls the view.
static int TXT_ScrollPaneKeyPress(txt_widget_t *widget, int key)
{
  txt_scrollpane_t *p = (txt_scrollpane_t *)widget;
  if (!p->child)
    return 0;
  bool table = TXT_IsTable(p->child);
  if (TXT_WidgetKeyPress(p->child, key)) {
    if (table && TXT_IsPaging(key))
      TXT_ShowSelected(p);
    return 1;
  }
  if (table && (key == TXT_KEY_PGUP || key == TXT_KEY_PGDN)) {
    if (TXT_PageTable(p->child, 0, key == TXT_KEY_PGUP ? -p->expand_h : p->expand_h)) {
      TXT_ShowSelected(p);
      return 1;
    }
    return 0;
  }
  int x = p->x, y = p->y;
  switch (key) {
  case TXT_KEY_UPARROW: p->y--; break;
  case TXT_KEY_DOWNARROW: p->y++; break;
  case TXT_KEY_LEFTARROW: p->x--; break;
  case TXT_KEY_RIGHTARROW: p->x++; break;
  case TXT_KEY_PGUP: p->y -= p->expand_h; break;
  case TXT_KEY_PGDN: p->y += p->expand_h; break;
  default: return 0;
  }
  TXT_ClampScroll(p);
  // A key that could not scroll any further is reported as unused, so that it remains available to
  // whatever holds the pane.
  return p->x != x || p->y != y;
}

// A click on a bar's arrow steps by one; in its track the view jumps to the
// same share of the child.
static int TXT_TrackPosition(int pos, int length, int range)
{
  // The two arrows are not part of the track. With length 12 and range 50 the track has 10 cells:
  // position 1 gives 0, position 5 gives 4 * 50 / 9 = 22 and position 10 gives 50. A track of one
  // cell or less has no share to measure and gives 0.
  int track = length - 2;
  if (track <= 1)
    return 0;
  return (pos - 1) * range / (track - 1);
}

static void TXT_ScrollPaneMousePress(txt_widget_t *widget, int x, int y, int button)
{
  txt_scrollpane_t *p = (txt_scrollpane_t *)widget;
  if (!p->child)
    return;
  int rx = x - widget->x, ry = y - widget->y;
  if (TXT_HasVertBar(p) && rx == p->expand_w && ry < p->expand_h) {
    if (ry == 0)
      p->y--;
    else if (ry == p->expand_h - 1)
      p->y++;
    else
      p->y = TXT_TrackPosition(ry, p->expand_h, (int)p->child->h - p->expand_h);
  } else if (TXT_HasHorizBar(p) && ry == p->expand_h && rx < p->expand_w) {
    if (rx == 0)
      p->x--;
    else if (rx == p->expand_w - 1)
      p->x++;
    else
      p->x = TXT_TrackPosition(rx, p->expand_w, (int)p->child->w - p->expand_w);
  } else if (rx >= 0 && rx < p->expand_w && ry >= 0 && ry < p->expand_h) {
    // The child gets screen coordinates, since its own position already includes the scrolling.
    // The return skips the clamping, which only the bars need.
    TXT_WidgetMousePress(p->child, x, y, button);
    return;
  }
  TXT_ClampScroll(p);
}

// The pane owns its child, so the caller must not destroy it separately.
static void TXT_ScrollPaneDestructor(txt_widget_t *widget)
{
  TXT_DestroyWidget(((txt_scrollpane_t *)widget)->child);
}

static const txt_widget_class_t txt_scrollpane_class = {
  TXT_ScrollPaneSizeCalc, TXT_ScrollPaneDrawer, TXT_ScrollPaneKeyPress, TXT_ScrollPaneDestructor,
  TXT_ScrollPaneMousePress, TXT_ScrollPaneLayout,
};

txt_scrollpane_t *TXT_NewScrollPane(int w, int h, void *child)
{
  txt_scrollpane_t *p = (txt_scrollpane_t *)calloc(1, sizeof(txt_scrollpane_t));
  TXT_InitWidget(p, &txt_scrollpane_class);
  p->w = w;
  p->h = h;
  p->child = (txt_widget_t *)child;
  return p;
}
