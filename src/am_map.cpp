// Automap. Until the screens are built only the marks and the mode are
// real (the savegames keep them); the map itself is never drawn.

#include "am_map.h"

#include <cstdio>
#include <cstring>

#include "lprintf.h"
#include "r_patch.h"
#include "w_wad.h"

markpoint_t *markpoints;
int markpointnum;
int markpointnum_max;

int mapcolor_plyr[4] = {112, 88, 64, 32};
int vmq_cheating;

vboolean AM_Responder(event_t *) { return vfalse; }
void AM_Drawer(void) {}
void AM_Ticker(void) {}
// Stand-in: the per-level set-up and the window come with the automap;
// opening it is the mode bit.
void AM_Start(void) { automapmode |= am_active; }
void AM_Stop(void) { automapmode &= ~am_active; }
void AM_clearMarks(void) { markpointnum = 0; }

void AM_setMarkParams(int num)
{
  markpoint_t *m = &markpoints[num];
  m->w = m->h = 0;
  // All of the label is written: snapshots of the same marks are the same
  // bytes.
  memset(m->label, 0, sizeof(m->label));
  memset(m->widths, 0, sizeof(m->widths));
  snprintf(m->label, sizeof(m->label), "%d", num);
  for (int i = 0; m->label[i]; i++) {
    char name[9];
    snprintf(name, sizeof(name), "AMMNUM%c", m->label[i]);
    int lump = W_GetNumForName(name);
    m->widths[i] = R_NumPatchWidth(lump);
    m->w += m->widths[i] + 1;
    int h = R_NumPatchHeight(lump);
    if (h > m->h)
      m->h = h;
  }
}
void M_ChangeMapMultisamling(void) {}
void M_ChangeMapTextured(void) {}
