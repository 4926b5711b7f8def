// Levelled text output, the fatal-error exit, a bounded C99 formatter and the
// debug log channels.
#ifndef LPRINTF_H
#define LPRINTF_H

#include <cstdarg>
#include <cstddef>

#include "vtypes.h"

typedef enum {
  LO_INFO = 1,
  LO_CONFIRM = 2,
  LO_WARN = 4,
  LO_ERROR = 8,
  LO_FATAL = 16,
  LO_DEBUG = 32,
  LO_ALWAYS = 64,
} OutputLevels;

// The "-cout" letters, in bit order.
#define LO_LETTERS "ICWEFDA"

extern int cons_output_mask;  // levels shown on the console (standard output)
extern int cons_error_mask;   // levels also written to standard error ("-cerr")

int lprintf(unsigned pri, const char *s, ...) VORN_PRINTF(2, 3);
int vlprintf(unsigned pri, const char *s, va_list va);

// Does not return, except when called while the program is already exiting.
void I_Error(const char *error, ...) VORN_PRINTF(1, 2);
// Called with the message once it is printed, before the exit; null in the
// engine. A fuzz target sets it to go on with its next input; it must not return.
extern void (*I_ErrorHook)(const char *message);

int vorn_vsnprintf(char *buf, size_t max, const char *fmt, va_list va);
int vorn_snprintf(char *buf, size_t max, const char *fmt, ...) VORN_PRINTF(3, 4);

// Turns a string of "-cout" letters into a level mask (unknown letters ignored).
int D_ParseOutputMask(const char *letters);

// A fixed int type: callers may pass any number, which the functions taking
// it check and refuse; an enum without one could not even hold it.
typedef enum : int {
  LOG_NET,
  LOG_SYNC,
  LOG_STATE,
  LOG_MEM,
  LOG_SAVE,
  LOG_SOUND,
  LOG_MAX
} log_channel_e;

void D_InitLogging(void);
void D_EnableLogChannel(log_channel_e channel, const char *filename);
void D_Log(log_channel_e channel, const char *fmt, ...) VORN_PRINTF(2, 3);

#endif
