// The second drawing thread: while the main thread walks the BSP tree and
// builds visplanes, solid wall columns, sky columns and flat spans are queued
// and drawn on a second thread; the main thread waits for it before sprites
// and masked walls ("render_smp", software mode only).
#ifndef R_SMP_H
#define R_SMP_H

#include <atomic>

#include "r_draw.h"
#include "vtypes.h"

// One queue of jobs. Only the main thread writes `count`, `size` and `data`;
// only the drawing thread writes `index`. A job is complete before `count`
// passes it (release), and drawn before `index` passes it (release). The two
// counters sit on cache lines of their own, so that each thread's writes do
// not keep taking the line from the other.
typedef struct {
  int size;                              // capacity in jobs
  void *data;                            // the job records, a static zone block
  int queued;                            // jobs written, published or not (main thread)
  alignas(64) std::atomic<int> index;    // the next job the drawing thread runs
  alignas(64) std::atomic<int> count;    // jobs published
  char pad[64 - sizeof(std::atomic<int>)];
} smp_item_t;

enum { SMP_DATA_SEGS, SMP_DATA_SPANS, SMP_DATA_MAX };
extern smp_item_t smp_data[SMP_DATA_MAX];

// The thread is running; and the setting "render_smp" that asks for it.
extern vboolean use_smp;

// Starts the thread when the setting asks for it, in software mode, unless
// the processor affinity or the MIDI player forbids it (with a warning).
void SMP_Init(void);
// Stops the thread and joins it; a later SMP_Init starts afresh.
void SMP_Free(void);

// A wall or sky column, and a flat span: drawn at once without the thread,
// else copied into the queue.
void SMP_ColFunc(draw_column_vars_t *vars);
void SMP_SpanFunc(draw_span_vars_t *vars);
// Around the frame's queued part: before the BSP walk, and after the planes
// (waits until every queued job is drawn).
void SMP_WakeRenderer(void);
void SMP_FrontEndSleep(void);

// Unlocks a wall texture composite or a lump that queued jobs may still be
// reading: at once without the thread, else once the frame's jobs are drawn.
void SMP_UnlockComposite(int texture);
void SMP_UnlockLump(int lump);

#endif
