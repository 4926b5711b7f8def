// Demo recording and playback control.
#ifndef G_DEMO_H
#define G_DEMO_H

#include "d_interim.h"
#include "d_ticcmd.h"
#include "vtypes.h"

extern vboolean doSkip;          // a demo is being skipped through
extern vboolean demo_stoponnext;
extern vboolean demo_stoponend;

// Stops the program when recording and playback are both asked for; returns
// whether a playback option is present.
vboolean ParamsMatchingCheck(void);
vboolean G_CheckDemoStatus(void);
// The position of the demo to play on the command line ("-playdemo", else
// "-timedemo", else "-fastdemo", each only with a value after it), else 0.
int IsDemoPlayback(void);
void I_DemoExShutdown(void);

extern vboolean netdemo;
extern const char *defdemoname;  // the demo that the next ga_playdemo loads

// The position of "-recordfromto" when two values follow it and the first
// names an existing demo file, else 0.
int IsDemoContinue(void);
// Asks for the named demo to be played at the start of the next tic.
void G_DeferedPlayDemo(const char *name);
void G_RecordDemo(const char *name);
void G_BeginRecording(void);
void G_CheckDemoContinue(void);
// The demo and extra options of the command line, read once at start-up.
void k7n_InitCommandLine(void);

void G_DoPlayDemo(void);
void G_ReadDemoTiccmd(ticcmd_t *cmd);
void G_ReadDemoContinueTiccmd(ticcmd_t *cmd);
void G_WriteDemoTiccmd(ticcmd_t *cmd);
void G_SkipDemoCheck(void);
void G_SkipDemoStart(void);
void G_SkipDemoStop(void);
void R_SmoothPlaying_Reset(player_t *player);

#endif
