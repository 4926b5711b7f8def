// The angle clipper and the view frustum.
//
// Sections: the range list; pseudo-angles; the frustum.
//
// Pseudo-angles grow counter-clockwise from east (0) through north (2^30),
// west (2^31) and south (3 x 2^30) over the whole 32-bit range; the BSP
// walk's vertex and box angles are of the same measure (R_PointToPseudoAngle),
// so only the comparisons here decide what is culled. A range is hidden only
// when one closed range covers it whole: since touching ranges always merge,
// that is exact.

#include "gl_clipper.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "m_settings.h"
#include "r_main.h"
#include "v_patch.h"
#include "z_zone.h"

clipnode_t *cliphead;
// Nodes no longer in the list, chained through next; never given back.
static clipnode_t *freelist;

float frustum[6][4];

//
// The range list
//

static clipnode_t *NewRange(angle_t start, angle_t end)
{
  clipnode_t *c = freelist;
  if (c)
    freelist = c->next;
  else
    c = (clipnode_t *)Z_Malloc(sizeof(*c), PU_STATIC, NULL);
  c->prev = c->next = NULL;
  c->start = start;
  c->end = end;
  return c;
}

static void RemoveRange(clipnode_t *range)
{
  if (range == cliphead)
    cliphead = range->next;
  if (range->prev)
    range->prev->next = range->next;
  if (range->next)
    range->next->prev = range->prev;
  range->prev = NULL;
  range->next = freelist;
  freelist = range;
}

void glq_clipper_Clear(void)
{
  while (cliphead)
    RemoveRange(cliphead);
}

vboolean glq_clipper_IsRangeVisible(angle_t start, angle_t end)
{
  if (end == 0 && cliphead && cliphead->start == 0)
    return vfalse;
  for (const clipnode_t *c = cliphead; c && c->start < end; c = c->next)
    if (start >= c->start && end <= c->end)
      return vfalse;
  return vtrue;
}

void glq_clipper_AddClipRange(angle_t start, angle_t end)
{
  if (!cliphead) {
    cliphead = NewRange(start, end);
    return;
  }

  // Ranges inside the new one go; one covering it leaves nothing to do.
  for (clipnode_t *c = cliphead; c && c->start < end;) {
    clipnode_t *next = c->next;
    if (c->start >= start && c->end <= end)
      RemoveRange(c);
    else if (c->start <= start && c->end >= end)
      return;
    c = next;
  }

  // The first range that overlaps or touches it widens and swallows those
  // that the widened range now reaches.
  for (clipnode_t *c = cliphead; c && c->start <= end; c = c->next) {
    if (c->end < start)
      continue;
    if (start < c->start)
      c->start = start;
    if (end > c->end)
      c->end = end;
    while (c->next && c->next->start <= c->end) {
      if (c->next->end > c->end)
        c->end = c->next->end;
      RemoveRange(c->next);
    }
    return;
  }

  // Apart from every other: inserted in order.
  clipnode_t *before = NULL;
  for (clipnode_t *c = cliphead; c && c->start < end; c = c->next)
    before = c;
  clipnode_t *range = NewRange(start, end);
  range->prev = before;
  range->next = before ? before->next : cliphead;
  if (range->next)
    range->next->prev = range;
  if (before)
    before->next = range;
  else
    cliphead = range;
}

void glq_clipper_SafeAddClipRange(angle_t startangle, angle_t endangle)
{
  if (startangle > endangle) {
    glq_clipper_AddClipRange(startangle, 0xFFFFFFFFu);
    glq_clipper_AddClipRange(0, endangle);
  } else {
    glq_clipper_AddClipRange(startangle, endangle);
  }
}

vboolean glq_clipper_SafeCheckRange(angle_t startangle, angle_t endangle)
{
  if (startangle > endangle)
    return glq_clipper_IsRangeVisible(startangle, 0xFFFFFFFFu) || glq_clipper_IsRangeVisible(0, endangle);
  return glq_clipper_IsRangeVisible(startangle, endangle);
}

//
// Pseudo-angles
//

angle_t glq_clipper_AngleToPseudo(angle_t ang)
{
  const double theta = (double)ang * M_PI / 2147483648.0;
  const double c = cos(theta), s = sin(theta);
  double p = s / (fabs(c) + fabs(s));
  if (c < 0)
    p = 2 - p;
  return (angle_t)(uint32_t)(int64_t)(p * 1073741824.0);
}

void glq_clipper_SafeAddClipRangeRealAngles(angle_t startangle, angle_t endangle)
{
  glq_clipper_SafeAddClipRange(glq_clipper_AngleToPseudo(startangle), glq_clipper_AngleToPseudo(endangle));
}

//
// The frustum
//

// One degree in binary-angle units.
#define ANGLE_DEGREE 11930464

angle_t glq_FrustumAngle(void)
{
  // The magnitude in 64 bits: the most negative pitch has none in 32.
  const int64_t magnitude = llabs((int64_t)(int32_t)viewpitch);
  if (magnitude > 46LL * ANGLE_DEGREE)
    return 0xFFFFFFFFu;
  float tilt = (float)magnitude / ANGLE_DEGREE;
  if (tilt > 90.0f)
    tilt = 90.0f;

  const double a = 2.0 + (45.0 + tilt / 1.9) * render_fov * ratio_scale / render_multiplier / 90.0;
  // A half-width of half a turn or more culls nothing; so does a nonsense
  // one (a field of view or aspect that is not a number).
  if (!(a >= 0.0 && a < 181.0))
    return 0xFFFFFFFFu;
  const int64_t units = (int64_t)a * ANGLE_DEGREE;
  return units >= 0x80000000LL ? 0xFFFFFFFFu : (angle_t)units;
}

void glq_FrustrumSetup(void)
{
  // clip = P x V as GL applies them, both stored column by column.
  float clip[16];
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++) {
      float sum = 0.0f;
      for (int k = 0; k < 4; k++)
        sum += projMatrix[k * 4 + row] * modelMatrix[col * 4 + k];
      clip[col * 4 + row] = sum;
    }
  // Row r of clip, element c.
  auto R = [&](int r, int c) { return clip[c * 4 + r]; };

  // (row to combine with the fourth, its sign) per plane.
  static const struct {
    int row;
    float sign;
  } planes[6] = {{0, -1.0f}, {0, 1.0f}, {1, 1.0f}, {1, -1.0f}, {2, -1.0f}, {2, 1.0f}};
  for (int p = 0; p < 6; p++) {
    for (int c = 0; c < 4; c++)
      frustum[p][c] = R(3, c) + planes[p].sign * R(planes[p].row, c);
    const float len = sqrtf(frustum[p][0] * frustum[p][0] + frustum[p][1] * frustum[p][1] +
                            frustum[p][2] * frustum[p][2]);
    if (len > 0.0f)
      for (int c = 0; c < 4; c++)
        frustum[p][c] /= len;
  }
}

vboolean glq_SphereInFrustum(float x, float y, float z, float radius)
{
  for (int p = 0; p < 4; p++)
    if (frustum[p][0] * x + frustum[p][1] * y + frustum[p][2] * z + frustum[p][3] <= -radius)
      return vfalse;
  return vtrue;
}
