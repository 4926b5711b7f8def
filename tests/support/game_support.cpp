// Helpers for tests that run game tics: a clean game state, and events.

#include "game_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "am_map.h"
#include "d_loop.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"
#include "m_argv.h"
#include "m_config.h"
#include "test_support.h"
#include "p_ident.h"
#include "p_map.h"
#include "p_tick.h"
#include "p_user.h"
#include "p_walkcam.h"
#include "z_zone.h"

// The configured defaults, without any configuration file.
static void ApplyConfigDefaults(void)
{
  // Static, so the temporary directory is made at the first call alone and later resets reuse its
  // path.
  static std::string none = MakeTempDir() + "/none.cfg";
  char *args[] = {(char *)"ostrel", (char *)"-config", (char *)none.c_str()};
  int argc = myargc;
  char **argv = myargv;
  // args lives on this stack frame, so the saved pair must be back in place before the return, or
  // myargv would dangle.
  myargc = 3;
  myargv = args;
  testing::internal::CaptureStdout();
  M_LoadDefaults();
  testing::internal::GetCapturedStdout();
  myargc = argc;
  myargv = argv;
}

void ResetGameState(void)
{
  // First, so that the assignments below win over whatever a configured default sets.
  ApplyConfigDefaults();
  gametic = basetic = 0;
  gamestate = GS_LEVEL;
  gameaction = ga_nothing;
  // The messages are freed while players still holds the pointers, which the memset then nulls;
  // the next reset's delete of a null pointer does nothing.
  for (int i = 0; i < MAXPLAYERS; i++) {
    P_ClearMessages(i);
    delete players[i].messages;
  }
  memset(players, 0, sizeof(players));
  for (int i = 0; i < MAXPLAYERS; i++) {
    // Zero is itself a weapon number, so the memset alone would leave a weapon change pending.
    players[i].pendingweapon = wp_nochange;
    playeringame[i] = vfalse;
  }
  consoleplayer = displayplayer = 0;
  paused = 0;
  menuactive = 0;
  usergame = vfalse;
  deathmatch = 0;
  gamemap = gameepisode = 1;
  nodrawers = vtrue;
  demoplayback = demorecording = singledemo = democontinue = vfalse;
  netgame = solonet = netserver = vfalse;
  netsync = NET_SYNC_TYPE_NONE;
  doSkip = vfalse;
  singletics = vfalse;
  ffmap = 0;
  advancedemo = vfalse;
  automapmode = 0;
  walkcamera.type = 0;

  memset(gamekeydown, 0, sizeof(gamekeydown));
  memset(mousearray, 0, sizeof(mousearray));
  memset(joyarray, 0, sizeof(joyarray));
  mousex = mousey = mlooky = 0;
  joyxmove = joyymove = 0;
  next_weapon = 0;
  special_event = 0;
  turnheld = 0;
  dclicktime = dclickstate = dclicks = 0;
  dclicktime2 = dclickstate2 = dclicks2 = 0;
  upmove = 0;
  shorttics = vfalse;

  P_MapEnd();  // no position check left running (a spawn outside a tic leaves one at levels 7-13)
  // The rings are emptied before the level's blocks are freed, so no ring is left linking to freed
  // memory.
  P_InitThinkers();
  Z_FreeTags(PU_LEVEL, PU_LEVSPEC);
  P_IdentReset();
  leveltime = 0;
}

void PostEvent(evtype_t type, int data1, int data2, int data3)
{
  event_t ev = {};
  ev.type = type;
  ev.data1 = data1;
  ev.data2 = data2;
  ev.data3 = data3;
  D_PostEvent(&ev);
}

void PostKey(evtype_t type, int key) { PostEvent(type, key, 0, 0); }
void PostMouse(int buttons, int dx, int dy) { PostEvent(ev_mouse, buttons, dx, dy); }
void PostJoystick(int buttons, int x, int y) { PostEvent(ev_joystick, buttons, x, y); }

void StartDummyVideo(void)
{
  // Set before SDL_Init, which picks the driver; the 1 overrides a value already in the
  // environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0)
    ADD_FAILURE() << SDL_GetError();
}

void SetDeltaRole(bool server)
{
  // A client is a net game with netserver off; ResetGameState clears all four flags again.
  netgame = vtrue;
  solonet = vfalse;
  netserver = server ? vtrue : vfalse;
  netsync = NET_SYNC_TYPE_DELTA;
}
