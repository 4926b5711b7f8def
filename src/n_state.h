// Game-state snapshots and the deltas between them: the store shared by the
// delta server and its clients.
#ifndef N_STATE_H
#define N_STATE_H

#include "vtypes.h"

// Empties the store; called when the transport starts.
void N_InitStates(void);
// Takes a snapshot of the running game at gametic.
void N_SaveState(void);
// Loads the newest snapshot into the game.
vboolean N_LoadLatestState(vboolean call_init_new);

#endif
