// Script host: the functions other modules register for the script global
// table "xf". The interpreter itself comes with the screens.

#include "x_main.h"

#include <map>
#include <string>

#include "lprintf.h"

static std::map<std::string, x_func_t> x_functions;

void X_RegisterFunc(const char *name, x_func_t func)
{
  if (!x_functions.emplace(name, func).second)
    I_Error("X_RegisterFunc: Function %s already registered", name);
}

x_func_t X_FindFunc(const char *name)
{
  auto it = x_functions.find(name);
  return it == x_functions.end() ? nullptr : it->second;
}

// The interpreter that exposes the registered functions is not built yet.
void X_Init(void) {}
