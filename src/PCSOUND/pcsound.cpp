// The PC-speaker driver table and the choice of a driver.

#include "pcsound.h"

#include <cstdlib>
#include <strings.h>

#include "lprintf.h"

// Chooses one entry of a null-terminated driver table and remembers it in pcsound_driver, the
// state that both functions share: non-null means a driver is running. Control passes to a driver
// through its init_func, and the pointer is stored only when that reports success.
static const pcsound_driver_t *const drivers[] = {
  &pcsound_sdl_driver,
  nullptr,
};

static const pcsound_driver_t *pcsound_driver;

vboolean PCSound_Init(pcsound_callback_func callback)
{
  if (pcsound_driver)
    return vtrue;

  const char *name = getenv("PCSOUND_DRIVER");
  // A set variable rules out any fallback: a name that matches nothing, or a driver that fails to
  // start, ends in the warning below.
  if (name) {
    for (int i = 0; drivers[i]; i++) {
      if (strcasecmp(drivers[i]->name, name) != 0)
        continue;
      if (drivers[i]->init_func(callback))
        pcsound_driver = drivers[i];
      else
        lprintf(LO_WARN, "Failed to initialise PC sound driver: %s\n", drivers[i]->name);
      break;
    }
  } else {
    for (int i = 0; drivers[i]; i++) {
      if (drivers[i]->init_func(callback)) {
        pcsound_driver = drivers[i];
        break;
      }
    }
  }

  if (pcsound_driver) {
    lprintf(LO_INFO, "Using PC sound driver: %s\n", pcsound_driver->name);
    return vtrue;
  }
  lprintf(LO_WARN, "Failed to find a working PC sound driver.\n");
  return vfalse;
}

void PCSound_Shutdown(void)
{
  if (pcsound_driver)
    pcsound_driver->shutdown_func();
  pcsound_driver = nullptr;
}
