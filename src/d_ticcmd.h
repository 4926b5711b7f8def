// The tic command: one player's input for one tic, as built locally, stored
// in demos and sent over the network. Its 8-byte layout is part of both.
#ifndef D_TICCMD_H
#define D_TICCMD_H

#include <cstdint>

typedef struct ticcmd_s {
  int8_t forwardmove;   // + forward, - backward
  int8_t sidemove;      // + right, - left
  int16_t angleturn;    // upper 16 bits of an angle; + turns left
  int16_t consistancy;  // never set by the builder
  uint8_t chatchar;
  uint8_t buttons;
} ticcmd_t;

static_assert(sizeof(ticcmd_t) == 8, "ticcmd_t is 8 bytes in demos and packets");

typedef enum {
  BT_ATTACK = 1,
  BT_USE = 2,
  BT_CHANGE = 4,        // the new weapon is in BT_WEAPONMASK
  BT_WEAPONMASK = 0x78,
  BT_WEAPONSHIFT = 3,
  BT_WEAPONMASK_OLD = 0x38,  // older demos have three weapon bits
  BT_SPECIAL = 0x80,    // the byte is a special event, not buttons
  BT_SPECIALMASK = 3,
  BTS_LOADGAME = 0,
  BTS_PAUSE = 1,
  BTS_SAVEGAME = 2,
  BTS_RESTARTLEVEL = 3,
  BTS_SAVEMASK = 0x1c,  // savegame slot of a save or load event
  BTS_SAVESHIFT = 2,
} buttoncode_t;

#endif
