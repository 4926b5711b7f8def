// The program's argument list, option look-ups and the splitting of a
// command-line text into arguments.
#ifndef M_ARGV_H
#define M_ARGV_H

#include "vtypes.h"

extern int myargc;
extern char **myargv;   // a zone block of myargc pointers; it may grow

// Index of the last argument (1 and up) equal to `check` ignoring case; 0 when absent.
int M_CheckParm(const char *check);
// The same over a given list, down to index 0; -1 when absent or the list is unusable.
int M_CheckParmEx(const char *check, char **params, int paramscount);
// Appends a zone copy of `param` to myargv; returns the new myargc.
int M_AddParam(const char *param);

// An option's value read as atoi reads it (white space, a sign, the digits up
// to the first other character; no digits give 0), except that a number that
// does not fit an int is refused with false instead of read as whatever the
// conversion leaves (a long run of digits came out as -1).
vboolean M_ArgToInt(const char *text, int *value);

// Splits a command-line text by the quoting rules of the original platform.
// With `argv` and `args` null it only counts: `*numargs` arguments needing
// `*numchars` characters, NULs included. With room for those it also stores
// each argument, NUL-terminated, one after another in `args`.
void M_ParseCmdLine(const char *cmdstart, char **argv, char *args, int *numargs, int *numchars);

// Response files are expanded one at a time until no "@" argument is left.
// A file that names itself, directly or not, would expand forever, so more
// than this many expansions are fatal.
#define MAX_RESPONSE_EXPANSIONS 64
// No command line of a real use comes near these, and each expansion logs
// the whole list: beyond them the expansion is fatal too.
#define MAX_RESPONSE_ARGS 4096
#define MAX_RESPONSE_BYTES (1 << 20)
// The longest response file read (its blanks are not arguments).
#define MAX_RESPONSE_FILE_BYTES ((size_t)4 << 20)

// Whether any argument after the program name begins with "@".
int M_HasResponseFileArg(void);
// Calls `expand_first` while an "@" argument remains, at most
// MAX_RESPONSE_EXPANSIONS times.
void M_ExpandResponseFiles(void (*expand_first)(void));

#endif
