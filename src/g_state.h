// The shared game state: one set of globals read everywhere.
#ifndef G_STATE_H
#define G_STATE_H

#include "vtypes.h"

extern int gametic;
extern vboolean nodrawers;     // "-nodraw": no frame is drawn
extern vboolean nosfxparm;     // "-nosound", "-nosfx"
extern vboolean nomusicparm;   // "-nosound", "-nomusic"
extern vboolean demorecording;
extern vboolean demoplayback;
extern vboolean fastdemo;      // "-fastdemo": the clock advances one tic per read
extern vboolean netgame;
extern vboolean netserver;
extern vboolean paused;
extern int menuactive;

#endif
