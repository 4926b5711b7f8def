// The program's argument list, option look-ups and the splitting of a
// command-line text into arguments.

#include "m_argv.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "lprintf.h"
#include "z_zone.h"

int myargc;
char **myargv;

int M_CheckParm(const char *check)
{
  // The last match wins, so a later option overrides an earlier one.
  for (int i = myargc - 1; i > 0; i--)
    if (!strcasecmp(check, myargv[i]))
      return i;
  return 0;
}

int M_CheckParmEx(const char *check, char **params, int paramscount)
{
  if (paramscount <= 0 || !check || !params || !params[0])
    return -1;
  for (int i = paramscount - 1; i >= 0; i--)
    if (params[i] && !strcasecmp(check, params[i]))
      return i;
  return -1;
}

int M_AddParam(const char *param)
{
  myargv = (char **)Z_Realloc(myargv, sizeof(myargv[0]) * ((size_t)myargc + 1), PU_STATIC, NULL);
  myargv[myargc] = Z_Strdup(param, PU_STATIC, NULL);
  return ++myargc;
}

// Bytes 128 to 255 count as negative, so they are never separators.
static inline bool M_IsCmdSeparator(char c)
{
  return c == ' ' || (c >= 9 && c <= 13);
}

void M_ParseCmdLine(const char *cmdstart, char **argv, char *args, int *numargs, int *numchars)
{
  const char *p = cmdstart;
  bool store = argv && args;
  int nargs = 0;
  int nchars = 0;

  auto emit = [&](char c) {
    if (store)
      *args++ = c;
    nchars++;
  };

  for (;;) {
    while (M_IsCmdSeparator(*p))
      p++;
    if (!*p)
      break;

    if (store)
      argv[nargs] = args;
    nargs++;

    bool inquote = false;
    for (;;) {
      unsigned slashes = 0;
      while (*p == '\\') {
        p++;
        slashes++;
      }
      if (*p == '"') {
        for (unsigned i = 0; i < slashes / 2; i++)
          emit('\\');
        if (slashes % 2) {
          emit('"');   // escaped: a literal quote
          p++;
        } else if (!inquote) {
          inquote = true;
          p++;
        } else {
          // A doubled quote inside a quoted part is one literal quote; either
          // way the quoted part ends here.
          if (p[1] == '"') {
            emit('"');
            p += 2;
          } else {
            p++;
          }
          inquote = false;
        }
        continue;
      }
      for (unsigned i = 0; i < slashes; i++)
        emit('\\');
      if (!*p || (!inquote && M_IsCmdSeparator(*p)))
        break;
      emit(*p++);
    }
    emit('\0');
  }

  *numargs = nargs;
  *numchars = nchars;
}

int M_HasResponseFileArg(void)
{
  for (int i = 1; i < myargc; i++)
    if (myargv[i] && myargv[i][0] == '@')
      return 1;
  return 0;
}

void M_ExpandResponseFiles(void (*expand_first)(void))
{
  for (int n = 0; M_HasResponseFileArg(); n++) {
    if (n >= MAX_RESPONSE_EXPANSIONS) {
      I_Error("Response files expanded more than %d times: a response file names itself, "
              "directly or through another one",
              MAX_RESPONSE_EXPANSIONS);
      return;   // only reached while the process is already exiting
    }
    expand_first();
  }
}

vboolean M_ArgToInt(const char *text, int *value)
{
  errno = 0;
  long long v = strtoll(text, NULL, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
    return vfalse;
  *value = (int)v;
  return vtrue;
}
