// The menus over the sample (a data file of the second game's kind), run in
// process with keys, joystick and mouse events, tics and whole frames:
// opening the main page and where its skull stands, navigation over blank
// lines, sliders, shortcut keys, Backspace and the extended help pages; the
// repeat delays of the joystick and the mouse; the message box and its
// answers; new games and their refusals; skills; save slot descriptions,
// typing a description, quick save and quick load with their questions (a
// patched question is checked); a game saved from the save page, listed on
// the load page and loaded from it; the quit question and the exit; pages
// whose pictures are missing; thermometers; golden frames of the pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "d_files.h"
#include "d_main.h"
#include "d_strings.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_save.h"
#include "d_title.h"
#include "g_state.h"
#include "game_support.h"
#include "hu_stuff.h"
#include "i_system.h"
#include "i_timer.h"
#include "info.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "m_setup.h"
#include "r_main.h"
#include "render_support.h"
#include "s_sound.h"
#include "sim_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

namespace {

std::vector<uint32_t> Screen(void)
{
  std::vector<uint32_t> px((size_t)RS_Width() * RS_Height());
  for (int y = 0; y < RS_Height(); y++)
    for (int x = 0; x < RS_Width(); x++)
      px[(size_t)y * RS_Width() + x] = RS_Pixel(x, y);
  return px;
}

void PutScreen(const std::vector<uint32_t> &px)
{
  for (int y = 0; y < RS_Height(); y++) {
    uint32_t *row = (uint32_t *)(screens[0].data + (size_t)y * screens[0].byte_pitch);
    for (int x = 0; x < RS_Width(); x++)
      row[x] = px[(size_t)y * RS_Width() + x];
  }
}

// Whether drawing `draw` over the frame changes nothing, that is, what it
// draws is there already; and, shifted by a unit, it would change something.
template <typename F>
bool Shows(F draw)
{
  const std::vector<uint32_t> frame = Screen();
  draw(0);
  bool there = Screen() == frame;
  PutScreen(frame);
  draw(1);
  bool shifted_differs = Screen() != frame;
  PutScreen(frame);
  return there && shifted_differs;
}

bool PictureAt(const char *name, int x, int y)
{
  return Shows([&](int d) { V_DrawNumPatch(x + d, y, 0, W_GetNumForName(name), CR_RED, VPT_STRETCH); });
}

bool TextAt(const char *text, int x, int y)
{
  return Shows([&](int d) { M_WriteText(x + d, y, text, CR_RED); });
}

void ClearScreen(void)
{
  PutScreen(std::vector<uint32_t>((size_t)RS_Width() * RS_Height(), 0));
}

vboolean Key(int key)
{
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key;
  return M_Responder(&ev);
}

vboolean Joystick(int buttons, int x, int y)
{
  event_t ev = {};
  ev.type = ev_joystick;
  ev.data1 = buttons;
  ev.data2 = x;
  ev.data3 = y;
  return M_Responder(&ev);
}

vboolean Mouse(int buttons)
{
  event_t ev = {};
  ev.type = ev_mouse;
  ev.data1 = buttons;
  return M_Responder(&ev);
}

void Type(const std::string &text)
{
  for (char c : text)
    Key((unsigned char)c);
}

struct MenuTest : ::testing::Test {
  void SetUp() override
  {
    RS_SetScreenBlocks(11);
    RS_SetResolution(320, 200);
    RS_LoadData();
    RS_StartLevel(1);
    RS_RunTics(1);
    demorecording = demoplayback = netgame = vfalse;
    compatibility_level = best_compatibility;
    language = english;
    showenvorn = 0;
    {
      TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
      M_Init();
    }
    joywait = mousewait = 0;
  }
  void TearDown() override
  {
    menuactive = 0;
    messageToPrint = 0;
    saveStringEnter = vfalse;
  }
};

TEST_F(MenuTest, EscapeOpensTheMainPageWithItsSkull)
{
  std::string err;
  ASSERT_TRUE(RS_PostKeys("escape", &err)) << err;
  EXPECT_EQ(menuactive, mnact_float);
  ASSERT_EQ(currentMenu, &MainDef);
  EXPECT_EQ(MainDef.numitems, 5);  // no read-this page in this game
  EXPECT_EQ(MainDef.y, 72);
  EXPECT_STREQ(MainMenu[4].name, "M_QUITG");
  RS_RenderFrame();
  EXPECT_TRUE(PictureAt("M_SKULL1", 65, 67));
  EXPECT_TRUE(PictureAt("M_VORN", 94, 2));
  for (int i = 0; i < 5; i++)
    EXPECT_TRUE(PictureAt(MainMenu[i].name, 97, 72 + 16 * i)) << MainMenu[i].name;

  // The skull turns after 10 tics, then every 8.
  RS_RunTics(9);
  EXPECT_EQ(whichSkull, 0);
  RS_RunTics(1);
  EXPECT_EQ(whichSkull, 1);
  RS_RunTics(7);
  EXPECT_EQ(whichSkull, 1);
  RS_RunTics(1);
  EXPECT_EQ(whichSkull, 0);
  RS_RunTics(8);
  RS_RenderFrame();
  EXPECT_TRUE(PictureAt("M_SKULL2", 65, 67));
}

TEST_F(MenuTest, NavigationTable)
{
  struct Step {
    const char *what;
    menu_t *page;
    short from;
    int key;
    vboolean taken;
    menu_t *to;
    short on;
  };
  const Step steps[] = {
    {"down skips the blank line", &OptionsDef, 4, key_menu_down, vtrue, &OptionsDef, 6},
    {"up skips it back", &OptionsDef, 6, key_menu_up, vtrue, &OptionsDef, 4},
    {"down wraps to the top", &OptionsDef, 7, key_menu_down, vtrue, &OptionsDef, 0},
    {"up wraps to the last", &SoundDef, 0, key_menu_up, vtrue, &SoundDef, 2},
    {"a shortcut after the cursor", &OptionsDef, 0, 'm', vtrue, &OptionsDef, 3},
    {"the same shortcut goes on round", &OptionsDef, 3, 'm', vtrue, &OptionsDef, 6},
    {"and wraps", &OptionsDef, 7, 'm', vtrue, &OptionsDef, 3},
    {"no entry has the key", &OptionsDef, 2, 'z', vfalse, &OptionsDef, 2},
    {"backspace to the previous page", &SoundDef, 2, key_menu_backspace, vtrue, &OptionsDef, 0},
    {"backspace where there is none", &MainDef, 1, key_menu_backspace, vtrue, &MainDef, 1},
    {"enter opens a page at its remembered entry", &OptionsDef, 7, key_menu_enter, vtrue, &SoundDef, 2},
    {"enter on the read-this page", &ReadDef1, 0, key_menu_enter, vtrue, &ExtHelpDef, 0},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    M_StartControlPanel();
    M_SetupNextMenu(s.page);
    itemOn = s.from;
    EXPECT_EQ(Key(s.key), s.taken);
    EXPECT_EQ(currentMenu, s.to);
    EXPECT_EQ(itemOn, s.on);
    M_ClearMenus();
  }
}

TEST_F(MenuTest, SlidersStepAndStopAtTheirEnds)
{
  M_StartControlPanel();
  M_SetupNextMenu(&SoundDef);
  snd_SfxVolume = 14;
  itemOn = 0;
  Key(key_menu_right);
  Key(key_menu_right);
  EXPECT_EQ(snd_SfxVolume, 15);
  Key(key_menu_enter);  // Enter on a slider raises it
  EXPECT_EQ(snd_SfxVolume, 15);
  EXPECT_EQ(SoundDef.lastOn, 0);
  for (int i = 0; i < 20; i++)
    Key(key_menu_left);
  EXPECT_EQ(snd_SfxVolume, 0);

  M_SetupNextMenu(&MouseDef);
  itemOn = 0;
  mouseSensitivity_horiz = 98;
  Key(key_menu_right);
  Key(key_menu_right);
  EXPECT_EQ(mouseSensitivity_horiz, 99);
  itemOn = 6;
  mouse_acceleration = 0;
  Key(key_menu_right);
  EXPECT_EQ(mouse_acceleration, 1);

  // Screen size: 3..11, and past the largest the HUD flips.
  M_SetupNextMenu(&OptionsDef);
  itemOn = 4;
  screenblocks = 10;
  screenSize = 7;
  hud_displayed = 0;
  Key(key_menu_right);
  EXPECT_EQ(screenblocks, 11);
  Key(key_menu_right);
  EXPECT_EQ(screenblocks, 11);
  EXPECT_EQ(hud_displayed, 1);
  Key(key_menu_left);
  EXPECT_EQ(screenblocks, 10);
  EXPECT_EQ(screenSize, 7);
  EXPECT_EQ(hud_displayed, 0);
  screenblocks = 11;
  screenSize = 8;
  R_SetViewSize(11);
}

TEST_F(MenuTest, JoystickAndMouseNavigateChooseAndWait)
{
  M_StartControlPanel();
  M_SetupNextMenu(&OptionsDef);
  itemOn = 0;
  int now = I_GetTime();
  EXPECT_TRUE(Joystick(0, 0, 1));  // the stick down
  EXPECT_EQ(itemOn, 1);
  EXPECT_FALSE(Joystick(0, 0, 1));  // inside its delay
  EXPECT_EQ(itemOn, 1);
  RS_RunTics(6);
  ASSERT_GT(I_GetTime(), now + 5);
  EXPECT_TRUE(Joystick(0, 0, -1));
  EXPECT_EQ(itemOn, 0);
  RS_RunTics(6);
  EXPECT_FALSE(Joystick(0, 0, 0));  // at rest: nothing
  itemOn = 7;
  EXPECT_TRUE(Joystick(1, 0, 0));  // button 1 chooses
  EXPECT_EQ(currentMenu, &SoundDef);
  RS_RunTics(6);
  EXPECT_TRUE(Joystick(2, 0, 0));  // button 2 goes back
  EXPECT_EQ(currentMenu, &OptionsDef);
  itemOn = 4;
  RS_RunTics(6);
  int blocks = screenblocks;
  EXPECT_TRUE(Joystick(0, -1, 0));  // left on a slider
  EXPECT_EQ(screenblocks, blocks - 1);
  M_SizeDisplay(1);

  RS_RunTics(6);
  itemOn = 7;
  EXPECT_TRUE(Mouse(1));
  EXPECT_EQ(currentMenu, &SoundDef);
  EXPECT_FALSE(Mouse(2));  // 15 tics between clicks
  RS_RunTics(16);
  EXPECT_TRUE(Mouse(2));
  EXPECT_EQ(currentMenu, &OptionsDef);

  // With the menus closed the stick and the mouse are the game's.
  M_ClearMenus();
  RS_RunTics(16);
  EXPECT_FALSE(Mouse(1));
  EXPECT_FALSE(Joystick(1, 0, 0));
}

TEST_F(MenuTest, MessageBoxWaitsForItsAnswer)
{
  static int answered;
  answered = -1;
  M_StartControlPanel();
  M_StartMessage("are you there?\n\npress y or n.", [](int key) { answered = key; }, vtrue);
  EXPECT_FALSE(Key('x'));  // goes on to the game
  EXPECT_TRUE(messageToPrint);
  EXPECT_EQ(answered, -1);
  EXPECT_TRUE(Key('n'));
  EXPECT_EQ(answered, 'n');
  EXPECT_FALSE(messageToPrint);
  EXPECT_EQ(menuactive, mnact_inactive);  // an answer always closes the menus

  M_StartMessage("just a note.\n\npress a key.", NULL, vfalse);
  EXPECT_TRUE(Key('x'));
  EXPECT_EQ(menuactive, mnact_inactive);

  // The box's lines are centred around the middle of the screen.
  M_StartMessage("AB\nCDEF", NULL, vfalse);
  ClearScreen();
  M_Drawer();
  int h = hu_font[0].height;
  EXPECT_TRUE(TextAt("AB", 160 - M_StringWidth("AB") / 2, 100 - 2 * h / 2));
  EXPECT_TRUE(TextAt("CDEF", 160 - M_StringWidth("CDEF") / 2, 100 - 2 * h / 2 + h));
  Key('x');
}

TEST_F(MenuTest, ControlPanelWhileOpenChangesNothing)
{
  M_StartControlPanel();
  M_SetupNextMenu(&SoundDef);
  itemOn = 2;
  NewDef.lastOn = 4;
  M_StartControlPanel();
  EXPECT_EQ(currentMenu, &SoundDef);
  EXPECT_EQ(itemOn, 2);
  EXPECT_EQ(NewDef.lastOn, 4);
  M_ClearMenus();
  defaultskill = 3;
  M_StartControlPanel();
  EXPECT_EQ(NewDef.lastOn, 2);
  EXPECT_EQ(EpiDef.numitems, 4);  // the second game keeps the list as it is
}

TEST_F(MenuTest, NewGameSkillsAndRefusals)
{
  struct Case {
    const char *what;
    vboolean net, recording;
    int level;
    const char *message;  // null: the skill page opens
  };
  const Case cases[] = {
    {"alone", vfalse, vfalse, best_compatibility, nullptr},
    {"network, level 9", vtrue, vfalse, zell_202_compatibility, s_NEWGAME},
    {"network, level 10", vtrue, vfalse, parnix_1_compatibility, s_RESTARTLEVEL},
    {"recording", vfalse, vtrue, best_compatibility,
     "you can't start a new game\nwhile recording a demo!\n\npress a key."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    M_StartControlPanel();
    netgame = c.net;
    demorecording = c.recording;
    compatibility_level = c.level;
    itemOn = 0;
    Key(key_menu_enter);
    if (c.message) {
      ASSERT_TRUE(messageToPrint);
      EXPECT_STREQ(messageString, c.message);
      Key('n');
    } else {
      EXPECT_EQ(currentMenu, &NewDef);
      EXPECT_EQ(NewDef.prevMenu, &MainDef);
    }
    M_ClearMenus();
    netgame = demorecording = vfalse;
  }

  // A skill starts the game at the next tic; nightmare asks first.
  gameaction = ga_nothing;
  M_StartControlPanel();
  M_SetupNextMenu(&NewDef);
  itemOn = 2;
  Key(key_menu_enter);
  EXPECT_EQ(gameaction, ga_newgame);
  EXPECT_EQ(d_skill, sk_medium);
  EXPECT_EQ(d_episode, 1);
  EXPECT_EQ(d_map, 1);
  EXPECT_EQ(menuactive, mnact_inactive);
  gameaction = ga_nothing;
  M_StartControlPanel();
  M_SetupNextMenu(&NewDef);
  itemOn = 4;
  Key(key_menu_enter);
  ASSERT_TRUE(messageToPrint);
  EXPECT_STREQ(messageString, s_NIGHTMARE);
  Key('n');
  EXPECT_EQ(gameaction, ga_nothing);
  M_StartControlPanel();
  M_SetupNextMenu(&NewDef);
  itemOn = 4;
  Key(key_menu_enter);
  Key('y');
  EXPECT_EQ(gameaction, ga_newgame);
  EXPECT_EQ(d_skill, sk_nightmare);
  gameaction = ga_nothing;
}

TEST_F(MenuTest, RestartingWhileRecordingExitsCleanly)
{
  netgame = vtrue;
  compatibility_level = best_compatibility;
  EXPECT_EXIT(
      {
        demorecording = vtrue;
        M_StartControlPanel();
        itemOn = 0;
        netgame = vtrue;
        Key(key_menu_enter);
        netgame = vfalse;
        Key('y');
        exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  netgame = vfalse;
}

// Savegame files in a folder of their own: slot 0 named, slot 3 with a
// description longer than a slot holds, slot 5 whose first item is a
// number, and nothing else.
struct SaveSlotsTest : MenuTest {
  std::string dir;
  void SetUp() override
  {
    MenuTest::SetUp();
    dir = MakeTempDir();
    basesavegame = Z_Strdup(dir.c_str(), PU_STATIC, NULL);
    Write(0, Bin("SLOT ZERO"));
    Write(3, Bin(std::string(40, 'L')));
    Write(5, std::string("\x05", 1));
  }
  static std::string Bin(const std::string &text)
  {
    return std::string("\xc4", 1) + (char)text.size() + text + std::string("\x01", 1);
  }
  void Write(int slot, const std::string &bytes)
  {
    char name[256];
    G_SaveGameName(name, sizeof(name), slot, vfalse);
    WriteFileText(name, bytes);
  }
};

TEST_F(SaveSlotsTest, LoadPageListsTheSlots)
{
  char name[256];
  int len = G_SaveGameName(NULL, 0, 2, vfalse);
  EXPECT_EQ(G_SaveGameName(name, sizeof(name), 2, vfalse), len);
  EXPECT_EQ(std::string(name), dir + "/ostrel-savegame2.dsg");

  M_StartControlPanel();
  M_LoadGame(0);
  EXPECT_EQ(currentMenu, &LoadDef);
  EXPECT_STREQ(savegamestrings[0], "SLOT ZERO");
  EXPECT_STREQ(savegamestrings[3], std::string(23, 'L').c_str());  // cut and terminated
  EXPECT_STREQ(savegamestrings[5], "");
  EXPECT_STREQ(savegamestrings[1], "empty slot");
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(LoadMenu[i].status, i == 0 || i == 3 || i == 5 ? 1 : 0) << i;

  // An empty slot cannot be chosen; a readable one loads.
  itemOn = 1;
  Key(key_menu_enter);
  EXPECT_EQ(menuactive, mnact_float);
  special_event = 0;
  itemOn = 5;
  Key(key_menu_enter);
  EXPECT_EQ(menuactive, mnact_inactive);
  EXPECT_EQ(special_event, BT_SPECIAL | BTS_LOADGAME | 5 << BTS_SAVESHIFT);
  special_event = 0;

  // Loading while recording an old demo is refused.
  demorecording = vtrue;
  compatibility_level = turvel_1_compatibility;
  M_StartControlPanel();
  M_LoadGame(0);
  EXPECT_STREQ(messageString, "you can't load a game\nwhile recording an old demo!\n\npress a key.");
  Key('x');
  compatibility_level = turvel_2_compatibility;
  M_StartControlPanel();
  M_LoadGame(0);
  EXPECT_FALSE(messageToPrint);
  EXPECT_EQ(currentMenu, &LoadDef);
  M_ClearMenus();
  demorecording = vfalse;
}

TEST_F(SaveSlotsTest, TypingADescriptionAndQuickSaving)
{
  // No slot chosen yet: the quick save opens the save page to choose one.
  EXPECT_EQ(quickSaveSlot, -1);
  M_QuickSave();
  EXPECT_EQ(quickSaveSlot, -2);
  EXPECT_EQ(currentMenu, &SaveDef);
  EXPECT_EQ(menuactive, mnact_float);
  EXPECT_TRUE(Key('2'));  // the slot's shortcut
  EXPECT_EQ(itemOn, 1);
  Key(key_menu_enter);
  ASSERT_TRUE(saveStringEnter);
  EXPECT_STREQ(savegamestrings[1], "");  // "empty slot" is cleared for typing
  Type("a quick 1");
  Key(0x161);  // a key code beyond the characters types nothing
  Key(key_menu_backspace);
  Type("2");
  EXPECT_STREQ(savegamestrings[1], "A QUICK 2");
  special_event = 0;
  Key(key_menu_enter);
  EXPECT_FALSE(saveStringEnter);
  EXPECT_EQ(quickSaveSlot, 1);
  EXPECT_STREQ(savedescription, "A QUICK 2");
  EXPECT_EQ(special_event, BT_SPECIAL | BTS_SAVEGAME | 1 << BTS_SAVESHIFT);
  EXPECT_EQ(menuactive, mnact_inactive);

  // Now the quick save asks, naming the slot's description.
  special_event = 0;
  M_QuickSave();
  ASSERT_TRUE(messageToPrint);
  EXPECT_STREQ(messageString, "quicksave over your game named\n\n'A QUICK 2'?\n\npress y or n.");
  Key('y');
  EXPECT_EQ(special_event, BT_SPECIAL | BTS_SAVEGAME | 1 << BTS_SAVESHIFT);
  special_event = 0;

  M_QuickLoad();
  ASSERT_TRUE(messageToPrint);
  EXPECT_STREQ(messageString, "do you want to quickload the game named\n\n'A QUICK 2'?\n\npress y or n.");
  Key('y');
  EXPECT_EQ(special_event, BT_SPECIAL | BTS_LOADGAME | 1 << BTS_SAVESHIFT);
  special_event = 0;

  // Escape gives the old text back; 23 characters and 175 pixels at most.
  M_StartControlPanel();
  M_SaveGame(0);
  itemOn = 0;
  Key(key_menu_enter);
  Type("x");
  Key(key_menu_escape);
  EXPECT_STREQ(savegamestrings[0], "SLOT ZERO");
  Key(key_menu_enter);
  Type(std::string(30, 'i'));
  EXPECT_EQ(strlen(savegamestrings[0]), 9u + 14u);  // "SLOT ZERO" and 14 more
  Key(key_menu_escape);
  Key(key_menu_enter);
  for (int i = 0; i < 9; i++)
    Key(key_menu_backspace);
  // Ten pixels a glyph: the 18th comes in at 170 pixels, the 19th not at 180.
  patchnum_t &wide = hu_font['W' - HU_FONTSTART];
  const int width = wide.width;
  wide.width = 10;
  Type(std::string(30, 'w'));
  EXPECT_EQ(strlen(savegamestrings[0]), 18u);
  EXPECT_EQ(M_StringWidth(savegamestrings[0]), 180);
  wide.width = width;
  Key(key_menu_escape);
  M_ClearMenus();
}

TEST_F(SaveSlotsTest, RefusalsOfQuickSaveAndQuickLoad)
{
  usergame = vfalse;
  M_SaveGame(0);
  EXPECT_STREQ(messageString, s_SAVEDEAD);
  Key('x');
  M_QuickSave();  // a sound, nothing else
  EXPECT_FALSE(messageToPrint);
  EXPECT_EQ(quickSaveSlot, -1);
  usergame = vtrue;
  M_QuickLoad();
  EXPECT_STREQ(messageString, s_QSAVESPOT);
  Key('x');
  demorecording = vtrue;
  M_QuickLoad();
  EXPECT_STREQ(messageString, "you can't quickload\nwhile recording a demo!\n\npress a key.");
  Key('x');
  demorecording = vfalse;
}

// Keys held over tics, as a player walks.
void Walk(int key, int tics)
{
  PostKey(ev_keydown, key);
  RS_RunTics(tics);
  PostKey(ev_keyup, key);
  RS_RunTics(1);
}

TEST_F(SaveSlotsTest, AGameSavedFromTheSavePageIsListedAndLoadsThroughTheMenu)
{
  usergame = vtrue;
  RS_SetWeapon(S_PISTOL, 1, 32);  // as a player holds it
  std::string err;
  Walk(key_up, 20);
  Walk(key_right, 6);

  // Main page, down to "Save Game", the empty slot 2, a description.
  ASSERT_TRUE(RS_PostKeys("escape,down,down,down,return,down,return", &err)) << err;
  RS_RunTics(1);
  ASSERT_TRUE(saveStringEnter);
  Type("keep");
  ASSERT_TRUE(RS_PostKeys("return", &err)) << err;
  RS_RunTics(1);  // the save travels in this tic's command
  EXPECT_EQ(menuactive, mnact_inactive);
  RS_RunTics(1);  // saved at the start of this one
  const std::string saved = SimDump();
  char name[256];
  G_SaveGameName(name, sizeof(name), 1, vfalse);
  ASSERT_EQ(access(name, F_OK), 0) << name;

  // Elsewhere, later.
  Walk(key_left, 10);
  Walk(key_up, 30);
  ASSERT_NE(SimDump(), saved);

  // The load page lists it beside the slots that were there; choosing it
  // brings the saved world back, the tic after it the same as then.
  // The main page remembers "Save Game": "Load Game" is one up.
  ASSERT_TRUE(RS_PostKeys("escape,up,return", &err)) << err;
  RS_RunTics(1);
  ASSERT_EQ(currentMenu, &LoadDef);
  EXPECT_STREQ(savegamestrings[1], "KEEP");
  EXPECT_STREQ(savegamestrings[0], "SLOT ZERO");
  EXPECT_STREQ(savegamestrings[2], "empty slot");
  EXPECT_EQ(LoadMenu[1].status, 1);
  ASSERT_TRUE(RS_PostKeys("down,return", &err)) << err;
  RS_RunTics(1);
  EXPECT_EQ(menuactive, mnact_inactive);
  RS_RunTics(1);
  EXPECT_EQ(SimDump(), saved);
}

TEST_F(SaveSlotsTest, PatchedQuestionsMustKeepOneText)
{
  M_QuickSave();
  itemOn = 0;
  Key(key_menu_enter);
  Key(key_menu_enter);  // keeps "SLOT ZERO"
  ASSERT_EQ(quickSaveSlot, 0);
  // As a patch does: the row remembers the built-in text.
  const char *saved = s_QSPROMPT;
  deh_strs *row = nullptr;
  for (deh_strs &r : deh_strlookup)
    if (r.ppstr == &s_QSPROMPT)
      row = &r;
  ASSERT_NE(row, nullptr);
  row->orig = saved;
  struct {
    const char *patched;
    const char *shown;
  } cases[] = {
    {"save over %s? (y/n)", "save over SLOT ZERO? (y/n)"},
    {"save %s over %s?", "quicksave over your game named\n\n'SLOT ZERO'?\n\npress y or n."},
    {"save over %d?", "quicksave over your game named\n\n'SLOT ZERO'?\n\npress y or n."},
    {"no description", "quicksave over your game named\n\n'SLOT ZERO'?\n\npress y or n."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.patched);
    s_QSPROMPT = c.patched;
    testing::internal::CaptureStdout();
    M_QuickSave();
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(messageToPrint);
    EXPECT_STREQ(messageString, c.shown);
    const bool refused = !strncmp(c.shown, "quicksave", 9);
    EXPECT_EQ(log.find("must hold one %s") != std::string::npos, refused) << log;
    Key('n');
  }
  s_QSPROMPT = saved;
  row->orig = nullptr;
}

TEST_F(MenuTest, QuitAsksAndYesExitsAtOnce)
{
  gametic = 20;
  M_QuitVORN(0);
  ASSERT_TRUE(messageToPrint);
  std::string want = std::string(endmsg[20 % 14 + 1]) + "\n\n(press y to quit)";
  EXPECT_STREQ(messageString, want.c_str());
  EXPECT_TRUE(Key('n'));
  EXPECT_EQ(menuactive, mnact_inactive);

  language = french;
  M_QuitVORN(0);
  EXPECT_STREQ(messageString, (std::string("(press y to quit)\n\n") + s_QUITMSG).c_str());
  Key('n');
  language = english;

  EXPECT_EXIT(
      {
        M_QuitVORN(0);
        Key('y');
        exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MenuTest, EndGameAsksAndGoesToTheTitle)
{
  gameaction = ga_nothing;
  M_EndGame(0);
  EXPECT_STREQ(messageString, s_ENDGAME);
  Key('y');
  EXPECT_EQ(menuactive, mnact_inactive);
  netgame = vtrue;
  M_EndGame(0);
  EXPECT_STREQ(messageString, s_NETEND);
  Key('x');
  netgame = vfalse;
}

TEST_F(MenuTest, MessagesToggleAndExtendedHelpPages)
{
  int shown = showMessages;
  M_ChangeMessages(0);
  EXPECT_EQ(showMessages, !shown);
  M_ChangeMessages(0);

  // The sample has HELP01 and HELP02: the read-this page leads to them,
  // Enter steps through and Backspace steps back.
  ASSERT_EQ(extended_help_count, 2);
  EXPECT_EQ(ExtHelpDef.prevMenu, &ReadDef1);
  M_StartControlPanel();
  M_SetupNextMenu(&ReadDef1);
  itemOn = 0;
  Key(key_menu_enter);
  EXPECT_EQ(currentMenu, &ExtHelpDef);
  EXPECT_EQ(extended_help_index, 1);
  Key(key_menu_enter);
  EXPECT_EQ(extended_help_index, 2);
  RS_RenderFrame();
  EXPECT_TRUE(inhelpscreens);
  // The page's picture fills the screen; the skull stands at the lower right.
  const std::vector<uint32_t> frame = Screen();
  ClearScreen();
  V_DrawNumPatch(0, 0, 0, W_GetNumForName("HELP02"), CR_RED, VPT_STRETCH);
  const std::vector<uint32_t> page = Screen();
  EXPECT_TRUE(std::equal(page.begin(), page.begin() + 150 * RS_Width(), frame.begin()));
  EXPECT_FALSE(std::equal(page.begin(), page.end(), frame.begin()));
  Key(key_menu_backspace);
  EXPECT_EQ(currentMenu, &ExtHelpDef);
  EXPECT_EQ(extended_help_index, 1);
  Key(key_menu_backspace);
  EXPECT_EQ(currentMenu, &ReadDef1);
  EXPECT_EQ(extended_help_index, 1);
  M_SetupNextMenu(&ExtHelpDef);
  Key(key_menu_enter);
  Key(key_menu_enter);
  EXPECT_EQ(currentMenu, &MainDef);  // past the last page
}

TEST_F(MenuTest, ThermometersPlaceTheirPieces)
{
  for (int width : {9, 16, 100}) {
    SCOPED_TRACE(width);
    int step = width < 24 ? 8 : 200 / width;
    ClearScreen();
    M_DrawThermo(20, 50, width, 3);
    EXPECT_TRUE(PictureAt("M_THERML", 20, 50));
    EXPECT_TRUE(PictureAt("M_THERMR", 20 + 8 + (width - 1) * step + 8, 50));
    EXPECT_TRUE(PictureAt("M_THERMO", 20 + 8 + 3 * step, 50));
  }
}

// Renames a lump away for one test, and back after it.
// Every lump of the name, the engine's own resource file's too.
struct HiddenLump {
  std::vector<int> lumps;
  char name[9];
  explicit HiddenLump(const char *n)
  {
    for (int lump; (lump = W_CheckNumForName(n, ns_global)) >= 0;) {
      memcpy(name, lumpinfo[lump].name, 9);
      memcpy(lumpinfo[lump].name, "HIDDEN", 7);
      lumps.push_back(lump);
      W_HashLumps();
    }
  }
  ~HiddenLump()
  {
    for (int lump : lumps)
      memcpy(lumpinfo[lump].name, name, 9);
    W_HashLumps();
  }
};

TEST_F(MenuTest, AMissingEntryPictureShowsEveryText)
{
  M_StartControlPanel();
  M_SetupNextMenu(&MouseDef);
  RS_RenderFrame();
  EXPECT_TRUE(PictureAt("M_HORSEN", 60, 37));
  {
    HiddenLump gone("M_VERSEN");
    RS_RenderFrame();
    const char *texts[] = {"HORIZONTAL", "VERTICAL", "MOUSE LOOK", "ACCELERATION"};
    for (int i = 0; i < 4; i++)
      EXPECT_TRUE(TextAt(texts[i], 60, 37 + 32 * i - M_StringHeight(texts[i]) / 2 + 8)) << texts[i];
  }
  // Without the setup title the options page writes its message state.
  M_SetupNextMenu(&OptionsDef);
  {
    HiddenLump gone("M_SETUP");
    RS_RenderFrame();
    EXPECT_TRUE(TextAt(showMessages ? "ON" : "OFF", 60 + M_StringWidth("MESSAGES: "),
                       37 + 56 - M_StringHeight("ONOFF") / 2));
  }
  RS_RenderFrame();
  EXPECT_TRUE(PictureAt(showMessages ? "M_MSGON" : "M_MSGOFF", 60 + 120, 37 + 48));
  M_ClearMenus();
}

TEST_F(MenuTest, CreditsShowTheirTitleOrItsText)
{
  ClearScreen();
  M_DrawCredits();
  EXPECT_TRUE(inhelpscreens);
  EXPECT_TRUE(Shows([](int d) {
    V_DrawNumPatch(81 + d, 9, 0, W_GetNumForName("TURVEL"), CR_GOLD, (patch_translation_e)(VPT_STRETCH | VPT_TRANS));
  }));
  HiddenLump gone("TURVEL");
  ClearScreen();
  M_DrawCredits();
  EXPECT_TRUE(Shows([](int d) {
    M_WriteText(160 - M_StringWidth("Ostrel v0") / 2 + d, 9 - M_StringHeight("Ostrel v0") / 2 + 8, "Ostrel v0",
                CR_GOLD);
  }));
}

// Main data files carry their main page's title under another name: the
// game's title stands in for it as text, in the place of the other pages'.
TEST_F(MenuTest, TheMainPageShowsTheGamesTitleWithoutItsPicture)
{
  const char *saved = vornverstr;
  vornverstr = "Vorn 2: The Outpost Falls";
  ClearScreen();
  MainDef.routine();
  EXPECT_TRUE(PictureAt("M_VORN", 94, 2));
  {
    HiddenLump gone("M_VORN");
    ClearScreen();
    MainDef.routine();
    EXPECT_TRUE(Shows([](int d) {
      M_WriteText(160 - M_StringWidth(vornverstr) / 2 + d, 2 - M_StringHeight(vornverstr) / 2 + 8, vornverstr,
                  CR_GOLD);
    }));
  }
  vornverstr = saved;
}

TEST_F(MenuTest, TextHelpersMeasureAsTheyDraw)
{
  int a = hu_font['A' - HU_FONTSTART].width;
  EXPECT_EQ(M_StringWidth("A a"), 2 * a + 4);  // lower case is drawn as upper
  EXPECT_EQ(M_StringWidth("A\n"), a + 4);      // no newline handling
  EXPECT_EQ(M_StringHeight("A\nB\n"), 3 * hu_font[0].height);
  EXPECT_EQ(M_GetPixelWidth("AA "), 2 * (a - 1) + 4 + 1);
  EXPECT_EQ(M_GetKeyString(key_menu_toggle, 0), (int)strlen("escape"));
  EXPECT_STREQ(menu_buffer, "escape");
  ClearScreen();
  M_WriteText(10, 10, "A\001A", CR_RED);  // a character outside the font: 4 on
  EXPECT_TRUE(TextAt("A", 10, 10));
  EXPECT_TRUE(TextAt("A", 10 + a + 4, 10));
}

// Whole frames of the pages over the title screen's black, kept as golden
// pictures (see r_golden_test.cpp for accepting new ones).
struct MenuGolden {
  const char *name;
  const char *keys;
  int width, height;
  const char *md5;
};

class MenuGoldenTest : public ::testing::TestWithParam<MenuGolden> {};

TEST_P(MenuGoldenTest, MatchesItsPicture)
{
  const MenuGolden &g = GetParam();
  RS_SetScreenBlocks(11);
  RS_SetResolution(g.width, g.height);
  RS_LoadData();
  ResetGameState();
  gamemode = commercial;
  compatibility_level = best_compatibility;
  gamestate = GS_DEMOSCREEN;
  D_SetPageName("TITLEPIC");  // the menus open over the title page
  basesavegame = Z_Strdup(MakeTempDir().c_str(), PU_STATIC, NULL);
  {
    TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
    M_Init();
  }
  gametic = 1;
  std::string err;
  ASSERT_TRUE(RS_PostKeys(g.keys, &err)) << err;
  RS_RenderFrame();
  RS_ExpectGolden(g.name, g.md5);
  menuactive = 0;
  messageToPrint = 0;
}

const MenuGolden menu_goldens[] = {
  {"menu_main", "escape", 320, 200, "08eca8bb18f1fd2c1709ef9549d38ae3"},
  {"menu_sound", "escape,down,return,up,return", 320, 200, "535f6c0ab30a7e8fd98f6d93c72004cf"},
  {"menu_quit", "f10", 320, 200, "c8324a925626bcbaf9a2d3200977300f"},
  {"menu_load", "escape,down,down,return", 320, 200, "2edb631b45017f30b81395be0584f952"},
  {"menu_keys", "f1", 320, 200, "d4a4a638c3aabe737c6ec087db2a000e"},
  {"menu_main_wide", "escape", 1280, 720, "a80d5029b8e9491a9847f1f942547001"},
  {"menu_sound_wide", "escape,down,return,up,return", 1280, 720, "0f6e8233760ee828af595d1b63b38712"},
  {"menu_quit_wide", "f10", 1280, 720, "141ab4d0a7f89c1e8aa399adbcf1cd95"},
  {"menu_load_wide", "escape,down,down,return", 1280, 720, "385459f33c8d8c29dd7e71cf0f81a5e7"},
  {"menu_keys_wide", "f1", 1280, 720, "1b10f034936ac5179bef841c1215a7cb"},
};

INSTANTIATE_TEST_SUITE_P(Pages, MenuGoldenTest, ::testing::ValuesIn(menu_goldens),
                         [](const ::testing::TestParamInfo<MenuGolden> &info) { return std::string(info.param.name); });

}  // namespace
