// Savegame stream and files. Stand-ins until savegames are built: a request
// is consumed without touching any file.

#include "g_save.h"

#include "g_state.h"

byte savegameslot;
char savedescription[32];
vboolean forced_loadgame;
vboolean command_loadgame;

void G_DoLoadGame(void) { gameaction = ga_nothing; }
void G_DoSaveGame(vboolean) { gameaction = ga_nothing; }
