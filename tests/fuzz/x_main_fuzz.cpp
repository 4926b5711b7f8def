// Fuzz target: a console command line. A line beginning with "/" is split
// as shorthand; the chunk then runs in a fresh script host whose instructions
// are counted and whose memory is capped, so that an endless loop or a huge
// string ends as a script error. The host must never crash, open files, run
// programs or end the process: the quit functions are replaced for the run.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "c_console.h"
#include "g_state.h"
#include "lprintf.h"
#include "x_main.h"

namespace {

const size_t MEMORY_CAP = 32 * 1024 * 1024;
const long INSTRUCTION_LIMIT = 2000000;

size_t used;
long instructions;

// The interpreter's blocks as the standard allocator keeps them, counted.
void *CappedAlloc(void *, void *ptr, size_t osize, size_t nsize)
{
  size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    free(ptr);
    used -= old;
    return NULL;
  }
  if (nsize > old && used + (nsize - old) > MEMORY_CAP)
    return NULL;
  void *p = realloc(ptr, nsize);
  if (p)
    used += nsize - old;
  return p;
}

void CountHook(lua_State *L, lua_Debug *)
{
  instructions += 1000;
  if (instructions > INSTRUCTION_LIMIT)
    luaL_error(L, "instruction limit");
}

int NoQuit(lua_State *)
{
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool once = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    nodrawers = vtrue;  // "echo" prints, and no console is made
    C_Init();
    return true;
  }();
  (void)once;

  std::string line((const char *)data, size);
  line.resize(line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
  std::string chunk = line[0] == '/' ? C_ParseShorthand(line.c_str()) : line;

  X_Close();
  X_Init();
  lua_State *L = X_State();
  used = (size_t)lua_gc(L, LUA_GCCOUNT, 0) * 1024 + (size_t)lua_gc(L, LUA_GCCOUNTB, 0);
  lua_setallocf(L, CappedAlloc, NULL);
  instructions = 0;
  lua_sethook(L, CountHook, LUA_MASKCOUNT, 1000);
  lua_getglobal(L, "xf");
  lua_pushcfunction(L, NoQuit);
  lua_setfield(L, -2, "quit");
  lua_pushcfunction(L, NoQuit);
  lua_setfield(L, -2, "exit");
  lua_pop(L, 1);

  X_RunCode(chunk.c_str());
  if (lua_gettop(L) != 0)
    abort();
  return 0;
}
