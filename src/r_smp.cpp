// The second drawing thread.
//
// Sections: state; queueing; the thread; the frame hand-off; locks held for
// the frame; start and stop.
//
// Hand-off: the main thread queues copies of column and span jobs between
// SMP_WakeRenderer and SMP_FrontEndSleep; the drawing thread spins over the
// queues while they fill, and makes one last pass once the main thread has
// said the frame is complete (smp_state 1). The two threads never draw at
// the same time: the main thread only queues while the thread is awake, and
// draws again only after SMP_FrontEndSleep has seen the thread go idle, so
// the column write buffer and the frame need no lock.
//
// The columns and spans of a frame cover pixels no other job of the frame
// covers (walls, skies and planes are cut from each other by the clip
// arrays), so the thread's order of drawing them, columns and spans
// interleaved, makes the same frame as drawing them as they come.

#include "r_smp.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "i_music.h"
#include "i_system.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "r_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

smp_item_t smp_data[SMP_DATA_MAX];
vboolean use_smp;

static std::thread *smp_thread;
static std::mutex *smp_mutex;
static std::condition_variable *renderCommandsEvent;   // work is available
static std::condition_variable *renderCompletedEvent;  // the thread has finished
// 1 while the thread owns a frame, written under smp_mutex (and read without
// it while spinning). It is 0 before the thread starts, and only the thread's
// end of a frame sets it back to 0, so a wake-up sent before the thread
// first waits is not lost.
static std::atomic<int> smp_ready;
// 1 once the main thread has queued the whole frame; the thread sets it
// back to 0 after its last pass.
static std::atomic<int> smp_state;
// Asks the thread to return; set under smp_mutex.
static bool smp_stop;

static const size_t job_size[SMP_DATA_MAX] = {sizeof(draw_column_vars_t), sizeof(draw_span_vars_t)};

// Unlocks put off until the frame's jobs are drawn.
static std::vector<int> held_composites, held_lumps;

// ---------------------------------------------------------------------------
// Queueing
// ---------------------------------------------------------------------------

// Jobs are published to the thread a batch at a time: each raise of `count`
// moves its cache line to the main thread's core and back.
#define SMP_BATCH 32

static void smp_Publish(smp_item_t *q)
{
  q->count.store(q->queued, std::memory_order_release);
}

// A full queue grows only once the thread has drawn every job in it, so
// records never move under the thread.
static void *smp_NextJob(smp_item_t *q, size_t size)
{
  if (q->queued >= q->size) {
    smp_Publish(q);
    while (q->index.load(std::memory_order_acquire) != q->queued)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    q->size = q->size ? q->size * 2 : 1024;
    q->data = Z_Realloc(q->data, (size_t)q->size * size, PU_STATIC, NULL);
  }
  return (byte *)q->data + (size_t)q->queued * size;
}

static void smp_Queued(smp_item_t *q)
{
  if (++q->queued % SMP_BATCH == 0)
    smp_Publish(q);
}

void SMP_ColFunc(draw_column_vars_t *vars)
{
  if (!use_smp) {
    vars->colfunc(vars);
    return;
  }
  smp_item_t *q = &smp_data[SMP_DATA_SEGS];
  memcpy(smp_NextJob(q, sizeof(*vars)), vars, sizeof(*vars));
  smp_Queued(q);
}

void SMP_SpanFunc(draw_span_vars_t *vars)
{
  if (!use_smp) {
    R_DrawSpan(vars);
    return;
  }
  smp_item_t *q = &smp_data[SMP_DATA_SPANS];
  memcpy(smp_NextJob(q, sizeof(*vars)), vars, sizeof(*vars));
  smp_Queued(q);
}

// ---------------------------------------------------------------------------
// The thread
// ---------------------------------------------------------------------------

// Draws what is queued and not drawn yet: columns, then spans. True when it
// drew anything.
static bool smp_draw(void)
{
  bool drew = false;
  smp_item_t *q = &smp_data[SMP_DATA_SEGS];
  int count = q->count.load(std::memory_order_acquire);
  for (int i = q->index.load(std::memory_order_relaxed); i < count; i++) {
    draw_column_vars_t *job = (draw_column_vars_t *)q->data + i;
    job->colfunc(job);
    q->index.store(i + 1, std::memory_order_release);
    drew = true;
  }
  q = &smp_data[SMP_DATA_SPANS];
  count = q->count.load(std::memory_order_acquire);
  for (int i = q->index.load(std::memory_order_relaxed); i < count; i++) {
    R_DrawSpan((draw_span_vars_t *)q->data + i);
    q->index.store(i + 1, std::memory_order_release);
    drew = true;
  }
  return drew;
}

static inline void smp_Relax(void)
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits a little for a flag to reach a value by spinning, before going to
// sleep on a condition: a frame's hand-offs come close together, and a wake
// from sleep costs a trip through the kernel each way.
static bool smp_SpinFor(const std::atomic<int> &flag, int value)
{
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
  for (int i = 0;; i++) {
    if (flag.load(std::memory_order_acquire) == value)
      return true;
    if ((i & 63) == 63 && std::chrono::steady_clock::now() > until)
      return false;
    smp_Relax();
  }
}

static void render_thread_func(void)
{
  for (;;) {
    smp_SpinFor(smp_ready, 1);
    {
      std::unique_lock<std::mutex> lock(*smp_mutex);
      renderCommandsEvent->wait(lock, [] { return smp_ready == 1 || smp_stop; });
      if (smp_stop)
        return;
    }
    while (smp_state.load(std::memory_order_acquire) != 1)
      if (!smp_draw())
        smp_Relax();
    smp_draw();
    smp_state.store(0, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(*smp_mutex);
      smp_ready = 0;
    }
    renderCompletedEvent->notify_all();
  }
}

// ---------------------------------------------------------------------------
// The frame hand-off
// ---------------------------------------------------------------------------

void SMP_WakeRenderer(void)
{
  if (!use_smp)
    return;
  for (smp_item_t &q : smp_data) {
    q.queued = 0;
    q.index.store(0, std::memory_order_relaxed);
    q.count.store(0, std::memory_order_relaxed);
  }
  {
    std::lock_guard<std::mutex> lock(*smp_mutex);
    smp_ready = 1;
  }
  renderCommandsEvent->notify_all();
}

static void smp_ReleaseHeld(void)
{
  for (int texture : held_composites)
    R_UnlockTextureCompositePatchNum(texture);
  for (int lump : held_lumps)
    W_UnlockLumpNum(lump);
  held_composites.clear();
  held_lumps.clear();
}

void SMP_FrontEndSleep(void)
{
  if (!use_smp)
    return;
  for (smp_item_t &q : smp_data)
    smp_Publish(&q);
  smp_state.store(1, std::memory_order_release);
  if (!smp_SpinFor(smp_ready, 0)) {
    std::unique_lock<std::mutex> lock(*smp_mutex);
    renderCompletedEvent->wait(lock, [] { return smp_ready == 0; });
  }
  smp_ReleaseHeld();
}

// ---------------------------------------------------------------------------
// Locks held for the frame
// ---------------------------------------------------------------------------

// Queued jobs point into composites and lumps. Unlocked at once, a purge
// during the rest of the walk (the picture cache reaching its bound, or an
// allocation that finds no memory, frees every unlocked cache block) could
// free what a job still reads.

void SMP_UnlockComposite(int texture)
{
  if (use_smp)
    held_composites.push_back(texture);
  else
    R_UnlockTextureCompositePatchNum(texture);
}

void SMP_UnlockLump(int lump)
{
  if (use_smp)
    held_lumps.push_back(lump);
  else
    W_UnlockLumpNum(lump);
}

// ---------------------------------------------------------------------------
// Start and stop
// ---------------------------------------------------------------------------

static void smp_Destroy(void)
{
  delete smp_thread;
  delete renderCommandsEvent;
  delete renderCompletedEvent;
  delete smp_mutex;
  smp_thread = NULL;
  renderCommandsEvent = renderCompletedEvent = NULL;
  smp_mutex = NULL;
}

static void SMP_AtExit(void)
{
  SMP_Free();
}

void SMP_Init(void)
{
  static bool registered;

  // A running thread stays in use; starting a second one would orphan it.
  if (smp_thread)
    return;
  use_smp = vfalse;
  if (!use_smp_default || V_GetMode() == VID_MODEGL)
    return;
  if (process_affinity_mask) {
    lprintf(LO_WARN, "SMP_Init: Unable to init SMP if 'process_affinity_mask' is not a zero\n");
    return;
  }
  if (snd_midiplayer && midiplayers[0] && !strcasecmp(snd_midiplayer, midiplayers[0])) {
    lprintf(LO_WARN, "SMP_Init: Unable to init SMP if 'Preffered MIDI Player' is '%s'\n", midiplayers[0]);
    return;
  }

  for (smp_item_t &q : smp_data) {
    q.queued = 0;
    q.index.store(0);
    q.count.store(0);
  }
  smp_ready = 0;
  smp_state.store(0);
  smp_stop = false;
  try {
    smp_mutex = new std::mutex;
    renderCommandsEvent = new std::condition_variable;
    renderCompletedEvent = new std::condition_variable;
    smp_thread = new std::thread(render_thread_func);
  } catch (const std::exception &e) {
    lprintf(LO_WARN, "SMP_Init: Unable to init SMP: %s\n", e.what());
    smp_Destroy();
    return;
  }
  use_smp = vtrue;
  if (!registered) {
    registered = true;
    atexit(SMP_AtExit);
  }
}

void SMP_Free(void)
{
  if (!smp_thread) {
    use_smp = vfalse;
    return;
  }
  // A frame cut short (a fatal error inside the walk) still has its thread
  // busy: let it finish what is queued before it is asked to return.
  smp_state.store(1, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(*smp_mutex);
    smp_stop = true;
  }
  renderCommandsEvent->notify_all();
  // A fatal error raised on the drawing thread ends the process from there:
  // the thread cannot wait for itself.
  if (smp_thread->get_id() == std::this_thread::get_id())
    smp_thread->detach();
  else
    smp_thread->join();
  smp_Destroy();
  use_smp = vfalse;
  smp_ReleaseHeld();
}
