// The shared game state: one set of globals read everywhere.

#include "g_state.h"

// Gives the shared globals their storage and start values; those without an initialiser start at
// zero, so until other code writes here no game mode is identified and no action is pending.
GameMode_t gamemode = indetermined;
GameMission_t gamemission = vorn;
int gametic;
int basetic;
int demo_insurance;
// Set explicitly because GS_BAD is -1: a zeroed gamestate would already read as GS_LEVEL.
gamestate_t gamestate = GS_BAD;
gameaction_t gameaction = ga_nothing;
int consoleplayer;
int displayplayer;
int paused;
vboolean usergame;
int deathmatch;
int gameskill, gameepisode, gamemap;
vboolean respawnmonsters;
vboolean nomonsters, respawnparm, fastparm;

vboolean nodrawers;
vboolean noblit;
vboolean nosfxparm;
vboolean nomusicparm;
vboolean demorecording;
vboolean demoplayback;
vboolean singledemo;
vboolean timingdemo;
vboolean fastdemo;
vboolean democontinue;
vboolean netgame;
vboolean solonet;
vboolean netserver;
net_sync_type_e netsync = NET_SYNC_TYPE_NONE;
int menuactive;

int totalkills, totalitems, totalsecret, totallive;
int totalleveltimes;
