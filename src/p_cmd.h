// Queued player commands of network games.
#ifndef P_CMD_H
#define P_CMD_H

#include "d_interim.h"

void P_BuildCommand(void);
void P_ClearRunCommands(int playernum);
unsigned int P_GetPlayerRunCommandCount(int playernum);
void N_LogPlayerPosition(player_t *player);

#endif
