// Bounding boxes of fixed-point coordinates.
#ifndef M_BBOX_H
#define M_BBOX_H

#include "m_fixed.h"

enum { BOXTOP, BOXBOTTOM, BOXLEFT, BOXRIGHT };

// Top and right to the smallest value, bottom and left to the largest.
void M_ClearBox(fixed_t *box);
// Widens the box to hold the point. A point that lowers an edge is not tested
// against the opposite edge (maps' sector boxes depend on this).
void M_AddToBox(fixed_t *box, fixed_t x, fixed_t y);

#endif
