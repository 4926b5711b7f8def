// The shared game state: one set of globals read everywhere.
#ifndef G_STATE_H
#define G_STATE_H

#include "vtypes.h"

typedef enum {
  shareware,     // the first game, its first episode only
  registered,    // the first game, three episodes
  commercial,    // the second game
  retail,        // the enlarged first game, four episodes
  indetermined,  // not identified
} GameMode_t;

typedef enum { vorn, vorn2, pack_rux, pack_kast, pack_vulme, dask, quop, none } GameMission_t;

extern GameMode_t gamemode;
extern GameMission_t gamemission;

extern int gametic;
extern vboolean nodrawers;     // "-nodraw": no frame is drawn
extern vboolean nosfxparm;     // "-nosound", "-nosfx"
extern vboolean nomusicparm;   // "-nosound", "-nomusic"
extern vboolean demorecording;
extern vboolean demoplayback;
extern vboolean fastdemo;      // "-fastdemo": the clock advances one tic per read
extern vboolean netgame;
extern vboolean netserver;
extern vboolean solonet;       // "-solo-net": a network game of one, run locally
extern vboolean paused;
extern int menuactive;

extern int consoleplayer;  // the local player
extern int displayplayer;  // the player whose view is shown

#endif
