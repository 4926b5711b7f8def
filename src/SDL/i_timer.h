// The tic clocks, the millisecond counter, sleeping, and the timing of tics
// and frames that frame interpolation reads.
#ifndef I_TIMER_H
#define I_TIMER_H

#include <cstdint>

#include "vtypes.h"

typedef int32_t fixed_t;

// The tic clock: tics since the clock's origin. I_GetTime_Error until I_Init.
extern int (*I_GetTime)(void);

extern int realtic_clock_rate;     // game speed in percent
// The least game speed that runs tics (1% of the clock), and the default.
#define REALTIC_CLOCK_RATE_MIN 1
#define REALTIC_CLOCK_RATE_DEFAULT 100
extern int64_t I_GetTime_Scale;    // (realtic_clock_rate << 24) / 100, for the scaled clock
extern int64_t basetime;           // first millisecond read by the real-time clock; -1 before
extern int ms_to_next_tick;        // 1..28: milliseconds from the last read to the next tic

// Timing of the current game tic, for interpolation.
typedef struct {
  unsigned start;   // ms at which the tic was run
  unsigned next;    // ms at which the next tic is due
  unsigned step;    // next - start; 0 while nothing is recorded
  fixed_t frac;     // written by the view interpolation
  float msec;       // game tics per millisecond
} tic_vars_t;

extern tic_vars_t tic_vars;

// Frame timing.
extern vboolean InDisplay;
extern unsigned start_displaytime;
extern unsigned displaytime;
extern vboolean realframe;
extern int saved_gametic;
extern int subframe;
extern int prevsubframe;
extern int interpolation_method;   // 1: the fraction is measured by frames, not by time

// The millisecond counter behind every clock. Tests replace it.
extern uint32_t (*I_MillisecondCounter)(void);

int I_GetTime_RealTime(void);
int I_GetTime_Scaled(void);
int I_GetTime_FastDemo(void);
int I_GetTime_Error(void);

// Chooses the clock, opens the sound output unless all sound is off, and
// sets the interpolation rate.
void I_Init(void);
// The same without the sound: after a game-speed change or a demo skip.
void I_Init2(void);

unsigned I_GetTicks(void);
unsigned I_GetRandomTimeSeed(void);
void I_Sleep(int ms);

void I_GetTime_SaveMS(void);
// False when a frame is already being drawn.
vboolean I_StartDisplay(void);
void I_EndDisplay(void);
// 0..65536: how far the frame being drawn stands between the last tic and the next.
fixed_t I_GetTimeFrac(void);

#endif
