// The level life cycle. Stand-ins until map loading and spawning are built:
// each action is consumed so that the game-action loop ends, and the state
// it leads to is entered without a map.

#include "g_level.h"

#include "am_map.h"
#include "g_state.h"

void G_DoLoadLevel(void)
{
  gameaction = ga_nothing;
  gamestate = GS_LEVEL;
  basetic = gametic;
}
void G_DoNewGame(void) { G_DoLoadLevel(); }
void G_DoCompleted(void) { gameaction = ga_nothing; gamestate = GS_INTERMISSION; }
void G_DoWorldDone(void) { G_DoLoadLevel(); }
void G_DoReborn(int playernum) { players[playernum].playerstate = PST_LIVE; }
void G_ChangedPlayerColour(int pn, int cl) { mapcolor_plyr[pn] = cl; }
vboolean G_GotoNextLevel(void) { return vfalse; }
vboolean G_ReloadLevel(void) { return vfalse; }
