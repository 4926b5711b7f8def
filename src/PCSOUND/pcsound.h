// The PC-speaker driver layer: a tone source hands it (duration, frequency)
// pairs and a driver turns them into a square wave.
//
// The one driver, "SDL", renders into the output of the audio callback that
// plays the rest of the sound, so it needs nothing of the device beyond the
// output rate.
#ifndef PCSOUND_H
#define PCSOUND_H

#include <cstdint>

#include "vtypes.h"

// Asked for the next tone: its length in milliseconds and its frequency in
// Hz (0 is silence). Called on the audio thread.
typedef void (*pcsound_callback_func)(int *duration, int *freq);

typedef struct {
  const char *name;
  vboolean (*init_func)(pcsound_callback_func callback);  // true when the driver runs
  void (*shutdown_func)(void);
} pcsound_driver_t;

// Chooses and starts a driver: the one "PCSOUND_DRIVER" names (without regard
// to case), else the first that starts. True at once when one is running.
vboolean PCSound_Init(pcsound_callback_func callback);
// Stops the running driver; the next PCSound_Init chooses again.
void PCSound_Shutdown(void);

// The driver that mixes into the audio callback.
extern const pcsound_driver_t pcsound_sdl_driver;
vboolean PCSound_SDL_Init(pcsound_callback_func callback);
void PCSound_SDL_Shutdown(void);

// Adds the square wave to `len` bytes of stereo signed 16-bit little-endian
// frames, clamped; nothing while the driver is not running.
void PCSound_Mix_Callback(void *udata, uint8_t *stream, int len);

#endif
