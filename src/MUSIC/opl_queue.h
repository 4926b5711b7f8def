// The OPL chip interface's callback queue: a binary min-heap of at most 64
// timed callbacks, keyed by song time in output samples.
#ifndef OPL_QUEUE_H
#define OPL_QUEUE_H

#include <cstdint>

typedef void (*opl_callback_t)(void *data);

enum { MAX_OPL_QUEUE = 64 };

typedef struct {
  opl_callback_t callback;
  void *data;
  uint32_t time;
} opl_queue_entry_t;

typedef struct {
  opl_queue_entry_t entries[MAX_OPL_QUEUE];
  int num_entries;
} opl_callback_queue_t;

opl_callback_queue_t *OPL_Queue_Create(void);
void OPL_Queue_Destroy(opl_callback_queue_t *queue);
int OPL_Queue_IsEmpty(const opl_callback_queue_t *queue);
void OPL_Queue_Clear(opl_callback_queue_t *queue);
// A full queue drops the entry with a warning.
void OPL_Queue_Push(opl_callback_queue_t *queue, opl_callback_t callback, void *data, uint32_t time);
// 0 when empty.
int OPL_Queue_Pop(opl_callback_queue_t *queue, opl_callback_t *callback, void **data);
// The earliest time, 0 when empty.
uint32_t OPL_Queue_Peek(const opl_callback_queue_t *queue);

#endif
