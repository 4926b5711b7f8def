// The second drawing thread.
//
// Sections: state; taking and drawing jobs; queueing; choosing whether to
// hand a frame over; the thread; the frame hand-off; locks held for the
// frame; start and stop.
//
// Hand-off: the main thread (the front end) queues copies of column and span
// jobs between SMP_WakeRenderer and SMP_FrontEndSleep, and the drawing
// thread takes them from the front of the queues and draws them while the
// walk goes on. Once the frame is queued, the front end does not wait idle
// for the thread: it takes what is left from the back of the queues and
// draws it too, and then waits only for the jobs the thread is drawing. Two
// ends keep the two drawers apart on the screen (queued jobs next to each
// other are pixels next to each other, and pixels drawn by two cores in one
// cache line make the line go back and forth).
//
// Whether a frame is handed over at all is the front end's choice. A frame
// with few pixels in its jobs is drawn at once, as without the thread: the
// hand-over's fixed cost is more than the thread could take off. Beyond that
// the hand-over pays on some frames and machines and not on others: the
// drawing moves to another core, but so do the frame's cache lines, which
// the main thread reads back for the sprites and the presentation, and the
// machine's other load decides how soon the thread runs. So the front end
// times its frames (from one frame's start to the next) and keeps the faster
// way: now and then it draws a few frames the other way and compares them
// with the frames just before; a way that keeps winning is tried less often.
//
// The columns and spans of a frame cover pixels no other job of the frame
// covers (walls, skies and planes are cut from each other by the clip
// arrays), so the two threads drawing them at once and in any order make
// the same frame as drawing them as they come. The drawers write nothing
// shared but the frame (the rounded filter's quad is kept per thread); the
// masked drawing, whose column write buffer is shared, only starts after
// SMP_FrontEndSleep.

#include "r_smp.h"

#include <algorithm>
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
vboolean smp_always_handover;

static std::thread *smp_thread;
static std::mutex *smp_mutex;
static std::condition_variable *smp_wake;  // a frame has begun, or the thread is to stop
// The frame handed over last, as the thread sees it; 0 before the first.
static std::atomic<uint32_t> smp_frame;
// 1 while the front end may queue more jobs of the frame.
static std::atomic<int> smp_open;
// 1 while the thread sleeps on smp_wake.
static std::atomic<int> smp_sleeping;
// Asks the thread to return; set under smp_mutex.
static bool smp_stop;

// The front end's own (main thread only).
static uint32_t smp_frame_main;  // this frame's number
static bool smp_handover;        // this frame's jobs go to the queues
static int64_t smp_pixels;       // pixels of this frame's jobs so far
static int64_t smp_lastpixels;   // and of the last frame's

// Jobs are published to the thread a batch at a time: each publication moves
// the queue's word to the main thread's core and back.
#define SMP_BATCH 16
// A frame of fewer pixels than this in its jobs is not worth waking the
// thread for.
#define SMP_MINPIXELS 40000

static const size_t job_size[SMP_DATA_MAX] = {sizeof(draw_column_vars_t), sizeof(draw_span_vars_t)};

// Unlocks put off until the frame's jobs are drawn.
static std::vector<int> held_composites, held_lumps;

static inline void smp_Relax(void)
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The queue word's parts.
#define SMP_END_MASK ((uint64_t)0xFFFFFF)
static inline uint64_t smp_Word(uint32_t frame, uint32_t front, uint32_t back)
{
  return (uint64_t)(frame & 0xFFFF) << 48 | (uint64_t)front << 24 | back;
}
static inline uint32_t smp_Front(uint64_t w)
{
  return (uint32_t)((w >> 24) & SMP_END_MASK);
}
static inline uint32_t smp_Back(uint64_t w)
{
  return (uint32_t)(w & SMP_END_MASK);
}

// ---------------------------------------------------------------------------
// Taking and drawing jobs
// ---------------------------------------------------------------------------

// Takes the first job nobody has taken, for the drawing thread: its number,
// or -1. A word read in an earlier frame fails the exchange.
static int smp_TakeFront(smp_item_t *q)
{
  uint64_t w = q->work.load(std::memory_order_acquire);
  while (smp_Front(w) < smp_Back(w))
    if (q->work.compare_exchange_weak(w, w + ((uint64_t)1 << 24), std::memory_order_acq_rel,
                                      std::memory_order_acquire))
      return (int)smp_Front(w);
  return -1;
}

// Takes the last published job nobody has taken, for the front end.
static int smp_TakeBack(smp_item_t *q)
{
  uint64_t w = q->work.load(std::memory_order_acquire);
  while (smp_Front(w) < smp_Back(w))
    if (q->work.compare_exchange_weak(w, w - 1, std::memory_order_acq_rel, std::memory_order_acquire))
      return (int)smp_Back(w) - 1;
  return -1;
}

static void smp_DrawJob(int queue, int n)
{
  smp_item_t *q = &smp_data[queue];
  if (queue == SMP_DATA_SEGS) {
    draw_column_vars_t *job = (draw_column_vars_t *)q->data + n;
    job->colfunc(job);
  } else {
    R_DrawSpan((draw_span_vars_t *)q->data + n);
  }
  q->done.fetch_add(1, std::memory_order_release);
}

// The front end's end of a queue whose jobs are all published: it draws what
// the thread has not taken, from the back, then waits for the jobs the
// thread is drawing.
static void smp_Drain(int queue)
{
  smp_item_t *q = &smp_data[queue];
  for (int n; (n = smp_TakeBack(q)) >= 0;)
    smp_DrawJob(queue, n);
  while (q->done.load(std::memory_order_acquire) != q->queued)
    smp_Relax();
  // Jobs taken from the back leave `back` short of what was published: with
  // everything drawn, both ends start again after the last job (nobody can
  // take anything meanwhile, the two ends being equal).
  q->work.store(smp_Word(smp_frame_main, q->queued, q->queued), std::memory_order_release);
  q->published = q->queued;
}

// ---------------------------------------------------------------------------
// Queueing
// ---------------------------------------------------------------------------

static void smp_Publish(smp_item_t *q)
{
  const uint32_t more = (uint32_t)(q->queued - q->published);
  if (!more)
    return;
  q->work.fetch_add(more, std::memory_order_release);
  q->published = q->queued;
}

// A full queue grows only once every job in it is drawn (the front end draws
// what is left itself), so records never move under a drawer.
static void *smp_NextJob(int queue)
{
  smp_item_t *q = &smp_data[queue];
  const size_t size = job_size[queue];
  if (q->queued >= q->size) {
    smp_Publish(q);
    smp_Drain(queue);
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
  smp_pixels += vars->yh - vars->yl + 1;
  if (!smp_handover) {
    vars->colfunc(vars);
    return;
  }
  memcpy(smp_NextJob(SMP_DATA_SEGS), vars, sizeof(*vars));
  smp_Queued(&smp_data[SMP_DATA_SEGS]);
}

void SMP_SpanFunc(draw_span_vars_t *vars)
{
  if (!use_smp) {
    R_DrawSpan(vars);
    return;
  }
  smp_pixels += vars->x2 - vars->x1 + 1;
  if (!smp_handover) {
    R_DrawSpan(vars);
    return;
  }
  memcpy(smp_NextJob(SMP_DATA_SPANS), vars, sizeof(*vars));
  smp_Queued(&smp_data[SMP_DATA_SPANS]);
}

// ---------------------------------------------------------------------------
// Choosing whether to hand a frame over
// ---------------------------------------------------------------------------

#define SMP_PROBE 6           // frames drawn the other way at a time
#define SMP_PERIOD_FIRST 16   // frames before the first try
#define SMP_PERIOD_MIN 64     // frames between tries, after a change
#define SMP_PERIOD_MAX 8192   // and at most
#define SMP_MAX_US 250000     // longer frames waited for something else
#define SMP_BETTER 0.97       // a try must be this much faster to win

// Each way is judged by a few frames next to each other in time, less the
// slowest of them: one frame the machine's other load (or a first frame's
// set-up) slowed down says nothing about the way, but a way that is fast
// only when the thread happens to run is not faster.
static struct {
  bool handover;                 // the way frames are drawn
  int period;                    // frames between tries
  int since;                     // frames the chosen way since the last try
  int trying;                    // frames of the try still to draw
  int64_t recent[SMP_PROBE];     // the last frames the chosen way, in microseconds
  int recent_n;
  int64_t base_us;               // theirs when the try began
  int64_t tried[SMP_PROBE];      // the try's frames
  int try_n;
  bool last_valid, last_way, last_counted;
  std::chrono::steady_clock::time_point last;  // the last frame's start
} smp_choice;

static void smp_ResetChoice(void)
{
  smp_choice = {};
  smp_choice.period = SMP_PERIOD_FIRST;
}

// The frames' time less the slowest frame's.
static int64_t smp_Judged(const int64_t *us)
{
  int64_t sum = 0, slowest = 0;
  for (int i = 0; i < SMP_PROBE; i++) {
    sum += us[i];
    slowest = std::max(slowest, us[i]);
  }
  return sum - slowest;
}

// A frame's time, drawn one way or the other; the first frame after a change
// of way carries the change and is not counted.
static void smp_Timed(int64_t us, bool way)
{
  if (way != smp_choice.handover) {
    smp_choice.tried[smp_choice.try_n] = us;
    if (++smp_choice.try_n < SMP_PROBE)
      return;
    if ((double)smp_Judged(smp_choice.tried) < (double)smp_choice.base_us * SMP_BETTER) {
      smp_choice.handover = way;
      smp_choice.period = SMP_PERIOD_MIN;
      smp_choice.recent_n = 0;
    } else {
      smp_choice.period = std::min(smp_choice.period * 2, SMP_PERIOD_MAX);
    }
    smp_choice.since = 0;
    smp_choice.try_n = 0;
    return;
  }
  smp_choice.recent[smp_choice.recent_n++ % SMP_PROBE] = us;
  if (++smp_choice.since >= smp_choice.period && smp_choice.recent_n >= SMP_PROBE && !smp_choice.trying) {
    smp_choice.trying = SMP_PROBE + 1;
    smp_choice.base_us = smp_Judged(smp_choice.recent);
  }
}

// The way this frame is drawn: handed over or not.
static bool smp_ChooseWay(bool small)
{
  const auto now = std::chrono::steady_clock::now();
  if (smp_choice.last_valid && smp_choice.last_counted) {
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(now - smp_choice.last).count();
    if (us >= 0 && us < SMP_MAX_US)
      smp_Timed(us, smp_choice.last_way);
  }
  bool way = smp_choice.handover;
  if (smp_choice.trying > 0) {
    smp_choice.trying--;
    way = !way;
  }
  if (smp_always_handover)
    way = true;
  if (small)
    way = false;
  // A frame drawn another way than the last carries the change.
  smp_choice.last_counted = !small && smp_choice.last_valid && way == smp_choice.last_way;
  smp_choice.last_valid = true;
  smp_choice.last_way = way;
  smp_choice.last = now;
  return way;
}

vboolean SMP_HandedOver(void)
{
  return use_smp && smp_handover ? vtrue : vfalse;
}

// ---------------------------------------------------------------------------
// The thread
// ---------------------------------------------------------------------------

// A frame after `seen` has begun, waited for by spinning a little before
// sleeping: a frame's start comes soon after the last one's end, and a wake
// from sleep costs a trip through the kernel each way. False when the
// thread is to stop.
static bool smp_AwaitFrame(uint32_t seen)
{
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
  for (int i = 0;; i++) {
    if (smp_frame.load(std::memory_order_acquire) != seen)
      return true;
    if ((i & 63) == 63 && std::chrono::steady_clock::now() > until)
      break;
    smp_Relax();
  }
  std::unique_lock<std::mutex> lock(*smp_mutex);
  smp_sleeping.store(1);
  smp_wake->wait(lock, [seen] { return smp_frame.load() != seen || smp_stop; });
  smp_sleeping.store(0);
  return !smp_stop;
}

static void render_thread_func(void)
{
  uint32_t seen = 0;
  for (;;) {
    if (!smp_AwaitFrame(seen))
      return;
    seen = smp_frame.load(std::memory_order_acquire);
    // While the frame is open jobs keep coming; once it is closed, what is
    // left is the front end's to take as well.
    for (;;) {
      bool drew = false;
      for (int k = 0; k < SMP_DATA_MAX; k++)
        for (int n; (n = smp_TakeFront(&smp_data[k])) >= 0; drew = true)
          smp_DrawJob(k, n);
      if (drew)
        continue;
      if (!smp_open.load(std::memory_order_acquire) || smp_frame.load(std::memory_order_acquire) != seen)
        break;
      smp_Relax();
    }
  }
}

// ---------------------------------------------------------------------------
// The frame hand-off
// ---------------------------------------------------------------------------

void SMP_WakeRenderer(void)
{
  if (!use_smp)
    return;
  smp_lastpixels = smp_pixels;
  smp_pixels = 0;
  smp_frame_main++;
  for (smp_item_t &q : smp_data) {
    q.queued = q.published = 0;
    q.done.store(0, std::memory_order_relaxed);
    q.work.store(smp_Word(smp_frame_main, 0, 0), std::memory_order_release);
  }
  smp_handover = smp_ChooseWay(smp_lastpixels < SMP_MINPIXELS);
  if (!smp_handover)
    return;
  smp_open.store(1, std::memory_order_release);
  smp_frame.store(smp_frame_main);
  if (smp_sleeping.load()) {
    { std::lock_guard<std::mutex> lock(*smp_mutex); }
    smp_wake->notify_all();
  }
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
  smp_open.store(0, std::memory_order_release);
  for (int k = 0; k < SMP_DATA_MAX; k++)
    smp_Drain(k);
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
  delete smp_wake;
  delete smp_mutex;
  smp_thread = NULL;
  smp_wake = NULL;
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
    q.queued = q.published = 0;
    q.work.store(0);
    q.done.store(0);
  }
  smp_frame_main = 0;
  smp_ResetChoice();
  smp_frame.store(0);
  smp_open.store(0);
  smp_sleeping.store(0);
  smp_stop = false;
  // The first frame is judged big; later ones as the last one's size says.
  smp_pixels = SMP_MINPIXELS;
  try {
    smp_mutex = new std::mutex;
    smp_wake = new std::condition_variable;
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
  // drawing: the frame closes, the thread draws what it claimed, and returns.
  smp_open.store(0, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(*smp_mutex);
    smp_stop = true;
  }
  smp_wake->notify_all();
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
