// The OpenGL map preprocessing: flat triangulation, segs and linedefs in GL
// coordinates, and the frame stamps.
//
// Sections: the vertex array; carving; GL-node leaves; clamp marks; segs
// and lines; the level entry point.
//
// A BSP leaf of the classic node formats is a convex region without closed
// edges of its own: it is carved out of a square as large as the map's
// coordinate range by the partition lines above it (each kept on the side
// the leaf lies on) and then by its own segs. The result is a convex loop
// drawn as one triangle fan. A leaf of GL nodes is closed already; its seg
// vertices are the loop.

#include "gl_preprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "am_map.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_detail.h"
#include "gl_flood.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "gl_vertex.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "p_setup.h"
#include "z_zone.h"

vbo_xyz_uv_t *flats_vbo;
int glq_num_vertexes, glq_max_vertexes;
unsigned int flats_vbo_id;

GLSector *sectorloops;
GLMapSubsector *subsectorloops;
GLSeg *gl_segs;
GLSeg *gl_lines;
byte *segrendered;
byte *linerendered[2];

int triangulate_subsectors;
vboolean gl_preprocessed;

// The counts the arrays above were built for: the next level frees by them.
static int prepared_sectors, prepared_subsectors;

//
// The vertex array
//

void glq_AddGlobalVertexes(int count)
{
  if (glq_num_vertexes + count < glq_max_vertexes)
    return;
  glq_max_vertexes += count + 1024;
  flats_vbo = (vbo_xyz_uv_t *)Z_Realloc(flats_vbo, (size_t)glq_max_vertexes * sizeof(*flats_vbo), PU_STATIC, NULL);
}

// One loop, of `count` vertices from the current end of the array, for the
// subsector (or its sector).
static GLLoopDef *AddLoop(int ssidx, int count)
{
  int *loopcount;
  GLLoopDef **loops;
  if (triangulate_subsectors) {
    loopcount = &subsectorloops[ssidx].loopcount;
    loops = &subsectorloops[ssidx].loops;
  } else {
    GLSector *s = &sectorloops[subsectors[ssidx].sector->iSectorID];
    loopcount = &s->loopcount;
    loops = &s->loops;
  }
  *loops = (GLLoopDef *)Z_Realloc(*loops, (size_t)(*loopcount + 1) * sizeof(GLLoopDef), PU_STATIC, NULL);
  GLLoopDef *loop = &(*loops)[(*loopcount)++];
  loop->index = ssidx;
  loop->mode = GL_TRIANGLE_FAN;
  loop->vertexcount = count;
  loop->vertexindex = glq_num_vertexes;
  glq_AddGlobalVertexes(count);
  return loop;
}

static void AddVertex(fixed_t x, fixed_t y)
{
  vbo_xyz_uv_t *v = &flats_vbo[glq_num_vertexes++];
  v->u = ((float)x / 65536.0f) / 64.0f;
  v->v = (-(float)y / 65536.0f) / 64.0f;
  v->x = -(float)x / MAP_COEFF;
  v->y = 0.0f;
  v->z = (float)y / MAP_COEFF;
}

//
// Carving
//

vboolean glq_PointOnSide(const glq_point_t *p, const divline_t *d)
{
  return ((double)d->y - p->y) * d->dx - ((double)d->x - p->x) * d->dy >= 0;
}

// Far crossings of nearly parallel lines leave the fixed range: they are
// held at its edge rather than wrapped.
static fixed_t ClampToFixed(double v)
{
  if (!(v > -2147483648.0))
    return INT32_MIN;
  if (v >= 2147483647.0)
    return INT32_MAX;
  return (fixed_t)v;
}

void glq_CalcIntersectionVertex(const glq_point_t *s, const glq_point_t *e, const divline_t *d, glq_point_t *i)
{
  const double ax = s->x, ay = s->y, bx = e->x, by = e->y;
  const double cx = d->x, cy = d->y, c2x = cx + d->dx, c2y = cy + d->dy;
  const double den = (bx - ax) * (c2y - cy) - (by - ay) * (c2x - cx);
  if (den == 0) {
    // The edge runs along the line: no crossing, the end it keeps stands.
    *i = glq_PointOnSide(s, d) ? *s : *e;
    return;
  }
  const double r = ((ay - cy) * (c2x - cx) - (ax - cx) * (c2y - cy)) / den;
  i->x = ClampToFixed(ax + r * (bx - ax));
  i->y = ClampToFixed(ay + r * (by - ay));
}

// The polygon in a growable array: a leaf with many segs gains a point per
// clipper, so no fixed limit holds for every valid map.
typedef std::vector<glq_point_t> polygon_t;

static void ClipPolygon(polygon_t *poly, const divline_t *d)
{
  const size_t n = poly->size();
  if (!n)
    return;
  std::vector<char> kept(n);
  for (size_t k = 0; k < n; k++)
    kept[k] = glq_PointOnSide(&(*poly)[k], d);
  polygon_t out;
  out.reserve(n + 2);
  for (size_t k = 0; k < n; k++) {
    const size_t next = k + 1 == n ? 0 : k + 1;
    if (kept[k])
      out.push_back((*poly)[k]);
    if (kept[k] != kept[next]) {
      glq_point_t cross;
      glq_CalcIntersectionVertex(&(*poly)[k], &(*poly)[next], d, &cross);
      out.push_back(cross);
    }
  }
  poly->swap(out);
}

static void MergeEqualPoints(polygon_t *poly)
{
  polygon_t out;
  out.reserve(poly->size());
  for (size_t k = 0; k < poly->size(); k++) {
    const glq_point_t &p = (*poly)[k];
    const glq_point_t &prev = (*poly)[k ? k - 1 : poly->size() - 1];
    if (poly->size() > 1 && p.x == prev.x && p.y == prev.y)
      continue;
    out.push_back(p);
  }
  poly->swap(out);
}

void glq_FlatEdgeClipper(int *numpoints, glq_point_t **points, int numclippers, const divline_t *clippers)
{
  polygon_t poly(*points, *points + *numpoints);
  for (int c = 0; c < numclippers; c++)
    ClipPolygon(&poly, &clippers[c]);
  MergeEqualPoints(&poly);
  *points = (glq_point_t *)Z_Realloc(*points, (poly.size() ? poly.size() : 1) * sizeof(glq_point_t), PU_LEVEL, NULL);
  if (!poly.empty())
    memcpy(*points, poly.data(), poly.size() * sizeof(glq_point_t));
  *numpoints = (int)poly.size();
}

static void FlatConvexCarver(int ssidx, int num, const divline_t *list)
{
  const subsector_t *ss = &subsectors[ssidx];
  if (!ss->sector)
    return;

  // The deepest node first, then the leaf's own segs.
  std::vector<divline_t> clippers;
  clippers.reserve((size_t)num + (size_t)ss->numlines);
  for (int i = num - 1; i >= 0; i--)
    clippers.push_back(list[i]);
  for (int i = 0; i < ss->numlines; i++) {
    const seg_t *seg = &segs[ss->firstline + i];
    divline_t d;
    d.x = seg->v1->x;
    d.y = seg->v1->y;
    d.dx = (fixed_t)((uint32_t)seg->v2->x - (uint32_t)seg->v1->x);
    d.dy = (fixed_t)((uint32_t)seg->v2->y - (uint32_t)seg->v1->y);
    clippers.push_back(d);
  }

  polygon_t poly = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN}};
  for (const divline_t &d : clippers)
    ClipPolygon(&poly, &d);
  MergeEqualPoints(&poly);
  if (poly.size() < 3)
    return;

  AddLoop(ssidx, (int)poly.size());
  for (const glq_point_t &p : poly)
    AddVertex(p.x, p.y);
}

void glq_CarveFlats(int bspnode, int numdivlines, const divline_t *divlines)
{
  if ((unsigned)bspnode & NF_SUBSECTOR) {
    const int ss = numnodes ? (int)((unsigned)bspnode & ~NF_SUBSECTOR) : 0;
    if (ss >= 0 && ss < numsubsectors)
      FlatConvexCarver(ss, numdivlines, divlines);
    return;
  }
  if (bspnode < 0 || bspnode >= numnodes)
    return;

  const node_t *node = &nodes[bspnode];
  std::vector<divline_t> lines(divlines, divlines + numdivlines);
  lines.push_back({node->x, node->y, node->dx, node->dy});
  glq_CarveFlats(node->children[0], numdivlines + 1, lines.data());
  divline_t &last = lines.back();
  last.dx = (fixed_t)(0u - (uint32_t)last.dx);
  last.dy = (fixed_t)(0u - (uint32_t)last.dy);
  glq_CarveFlats(node->children[1], numdivlines + 1, lines.data());
}

//
// GL-node leaves
//

void glq_GetSubSectorVertices(void)
{
  for (int i = 0; i < numsubsectors; i++) {
    const subsector_t *ss = &subsectors[i];
    if (!ss->sector || ss->numlines <= 0)
      continue;
    AddLoop(i, ss->numlines);
    for (int j = 0; j < ss->numlines; j++) {
      const vertex_t *v = segs[ss->firstline + j].v1;
      AddVertex(v->x, v->y);
    }
  }
}

// The whole map's loops, by the node format it came in.
static void TriangulateMap(void)
{
  if (nodesVersion)
    glq_GetSubSectorVertices();
  else
    glq_CarveFlats(numnodes - 1, 0, NULL);
}

void glq_ProcessTexturedMap(void)
{
  if (!map_textured || !subsectorloops || !numsubsectors || subsectorloops[0].loops)
    return;
  triangulate_subsectors = 1;
  TriangulateMap();
  triangulate_subsectors = 0;
}

//
// Clamp marks
//

void glq_MarkSectorsForClamp(void)
{
  for (int i = 0; i < numsectors; i++) {
    GLSector *s = &sectorloops[i];
    float minu = 65535, minv = 65535, maxu = -65535, maxv = -65535;
    vboolean fail = vfalse;
    for (int l = 0; l < s->loopcount && !fail; l++) {
      const GLLoopDef *loop = &s->loops[l];
      for (int k = loop->vertexindex; k < loop->vertexindex + loop->vertexcount; k++) {
        const vbo_xyz_uv_t *v = &flats_vbo[k];
        minu = std::min(minu, floorf(v->u));
        minv = std::min(minv, floorf(v->v));
        maxu = std::max(maxu, v->u);
        maxv = std::max(maxv, v->v);
        if (maxu - minu > 1 || maxv - minv > 1) {
          fail = vtrue;
          break;
        }
      }
    }
    if (fail)
      continue;
    s->flags |= GLSECTOR_CLAMPED;
    for (int l = 0; l < s->loopcount; l++) {
      const GLLoopDef *loop = &s->loops[l];
      for (int k = loop->vertexindex; k < loop->vertexindex + loop->vertexcount; k++) {
        flats_vbo[k].u -= minu;
        flats_vbo[k].v -= minv;
      }
    }
  }
}

//
// Sectors, segs and lines
//

static void *NeedArray(size_t count, size_t size, const char *name)
{
  void *p = Z_Calloc(count, size, PU_STATIC, NULL);
  if (!p)
    I_Error("glq_PreprocessSectors: Not enough memory for array %s", name);
  return p;
}

void glq_PreprocessSectors(void)
{
  if (numsectors)
    sectorloops = (GLSector *)NeedArray((size_t)numsectors, sizeof(GLSector), "sectorloops");
  if (numsubsectors)
    subsectorloops = (GLMapSubsector *)NeedArray((size_t)numsubsectors, sizeof(GLMapSubsector), "subsectorloops");
  if (numsegs)
    segrendered = (byte *)NeedArray((size_t)numsegs, 1, "segrendered");
  if (numlines) {
    linerendered[0] = (byte *)NeedArray((size_t)numlines, 1, "linerendered");
    linerendered[1] = (byte *)NeedArray((size_t)numlines, 1, "linerendered");
  }
  // Recorded at once: the next level frees by these counts whatever stops
  // this one half-way.
  prepared_sectors = numsectors;
  prepared_subsectors = numsubsectors;

  glq_num_vertexes = 0;
  glq_AddGlobalVertexes(numvertexes * 2);

  // A map without nodes has one subsector, carved into its sector's loop
  // like any other leaf (the carver takes the root -1 as subsector 0).
  if (numsectors && numsubsectors)
    TriangulateMap();

  glq_ProcessTexturedMap();
  if (sectorloops)
    glq_MarkSectorsForClamp();
}

static void SetGLSeg(GLSeg *g, const vertex_t *v1, const vertex_t *v2)
{
  g->x1 = -(float)v1->x / MAP_COEFF;
  g->z1 = (float)v1->y / MAP_COEFF;
  g->x2 = -(float)v2->x / MAP_COEFF;
  g->z2 = (float)v2->y / MAP_COEFF;
  g->fracleft = g->fracright = vfalse;
}

void glq_PreprocessSegs(void)
{
  if (numsegs) {
    gl_segs = (GLSeg *)Z_Malloc((size_t)numsegs * sizeof(GLSeg), PU_STATIC, NULL);
    for (int i = 0; i < numsegs; i++)
      SetGLSeg(&gl_segs[i], segs[i].v1, segs[i].v2);
  }
  if (numlines) {
    gl_lines = (GLSeg *)Z_Malloc((size_t)numlines * sizeof(GLSeg), PU_STATIC, NULL);
    for (int i = 0; i < numlines; i++)
      SetGLSeg(&gl_lines[i], lines[i].v1, lines[i].v2);
  }
}

//
// The level entry point
//

static void FreeLoops(void)
{
  if (sectorloops)
    for (int i = 0; i < prepared_sectors; i++)
      Z_Free(sectorloops[i].loops);
  if (subsectorloops)
    for (int i = 0; i < prepared_subsectors; i++)
      Z_Free(subsectorloops[i].loops);
  Z_Free(sectorloops);
  Z_Free(subsectorloops);
  sectorloops = NULL;
  subsectorloops = NULL;
}

static void FreeLevelArrays(void)
{
  Z_Free(gl_segs);
  Z_Free(gl_lines);
  Z_Free(flats_vbo);
  Z_Free(segrendered);
  Z_Free(linerendered[0]);
  Z_Free(linerendered[1]);
  gl_segs = gl_lines = NULL;
  flats_vbo = NULL;
  glq_num_vertexes = glq_max_vertexes = 0;
  segrendered = linerendered[0] = linerendered[1] = NULL;
  FreeLoops();
}

static void UploadVertexes(void)
{
  if (gl_ext_arb_vertex_buffer_object) {
    if (flats_vbo_id)
      GLEXT_glDeleteBuffersARB(1, &flats_vbo_id);
    flats_vbo_id = 0;
    GLEXT_glGenBuffersARB(1, &flats_vbo_id);
    GLEXT_glBindBufferARB(GL_ARRAY_BUFFER_ARB, flats_vbo_id);
    GLEXT_glBufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)glq_num_vertexes * (GLsizeiptrARB)sizeof(vbo_xyz_uv_t),
                          flats_vbo, GL_STATIC_DRAW_ARB);
  } else {
    // A context without buffer objects: any name kept was the last one's.
    flats_vbo_id = 0;
  }
  glq_SetFlatArrays();
}

void glq_SetFlatArrays(void)
{
  const byte *base = (const byte *)flats_vbo;
  if (flats_vbo_id) {
    GLEXT_glBindBufferARB(GL_ARRAY_BUFFER_ARB, flats_vbo_id);
    base = NULL;
  }
  // Offsets into the bound buffer are passed where GL takes pointers.
  const void *uv = base ? (const void *)(base + 12) : (const void *)(uintptr_t)12;
  glapi.VertexPointer(3, GL_FLOAT, sizeof(vbo_xyz_uv_t), base);
  glapi.TexCoordPointer(2, GL_FLOAT, sizeof(vbo_xyz_uv_t), uv);
}

void glq_PreprocessLevel(void)
{
  const vboolean again = gl_preprocessed;
  if (again) {
    glq_PreprocessFakeSectors();
    if (segrendered)
      memset(segrendered, 0, (size_t)numsegs);
    for (int side = 0; side < 2; side++)
      if (linerendered[side])
        memset(linerendered[side], 0, (size_t)numlines);
  } else {
    FreeLevelArrays();
    glq_Precache();
    glq_PreprocessSectors();
    glq_PreprocessFakeSectors();
    glq_PreprocessSegs();
  }

  glq_ResetTexturedAutomap();
  glq_FreeDrawInfo();

  if (!again)
    UploadVertexes();

  glq_PreprocessDetail();
  glq_InitVertexData();
  if (!again && gl_use_display_lists)
    glq_InitDisplayLists();
  gl_preprocessed = vtrue;
}
