// The player record. Only the fields that the message queue and the names
// need are here so far; the rest arrive with player thinking.
#ifndef D_PLAYER_H
#define D_PLAYER_H

#include <vector>

#include "p_mobj.h"
#include "vtypes.h"

#define MAXPLAYERS 4

struct player_message_s;

typedef struct player_s {
  mobj_t *mo;  // the player's body in the world
  // Queued messages, owned; emptied when the body is next spawned.
  std::vector<struct player_message_s *> *messages;
  char *name;  // a zone string owned by the record, null until set
} player_t;

extern player_t players[MAXPLAYERS];
extern vboolean playeringame[MAXPLAYERS];

#endif
