// The extended demo footer and demo patterns.
//
// A demo may end, after its end marker, in a small PWAD (the footer) whose
// lumps name the data files, patches and options it was recorded with and
// hold the view pitch of every tic; playback reads it back and reloads the
// data files. Demo patterns ("-auto") pick data files from a demo's name.
#ifndef G_DEMOEX_H
#define G_DEMOEX_H

#include <cstddef>
#include <cstdio>

#include "d_files.h"
#include "tables.h"
#include "vtypes.h"
#include "w_wad.h"

// A PWAD being built: infotableofs always holds where the next data goes.
typedef struct {
  wadinfo_t header;
  filelump_t *lumps;
  char *data;
  int datasize;
} wadtbl_t;

// A list of data files to load, with their kinds.
typedef struct {
  wadfile_info_t *wadfiles;
  size_t numwadfiles;
} waddata_t;

// The demo pattern that matched a demo's name.
typedef struct {
  int pattern_num;
  char pattern_name[80];
  char *missed;  // " %s not found\n" for each missing file
} patterndata_t;

extern vboolean use_demoex_info;  // the extended format is in use
extern int demo_extendedformat;   // -1 until the setting is first read
extern char demoex_filename[260]; // the footer's temporary WAD, "" when none

// Resolves the setting: the footer is in use with the setting or "-auto".
void M_ChangeDemoExtendedFormat(void);

void W_InitPWADTable(wadtbl_t *wadtbl);
// A null name appends data without a directory entry.
void W_AddLump(wadtbl_t *wadtbl, const char *name, const char *data, size_t size);
void W_FreePWADTable(wadtbl_t *wadtbl);

// Appends the footer after a recording's end marker.
void G_WriteDemoFooter(FILE *file);
// Reads a demo file's footer; true when it named a main data file and the
// data files were reloaded from it.
vboolean G_ReadDemoFooter(const char *filename);
// The footer's place in a demo's bytes: after the end marker, the first
// "PWAD" with a whole header behind it. False when there is none.
vboolean G_FindDemoFooter(const byte *buffer, size_t size, size_t *offset);
// The whole file's bytes (a zone block to free) with the footer's start and
// size, or null.
byte *G_GetDemoFooter(const char *filename, const byte **footer, size_t *size);
// Writes the demo with a new footer to filename + ".out".
void G_SetDemoFooter(const char *filename, wadtbl_t *wadtbl);
vboolean CheckWadBufIntegrity(const byte *buffer, size_t size);
vboolean CheckWadFileIntegrity(const char *filename);
// A lump of a checked footer by name, or null.
const byte *DemoEx_FindLump(const byte *pwad, size_t size, const char *name, size_t *length);

int R_DemoEx_GetVersion(void);
void R_DemoEx_AddParams(wadtbl_t *wadtbl);
// Applies the footer's command line: its files go into the list, its options
// onto the real command line where that lacks them.
void R_DemoEx_GetParams(const byte *pwad_p, size_t size, waddata_t *waddata);
void R_DemoEx_AddMouseLookData(wadtbl_t *wadtbl);
// The view pitch of this tic of playback.
angle_t R_DemoEx_ReadMLook(void);
// A recording's pitches start again from its first tic.
void R_DemoEx_ResetMLook(void);
// Keeps the view pitch of this tic of a recording.
void R_DemoEx_WriteMLook(angle_t pitch);
// Draws the footer's comment text over the frame; nothing calls it.
void R_DemoEx_ShowComment(void);
// Releases the data files and removes the footer's temporary WAD.
void I_DemoExShutdown(void);
// Removes the footer's temporary WAD, if this run made one; for the exits
// that skip I_DemoExShutdown. Safe inside a signal handler.
void I_DemoExRemoveTempFile(void);

// A demo named on the command line with a footer, else (only with "-auto")
// the data files its name's pattern asks for; either may replace the
// resource files.
vboolean CheckDemoExDemo(void);
vboolean CheckAutoDemo(void);

void WadDataInit(waddata_t *waddata);
void WadDataFree(waddata_t *waddata);
void WadDataAddItem(waddata_t *waddata, const char *name, wad_source_t source, int handle);
// Rebuilds the resource file list from the list.
void WadDataToWadFiles(waddata_t *waddata);
void WadFilesToWadData(waddata_t *waddata);
// Resolves "|"-separated file names into the list; returns how many names
// were given.
int ParseDemoPattern(const char *files, waddata_t *waddata, char **missed, vboolean trytodownload);
// The files of the first pattern matching the demo's base name; returns how
// many it asked for.
int DemoNameToWadData(const char *demoname, waddata_t *waddata, patterndata_t *patterndata);
// Appends to a zone string, creating it; returns the new length.
size_t AddString(char **str, const char *val);

#endif
