// Tic commands built from scripted key, mouse and joystick events through the
// whole responder chain; the game responder; the game ticker's deferred
// actions, special events and standstill.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "am_map.h"
#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "sounds.h"
#include "vtypes.h"
#include "d_ticcmd.h"
#include "g_game.h"
#include "g_save.h"
#include "g_state.h"
#include "level_support.h"
#include "game_support.h"
#include "m_settings.h"
#include "p_tick.h"
#include "p_user.h"
#include "z_zone.h"

namespace {

struct TiccmdTest : ::testing::Test {
  static void SetUpTestSuite() { StartDummyVideo(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override
  {
    ResetGameState();
    nodrawers = vfalse;  // events go through the whole chain
    playeringame[0] = vtrue;
    players[0].readyweapon = wp_pistol;
    players[0].weaponowned[wp_fist] = players[0].weaponowned[wp_pistol] = vtrue;
    autorun = 0;
    compatibility_level = 17;
    gamemode = commercial;
    gamemission = vorn2;
    movement_strafe50 = movement_strafe50onturns = 0;
    mouse_doubleclick_as_use = 0;
    mouse_acceleration = 0;
    movement_mouselook = 0;
    G_SetSpeed();
  }

  static ticcmd_t Build()
  {
    ticcmd_t cmd = {};
    G_BuildTiccmd(&cmd);
    return cmd;
  }
  static void Down(int key) { PostKey(ev_keydown, key); }
  static void Up(int key) { PostKey(ev_keyup, key); }
};

TEST_F(TiccmdTest, TurnKeysStartSlow)
{
  Down(key_left);
  for (int tic = 1; tic <= 5; tic++)
    EXPECT_EQ(Build().angleturn, 320) << tic;
  EXPECT_EQ(Build().angleturn, 640);
  EXPECT_EQ(Build().angleturn, 640);
  Down(key_speed);
  EXPECT_EQ(Build().angleturn, 1280);
  Up(key_speed);
  Down(key_right);  // both held cancel out
  EXPECT_EQ(Build().angleturn, 0);
  Up(key_left);
  EXPECT_EQ(Build().angleturn, -640);
  Up(key_right);
  EXPECT_EQ(Build().angleturn, 0);
  EXPECT_EQ(turnheld, 0);
  Down(key_right);
  EXPECT_EQ(Build().angleturn, -320);  // released: slow again
}

TEST_F(TiccmdTest, MovementBySpeed)
{
  struct Case {
    int autorun;
    bool run_key;
    int key;
    int forward, side;
  } cases[] = {
    {0, false, 119, 25, 0}, {0, true, 119, 50, 0},  {1, false, 119, 50, 0},
    {1, true, 119, 25, 0},  {0, false, 115, -25, 0}, {0, false, 100, 0, 24},
    {0, true, 97, 0, -40},
  };
  for (const Case &c : cases) {
    autorun = c.autorun;
    if (c.run_key)
      Down(key_speed);
    Down(c.key);
    ticcmd_t cmd = Build();
    EXPECT_EQ(cmd.forwardmove, c.forward) << c.key << " autorun " << c.autorun << " run " << c.run_key;
    EXPECT_EQ(cmd.sidemove, c.side) << c.key;
    Up(c.key);
    Up(key_speed);
  }

  // With strafe held the turn keys strafe.
  Down(key_strafe);
  Down(key_left);
  ticcmd_t cmd = Build();
  EXPECT_EQ(cmd.sidemove, -24);
  EXPECT_EQ(cmd.angleturn, 0);
}

TEST_F(TiccmdTest, HalfTurnOncePerPress)
{
  Down(key_reverse);
  EXPECT_EQ((uint16_t)Build().angleturn, 0x8000);
  EXPECT_EQ(Build().angleturn, 0);
  EXPECT_EQ(Build().angleturn, 0);
  Up(key_reverse);
  Down(key_reverse);
  EXPECT_EQ((uint16_t)Build().angleturn, 0x8000);
}

TEST_F(TiccmdTest, Strafe50Limits)
{
  movement_strafe50 = 1;
  G_SetSpeed();
  Down(key_straferight);
  Down(key_strafe);
  Down(key_right);
  EXPECT_EQ(Build().sidemove, 25);  // walking: 25 at most
  Up(key_strafe);

  autorun = 1;  // running and turning with the keys: 40 at most
  ticcmd_t cmd = Build();
  EXPECT_EQ(cmd.sidemove, 40);
  EXPECT_NE(cmd.angleturn, 0);
  movement_strafe50onturns = 1;
  EXPECT_EQ(Build().sidemove, 50);
  Up(key_right);
  movement_strafe50onturns = 0;
  EXPECT_EQ(Build().sidemove, 50);  // not turning

  movement_strafe50 = 0;
  movement_strafe50onturns = 1;
  G_SetSpeed();
  EXPECT_EQ(movement_strafe50onturns, 0);
  EXPECT_EQ(Build().sidemove, 40);
}

TEST_F(TiccmdTest, ButtonsAndSpecialEvents)
{
  Down(key_fire);
  Down(key_use);
  EXPECT_EQ(Build().buttons, BT_ATTACK | BT_USE);
  Down(key_pause);  // the pause replaces every button of its tic
  EXPECT_EQ(Build().buttons, 0x81);
  EXPECT_EQ(Build().buttons, BT_ATTACK | BT_USE);
  EXPECT_FALSE(G_KeyHeld(key_pause));

  G_RestartLevel();
  EXPECT_EQ(Build().buttons, 0x83);
  special_event = BT_SPECIAL | BTS_SAVEGAME | (5 << BTS_SAVESHIFT);
  EXPECT_EQ(Build().buttons, 130 + 4 * 5);
  EXPECT_EQ(special_event, 0);
}

TEST_F(TiccmdTest, WeaponChoice)
{
  player_t *p = &players[0];
  Down(key_weapon3);
  Down(key_weapon5);  // the first held in the key order wins
  EXPECT_EQ(Build().buttons, BT_CHANGE | (wp_shotgun << BT_WEAPONSHIFT));
  Up(key_weapon3);
  Up(key_weapon5);

  // The shotgun key gives the super shotgun when it is owned and the shotgun is not.
  p->weaponowned[wp_supershotgun] = vtrue;
  Down(key_weapon3);
  EXPECT_EQ(Build().buttons, BT_CHANGE | (wp_supershotgun << BT_WEAPONSHIFT));
  compatibility_level = 6;
  EXPECT_EQ(Build().buttons, BT_CHANGE | (wp_shotgun << BT_WEAPONSHIFT));
  Up(key_weapon3);

  Down(key_weapon9);  // the super shotgun key needs a later level
  EXPECT_EQ(Build().buttons, 0);
  compatibility_level = 7;
  EXPECT_EQ(Build().buttons, BT_CHANGE | (wp_supershotgun << BT_WEAPONSHIFT));
  Up(key_weapon9);

  gamemode = shareware;
  Down(key_weapon6);
  EXPECT_EQ(Build().buttons, 0);
  Up(key_weapon6);
}

TEST_F(TiccmdTest, WheelFromTheFistLandsOnTheChainsawRow)
{
  player_t *p = &players[0];
  p->readyweapon = wp_fist;
  p->weaponowned[wp_chainsaw] = vtrue;
  compatibility_level = 6;
  Down(key_nextweapon);
  Up(key_nextweapon);
  EXPECT_EQ(Build().buttons, BT_CHANGE | (0 << BT_WEAPONSHIFT));  // the chainsaw row writes 0
  EXPECT_EQ(next_weapon, 0);

  compatibility_level = 17;
  Down(key_nextweapon);
  EXPECT_EQ(Build().buttons, BT_CHANGE | (wp_chainsaw << BT_WEAPONSHIFT));

  // Cycling backwards from the fist wraps to the strongest owned weapon.
  p->weaponowned[wp_missile] = vtrue;
  Down(key_prevweapon);
  EXPECT_EQ(Build().buttons, BT_CHANGE | (wp_missile << BT_WEAPONSHIFT));

  // Nothing selectable (no body yet): no change, and no endless search.
  memset(p->weaponowned, 0, sizeof(p->weaponowned));
  Down(key_nextweapon);
  EXPECT_EQ(Build().buttons, 0);
}

TEST_F(TiccmdTest, MouseAndJoystick)
{
  PostMouse(0, 7, 0);  // turn: the motion itself
  EXPECT_EQ(Build().angleturn, -7);
  EXPECT_EQ(mousex, 0);
  PostMouse(0, -7, 0);
  Down(key_strafe);  // strafe: a quarter, rounded toward zero
  EXPECT_EQ(Build().sidemove, -1);
  Up(key_strafe);

  PostMouse(0, 0, 80);  // vertical motion moves forward, scaled by 10/40
  EXPECT_EQ(Build().forwardmove, 20);
  PostMouse(0, 0, 400);
  EXPECT_EQ(Build().forwardmove, 50);  // clamped to the running speed

  mouseSensitivity_horiz = 20;
  PostMouse(0, 10, 0);
  PostMouse(0, 10, 0);  // accumulates between tics
  EXPECT_EQ(Build().angleturn, -40);
  mouseSensitivity_horiz = 10;

  PostMouse(1 | 4, 0, 0);  // fire (button 0) and forward (button 2)
  ticcmd_t cmd = Build();
  EXPECT_EQ(cmd.buttons, BT_ATTACK);
  EXPECT_EQ(cmd.forwardmove, 25);
  PostMouse(0, 0, 0);

  PostJoystick(0, 10, -10);  // right and forward
  cmd = Build();
  EXPECT_EQ(cmd.angleturn, -320);
  EXPECT_EQ(cmd.forwardmove, 25);
  PostJoystick(1 << 1, 10, 0);  // strafe button held: the axis strafes
  cmd = Build();
  EXPECT_EQ(cmd.sidemove, 24);
  EXPECT_EQ(cmd.angleturn, 0);
  PostJoystick((1 << 2) | (1 << 3), 0, 0);  // run and use
  cmd = Build();
  EXPECT_EQ(cmd.buttons, BT_USE);
  PostJoystick(0, 0, 0);

  movement_mouselook = 1;
  PostMouse(0, 0, 30);
  EXPECT_EQ(mlooky, -30);
  EXPECT_EQ(Build().forwardmove, 0);
  movement_mouseinvert = 1;
  PostMouse(0, 0, 30);
  EXPECT_EQ(mlooky, 0);
  movement_mouseinvert = 0;
}

TEST_F(TiccmdTest, ShortTicsRoundTheTurnInLiveGamesOnly)
{
  shorttics = vtrue;
  struct Case {
    int motion, turn;
    vboolean demo;
  } cases[] = {{-300, 256, vfalse}, {-100, 0, vfalse}, {300, -256, vfalse}, {-300, 300, vtrue}};
  for (const Case &c : cases) {
    demorecording = c.demo;
    PostMouse(0, c.motion, 0);
    EXPECT_EQ(Build().angleturn, c.turn) << c.motion;
  }
  demorecording = vfalse;
}

TEST_F(TiccmdTest, DoubleClickActsAsUse)
{
  mouse_doubleclick_as_use = 1;
  mousebforward = 2;
  // Each state must last two tics to count; two presses give use.
  const int script[] = {0, 0, 4, 4, 4, 0, 0, 0, 4, 4, 4};
  std::string uses;
  for (int buttons : script) {
    PostMouse(buttons, 0, 0);
    uses += (Build().buttons & BT_USE) ? 'U' : '.';
  }
  EXPECT_EQ(uses, "........U..");
  mouse_doubleclick_as_use = 0;
}

TEST_F(TiccmdTest, FlyAndOutOfRangeKeys)
{
  Down(key_flyup);
  Build();
  EXPECT_EQ(upmove, 256);
  autorun = 1;
  Build();
  EXPECT_EQ(upmove, 768);
  Up(key_flyup);
  Build();
  EXPECT_EQ(upmove, 0);

  // Codes past the key table change nothing, nor do bindings past it.
  bool before[NUMKEYS];
  memcpy(before, gamekeydown, sizeof(before));
  Down(512);
  Down(70000);
  Down(-3);
  EXPECT_EQ(memcmp(before, gamekeydown, sizeof(before)), 0);
  key_up = 600;
  EXPECT_EQ(Build().forwardmove, 0);
  key_up = 119;
}

TEST_F(TiccmdTest, ContinuedDemoLeavesTheCommand)
{
  democontinue = vtrue;
  Down(key_up);
  PostMouse(0, 50, 0);
  ticcmd_t cmd = {3, 4, 5, 0, 0, 6};
  G_BuildTiccmd(&cmd);
  EXPECT_EQ(cmd.forwardmove, 3);
  EXPECT_EQ(cmd.angleturn, 5);
  EXPECT_EQ(cmd.buttons, 6);
  EXPECT_EQ(mousex, 0);
  democontinue = vfalse;
}

TEST_F(TiccmdTest, SpyAndLocalPause)
{
  playeringame[2] = vtrue;
  Down(key_spy);
  EXPECT_EQ(displayplayer, 2);
  Down(key_spy);  // held: no further step
  EXPECT_EQ(displayplayer, 2);
  Up(key_spy);
  Down(key_spy);
  EXPECT_EQ(displayplayer, 0);
  deathmatch = 1;
  Up(key_spy);
  Down(key_spy);  // not outside network games and demos in deathmatch
  EXPECT_EQ(displayplayer, 0);
  EXPECT_TRUE(G_KeyHeld(key_spy));

  // On the title screen the pause key pauses locally, without a command.
  gamestate = GS_DEMOSCREEN;
  Down(key_pause);
  EXPECT_EQ(paused, 2);
  EXPECT_EQ(special_event, 0);
  Down(key_pause);
  EXPECT_EQ(paused, 0);
}

// ---------------------------------------------------------------------------

struct TickerTest : ::testing::Test {
  void SetUp() override
  {
    ResetGameState();
    LoadBareLevel();  // levels load and objects spawn on a map of one room
    playeringame[0] = vtrue;
    compatibility_level = 17;
    savedescription[0] = 0;
  }
  void Tic()
  {
    G_Ticker();
    gametic++;
  }
};

TEST_F(TickerTest, SaveCommandActsAtTheStartOfTheNextTic)
{
  players[0].cmd.buttons = BT_SPECIAL | BTS_SAVEGAME | (3 << BTS_SAVESHIFT);
  Tic();
  EXPECT_EQ(gameaction, ga_savegame);  // requested, not yet performed
  EXPECT_EQ(savegameslot, 3);
  EXPECT_STREQ(savedescription, "NET GAME");
  EXPECT_EQ(players[0].cmd.buttons, 0);  // the simulation never sees it as buttons
  Tic();
  EXPECT_EQ(gameaction, ga_nothing);

  players[0].cmd.buttons = BT_SPECIAL | BTS_LOADGAME | (6 << BTS_SAVESHIFT);
  netgame = vtrue;
  Tic();
  EXPECT_EQ(gameaction, ga_loadgame);
  EXPECT_EQ(savegameslot, 6);
  EXPECT_TRUE(forced_loadgame);
  EXPECT_FALSE(command_loadgame);
}

TEST_F(TickerTest, PauseCommandTogglesTheSynchronisedPause)
{
  players[0].cmd.buttons = 0x81;
  Tic();
  EXPECT_EQ(paused, 1);
  players[0].cmd.buttons = 0x81;
  Tic();
  EXPECT_EQ(paused, 0);
}

TEST_F(TickerTest, RestartNeedsLevelTenAndALiveGame)
{
  struct Case {
    int level;
    vboolean demo;
    gameaction_t action;
  } cases[] = {{10, vfalse, ga_loadlevel}, {9, vfalse, ga_nothing}, {17, vtrue, ga_nothing}};
  for (const Case &c : cases) {
    compatibility_level = c.level;
    demoplayback = c.demo;
    players[0].cmd.buttons = 0x83;
    gameaction = ga_nothing;
    G_Ticker();
    EXPECT_EQ(gameaction, c.action) << c.level << " demo " << c.demo;
  }
  // The restart reloads with every player reborn.
  compatibility_level = 17;
  demoplayback = vfalse;
  players[0].cmd.buttons = 0x83;
  G_Ticker();
  G_Ticker();
  EXPECT_EQ(gameaction, ga_nothing);
  EXPECT_EQ(gamestate, GS_LEVEL);
}

TEST_F(TickerTest, MenuStopsTheWorldOnlyInLocalGames)
{
  menuactive = 1;
  players[0].cmd.buttons = 0x81;
  Tic();
  EXPECT_EQ(basetic, 1);
  EXPECT_EQ(paused, 0);  // no command was executed
  EXPECT_EQ(players[0].cmd.buttons, 0x81);

  netgame = vtrue;
  Tic();
  EXPECT_EQ(basetic, 1);
  EXPECT_EQ(paused, 1);
  paused = 0;

  netgame = vfalse;
  demoplayback = vtrue;
  Tic();
  EXPECT_EQ(basetic, 1);

  demoplayback = vfalse;
  menuactive = 0;
  paused = 2;  // the local pause also stops the world
  Tic();
  EXPECT_EQ(basetic, 2);
}

TEST_F(TickerTest, DisconnectedPlayerLosesBodyToAFog)
{
  playeringame[1] = vtrue;
  mobj_t *body = P_SpawnMobj(64 << 16, 32 << 16, 0, MT_PLAYER);
  players[1].mo = body;
  body->player = &players[1];
  players[1].playerstate = PST_DISCONNECTED;

  testing::internal::CaptureStdout();
  Tic();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Player 1 disconnected\n"), std::string::npos);
  EXPECT_FALSE(playeringame[1]);
  EXPECT_EQ(players[1].playerstate, PST_LIVE);
  EXPECT_EQ(players[1].mo, nullptr);
  // Nothing refers to the body, so the same tic's thinker pass freed it.
  mobj_t *fog = (mobj_t *)P_NextThinker(NULL, th_all);
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(P_NextThinker(&fog->thinker, th_all), nullptr);
  EXPECT_EQ(fog->type, MT_TFOG);
  EXPECT_EQ(fog->x, 64 << 16);
  EXPECT_EQ(fog->y, 32 << 16);
}

TEST_F(TickerTest, TurboReportedOncePer128TicsPerPlayer)
{
  netgame = vtrue;
  playeringame[1] = vtrue;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 256; i++) {
    players[0].cmd.forwardmove = 51;
    players[1].cmd.forwardmove = 51;
    Tic();
  }
  // The console player is told, at tics 0 and 128 about player 1, 32 and 160 about player 2.
  players[0].cmd.forwardmove = 50;  // the running speed is not turbo
  gametic = 0;
  Tic();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(players[0].messages, nullptr);
  std::string told;
  for (const player_message_t *m : *players[0].messages)
    told += m->content;
  EXPECT_EQ(told, "Player 1:  is turbo!\nPlayer 2:  is turbo!\nPlayer 1:  is turbo!\nPlayer 2:  is turbo!\n");
}

TEST_F(TickerTest, ActionsChainWithinOneTic)
{
  gameaction = ga_newgame;
  Tic();
  EXPECT_EQ(gameaction, ga_nothing);
  EXPECT_EQ(gamestate, GS_LEVEL);
  gameaction = ga_victory;
  Tic();
  EXPECT_EQ(gamestate, GS_FINALE);
}

}  // namespace
