// The text-screen widget toolkit on the dummy video driver, checked as dumps
// of the screen's cells: the writer, window frames with titles, actions and
// shadows, the desktop, table layout and keyboard navigation, each widget
// class's drawing and keys (the inverted check box, the float spin control,
// the drop-down list with no value, the scroll pane of height 0), signals
// that destroy their widget, and the limit of 128 windows.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "txt_controls.h"
#include "txt_dropdown.h"
#include "txt_edit.h"
#include "txt_gui.h"
#include "txt_io.h"
#include "txt_main.h"
#include "txt_table.h"
#include "txt_window.h"

namespace {

// Cells as text: printable ASCII as it is, the box, block and arrow
// characters the toolkit draws as their Unicode pictures.
std::string Glyph(unsigned char c)
{
  static const struct {
    unsigned char code;
    const char *text;
  } pictures[] = {
    {218, "┌"}, {196, "─"}, {194, "┬"}, {191, "┐"}, {179, "│"}, {195, "├"}, {197, "┼"}, {180, "┤"},
    {192, "└"}, {193, "┴"}, {217, "┘"}, {177, "▒"}, {219, "█"}, {27, "←"},  {26, "→"},  {24, "↑"},
    {25, "↓"},  {7, "•"},   {0, " "},
  };
  for (const auto &p : pictures)
    if (p.code == c)
      return p.text;
  return c >= 32 && c < 127 ? std::string(1, (char)c) : "?";
}

std::string Row(int y, int x0 = 0, int x1 = TXT_SCREEN_W)
{
  std::string s;
  for (int x = x0; x < x1; x++)
    s += Glyph(TXT_GetScreenData()[(y * TXT_SCREEN_W + x) * 2]);
  return s;
}

std::vector<std::string> Rows(int x0, int y0, int x1, int y1)
{
  std::vector<std::string> out;
  for (int y = y0; y < y1; y++)
    out.push_back(Row(y, x0, x1));
  return out;
}

int Attr(int x, int y)
{
  return TXT_GetScreenData()[(y * TXT_SCREEN_W + x) * 2 + 1];
}

struct Toolkit : ::testing::Test {
  void SetUp() override
  {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(TXT_Init(), 1);
    TXT_FGColor(TXT_COLOR_GREY);
    TXT_BGColor(TXT_COLOR_BLACK, 0);
    TXT_ClearScreen();
  }
  void TearDown() override
  {
    while (TXT_NumDesktopWindows() > 0)
      TXT_CloseWindow(TXT_DesktopWindow(0));
    TXT_Shutdown();
  }
  static void Key(void *widget, int key) { TXT_WidgetKeyPress(widget, key); }
};

TEST_F(Toolkit, TheWriterWrapsScrollsAndTakesColourTags)
{
  TXT_GotoXY(78, 0);
  TXT_Puts("abc");
  EXPECT_EQ(Row(0, 78, 80), "ab");
  EXPECT_EQ(Row(1, 0, 1), "c");
  TXT_PutChar('\b');
  TXT_PutChar('\b');  // not past column 0
  TXT_PutChar('d');
  EXPECT_EQ(Row(1, 0, 1), "d");

  TXT_GotoXY(0, 24);
  TXT_Puts("last");
  TXT_PutChar('\n');  // scrolls: the old last row moves up, the new one is blank
  EXPECT_EQ(Row(23, 0, 4), "last");
  EXPECT_EQ(Row(24, 0, 4), "    ");
  int x, y;
  TXT_GetXY(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 24);

  TXT_GotoXY(0, 5);
  TXT_FGColor(TXT_COLOR_GREY);
  TXT_Puts("a<yellow>b</>c<<d<nosuch>e");
  EXPECT_EQ(Row(5, 0, 6), "abc<d ");
  EXPECT_EQ(Attr(0, 5) & 0x0F, TXT_COLOR_GREY);
  EXPECT_EQ(Attr(1, 5) & 0x0F, TXT_COLOR_YELLOW);
  EXPECT_EQ(Attr(2, 5) & 0x0F, TXT_COLOR_GREY);
  TXT_GotoXY(0, 6);
  TXT_Puts("one\ntwo");
  EXPECT_EQ(Row(6, 0, 4), "one ");
  EXPECT_EQ(Row(7, 0, 3), "   ");

  TXT_BGColor(TXT_COLOR_RED, 1);
  TXT_GotoXY(0, 8);
  TXT_PutChar('z');
  EXPECT_EQ(Attr(0, 8), 0x80 | TXT_COLOR_RED << 4 | TXT_COLOR_GREY);
}

TEST_F(Toolkit, AWindowIsFramedWithItsTitleActionsAndShadow)
{
  txt_window_t *win = TXT_NewWindow("Title");
  TXT_AddWidgets(win, TXT_NewLabel("Hello world"), TXT_NewButton("OK"), NULL);
  TXT_SetDesktopTitle("Desk");
  TXT_DrawDesktop();
  EXPECT_EQ(Rows(27, 8, 53, 16), (std::vector<std::string>{
    "┌────────────────────────┐",
    "│         Title          │",
    "├────────────────────────┤",
    "│ Hello world            │",
    "│ OK                     │",
    "├────────────────────────┤",
    "│ ESC=Close ENTER=Select │",
    "└────────────────────────┘",
  }));
  // Colours: the frame bright cyan on blue, the title bar blue on grey, the
  // selected button grey behind bright white, the shadow dark grey.
  EXPECT_EQ(Attr(27, 8), TXT_COLOR_BRIGHT_CYAN | TXT_COLOR_BLUE << 4);
  EXPECT_EQ(Attr(37, 9), TXT_COLOR_BLUE | TXT_COLOR_GREY << 4);
  EXPECT_EQ(Attr(29, 12), TXT_COLOR_BRIGHT_WHITE | TXT_COLOR_GREY << 4);
  EXPECT_EQ(Attr(29, 11), TXT_COLOR_BRIGHT_WHITE | TXT_COLOR_BLUE << 4);
  EXPECT_EQ(Attr(29, 14), TXT_COLOR_BRIGHT_GREEN | TXT_COLOR_BLUE << 4);
  EXPECT_EQ(Attr(32, 14), TXT_COLOR_BRIGHT_CYAN | TXT_COLOR_BLUE << 4);
  for (int y = 9; y <= 16; y++) {
    EXPECT_EQ(Attr(53, y), TXT_COLOR_DARK_GREY) << y;
    EXPECT_EQ(Attr(54, y), TXT_COLOR_DARK_GREY) << y;
  }
  EXPECT_EQ(Attr(29, 16), TXT_COLOR_DARK_GREY);
  EXPECT_EQ(Attr(28, 16), TXT_COLOR_GREY | TXT_COLOR_BLUE << 4);
  EXPECT_EQ(Attr(55, 9), TXT_COLOR_GREY | TXT_COLOR_BLUE << 4);

  // The desktop: the title bar, the bottom bar and the pattern between.
  EXPECT_EQ(Row(0, 0, 6), " Desk ");
  EXPECT_EQ(Attr(0, 0), TXT_COLOR_BLACK | TXT_COLOR_GREY << 4);
  EXPECT_EQ(Row(24, 0, 3), "   ");
  EXPECT_EQ(Attr(5, 24), TXT_COLOR_BLACK | TXT_COLOR_GREY << 4);
  EXPECT_EQ(Row(1, 0, 3), "▒▒▒");
  EXPECT_EQ(Attr(0, 1), TXT_COLOR_GREY | TXT_COLOR_BLUE << 4);
}

TEST_F(Toolkit, AWindowWithoutTitleOrActionsIsJustItsFrame)
{
  txt_window_t *win = TXT_NewWindow(NULL);
  TXT_SetWindowAction(win, TXT_HORIZ_LEFT_ACTION, NULL);
  TXT_SetWindowAction(win, TXT_HORIZ_RIGHT_ACTION, NULL);
  TXT_AddWidgets(win, TXT_NewLabel("one"), TXT_NewSeparator("Part"), TXT_NewLabel("two"), NULL);
  TXT_SetWindowPosition(win, TXT_HORIZ_LEFT, TXT_VERT_TOP, 2, 2);
  TXT_DrawDesktop();
  EXPECT_EQ(Rows(2, 2, 12, 7), (std::vector<std::string>{
    "┌────────┐",
    "│ one    │",
    "├─ Part ─┤",
    "│ two    │",
    "└────────┘",
  }));
  EXPECT_EQ(Attr(5, 4), TXT_COLOR_BRIGHT_GREEN | TXT_COLOR_BLUE << 4);
}

TEST_F(Toolkit, TablesNavigateToTheNearestSelectableCell)
{
  // 3 columns; "-" cells are labels, which cannot be selected.
  //   a  -  b
  //   -  -  c
  //   d  e  -
  txt_table_t *t = TXT_NewTable(3);
  txt_button_t *a = TXT_NewButton("a"), *b = TXT_NewButton("b"), *c = TXT_NewButton("c"), *d = TXT_NewButton("d"),
               *e = TXT_NewButton("e");
  TXT_AddWidgets(t, a, TXT_NewLabel("-"), b, TXT_NewLabel("-"), TXT_NewLabel("-"), c, d, e, TXT_NewLabel("-"), NULL);
  EXPECT_FALSE(TXT_SelectableWidget(TXT_GetSelectedWidget(t)));  // a strut of the first row
  TXT_DrawWidget(t, 1);                          // moves the selection down to a
  EXPECT_EQ(TXT_GetSelectedWidget(t), (txt_widget_t *)a);
  Key(t, TXT_KEY_RIGHTARROW);
  EXPECT_EQ(TXT_GetSelectedWidget(t), (txt_widget_t *)b);
  Key(t, TXT_KEY_DOWNARROW);
  EXPECT_EQ(TXT_GetSelectedWidget(t), (txt_widget_t *)c);
  Key(t, TXT_KEY_DOWNARROW);  // column 2 has nothing: the nearest is e (right before left)
  EXPECT_EQ(TXT_GetSelectedWidget(t), (txt_widget_t *)e);
  Key(t, TXT_KEY_LEFTARROW);
  EXPECT_EQ(TXT_GetSelectedWidget(t), (txt_widget_t *)d);
  EXPECT_EQ(TXT_WidgetKeyPress(t, TXT_KEY_LEFTARROW), 0);
  EXPECT_EQ(TXT_WidgetKeyPress(t, TXT_KEY_DOWNARROW), 0);
  Key(t, TXT_KEY_UPARROW);  // the row above has c only
  EXPECT_EQ(TXT_GetSelectedWidget(t), (txt_widget_t *)c);
  Key(t, TXT_KEY_UPARROW);
  EXPECT_EQ(TXT_GetSelectedWidget(t), (txt_widget_t *)b);
  EXPECT_EQ(TXT_WidgetKeyPress(t, TXT_KEY_UPARROW), 0);
  EXPECT_TRUE(TXT_SelectWidget(t, c));
  EXPECT_EQ(TXT_GetSelectedWidget(t), (txt_widget_t *)c);

  // Layout: columns as wide as their widest cell; left-aligned cells fill it.
  t->widget.x = 10;
  t->widget.y = 3;
  TXT_SetColumnWidths(t, 4, 2, 3);
  TXT_CalcWidgetSize(t);
  TXT_LayoutWidget(t);
  EXPECT_EQ(t->widget.w, 9u);
  EXPECT_EQ(b->widget.x, 16);
  EXPECT_EQ(b->widget.w, 3u);
  EXPECT_EQ(d->widget.y, 5);
  TXT_DestroyWidget(t);
}

TEST_F(Toolkit, NestedTablesAndAlignedCells)
{
  txt_table_t *outer = TXT_NewTable(1);
  txt_button_t *inner_button = TXT_NewButton("in");
  txt_label_t *right = TXT_NewLabel("r");
  TXT_SetWidgetAlign(right, TXT_HORIZ_RIGHT);
  txt_label_t *centre = TXT_NewLabel("c");
  TXT_SetWidgetAlign(centre, TXT_HORIZ_CENTER);
  TXT_AddWidgets(outer, TXT_NewLabel("wide label"), right, centre,
                 TXT_NewHorizBox(TXT_NewLabel("x"), inner_button, NULL), NULL);
  EXPECT_TRUE(TXT_SelectWidget(outer, inner_button));
  EXPECT_EQ(TXT_GetSelectedWidget(outer), (txt_widget_t *)inner_button);
  outer->widget.x = 0;
  outer->widget.y = 2;
  TXT_CalcWidgetSize(outer);
  TXT_LayoutWidget(outer);
  EXPECT_EQ(right->widget.x, 9);
  EXPECT_EQ(centre->widget.x, 4);
  EXPECT_EQ(inner_button->widget.x, 1);
  TXT_DrawWidget(outer, 1);
  EXPECT_EQ(Row(3, 0, 10), "         r");
  EXPECT_EQ(Row(5, 0, 3), "xin");
  EXPECT_EQ(Attr(1, 5), TXT_COLOR_BRIGHT_WHITE | TXT_COLOR_GREY << 4);
  TXT_DestroyWidget(outer);
}

TEST_F(Toolkit, ChoicesShowTheirVariables)
{
  int on = 0, off = 0, radio = 2;
  txt_table_t *t = TXT_NewTable(1);
  txt_checkbox_t *box = TXT_NewCheckBox("Sound", &on);
  txt_checkbox_t *inverted = TXT_NewInvertedCheckBox("Mute", &off);
  txt_radiobutton_t *one = TXT_NewRadioButton("One", &radio, 1), *two = TXT_NewRadioButton("Two", &radio, 2);
  TXT_AddWidgets(t, box, inverted, one, two, NULL);
  static int changed, selected;
  changed = selected = 0;
  TXT_SignalConnect(box, TXT_SIGNAL_CHANGED, [](txt_widget_t *, void *) { changed++; }, NULL);
  TXT_SignalConnect(one, TXT_SIGNAL_SELECTED, [](txt_widget_t *, void *) { selected++; }, NULL);
  t->widget.x = 0;
  t->widget.y = 2;
  TXT_CalcWidgetSize(t);
  TXT_LayoutWidget(t);
  TXT_DrawWidget(t, 0);
  EXPECT_EQ(Rows(0, 2, 11, 6), (std::vector<std::string>{
    " ( ) Sound ",
    " (•) Mute  ",  // inverted: the bullet while its variable is 0
    " ( ) One   ",
    " (•) Two   ",
  }));
  Key(box, ' ');
  Key(inverted, TXT_KEY_ENTER);
  Key(one, ' ');
  Key(one, TXT_KEY_ENTER);  // already chosen: no second signal
  TXT_WidgetMousePress(box, 0, 2, TXT_MOUSE_LEFT);
  TXT_WidgetMousePress(box, 0, 2, TXT_MOUSE_RIGHT);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(off, 1);
  EXPECT_EQ(radio, 1);
  EXPECT_EQ(selected, 1);
  TXT_DrawWidget(t, 0);
  EXPECT_EQ(Rows(0, 2, 11, 6), (std::vector<std::string>{
    " ( ) Sound ",
    " ( ) Mute  ",
    " (•) One   ",
    " ( ) Two   ",
  }));
  EXPECT_EQ(TXT_WidgetKeyPress(box, 'x'), 0);
  TXT_DestroyWidget(t);
}

TEST_F(Toolkit, InputBoxesEditAndStore)
{
  char *name = strdup("abc");
  int number = 7;
  txt_inputbox_t *text = TXT_NewInputBox(&name, 5), *num = TXT_NewIntInputBox(&number, 3);
  static int changed;
  changed = 0;
  TXT_SignalConnect(text, TXT_SIGNAL_CHANGED, [](txt_widget_t *, void *) { changed++; }, NULL);
  txt_table_t *t = TXT_NewHorizBox(text, num, NULL);
  t->widget.x = 0;
  t->widget.y = 2;
  TXT_CalcWidgetSize(t);
  TXT_LayoutWidget(t);
  EXPECT_EQ(text->widget.w, 6u);
  TXT_DrawWidget(t, 0);
  EXPECT_EQ(Row(2, 0, 10), "abc   7   ");

  EXPECT_EQ(TXT_WidgetKeyPress(text, 'x'), 0);  // not editing
  Key(text, TXT_KEY_ENTER);
  for (int c : {'d', 'e', 'f', 'g'})
    Key(text, c);  // two fit
  Key(text, TXT_KEY_BACKSPACE);
  TXT_DrawWidget(text, 0);
  EXPECT_EQ(Row(2, 0, 6), "abcd_ ");
  EXPECT_EQ(Attr(4, 2), 0x80 | TXT_COLOR_BRIGHT_WHITE);  // the blinking cursor on black
  Key(text, TXT_KEY_ENTER);
  EXPECT_STREQ(name, "abcd");
  EXPECT_EQ(changed, 1);
  Key(text, TXT_KEY_ENTER);
  Key(text, 'z');
  Key(text, TXT_KEY_ESCAPE);
  EXPECT_STREQ(name, "abcd");

  TXT_WidgetMousePress(num, 6, 2, TXT_MOUSE_LEFT);  // a click starts editing, empty
  for (int c : {'4', 'x', '2', '9', '9'})
    Key(num, c);
  Key(num, TXT_KEY_ENTER);
  EXPECT_EQ(number, 429);
  TXT_DestroyWidget(t);
  free(name);
}

TEST_F(Toolkit, SpinControlsStepWithinTheirBounds)
{
  float f = 0.5f;
  int i = 3;
  txt_spincontrol_t *fs = TXT_NewFloatSpinControl(&f, 0, 1), *is = TXT_NewSpinControl(&i, -10, 5);
  txt_table_t *t = TXT_NewTable(1);
  TXT_AddWidgets(t, fs, is, NULL);
  t->widget.x = 0;
  t->widget.y = 2;
  TXT_CalcWidgetSize(t);
  TXT_LayoutWidget(t);
  EXPECT_EQ(fs->widget.w, 3u + 5);  // "0.0" and "1.0"
  EXPECT_EQ(is->widget.w, 3u + 5);  // "-10"
  TXT_DrawWidget(fs, 0);
  TXT_DrawWidget(is, 0);
  EXPECT_EQ(Row(2, 0, 8), "←  0.5 →");
  EXPECT_EQ(Row(3, 0, 8), "←    3 →");
  Key(fs, TXT_KEY_RIGHTARROW);
  TXT_DrawWidget(fs, 0);
  EXPECT_EQ(Row(2, 0, 8), "←  0.6 →");
  f = 1.0f;
  Key(fs, TXT_KEY_RIGHTARROW);
  EXPECT_EQ(f, 1.0f);
  TXT_WidgetMousePress(fs, 0, 2, TXT_MOUSE_LEFT);  // the first two cells step down
  TXT_DrawWidget(fs, 0);
  EXPECT_EQ(Row(2, 0, 8), "←  0.9 →");

  TXT_WidgetMousePress(is, 7, 3, TXT_MOUSE_LEFT);
  TXT_WidgetMousePress(is, 6, 3, TXT_MOUSE_LEFT);
  TXT_WidgetMousePress(is, 6, 3, TXT_MOUSE_LEFT);
  EXPECT_EQ(i, 5);
  Key(is, TXT_KEY_ENTER);
  for (int c : {'-', '9', '9'})
    Key(is, c);
  Key(is, TXT_KEY_ENTER);
  EXPECT_EQ(i, -10);
  Key(is, TXT_KEY_LEFTARROW);
  EXPECT_EQ(i, -10);
  TXT_DestroyWidget(t);
}

TEST_F(Toolkit, ADropDownListChoosesInASelectorWindow)
{
  static const char *values[] = {"Low", "Medium", "High"};
  int choice = -1;
  txt_window_t *win = TXT_NewWindow("Pick");
  txt_dropdown_list_t *list = TXT_NewDropdownList(&choice, values, 3);
  TXT_AddWidget(win, list);
  TXT_DrawDesktop();
  EXPECT_EQ(Row(list->widget.y, list->widget.x, list->widget.x + 6), "???   ");
  static int changed;
  changed = 0;
  TXT_SignalConnect(list, TXT_SIGNAL_CHANGED, [](txt_widget_t *, void *) { changed++; }, NULL);

  // No value: the selector is centred on the list's row.
  Key(win, TXT_KEY_ENTER);
  ASSERT_EQ(TXT_NumDesktopWindows(), 2);
  txt_window_t *selector = TXT_DesktopWindow(1);
  TXT_DrawDesktop();
  EXPECT_EQ(selector->window_x, list->widget.x - 2);
  EXPECT_EQ(selector->window_y + (int)selector->window_h / 2, list->widget.y);
  EXPECT_EQ(selector->actions[0], nullptr);
  EXPECT_EQ(selector->actions[2], nullptr);
  Key(selector, TXT_KEY_DOWNARROW);
  Key(selector, TXT_KEY_ENTER);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(TXT_NumDesktopWindows(), 1);

  // A value: its button lies on the list's row; Escape closes unchanged.
  TXT_DrawDesktop();
  TXT_WidgetMousePress(win, list->widget.x, list->widget.y, TXT_MOUSE_LEFT);
  ASSERT_EQ(TXT_NumDesktopWindows(), 2);
  selector = TXT_DesktopWindow(1);
  TXT_DrawDesktop();
  EXPECT_EQ(Row(list->widget.y, list->widget.x, list->widget.x + 6), "Medium");
  EXPECT_EQ(Row(list->widget.y - 1, list->widget.x, list->widget.x + 3), "Low");
  Key(selector, TXT_KEY_ESCAPE);
  EXPECT_EQ(TXT_NumDesktopWindows(), 1);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(changed, 1);
}

TEST_F(Toolkit, ScrollPanesFollowTheirChild)
{
  // Height 0: the child's full height, no scrollbar.
  txt_table_t *small = TXT_NewTable(1);
  TXT_AddWidgets(small, TXT_NewLabel("a"), TXT_NewLabel("b"), TXT_NewLabel("c"), NULL);
  txt_scrollpane_t *whole = TXT_NewScrollPane(10, 0, small);
  TXT_CalcWidgetSize(whole);
  EXPECT_EQ(whole->widget.h, 3u);
  EXPECT_EQ(whole->widget.w, 10u);
  TXT_DestroyWidget(whole);

  // A view of five rows on twenty buttons: a vertical bar, and the
  // selection kept in view.
  txt_table_t *list = TXT_NewTable(1);
  std::vector<txt_button_t *> buttons;
  for (int i = 0; i < 20; i++) {
    buttons.push_back(TXT_NewButton(("item " + std::to_string(i)).c_str()));
    TXT_AddWidget(list, buttons.back());
  }
  txt_scrollpane_t *pane = TXT_NewScrollPane(0, 5, list);
  pane->widget.x = 2;
  pane->widget.y = 2;
  TXT_CalcWidgetSize(pane);
  EXPECT_EQ(pane->widget.w, 8u);
  EXPECT_EQ(pane->widget.h, 5u);
  TXT_LayoutWidget(pane);
  TXT_DrawWidget(pane, 1);
  EXPECT_EQ(Rows(2, 2, 10, 7), (std::vector<std::string>{
    "item 0 ↑",
    "item 1 █",
    "item 2 ▒",
    "item 3 ▒",
    "item 4 ↓",
  }));
  Key(pane, TXT_KEY_PGDN);
  EXPECT_EQ(TXT_GetSelectedWidget(list), (txt_widget_t *)buttons[5]);
  TXT_DrawWidget(pane, 1);
  EXPECT_EQ(Row(6, 2, 8), "item 5");
  for (int i = 0; i < 30; i++)
    Key(pane, TXT_KEY_DOWNARROW);
  TXT_DrawWidget(pane, 1);
  EXPECT_EQ(TXT_GetSelectedWidget(list), (txt_widget_t *)buttons[19]);
  EXPECT_EQ(Rows(2, 2, 10, 7), (std::vector<std::string>{
    "item 15↑",
    "item 16▒",
    "item 17▒",
    "item 18█",
    "item 19↓",
  }));
  // A click on the bar's top arrow scrolls one row up.
  TXT_WidgetMousePress(pane, 9, 2, TXT_MOUSE_LEFT);
  EXPECT_EQ(pane->y, 14);
  TXT_DestroyWidget(pane);
}

TEST_F(Toolkit, ASignalMayDestroyItsWidget)
{
  txt_window_t *win = TXT_NewWindow("Bye");
  static int closed;
  closed = 0;
  TXT_SignalConnect(win, TXT_SIGNAL_CLOSED, [](txt_widget_t *, void *) { closed++; }, NULL);
  TXT_AddWidget(win, TXT_NewButton2("Close me", [](txt_widget_t *, void *w) { TXT_CloseWindow((txt_window_t *)w); },
                                    win));
  TXT_DrawDesktop();
  Key(win, TXT_KEY_ENTER);  // the button closes the window from inside its signal
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(TXT_NumDesktopWindows(), 0);

  // Escape is the window's close action.
  win = TXT_NewWindow("Esc");
  TXT_SignalConnect(win, TXT_SIGNAL_CLOSED, [](txt_widget_t *, void *) { closed++; }, NULL);
  Key(win, TXT_KEY_ESCAPE);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(TXT_NumDesktopWindows(), 0);
}

TEST_F(Toolkit, TheDesktopHoldsAtMost128Windows)
{
  for (int i = 0; i < TXT_MAX_WINDOWS; i++)
    TXT_NewWindow(NULL);
  EXPECT_EQ(TXT_NumDesktopWindows(), 128);
  testing::internal::CaptureStdout();
  txt_window_t *extra = TXT_NewWindow(NULL);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(TXT_NumDesktopWindows(), 128);
  EXPECT_NE(out.find("TXT_AddDesktopWindow: no room for more than 128 windows"), std::string::npos) << out;
  TXT_DestroyWidget(extra);
}

TEST_F(Toolkit, ASeparatorRightAfterAnotherReplacesIt)
{
  txt_table_t *t = TXT_NewTable(1);
  TXT_AddWidget(t, TXT_NewSeparator("one"));
  TXT_AddWidget(t, TXT_NewSeparator("two"));
  EXPECT_EQ(t->num_widgets, 2);  // the strut and the second separator
  EXPECT_STREQ(((txt_separator_t *)t->widgets[1])->label, "two");
  TXT_DestroyWidget(t);
}

// The loop draws, sleeps until input and hands keys to the top window; a
// button that ends it ends it.
TEST_F(Toolkit, TheMainLoopRunsUntilItIsEnded)
{
  txt_window_t *win = TXT_NewWindow("Loop");
  TXT_AddWidget(win, TXT_NewButton2("Quit", [](txt_widget_t *, void *) { TXT_ExitMainLoop(); }, NULL));
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.unicode = 13;
  SDL_PushEvent(&e);
  TXT_GUIMainLoop();
  EXPECT_EQ(TXT_NumDesktopWindows(), 1);
  // With no window left it ends by itself.
  TXT_CloseWindow(win);
  TXT_GUIMainLoop();
}

TEST_F(Toolkit, TheCharacterChart)
{
  TXT_DrawASCIITable();
  EXPECT_EQ(Row(4, 0, 10), "40 @ 41 A ");
  EXPECT_EQ(Row(15, 75, 80), "ff ? ");
}

}  // namespace
