// The shared game state: one set of globals read everywhere.

#include "g_state.h"

GameMode_t gamemode = indetermined;
GameMission_t gamemission = vorn;
int gametic;
vboolean nodrawers;
vboolean nosfxparm;
vboolean nomusicparm;
vboolean demorecording;
vboolean demoplayback;
vboolean fastdemo;
vboolean netgame;
vboolean netserver;
vboolean solonet;
vboolean paused;
int menuactive;

int consoleplayer;
int displayplayer;
