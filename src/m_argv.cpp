// The program's argument vector and option look-ups.

#include "m_argv.h"

#include <strings.h>

int myargc;
char **myargv;

int M_CheckParm(const char *check)
{
  for (int i = 1; i < myargc; i++)
    if (!strcasecmp(check, myargv[i]))
      return i;
  return 0;
}
