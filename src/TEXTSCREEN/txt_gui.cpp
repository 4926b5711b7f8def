// The text screen's desktop and drawing primitives (see txt_gui.h).
//
// Sections: clip areas; drawing primitives; the desktop.

#include "txt_gui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lprintf.h"
#include "txt_io.h"
#include "txt_main.h"

const int borders[4][4] = {
  {218, 196, 194, 191},
  {179, 32, 179, 179},
  {195, 196, 197, 180},
  {192, 196, 193, 217},
};

//
// Clip areas
//

typedef struct txt_cliparea_s {
  int x1, x2, y1, y2;  // columns x1 .. x2 - 1, rows y1 .. y2 - 1
  struct txt_cliparea_s *next;
} txt_cliparea_t;

static txt_cliparea_t base_area = {0, TXT_SCREEN_W, 1, TXT_SCREEN_H - 1, NULL};
static txt_cliparea_t *cliparea = &base_area;

void TXT_InitClipArea(void)
{
  while (cliparea != &base_area)
    TXT_PopClipArea();
}

void TXT_PushClipArea(int x1, int x2, int y1, int y2)
{
  txt_cliparea_t *a = (txt_cliparea_t *)malloc(sizeof(txt_cliparea_t));
  a->x1 = x1 > cliparea->x1 ? x1 : cliparea->x1;
  a->x2 = x2 < cliparea->x2 ? x2 : cliparea->x2;
  a->y1 = y1 > cliparea->y1 ? y1 : cliparea->y1;
  a->y2 = y2 < cliparea->y2 ? y2 : cliparea->y2;
  a->next = cliparea;
  cliparea = a;
}

void TXT_PopClipArea(void)
{
  if (cliparea == &base_area)
    return;
  txt_cliparea_t *a = cliparea;
  cliparea = a->next;
  free(a);
}

int TXT_InClipArea(int x, int y)
{
  return x >= cliparea->x1 && x < cliparea->x2 && y >= cliparea->y1 && y < cliparea->y2;
}

//
// Drawing primitives
//

static unsigned char *TXT_Cell(int x, int y)
{
  unsigned char *cells = TXT_GetScreenData();
  return cells ? cells + (y * TXT_SCREEN_W + x) * 2 : NULL;
}

// A character at a cell in the current colours, when the cell is inside.
static void TXT_Put(int x, int y, int c)
{
  if (!TXT_InClipArea(x, y))
    return;
  unsigned char *p = TXT_Cell(x, y);
  if (p) {
    p[0] = (unsigned char)c;
    p[1] = (unsigned char)TXT_CurrentAttribute();
  }
}

void TXT_DrawString(const char *s)
{
  int x, y;
  TXT_GetXY(&x, &y);
  for (const char *p = s; *p; p++)
    TXT_Put(x++, y, (unsigned char)*p);
  TXT_GotoXY(x, y);
}

void TXT_DrawWindowFrame(const char *title, int x, int y, int w, int h)
{
  for (int dy = 0; dy < h; dy++) {
    int by = dy == 0 ? 0 : dy == h - 1 ? 3 : 1;
    for (int dx = 0; dx < w; dx++) {
      int bx = dx == 0 ? 0 : dx == w - 1 ? 3 : 1;
      TXT_Put(x + dx, y + dy, borders[by][bx]);
    }
  }
  if (!title)
    return;
  // The title bar: blue on grey, the title centred.
  int attribute = TXT_CurrentAttribute();
  TXT_FGColor(TXT_COLOR_BLUE);
  TXT_BGColor(TXT_COLOR_GREY, 0);
  for (int dx = 1; dx < w - 1; dx++)
    TXT_Put(x + dx, y + 1, ' ');
  TXT_GotoXY(x + (w - (int)strlen(title)) / 2, y + 1);
  TXT_DrawString(title);
  TXT_SetCurrentAttribute(attribute);
}

void TXT_DrawSeparator(int x, int y, int w)
{
  for (int dx = 0; dx < w; dx++) {
    if (!TXT_InClipArea(x + dx, y))
      continue;
    unsigned char *p = TXT_Cell(x + dx, y);
    if (!p)
      return;
    int c = p[0];
    if (dx == 0)
      c = c == borders[1][0] ? borders[2][0] : c;
    else if (dx == w - 1)
      c = c == borders[1][3] ? borders[2][3] : c;
    else
      c = borders[2][1];
    TXT_Put(x + dx, y, c);
  }
}

void TXT_DrawShadow(int x, int y, int w, int h)
{
  for (int dy = 0; dy < h; dy++)
    for (int dx = 0; dx < w; dx++)
      if (TXT_InClipArea(x + dx, y + dy)) {
        unsigned char *p = TXT_Cell(x + dx, y + dy);
        if (p)
          p[1] = TXT_COLOR_DARK_GREY;
      }
}

// A bar of `length` cells: an arrow at each end, the track between and the
// thumb at the cursor's share of the range.
static void TXT_DrawScrollbar(int x, int y, int length, int cursor, int range, bool vertical, int before, int after)
{
  int attribute = TXT_CurrentAttribute();
  TXT_FGColor(TXT_COLOR_BLACK);
  TXT_BGColor(TXT_COLOR_GREY, 0);
  int track = length - 2;
  int thumb = 0;
  if (range > 0 && track > 1)
    thumb = (int)((long long)cursor * (track - 1) / range);
  if (thumb < 0)
    thumb = 0;
  if (thumb > track - 1)
    thumb = track - 1;
  for (int i = 0; i < length; i++) {
    int c = i == 0 ? before : i == length - 1 ? after : (i - 1 == thumb ? 219 : 177);
    TXT_Put(vertical ? x : x + i, vertical ? y + i : y, c);
  }
  TXT_SetCurrentAttribute(attribute);
}

void TXT_DrawHorizScrollbar(int x, int y, int w, int cursor, int range)
{
  TXT_DrawScrollbar(x, y, w, cursor, range, false, 27, 26);
}

void TXT_DrawVertScrollbar(int x, int y, int h, int cursor, int range)
{
  TXT_DrawScrollbar(x, y, h, cursor, range, true, 24, 25);
}

//
// The desktop
//

static txt_window_t *all_windows[TXT_MAX_WINDOWS];
static int num_windows;
static std::string desktop_title;
static int main_loop_running;

void TXT_AddDesktopWindow(txt_window_t *win)
{
  if (num_windows >= TXT_MAX_WINDOWS) {
    lprintf(LO_WARN, "TXT_AddDesktopWindow: no room for more than %d windows\n", TXT_MAX_WINDOWS);
    return;
  }
  all_windows[num_windows++] = win;
}

void TXT_RemoveDesktopWindow(txt_window_t *win)
{
  int to = 0;
  for (int from = 0; from < num_windows; from++)
    if (all_windows[from] != win)
      all_windows[to++] = all_windows[from];
  num_windows = to;
}

int TXT_NumDesktopWindows(void)
{
  return num_windows;
}

txt_window_t *TXT_DesktopWindow(int i)
{
  return i >= 0 && i < num_windows ? all_windows[i] : NULL;
}

void TXT_SetDesktopTitle(const char *title)
{
  desktop_title = title ? title : "";
  TXT_SetWindowTitle(desktop_title.c_str());
}

void TXT_DrawDesktop(void)
{
  unsigned char *cells = TXT_GetScreenData();
  if (!cells)
    return;
  TXT_InitClipArea();
  const int back = TXT_COLOR_GREY | TXT_COLOR_BLUE << 4, bar = TXT_COLOR_BLACK | TXT_COLOR_GREY << 4;
  for (int y = 0; y < TXT_SCREEN_H; y++)
    for (int x = 0; x < TXT_SCREEN_W; x++) {
      bool on_bar = y == 0 || y == TXT_SCREEN_H - 1;
      cells[(y * TXT_SCREEN_W + x) * 2] = on_bar ? ' ' : 177;
      cells[(y * TXT_SCREEN_W + x) * 2 + 1] = (unsigned char)(on_bar ? bar : back);
    }
  for (size_t i = 0; i < desktop_title.size() && 1 + i < TXT_SCREEN_W; i++)
    cells[(1 + i) * 2] = (unsigned char)desktop_title[i];

  for (int i = 0; i < num_windows; i++)
    TXT_DrawWindow(all_windows[i], i == num_windows - 1);
  TXT_UpdateScreen();
}

void TXT_DispatchEvents(void)
{
  int c;
  while ((c = TXT_GetChar()) != -1) {
    if (c > 0 && num_windows > 0)
      TXT_WidgetKeyPress(all_windows[num_windows - 1], c);
  }
}

void TXT_GUIMainLoop(void)
{
  main_loop_running = 1;
  for (;;) {
    TXT_DispatchEvents();
    if (!main_loop_running || num_windows <= 0)
      break;
    TXT_DrawDesktop();
    TXT_Sleep(0);
  }
  main_loop_running = 0;
}

void TXT_ExitMainLoop(void)
{
  main_loop_running = 0;
}

void TXT_DrawASCIITable(void)
{
  unsigned char *cells = TXT_GetScreenData();
  if (!cells)
    return;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      int n = y * 16 + x;
      char buf[8];
      snprintf(buf, sizeof(buf), "%02x   ", n);
      TXT_GotoXY(x * 5, y);
      TXT_Puts(buf);
      cells[(y * TXT_SCREEN_W + x * 5 + 3) * 2] = (unsigned char)n;
    }
  TXT_UpdateScreen();
}
