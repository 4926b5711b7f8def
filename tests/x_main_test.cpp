// Script functions registered for the host's "xf" table, called through a
// real interpreter state.

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "c_console.h"
#include "d_player.h"
#include "g_state.h"
#include "p_user.h"
#include "test_support.h"
#include "x_main.h"

namespace {

int Call(lua_State *L, const char *name, const char *arg)
{
  x_func_t f = X_FindFunc(name);
  if (!f)
    return -1;
  lua_settop(L, 0);
  lua_pushcfunction(L, f);
  if (arg)
    lua_pushstring(L, arg);
  else
    lua_newtable(L);  // not a string
  return lua_pcall(L, 1, 0, 0);
}

TEST(ScriptFunctions, NameAndSayReachThePlayerFunctions)
{
  P_RegisterFunctions();
  lua_State *L = luaL_newstate();
  consoleplayer = 0;
  playeringame[0] = vtrue;

  testing::internal::CaptureStdout();
  EXPECT_EQ(Call(L, "name", "Kestrel"), LUA_OK);
  EXPECT_EQ(Call(L, "say", "hello there"), LUA_OK);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("is now Kestrel."), std::string::npos) << out;
  EXPECT_NE(out.find("hello there"), std::string::npos) << out;

  // The host refuses anything but a string, without calling through.
  EXPECT_NE(Call(L, "name", nullptr), LUA_OK);
  lua_close(L);

  EXPECT_EXIT((StdoutToStderr(), P_RegisterFunctions()), ::testing::ExitedWithCode(255),
              "X_RegisterFunc: Function name already registered");
}

}  // namespace
