// The executable's and the temporary folder, bringing a window to the front,
// and the search for a data file along a fixed list of places.
#ifndef I_SYSFILE_H
#define I_SYSFILE_H

#include "vtypes.h"

// The executable's folder, computed once.
const char *I_VornExeDir(void);
// The folder part of an argument 0, by its last "/" or "\\"; the current
// folder when less than 2 characters are left, "." when that is unknown.
// I_VornExeDir falls back to it when the system cannot name the executable.
char *I_ExeDirFromArgv0(const char *argv0);
// The system's temporary folder, read once.
const char *I_GetTempDir(void);
vboolean HasTrailingSlash(const char *path);
// Brings a window to the front; the platform offers no such call here.
void I_SwitchToWindow(void *window);

// The first existing file among the search places, as a new zone text
// (PU_STATIC), or null. `ext` (with its dot, ".wad") is tried after the
// bare name in each place.
char *I_FindFile(const char *name, const char *ext);
char *I_FindFile2(const char *name, const char *ext);
char *I_FindFileInternal(const char *name, const char *ext);

#endif
