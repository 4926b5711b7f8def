// Renderer entry points and the shared geometry routines. The frame driver
// parts are stand-ins until the renderer is built: nothing is interpolated
// or drawn, and the callers keep their order.

#include "r_main.h"

#include "lprintf.h"
#include "p_setup.h"
#include "r_data.h"
#include "r_patch.h"
#include "tables.h"
#include "v_patch.h"

vboolean setsizeneeded;
int viewheight;
int centery;
vboolean use_zell_cm;
int frame_fixedcolormap;
vboolean r_have_internal_hires;

void R_StopInterpolationIfNeeded(thinker_t *) {}
void R_ActivateThinkerInterpolations(thinker_t *) {}
void R_ActivateSectorInterpolations(void) {}
void R_UpdateInterpolations(void) {}
void R_InterpolateView(player_t *) {}
void R_RestoreInterpolations(void) {}
void R_ResetViewInterpolation(void) {}
// Of the view size so far only the aspect and the 320x200 placement that
// the screens draw through.
void R_ExecuteSetViewSize(void)
{
  setsizeneeded = vfalse;
  SetRatio(SCREENWIDTH, SCREENHEIGHT);
  R_SetupViewScaling();
}
void R_FillBackScreen(void) {}
void R_DrawViewBorder(void) {}
void R_ClearStats(void) {}
void R_ShowStats(void) {}
void R_RenderPlayerView(player_t *) {}

// The renderer's start-up as far as it is built: the tables, the picture
// resources and the picture cache.
void R_Init(void)
{
  lprintf(LO_INFO, "\nR_LoadTrigTables: ");
  R_LoadTrigTables();
  lprintf(LO_INFO, "\nR_InitData: ");
  R_InitData();
  lprintf(LO_INFO, "R_InitPatches ");
  R_InitPatches();
}

// --- Geometry

// The angle of the slope a / b for 0 <= a <= b, from the arctangent table.
static inline angle_t R_TanToAngle(uint32_t a, uint32_t b)
{
  return tantoangle[SlopeDiv(a, b)];
}

// Negation that wraps: the comparisons below are those of 32-bit signed
// numbers, the most negative one included.
static inline int32_t R_Neg(int32_t v) { return (int32_t)(0u - (uint32_t)v); }

angle_t R_PointToAngle2(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2)
{
  int32_t x = (int32_t)((uint32_t)x2 - (uint32_t)x1);
  int32_t y = (int32_t)((uint32_t)y2 - (uint32_t)y1);
  if (!x && !y)
    return 0;
  if (x >= 0) {
    if (y >= 0)
      return y < x ? R_TanToAngle(y, x) : ANG90 - 1 - R_TanToAngle(x, y);
    y = R_Neg(y);
    return y < x ? 0u - R_TanToAngle(y, x) : ANG270 + R_TanToAngle(x, y);
  }
  x = R_Neg(x);
  if (y >= 0)
    return y < x ? ANG180 - 1 - R_TanToAngle(y, x) : ANG90 + R_TanToAngle(x, y);
  y = R_Neg(y);
  return y < x ? ANG180 + R_TanToAngle(y, x) : ANG270 - 1 - R_TanToAngle(x, y);
}

int R_PointOnSide(fixed_t x, fixed_t y, const node_t *node)
{
  if (!node->dx)
    return x <= node->x ? node->dy > 0 : node->dy < 0;
  if (!node->dy)
    return y <= node->y ? node->dx < 0 : node->dx > 0;
  x = (fixed_t)((uint32_t)x - (uint32_t)node->x);
  y = (fixed_t)((uint32_t)y - (uint32_t)node->y);
  // Opposite signs decide without a multiplication.
  if ((node->dy ^ node->dx ^ x ^ y) < 0)
    return (node->dy ^ x) < 0;
  return FixedMul(y, node->dx >> FRACBITS) >= FixedMul(node->dy >> FRACBITS, x);
}

// The loader refuses trees whose children name nodes or subsectors that do not
// exist, or that lead round in a circle, so the descent always ends.
subsector_t *R_PointInSubsector(fixed_t x, fixed_t y)
{
  if (numnodes == 0)
    return subsectors;
  int nodenum = numnodes - 1;
  while (!((unsigned)nodenum & NF_SUBSECTOR))
    nodenum = nodes[nodenum].children[R_PointOnSide(x, y, nodes + nodenum)];
  return &subsectors[(unsigned)nodenum & ~NF_SUBSECTOR];
}
