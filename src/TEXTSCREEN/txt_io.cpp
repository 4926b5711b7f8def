// The text screen's writer (see txt_io.h).

#include "txt_io.h"

#include <cstring>

#include "txt_main.h"

static int cur_x, cur_y;
static int fgcolor = TXT_COLOR_GREY;
static int bgcolor = TXT_COLOR_BLACK;

static const char *const color_names[16] = {
  "black",      "blue",        "green",      "cyan",      "red",          "magenta",
  "brown",      "grey",        "darkgrey",   "brightblue", "brightgreen", "brightcyan",
  "brightred",  "brightmagenta", "yellow",   "brightwhite",
};

void TXT_GotoXY(int x, int y)
{
  cur_x = x;
  cur_y = y;
}

void TXT_GetXY(int *x, int *y)
{
  *x = cur_x;
  *y = cur_y;
}

void TXT_FGColor(int color)
{
  fgcolor = color & 0x0F;
}

void TXT_BGColor(int color, int blinking)
{
  bgcolor = (color & 0x07) | (blinking ? 0x08 : 0);
}

int TXT_CurrentAttribute(void)
{
  return fgcolor | bgcolor << 4;
}

void TXT_SetCurrentAttribute(int attribute)
{
  fgcolor = attribute & 0x0F;
  bgcolor = (attribute >> 4) & 0x0F;
}

void TXT_ClearScreen(void)
{
  unsigned char *cells = TXT_GetScreenData();
  if (!cells)
    return;
  for (int i = 0; i < TXT_SCREEN_W * TXT_SCREEN_H; i++) {
    cells[i * 2] = ' ';
    cells[i * 2 + 1] = (unsigned char)TXT_CurrentAttribute();
  }
  TXT_GotoXY(0, 0);
}

static void TXT_NewLine(void)
{
  cur_x = 0;
  cur_y++;
  if (cur_y < TXT_SCREEN_H)
    return;
  cur_y = TXT_SCREEN_H - 1;
  unsigned char *cells = TXT_GetScreenData();
  if (!cells)
    return;
  memmove(cells, cells + TXT_SCREEN_W * 2, (size_t)TXT_SCREEN_W * 2 * (TXT_SCREEN_H - 1));
  unsigned char *last = cells + TXT_SCREEN_W * 2 * (TXT_SCREEN_H - 1);
  for (int x = 0; x < TXT_SCREEN_W; x++) {
    last[x * 2] = ' ';
    last[x * 2 + 1] = (unsigned char)TXT_CurrentAttribute();
  }
}

void TXT_PutChar(int c)
{
  if (c == '\b') {
    if (cur_x > 0)
      cur_x--;
    return;
  }
  if (c == '\n') {
    TXT_NewLine();
    return;
  }
  unsigned char *cells = TXT_GetScreenData();
  if (cells && cur_x >= 0 && cur_x < TXT_SCREEN_W && cur_y >= 0 && cur_y < TXT_SCREEN_H) {
    unsigned char *p = cells + (cur_y * TXT_SCREEN_W + cur_x) * 2;
    p[0] = (unsigned char)c;
    p[1] = (unsigned char)TXT_CurrentAttribute();
  }
  cur_x++;
  if (cur_x >= TXT_SCREEN_W)
    TXT_NewLine();
}

void TXT_Puts(const char *s)
{
  int previous = fgcolor;
  for (const char *p = s; *p && *p != '\n'; p++) {
    if (*p != '<') {
      TXT_PutChar((unsigned char)*p);
      continue;
    }
    if (p[1] == '<') {
      TXT_PutChar('<');
      p++;
      continue;
    }
    const char *end = strchr(p, '>');
    if (!end)
      return;
    size_t len = (size_t)(end - p - 1);
    if (len == 1 && p[1] == '/') {
      fgcolor = previous;
    } else {
      int color = -1;
      for (int i = 0; i < 16; i++)
        if (strlen(color_names[i]) == len && !strncmp(p + 1, color_names[i], len))
          color = i;
      if (color < 0)
        return;
      previous = fgcolor;
      fgcolor = color;
    }
    p = end;
  }
}
