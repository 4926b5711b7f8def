// The level life cycle (new games, level load, level end with the
// intermission's statistics, the next map) and the spawning and rebirth of
// players.
#ifndef G_LEVEL_H
#define G_LEVEL_H

#include <deque>

#include "d_player.h"
#include "g_k7n.h"
#include "g_state.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

extern wbstartstruct_t wminfo;  // the level-end record; next survives a completion that leaves it
extern vboolean secretexit;
extern skill_t d_skill;         // the deferred new game
extern int d_episode, d_map;
extern int levelstarttic;       // gametic when the level was loaded
extern int starttime;           // the real-time clock at the first level of a timed demo
extern unsigned starttime_ms;   // the millisecond clock at the same moment

// Par times in seconds: [episode][map], and by map - 1 for the second game.
extern int pars[5][10];
extern int cpars[34];

extern int skyflatnum;          // the flat that marks sky surfaces

// Dead player bodies left in the level, oldest first; null when none are kept.
extern std::deque<mobj_t *> *corpse_queue;

void G_DeferedInitNew(skill_t skill, int episode, int map);
void G_DoNewGame(void);
// Starts a game at once, at the given skill, episode and map.
void G_InitNew(skill_t skill, int episode, int map);
void G_DoLoadLevel(void);
void G_ExitLevel(void);
void G_SecretExitLevel(void);
void G_DoCompleted(void);
void G_PlayerFinishLevel(int player);
void G_WorldDone(void);
void G_DoWorldDone(void);
// Reloads the game options from their configured defaults and the command
// line, and derives the compatibility switches.
void G_ReloadDefaults(void);
// Helper dogs for a single player: "-dog" or "-dogs" with a number (1 when
// none follows), else the configured number.
int G_GetHelpers(void);
void G_SetFastParms(int fast_pending);

// Players
void G_PlayerReborn(int player);
vboolean G_CheckSpot(int playernum, const mapthing_t *mthing);
void G_DeathMatchSpawnPlayer(int playernum);
void G_DoReborn(int playernum);
void G_ClearCorpses(void);
void G_ChangedPlayerColour(int pn, int cl);

#endif
