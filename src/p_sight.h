// Line of sight between two objects: the first engine's walk along the
// blockmap, and the later engines' walk down the BSP tree testing the lines of
// each subsector the sight line passes through.
#ifndef P_SIGHT_H
#define P_SIGHT_H

#include "m_fixed.h"
#include "p_maputl.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

// Whether t2 can be seen from the eyes of t1. Pure: it changes nothing but
// the lines' search stamps and draws no random number.
vboolean P_CheckSight(mobj_t *t1, mobj_t *t2);

// The first engine's check (compatibility level 0).
vboolean P_CheckSight_12(mobj_t *t1, mobj_t *t2);
vboolean P_SightPathTraverse(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2);
vboolean P_SightBlockLinesIterator(int x, int y);
vboolean P_SightTraverseIntercepts(void);
vboolean PTR_SightTraverse(intercept_t *in);

// The BSP walk of the level, and its two variants.
vboolean P_CrossBSPNode(int bspnum);
vboolean P_CrossBSPNode_Turvel(int bspnum);
vboolean P_CrossBSPNode_Parnix(int bspnum);

// The subsector step in use; the compatibility level picks one of three.
extern vboolean (*P_CrossSubsector)(int num);
vboolean P_CrossSubsector_Turvel(int num);
vboolean P_CrossSubsector_Vorn(int num);
vboolean P_CrossSubsector_Zell(int num);

// 0 front, 1 back, 2 on the line.
int P_DivlineSide(fixed_t x, fixed_t y, const divline_t *node);
// True when both points lie on the same side: the segment does not cross.
vboolean P_DivlineCrossed(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2, const divline_t *node);

#endif
