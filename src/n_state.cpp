// Game-state snapshots and deltas. The server takes one snapshot per tic, so
// their buffers never go back to the zone while the game runs: a dropped
// snapshot's buffer waits, cleared, in the spare queue for the next one, and
// new buffers start at the running average of snapshot sizes.

#include "n_state.h"

#include <deque>
#include <map>

#include "g_save.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_avg.h"
#include "m_delta.h"
#include "p_user.h"
#include "z_zone.h"

// New snapshot buffers start at least this large.
#define MIN_STATE_CAPACITY 16384

// Keeps whole-game snapshots by tic, loads them back into the game, and turns pairs of them into
// deltas or deltas into new snapshots. A new state gets its buffer from get_new_state, is filled,
// and enters the map through insert_state; recycle_state takes it out of use and hands its buffer
// to the spare queue. latest_game_state only points at a state and does not own it, so freeing
// that state has to reset the pointer too. The map and the queue are created on first need, and
// lookups treat a missing map as an empty store.
static std::map<int, game_state_t *> *saved_game_states;
static game_state_t *latest_game_state;
static std::deque<pbuf_t *> *state_data_buffer_queue;
static avg_t average_state_size;

// Frees the state but not its map entry: the caller has to erase that, or the store keeps a
// dangling pointer.
static void recycle_state(game_state_t *state)
{
  if (state == latest_game_state)
    latest_game_state = NULL;
  M_PBufClear(state->data);
  state_data_buffer_queue->push_back(state->data);
  Z_Free(state);
}

static void ensure_store(void)
{
  if (!saved_game_states) {
    saved_game_states = new std::map<int, game_state_t *>;
    state_data_buffer_queue = new std::deque<pbuf_t *>;
  }
}

void N_InitStates(void)
{
  M_AverageInit(&average_state_size);
  ensure_store();
  N_ClearStates();
  // N_ClearStates has just moved the buffers of all stored states into the queue, so this loop
  // releases those and the older spares alike.
  for (pbuf_t *pb : *state_data_buffer_queue) {
    M_PBufFree(pb);
    Z_Free(pb);
  }
  state_data_buffer_queue->clear();
}

static game_state_t *get_new_state(int tic)
{
  ensure_store();
  game_state_t *state = (game_state_t *)Z_Malloc(sizeof(*state), PU_STATIC, NULL);
  if (!state_data_buffer_queue->empty()) {
    state->data = state_data_buffer_queue->front();
    state_data_buffer_queue->pop_front();
  } else {
    // An average of 20000 gives a capacity of 20000, an average of 9000 gives 16384.
    size_t capacity = average_state_size.value > MIN_STATE_CAPACITY
                          ? (size_t)average_state_size.value
                          : MIN_STATE_CAPACITY;
    state->data = M_PBufNewWithCapacity(capacity);
  }
  state->tic = tic;
  return state;
}

// A snapshot already stored under the same tic gives way to the new one.
static void insert_state(game_state_t *state)
{
  auto it = saved_game_states->find(state->tic);
  if (it != saved_game_states->end()) {
    game_state_t *old = it->second;
    saved_game_states->erase(it);
    // Storing the very state that is already there must not free it.
    if (old != state)
      recycle_state(old);
  }
  (*saved_game_states)[state->tic] = state;
}

void N_SaveState(void)
{
  game_state_t *state = get_new_state(gametic);
  M_PBufClear(state->data);
  G_WriteSaveData(state->data);
  insert_state(state);
  latest_game_state = state;
  // The average follows the buffer's capacity rather than the bytes written, so a buffer that grew
  // while saving counts at its grown size.
  M_AverageUpdate(&average_state_size, (int)M_PBufGetCapacity(state->data));
}

static vboolean load_state(game_state_t *state, vboolean call_init_new)
{
  if (!state)
    return vfalse;
  // Rewinding first lets the same snapshot be loaded more than once.
  M_PBufSeek(state->data, 0);
  return G_ReadSaveData(state->data, vtrue, call_init_new);
}

vboolean N_LoadState(int tic, vboolean call_init_new)
{
  return load_state(N_GetState(tic), call_init_new);
}

vboolean N_LoadLatestState(vboolean call_init_new)
{
  return load_state(latest_game_state, call_init_new);
}

void N_RemoveOldStates(int tic)
{
  if (!saved_game_states)
    return;
  // The map is ordered by tic, so the walk ends at the first key not below tic: with 5, 8 and 12
  // stored and tic 10, it looks at 5 and 8 only.
  for (auto it = saved_game_states->begin(); it != saved_game_states->end() && it->first < tic;) {
    game_state_t *state = it->second;
    if (state == latest_game_state) {
      ++it;
      continue;
    }
    D_Log(LOG_STATE, "Removing state %d (< %d)\n", state->tic, tic);
    it = saved_game_states->erase(it);
    recycle_state(state);
  }
}

void N_RemoveStateAt(int tic)
{
  game_state_t *state = N_GetState(tic);
  if (!state)
    return;
  saved_game_states->erase(tic);
  recycle_state(state);
}

void N_ClearStates(void)
{
  if (!saved_game_states)
    return;
  // recycle_state leaves the map alone, so the loop stays valid; the entries dangle until the
  // clear that follows.
  for (auto &entry : *saved_game_states)
    recycle_state(entry.second);
  saved_game_states->clear();
  latest_game_state = NULL;
}

game_state_t *N_ReadNewStateFromPackedBuffer(int tic, pbuf_t *pbuf)
{
  game_state_t *state = get_new_state(tic);
  M_PBufClear(state->data);
  if (!M_PBufReadBytes(pbuf, &state->data->buf)) {
    recycle_state(state);
    return NULL;
  }
  // When this replaces the latest snapshot, there is no latest one until it is set again.
  insert_state(state);
  return state;
}

game_state_t *N_GetLatestState(void)
{
  return latest_game_state;
}

void N_SetLatestState(game_state_t *state)
{
  latest_game_state = state;
}

game_state_t *N_GetState(int tic)
{
  if (!saved_game_states)
    return NULL;
  auto it = saved_game_states->find(tic);
  return it == saved_game_states->end() ? NULL : it->second;
}

vboolean N_BuildStateDelta(int tic, game_state_delta_t *delta)
{
  game_state_t *base = N_GetState(tic);
  if (!base || !latest_game_state)
    return vfalse;
  M_BufferClear(&delta->data);
  M_BuildDelta(base->data, latest_game_state->data, &delta->data);
  delta->from_tic = tic;
  delta->to_tic = latest_game_state->tic;
  return vtrue;
}

vboolean N_ApplyStateDelta(game_state_delta_t *delta)
{
  game_state_t *base = N_GetState(delta->from_tic);
  if (!base)
    return vfalse;
  game_state_t *state = get_new_state(delta->to_tic);
  M_PBufClear(state->data);
  M_PBufSeek(base->data, 0);
  M_BufferSeek(&delta->data, 0);
  if (!M_ApplyDelta(base->data, state->data, &delta->data)) {
    recycle_state(state);
    return vfalse;
  }
  // Storing has to wait until the delta is applied: if to_tic equals from_tic, this recycles the
  // base that M_ApplyDelta reads.
  insert_state(state);
  latest_game_state = state;
  return vtrue;
}

size_t N_StateCount(void)
{
  return saved_game_states ? saved_game_states->size() : 0;
}

size_t N_SpareStateBufferCount(void)
{
  return state_data_buffer_queue ? state_data_buffer_queue->size() : 0;
}
