// Demos: the file format (header forms, options block, tic records) and the
// control of recording and playback around it (starting, ending, timing,
// continuing a demo into a new recording, skipping, turn smoothing).
#ifndef G_DEMO_H
#define G_DEMO_H

#include <cstddef>
#include <cstdio>

#include <cstdint>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "d_ticcmd.h"
#include "vtypes.h"

#define DEMOMARKER 0x80  // ends the tic records; a footer may follow

// G_ReadDemoHeaderEx's params bits.
#define RDH_SAFE 1        // a header that runs past its data is fatal
#define RDH_SKIP_HEADER 2 // read only: the game is not started

// ---------------------------------------------------------------------------
// The format

extern int demover;              // the version byte of the demo being played
extern vboolean longtics;        // 16-bit turns in the tic records
extern int bytes_per_tic;        // 4 or 5
extern const byte *demobuffer;   // the demo's bytes
extern int demolength;
extern const byte *demo_p;       // the read position
extern int demo_curr_tic;        // records read so far (all players)
extern int demo_tics_count;      // tics per player
extern int demo_playerscount;
extern char demo_len_st[80];     // the demo's length for display

// Writes the header of the current game to the demo file.
void G_BeginRecording(void);
// Fills / applies an options block (savegames carry it too).
#define GAME_OPTION_SIZE 64
void G_WriteOptions(byte *game_options);
void G_ReadOptions(const byte *game_options);
// The position of the first tic record, or null.
const byte *G_ReadDemoHeader(const byte *demo_p, size_t size);
const byte *G_ReadDemoHeaderEx(const byte *demo_p, size_t size, unsigned params);
// True when `size` more bytes from current_p do not fit in maxsize bytes
// from start_p; fatal instead with failonerror.
vboolean CheckForOverrun(const byte *start_p, const byte *current_p, size_t maxsize, size_t size,
                         vboolean failonerror);
// The fatal error that reading the header would stop with (an unknown
// version, or data that only looks like the first form), else null.
const char *G_DemoFormatError(const byte *start, size_t size);
int G_GetOriginalVornCompatLevel(int ver);
void G_ReadOneTick(ticcmd_t *cmd, const byte **data_p);
void G_ReadDemoTiccmd(ticcmd_t *cmd);
// Appends the command's record and replaces the command by what the record
// decodes to, so the game runs on exactly what the demo will replay.
void G_WriteDemoTiccmd(ticcmd_t *cmd);

// ---------------------------------------------------------------------------
// Recording and playback

extern vboolean netdemo;
extern const char *defdemoname;  // the demo that the next ga_playdemo loads
extern int demolumpnum;          // its lump, -1 when it came from a file
extern FILE *demofp;             // the demo being recorded
extern const byte *demo_continue_p;  // read position in the demo being continued

// Stops the program when recording and playback are both asked for; returns
// whether a playback option is present.
vboolean ParamsMatchingCheck(void);
// The position of the demo to play on the command line ("-playdemo", else
// "-timedemo", else "-fastdemo", each only with a value after it), else 0.
int IsDemoPlayback(void);
// The position of "-recordfromto" when two values follow it and the first
// names an existing demo file, else 0.
int IsDemoContinue(void);

// A demo as a lump of the demo or global namespace, else as a file.
vboolean LoadDemo(const char *name, const byte **buffer, int *length, int *lump);
// Asks for the named demo to be played at the start of the next tic.
void G_DeferedPlayDemo(const char *name);
void G_DoPlayDemo(void);
void G_RecordDemo(const char *name);
void G_SaveRestoreGameOptions(vboolean save);
// Ends recording or playback; true when playback handed back to the title loop.
vboolean G_CheckDemoStatus(void);
// For an exit that cannot finish the demo being recorded (a fault, a fatal
// error, a stuck exit): ends the file after its last whole record with the
// marker, without a footer, or removes a file that holds no header yet.
// Safe inside a signal handler.
void G_DemoAbandon(void);
void G_CheckDemoContinue(void);
void G_ReadDemoContinueTiccmd(ticcmd_t *cmd);

// ---------------------------------------------------------------------------
// Skipping

extern vboolean doSkip;          // a demo is being skipped through
extern vboolean demo_stoponnext;
extern vboolean demo_stoponend;
extern vboolean demo_warp;       // skipping to the map of "-warp"
extern int demo_skiptics;        // "-skipsec" in tics

// The demo and extra options of the command line, read once at start-up.
void k7n_InitCommandLine(void);
void G_SkipDemoStart(void);
void G_SkipDemoStop(void);
void G_SkipDemoCheck(void);

// ---------------------------------------------------------------------------
// Turn smoothing of playback

void R_SmoothPlaying_Reset(player_t *player);
angle_t R_SmoothPlaying_Add(int delta);
angle_t R_SmoothPlaying_Get(player_t *player);
void R_ResetAfterTeleport(player_t *player);

#endif
