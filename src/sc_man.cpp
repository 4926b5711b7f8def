// Lump script tokenizer: one text lump at a time, read in place from the
// mapped WAD file, handed out token by token. Script errors are fatal.
//
// The byte rules are those the scripts were written for: a byte is white
// space when it is below 33 taken as a signed byte, so every byte from 128
// up separates tokens; ";" starts a comment and also ends a bare token.

#include "sc_man.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "lprintf.h"
#include "w_wad.h"

enum { MAX_STRING_SIZE = 256 };

static char ScriptName[16];
static int ScriptLump;
static const char *ScriptBuffer;
static const char *ScriptPtr;
static const char *ScriptEndPtr;
static int ScriptSize;
static vboolean ScriptOpen;
static vboolean AlreadyGot;
static char StringBuffer[MAX_STRING_SIZE];

char *sc_String = StringBuffer;
int sc_Number;
int sc_Line;
vboolean sc_End;
vboolean sc_Crossed;

static inline bool IsSpace(char c) { return (signed char)c < 33; }

static void CheckOpen(void)
{
  if (!ScriptOpen)
    I_Error("SC_ call before SC_Open().");
}

static void OpenScript(int lump)
{
  ScriptLump = lump;
  ScriptBuffer = (const char *)W_CacheLumpNum(lump);
  ScriptSize = ScriptBuffer ? W_LumpLength(lump) : 0;
  ScriptPtr = ScriptBuffer;
  ScriptEndPtr = ScriptBuffer + ScriptSize;
  sc_Line = 1;
  sc_End = vfalse;
  ScriptOpen = vtrue;
  sc_String = StringBuffer;
  AlreadyGot = vfalse;
}

void SC_OpenLump(const char *name)
{
  SC_Close();
  int lump = W_GetNumForName(name);
  memset(ScriptName, 0, sizeof(ScriptName));
  strncpy(ScriptName, name, 8);
  OpenScript(lump);
}

void SC_OpenLumpByNum(int lump)
{
  SC_Close();
  memset(ScriptName, 0, sizeof(ScriptName));
  memcpy(ScriptName, W_GetLumpInfoByNum(lump)->name, 8);
  OpenScript(lump);
}

void SC_Close(void)
{
  if (ScriptOpen) {
    W_UnlockLumpNum(ScriptLump);
    ScriptOpen = vfalse;
  }
}

static vboolean AtEnd(void)
{
  sc_End = vtrue;
  return vfalse;
}

vboolean SC_GetString(void)
{
  CheckOpen();
  if (AlreadyGot) {
    AlreadyGot = vfalse;
    return vtrue;
  }
  sc_Crossed = vfalse;
  if (ScriptPtr >= ScriptEndPtr)
    return AtEnd();

  for (;;) {
    while (ScriptPtr < ScriptEndPtr && IsSpace(*ScriptPtr)) {
      if (*ScriptPtr == '\n') {
        sc_Line++;
        sc_Crossed = vtrue;
      }
      ScriptPtr++;
    }
    if (ScriptPtr >= ScriptEndPtr)
      return AtEnd();
    if (*ScriptPtr != ';')
      break;
    while (ScriptPtr < ScriptEndPtr && *ScriptPtr != '\n')
      ScriptPtr++;
    if (ScriptPtr >= ScriptEndPtr)
      return AtEnd();
    ScriptPtr++;
    sc_Line++;
    sc_Crossed = vtrue;
  }

  int n = 0;
  if (*ScriptPtr == '"') {
    // Newlines inside quotes are part of the text and not counted. A text
    // cut at the size limit loses its next byte as if it were the quote.
    ScriptPtr++;
    while (ScriptPtr < ScriptEndPtr && *ScriptPtr != '"' && n < MAX_STRING_SIZE - 1)
      StringBuffer[n++] = *ScriptPtr++;
    if (ScriptPtr < ScriptEndPtr)
      ScriptPtr++;
  } else {
    while (ScriptPtr < ScriptEndPtr && !IsSpace(*ScriptPtr) && *ScriptPtr != ';' &&
           n < MAX_STRING_SIZE - 1)
      StringBuffer[n++] = *ScriptPtr++;
  }
  StringBuffer[n] = '\0';
  return vtrue;
}

void SC_MustGetString(void)
{
  if (!SC_GetString())
    SC_ScriptError("Missing string.");
}

void SC_MustGetStringName(const char *name)
{
  SC_MustGetString();
  if (!SC_Compare(name))
    SC_ScriptError(NULL);
}

// The scripts were written where long was 32 bits: out-of-range numbers
// saturate at the 32-bit ends as they did there, so 0xFFFFFFFF is 2147483647.
static int ScriptStrtol(const char *s, char **stopper)
{
  long long v = strtoll(s, stopper, 0);
  if (v > INT32_MAX)
    return INT32_MAX;
  if (v < INT32_MIN)
    return INT32_MIN;
  return (int)v;
}

vboolean SC_GetNumber(void)
{
  CheckOpen();
  if (!SC_GetString())
    return vfalse;
  char *stopper;
  sc_Number = ScriptStrtol(sc_String, &stopper);
  if (*stopper)
    I_Error("SC_GetNumber: Bad numeric constant \"%s\".\nScript %s, Line %d", sc_String, ScriptName,
            sc_Line);
  return vtrue;
}

void SC_MustGetNumber(void)
{
  if (!SC_GetNumber())
    SC_ScriptError("Missing integer.");
}

void SC_UnGet(void)
{
  AlreadyGot = vtrue;
}

vboolean SC_Check(void)
{
  CheckOpen();
  for (const char *p = ScriptPtr; p < ScriptEndPtr; p++) {
    if (*p == '\n')
      return vfalse;
    if (!IsSpace(*p))
      return *p != ';';
  }
  return vfalse;
}

vboolean SC_Compare(const char *text)
{
  return strcasecmp(text, sc_String) == 0;
}

int SC_MatchString(const char **strings)
{
  for (int i = 0; strings[i]; i++)
    if (SC_Compare(strings[i]))
      return i;
  return -1;
}

int SC_MustMatchString(const char **strings)
{
  int i = SC_MatchString(strings);
  if (i == -1)
    SC_ScriptError(NULL);
  return i;
}

void SC_ScriptError(const char *message)
{
  if (!message)
    message = "Bad syntax.";
  I_Error("Script error, \"%s\" line %d: %s", ScriptName, sc_Line, message);
}
