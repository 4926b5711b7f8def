// The program's argument vector and option look-ups.
#ifndef M_ARGV_H
#define M_ARGV_H

extern int myargc;
extern char **myargv;

// Index of an option (case-insensitive) in myargv, 0 when absent.
int M_CheckParm(const char *check);

#endif
