// The main data file and the resource file list: response files, loose file
// arguments, identification of the game from the main data file's lumps, and
// the ordered lists of data files and patches.
#ifndef D_FILES_H
#define D_FILES_H

#include <vector>

#include "g_state.h"
#include "vtypes.h"

typedef enum {
  source_iwad,       // the main data file
  source_pre,
  source_auto_load,  // auto-loaded files and the engine's own resource file
  source_pwad,       // add-ons from "-file"
  source_lmp,        // a demo file given as a lump
  source_net,
  source_deh,
  source_err,
} wad_source_t;

typedef struct {
  char *name;        // the found path (zone)
  wad_source_t src;
  int handle;        // open descriptor, 0 until the lump directory opens the file
} wadfile_info_t;

typedef struct deh_file_s {
  char *filename;     // a found path, or the name of a lump
  char *outfilename;  // where the patch reader reports, or null
  int lumpnum;        // the lump, when filename names one
} deh_file_t;

// In load order; entries are owned (freed by D_ClearResourceFiles).
extern std::vector<wadfile_info_t *> resource_files;
// In queue order; entries are owned (freed by D_ClearDEHFiles).
extern std::vector<deh_file_t *> deh_files;

typedef enum { english, french, german, unknown } Language_t;

extern Language_t language;
extern vboolean hashasklevels;  // the second game's two secret levels exist
extern int qrxedition;          // non-zero for the re-release edition (a count)
extern char *basesavegame;      // the folder for savegames

void FindResponseFile(void);
void DoLooseFiles(void);
void IdentifyVersion(void);
char *FindIWADFile(void);
void CheckIWAD(const char *iwadname, GameMode_t *gmode, vboolean *hassec);
void AddIWAD(const char *path);

void D_SetIWAD(const char *path);
const char *D_GetIWAD(void);
const char *D_GetIWADPath(void);
void D_ClearIWAD(void);

void D_AddFile(const char *path, wad_source_t source);
void D_AddDEH(const char *filename, int lumpnum);
void D_ClearResourceFiles(void);
void D_ClearDEHFiles(void);
const char *D_dehout(void);
void NormalizeSlashes(char *path);

#endif
