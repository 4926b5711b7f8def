// The level life cycle, player spawning and the level keys.
#ifndef G_LEVEL_H
#define G_LEVEL_H

#include "vtypes.h"

void G_DoLoadLevel(void);
void G_DoNewGame(void);
void G_DoCompleted(void);
void G_DoWorldDone(void);
void G_DoReborn(int playernum);
void G_ChangedPlayerColour(int pn, int cl);
vboolean G_GotoNextLevel(void);
vboolean G_ReloadLevel(void);

#endif
