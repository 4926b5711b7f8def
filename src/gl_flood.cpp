// OpenGL missing textures: sector flags, fake-plane groups and their best
// sectors, and the stencil steps of flooded planes.
//
// Sections: sector flags; fake-plane groups; best sector; flooded planes.
//
// A group is claimed by the first textured seed that reaches its members,
// so the grouping follows sector order exactly; the walk itself keeps an
// explicit stack, since chains of untextured sectors can be as long as the
// map and would exhaust the call stack.

#include "gl_flood.h"

#include <vector>

#include "gl_api.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_scene.h"
#include "lprintf.h"
#include "p_setup.h"
#include "r_main.h"
#include "z_zone.h"

fakegroup_t *fakeplanes;
int numfakeplanes;
static int maxfakeplanes;
// One sector pointer per sector: the members of the group being built.
static sector_t **sectors2;
static int numsectors2;

//
// Sector flags
//

void glq_PrepareSectorSpecialEffects(void)
{
  for (int num = 0; num < numsectors; num++) {
    sector_t *sec = &sectors[num];
    sec->flags = NO_TOPTEXTURES | NO_BOTTOMTEXTURES;
    for (int i = 0; i < sec->linecount; i++) {
      const line_t *l = sec->lines[i];
      if (l->sidenum[0] == NO_INDEX || l->sidenum[1] == NO_INDEX) {
        sec->flags &= ~(unsigned)(NO_TOPTEXTURES | NO_BOTTOMTEXTURES);
        break;
      }
      const side_t *s0 = &sides[l->sidenum[0]], *s1 = &sides[l->sidenum[1]];
      if (s0->toptexture || s1->toptexture)
        sec->flags &= ~(unsigned)NO_TOPTEXTURES;
      if (s0->bottomtexture || s1->bottomtexture)
        sec->flags &= ~(unsigned)NO_BOTTOMTEXTURES;
    }
    if (sec->flags & NO_TOPTEXTURES)
      lprintf(LO_INFO, "Sector %i has no toptextures\n", num);
    if (sec->flags & NO_BOTTOMTEXTURES)
      lprintf(LO_INFO, "Sector %i has no bottomtextures\n", num);
  }
}

//
// Fake-plane groups
//

static void FreeGroups(void)
{
  for (int i = 0; i < numfakeplanes; i++)
    if (fakeplanes[i].list)
      Z_Free(fakeplanes[i].list);
  if (fakeplanes)
    Z_Free(fakeplanes);
  fakeplanes = NULL;
  numfakeplanes = maxfakeplanes = 0;
  if (sectors2)
    Z_Free(sectors2);
  sectors2 = NULL;
  numsectors2 = 0;
}

static void Claim(sector_t *sec, int ceiling, int groupid)
{
  sec->fakegroup[ceiling] = groupid;
  sectors2[numsectors2++] = sec;
  if (groupid >= numfakeplanes) {
    if (groupid >= maxfakeplanes) {
      maxfakeplanes = maxfakeplanes ? maxfakeplanes * 2 : 64;
      fakeplanes = (fakegroup_t *)Z_Realloc(fakeplanes, (size_t)maxfakeplanes * sizeof(*fakeplanes), PU_STATIC, NULL);
    }
    for (; numfakeplanes <= groupid; numfakeplanes++)
      fakeplanes[numfakeplanes] = fakegroup_t{};
  }
  fakeplanes[groupid].count++;
}

void glq_PreprocessFakeSector(int ceiling, sector_t *sector, int groupid)
{
  if (sector->fakegroup[ceiling] == groupid)
    return;
  const unsigned flag = ceiling ? NO_TOPTEXTURES : NO_BOTTOMTEXTURES;
  // A sector is claimed when pushed, so that it enters the stack once.
  std::vector<sector_t *> stack;
  Claim(sector, ceiling, groupid);
  stack.push_back(sector);
  while (!stack.empty()) {
    sector_t *sec = stack.back();
    stack.pop_back();
    for (int i = 0; i < sec->linecount; i++) {
      const line_t *l = sec->lines[i];
      sector_t *other = l->frontsector != sec ? l->frontsector : l->backsector != sec ? l->backsector : NULL;
      if (other && other->fakegroup[ceiling] == -1 && (other->flags & flag)) {
        Claim(other, ceiling, groupid);
        stack.push_back(other);
      }
    }
  }
}

void glq_PreprocessFakeSectors(void)
{
  FreeGroups();
  for (int i = 0; i < numsectors; i++)
    sectors[i].fakegroup[0] = sectors[i].fakegroup[1] = -1;
  if (gl_use_stencil || numsectors <= 0)
    return;
  sectors2 = (sector_t **)Z_Malloc((size_t)numsectors * sizeof(*sectors2), PU_STATIC, NULL);
  glq_PrepareSectorSpecialEffects();

  int groupid = 0;
  for (int ceiling = 0; ceiling < 2; ceiling++) {
    const unsigned flag = ceiling ? NO_TOPTEXTURES : NO_BOTTOMTEXTURES;
    // Seeds come in sector order; one that an earlier group reached has a
    // group already.
    for (int i = 0; i < numsectors; i++) {
      sector_t *seed = &sectors[i];
      if ((seed->flags & flag) || seed->fakegroup[ceiling] != -1)
        continue;
      numsectors2 = 0;
      glq_PreprocessFakeSector(ceiling, seed, groupid);
      fakegroup_t *g = &fakeplanes[groupid];
      g->ceiling = ceiling;
      int eligible = 0;
      for (int j = 0; j < numsectors2; j++)
        eligible += !(sectors2[j]->flags & flag);
      g->list = (sector_t **)Z_Malloc((size_t)eligible * sizeof(*g->list), PU_STATIC, NULL);
      g->count = 0;
      for (int j = 0; j < numsectors2; j++)
        if (!(sectors2[j]->flags & flag))
          g->list[g->count++] = sectors2[j];
      groupid++;
    }
  }
}

//
// Best sector
//

sector_t *GetBestFake(sector_t *sector, int ceiling, int validcount)
{
  const int groupid = sector->fakegroup[ceiling];
  if (groupid < 0 || groupid >= numfakeplanes)
    return NULL;
  fakegroup_t *g = &fakeplanes[groupid];
  if (g->validcount != validcount) {
    g->validcount = validcount;
    g->sector = NULL;
    for (int i = 0; i < g->count; i++) {
      sector_t *s = g->list[i];
      if (g->ceiling) {
        if (!(s->flags & NO_TOPTEXTURES) && (!g->sector || s->ceilingheight < g->sector->ceilingheight))
          g->sector = s;
      } else {
        if (!(s->flags & NO_BOTTOMTEXTURES) && (!g->sector || s->floorheight > g->sector->floorheight))
          g->sector = s;
      }
    }
  }
  if (!g->sector)
    return NULL;
  if (g->ceiling)
    return sector->ceilingheight >= g->sector->ceilingheight ? g->sector : sector;
  return g->sector->floorheight >= sector->floorheight ? g->sector : sector;
}

//
// Flooded planes
//

// The stencil value outside marked gaps.
static const GLint kFloodStencil = 0;

static void WallQuad(const GLWall *wall)
{
  const GLSeg *g = wall->glseg;
  glapi.Begin(GL_TRIANGLE_FAN);
  glapi.Vertex3f(g->x1, wall->ytop, g->z1);
  glapi.Vertex3f(g->x1, wall->ybottom, g->z1);
  glapi.Vertex3f(g->x2, wall->ybottom, g->z2);
  glapi.Vertex3f(g->x2, wall->ytop, g->z2);
  glapi.End();
}

// Marks the visible part of the gap with the reference value plus one.
void glq_SetupFloodStencil(GLWall *wall)
{
  glapi.StencilFunc(GL_EQUAL, kFloodStencil, ~0u);
  glapi.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glapi.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
  glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
  glapi.Enable(GL_DEPTH_TEST);
  glapi.DepthMask(GL_TRUE);

  WallQuad(wall);

  glapi.StencilFunc(GL_EQUAL, kFloodStencil + 1, ~0u);
  glapi.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glapi.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.Disable(GL_DEPTH_TEST);
  glapi.DepthMask(GL_FALSE);
}

// The plane at the gap's near edge, from the wall out to where the rays
// from the eye through the gap's far edge meet it; a flat repeats every
// 0.5 GL units (64 map units).
void glq_SetupFloodedPlaneCoords(GLWall *wall, gl_strip_coords_t *c)
{
  const GLSeg *g = wall->glseg;
  float near, far;
  if (wall->flag == GLWF_UPPER_FLOOD) {
    near = wall->ybottom;
    far = wall->ytop;
  } else {
    near = wall->ytop;
    far = wall->ybottom;
  }
  const float height = near;
  // The wall code queues a flood only with the eye on its open side, so
  // the far edge is never at eye height.
  const float k = (near - zCamera) / (far - zCamera);
  const float ends[2][2] = {{g->x1, g->z1}, {g->x2, g->z2}};
  for (int e = 0; e < 2; e++) {
    float *at = c->v[e * 2], *out = c->v[e * 2 + 1];
    at[0] = ends[e][0];
    at[2] = ends[e][1];
    out[0] = xCamera + k * (ends[e][0] - xCamera);
    out[2] = yCamera + k * (ends[e][1] - yCamera);
    at[1] = out[1] = height;
  }
  for (int i = 0; i < 4; i++) {
    c->t[i][0] = -c->v[i][0] / 0.5f;
    c->t[i][1] = -c->v[i][2] / 0.5f;
  }
}

// The back sector's light, the sector whose plane shows.
void glq_SetupFloodedPlaneLight(GLWall *wall)
{
  float light = wall->light;
  if (wall->seg && wall->seg->backsector)
    light = glq_CalcLightLevel(wall->seg->backsector->lightlevel + (extralight << 5));
  glq_StaticLightAlpha(light, wall->alpha);
}

// Returns the marked gap to the reference value.
void glq_ClearFloodStencil(GLWall *wall)
{
  glapi.StencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 0);
  glapi.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);

  WallQuad(wall);

  glapi.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glapi.StencilFunc(GL_EQUAL, kFloodStencil, ~0u);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glapi.Enable(GL_DEPTH_TEST);
  glapi.DepthMask(GL_TRUE);
}
