// Cheat codes: the table of the 49 codes with their restrictions and
// handlers, and the two matchers the compatibility levels choose between
// (a register of the last letters, and per-code progress).
#ifndef M_CHEAT_H
#define M_CHEAT_H

#include <cstddef>
#include <cstdint>

#include "vtypes.h"

// When a code is refused.
typedef enum {
  always = 0,
  not_dm = 1,      // in deathmatch
  not_coop = 2,    // in a network game without deathmatch
  not_demo = 4,    // while a demo is recorded or played back
  not_menu = 8,    // while a menu is active
  not_deh = 16,    // when the command line has "-deh"
  not_net = not_dm | not_coop,
  cht_never = not_net | not_demo,
} cheat_when_t;

// A handler gets the row's argument, or for a code with parameters the
// parameter characters (param, NUL-terminated).
typedef void (*cheat_func_t)(int arg, const char *param);

typedef struct cheatseq_s {
  const char *cheat;      // the code; a patch may replace it
  const char *deh_cheat;  // the name a patch replaces it under, or null
  cheat_when_t when;
  cheat_func_t func;
  int arg;                // -n: the code takes n parameter characters
  // The register matcher's code and mask, computed on first use.
  uint64_t code, mask;
  size_t sequence_len;      // the built-in code's length
  size_t deh_sequence_len;  // the code's length when the first key came
  // The sequence matcher's progress.
  size_t chars_read;
  int param_chars_read;
  char parameter_buf[8];
} cheatseq_t;

#define CHEAT_ROWS 49
// The rows and a terminating row whose code is null.
extern cheatseq_t cheat[CHEAT_ROWS + 1];

// 1 for the levels that match with the register (7, 8, 9 and 11), set on
// the first key.
extern int zell_cheat_route[18];

// Hands a key-down to the matcher of the compatibility level; true when a
// code fired or a parameter character was taken.
vboolean M_FindCheats(int key);

#endif
