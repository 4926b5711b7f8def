// Savegame stream and files.
#ifndef G_SAVE_H
#define G_SAVE_H

#include <cstddef>

#include "vtypes.h"

extern byte savegameslot;
extern char savedescription[32];
extern vboolean forced_loadgame;
extern vboolean command_loadgame;

// Asks for the savegame of a slot to be loaded; command marks a load asked
// for on the command line.
void G_LoadGame(int slot, vboolean command);
// Asks for the game to be saved into a slot with the description (copied).
void G_SaveGame(int slot, const char *description);
// The answer yes to a savegame that does not match: load it anyway.
void G_ForcedLoadGame(void);
// The path of a slot's file, "<savegame folder>/<prefix><slot>.dsg", formatted
// into name (at most size bytes); returns the length of the whole path. A
// null name with size 0 only measures.
int G_SaveGameName(char *name, size_t size, int slot, vboolean demoplayback);
void G_DoLoadGame(void);
void G_DoSaveGame(vboolean menu);

#endif
