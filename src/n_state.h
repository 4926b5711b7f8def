// Game-state snapshots and the deltas between them: the store shared by the
// delta server and its clients. A snapshot is the savegame stream written
// into a packed buffer and stored under the tic it was taken at.
#ifndef N_STATE_H
#define N_STATE_H

#include <cstddef>

#include "m_pbuf.h"
#include "n_peer.h"
#include "vtypes.h"

typedef struct game_state_s {
  int tic;       // the gametic the snapshot belongs to
  pbuf_t *data;  // the packed savegame stream
} game_state_t;

// Empties the store and its spare buffers; called when the transport starts.
void N_InitStates(void);
// Takes a snapshot of the running game at gametic and makes it the latest.
void N_SaveState(void);
// Loads the stored snapshot of tic, or the latest, into the game.
vboolean N_LoadState(int tic, vboolean call_init_new);
vboolean N_LoadLatestState(vboolean call_init_new);
// Recycles every snapshot below tic. The latest snapshot is never dropped:
// the next setup sends it.
void N_RemoveOldStates(int tic);
// Recycles the snapshot of tic, if stored.
void N_RemoveStateAt(int tic);
// Recycles every snapshot; there is no latest one after.
void N_ClearStates(void);
// Reads one Bytes value from pbuf into a new snapshot stored under tic; null
// (nothing stored) when the value cannot be read.
game_state_t *N_ReadNewStateFromPackedBuffer(int tic, pbuf_t *pbuf);
game_state_t *N_GetLatestState(void);
void N_SetLatestState(game_state_t *state);
// The stored snapshot of tic, or null.
game_state_t *N_GetState(int tic);
// The delta from the snapshot of tic to the latest; false when tic is not
// stored (the delta is then left alone).
vboolean N_BuildStateDelta(int tic, game_state_delta_t *delta);
// Builds the snapshot of the delta's to_tic from the stored one of its
// from_tic and makes it the latest; false, with nothing changed, when the
// base is missing or the delta does not apply.
vboolean N_ApplyStateDelta(game_state_delta_t *delta);

// For tests and the benchmark: stored snapshots and spare buffers.
size_t N_StateCount(void);
size_t N_SpareStateBufferCount(void);

#endif
