// The shared game state: one set of globals read everywhere.

#include "g_state.h"

int gametic;
vboolean nodrawers;
vboolean nosfxparm;
vboolean nomusicparm;
vboolean demorecording;
vboolean demoplayback;
vboolean fastdemo;
vboolean netgame;
vboolean netserver;
vboolean paused;
int menuactive;
