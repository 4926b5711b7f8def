// Additions to the game flow: the level statistics file of "-levelstat", the
// keys that restart the level or go to the next one, the rule that lets a
// tag-0 line act on the sector behind it, warnings through the log, and a few
// system and path functions.
#ifndef G_K7N_H
#define G_K7N_H

#include <cstdarg>

#include "r_defs.h"
#include "vtypes.h"

// One finished level of the statistics file.
typedef struct {
  char map[16];
  int kill[4];    // per player slot: kills less raised monsters' kills
  int item[4];
  int secret[4];
  int stat[8];    // sums of kills, items, secrets; level tics; total tics; the level's totals
} timetable_t;

extern timetable_t *stats;
extern int numlevels;
extern int levels_max;
extern int stats_level;  // "-levelstat"

// Set by ProcessNoTagLines: the caller works on the one sector it gave.
extern int zerotag_manual;

void k7n_G_DoCompleted(void);
void k7n_WriteStats(void);
void k7n_G_DoWorldDone(void);

// The level keys; true when the key started something.
vboolean G_ReloadLevel(void);
// The next-level key: false (the key goes on to the game) outside a local
// game's level and when the data files lack the next map.
vboolean G_GotoNextLevel(void);
// Whether the data files hold the map P_SetupLevel would load.
vboolean G_MapExists(int episode, int map);

vboolean ProcessNoTagLines(line_t *line, sector_t **sec, int *secnum);

// A warning at the error level, at most 1024 characters.
void I_Warning(const char *message, ...) VORN_PRINTF(1, 2);
void I_vWarning(const char *message, va_list args);

// Message box buttons and styles, as the original platform numbered them.
#define MB_OK 0
#define IDOK 1
// Without a desktop the text goes to the log and the box answers "OK".
int I_MessageBox(const char *text, unsigned int type);
// The game window's handle; this platform has none to give.
void *WIN32_GetHWND(void);
// The text of the last system error, valid until the next call.
const char *WINError(void);

// Paths, with both slashes and the backslash as separators.
const char *PathFindFileName(const char *path);
void NormalizeSlashes2(char *path);
unsigned int AfxGetFileName(const char *path, char *title, unsigned int max);
void AbbreviateName(char *lpszCanon, int cchMax, vboolean bAtLeastName);
unsigned int GetFullPath(const char *name, const char *ext, char *buffer, unsigned int length);

// A debug aid: appends the text to a fixed file.
void k7n_assert(const char *format, ...) VORN_PRINTF(1, 2);

#endif
