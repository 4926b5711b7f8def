// The shared game state: one set of globals read everywhere.
#ifndef G_STATE_H
#define G_STATE_H

#include "d_player.h"
#include "vtypes.h"

typedef enum {
  shareware,     // the first game, its first episode only
  registered,    // the first game, three episodes
  commercial,    // the second game
  retail,        // the enlarged first game, four episodes
  indetermined,  // not identified
} GameMode_t;

typedef enum { vorn, vorn2, pack_rux, pack_kast, pack_vulme, dask, quop, none } GameMission_t;

// A fixed int type: callers may pass any number, which the functions taking
// it check and refuse; an enum without one could not even hold it.
typedef enum : int {
  sk_none = -1,  // the configured default skill
  sk_baby,
  sk_easy,
  sk_medium,
  sk_hard,
  sk_nightmare,
} skill_t;

typedef enum {
  GS_BAD = -1,
  GS_LEVEL,
  GS_INTERMISSION,
  GS_FINALE,
  GS_DEMOSCREEN,
} gamestate_t;

typedef enum {
  ga_nothing,
  ga_loadlevel,
  ga_newgame,
  ga_loadgame,
  ga_savegame,
  ga_playdemo,
  ga_completed,
  ga_victory,
  ga_worlddone,
} gameaction_t;

typedef enum {
  NET_SYNC_TYPE_NONE,
  NET_SYNC_TYPE_COMMAND,
  NET_SYNC_TYPE_DELTA,
} net_sync_type_e;

extern GameMode_t gamemode;
extern GameMission_t gamemission;

extern int gametic;
extern int demo_insurance;  // 1: per-class random seeds and the tic term (set from the configuration)
extern int basetic;        // tics in which the world stood still, so gametic - basetic counts world tics
extern gamestate_t gamestate;
extern gameaction_t gameaction;
extern int consoleplayer;  // the local player
extern int displayplayer;  // the player whose view is shown
extern int paused;         // bit 0: the synchronised pause; bit 1: the local pause of demos and the title
extern vboolean usergame;
extern int deathmatch;
extern int gameskill, gameepisode, gamemap;
extern vboolean respawnmonsters;
extern vboolean nomonsters, respawnparm, fastparm;  // "-nomonsters", "-respawn", "-fast"

extern vboolean nodrawers;     // "-nodraw": no frame is drawn
extern vboolean noblit;
extern vboolean nosfxparm;     // "-nosound", "-nosfx"
extern vboolean nomusicparm;   // "-nosound", "-nomusic"
extern vboolean demorecording;
extern vboolean demoplayback;
extern vboolean singledemo;
extern vboolean timingdemo;
extern vboolean fastdemo;      // "-fastdemo": the clock advances one tic per read
extern vboolean democontinue;
extern vboolean netgame;
extern vboolean solonet;       // "-solo-net": a network game of one, run locally
extern vboolean netserver;
extern net_sync_type_e netsync;
extern int menuactive;     // 0 none, 1 over the game, 2 a full-screen page

// Level totals, and the tics of all finished levels of this game.
extern int totalkills, totalitems, totalsecret, totallive;
extern int totalleveltimes;

#endif
