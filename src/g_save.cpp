// Savegame stream and files. The requests and the slot names are built; the
// stream itself is a stand-in until savegames are built: a save or load
// action is consumed without touching any file.

#include "g_save.h"

#include <cstdio>

#include "d_files.h"
#include "d_strings.h"
#include "lprintf.h"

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

// The save travels in the next tic command, so that every peer saves at the
// same tic; a demo being played back saves at once.
void G_SaveGame(int slot, const char *description)
{
  snprintf(savedescription, sizeof(savedescription), "%s", description);
  if (demoplayback) {
    savegameslot = (byte)slot;
    G_DoSaveGame(vtrue);
  }
  special_event = BT_SPECIAL | BTS_SAVEGAME | (slot & 7) << BTS_SAVESHIFT;
}

void G_ForcedLoadGame(void)
{
  gameaction = ga_loadgame;
  forced_loadgame = vtrue;
}

int G_SaveGameName(char *name, size_t size, int slot, vboolean demo)
{
  const char *prefix = demo ? "demosav" : s_SAVEGAMENAME;
  return vorn_snprintf(name, size, "%s/%s%d.dsg", basesavegame ? basesavegame : ".", prefix, slot);
}
