// Status-bar widgets. A widget erases what it drew by copying the same
// rectangle back from the background screen, so the bar needs no other
// bookkeeping; the copy goes through the video layer, which holds every
// rectangle to the screen. A widget draws only when what it shows changed
// (its value, or a number's colour) unless a refresh is asked for.

#include "st_lib.h"

#include "m_configvars.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

void STlib_init(void) {}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

void STlib_initNum(st_number_t *n, int x, int y, const patchnum_t *digits, int *value, vboolean *on,
                   int width)
{
  n->x = x;
  n->y = y;
  n->oldnum = 0;
  n->oldcm = -1;
  n->width = width;
  n->num = value;
  n->on = on;
  n->p = digits;
  n->data = 0;
}

void STlib_drawNum(st_number_t *n, int cm, vboolean refresh)
{
  int num = *n->num;
  if (n->oldnum == num && n->oldcm == cm && !refresh)
    return;
  n->oldnum = num;
  n->oldcm = cm;

  int numdigits = n->width;
  const int w = n->p[0].width, h = n->p[0].height;
  vboolean neg = num < 0;
  // 64 bits: the absolute value of the most negative int.
  long long value = num;
  if (neg) {
    if (numdigits == 2 && value < -9)
      value = -9;
    else if (numdigits == 3 && value < -99)
      value = -99;
    value = -value;
  }

  V_CopyRect(ST_BG, ST_FG, n->x - numdigits * w, n->y, numdigits * w, h,
             (patch_translation_e)(VPT_ALIGN_BOTTOM | VPT_STRETCH));
  if (value == ST_NONUMBER)
    return;

  // Red is the pictures' own colour; sts_always_red keeps every number so.
  patch_translation_e flags = cm == CR_RED || sts_always_red
                                  ? (patch_translation_e)(VPT_NONE | VPT_ALIGN_BOTTOM)
                                  : (patch_translation_e)(VPT_TRANS | VPT_ALIGN_BOTTOM);
  int x = n->x;
  if (value == 0) {
    V_DrawNumPatch(x - w, n->y, ST_FG, n->p[0].lumpnum, cm, flags);
  } else {
    while (value && numdigits--) {
      x -= w;
      V_DrawNumPatch(x, n->y, ST_FG, n->p[value % 10].lumpnum, cm, flags);
      value /= 10;
    }
  }
  if (neg) {
    // Data without the minus sign shows the digits alone.
    int minus = W_CheckNumForName("STTMINUS");
    if (minus >= 0)
      V_DrawNumPatch(x - w, n->y, ST_FG, minus, cm, flags);
  }
}

void STlib_updateNum(st_number_t *n, int cm, vboolean refresh)
{
  if (*n->on)
    STlib_drawNum(n, cm, refresh);
}

void STlib_initPercent(st_percent_t *per, int x, int y, const patchnum_t *digits, int *value, vboolean *on,
                       const patchnum_t *percent)
{
  STlib_initNum(&per->n, x, y, digits, value, on, 3);
  per->p = percent;
}

void STlib_updatePercent(st_percent_t *per, int cm, vboolean refresh)
{
  if (*per->n.on && (refresh || per->n.oldnum != *per->n.num || per->n.oldcm != cm))
    V_DrawNumPatch(per->n.x, per->n.y, ST_FG, per->p->lumpnum, sts_pct_always_gray ? CR_GRAY : cm,
                   sts_always_red ? (patch_translation_e)(VPT_NONE | VPT_ALIGN_BOTTOM)
                                  : (patch_translation_e)(VPT_TRANS | VPT_ALIGN_BOTTOM));
  STlib_updateNum(&per->n, cm, refresh);
}

// ---------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------

void STlib_initMultIcon(st_multicon_t *mi, int x, int y, const patchnum_t *pictures, int *index,
                        vboolean *on)
{
  mi->x = x;
  mi->y = y;
  mi->oldinum = -1;
  mi->inum = index;
  mi->on = on;
  mi->p = pictures;
  mi->data = 0;
}

// The rectangle a picture covers when drawn at (x, y), from the background.
static void STlib_erase(int x, int y, const patchnum_t *pic, patch_translation_e flags)
{
  V_CopyRect(ST_BG, ST_FG, x - pic->leftoffset, y - pic->topoffset, pic->width, pic->height, flags);
}

void STlib_updateMultIcon(st_multicon_t *mi, vboolean refresh)
{
  if (!*mi->on || (mi->oldinum == *mi->inum && !refresh))
    return;
  if (mi->oldinum != -1)
    STlib_erase(mi->x, mi->y, &mi->p[mi->oldinum], (patch_translation_e)(VPT_ALIGN_BOTTOM | VPT_STRETCH));
  if (*mi->inum != -1)
    V_DrawNumPatch(mi->x, mi->y, ST_FG, mi->p[*mi->inum].lumpnum, CR_RED, VPT_ALIGN_BOTTOM);
  mi->oldinum = *mi->inum;
}

void STlib_initBinIcon(st_binicon_t *bi, int x, int y, const patchnum_t *picture, vboolean *value,
                       vboolean *on)
{
  bi->x = x;
  bi->y = y;
  bi->oldval = vfalse;
  bi->val = value;
  bi->on = on;
  bi->p = picture;
  bi->data = 0;
}

void STlib_updateBinIcon(st_binicon_t *bi, vboolean refresh)
{
  if (!*bi->on || (bi->oldval == *bi->val && !refresh))
    return;
  if (*bi->val)
    V_DrawNumPatch(bi->x, bi->y, ST_FG, bi->p->lumpnum, CR_RED, VPT_STRETCH);
  else
    STlib_erase(bi->x, bi->y, bi->p, VPT_STRETCH);
  bi->oldval = *bi->val;
}
