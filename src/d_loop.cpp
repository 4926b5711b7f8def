// The main loop and the tic runner: the wall clock turned into game tics,
// each built from the local input and run in a fixed order, and frames drawn
// between them. The order inside a tic is what demos, savegames and network
// peers rely on.

#include "d_loop.h"

#include <cstdio>
#include <cstring>

#include "c_console.h"
#include "d_display.h"
#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "d_title.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"
#include "i_capture.h"
#include "i_input.h"
#include "i_system.h"
#include "i_timer.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_menu.h"
#include "m_misc.h"
#include "cl_main.h"
#include "n_network.h"
#include "n_peer.h"
#include "n_proto.h"
#include "n_state.h"
#include "p_checksum.h"
#include "p_cmd.h"
#include "r_main.h"
#include "s_sound.h"
#include "sv_main.h"
#include "z_zone.h"

vboolean singletics;
int ffmap;
vboolean advancedemo;
const char *auto_shot_fname;
int auto_shot_count, auto_shot_time;
const char *avi_shot_fname;
int avi_shot_num;

// The clock value up to which tics have been accounted for; only grows.
static int tics_built;

int N_TicsBuilt(void)
{
  return tics_built;
}

// A demo of several players sets netgame as the recording's game had it, but
// its playback is a local game: no server, and commands built locally.
static inline vboolean IsClient(void)
{
  return netgame && !solonet && !netserver && !demoplayback;
}

static inline vboolean IsServer(void)
{
  return netgame && !solonet && netserver;
}

void N_RunTic(void)
{
  if (advancedemo)
    D_DoAdvanceDemo();
  M_Ticker();
  // Re-run tics must not disturb the interpolation timing.
  if (!CL_RePredicting() && !CL_Synchronizing())
    I_GetTime_SaveMS();
  G_Ticker();
  P_Checksum(gametic);

  if (IsServer() && netsync == NET_SYNC_TYPE_DELTA && gametic > 0) {
    D_Log(LOG_SYNC, "(%d) Saving state\n", gametic);
    N_SaveState();
    netpeer_iter_t *it = NULL;
    netpeer_t *peer;
    while (N_PeerIter(&it, &peer)) {
      if (peer->sync.initialized) {
        peer->sync.outdated = vtrue;
        if (peer->playernum < MAXPLAYERS && playeringame[peer->playernum])
          N_LogPlayerPosition(&players[peer->playernum]);
      } else if (peer->playernum >= 1 && peer->sync.tic < gametic) {
        // A peer without a slot (refused, leaving) gets no game state.
        SV_SendSetup(peer->playernum);
      }
    }
    N_UpdateSync();
  }

  CL_UpdateLatestTic();
  gametic++;
}

int run_tics(int count)
{
  if (IsClient())
    D_Log(LOG_SYNC, "Building %d commands\n", count);
  for (int i = 0; i < count; i++) {
    if (netgame && !solonet && !demoplayback) {
      if (IsClient())
        P_ClearRunCommands(consoleplayer);
      P_BuildCommand();
    } else {
      memset(&players[consoleplayer].cmd, 0, sizeof(ticcmd_t));
      G_BuildTiccmd(&players[consoleplayer].cmd);
    }
    N_RunTic();
  }
  return count;
}

// Command synchronisation runs only as many tics as every player has
// commands for.
int run_commandsync_tics(int count)
{
  for (int i = 0; i < count; i++)
    P_BuildCommand();

  unsigned int n = (unsigned int)count;
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    unsigned int queued = P_GetPlayerRunCommandCount(i);
    if (queued < n)
      n = queued;
  }
  if (n > 0)
    run_tics((int)n);

  netpeer_iter_t *it = NULL;
  netpeer_t *peer;
  while (N_PeerIter(&it, &peer))
    peer->sync.outdated = vtrue;
  return (int)n;
}

int process_tics(int count)
{
  if (count <= 0)
    return 0;
  if (netsync == NET_SYNC_TYPE_COMMAND)
    return run_commandsync_tics(count);
  return run_tics(count);
}

vboolean should_render(void)
{
  if (nodrawers || !window_focused || gametic <= 0)
    return vfalse;
  if (V_GetMode() == VID_MODEGL)
    return vtrue;
  if (!movement_smooth)
    return vfalse;
  return gamestate == wipegamestate;
}

// After a stall every tic that fell due runs before the next frame: there is
// no upper bound.
vboolean N_TryRunTics(void)
{
  int tics = I_GetTime() - tics_built;
  vboolean render = should_render();

  if (tics <= 0 && !render) {
    N_ServiceNetwork();
    I_Sleep(1);
    return vfalse;
  }

  if (tics > 0) {
    tics_built += tics;  // before the fast-forward extra, which the clock is not owed
    if (ffmap)
      tics++;
    CL_CheckForStateUpdates();
    process_tics(tics);
    SV_CleanupOldCommandsAndStates();
    if (IsClient() && gametic > 0 && !CL_GetServerPeer()) {
      P_Echo(consoleplayer, "Server disconnected.");
      N_Disconnect();
    }
    N_ServiceNetwork();
  }

  if (tics > 0 || render)
    D_Display();
  return tics > 0;
}

static void D_AviShot(void)
{
  avi_shot_num++;
  int len = snprintf(NULL, 0, "%s%06d.tga", avi_shot_fname, avi_shot_num);
  char *name = (char *)Z_Malloc((size_t)len + 1, PU_STATIC, NULL);
  snprintf(name, (size_t)len + 1, "%s%06d.tga", avi_shot_fname, avi_shot_num);
  M_DoScreenShot(name);
  Z_Free(name);
}

void D_LoopPass(void)
{
  vboolean ran;

  I_CheckTermination();

  if (!nodrawers)
    I_StartFrame();

  if (ffmap == gamemap)
    ffmap = 0;

  if (singletics) {
    // The command is not cleared first; a timed demo replaces it anyway.
    G_BuildTiccmd(&players[consoleplayer].cmd);
    if (advancedemo)
      D_DoAdvanceDemo();
    M_Ticker();
    G_Ticker();
    C_Ticker();
    P_Checksum(gametic);
    gametic++;
    D_Display();
    ran = vtrue;
  } else {
    ran = N_TryRunTics();
  }

  if (nodrawers || !ran)
    return;

  if (players[displayplayer].mo)
    S_UpdateSounds(players[displayplayer].mo);

  if (auto_shot_fname && !--auto_shot_count) {
    auto_shot_count = auto_shot_time;
    M_DoScreenShot(auto_shot_fname);
  }

  if (avi_shot_fname && !doSkip)
    D_AviShot();

  if (capturing_video && !doSkip)
    I_CaptureFrame();
}

void D_VornLoop(void)
{
  for (;;)
    D_LoopPass();
}

// ---------------------------------------------------------------------------
// The manual clock

static int manual_time;

static int D_ManualGetTime(void)
{
  return manual_time;
}

void D_UseManualClock(void)
{
  if (I_GetTime != D_ManualGetTime) {
    manual_time = tics_built;
    I_GetTime = D_ManualGetTime;
  }
}

int D_ManualClockTime(void)
{
  return manual_time;
}

int D_RunHeadless(int tics)
{
  D_UseManualClock();
  int start = gametic;
  if (singletics) {
    for (int i = 0; i < tics; i++)
      D_LoopPass();
  } else if (tics > 0) {
    manual_time += tics;
    D_LoopPass();
  }
  return gametic - start;
}
