// The network client's own state: command numbering, the setup flag, the
// authorization level, and the flags through which the sound, message and
// console code learn that commands or whole tics are being run again.
#ifndef CL_MAIN_H
#define CL_MAIN_H

#include "p_cmd.h"
#include "vtypes.h"

typedef enum {
  AUTH_LEVEL_NONE,
  AUTH_LEVEL_SPECTATOR,
  AUTH_LEVEL_PLAYER,
  AUTH_LEVEL_MODERATOR,
  AUTH_LEVEL_ADMINISTRATOR,
  AUTH_LEVEL_MAX,
} auth_level_e;

extern int cl_local_command_index;    // the index the next command built gets
extern int cl_current_command_index;  // the index of the local command being run
extern int cl_state_tic;
extern int cl_delta_from_tic;
extern int cl_delta_to_tic;
extern int cl_synchronized_command_index;
extern vboolean cl_received_setup;
extern auth_level_e cl_authorization_level;
extern int cl_latest_command_run;
extern int cl_latest_tic_run;
extern vboolean cl_loading_state;
extern vboolean cl_running_consoleplayer_commands;
extern vboolean cl_running_nonconsoleplayer_commands;
extern vboolean cl_synchronizing;
extern vboolean cl_repredicting;

void CL_Init(void);
vboolean CL_ReceivedSetup(void);
void CL_SetReceivedSetup(vboolean received);
// Only ever raises the level.
void CL_SetAuthorizationLevel(auth_level_e level);
int CL_GetNextCommandIndex(void);
int CL_GetCurrentCommandIndex(void);
void CL_SetupCommandState(int playernum, const netticcmd_t *command);
void CL_ShutdownCommandState(void);
vboolean CL_RunningConsoleplayerCommands(void);
vboolean CL_RunningNonConsoleplayerCommands(void);
vboolean CL_LoadingState(void);
vboolean CL_Synchronizing(void);
vboolean CL_RePredicting(void);
void CL_UpdateLatestTic(void);
// Marks the server peer outdated and repacks the sync message at once.
void CL_MarkServerOutdated(void);

// The setup handler: the next update loads the setup's snapshot as it is.
void CL_NoteNewSetup(void);
// Before each pass of tics: loads a newer server state, if one arrived, and
// re-predicts the local commands on it.
void CL_CheckForStateUpdates(void);

#endif
