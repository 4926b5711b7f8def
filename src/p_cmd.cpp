// Queued player commands. Stand-ins until netplay is built: no queue exists,
// so nothing is built, cleared or waiting.

#include "p_cmd.h"

void P_BuildCommand(void) {}
void P_ClearRunCommands(int) {}
unsigned int P_GetPlayerRunCommandCount(int) { return 0; }
void N_LogPlayerPosition(player_t *) {}
