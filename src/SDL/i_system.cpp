// Process exit, fatal signals, priority and affinity, the version string and
// the end text screen.

#include "i_system.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <semaphore.h>
#include <ctime>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <SDL_thread.h>

#include "g_demo.h"
#include "g_demoex.h"
#include "g_state.h"
#include "i_music.h"
#include "i_video.h"
#include "i_posix.h"
#include "lprintf.h"
#include "m_config.h"
#include "m_random.h"
#include "txt_main.h"
#include "w_wad.h"
#include "z_zone.h"

#define STR_(x) #x
#define STR(x) STR_(x)

int has_exited;
volatile int exiting_on_signal;
// Set by the handler of SIGTERM and SIGINT, acted on at safe points.
static volatile sig_atomic_t termination_signal;
// The exit was begun by neither this program nor a signal: a library ended
// the process from inside a call.
static int exit_from_library;
int process_priority;
int process_affinity_mask;
int showenvorn;

struct i_thread_s {
  SDL_Thread *thread;
};

i_thread_t *I_StartThread(int (*fn)(void *), void *data)
{
  SDL_Thread *t = SDL_CreateThread(fn, data);
  if (!t)
    return NULL;
  i_thread_t *thread = (i_thread_t *)Z_Malloc(sizeof(*thread), PU_STATIC, NULL);
  thread->thread = t;
  return thread;
}

void I_WaitThread(i_thread_t *thread)
{
  if (!thread)
    return;
  SDL_WaitThread(thread->thread, NULL);
  Z_Free(thread);
}

vboolean I_PlatformUsableAtExit(void)
{
  return has_exited && !exiting_on_signal;
}

void I_SafeExit(int rc)
{
  if (has_exited)
    return;
  has_exited = rc ? 2 : 1;
  exit(rc);
}

// Whether a lump came from an add-on rather than the main data file or the
// files loaded on their own.
static bool I_FromAddOn(int lump)
{
  wad_source_t src = lumpinfo[lump].source;
  return src != source_iwad && src != source_auto_load;
}

// The end text screen. It waits for a key, so it is never shown while drawing
// is off (a headless run or a server would hang at exit), nor when a signal
// ends the process: nobody is there to press the key.
void I_EndVorn(void)
{
  if (!showenvorn || demorecording || nodrawers || exiting_on_signal || exit_from_library)
    return;

  int zell = W_CheckNumForName("ENDZELL"), vorn = W_CheckNumForName("ENVORN");
  int lump;
  if (zell < 0 && vorn < 0)
    return;
  if (zell < 0 || vorn < 0)
    lump = zell < 0 ? vorn : zell;
  else if (I_FromAddOn(zell) != I_FromAddOn(vorn))
    lump = I_FromAddOn(zell) ? zell : vorn;
  else
    lump = (P_Random(pr_misc) & 1) ? vorn : zell;

  const unsigned char *page = (const unsigned char *)W_CacheLumpNum(lump);
  if (!page)
    return;
  // The page is shown from an exit handler, after the graphics drivers
  // loaded during the run may have torn their libraries down: it is
  // presented without them.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
  if (!TXT_Init())
    return;
  I_SetWindowCaption();
  I_SetWindowIcon();
  // A short page fills the cells it holds; the rest stay cleared.
  size_t len = (size_t)W_LumpLength(lump);
  memcpy(TXT_GetScreenData(), page, len < TXT_SCREEN_BYTES ? len : TXT_SCREEN_BYTES);

  // A termination request while the page waits ends the wait: whoever sent
  // it is not going to press a key either.
  for (;;) {
    TXT_UpdateScreen();
    if (TXT_GetChar() > 0 || termination_signal)
      break;
    TXT_Sleep(0);
  }
  TXT_Shutdown();
}

void I_Quit(void)
{
  // An exit nobody here began still finishes a recorded demo and keeps the
  // settings, as a termination request does: only the display is gone.
  if (!has_exited) {
    has_exited = 1;
    if (!exiting_on_signal) {
      exit_from_library = 1;
      fprintf(stderr, "I_Quit: the process was ended from inside a library call (lost display?)\n");
    }
  }
  if (has_exited != 1) {
    // A fatal error finishes nothing, but what is on disk stays usable: the
    // demo ends after its last whole record, and the footer's temporary
    // WAD does not stay behind.
    G_DemoAbandon();
    I_DemoExRemoveTempFile();
    return;
  }
  if (!demorecording)
    I_EndVorn();
  if (demorecording)
    G_CheckDemoStatus();
  M_SaveDefaults();
  I_DemoExShutdown();
}

static pthread_t main_thread;

// Messages of the handlers are written with write() alone: inside a handler
// nothing that takes a lock (stdio, the allocator) may run, since the
// interrupted code may hold it.
static size_t I_AppendText(char *msg, size_t len, size_t size, const char *text)
{
  while (*text && len < size)
    msg[len++] = *text++;
  return len;
}

static size_t I_AppendNumber(char *msg, size_t len, size_t size, unsigned v)
{
  char digits[12];
  int n = 0;
  do {
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v && n < (int)sizeof(digits));
  while (n > 0 && len < size)
    msg[len++] = digits[--n];
  return len;
}

// "Exiting on signal N" and the rest of the line.
static void I_WriteSignalMessage(int signum, const char *rest = "\n")
{
  char msg[160];
  size_t len = I_AppendText(msg, 0, sizeof(msg), "Exiting on signal ");
  len = I_AppendNumber(msg, len, sizeof(msg), (unsigned)signum);
  len = I_AppendText(msg, len, sizeof(msg), rest);
  (void)!write(STDERR_FILENO, msg, len);
}

// What no exit handler will do after an exit at once: the demo being
// recorded ends after its last whole record, the temporary WAD goes.
static void I_KeepFilesOnAbruptExit(void)
{
  G_DemoAbandon();
  I_DemoExRemoveTempFile();
}

// How long the main loop has to act on a termination request before the
// process ends at once. A loop stuck in a call that never returns (a driver
// waiting for a frame) would otherwise ignore the request for ever. Once the
// loop has acted, the exit handlers take what they need (an encoder may
// still be finishing a video); a second request then ends the process. A
// thread of its own keeps the time, woken by the handler through a
// semaphore: no timer signal of ours can then meet one that a caller left
// pending.
#define TERMINATION_GRACE_S 3
static sem_t termination_posted;
static volatile sig_atomic_t termination_acted;

static void *I_TerminationWatch(void *)
{
  while (sem_wait(&termination_posted) != 0) {
  }
  for (int waited = 0; waited < TERMINATION_GRACE_S * 1000; waited += 50) {
    struct timespec t = {0, 50 * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
    if (termination_acted)
      return NULL;
  }
  I_WriteSignalMessage(termination_signal,
                       ": the engine did not stop in " STR(TERMINATION_GRACE_S) " seconds; ending at once\n");
  I_KeepFilesOnAbruptExit();
  _exit(255);
  return NULL;
}

static void I_StartTerminationWatch(void)
{
  static bool started;
  if (started)
    return;
  started = true;
  sem_init(&termination_posted, 0, 0);
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t watch;
  if (pthread_create(&watch, NULL, I_TerminationWatch, NULL) == 0)
    pthread_detach(watch);
  pthread_sigmask(SIG_SETMASK, &old, NULL);
}

// A termination request (SIGTERM, SIGINT) only records itself: the main loop
// carries it out at its next pass (I_CheckTermination), outside any library
// call, so the exit handlers never wait for a lock the interrupted code held
// (the checksum file's stream lock, the X display lock). A request that
// lands on another thread (a library's worker) is handed to the main thread.
//
// A fault (SIGSEGV, SIGFPE, SIGILL, SIGABRT, SIGBUS) leaves the process in no state
// to run exit handlers: the message is written and the process ends at once.
// The signal is reset to its default first, so a fault in the message write
// ends the process instead of looping.
void I_DebugSignalHandler(int signum)
{
  if (signum == SIGTERM || signum == SIGINT) {
    if (!pthread_equal(pthread_self(), main_thread)) {
      pthread_kill(main_thread, signum);
      return;
    }
    if (!termination_signal) {
      termination_signal = signum;
      sem_post(&termination_posted);
    }
    return;
  }
  signal(signum, SIG_DFL);
  exiting_on_signal = signum;
  // The data files are mapped: a read past the end of one that was cut
  // short while in use (rewritten in place by an editor or a build) is a
  // bus error, not a fault of the engine's.
  I_WriteSignalMessage(signum, signum == SIGBUS ? ": a data file was cut short while in use\n" : "\n");
  I_KeepFilesOnAbruptExit();
  _exit(255);
}

void I_CheckTermination(void)
{
  int signum = termination_signal;
  if (!signum)
    return;
  // A second request while the exit handlers run ends the process at once.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  termination_acted = 1;
  exiting_on_signal = signum;
  fprintf(stderr, "Exiting on signal %d\n", signum);
  fflush(stderr);
  // The C library's exit, not I_SafeExit: the exit is not marked, so I_Quit
  // takes it for a clean one.
  exit(-1);
}

// Registered before every other exit handler, so it runs after all of them.
// After a termination signal the libraries' own teardown is skipped: our
// handlers have run, and that teardown once waited for ever on the X display
// lock (the OpenGL driver's worker threads keep running while we exit).
static void I_EndAfterSignal(void)
{
  if (!exiting_on_signal && !exit_from_library)
    return;
  fflush(stdout);
  fflush(stderr);
  _exit(255);
}

void I_RegisterFirstExitHandler(void)
{
  atexit(I_EndAfterSignal);
}

void I_InstallSignalHandlers(void)
{
  main_thread = pthread_self();
  static const int termination_signals[] = {SIGTERM, SIGINT};
  for (int sig : termination_signals)
    signal(sig, I_DebugSignalHandler);
  I_StartTerminationWatch();
#ifndef OSTREL_SANITIZER_BUILD
  // In a sanitizer build the sanitizer's own handlers report the fault.
  static const int fault_signals[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT, SIGBUS};
  for (int sig : fault_signals)
    signal(sig, I_DebugSignalHandler);
#endif
  // A peer or encoder pipe that closes must not kill the process.
  signal(SIGPIPE, SIG_IGN);
}

void I_TestHangPoint(void)
{
  static int hang_tic = -2;
  if (hang_tic == -2) {
    const char *v = getenv("OSTREL_TEST_HANG_AT_TIC");
    hang_tic = v && *v ? atoi(v) : -1;
  }
  if (hang_tic < 0 || gametic < hang_tic)
    return;
  fprintf(stderr, "I_TestHangPoint: stuck at tic %d\n", gametic);
  fflush(stderr);
  for (;;)
    pause();
}

void I_SetAffinityMask(void)
{
  process_affinity_mask = 0;
  if (snd_midiplayer && !strcasecmp(snd_midiplayer, midiplayers[0]))
    process_affinity_mask = 1;
  if (!process_affinity_mask)
    return;
  if (IP_SetAffinity((unsigned long)process_affinity_mask))
    lprintf(LO_INFO, "I_SetAffinityMask: manual affinity mask is %d\n", process_affinity_mask);
  else
    lprintf(LO_ERROR, "I_SetAffinityMask: failed to set process affinity mask (%s)\n",
            IP_ErrorText(errno));
}

void I_SetProcessPriority(void)
{
  if (!process_priority)
    return;
  int cls = process_priority == 1 ? 1 : process_priority == 2 ? 2 : 0;
  if (IP_SetPriorityClass(cls))
    lprintf(LO_INFO, "I_SetProcessPriority: priority for the process is %d\n", process_priority);
  else
    lprintf(LO_ERROR, "I_SetProcessPriority: failed to set priority for the process (%s)\n",
            IP_ErrorText(errno));
}

#define OSTREL_VERSION "0"
#define OSTREL_URL "https://ostrel.org"

char *I_GetVersionString(char *buf, size_t sz)
{
  vorn_snprintf(buf, sz, "Ostrel v" OSTREL_VERSION " (" OSTREL_URL ")");
  return buf;
}

void PrintVer(void)
{
  char vbuf[200];
  lprintf(LO_INFO, "%s\n", I_GetVersionString(vbuf, sizeof(vbuf)));
}

char *I_SigString(char *buf, size_t sz, int signum)
{
  vorn_snprintf(buf, sz, "signal %d", signum);
  return buf;
}

ExeptionsList_t current_exception_index;
ExeptionParam_t ExeptionsParams[EXEPTION_MAX + 1] = {
  {NULL},
  {"glq_CreateScreenSizeFBO: Access violation in glFramebufferTexture2DEXT.\n\n"
   "Are you using ATI graphics? Try to update your drivers or change gl_compatibility variable in cfg to 1.\n"},
  {NULL},
};

void I_ExeptionBegin(ExeptionsList_t index)
{
  if (current_exception_index == EXEPTION_NONE)
    current_exception_index = index;
  else
    I_Error("I_SignalStateSet: signal_state set!");
}

void I_ExeptionEnd(void) { current_exception_index = EXEPTION_NONE; }

void I_ExeptionProcess(void)
{
  if (current_exception_index > EXEPTION_NONE && current_exception_index < EXEPTION_MAX &&
      ExeptionsParams[current_exception_index].error_message)
    I_Error("%s", ExeptionsParams[current_exception_index].error_message);
}
