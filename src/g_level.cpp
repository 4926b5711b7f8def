// The level life cycle. Stand-ins until map loading and spawning are built:
// each action is consumed so that the game-action loop ends, and the state
// it leads to is entered without a map.

#include "g_level.h"

#include <cstdlib>
#include <cstring>

#include "am_map.h"
#include "d_main.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"
#include "i_timer.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "m_random.h"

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

// Stand-in: the game starts on the given map without loading it.
void G_InitNew(skill_t skill, int episode, int map)
{
  gameskill = skill;
  gameepisode = episode;
  gamemap = map;
  usergame = vtrue;
  paused = 0;
  G_DoLoadLevel();
}

int G_GetHelpers(void)
{
  int p = M_CheckParm("-dog");
  if (!p)
    p = M_CheckParm("-dogs");
  if (p)
    return p < myargc - 1 ? atoi(myargv[p + 1]) : 1;
  return default_dogs;
}

// "-complevel" with a level from -1 (the best) to the last one overrides the
// configured level; anything else is refused and the configured level kept.
static int G_CompatibilityLevel(void)
{
  int level = default_compatibility_level;
  int p = M_CheckParm("-complevel");
  if (p && p < myargc - 1) {
    int asked = atoi(myargv[p + 1]);
    if (asked >= -1 && asked < MAX_COMPATIBILITY_LEVEL)
      level = asked;
    else if (asked >= MAX_COMPATIBILITY_LEVEL)
      lprintf(LO_WARN, "G_ReloadDefaults: -complevel %d is not a level, ignored\n", asked);
  }
  return level == -1 ? best_compatibility : level;
}

void G_ReloadDefaults(void)
{
  weapon_recoil = default_weapon_recoil;
  player_bobbing = default_player_bobbing;
  leave_weapons = default_leave_weapons;
  variable_friction = default_variable_friction;
  allow_pushers = default_allow_pushers;
  monsters_remember = default_monsters_remember;
  monster_infighting = default_monster_infighting;
  dog_jumping = default_dog_jumping;
  distfriend = default_distfriend;
  monster_backing = default_monster_backing;
  monster_avoid_hazards = default_monster_avoid_hazards;
  monster_friction = default_monster_friction;
  help_friends = default_help_friends;
  monkeys = default_monkeys;
  dogs = netgame ? 0 : G_GetHelpers();

  nomonsters = clnomonsters = M_CheckParm("-nomonsters") != 0;
  respawnparm = clrespawnparm = M_CheckParm("-respawn") != 0;
  fastparm = clfastparm = M_CheckParm("-fast") != 0;

  if (startskill == sk_none)
    startskill = defaultskill - 1;

  demoplayback = singledemo = netdemo = vfalse;
  for (int i = 1; i < MAXPLAYERS; i++)
    playeringame[i] = vfalse;
  consoleplayer = 0;

  compatibility_level = G_CompatibilityLevel();
  if (compatibility_level > parnix_1_compatibility)
    memcpy(comp, default_comp, sizeof(comp));
  G_Compatibility();

  demo_insurance = default_demo_insurance == 1 ? 1 : 0;

  rngseed += I_GetRandomTimeSeed() + gametic;
}
