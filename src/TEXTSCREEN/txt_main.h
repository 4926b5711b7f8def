// The text screen: an emulated 80x25 character screen in its own 8-bit
// window, with the sixteen text-mode colours, blinking cells, key codes of
// its own and mouse clicks. The end screen shows a page on it; the widget
// toolkit (txt_gui.h) is built on it.
#ifndef TXT_MAIN_H
#define TXT_MAIN_H

#include <cstddef>
#include <cstdint>

#define TXT_SCREEN_W 80
#define TXT_SCREEN_H 25

// A cell is a character byte and an attribute byte: bits 0-3 foreground,
// bits 4-6 background, bit 7 blink.
#define TXT_SCREEN_BYTES (TXT_SCREEN_W * TXT_SCREEN_H * 2)

// Blinking cells hide during the even periods of this many milliseconds.
#define TXT_BLINK_PERIOD 250

typedef enum {
  TXT_COLOR_BLACK,
  TXT_COLOR_BLUE,
  TXT_COLOR_GREEN,
  TXT_COLOR_CYAN,
  TXT_COLOR_RED,
  TXT_COLOR_MAGENTA,
  TXT_COLOR_BROWN,
  TXT_COLOR_GREY,
  TXT_COLOR_DARK_GREY,
  TXT_COLOR_BRIGHT_BLUE,
  TXT_COLOR_BRIGHT_GREEN,
  TXT_COLOR_BRIGHT_CYAN,
  TXT_COLOR_BRIGHT_RED,
  TXT_COLOR_BRIGHT_MAGENTA,
  TXT_COLOR_YELLOW,
  TXT_COLOR_BRIGHT_WHITE,
} txt_color_t;

// Key codes (what TXT_GetChar returns for keys besides typed characters).
#define TXT_KEY_BACKSPACE 8
#define TXT_KEY_TAB 9
#define TXT_KEY_ENTER 13
#define TXT_KEY_ESCAPE 27
#define TXT_KEY_EQUALS 61
#define TXT_KEY_RCTRL 157
#define TXT_KEY_LEFTARROW 172
#define TXT_KEY_UPARROW 173
#define TXT_KEY_RIGHTARROW 174
#define TXT_KEY_DOWNARROW 175
#define TXT_KEY_RSHIFT 182
#define TXT_KEY_RALT 184
#define TXT_KEY_CAPSLOCK 186
#define TXT_KEY_F1 187
#define TXT_KEY_F10 196
#define TXT_KEY_SCRLCK 198
#define TXT_KEY_HOME 199
#define TXT_KEY_PGUP 201
#define TXT_KEY_END 207
#define TXT_KEY_PGDN 209
#define TXT_KEY_INS 210
#define TXT_KEY_DEL 211
#define TXT_KEY_F11 215
#define TXT_KEY_F12 216
#define TXT_KEY_PAUSE 255

// Mouse buttons: TXT_MOUSE_BASE plus the button number.
#define TXT_MOUSE_BASE 0x10000
#define TXT_MOUSE_LEFT (TXT_MOUSE_BASE + 0)
#define TXT_MOUSE_RIGHT (TXT_MOUSE_BASE + 1)
#define TXT_MOUSE_MIDDLE (TXT_MOUSE_BASE + 2)
#define TXT_MOUSE_SCROLLUP (TXT_MOUSE_BASE + 3)
#define TXT_MOUSE_SCROLLDOWN (TXT_MOUSE_BASE + 4)
#define TXT_MAX_MOUSE_BUTTONS 16

// A glyph set: `h` rows of one byte for each of the 256 codes, bit 7 the
// leftmost of `w` pixels.
typedef struct {
  const uint8_t *data;
  unsigned int w, h;
} txt_font_t;

extern const txt_font_t main_font;   // 8x16
extern const txt_font_t small_font;  // 4x8

// The sixteen colours, red, green, blue.
extern const uint8_t ega_colors[16][3];

// The clock the screen blinks and sleeps by: the platform's millisecond
// counter and delay unless a test puts its own here.
typedef struct {
  uint32_t (*ticks)(void);
  void (*delay)(uint32_t ms);
} txt_clock_t;
extern txt_clock_t txt_clock;

// Opens the window (640x400, or 320x200 with the small font when every
// full-screen mode the platform lists is smaller than 640x480); 1, or 0 when
// the platform refuses.
int TXT_Init(void);
void TXT_Shutdown(void);

// The 4000 bytes of cells, to write directly; null while the screen is closed.
unsigned char *TXT_GetScreenData(void);

void TXT_UpdateScreen(void);
// Redraws the cells of a rectangle, clipped to the screen.
void TXT_UpdateScreenArea(int x, int y, int w, int h);

// The next key code or mouse code, or -1 when no event is waiting. A closed
// window gives 27.
int TXT_GetChar(void);
void TXT_GetMousePosition(int *x, int *y);
int TXT_ScreenHasBlinkingChars(void);
// Waits up to `timeout` milliseconds for an event (0: until one comes);
// blinking cells cut the wait to just after the next blink edge.
void TXT_Sleep(int timeout);

// The name of a key code; `buf` of `size` bytes (16 hold every name).
void TXT_GetKeyDescription(int key, char *buf, size_t size);

// 1: keys give their typed character; 0: their key symbol, lower-cased.
void TXT_EnableKeyMapping(int enable);
void TXT_SetWindowTitle(const char *title);

// A hook that sees every event first and takes it by returning nonzero.
typedef int (*TxtSDLEventCallbackFunc)(void *event, void *user_data);
void TXT_SDL_SetEventCallback(TxtSDLEventCallbackFunc callback, void *user_data);

#endif
