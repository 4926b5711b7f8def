// The network client's own state: command numbering, the setup flag, the
// authorization level and the running flags. Everything here runs on the
// main thread; the flags are plain globals read by the sound, message and
// console code.

#include "cl_main.h"

#include <map>

#include "g_state.h"
#include "n_network.h"
#include "n_peer.h"
#include "n_proto.h"
#include "n_state.h"
#include "d_loop.h"
#include "d_player.h"
#include "lprintf.h"
#include "p_user.h"
#include "r_fps.h"
#include "s_sound.h"

int cl_local_command_index = 1;
int cl_current_command_index = 1;
int cl_state_tic = -1;
int cl_delta_from_tic = -1;
int cl_delta_to_tic = -1;
int cl_synchronized_command_index = -1;
vboolean cl_received_setup;
auth_level_e cl_authorization_level = AUTH_LEVEL_NONE;
int cl_latest_command_run;
int cl_latest_tic_run;
vboolean cl_loading_state;
vboolean cl_running_consoleplayer_commands;
vboolean cl_running_nonconsoleplayer_commands;
vboolean cl_synchronizing;
vboolean cl_repredicting;

// Delta base tic -> the synchronised command index when a delta from that
// base was loaded.
static std::map<int, int> *cl_delta_commands;
// A setup arrived: the next update loads its snapshot without a delta.
static vboolean cl_setup_state_pending;

void CL_Init(void)
{
  if (!cl_delta_commands)
    cl_delta_commands = new std::map<int, int>;
  cl_delta_commands->clear();
}

vboolean CL_ReceivedSetup(void)
{
  return cl_received_setup;
}

void CL_SetReceivedSetup(vboolean received)
{
  cl_received_setup = received;
}

void CL_SetAuthorizationLevel(auth_level_e level)
{
  if (level > cl_authorization_level)
    cl_authorization_level = level;
}

int CL_GetNextCommandIndex(void)
{
  return cl_local_command_index++;
}

int CL_GetCurrentCommandIndex(void)
{
  return cl_current_command_index;
}

void CL_SetupCommandState(int playernum, const netticcmd_t *command)
{
  if (!N_IsNetClient())
    return;
  if (playernum == consoleplayer) {
    cl_running_consoleplayer_commands = vtrue;
    cl_running_nonconsoleplayer_commands = vfalse;
    cl_current_command_index = command->index;
  } else {
    cl_running_consoleplayer_commands = vfalse;
    cl_running_nonconsoleplayer_commands = vtrue;
  }
}

void CL_ShutdownCommandState(void)
{
  cl_running_consoleplayer_commands = vfalse;
  cl_running_nonconsoleplayer_commands = vfalse;
  if (cl_current_command_index > cl_latest_command_run)
    cl_latest_command_run = cl_current_command_index;
}

vboolean CL_RunningConsoleplayerCommands(void)
{
  return cl_running_consoleplayer_commands;
}

vboolean CL_RunningNonConsoleplayerCommands(void)
{
  return cl_running_nonconsoleplayer_commands;
}

vboolean CL_LoadingState(void)
{
  return cl_loading_state;
}

vboolean CL_Synchronizing(void)
{
  return N_IsNetClient() && cl_synchronizing;
}

vboolean CL_RePredicting(void)
{
  return N_IsNetClient() && cl_repredicting;
}

void CL_UpdateLatestTic(void)
{
  if (N_IsNetClient() && gametic > cl_latest_tic_run)
    cl_latest_tic_run = gametic;
}

void CL_MarkServerOutdated(void)
{
  if (!N_IsNetClient())
    return;
  netpeer_t *server = CL_GetServerPeer();
  if (server)
    server->sync.outdated = vtrue;
  N_UpdateSync();
}

// ---------------------------------------------------------------------------
// State updates and re-prediction
//
// A snapshot holds the world after its tic ran. On each newer state the
// client rebuilds it from the delta, re-runs the commands the server has run
// on the previous state (so the sound code can tell which sounds it already
// played), loads the new state and re-predicts the commands the server has
// not run yet. The delta is applied before anything is loaded, so a delta
// that does not apply leaves the predicted world untouched.

// The view fix after each re-run tic: the interpolation starts from what the
// displayed player sees.
static void fix_view(void)
{
  player_t *player = &players[displayplayer];
  if (player->mo) {
    R_InterpolateView(player);
    R_RestoreInterpolations();
  }
}

// Loads the last good snapshot again after a newer one failed to load; a
// client that cannot even do that has no world to run on.
// Loads a stored snapshot into the running level; one the running level does
// not match (a level change predicted, or a new setup's level) sets its own
// level up afresh.
static vboolean load_client_state(int tic)
{
  cl_loading_state = vtrue;
  vboolean loaded = N_LoadState(tic, vfalse) || N_LoadState(tic, vtrue);
  cl_loading_state = vfalse;
  return loaded;
}

static void reload_last_good_state(int tic)
{
  if (!load_client_state(tic)) {
    N_Disconnect();
    I_Error("CL_CheckForStateUpdates: No game state could be loaded; disconnected");
  }
}

static vboolean load_new_state(netpeer_t *server, int previous_index, int latest_index,
                               netticcmd_queue_t *sync_commands, netticcmd_queue_t *run_commands)
{
  game_state_delta_t *delta = &server->sync.delta;
  auto entry = cl_delta_commands->find(delta->from_tic);
  int start_index = entry != cl_delta_commands->end() ? entry->second : previous_index;
  cl_current_command_index = start_index;

  D_Log(LOG_SYNC, "(%d) Loading new state [%d => %d] [%d/%d => %d/%d]\n", gametic,
        delta->from_tic, delta->to_tic, previous_index, start_index, latest_index, latest_index);
  P_PrintCommands(sync_commands);

  game_state_t *previous = N_GetLatestState();
  if (!previous) {
    P_Echo(consoleplayer, "Error loading previous state");
    return vfalse;
  }
  int previous_tic = previous->tic;
  if (!N_ApplyStateDelta(delta)) {
    P_Echo(consoleplayer, "Error applying state delta");
    return vfalse;
  }
  game_state_t *latest = N_GetLatestState();

  if (load_client_state(previous_tic)) {
    for (netticcmd_t *c : *sync_commands) {
      if (c->index < start_index || c->index > latest_index)
        continue;
      netticcmd_t *copy = P_GetNewBlankCommand();
      *copy = *c;
      run_commands->push_back(copy);
    }
    D_Log(LOG_SYNC, "Loaded previous state, running %d sync'd commands\n",
          latest_index - previous_index);
    cl_synchronizing = vtrue;
    while (server->sync.tic >= gametic) {
      N_RunTic();
      fix_view();
    }
    cl_synchronizing = vfalse;
    P_RecycleCommandQueue(run_commands);
    D_Log(LOG_SYNC, "Ran sync'd commands, loading latest state\n");
  } else {
    // The run on the previous state only matches sounds; without it the
    // new state still stands on its own.
    P_Echo(consoleplayer, "Error loading previous state");
  }

  if (!load_client_state(latest->tic)) {
    P_Echo(consoleplayer, "Error loading latest state");
    // The new snapshot is no base: drop it and go back to the last good one.
    N_SetLatestState(N_GetState(previous_tic));
    if (latest != N_GetLatestState())
      N_RemoveStateAt(latest->tic);
    reload_last_good_state(previous_tic);
    return vfalse;
  }

  N_RemoveOldStates(delta->from_tic);
  cl_delta_commands->erase(cl_delta_commands->begin(),
                           cl_delta_commands->lower_bound(delta->from_tic));
  return vtrue;
}

// The first update after a setup loads the setup's snapshot as it is: no
// delta leads to it.
static vboolean load_setup_state(void)
{
  game_state_t *gs = N_GetLatestState();
  vboolean loaded = gs && load_client_state(gs->tic);
  if (!loaded) {
    N_Disconnect();
    I_Error("CL_CheckForStateUpdates: The server's game state could not be loaded; disconnected");
  }
  return loaded;
}

static void predict_commands(int latest_index, netticcmd_queue_t *sync_commands,
                             netticcmd_queue_t *run_commands)
{
  if (gametic == -1)
    return;
  gametic++;

  const netticcmd_t *first = NULL;
  vboolean found_latest = vfalse;
  for (const netticcmd_t *c : *sync_commands) {
    if (c->index == latest_index)
      found_latest = vtrue;
    if (c->index > latest_index && !first)
      first = c;
  }
  if (!found_latest || !first)
    return;

  int extra = first->tic - gametic;
  D_Log(LOG_SYNC, "(%d) Extra TICs: %d (%d/%d)\n", gametic, extra, first->tic, first->index);
  cl_repredicting = vtrue;
  P_RecycleCommandQueue(run_commands);
  for (int i = 0; i < extra; i++) {
    N_RunTic();
    fix_view();
  }
  for (const netticcmd_t *c : *sync_commands) {
    if (c->index <= latest_index)
      continue;
    netticcmd_t *copy = P_GetNewBlankCommand();
    *copy = *c;
    run_commands->push_back(copy);
    N_RunTic();
    fix_view();
  }
  cl_repredicting = vfalse;
}

void CL_NoteNewSetup(void)
{
  cl_setup_state_pending = vtrue;
}

void CL_CheckForStateUpdates(void)
{
  // Before the setup there is no state to build on.
  if (!N_IsNetClient() || netsync != NET_SYNC_TYPE_DELTA || !cl_received_setup)
    return;
  if (!cl_delta_commands)
    CL_Init();

  int previous_index = cl_synchronized_command_index;
  player_t *viewer = &players[displayplayer];
  fixed_t saved_prev_viewz = viewer->prev_viewz;
  fixed_t saved_viewz = viewer->viewz;

  netpeer_t *server = CL_GetServerPeer();
  if (!server) {
    P_Echo(consoleplayer, "Server disconnected");
    N_Disconnect();
    return;
  }
  if (!cl_setup_state_pending && server->sync.tic == cl_state_tic)
    return;

  S_ResetSoundLog();

  int latest_index;
  netticcmd_queue_t *sync_commands, *run_commands;
  if (!CL_GetCommandSync(consoleplayer, NULL, &latest_index, &sync_commands, &run_commands)) {
    P_Echo(consoleplayer, "Server disconnected");
    N_Disconnect();
    return;
  }

  game_state_delta_t *delta = &server->sync.delta;

  // A delta that arrived with or after the setup builds on the setup's
  // snapshot: the next pass applies it.
  int state_tic = server->sync.tic;
  int from_tic = delta->from_tic, to_tic = delta->to_tic;
  if (cl_setup_state_pending) {
    cl_setup_state_pending = vfalse;
    load_setup_state();
    state_tic = N_GetLatestState()->tic;
    from_tic = to_tic = -1;
    if (server->sync.tic != state_tic) {
      // The delta is applied now, before any sync message acknowledges it.
      cl_state_tic = state_tic;
      cl_delta_from_tic = cl_delta_to_tic = -1;
      CL_CheckForStateUpdates();
      return;
    }
  } else if (!load_new_state(server, previous_index, latest_index, sync_commands, run_commands)) {
    server->sync.tic = cl_state_tic;
    delta->from_tic = cl_delta_from_tic;
    delta->to_tic = cl_delta_to_tic;
    return;
  }

  N_LogPlayerPosition(&players[consoleplayer]);
  predict_commands(latest_index, sync_commands, run_commands);

  cl_state_tic = state_tic;
  cl_delta_from_tic = from_tic;
  cl_delta_to_tic = to_tic;

  viewer->prev_viewz = saved_prev_viewz;
  viewer->viewz = saved_viewz;
  server->sync.outdated = vtrue;

  // The loaded state holds every command up to the latest the server ran:
  // those are never run or sent again. The latest itself stays, as the
  // re-prediction starts after it. (Looking the bound up by the delta's base
  // tic, which moves on with every acknowledgement, found nothing and kept
  // every command of the game.)
  if (latest_index > previous_index) {
    P_RemoveOldCommands(latest_index, sync_commands);
    cl_synchronized_command_index = latest_index;
  }
  (*cl_delta_commands)[from_tic] = previous_index;
  S_TrimSoundLog(cl_delta_from_tic, cl_synchronized_command_index);
}
