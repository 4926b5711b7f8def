// Savegame stream and files.
#ifndef G_SAVE_H
#define G_SAVE_H

#include "vtypes.h"

extern byte savegameslot;
extern char savedescription[32];
extern vboolean forced_loadgame;
extern vboolean command_loadgame;

void G_DoLoadGame(void);
void G_DoSaveGame(vboolean menu);

#endif
