// Levelled text output, the fatal-error exit, a bounded C99 formatter and the
// debug log channels.

#include "lprintf.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "c_console.h"
#include "i_system.h"

// Console text passes through vlprintf, which filters it by two level masks; the -1 here sets
// every bit, so all levels are shown. I_Error formats its message, prints it through lprintf,
// calls the hook and then exits. Both paths build their text with vorn_vsnprintf, which bounds the
// output yet returns the full length. The debug channels are separate: a table of files that D_Log
// writes to directly and that is closed at exit.
int cons_output_mask = -1;
int cons_error_mask = 0;

// Whether the console output ends a line: progress texts ("R_InitData:
// Textures Flats ") leave it open, and a fatal message then starts on a
// line of its own.
static vboolean output_at_line_start = vtrue;

// Each formatting pass works on its own va_copy, since a va_list can be walked only once. The
// result is the text's length, or 0 when the console mask hides the level.
int vlprintf(unsigned pri, const char *s, va_list va)
{
  if (pri & (unsigned)cons_error_mask) {
    va_list vc;
    va_copy(vc, va);
    vfprintf(stderr, s, vc);
    va_end(vc);
    fflush(stderr);
  }
  if (!(pri & (unsigned)cons_output_mask))
    return 0;
  char small[1024];
  va_list vc;
  va_copy(vc, va);
  int len = vorn_vsnprintf(small, sizeof(small), s, vc);
  va_end(vc);
  std::string big;
  const char *text = small;
  // A length of 1023 still fits with its NUL; from 1024 on the text is formatted again into a
  // block of exactly the needed size.
  if (len >= (int)sizeof(small)) {
    big.assign((size_t)len + 1, '\0');
    va_copy(vc, va);
    vorn_vsnprintf(big.data(), big.size(), s, vc);
    va_end(vc);
    text = big.data();
  }
  // An empty text writes nothing, so it leaves the line state alone.
  if (len > 0)
    output_at_line_start = text[len - 1] == '\n';
  C_Write(text);
  return len;
}

int lprintf(unsigned pri, const char *s, ...)
{
  va_list va;
  va_start(va, s);
  int r = vlprintf(pri, s, va);
  va_end(va);
  return r;
}

void (*I_ErrorHook)(const char *message);

void I_Error(const char *error, ...)
{
  char errmsg[2048];
  va_list va;
  va_start(va, error);
  vorn_vsnprintf(errmsg, sizeof(errmsg), error, va);
  va_end(va);
  // The message goes in as an argument, not as the format, so percent signs in it are not
  // interpreted a second time.
  lprintf(LO_ERROR, "%s%s\n", output_at_line_start ? "" : "\n", errmsg);
  if (I_ErrorHook)
    I_ErrorHook(errmsg);
  I_SafeExit(-1);
}

int D_ParseOutputMask(const char *letters)
{
  int mask = 0;
  for (const char *p = letters; *p; p++) {
    // Lower-case letters are raised first, and the position in LO_LETTERS is the bit number: "we"
    // finds positions 2 and 3 and gives 4 + 8 = 12.
    const char *at = strchr(LO_LETTERS, *p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    if (at && *at)
      mask |= 1 << (at - LO_LETTERS);
  }
  return mask;
}

//
// Bounded formatter
//

static char *backbuffer;
// Kept between calls together with backbuffer, so a size reached once is where the next retry
// starts.
static size_t backsize = 1024;

// A runtime whose formatter keeps failing would otherwise be retried forever.
enum { MAX_BACKBUFFER_TRIES = 16 };

int vorn_vsnprintf(char *buf, size_t max, const char *fmt, va_list va)
{
  assert((max == 0 && buf == NULL) || (max != 0 && buf != NULL));
  assert(fmt != NULL);

  va_list vc;
  va_copy(vc, va);
  int rv = vsnprintf(buf, max, fmt, vc);
  va_end(vc);

  // Only a negative result gets here; a C99 formatter reports a text that is too long by its full
  // length instead.
  for (int tries = 0; rv < 0 && tries < MAX_BACKBUFFER_TRIES; tries++) {
    // Sizes no larger than the caller's buffer are skipped, as that much room has already failed.
    if (backsize > max) {
      char *nb = (char *)realloc(backbuffer, backsize);
      if (!nb)
        break;
      backbuffer = nb;
      va_copy(vc, va);
      rv = vsnprintf(backbuffer, backsize, fmt, vc);
      va_end(vc);
      if (rv >= 0 && buf) {
        size_t n = (size_t)rv < max - 1 ? (size_t)rv : max - 1;
        memcpy(buf, backbuffer, n);
        buf[n] = 0;
      }
    }
    backsize *= 2;
  }
  if (rv < 0) {
    // Give up with an empty text rather than loop: the caller sees length 0.
    if (buf)
      buf[0] = 0;
    return 0;
  }

  // Ten characters into a buffer of 8 leave 7 and the NUL, and the result is still 10, which is
  // how callers detect the cut.
  if (buf && (size_t)rv >= max)
    buf[max - 1] = 0;
  return rv;
}

int vorn_snprintf(char *buf, size_t max, const char *fmt, ...)
{
  va_list va;
  va_start(va, fmt);
  int r = vorn_vsnprintf(buf, max, fmt, va);
  va_end(va);
  return r;
}

//
// Debug log channels
//

static std::vector<FILE *> *log_files;

static void close_log(FILE *fh)
{
  if (fh) {
    fflush(fh);
    fclose(fh);
  }
}

static void close_logs(void)
{
  if (!log_files)
    return;
  for (FILE *fh : *log_files)
    close_log(fh);
  delete log_files;
  log_files = NULL;
}

void D_InitLogging(void)
{
  // Returning while the table exists keeps the open files and avoids registering close_logs twice.
  if (log_files)
    return;
  log_files = new std::vector<FILE *>(LOG_MAX, nullptr);
  atexit(close_logs);
}

void D_EnableLogChannel(log_channel_e channel, const char *filename)
{
  if (!log_files)
    D_InitLogging();
  if ((unsigned)channel >= LOG_MAX)
    I_Error("D_Log: Invalid channel %d (valid: 0 - %d)", (int)channel, LOG_MAX - 1);
  FILE *fh = fopen(filename, "w");
  if (!fh) {
    I_Error("Error opening log file %s: %s.\n", filename, strerror(errno));
    return;
  }
  // The old file is closed only once the new one is open; on a channel not yet in use this is
  // null.
  close_log((*log_files)[channel]);
  (*log_files)[channel] = fh;
}

void D_Log(log_channel_e channel, const char *fmt, ...)
{
  // Without a table all logging is dropped silently, before the channel number is even checked.
  if (!log_files)
    return;
  // Negative channels are as invalid as those past the table.
  if ((unsigned)channel >= LOG_MAX) {
    I_Error("D_Log: Invalid channel %d (valid: 0 - %d)", (int)channel, LOG_MAX - 1);
    return;
  }
  FILE *fh = (*log_files)[channel];
  if (!fh)
    return;
  va_list va;
  va_start(va, fmt);
  vfprintf(fh, fmt, va);
  va_end(va);
  // Flushed after every entry, so that a later crash does not lose it.
  fflush(fh);
}
