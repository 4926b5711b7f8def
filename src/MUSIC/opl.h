// The OPL chip interface: the emulated chip's two I/O ports and two timers,
// a clock counted in output samples, timed callbacks that run at the exact
// sample where they fall due, and the renderer that produces the music's
// 16-bit stereo stream. The chip runs at the output rate, so one clock step
// is one output sample.
//
// Everything here runs under the music mutex: rendering and callbacks on the
// audio thread, scheduling and register writes from the player's operations
// on the main thread.
#ifndef OPL_H
#define OPL_H

#include <cstdint>

#include "opl_queue.h"

typedef enum {
  OPL_REGISTER_PORT = 0,
  OPL_DATA_PORT = 1,
} opl_port_t;

typedef struct {
  unsigned rate;        // ticks a second
  int enabled;
  unsigned value;       // the 8-bit start count
  uint32_t expire_time; // in samples of current_time
} opl_timer_t;

extern int mus_opl_gain;  // "mus_opl_gain", 0..1000: output x gain / 50

// Always succeeds (1).
int OPL_Init(unsigned rate);
void OPL_Shutdown(void);

void OPL_WritePort(opl_port_t port, unsigned value);
unsigned OPL_ReadPort(opl_port_t port);
unsigned OPL_ReadStatus(void);
void OPL_WriteRegister(int reg, int value);
void OPL_InitRegisters(void);

// Runs `callback` `ms` milliseconds of song time from now.
void OPL_SetCallback(unsigned ms, opl_callback_t callback, void *data);
void OPL_ClearCallbacks(void);
// Song time stands still while paused; the chip goes on sounding.
void OPL_SetPaused(int paused);
// Samples of song time since OPL_Init: the clock less the paused samples.
uint32_t OPL_SongTime(void);

// Writes `buffer_len` stereo frames of signed 16-bit samples.
void OPL_Render_Samples(void *dest, unsigned buffer_len);

// Every register write reaches this hook first when it is set (tests watch
// the player's writes through it).
extern void (*opl_write_hook)(int reg, int value);

#endif
