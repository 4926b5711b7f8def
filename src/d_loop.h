// The main loop and the tic runner: the wall clock turned into game tics,
// each built from the local input and run in a fixed order, and frames drawn
// between them.
#ifndef D_LOOP_H
#define D_LOOP_H

#include "vtypes.h"

extern vboolean singletics;     // "-timedemo": one tic and one frame per pass, whatever the clock says
extern int ffmap;               // "-ffmap": one extra tic per pass until this map is reached
extern vboolean advancedemo;    // the title loop wants its next step at the next tic
extern const char *auto_shot_fname;  // "-autoshot"
extern int auto_shot_count, auto_shot_time;
extern const char *avi_shot_fname;   // numbered frames
extern int avi_shot_num;

// Runs the loop for ever; the process ends only through an exit.
void D_VornLoop(void) VORN_NORETURN;
// One pass of the loop.
void D_LoopPass(void);

vboolean N_TryRunTics(void);
// The clock value up to which tics have run, for lining up a replaced clock.
int N_TicsBuilt(void);
int process_tics(int count);
int run_tics(int count);
int run_commandsync_tics(int count);
vboolean should_render(void);
void N_RunTic(void);

// A tic clock that only moves when told to, for running the loop headless
// (tests, tools): D_RunHeadless(n) moves it n tics on and makes one pass, so
// exactly the tics that fell due run and nothing ever sleeps. Returns the
// number of tics run. In single-tic mode it makes n passes.
void D_UseManualClock(void);
int D_ManualClockTime(void);
int D_RunHeadless(int tics);

#endif
