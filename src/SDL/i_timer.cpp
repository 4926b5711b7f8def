// The tic clocks, the millisecond counter, sleeping, and the timing of tics
// and frames that frame interpolation reads.

#include "i_timer.h"

#include <SDL.h>

#include "g_state.h"
#include "i_sound.h"
#include "lprintf.h"
#include "r_fps.h"

int realtic_clock_rate = 100;
int64_t I_GetTime_Scale = 1 << 24;
int64_t basetime = -1;
int ms_to_next_tick;

tic_vars_t tic_vars;

vboolean InDisplay;
unsigned start_displaytime;
unsigned displaytime;
vboolean realframe;
int saved_gametic = -1;
int subframe;
int prevsubframe;
int interpolation_method;

static uint32_t I_SDLTicks(void) { return SDL_GetTicks(); }
uint32_t (*I_MillisecondCounter)(void) = I_SDLTicks;

int (*I_GetTime)(void) = I_GetTime_Error;

// The counter is 32 bits and wraps after 49 days; the clock must not, so the
// wraps are counted.
static uint64_t I_GetTicks64(void)
{
  static uint32_t last;
  static uint64_t high;
  uint32_t t = I_MillisecondCounter();
  if (t < last)
    high += (uint64_t)1 << 32;
  last = t;
  return high | t;
}

// In 64 bits: the 32-bit products overflow after three and a half days, after
// which a long-running server would never see another tic.
int I_GetTime_RealTime(void)
{
  int64_t t = (int64_t)I_GetTicks64();
  // A separate "unset" value: the counter itself may read 0 at the first call.
  if (basetime < 0)
    basetime = t;
  int64_t d = t - basetime;
  int64_t tic = d * 7 / 200;
  int64_t ms = ((tic + 1) * 200) / 7 - d;
  ms_to_next_tick = (ms > 28 || ms <= 0) ? 1 : (int)ms;
  return (int)tic;
}

// Where the scaled clock took over: its own value then and the real-time
// clock's. A speed change starts the new rate from the tic the old clock had
// reached; scaling the whole run instead would make the clock jump, by
// minutes after a long game: a freeze until the real time caught up when
// slowing down, that many tics at once before the next frame when speeding
// up.
static int scaled_origin;
static int real_origin;
static int fasttic;

int I_GetTime_Scaled(void)
{
  int64_t real = (int64_t)I_GetTime_RealTime() - real_origin;
  return (int)(scaled_origin + ((real * I_GetTime_Scale) >> 24));
}

int I_GetTime_FastDemo(void)
{
  return fasttic++;
}

int I_GetTime_Error(void)
{
  I_Error("I_GetTime_Error: GetTime() used before initialization");
  return 0;
}

// The tic the current clock has reached, without advancing the fast one; 0
// before the first choice (and for a clock set from outside, the manual one).
static int I_ClockNow(void)
{
  if (I_GetTime == I_GetTime_FastDemo)
    return fasttic;
  if (I_GetTime != I_GetTime_RealTime && I_GetTime != I_GetTime_Scaled)
    return 0;
  // Reading the real-time clock would start it here rather than at its
  // first use.
  if (basetime < 0)
    return I_GetTime == I_GetTime_Scaled ? scaled_origin : 0;
  return I_GetTime();
}

static void I_ChooseClock(void)
{
  int now = I_ClockNow();
  // The table bounds the game speed below by 0, which stops the clock for
  // good: a speed that runs no tics is refused.
  if (realtic_clock_rate < REALTIC_CLOCK_RATE_MIN) {
    lprintf(LO_WARN, "I_Init: realtic_clock_rate %d runs no tics; %d used\n", realtic_clock_rate,
            REALTIC_CLOCK_RATE_DEFAULT);
    realtic_clock_rate = REALTIC_CLOCK_RATE_DEFAULT;
  }
  // Every clock goes on from the tic the last one reached (a demo skip's
  // fast clock too, and the clock after it).
  if (fastdemo) {
    fasttic = now;
    I_GetTime = I_GetTime_FastDemo;
    return;
  }
  int real = basetime < 0 ? 0 : I_GetTime_RealTime();
  if (realtic_clock_rate == 100 && real == now) {
    I_GetTime = I_GetTime_RealTime;
  } else {
    I_GetTime_Scale = ((int64_t)realtic_clock_rate << 24) / 100;
    scaled_origin = now;
    real_origin = real;
    I_GetTime = I_GetTime_Scaled;
  }
}

void I_Init(void)
{
  I_ChooseClock();
  if (!(nomusicparm && nosfxparm))
    I_InitSound();
  R_InitInterpolation();
}

void I_Init2(void)
{
  I_ChooseClock();
  R_InitInterpolation();
}

unsigned I_GetTicks(void) { return I_MillisecondCounter(); }
unsigned I_GetRandomTimeSeed(void) { return I_MillisecondCounter(); }

void I_Sleep(int ms)
{
  SDL_Delay(ms > 0 ? (Uint32)ms : 0);
}

void I_GetTime_SaveMS(void)
{
  if (!movement_smooth)
    return;
  tic_vars.start = I_GetTicks();
  // A game speed of 0 gives no tic rate; no next tic can be placed then.
  if (tic_vars.msec > 0) {
    float at = (float)tic_vars.start * tic_vars.msec;
    tic_vars.next = (unsigned)((at + 1.0f) / tic_vars.msec);
  } else {
    tic_vars.next = tic_vars.start;
  }
  tic_vars.step = tic_vars.next - tic_vars.start;
  prevsubframe = subframe;
  subframe = 0;
}

vboolean I_StartDisplay(void)
{
  if (InDisplay)
    return vfalse;
  realframe = !movement_smooth || gametic > saved_gametic;
  if (realframe)
    saved_gametic = gametic;
  start_displaytime = I_GetTicks();
  InDisplay = vtrue;
  return vtrue;
}

void I_EndDisplay(void)
{
  displaytime = I_GetTicks() - start_displaytime;
  InDisplay = vfalse;
}

fixed_t I_GetTimeFrac(void)
{
  const int64_t unit = 65536;
  unsigned now = I_GetTicks();
  subframe++;
  if (!tic_vars.step)
    return (fixed_t)unit;
  int64_t frac;
  if (interpolation_method == 1 && prevsubframe > 0 && renderer_fps > 0) {
    frac = (int64_t)((float)subframe * 2293760.0f / (float)renderer_fps);
  } else {
    // The shift is done in 64 bits so that a frame more than a minute late
    // stays at one whole tic instead of wrapping back to the start.
    uint32_t elapsed = now - tic_vars.start + displaytime;
    frac = (int64_t)(((uint64_t)elapsed << 16) / tic_vars.step);
  }
  if (frac < 0)
    frac = 0;
  if (frac > unit)
    frac = unit;
  return (fixed_t)frac;
}
