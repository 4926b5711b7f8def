// Savegame stream and files: the stream that holds the whole running game
// (also the network's game-state snapshot), the slot files, the save and load
// actions, the level signature and the prompts of a savegame that does not
// match.
#ifndef G_SAVE_H
#define G_SAVE_H

#include <cstddef>
#include <cstdint>

#include "m_pbuf.h"
#include "vtypes.h"

// The description's bytes in a savegame, and the version text's.
#define SAVESTRINGSIZE 24
#define VERSIONSIZE 16

extern byte savegameslot;
extern char savedescription[32];  // cleared after each save
extern vboolean forced_loadgame;   // the next load skips the version and signature prompts
extern vboolean command_loadgame;  // the load came from the command line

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
// Reads a slot's file into the buffer, only from a regular file no longer
// than a stream can be (its sizes are kept as ints); false with the reason
// for a user in *why.
#define SAVEGAME_MAX_SIZE ((size_t)INT32_MAX)
vboolean G_ReadSaveFile(pbuf_t *savebuffer, const char *name, const char **why);
// The actions of the game-action state machine; menu false for a save that
// arrived in a tic command.
void G_DoLoadGame(void);
void G_DoSaveGame(vboolean menu);

// Appends the whole stream at the buffer's cursor.
void G_WriteSaveData(pbuf_t *savebuffer);
// Reads the stream from the cursor and restores the game. bail_on_errors is
// the network road: every mismatch and inconsistency returns false instead
// of asking or stopping (and a false return after the header has already
// freed the level's thinkers). init_new sets the saved level up afresh first.
vboolean G_ReadSaveData(pbuf_t *savebuffer, vboolean bail_on_errors, vboolean init_new);
// Whether the bytes from the cursor on are whole values with nothing after
// the last, which is the closing check byte; the cursor is left in place.
vboolean G_SaveDataIsWhole(pbuf_t *savebuffer);

// The level signature, computed once per run from the map lumps.
uint64_t G_Signature(void);
// Folds the ten lumps after the map marker `name` into the signature.
uint64_t G_UpdateSignature(uint64_t s, const char *name);
unsigned GetPackageVersion(void);

// Shows a savegame prompt; true when the load came from the command line
// (the title loop then starts).
vboolean G_LoadGameErr(const char *msg);
// The automap's marks of drawn subsectors, rebuilt from the mapped lines.
void RecalculateDrawnSubsectors(void);

// The running average of stream sizes, which new buffers start with (0
// before the first save or load).
void G_UpdateAverageSaveSize(int size);
int G_GetAverageSaveSize(void);

#endif
