// Script host: one Lua interpreter whose global table "xf" holds the native
// functions other modules register (see x_main.h).
//
// The interpreter is built for a console typed into by the player, not for
// scripts from anywhere else: it opens no files and runs no programs, and
// chunks load as text only (a precompiled chunk is not checked by the
// interpreter and can crash it).

#include "x_main.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "i_system.h"
#include "lprintf.h"

static lua_State *L;
static std::map<std::string, x_func_t> x_funcs;
static std::string error_message;

void X_RegisterFunc(const char *name, x_func_t func)
{
  if (!x_funcs.emplace(name, func).second)
    I_Error("X_RegisterFunc: Function %s already registered", name);
}

x_func_t X_FindFunc(const char *name)
{
  auto it = x_funcs.find(name);
  return it == x_funcs.end() ? nullptr : it->second;
}

lua_State *X_State(void)
{
  return L;
}

// "quit" and "exit": the program ends at once, through the exit handlers.
static int XF_Quit(lua_State *)
{
  I_SafeExit(0);
  return 0;
}

// The base library's load, with the mode forced to text. The original load
// is the upvalue; an environment argument, when given, is passed on as it is
// (load tells an absent one from a nil one).
static int X_LoadText(lua_State *S)
{
  if (lua_gettop(S) < 3)
    lua_settop(S, 3);
  lua_pushliteral(S, "t");
  lua_replace(S, 3);
  lua_pushvalue(S, lua_upvalueindex(1));
  lua_insert(S, 1);
  lua_call(S, lua_gettop(S) - 1, LUA_MULTRET);
  return lua_gettop(S);
}

static void X_OpenLibraries(lua_State *S)
{
  static const luaL_Reg libs[] = {
    {"_G", luaopen_base},         {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
    {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},  {LUA_UTF8LIBNAME, luaopen_utf8},
  };
  for (const luaL_Reg &lib : libs) {
    luaL_requiref(S, lib.name, lib.func, 1);
    lua_pop(S, 1);
  }

  lua_pushnil(S);
  lua_setglobal(S, "dofile");
  lua_pushnil(S);
  lua_setglobal(S, "loadfile");
  lua_getglobal(S, "load");
  lua_pushcclosure(S, X_LoadText, 1);
  lua_setglobal(S, "load");

  // Of os only what tells the time: the library is opened apart and the
  // four functions copied into a table of their own.
  luaopen_os(S);
  lua_createtable(S, 0, 4);
  for (const char *name : {"clock", "date", "time", "difftime"}) {
    lua_getfield(S, -2, name);
    lua_setfield(S, -2, name);
  }
  lua_setglobal(S, LUA_OSLIBNAME);
  lua_pop(S, 1);
}

void X_Init(void)
{
  static bool closer_registered;
  if (L)
    return;
  // A host started again after a close finds them registered.
  if (!X_FindFunc("quit"))
    X_RegisterFunc("quit", XF_Quit);
  if (!X_FindFunc("exit"))
    X_RegisterFunc("exit", XF_Quit);

  L = luaL_newstate();
  if (!L)
    I_Error("X_Init: Could not create the script interpreter");
  X_OpenLibraries(L);
  if (!closer_registered) {
    atexit(X_Close);
    closer_registered = true;
  }

  lua_createtable(L, 0, (int)x_funcs.size());
  for (const auto &f : x_funcs) {
    const luaL_Reg one[] = {{f.first.c_str(), f.second}, {NULL, NULL}};
    luaL_setfuncs(L, one, 0);
  }
  lua_setglobal(L, "xf");
  lua_settop(L, 0);
}

vboolean X_RunCode(const char *code)
{
  if (!L) {
    error_message = "X_RunCode: the script host is not running";
    return vfalse;
  }
  if (!code)
    code = "";
  // Named as luaL_loadstring names a chunk: by its own text.
  int status = luaL_loadbufferx(L, code, strlen(code), code, "t");
  if (status == LUA_OK)
    status = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (status != LUA_OK) {
    size_t len = 0;
    const char *text = lua_tolstring(L, -1, &len);
    error_message.assign(text ? text : "", text ? len : 0);
  }
  // Results and error values are not used; an emptied stack cannot grow
  // from run to run.
  lua_settop(L, 0);
  return status == LUA_OK ? vtrue : vfalse;
}

const char *X_GetError(void)
{
  return error_message.c_str();
}

void X_Close(void)
{
  if (!L)
    return;
  lua_State *closing = L;
  L = NULL;
  lua_close(closing);
}
