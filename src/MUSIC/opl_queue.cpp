// The OPL callback queue: a binary min-heap by time.
//
// Entries of equal time come out in the order the heap's moves give them,
// not in the order they went in; the pop's tie rule (the left child) is part
// of that order and stays as it is.

#include "opl_queue.h"

#include "i_music.h"
#include "z_zone.h"

opl_callback_queue_t *OPL_Queue_Create(void)
{
  return (opl_callback_queue_t *)Z_Calloc(1, sizeof(opl_callback_queue_t), PU_STATIC, nullptr);
}

void OPL_Queue_Destroy(opl_callback_queue_t *queue)
{
  Z_Free(queue);
}

int OPL_Queue_IsEmpty(const opl_callback_queue_t *queue)
{
  return queue->num_entries == 0;
}

void OPL_Queue_Clear(opl_callback_queue_t *queue)
{
  queue->num_entries = 0;
}

void OPL_Queue_Push(opl_callback_queue_t *queue, opl_callback_t callback, void *data, uint32_t time)
{
  if (queue->num_entries >= MAX_OPL_QUEUE) {
    // Callbacks run on the audio thread: the warning waits for the main one.
    I_MusicLog(LO_WARN, "OPL_Queue_Push: Exceeded maximum callbacks\n");
    return;
  }
  int entry_id = queue->num_entries++;
  while (entry_id > 0) {
    int parent_id = (entry_id - 1) / 2;
    if (time >= queue->entries[parent_id].time)
      break;
    queue->entries[entry_id] = queue->entries[parent_id];
    entry_id = parent_id;
  }
  queue->entries[entry_id].callback = callback;
  queue->entries[entry_id].data = data;
  queue->entries[entry_id].time = time;
}

int OPL_Queue_Pop(opl_callback_queue_t *queue, opl_callback_t *callback, void **data)
{
  if (queue->num_entries <= 0)
    return 0;
  *callback = queue->entries[0].callback;
  *data = queue->entries[0].data;

  // The last entry is re-seated from the root down.
  opl_queue_entry_t entry = queue->entries[--queue->num_entries];
  int n = queue->num_entries;
  int i = 0;
  for (;;) {
    int child1 = i * 2 + 1, child2 = i * 2 + 2, next_i;
    if (child1 < n && queue->entries[child1].time < entry.time) {
      if (child2 < n && queue->entries[child2].time < queue->entries[child1].time)
        next_i = child2;
      else
        next_i = child1;
    } else if (child2 < n && queue->entries[child2].time < entry.time) {
      next_i = child2;
    } else {
      break;
    }
    queue->entries[i] = queue->entries[next_i];
    i = next_i;
  }
  queue->entries[i] = entry;
  return 1;
}

uint32_t OPL_Queue_Peek(const opl_callback_queue_t *queue)
{
  return queue->num_entries > 0 ? queue->entries[0].time : 0;
}
