// The level life cycle, player spawning and the level keys.
#ifndef G_LEVEL_H
#define G_LEVEL_H

#include "g_state.h"
#include "vtypes.h"

// Starts a game at once, at the given skill, episode and map.
void G_InitNew(skill_t skill, int episode, int map);
// Reloads the game options from their configured defaults and the command
// line, and derives the compatibility switches.
void G_ReloadDefaults(void);
// Helper dogs for a single player: "-dog" or "-dogs" with a number (1 when
// none follows), else the configured number.
int G_GetHelpers(void);

void G_DoLoadLevel(void);
void G_DoNewGame(void);
void G_DoCompleted(void);
void G_DoWorldDone(void);
void G_DoReborn(int playernum);
void G_ChangedPlayerColour(int pn, int cl);
vboolean G_GotoNextLevel(void);
vboolean G_ReloadLevel(void);

#endif
