// Queued player commands: the numbered command record, the pool every queue
// draws from, the local client's command building, and the step that runs one
// player's commands inside the player's think function.
#ifndef P_CMD_H
#define P_CMD_H

#include <deque>

#include "d_player.h"
#include "d_ticcmd.h"

typedef struct netticcmd_s {
  int index;  // the player's command number: 1, 2, 3, ... in build order
  int tic;    // the gametic the command was built at
  ticcmd_t cmd;
} netticcmd_t;

// A queue of commands, oldest at the front. Its records come from the blank
// pool and go back to it (P_RecycleCommand), never to the zone.
typedef std::deque<netticcmd_t *> netticcmd_queue_t;

// One player's queues inside a peer's synchronisation state. What the fields
// hold depends on the side and on whose commands they are: see p_cmd.cpp.
typedef struct command_queue_s {
  int received;
  int run;
  netticcmd_queue_t sync_queue;  // to send, kept until acknowledged
  netticcmd_queue_t run_queue;   // waiting to be run by the simulation
} command_queue_t;

// Creates the blank pool once; later calls keep it.
void P_InitCommands(void);
netticcmd_t *P_GetNewBlankCommand(void);
void P_RecycleCommand(netticcmd_t *cmd);
// Gives every record of the queue back to the pool and empties it.
void P_RecycleCommandQueue(netticcmd_queue_t *queue);
// The number of spare records in the pool.
size_t P_BlankCommandCount(void);

// A network client builds and queues its next command (once per tic run).
void P_BuildCommand(void);
void P_ClearRunCommands(int playernum);
// Drops commands from the queue's front while their index is below sync_index.
void P_RemoveOldCommands(int sync_index, netticcmd_queue_t *commands);
unsigned int P_GetPlayerRunCommandCount(int playernum);
unsigned int P_GetPlayerSyncCommandCount(int playernum);

// The per-tic command step of the player's thinking: the one command in
// player_t.cmd, or under delta synchronisation the player's queue.
void P_RunPlayerCommands(int playernum);

// Sync-log writers (LOG_SYNC), so a client's and the server's runs can be
// compared line by line.
void P_PrintCommands(const netticcmd_queue_t *commands);
void N_LogCommand(const netticcmd_t *cmd);
void N_LogPlayerPosition(const player_t *player);

#endif
