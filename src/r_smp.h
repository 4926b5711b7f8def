// The second drawing thread: while the main thread walks the BSP tree and
// builds visplanes, solid wall columns, sky columns and flat spans are queued
// and drawn on a second thread; the main thread waits for it before sprites
// and masked walls ("render_smp", software mode only).
#ifndef R_SMP_H
#define R_SMP_H

#include <atomic>
#include <cstdint>

#include "r_draw.h"
#include "vtypes.h"

// One queue of jobs. The main thread writes the jobs, `queued`, `size` and
// `data`. `work` holds, in one word so that one exchange moves either end,
// the frame's number (16 bits), the first job nobody has taken (24 bits,
// `front`) and the end of the published jobs that nobody has taken from the
// back (24 bits, `back`): the drawing thread takes jobs from the front, the
// main thread publishes at the back and, once the frame is queued, takes
// what is left from the back. A job is complete before `back` passes it
// (release); each drawer counts the jobs it drew in `done`. The queue grows
// only when every job is drawn, so records never move under a drawer.
typedef struct {
  int size;                                  // capacity in jobs
  void *data;                                // the job records, a static zone block
  int queued;                                // jobs written, published or not (main thread)
  int published;                             // jobs published (main thread)
  alignas(64) std::atomic<uint64_t> work;    // frame << 48 | front << 24 | back
  alignas(64) std::atomic<int> done;         // jobs drawn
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
// or in a frame the thread is not given; else copied into the queue.
void SMP_ColFunc(draw_column_vars_t *vars);
void SMP_SpanFunc(draw_span_vars_t *vars);
// Around the frame's queued part: before the BSP walk (which also decides
// whether the thread is given the frame), and after the planes (the front
// end draws what the thread has not taken, and waits until every job is
// drawn).
void SMP_WakeRenderer(void);
void SMP_FrontEndSleep(void);
// Whether the last frame was handed to the thread.
vboolean SMP_HandedOver(void);
// Hands every frame with enough pixels over, whatever the timing says: for
// the tests and benchmarks that look at the hand-over itself.
extern vboolean smp_always_handover;

// Unlocks a wall texture composite or a lump that queued jobs may still be
// reading: at once without the thread, else once the frame's jobs are drawn.
void SMP_UnlockComposite(int texture);
void SMP_UnlockLump(int lump);

#endif
