// Process exit, fatal signals, priority and affinity, the version string and
// the end text screen.
#ifndef I_SYSTEM_H
#define I_SYSTEM_H

#include <cstddef>

#include "vtypes.h"

// 0 running; 1 a clean exit has begun; 2 an exit with a non-zero code has begun.
extern int has_exited;

// The signal that is ending the process, 0 otherwise. A library may have
// been stopped inside a call by it, holding its locks: exit handlers that
// call into the platform library skip that while this is set.
extern volatile int exiting_on_signal;

// Whether the exit under way is one this program began (I_SafeExit). A
// termination signal, or a library that ends the process from inside one of
// its own calls (the X library does when the display's connection is lost),
// leaves the platform library's state unusable: exit handlers that would
// call into it skip that when this is false. A lost display once left the
// process spinning for ever inside the library's shut-down.
vboolean I_PlatformUsableAtExit(void);

extern int process_priority;       // 0 leave alone, 1 high, 2 real-time
extern int process_affinity_mask;  // computed at start, never configured
extern int showenvorn;             // show the end text screen at a clean exit

// Ends the process; a call made while exiting returns at once.
void I_SafeExit(int rc);
void I_Quit(void);
void I_EndVorn(void);
void I_DebugSignalHandler(int signum);
void I_InstallSignalHandlers(void);
// Carries out a termination request the signal handler recorded: the exit
// message, then the C library's exit with -1. The main loop calls it at
// every pass. A request the loop has not acted on within a few seconds ends
// the process at once (no configuration save) with a message.
void I_CheckTermination(void);
// A test hook: with OSTREL_TEST_HANG_AT_TIC=N in the environment, the first
// frame at tic N or later never returns, as a driver stuck in a call would.
// Nothing happens without it.
void I_TestHangPoint(void);
// Must be the process's first exit handler; see i_system.cpp.
void I_RegisterFirstExitHandler(void);
void I_SetAffinityMask(void);
void I_SetProcessPriority(void);

// A thread of the platform library running fn(data); null when it cannot
// start. I_WaitThread waits for it to end and forgets it.
typedef struct i_thread_s i_thread_t;
i_thread_t *I_StartThread(int (*fn)(void *), void *data);
void I_WaitThread(i_thread_t *thread);

void PrintVer(void);
char *I_GetVersionString(char *buf, size_t sz);
char *I_SigString(char *buf, size_t sz, int signum);

typedef enum {
  EXEPTION_NONE,
  EXEPTION_glFramebufferTexture2DEXT,
  EXEPTION_MAX
} ExeptionsList_t;

typedef struct {
  const char *error_message;
} ExeptionParam_t;

extern ExeptionsList_t current_exception_index;
extern ExeptionParam_t ExeptionsParams[];

void I_ExeptionBegin(ExeptionsList_t index);
void I_ExeptionEnd(void);
void I_ExeptionProcess(void);

// The process's entry function; does not return.
int SDL_main(int argc, char **argv);

#endif
