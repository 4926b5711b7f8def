// Player messages and names: every subsystem tells a player something by
// queueing a message for that player.
#ifndef P_USER_H
#define P_USER_H

#include <cstdarg>

#include "vtypes.h"

typedef struct player_message_s {
  char *content;   // a zone string owned by the record; markup-escaped unless
                   // queued by an M variant
  bool centered;   // meant to be shown centred
  bool processed;  // false when queued
  int sfx;         // sound to play with it, 0 none
} player_message_t;

// A queue holds at most this many messages; the oldest gives way. Only a
// body's spawn empties a queue, and the server's own slot never spawns.
#define P_MAXMESSAGES 256

// The family of queueing functions: P_ [Center] [M] [S] Printf | VPrintf |
// Echo | Write. Center marks the message centred; M stores already marked-up
// text as it is; S carries a sound. Echo adds a line end, Write does not.
void P_Printf(int playernum, const char *fmt, ...) VORN_PRINTF(2, 3);
void P_VPrintf(int playernum, const char *fmt, va_list args);
void P_Echo(int playernum, const char *message);
void P_Write(int playernum, const char *message);
void P_SPrintf(int playernum, int sfx, const char *fmt, ...) VORN_PRINTF(3, 4);
void P_SVPrintf(int playernum, int sfx, const char *fmt, va_list args);
void P_SEcho(int playernum, int sfx, const char *message);
void P_SWrite(int playernum, int sfx, const char *message);
void P_MPrintf(int playernum, const char *fmt, ...) VORN_PRINTF(2, 3);
void P_MVPrintf(int playernum, const char *fmt, va_list args);
void P_MEcho(int playernum, const char *message);
void P_MWrite(int playernum, const char *message);
void P_MSPrintf(int playernum, int sfx, const char *fmt, ...) VORN_PRINTF(3, 4);
void P_MSVPrintf(int playernum, int sfx, const char *fmt, va_list args);
void P_MSEcho(int playernum, int sfx, const char *message);
void P_MSWrite(int playernum, int sfx, const char *message);
void P_CenterPrintf(int playernum, const char *fmt, ...) VORN_PRINTF(2, 3);
void P_CenterVPrintf(int playernum, const char *fmt, va_list args);
void P_CenterEcho(int playernum, const char *message);
void P_CenterWrite(int playernum, const char *message);
void P_CenterSPrintf(int playernum, int sfx, const char *fmt, ...) VORN_PRINTF(3, 4);
void P_CenterSVPrintf(int playernum, int sfx, const char *fmt, va_list args);
void P_CenterSEcho(int playernum, int sfx, const char *message);
void P_CenterSWrite(int playernum, int sfx, const char *message);
void P_CenterMPrintf(int playernum, const char *fmt, ...) VORN_PRINTF(2, 3);
void P_CenterMVPrintf(int playernum, const char *fmt, va_list args);
void P_CenterMEcho(int playernum, const char *message);
void P_CenterMWrite(int playernum, const char *message);
void P_CenterMSPrintf(int playernum, int sfx, const char *fmt, ...) VORN_PRINTF(3, 4);
void P_CenterMSVPrintf(int playernum, int sfx, const char *fmt, va_list args);
void P_CenterMSEcho(int playernum, int sfx, const char *message);
void P_CenterMSWrite(int playernum, int sfx, const char *message);

// Appends to the player's queue. The queueing family has already printed
// the text on standard output, once and unescaped, so this prints nothing.
void P_AddMessage(int playernum, player_message_t *message);
void P_DestroyMessage(player_message_t *message);
// Empties the queue, last message first; run when the player's body spawns.
void P_ClearMessages(int playernum);

// Takes ownership of name (a zone string) without copying it.
void P_SetName(int playernum, char *name);
// Renames a player, tells the console player and the peers.
void P_SetPlayerName(int playernum, const char *name);
// The console player says something to everyone.
void P_SendMessage(const char *message);
// Registers the script functions "name" and "say" with the script host.
void P_RegisterFunctions(void);

#endif
