// Console front end: where all log text goes. Until the console widget exists
// the text is shown on standard output and kept for the console to take over.

#include "c_console.h"

#include <cstdio>
#include <cstring>

#include "lprintf.h"

static std::string pending;

const std::string &C_PendingText(void) { return pending; }

static void C_Keep(const char *text, size_t len)
{
  pending.append(text, len);
  if (pending.size() > C_PENDING_MAX) {
    // Drop whole lines from the front, so the console starts on a line.
    size_t cut = pending.size() - C_PENDING_MAX;
    size_t nl = pending.find('\n', cut);
    pending.erase(0, nl == std::string::npos ? cut : nl + 1);
  }
}

// No console shows the text yet, so it also reaches standard output as plain
// text: nothing would be visible otherwise.
static void C_Emit(const char *text, size_t len)
{
  fwrite(text, 1, len, stdout);
  fflush(stdout);
  C_Keep(text, len);
}

int C_VPrintf(const char *fmt, va_list va)
{
  char small[1024];
  va_list vc;
  va_copy(vc, va);
  int len = vorn_vsnprintf(small, sizeof(small), fmt, vc);
  va_end(vc);
  if (len < (int)sizeof(small)) {
    C_Emit(small, (size_t)len);
    return len;
  }
  std::string big((size_t)len + 1, '\0');
  va_copy(vc, va);
  vorn_vsnprintf(big.data(), big.size(), fmt, vc);
  va_end(vc);
  C_Emit(big.data(), (size_t)len);
  return len;
}

int C_Printf(const char *fmt, ...)
{
  va_list va;
  va_start(va, fmt);
  int r = C_VPrintf(fmt, va);
  va_end(va);
  return r;
}

void C_Write(const char *msg)
{
  C_Emit(msg, strlen(msg));
}

void C_Ticker(void) {}
