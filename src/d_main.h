// Start-up sequence: from the process set-up to the choice of what the first
// tic does, every subsystem brought up in a fixed order.
#ifndef D_MAIN_H
#define D_MAIN_H

#include "vtypes.h"

// What the command line asked the game to start with.
extern int startskill;    // a skill_t; sk_none takes the configured default
extern int startepisode;
extern int startmap;
extern vboolean autostart;
extern vboolean modifiedgame;  // add-on data files are loaded
extern vboolean devparm;
extern vboolean clnomonsters, clrespawnparm, clfastparm;  // the command line's own copies
extern char *demo_continue_name;
extern vboolean graphics_initialized;
extern const char *vornverstr;  // the title of the running game

// Set here from the command line and the configuration, read by the renderer
// and the map loader.
extern int viewangleoffset;        // "-viewangle": eighths of a turn
extern vboolean forceOldBsp;       // "-forceoldbsp": never the GL nodes
extern int general_translucency;   // from the "translucency" setting

void D_VornMain(void);
void D_VornMainSetup(void);
void L_SetupConsoleMasks(void);
// For a warp without a map number: the first map of an add-on, else the first map.
void GetFirstMap(int *episode, int *map);

#endif
