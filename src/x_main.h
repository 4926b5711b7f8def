// Script host: one Lua interpreter whose global table "xf" holds the native
// functions other modules register, and the running of typed chunks.
//
// Only the console's command line runs chunks; nothing from a data file,
// lump, patch, demo, savegame or peer is ever run. The interpreter offers no
// files, programs or libraries: the base functions without dofile and
// loadfile (load takes text only), coroutine, table, string, math, utf8, and
// of os only clock, date, time and difftime.
#ifndef X_MAIN_H
#define X_MAIN_H

#include "vtypes.h"

struct lua_State;
typedef int (*x_func_t)(struct lua_State *L);

// Registers a script function before the host starts; a name registered
// twice is fatal. Functions registered after X_Init do not reach "xf".
void X_RegisterFunc(const char *name, x_func_t func);
// The registered function of a name, or null.
x_func_t X_FindFunc(const char *name);

// Registers "quit" and "exit", starts the interpreter and publishes "xf".
// After X_Close it starts a fresh interpreter.
void X_Init(void);
// Runs a chunk of text; false on a load or run error, whose text X_GetError
// then gives. The stack is left empty.
vboolean X_RunCode(const char *code);
// The last error text, "" when there was none.
const char *X_GetError(void);
void X_Close(void);

// The running interpreter, or null: for tests and the fuzz target.
struct lua_State *X_State(void);

#endif
