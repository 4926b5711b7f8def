// Savegame stream and files.
#ifndef G_SAVE_H
#define G_SAVE_H

#include "vtypes.h"

extern byte savegameslot;
extern char savedescription[32];
extern vboolean forced_loadgame;
extern vboolean command_loadgame;

// Asks for the savegame of a slot to be loaded; command marks a load asked
// for on the command line.
void G_LoadGame(int slot, vboolean command);
void G_DoLoadGame(void);
void G_DoSaveGame(vboolean menu);

#endif
