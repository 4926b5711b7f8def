// Script host: the functions other modules register for the script global
// table "xf". The interpreter itself comes with the screens.
#ifndef X_MAIN_H
#define X_MAIN_H

struct lua_State;
typedef int (*x_func_t)(struct lua_State *L);

// Registers a script function before the host starts; a name registered
// twice is fatal.
void X_RegisterFunc(const char *name, x_func_t func);
// The registered function of a name, or null.
x_func_t X_FindFunc(const char *name);
void X_Init(void);

#endif
