// Windows (see txt_window.h).
//
// Layout: the content is 2 cells in from the frame's left edge and starts on
// the top border row (its first content, an empty separator, lies on the
// border and draws nothing new there) or, with a title, on the line under
// the title bar, which that separator turns into a rule. The actions sit in
// a row over the bottom border, under a rule of their own.

#include "txt_window.h"

#include <cstdlib>
#include <cstring>

#include "txt_controls.h"
#include "txt_gui.h"
#include "txt_io.h"
#include "txt_main.h"

// Wraps a one-column table in a frame with an optional title and a row of actions, and routes keys
// and clicks to them. The record begins with its table, so one pointer serves as window, table and
// widget, and the table's operations are called directly for the content. Layout works outwards
// from the content's size to the frame, places the frame by its anchor, then sets content and
// actions inside it. Drawing and mouse handling repeat the layout first, so they work from current
// positions.
static void TXT_WindowSizeCalc(txt_widget_t *widget);
static void TXT_WindowDrawer(txt_widget_t *widget, int selected);
static int TXT_WindowKeyPress(txt_widget_t *widget, int key);
static void TXT_WindowDestructor(txt_widget_t *widget);
static void TXT_WindowMousePress(txt_widget_t *widget, int x, int y, int button);
static void TXT_WindowLayout(txt_widget_t *widget);

const txt_widget_class_t txt_window_class = {
  TXT_WindowSizeCalc, TXT_WindowDrawer, TXT_WindowKeyPress, TXT_WindowDestructor, TXT_WindowMousePress,
  TXT_WindowLayout,
};

txt_window_t *TXT_NewWindow(const char *title)
{
  txt_window_t *win = (txt_window_t *)calloc(1, sizeof(txt_window_t));
  TXT_InitWidget(win, &txt_window_class);
  TXT_InitTable(&win->table, 1);
  win->title = title ? strdup(title) : NULL;
  win->x = TXT_SCREEN_W / 2;
  win->y = TXT_SCREEN_H / 2;
  win->horiz_align = TXT_HORIZ_CENTER;
  win->vert_align = TXT_VERT_CENTER;
  // A separator the caller adds straight after this one replaces it, by the rule in TXT_AddWidget;
  // that is how the content gets a titled one.
  TXT_AddWidget(win, TXT_NewSeparator(NULL));
  win->actions[TXT_HORIZ_LEFT_ACTION] = (txt_widget_t *)TXT_NewWindowEscapeAction(win);
  win->actions[TXT_HORIZ_RIGHT_ACTION] = (txt_widget_t *)TXT_NewWindowSelectAction(win);
  // Joins the desktop last, once its table and actions are in place.
  TXT_AddDesktopWindow(win);
  return win;
}

static void TXT_WindowDestructor(txt_widget_t *widget)
{
  txt_window_t *win = (txt_window_t *)widget;
  free(win->title);
  win->title = NULL;
  // The actions are not in the table's array, so its destructor would miss them. The loop takes
  // references in order to clear the slots themselves.
  for (txt_widget_t *&a : win->actions) {
    TXT_DestroyWidget(a);
    a = NULL;
  }
  TXT_TableDestructor(widget);
}

void TXT_CloseWindow(txt_window_t *window)
{
  // The signal goes out while the window is still whole and on the desktop. It leaves the desktop
  // before it is freed, so the desktop is not left holding a dead window.
  TXT_EmitSignal(window, TXT_SIGNAL_CLOSED);
  TXT_RemoveDesktopWindow(window);
  TXT_DestroyWidget(window);
}

void TXT_SetWindowPosition(txt_window_t *window, txt_horiz_align_t horiz_align, txt_vert_align_t vert_align, int x,
                           int y)
{
  // Stores the anchor only; the frame itself moves at the next layout.
  window->horiz_align = horiz_align;
  window->vert_align = vert_align;
  window->x = x;
  window->y = y;
}

void TXT_SetWindowAction(txt_window_t *window, txt_window_action_position_t position, void *action)
{
  // The old action is destroyed before the new one is stored, so `action` must not be the one
  // already in this place.
  TXT_DestroyWidget(window->actions[position]);
  window->actions[position] = (txt_widget_t *)action;
}

void TXT_SetKeyListener(txt_window_t *window, TxtWindowKeyPress key_listener, void *user_data)
{
  window->key_listener = key_listener;
  window->key_listener_data = user_data;
}

void TXT_SetMouseListener(txt_window_t *window, TxtWindowMousePress mouse_listener, void *user_data)
{
  window->mouse_listener = mouse_listener;
  window->mouse_listener_data = user_data;
}

//
// Layout and drawing
//

// The action area's width (1 + each action and a space), 0 without actions.
static unsigned TXT_ActionsWidth(txt_window_t *win, unsigned *height)
{
  unsigned w = 1;
  bool any = false;
  *height = 0;
  for (txt_widget_t *a : win->actions) {
    if (!a)
      continue;
    // Also refreshes the sizes that TXT_LayoutWindow reads when it places the actions. Actions 10
    // and 12 wide give 1 + 11 + 13 = 25.
    TXT_CalcWidgetSize(a);
    w += a->w + 1;
    if (a->h > *height)
      *height = a->h;
    any = true;
  }
  return any ? w : 0;
}

void TXT_LayoutWindow(txt_window_t *win)
{
  txt_widget_t *content = &win->table.widget;
  TXT_TableSizeCalc(content);
  unsigned action_h;
  unsigned actions_w = TXT_ActionsWidth(win, &action_h);
  // The content has a blank cell on either side, and the borders add 2 more. Content 20 wide over
  // actions 25 wide gives inner 25, frame 27, and the content is then stretched to 23.
  unsigned inner = content->w + 2 > actions_w ? content->w + 2 : actions_w;
  win->window_w = inner + 2;
  // One border row is counted, because the content starts on the top one. Content 6 high with a
  // title and actions 1 high makes 6 + 1 + 2 + 2 = 11.
  win->window_h = content->h + 1 + (win->title ? 2 : 0) + (actions_w ? action_h + 1 : 0);

  switch (win->horiz_align) {
  case TXT_HORIZ_LEFT: win->window_x = win->x; break;
  // Anchor 40 and width 27 put the left edge at 27. With right alignment the anchor is the last
  // column inside the frame, hence the + 1 below.
  case TXT_HORIZ_CENTER: win->window_x = win->x - (int)win->window_w / 2; break;
  case TXT_HORIZ_RIGHT: win->window_x = win->x - (int)win->window_w + 1; break;
  }
  switch (win->vert_align) {
  case TXT_VERT_TOP: win->window_y = win->y; break;
  case TXT_VERT_CENTER: win->window_y = win->y - (int)win->window_h / 2; break;
  case TXT_VERT_BOTTOM: win->window_y = win->y - (int)win->window_h + 1; break;
  }

  content->x = win->window_x + 2;
  content->y = win->window_y + (win->title ? 2 : 0);
  // Set before the table's layout, which widens a single column to this width.
  content->w = win->window_w - 4;
  TXT_TableLayout(content);

  // The row just above the bottom border: in a frame 11 high with actions 1 high, row 9 of 0 to
  // 10. TXT_WindowDrawer puts the rule on row 8.
  int action_y = win->window_y + (int)win->window_h - 1 - (int)action_h;
  txt_widget_t *left = win->actions[TXT_HORIZ_LEFT_ACTION], *centre = win->actions[TXT_HORIZ_CENTER_ACTION],
               *right = win->actions[TXT_HORIZ_RIGHT_ACTION];
  if (left) {
    left->x = win->window_x + 2;
    left->y = action_y;
  }
  if (centre) {
    centre->x = win->window_x + ((int)win->window_w - (int)centre->w) / 2;
    centre->y = action_y;
  }
  if (right) {
    right->x = win->window_x + (int)win->window_w - 2 - (int)right->w;
    right->y = action_y;
  }
}

static void TXT_WindowSizeCalc(txt_widget_t *widget)
{
  txt_window_t *win = (txt_window_t *)widget;
  TXT_LayoutWindow(win);
  // The content and the window share these fields. Layout leaves the content's size in them, and
  // here the frame's size takes its place for the caller that asked.
  widget->w = win->window_w;
  widget->h = win->window_h;
}

static void TXT_WindowLayout(txt_widget_t *widget)
{
  TXT_LayoutWindow((txt_window_t *)widget);
}

static void TXT_WindowDrawer(txt_widget_t *widget, int selected)
{
  txt_window_t *win = (txt_window_t *)widget;
  TXT_LayoutWindow(win);
  TXT_FGColor(TXT_COLOR_BRIGHT_CYAN);
  TXT_BGColor(TXT_COLOR_BLUE, 0);
  TXT_DrawWindowFrame(win->title, win->window_x, win->window_y, (int)win->window_w, (int)win->window_h);
  // Called directly, because TXT_DrawWidget would go through the window's class and come back to
  // this drawer.
  TXT_TableDrawer(&win->table.widget, selected);

  unsigned action_h;
  if (TXT_ActionsWidth(win, &action_h)) {
    TXT_DrawSeparator(win->window_x, win->window_y + (int)win->window_h - 2 - (int)action_h, (int)win->window_w);
    for (txt_widget_t *a : win->actions)
      if (a)
        TXT_DrawWidget(a, 0);
  }
  TXT_DrawShadow(win->window_x + (int)win->window_w, win->window_y + 1, 2, (int)win->window_h);
  TXT_DrawShadow(win->window_x + 2, win->window_y + (int)win->window_h, (int)win->window_w, 1);
}

void TXT_DrawWindow(txt_window_t *window, int selected)
{
  TXT_DrawWidget(window, selected);
}

//
// Keys and clicks
//

static void TXT_WindowMousePress(txt_widget_t *widget, int x, int y, int button)
{
  txt_window_t *win = (txt_window_t *)widget;
  if (win->mouse_listener && win->mouse_listener(win, x, y, button, win->mouse_listener_data))
    return;
  // After a layout this rectangle is the content's, so clicks on the border or the blank columns
  // do not reach the table.
  if (TXT_WidgetContains(&win->table.widget, x, y)) {
    TXT_TableMousePress(&win->table.widget, x, y, button);
    return;
  }
  for (txt_widget_t *a : win->actions)
    if (a && TXT_WidgetContains(a, x, y)) {
      TXT_WidgetMousePress(a, x, y, button);
      // Returns at once, as the action may have closed the window.
      return;
    }
}

static int TXT_WindowKeyPress(txt_widget_t *widget, int key)
{
  txt_window_t *win = (txt_window_t *)widget;
  // Mouse buttons arrive as key codes. They are turned into clicks at the current mouse position
  // and count as used whether or not they hit something, so the key listener does not see them.
  if (key >= TXT_MOUSE_BASE && key < TXT_MOUSE_BASE + TXT_MAX_MOUSE_BUTTONS) {
    int x, y;
    TXT_GetMousePosition(&x, &y);
    TXT_LayoutWindow(win);
    TXT_WindowMousePress(widget, x, y, key);
    return 1;
  }
  // The listener comes before the content, and the content before the actions, so a widget that
  // uses a key keeps it from the actions.
  if (win->key_listener && win->key_listener(win, key, win->key_listener_data))
    return 1;
  if (TXT_TableKeyPress(widget, key))
    return 1;
  // An action may close the window: nothing of it is touched afterwards.
  for (txt_widget_t *a : win->actions)
    if (a && TXT_WidgetKeyPress(a, key))
      return 1;
  return 0;
}
