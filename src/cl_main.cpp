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

// Stand-in until the client's state updates are built: no server state is
// ever stored, so there is never a newer one to load.
void CL_CheckForStateUpdates(void) {}
