// The text screen: cells, their drawing into an 8-bit window, key and mouse
// codes, and waiting for input (see txt_main.h).
//
// Sections: fonts, colours and the clock; opening and closing; drawing;
// input; waiting; key names and the rest.

#include "txt_main.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

//
// Fonts, colours and the clock
//

// Written at build time by tools/mkglyphs.
extern const unsigned char txt_main_font_data[4096];
extern const unsigned char txt_small_font_data[2048];

const txt_font_t main_font = {txt_main_font_data, 8, 16};
const txt_font_t small_font = {txt_small_font_data, 4, 8};

const uint8_t ega_colors[16][3] = {
  {0, 0, 0},     {0, 0, 168},    {0, 168, 0},    {0, 168, 168},  {168, 0, 0},    {168, 0, 168},
  {168, 84, 0},  {168, 168, 168}, {84, 84, 84},  {84, 84, 254},  {84, 254, 84},  {84, 254, 254},
  {254, 84, 84}, {254, 84, 254}, {254, 254, 84}, {254, 254, 254},
};

static uint32_t TXT_PlatformTicks(void)
{
  return SDL_GetTicks();
}

static void TXT_PlatformDelay(uint32_t ms)
{
  SDL_Delay(ms);
}

txt_clock_t txt_clock = {TXT_PlatformTicks, TXT_PlatformDelay};

static SDL_Surface *screen;
static unsigned char *screendata;
static const txt_font_t *font = &main_font;
static int key_mapping = 1;

static TxtSDLEventCallbackFunc event_callback;
static void *event_callback_data;

//
// Opening and closing
//

// The small font only when the platform lists its full-screen modes and
// none is big enough for the large one; "any size" or no list keeps it.
static const txt_font_t *TXT_ChooseFont(void)
{
  SDL_Rect **modes = SDL_ListModes(NULL, SDL_FULLSCREEN);
  if (modes == NULL || modes == (SDL_Rect **)-1)
    return &main_font;
  for (int i = 0; modes[i]; i++)
    if (modes[i]->w >= 640 && modes[i]->h >= 480)
      return &main_font;
  return &small_font;
}

int TXT_Init(void)
{
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
    return 0;
  font = TXT_ChooseFont();
  screen = SDL_SetVideoMode(TXT_SCREEN_W * (int)font->w, TXT_SCREEN_H * (int)font->h, 8, 0);
  if (!screen) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
  }
  SDL_Color colors[16];
  for (int i = 0; i < 16; i++) {
    colors[i].r = ega_colors[i][0];
    colors[i].g = ega_colors[i][1];
    colors[i].b = ega_colors[i][2];
    colors[i].unused = 0;
  }
  SDL_SetColors(screen, colors, 0, 16);
  SDL_EnableUNICODE(1);
  screendata = (unsigned char *)calloc(TXT_SCREEN_BYTES, 1);
  if (!screendata) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    screen = NULL;
    return 0;
  }
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  SDL_EnableKeyRepeat(500, 30);
  return 1;
}

void TXT_Shutdown(void)
{
  free(screendata);
  screendata = NULL;
  screen = NULL;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

unsigned char *TXT_GetScreenData(void)
{
  return screendata;
}

//
// Drawing
//

static void TXT_DrawCell(int x, int y)
{
  const unsigned char *p = screendata + (y * TXT_SCREEN_W + x) * 2;
  int ch = p[0];
  int fg = p[1] & 0x0F;
  int bg = (p[1] >> 4) & 0x0F;
  // The blink bit is the background's bit 3: a blinking character shows its
  // background only, during the even periods.
  if (bg & 0x08) {
    bg &= ~0x08;
    if (((txt_clock.ticks() / TXT_BLINK_PERIOD) % 2) == 0)
      fg = bg;
  }
  const uint8_t *glyph = font->data + (size_t)ch * font->h;
  uint8_t *row = (uint8_t *)screen->pixels + (size_t)(y * (int)font->h) * screen->pitch + (size_t)x * font->w;
  for (unsigned gy = 0; gy < font->h; gy++, row += screen->pitch) {
    uint8_t bits = glyph[gy];
    for (unsigned gx = 0; gx < font->w; gx++)
      row[gx] = (uint8_t)((bits & (0x80 >> gx)) ? fg : bg);
  }
}

void TXT_UpdateScreenArea(int x, int y, int w, int h)
{
  if (!screen || !screendata)
    return;
  int x1 = x + w, y1 = y + h;
  if (x < 0)
    x = 0;
  if (y < 0)
    y = 0;
  if (x1 > TXT_SCREEN_W)
    x1 = TXT_SCREEN_W;
  if (y1 > TXT_SCREEN_H)
    y1 = TXT_SCREEN_H;
  if (x >= x1 || y >= y1)
    return;
  if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0)
    return;
  for (int cy = y; cy < y1; cy++)
    for (int cx = x; cx < x1; cx++)
      TXT_DrawCell(cx, cy);
  if (SDL_MUSTLOCK(screen))
    SDL_UnlockSurface(screen);
  SDL_UpdateRect(screen, x * (int)font->w, y * (int)font->h, (unsigned)(x1 - x) * font->w,
                 (unsigned)(y1 - y) * font->h);
}

void TXT_UpdateScreen(void)
{
  TXT_UpdateScreenArea(0, 0, TXT_SCREEN_W, TXT_SCREEN_H);
}

//
// Input
//

static int TXT_MouseButton(int button)
{
  switch (button) {
  case SDL_BUTTON_LEFT: return TXT_MOUSE_LEFT;
  case SDL_BUTTON_RIGHT: return TXT_MOUSE_RIGHT;
  case SDL_BUTTON_MIDDLE: return TXT_MOUSE_MIDDLE;
  default: return TXT_MOUSE_BASE + button - 1;
  }
}

static int TXT_TranslateKey(const SDL_keysym *sym)
{
  switch (sym->sym) {
  case SDLK_LEFT: return TXT_KEY_LEFTARROW;
  case SDLK_RIGHT: return TXT_KEY_RIGHTARROW;
  case SDLK_DOWN: return TXT_KEY_DOWNARROW;
  case SDLK_UP: return TXT_KEY_UPARROW;
  case SDLK_ESCAPE: return TXT_KEY_ESCAPE;
  case SDLK_RETURN: return TXT_KEY_ENTER;
  case SDLK_TAB: return TXT_KEY_TAB;
  case SDLK_F1: case SDLK_F2: case SDLK_F3: case SDLK_F4: case SDLK_F5:
  case SDLK_F6: case SDLK_F7: case SDLK_F8: case SDLK_F9: case SDLK_F10:
    return TXT_KEY_F1 + (sym->sym - SDLK_F1);
  case SDLK_F11: return TXT_KEY_F11;
  case SDLK_F12: return TXT_KEY_F12;
  case SDLK_BACKSPACE: return TXT_KEY_BACKSPACE;
  case SDLK_DELETE: return TXT_KEY_DEL;
  case SDLK_PAUSE: return TXT_KEY_PAUSE;
  case SDLK_EQUALS: return TXT_KEY_EQUALS;
  case SDLK_LSHIFT: case SDLK_RSHIFT: return TXT_KEY_RSHIFT;
  case SDLK_LCTRL: case SDLK_RCTRL: return TXT_KEY_RCTRL;
  case SDLK_LALT: case SDLK_RALT: case SDLK_LMETA: case SDLK_RMETA: return TXT_KEY_RALT;
  case SDLK_CAPSLOCK: return TXT_KEY_CAPSLOCK;
  case SDLK_SCROLLOCK: return TXT_KEY_SCRLCK;
  case SDLK_HOME: return TXT_KEY_HOME;
  case SDLK_INSERT: return TXT_KEY_INS;
  case SDLK_END: return TXT_KEY_END;
  case SDLK_PAGEUP: return TXT_KEY_PGUP;
  case SDLK_PAGEDOWN: return TXT_KEY_PGDN;
  // The keypad digits are the navigation keys printed on them; 0 and the
  // period give nothing (the end screen waits for a code above 0).
  case SDLK_KP1: return TXT_KEY_END;
  case SDLK_KP2: return TXT_KEY_DOWNARROW;
  case SDLK_KP3: return TXT_KEY_PGDN;
  case SDLK_KP4: return TXT_KEY_LEFTARROW;
  case SDLK_KP5: return '5';
  case SDLK_KP6: return TXT_KEY_RIGHTARROW;
  case SDLK_KP7: return TXT_KEY_HOME;
  case SDLK_KP8: return TXT_KEY_UPARROW;
  case SDLK_KP9: return TXT_KEY_PGUP;
  case SDLK_KP0: case SDLK_KP_PERIOD: return 0;
  case SDLK_KP_DIVIDE: return '/';
  case SDLK_KP_MULTIPLY: return '*';
  case SDLK_KP_MINUS: return '-';
  case SDLK_KP_PLUS: return '+';
  case SDLK_KP_ENTER: return TXT_KEY_ENTER;
  case SDLK_KP_EQUALS: return TXT_KEY_EQUALS;
  default: break;
  }
  if (key_mapping)
    return sym->unicode;
  int k = (int)sym->sym;
  return k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : k;
}

int TXT_GetChar(void)
{
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (event_callback && event_callback(&ev, event_callback_data))
      continue;
    switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button < TXT_MAX_MOUSE_BUTTONS)
        return TXT_MouseButton(ev.button.button);
      break;
    case SDL_KEYDOWN:
      return TXT_TranslateKey(&ev.key.keysym);
    case SDL_QUIT:
      return TXT_KEY_ESCAPE;
    default:
      break;
    }
  }
  return -1;
}

void TXT_GetMousePosition(int *x, int *y)
{
  SDL_GetMouseState(x, y);
  *x /= (int)font->w;
  *y /= (int)font->h;
}

int TXT_ScreenHasBlinkingChars(void)
{
  if (!screendata)
    return 0;
  for (int i = 0; i < TXT_SCREEN_W * TXT_SCREEN_H; i++)
    if (screendata[i * 2 + 1] & 0x80)
      return 1;
  return 0;
}

//
// Waiting
//

void TXT_Sleep(int timeout)
{
  if (TXT_ScreenHasBlinkingChars()) {
    int to_edge = TXT_BLINK_PERIOD - (int)(txt_clock.ticks() % TXT_BLINK_PERIOD);
    if (timeout == 0 || timeout > to_edge + 1)
      timeout = to_edge + 1;
  }
  if (timeout == 0) {
    SDL_WaitEvent(NULL);
    return;
  }
  uint32_t start = txt_clock.ticks();
  while (txt_clock.ticks() - start < (uint32_t)timeout) {
    if (SDL_PollEvent(NULL))
      break;
    txt_clock.delay(1);
  }
}

//
// Key names and the rest
//

static const struct {
  int key;
  const char *name;
} key_names[] = {
  {TXT_KEY_BACKSPACE, "BKSP"}, {TXT_KEY_TAB, "TAB"},      {TXT_KEY_ENTER, "ENTER"},
  {TXT_KEY_ESCAPE, "ESC"},     {' ', "SPACE"},            {'-', "MINUS"},
  {TXT_KEY_EQUALS, "EQUALS"},  {TXT_KEY_RCTRL, "CTRL"},   {TXT_KEY_LEFTARROW, "LEFT"},
  {TXT_KEY_UPARROW, "UP"},     {TXT_KEY_RIGHTARROW, "RIGHT"}, {TXT_KEY_DOWNARROW, "DOWN"},
  {TXT_KEY_RSHIFT, "SHIFT"},   {TXT_KEY_RALT, "ALT"},     {TXT_KEY_CAPSLOCK, "CAPS"},
  {TXT_KEY_SCRLCK, "SCRLCK"},  {TXT_KEY_HOME, "HOME"},    {TXT_KEY_PGUP, "PGUP"},
  {TXT_KEY_END, "END"},        {TXT_KEY_PGDN, "PGDN"},    {TXT_KEY_INS, "INS"},
  {TXT_KEY_DEL, "DEL"},        {TXT_KEY_F11, "F11"},      {TXT_KEY_F12, "F12"},
  {TXT_KEY_PAUSE, "PAUSE"},
};

void TXT_GetKeyDescription(int key, char *buf, size_t size)
{
  if (!buf || !size)
    return;
  for (const auto &k : key_names) {
    if (k.key == key) {
      snprintf(buf, size, "%s", k.name);
      return;
    }
  }
  if (key >= TXT_KEY_F1 && key <= TXT_KEY_F10) {
    snprintf(buf, size, "F%i", key - TXT_KEY_F1 + 1);
    return;
  }
  if (key > 32 && key < 127) {
    int up = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    snprintf(buf, size, "%c", up);
    return;
  }
  snprintf(buf, size, "??%i", key);
}

void TXT_EnableKeyMapping(int enable)
{
  key_mapping = enable;
}

void TXT_SetWindowTitle(const char *title)
{
  SDL_WM_SetCaption(title, NULL);
}

void TXT_SDL_SetEventCallback(TxtSDLEventCallbackFunc callback, void *user_data)
{
  event_callback = callback;
  event_callback_data = user_data;
}
