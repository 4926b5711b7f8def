// Lump script tokenizer: one text lump at a time, read in place from the
// mapped WAD file, handed out token by token. Script errors are fatal.
#ifndef SC_MAN_H
#define SC_MAN_H

#include "vtypes.h"

extern char *sc_String;     // the current token
extern int sc_Number;       // the value of the last number read
extern int sc_Line;         // the current line, from 1
extern vboolean sc_End;     // the end of the script was reached
extern vboolean sc_Crossed; // a newline came before the last token read

void SC_OpenLump(const char *name);
void SC_OpenLumpByNum(int lump);
void SC_Close(void);

vboolean SC_GetString(void);
void SC_MustGetString(void);
void SC_MustGetStringName(const char *name);
vboolean SC_GetNumber(void);
void SC_MustGetNumber(void);
void SC_UnGet(void);
// Whether another token begins on the current line.
vboolean SC_Check(void);
vboolean SC_Compare(const char *text);
int SC_MatchString(const char **strings);
int SC_MustMatchString(const char **strings);
void SC_ScriptError(const char *message);

#endif
