// Status-bar widgets: a right-aligned number, a number with a percent sign,
// an icon chosen by an index and an on/off icon, each drawn in 320x200
// virtual coordinates and erased from the bar's background screen.
#ifndef ST_LIB_H
#define ST_LIB_H

#include "r_data.h"
#include "vtypes.h"

// The screens a widget draws on and erases from.
#define ST_FG 0  // the frame
#define ST_BG 4  // the bar's background, painted by the status bar

// The value that leaves a number field blank (weapons without ammunition).
#define ST_NONUMBER 1994

// A number whose right edge is at x. Every widget points into its owner's
// state and owns nothing.
typedef struct {
  int x, y;
  int width;             // digit places
  int oldnum;            // the value last drawn
  int oldcm;             // the colour it was drawn in (-1 before the first)
  int *num;
  vboolean *on;
  const patchnum_t *p;   // digits "0".."9"
  int data;              // free for the owner
} st_number_t;

typedef struct {
  st_number_t n;
  const patchnum_t *p;   // the percent sign
} st_percent_t;

typedef struct {
  int x, y;
  int oldinum;           // the picture last drawn, -1 none
  int *inum;             // the picture to show, -1 none
  vboolean *on;
  const patchnum_t *p;
  int data;
} st_multicon_t;

typedef struct {
  int x, y;
  vboolean oldval;
  vboolean *val;
  vboolean *on;
  const patchnum_t *p;
  int data;
} st_binicon_t;

void STlib_init(void);

void STlib_initNum(st_number_t *n, int x, int y, const patchnum_t *digits, int *value, vboolean *on,
                   int width);
// Redraws the number when it or its colour changed since the last draw, or
// always with refresh; nothing at all while the widget is off.
void STlib_updateNum(st_number_t *n, int cm, vboolean refresh);
void STlib_drawNum(st_number_t *n, int cm, vboolean refresh);

// A three-place number with the percent sign at x.
void STlib_initPercent(st_percent_t *per, int x, int y, const patchnum_t *digits, int *value, vboolean *on,
                       const patchnum_t *percent);
void STlib_updatePercent(st_percent_t *per, int cm, vboolean refresh);

void STlib_initMultIcon(st_multicon_t *mi, int x, int y, const patchnum_t *pictures, int *index,
                        vboolean *on);
void STlib_updateMultIcon(st_multicon_t *mi, vboolean refresh);

void STlib_initBinIcon(st_binicon_t *bi, int x, int y, const patchnum_t *picture, vboolean *value,
                       vboolean *on);
void STlib_updateBinIcon(st_binicon_t *bi, vboolean refresh);

#endif
