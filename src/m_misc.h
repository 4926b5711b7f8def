// Small services beside the configuration table: screenshot files, number
// parsing and letter case of texts, and growable arrays of fixed-size items.
#ifndef M_MISC_H
#define M_MISC_H

#include "vtypes.h"

// Screenshots: a numbered PNG file in the first writable of "-shotdir", the
// setting "screenshot_dir" and the program's folder.
void M_ScreenShot(void);
void M_DoScreenShot(const char *fname);
// The folder without a trailing separator when it is writable, else null.
// The text lives in a buffer of this module until the next call.
const char *M_CheckWritableDir(const char *dir);

// Texts
vboolean M_StrToInt(const char *s, int *l);
vboolean M_StrToFloat(const char *s, float *f);
int M_DoubleToInt(double x);
char *M_Strlwr(char *str);
char *M_Strupr(char *str);
char *M_StrRTrim(char *str);

// A growable array of items of one size; its storage is a zone block.
typedef struct array_s {
  void *data;
  int capacity;  // items allocated
  int count;     // items in use
} array_t;

void M_ArrayClear(array_t *data);
void M_ArrayFree(array_t *data);
void M_ArrayAddItem(array_t *data, const void *item, int itemsize);
// The address of a new item at the end; its bytes are not cleared.
void *M_ArrayGetNewItem(array_t *data, int itemsize);

#endif
