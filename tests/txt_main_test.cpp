// The text screen on the dummy video driver, with events pushed into the
// platform's queue: the key and button codes and their names, the cells as
// drawn into the 8-bit window (glyphs, colours, blinking on a clock of the
// test's own), waiting for input, and updates limited to their rectangle.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "txt_main.h"

namespace {

// A failed ASSERT_EQ in a void helper returns from the helper alone, so the calling test goes on
// and fails at its next TXT_GetChar. `unicode` stays 0 for keys that produce no character.
void PushKey(SDLKey sym, Uint16 unicode = 0)
{
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.unicode = unicode;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void PushButton(int button)
{
  SDL_Event e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.state = SDL_PRESSED;
  e.button.button = (Uint8)button;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void PushQuit(void)
{
  SDL_Event e = {};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// A clock that moves only when the screen sleeps on it.
uint32_t fake_now;
uint32_t FakeTicks(void)
{
  return fake_now;
}
// Sleeping takes no real time: the requested delay is added to the clock, so code that sleeps
// until a given tick gets there, and fake_now tells afterwards how long it slept.
void FakeDelay(uint32_t ms)
{
  fake_now += ms;
}

struct TextScreen : ::testing::Test {
  // Copied when the fixture is constructed, before a test body can install the fake clock, so that
  // TearDown can put it back.
  txt_clock_t saved = txt_clock;
  void SetUp() override
  {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(TXT_Init(), 1);
    // Drops whatever opening the window left in the queue, up to the -1 for "nothing waiting"; the
    // tests count on reading only the events they push.
    while (TXT_GetChar() != -1) {
    }
  }
  void TearDown() override
  {
    TXT_Shutdown();
    txt_clock = saved;
    // The key mapping and the event hook are global settings that a test may leave changed, even
    // when an ASSERT ends it early, so both are reset here for the next test.
    TXT_EnableKeyMapping(1);
    TXT_SDL_SetEventCallback(nullptr, nullptr);
  }
  // The palette index drawn at a pixel of a cell.
  static int Pixel(int cx, int cy, int px, int py)
  {
    SDL_Surface *s = SDL_GetVideoSurface();
    // Cells are 8 by 16 pixels of one byte each. Rows are `pitch` bytes apart, which may be more
    // than the width. Cell (79, 24) starts at pixel column 632, row 384.
    return ((const uint8_t *)s->pixels)[(size_t)(cy * 16 + py) * s->pitch + (size_t)(cx * 8 + px)];
  }
  // Changes only the cell buffer, two bytes per cell with the character first; the window follows
  // at the next update. With 80 columns, cell (5, 5) is bytes 810 and 811.
  static void SetCell(int x, int y, int ch, int attr)
  {
    unsigned char *cells = TXT_GetScreenData();
    cells[(y * TXT_SCREEN_W + x) * 2] = (unsigned char)ch;
    cells[(y * TXT_SCREEN_W + x) * 2 + 1] = (unsigned char)attr;
  }
  // Whether a cell shows exactly its glyph in fg on bg.
  static bool CellShows(int cx, int cy, int ch, int fg, int bg)
  {
    for (int py = 0; py < 16; py++)
      for (int px = 0; px < 8; px++) {
        // A glyph is 16 bytes, one per pixel row, with the leftmost pixel in the top bit: row 0 of
        // 'A' (65) is byte 1040.
        bool set = main_font.data[ch * 16 + py] & (0x80 >> px);
        if (Pixel(cx, cy, px, py) != (set ? fg : bg))
          return false;
      }
    return true;
  }
};

TEST_F(TextScreen, OpensAt640x400WithTheSixteenColours)
{
  SDL_Surface *s = SDL_GetVideoSurface();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 640);
  EXPECT_EQ(s->h, 400);
  EXPECT_EQ(s->format->BitsPerPixel, 8);
  ASSERT_NE(s->format->palette, nullptr);
  for (int i = 0; i < 16; i++) {
    const SDL_Color &c = s->format->palette->colors[i];
    // Packing the three components into one number lets a single comparison per colour cover them
    // all.
    EXPECT_EQ((c.r << 16) | (c.g << 8) | c.b, (ega_colors[i][0] << 16) | (ega_colors[i][1] << 8) | ega_colors[i][2])
        << i;
  }
  // The cells start cleared.
  unsigned char *cells = TXT_GetScreenData();
  ASSERT_NE(cells, nullptr);
  for (int i = 0; i < TXT_SCREEN_BYTES; i++)
    ASSERT_EQ(cells[i], 0) << i;
}

TEST_F(TextScreen, KeysButtonsAndTheWindowGiveTheirCodes)
{
  // The pushed character does not always decide the code: Delete carries 127 but gives 211, and
  // keypad 1 gives the code of End, while keypad 5 and the letters give their character. Keypad 0
  // gives 0, which is distinct from the -1 of an empty queue.
  struct {
    SDLKey sym;
    Uint16 unicode;
    int code;
  } keys[] = {
    {SDLK_F1, 0, 187},       {SDLK_F10, 0, 196},      {SDLK_F11, 0, 215},     {SDLK_F12, 0, 216},
    {SDLK_KP0, '0', 0},      {SDLK_KP_PERIOD, '.', 0}, {SDLK_KP1, '1', 207},  {SDLK_KP2, '2', 175},
    {SDLK_KP3, '3', 209},    {SDLK_KP4, '4', 172},    {SDLK_KP5, '5', '5'},   {SDLK_KP6, '6', 174},
    {SDLK_KP7, '7', 199},    {SDLK_KP8, '8', 173},    {SDLK_KP9, '9', 201},   {SDLK_KP_DIVIDE, '/', 47},
    {SDLK_KP_MULTIPLY, '*', 42}, {SDLK_KP_MINUS, '-', 45}, {SDLK_KP_PLUS, '+', 43}, {SDLK_KP_ENTER, 13, 13},
    {SDLK_KP_EQUALS, '=', 61}, {SDLK_RETURN, 13, 13},  {SDLK_BACKSPACE, 8, 8}, {SDLK_TAB, 9, 9},
    {SDLK_ESCAPE, 27, 27},   {SDLK_EQUALS, '=', 61},  {SDLK_PAUSE, 0, 255},   {SDLK_DELETE, 127, 211},
    {SDLK_INSERT, 0, 210},   {SDLK_END, 0, 207},      {SDLK_HOME, 0, 199},    {SDLK_PAGEUP, 0, 201},
    {SDLK_PAGEDOWN, 0, 209}, {SDLK_LEFT, 0, 172},     {SDLK_RIGHT, 0, 174},   {SDLK_UP, 0, 173},
    {SDLK_DOWN, 0, 175},     {SDLK_CAPSLOCK, 0, 186}, {SDLK_SCROLLOCK, 0, 198}, {SDLK_LSHIFT, 0, 182},
    {SDLK_RSHIFT, 0, 182},   {SDLK_LCTRL, 0, 157},    {SDLK_RCTRL, 0, 157},   {SDLK_LALT, 0, 184},
    {SDLK_RMETA, 0, 184},    {SDLK_a, 'A', 'A'},      {SDLK_1, '!', '!'},     {SDLK_e, 0xE9, 0xE9},
  };
  for (const auto &k : keys) {
    PushKey(k.sym, k.unicode);
    EXPECT_EQ(TXT_GetChar(), k.code) << "key symbol " << k.sym;
  }
  EXPECT_EQ(TXT_GetChar(), -1);

  // Without key mapping a key gives its symbol, lower-cased.
  TXT_EnableKeyMapping(0);
  PushKey(SDLK_a, 'A');
  EXPECT_EQ(TXT_GetChar(), 'a');
  TXT_EnableKeyMapping(1);

  // The codes follow SDL's button number less one, except that right (3) and middle (2) change
  // places: 15 gives 0x1000E, but right gives 0x10001.
  const int buttons[][2] = {{SDL_BUTTON_LEFT, 0x10000}, {SDL_BUTTON_RIGHT, 0x10001}, {SDL_BUTTON_MIDDLE, 0x10002},
                            {SDL_BUTTON_WHEELUP, 0x10003}, {SDL_BUTTON_WHEELDOWN, 0x10004}, {15, 0x1000E}};
  for (const auto &b : buttons) {
    PushButton(b[0]);
    EXPECT_EQ(TXT_GetChar(), b[1]) << "button " << b[0];
  }
  // A button above 15 has no code and is passed over.
  PushButton(16);
  EXPECT_EQ(TXT_GetChar(), -1);

  // Closing the window reads as the Escape key, once.
  PushQuit();
  EXPECT_EQ(TXT_GetChar(), 27);
  EXPECT_EQ(TXT_GetChar(), -1);
}

TEST_F(TextScreen, TheEventHookSeesEventsFirst)
{
  // Static, so that the hook, a lambda without captures, can reach it; hence also the reset before
  // use.
  static int seen;
  seen = 0;
  TXT_SDL_SetEventCallback(
      [](void *ev, void *data) -> int {
        seen++;
        // A nonzero result takes the event away from the screen. Comparing `data` also checks that
        // the pointer given at registration reaches the hook.
        return ((SDL_Event *)ev)->type == SDL_KEYDOWN && data == &seen;
      },
      &seen);
  PushKey(SDLK_a, 'a');
  PushButton(SDL_BUTTON_LEFT);
  EXPECT_EQ(TXT_GetChar(), 0x10000);  // the key was taken by the hook
  EXPECT_EQ(seen, 2);
}

TEST(TextScreenKeys, NamesFitTheBufferTheyAreGiven)
{
  struct {
    int key;
    const char *name;
  } names[] = {
    {8, "BKSP"},     {9, "TAB"},       {13, "ENTER"},   {27, "ESC"},     {32, "SPACE"},   {45, "MINUS"},
    {61, "EQUALS"},  {157, "CTRL"},    {172, "LEFT"},   {173, "UP"},     {174, "RIGHT"},  {175, "DOWN"},
    {182, "SHIFT"},  {184, "ALT"},     {186, "CAPS"},   {187, "F1"},     {192, "F6"},     {196, "F10"},
    {198, "SCRLCK"}, {199, "HOME"},    {201, "PGUP"},   {207, "END"},    {209, "PGDN"},   {210, "INS"},
    {211, "DEL"},    {215, "F11"},     {216, "F12"},    {255, "PAUSE"},  {'a', "A"},      {'Z', "Z"},
    {'/', "/"},      {0, "??0"},       {200, "??200"},  {0x10000, "??65536"}, {-2147483647 - 1, "??" "-2147483648"},
  };
  for (const auto &n : names) {
    char buf[16];
    TXT_GetKeyDescription(n.key, buf, sizeof(buf));
    EXPECT_STREQ(buf, n.name) << n.key;
  }
  // "PGUP" needs five bytes with its terminator, so four hold "PGU".
  char small[4] = "xxx";
  TXT_GetKeyDescription(201, small, sizeof(small));
  EXPECT_STREQ(small, "PGU");
}

TEST_F(TextScreen, CellsDrawTheirGlyphInTheirColours)
{
  SetCell(0, 0, 'A', 0x1E);   // yellow on blue
  SetCell(79, 24, 219, 0x4F); // a full block, white on red
  SetCell(40, 12, 'g', 0x07);
  TXT_UpdateScreen();
  EXPECT_TRUE(CellShows(0, 0, 'A', 14, 1));
  EXPECT_TRUE(CellShows(79, 24, 219, 15, 4));
  EXPECT_TRUE(CellShows(40, 12, 'g', 7, 0));
  EXPECT_TRUE(CellShows(1, 0, 0, 0, 0));
  // The background's bit 3 is the blink bit, not a colour.
  EXPECT_EQ(Pixel(0, 0, 0, 0), 1);
}

TEST_F(TextScreen, BlinkingCellsHideInEvenPeriods)
{
  txt_clock = {FakeTicks, FakeDelay};
  SetCell(5, 5, 'B', 0x9E);  // blinking yellow on blue
  SetCell(6, 5, 'C', 0x1E);  // steady
  for (uint32_t t : {0u, 249u, 250u, 499u, 500u, 750u, 1000u}) {
    fake_now = t;
    TXT_UpdateScreen();
    bool odd = (t / 250) % 2;
    // A hidden character is expected as foreground equal to background. At 249 the period is 0
    // (even, hidden), at 250 it is 1 (shown), at 500 it is 2 (hidden again).
    EXPECT_TRUE(CellShows(5, 5, 'B', odd ? 14 : 1, 1)) << t;
    EXPECT_TRUE(CellShows(6, 5, 'C', 14, 1)) << t;
  }
}

TEST_F(TextScreen, BlinkingCellsWakeTheSleepAfterTheNextEdge)
{
  txt_clock = {FakeTicks, FakeDelay};
  SetCell(0, 0, 'x', 0x87);
  ASSERT_TRUE(TXT_ScreenHasBlinkingChars());
  // Each sleep ends one millisecond past the next multiple of 250: from 1234 that is 1250 + 1, and
  // from 250, already on an edge, 500 + 1.
  const uint32_t starts[][2] = {{0, 251}, {100, 251}, {249, 251}, {250, 501}, {1234, 1251}};
  for (const auto &s : starts) {
    fake_now = s[0];
    TXT_Sleep(0);
    EXPECT_EQ(fake_now, s[1]) << "from " << s[0];
  }
  // A shorter timeout of its own ends first.
  fake_now = 0;
  // The blink would wake it only at 251.
  TXT_Sleep(10);
  EXPECT_EQ(fake_now, 10u);
  // A waiting event ends it at once.
  fake_now = 0;
  PushKey(SDLK_a, 'a');
  TXT_Sleep(0);
  EXPECT_EQ(fake_now, 0u);
  // The sleep only notices the event; the key is still there to be read.
  EXPECT_EQ(TXT_GetChar(), 'a');
}

TEST_F(TextScreen, WithoutBlinkingTheSleepWaitsForAnEvent)
{
  SetCell(0, 0, 'x', 0x07);
  ASSERT_FALSE(TXT_ScreenHasBlinkingChars());
  std::atomic<bool> pushed{false};
  // TXT_Sleep blocks this thread, so another must supply the event. The flag is set before the
  // push; the other way round, the sleep could return and the check run before it was set.
  std::thread pusher([&] {
    SDL_Delay(100);
    pushed = true;
    PushKey(SDLK_SPACE, ' ');
  });
  TXT_Sleep(0);
  EXPECT_TRUE(pushed);
  // The thread uses `pushed` by reference and must end before that goes out of scope; destroying a
  // thread not yet joined would also terminate the program.
  pusher.join();
  EXPECT_EQ(TXT_GetChar(), ' ');
}

TEST_F(TextScreen, AnAreaUpdateTouchesOnlyItsCells)
{
  for (int y = 0; y < TXT_SCREEN_H; y++)
    for (int x = 0; x < TXT_SCREEN_W; x++)
      SetCell(x, y, 219, 0x0F);  // every cell a white block
  SDL_Surface *s = SDL_GetVideoSurface();
  // 0xEE is none of the sixteen colour indices, so a pixel still holding it was not drawn.
  for (int y = 0; y < s->h; y++)
    memset((uint8_t *)s->pixels + (size_t)y * s->pitch, 0xEE, (size_t)s->w);
  // Reaches past the right and bottom edges and is cut to 10 columns by 5 rows, which makes 80 by
  // 80 = 6400 white pixels.
  TXT_UpdateScreenArea(70, 20, 20, 10);
  int inside = 0;
  for (int y = 0; y < s->h; y++)
    for (int x = 0; x < s->w; x++) {
      int v = ((const uint8_t *)s->pixels)[(size_t)y * s->pitch + (size_t)x];
      bool in = x >= 70 * 8 && y >= 20 * 16;
      if (in)
        inside += v == 15;
      else
        ASSERT_EQ(v, 0xEE) << x << "," << y;
    }
  EXPECT_EQ(inside, 10 * 8 * 5 * 16);
  // Rectangles wholly outside draw nothing.
  TXT_UpdateScreenArea(-10, 0, 10, 25);
  TXT_UpdateScreenArea(80, 0, 5, 5);
  EXPECT_EQ(Pixel(0, 0, 0, 0), 0xEE);
}

}  // namespace
