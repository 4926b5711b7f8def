// Game-state snapshots and deltas. Stand-ins until the snapshot store is
// built: nothing is stored, so there is never a state to load.

#include "n_state.h"

// Stand-in: the store holds nothing.
void N_InitStates(void) {}

// Stand-in: no snapshot is taken.
void N_SaveState(void) {}

// Stand-in: there is no snapshot to load.
vboolean N_LoadLatestState(vboolean)
{
  return vfalse;
}
