// Input: injected SDL events reach the game as its event codes; the wheel,
// focus and the grab rule; the mouse-button and joystick conversions.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "c_console.h"
#include "d_display.h"
#include "d_event.h"
#include "g_game.h"
#include "game_support.h"
#include "g_state.h"
#include "i_input.h"
#include "i_video.h"
#include "test_support.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "vtypes.h"

namespace {

// Copies of the events routed during the running test, in the order they came. SetUp empties it,
// and tests check entries by index, so a stray event would shift later ones.
std::vector<event_t> posted;
// Stands in for D_RouteEvent and stops there: no responder sees the event, so these tests leave
// the game's state alone. It stores a copy, because the pointer belongs to the caller.
void Record(event_t *ev)
{
  posted.push_back(*ev);
}
// Records first and responds second, so the copy shows the event as it was routed, whatever the
// responder does with it.
void RecordAndRespond(event_t *ev)
{
  posted.push_back(*ev);
  D_RespondToEvent(ev);
}

// A set of SDL_APP* bits that TestAppState hands out in place of SDL's real answer. A change
// counts only once the focus is looked at again, by UpdateFocus() or through an activation event.
unsigned char app_state;
unsigned char TestAppState(void)
{
  return app_state;
}

struct InputTest : ::testing::Test {
  static void SetUpTestSuite()
  {
    // Must come before SDL_Init, which picks the video driver from the environment; the dummy
    // driver needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL_INIT_NOPARACHUTE keeps SDL from installing its own handlers for fatal signals, so a
    // crash ends the test program in the ordinary way.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override
  {
    posted.clear();
    D_RouteEvent = Record;
    I_AppState = TestAppState;
    app_state = SDL_APPACTIVE | SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS;
    // Runs after the hook and app_state are set, so that the focus is worked out from this test's
    // bits and not from what the previous test left.
    UpdateFocus();
    mouse_enabled = vtrue;
    gametic = 0;
    SDL_Event e;
    // Empties SDL's queue. Events left by SDL_Init or by an earlier test would otherwise be read
    // by the first I_GetEvent and spoil the counts.
    while (SDL_PollEvent(&e)) {
    }
  }

  // Queues one key event. The pressed state follows from the type, so the two cannot disagree.
  // SDL_PushEvent copies the event, so the local may go; nothing reaches posted until I_GetEvent
  // or I_StartTic runs.
  void Key(Uint8 type, SDLKey sym, SDLMod mod, Uint16 unicode = 0)
  {
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.keysym.unicode = unicode;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
  }
  // The mouse-button counterpart of Key. In SDL 1.2 the wheel also arrives as buttons, so the
  // wheel tests use this helper too.
  void Button(Uint8 type, Uint8 button)
  {
    SDL_Event e = {};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
  }
};

// Six events go in and five come out, since left Alt with Tab is dropped. The indices after the
// fourth push are therefore one lower: 'x' is the sixth pushed and stands at posted[4].
TEST_F(InputTest, KeysArriveAsKeySymbols)
{
  Key(SDL_KEYDOWN, SDLK_a, KMOD_NONE, 'a');
  Key(SDL_KEYUP, SDLK_a, KMOD_NONE);
  Key(SDL_KEYDOWN, SDLK_F1, KMOD_NONE);
  Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT, 13);  // right Alt is no shortcut
  Key(SDL_KEYDOWN, SDLK_TAB, KMOD_LALT);         // left Alt with Tab is dropped
  Key(SDL_KEYDOWN, SDLK_x, KMOD_LALT, 'x');      // other keys with left Alt pass
  I_GetEvent();
  ASSERT_EQ(posted.size(), 5u);
  EXPECT_EQ(posted[0].type, ev_keydown);
  EXPECT_EQ(posted[0].data1, 97);
  EXPECT_EQ(posted[0].wchar, 'a');
  EXPECT_EQ(posted[1].type, ev_keyup);
  EXPECT_EQ(posted[1].data1, 97);
  // 282 is the value of SDLK_F1 in SDL 1.2; the literals pin the numbers themselves, not just the
  // names.
  EXPECT_EQ(posted[2].data1, 282);
  EXPECT_EQ(posted[3].type, ev_keydown);
  EXPECT_EQ(posted[3].data1, 13);
  EXPECT_EQ(posted[4].data1, 'x');
}

TEST_F(InputTest, LeftAltF4EndsTheProgram)
{
  // The statement runs in a child process, so the exit does not end the test program. If
  // I_GetEvent returned, the child would leave with 3 instead of the expected 0.
  EXPECT_EXIT(
    {
      Key(SDL_KEYDOWN, SDLK_F4, KMOD_LALT);
      I_GetEvent();
      _exit(3);  // not reached
    },
    ::testing::ExitedWithCode(0), "");
}

TEST_F(InputTest, WheelIsHeldForTwoTics)
{
  gametic = 100;
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELUP);
  I_GetEvent();
  ASSERT_GE(posted.size(), 1u);
  EXPECT_EQ(posted[0].type, ev_keydown);
  EXPECT_EQ(posted[0].data1, 4);
  // The release of the wheel button is a mouse event without any button bit.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].type, ev_mouse);
  EXPECT_EQ(posted[1].data1, 0);

  posted.clear();
  // One tic after the turn at 100 the wheel key still counts as down. Its key-up is due at 102,
  // and the look at 103 shows that it is sent once and not repeated.
  gametic = 101;
  I_GetEvent();
  EXPECT_TRUE(posted.empty());
  gametic = 102;
  I_GetEvent();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].type, ev_keyup);
  EXPECT_EQ(posted[0].data1, 4);
  posted.clear();
  gametic = 103;
  I_GetEvent();
  EXPECT_TRUE(posted.empty());
}

// Tic 0 is a valid time for a turn, not a mark for "no turn pending": the press at 0 must be
// released at 2, just as one at 100 is at 102.
TEST_F(InputTest, WheelTurnedAtTicZeroIsStillReleased)
{
  gametic = 0;
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN);
  I_GetEvent();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].data1, 5);
  posted.clear();
  gametic = 2;
  I_GetEvent();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].type, ev_keyup);
  EXPECT_EQ(posted[0].data1, 5);
}

TEST_F(InputTest, ButtonsNeedFocusAndAnEnabledMouse)
{
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  I_GetEvent();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].type, ev_mouse);
  // The right button is SDL's button 3, which becomes bit value 4. data2 is 0 because the mouse
  // did not move.
  EXPECT_EQ(posted[0].data1, 4);
  EXPECT_EQ(posted[0].data2, 0);

  posted.clear();
  // The state changes before the event is queued, and UpdateFocus is not called here: the
  // activation event, first in the queue, has to clear window_focused before the two presses
  // behind it are read.
  app_state = SDL_APPACTIVE;  // lost the input focus
  SDL_Event act = {};
  act.type = SDL_ACTIVEEVENT;
  act.active.gain = 0;
  act.active.state = SDL_APPINPUTFOCUS;
  SDL_PushEvent(&act);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP);
  I_GetEvent();
  EXPECT_FALSE(window_focused);
  EXPECT_TRUE(posted.empty());

  // Gives the focus back, so that the disabled mouse is the one reason left for dropping the
  // press.
  app_state = SDL_APPACTIVE | SDL_APPINPUTFOCUS;
  UpdateFocus();
  mouse_enabled = vfalse;
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  I_GetEvent();
  EXPECT_TRUE(posted.empty());
}

// Had I_GetEvent left the program, the check after it would not run and the whole test binary
// would end early.
TEST_F(InputTest, QuitRequestPostsNothingAndDoesNotExit)
{
  SDL_Event e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  I_GetEvent();
  EXPECT_TRUE(posted.empty());
}

TEST_F(InputTest, ModifierKeysAreRecordedPerEvent)
{
  // Shift and Ctrl come from SDL's modifier state, set here by hand. The left super key is known
  // from the event itself: 311 is SDLK_LSUPER. So one posted event covers both sources.
  SDL_SetModState((SDLMod)(KMOD_LSHIFT | KMOD_RCTRL));
  event_t ev = {ev_keydown, 311, 0, 0, 0};
  D_PostEvent(&ev);
  EXPECT_TRUE(keybindings.shiftdown);
  EXPECT_TRUE(keybindings.ctrldown);
  EXPECT_FALSE(keybindings.altdown);
  EXPECT_TRUE(keybindings.lsuperdown);
  // Also cleans up: the modifier state is global to SDL and would carry over into later tests.
  SDL_SetModState(KMOD_NONE);
  ev.type = ev_keyup;
  D_PostEvent(&ev);
  EXPECT_FALSE(keybindings.shiftdown);
  EXPECT_FALSE(keybindings.lsuperdown);
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(InputTest, JoystickNumberBeyondTheDevicesIsRefused)
{
  usejoystick = 0;
  // Marks the end of the console text so far. The search below starts here, so an older message
  // cannot satisfy it.
  size_t from = C_PendingText().size();
  I_InitJoystick();  // none wanted: not even the subsystem starts
  EXPECT_EQ(C_PendingText().size(), from);
  usejoystick = 2;  // the dummy platform has no joystick
  I_InitJoystick();
  EXPECT_NE(C_PendingText().find("I_InitJoystick : invalid joystick 2\n", from), std::string::npos);
  I_PollJoystick();  // nothing open: nothing posted
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(joyleft, 0);
  usejoystick = 0;
}

// Through the real responder chain: the game's responder keeps the keys and
// buttons that the next tic command reads.
TEST_F(InputTest, EventsReachTheGamesResponder)
{
  ResetGameState();  // the configured key bindings
  nodrawers = vfalse;
  D_RouteEvent = RecordAndRespond;
  mouse_enabled = vtrue;
  Key(SDL_KEYDOWN, SDLK_w, KMOD_NONE, 'w');
  Key(SDL_KEYDOWN, SDLK_RIGHT, KMOD_NONE);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  I_StartTic();
  EXPECT_TRUE(gamekeydown[SDLK_w]);
  // 275 is SDLK_RIGHT. It gets no key-up in this test, so it must still be down after the second
  // I_StartTic, while W and the left button are released.
  EXPECT_TRUE(gamekeydown[275]);
  EXPECT_TRUE(mousebuttons[0]);
  Key(SDL_KEYUP, SDLK_w, KMOD_NONE);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  I_StartTic();
  EXPECT_FALSE(gamekeydown[SDLK_w]);
  EXPECT_TRUE(gamekeydown[275]);
  EXPECT_FALSE(mousebuttons[0]);
  // Releases the right arrow by hand, since gamekeydown is global and would look held to whatever
  // runs next.
  gamekeydown[275] = vfalse;
  gamestate = GS_DEMOSCREEN;
  D_RouteEvent = Record;
}

// SDL_BUTTON(n) is 1 << (n - 1). Buttons 1 to 3 keep their bits, wheel buttons 4 and 5 (8 and 16)
// vanish, and the later ones move down two places: 32 becomes 8 and 64 becomes 16, so buttons 7
// and 1 together give 16 + 1 = 17.
TEST(InputConversions, MouseButtonMask)
{
  EXPECT_EQ(I_SDLtoVornMouseState(SDL_BUTTON(1)), 1);
  EXPECT_EQ(I_SDLtoVornMouseState(SDL_BUTTON(2)), 2);
  EXPECT_EQ(I_SDLtoVornMouseState(SDL_BUTTON(3)), 4);
  EXPECT_EQ(I_SDLtoVornMouseState(SDL_BUTTON(4) | SDL_BUTTON(5)), 0);
  EXPECT_EQ(I_SDLtoVornMouseState(SDL_BUTTON(6)), 8);
  EXPECT_EQ(I_SDLtoVornMouseState(SDL_BUTTON(7) | SDL_BUTTON(1)), 17);
}

// The axis acts as a switch: below 30000 in either direction it gives 0, from there on 10 or -10.
// The pairs 29999/30000 and -29999/-30000 fix the edge, and -32768 has no positive twin in 16
// bits.
TEST(InputConversions, JoystickAxis)
{
  const int cases[][2] = {{0, 0},       {29999, 0},   {30000, 10},  {32767, 10},
                          {-29999, 0},  {-30000, -10}, {-32768, -10}, {2999, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(I_JoystickAxisValue(c[0]), c[1]) << c[0];
}

TEST(InputGrab, RuleInItsOrder)
{
  // The first nine fields are inputs, the last the expected answer. Rows are in the order of the
  // rule: focus first, then full screen, then the mouse setting, so the second row grabs in spite
  // of a disabled mouse, an open menu and a pause.
  struct Case {
    bool focused, fullscreen, enabled;
    int camera;
    bool demo;
    int state;
    int menu;
    bool paused;
    bool grab;
  } cases[] = {
    {false, true, true, 0, false, GS_LEVEL, 0, false, false},  // unfocused: never
    {true, true, false, 0, false, 3, 1, true, true},           // full screen: always
    {true, false, false, 0, false, GS_LEVEL, 0, false, false}, // mouse off
    {true, false, true, 0, false, GS_LEVEL, 0, false, true},   // playing
    {true, false, true, 0, false, GS_LEVEL, 1, false, false},  // menu open
    {true, false, true, 0, false, GS_LEVEL, 0, true, false},   // paused
    {true, false, true, 0, true, GS_LEVEL, 0, false, false},   // a demo plays
    {true, false, true, 0, false, 3, 0, false, false},         // title pages
    {true, false, true, 1, false, GS_LEVEL, 0, false, false},  // walk camera, no demo
    {true, false, true, 2, true, GS_LEVEL, 0, false, true},    // walk camera in a demo
    {true, false, true, 1, true, GS_LEVEL, 1, false, false},   // ... with a menu open
  };
  // Each row sets every input, so no row depends on the one before it.
  for (const Case &c : cases) {
    window_focused = c.focused;
    desired_fullscreen = c.fullscreen;
    mouse_enabled = c.enabled;
    walkcamera.type = c.camera;
    demoplayback = c.demo;
    gamestate = (gamestate_t)c.state;
    menuactive = c.menu;
    paused = c.paused;
    EXPECT_EQ(MouseShouldBeGrabbed() != 0, c.grab)
      << c.focused << c.fullscreen << c.enabled << c.camera << c.demo << c.state << c.menu;
  }
  // These globals outlive the test; a leftover demo, menu or full-screen wish would change what
  // other tests see.
  desired_fullscreen = 0;
  walkcamera.type = 0;
  demoplayback = menuactive = paused = 0;
  gamestate = GS_DEMOSCREEN;
}

}  // namespace
