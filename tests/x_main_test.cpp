// The script host: functions registered for its "xf" table, chunks run and
// their errors, what the interpreter refuses to offer (files, programs,
// libraries, precompiled chunks), and a stack that stays empty.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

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

// A host must be running for a chunk to run; one closed refuses too, and
// X_Init after a close starts a fresh one.
TEST(ScriptHost, ChunksNeedARunningHost)
{
  X_Close();
  EXPECT_FALSE(X_RunCode("return 1"));
  EXPECT_STREQ(X_GetError(), "X_RunCode: the script host is not running");
  X_Init();
  EXPECT_TRUE(X_RunCode("return 1"));
  X_RunCode("leftover = 5");
  X_Close();
  X_Init();
  EXPECT_TRUE(X_RunCode("assert(leftover == nil)"));
}

TEST(ScriptHost, QuitEndsTheProgramThroughTheExitHandlers)
{
  for (const char *chunk : {"xf.quit()", "xf.exit()"}) {
    EXPECT_EXIT(
        {
          atexit([] { fprintf(stderr, "handlers ran\n"); });
          X_Init();
          X_RunCode(chunk);
          exit(3);
        },
        ::testing::ExitedWithCode(0), "handlers ran")
        << chunk;
  }
}

TEST(ScriptHost, ErrorsAreReturnedAndTheLastOneKept)
{
  X_Init();
  EXPECT_FALSE(X_RunCode("x = "));
  EXPECT_STREQ(X_GetError(), "[string \"x = \"]:1: unexpected symbol near <eof>");
  EXPECT_TRUE(X_RunCode("x = 1"));
  EXPECT_STREQ(X_GetError(), "[string \"x = \"]:1: unexpected symbol near <eof>");
  EXPECT_FALSE(X_RunCode("error('plain words', 0)"));
  EXPECT_STREQ(X_GetError(), "plain words");
  // An error value without a text form gives an empty text.
  EXPECT_FALSE(X_RunCode("error({})"));
  EXPECT_STREQ(X_GetError(), "");
  EXPECT_FALSE(X_RunCode("xf.nosuch()"));
  EXPECT_NE(std::string(X_GetError()).find("attempt to call a nil value (field 'nosuch')"), std::string::npos)
      << X_GetError();
}

TEST(ScriptHost, ARegisteredNameIsFatalTheSecondTime)
{
  EXPECT_EXIT(
      {
        StdoutToStderr();
        std::string first = "say";
        std::string second = "say";
        x_func_t none = [](lua_State *) { return 0; };
        X_RegisterFunc(first.c_str(), none);
        X_RegisterFunc(second.c_str(), none);
      },
      ::testing::ExitedWithCode(255), "X_RegisterFunc: Function say already registered");
}

TEST(ScriptHost, FunctionsRegisteredLaterDoNotReachTheTable)
{
  X_Init();
  X_RegisterFunc("late", [](lua_State *) { return 0; });
  EXPECT_TRUE(X_RunCode("assert(xf.late == nil and type(xf.quit) == 'function')"));
}

// Nothing a chunk can do opens a file, runs a program or loads code that the
// interpreter does not check.
TEST(ScriptHost, NoFilesProgramsLibrariesOrPrecompiledChunks)
{
  X_Init();
  std::string dir = MakeTempDir();
  std::string made = dir + "/made";
  const std::string refused[] = {
    "os.execute('touch " + made + "')",
    "io.open('" + made + "', 'w')",
    "require('io')",
    "dofile('" + made + "')",
    "loadfile('" + made + "')",
    "os.remove('" + dir + "')",
    "os.exit(0)",
    "package.loadlib('libc.so.6', 'system')",
    "debug.getregistry()",
    "assert(load(string.dump(function() return 1 end)))",
    "assert(load(string.dump(function() return 1 end), 'dumped', 'b'))",
  };
  for (const std::string &chunk : refused)
    EXPECT_FALSE(X_RunCode(chunk.c_str())) << chunk;
  // A precompiled chunk given to the host itself.
  EXPECT_FALSE(X_RunCode("\x1bLua\x53"));
  EXPECT_NE(std::string(X_GetError()).find("binary chunk"), std::string::npos) << X_GetError();
  struct stat st;
  EXPECT_NE(stat(made.c_str(), &st), 0);
  EXPECT_EQ(stat(dir.c_str(), &st), 0);

  // What stays: the time, and load of text, with or without an environment.
  EXPECT_TRUE(X_RunCode("assert(os.time() and os.clock() and os.date('%Y') and os.difftime(3, 1) == 2)"));
  EXPECT_TRUE(X_RunCode("assert(load('return 1', 'one', 'b')() == 1)"));
  EXPECT_TRUE(X_RunCode("assert(load('return x', 'env', 't', {x = 5})() == 5)"));
  EXPECT_TRUE(X_RunCode("x = 7 assert(load('return x')() == 7)"));
  EXPECT_TRUE(X_RunCode("assert(coroutine and table.concat and string.rep and math.floor and utf8.char)"));
}

TEST(ScriptHost, RunsLeaveTheStackEmpty)
{
  X_Init();
  for (int i = 0; i < 10000; i++) {
    X_RunCode(i % 3 ? "return 1, 2, 3" : "error('no')");
    ASSERT_EQ(lua_gettop(X_State()), 0) << i;
  }
}

}  // namespace
