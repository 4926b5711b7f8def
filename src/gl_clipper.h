// The OpenGL renderer's angle clipper and view frustum: the BSP walk culls
// by direction around the viewer, in pseudo-angles, against a sorted list of
// closed ranges; the frustum's planes come from the frame's matrices.
#ifndef GL_CLIPPER_H
#define GL_CLIPPER_H

#include "tables.h"
#include "vtypes.h"

// A closed range start..end of pseudo-angles, both ends included.
typedef struct clipnode_s {
  struct clipnode_s *prev, *next;
  angle_t start, end;
} clipnode_t;

// Sorted by start, pairwise disjoint, never touching: touching ranges merge.
extern clipnode_t *cliphead;

void glq_clipper_Clear(void);
// A range whose end lies below its start wraps through 0.
void glq_clipper_SafeAddClipRange(angle_t startangle, angle_t endangle);
void glq_clipper_SafeAddClipRangeRealAngles(angle_t startangle, angle_t endangle);
vboolean glq_clipper_SafeCheckRange(angle_t startangle, angle_t endangle);
// The plain forms, for ranges that do not wrap.
void glq_clipper_AddClipRange(angle_t start, angle_t end);
vboolean glq_clipper_IsRangeVisible(angle_t start, angle_t end);
angle_t glq_clipper_AngleToPseudo(angle_t ang);

// Half the horizontal range kept by the walk, a binary angle; 0xFFFFFFFF
// when nothing is culled by angle.
angle_t glq_FrustumAngle(void);

// Right, left, bottom, top, far, near; (a, b, c) of unit length, the inside
// where a·x + b·y + c·z + d > 0.
extern float frustum[6][4];
void glq_FrustrumSetup(void);
// False when the sphere lies wholly outside one of the four side planes.
vboolean glq_SphereInFrustum(float x, float y, float z, float radius);

#endif
