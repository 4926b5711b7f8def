// Savegame stream and files. Stand-ins until savegames are built: a request
// is consumed without touching any file.

#include "g_save.h"

#include "d_ticcmd.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"

byte savegameslot;
char savedescription[32];
vboolean forced_loadgame;
vboolean command_loadgame;

void G_DoLoadGame(void) { gameaction = ga_nothing; }
void G_DoSaveGame(vboolean) { gameaction = ga_nothing; }

// During playback, and from the command line, the load happens at the next
// tic; otherwise it travels as a special event so every peer loads it.
void G_LoadGame(int slot, vboolean command)
{
  if (demoplayback || command) {
    gameaction = ga_loadgame;
    forced_loadgame = vfalse;
    savegameslot = (byte)slot;
    demoplayback = vfalse;
    netgame = vfalse;
  } else {
    special_event = BT_SPECIAL | BTS_LOADGAME | (slot & 7) << BTS_SAVESHIFT;
    forced_loadgame = netgame;
  }
  command_loadgame = command;
  R_SmoothPlaying_Reset(NULL);
}
