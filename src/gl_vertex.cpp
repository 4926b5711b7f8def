// OpenGL seamless walls: the sorted plane heights at every map vertex that
// two or more sectors share, and the extra edge vertices of the walls
// drawn there.
//
// All per-vertex data lives in one zone block: the records first, then per
// shared vertex its sector pointers followed by its heights. The heights
// are recomputed lazily: a moving plane only marks its sector's vertices,
// and a marked vertex is recomputed when a wall at it is next drawn, at
// most once per frame.

#include "gl_vertex.h"

#include <cstring>
#include <vector>

#include "gl_api.h"
#include "gl_detail.h"
#include "gl_main.h"
#include "gl_scene.h"
#include "gl_texture.h"
#include "p_setup.h"
#include "z_zone.h"
#include "r_main.h"

int gl_seamless;

vertexsplit_info_t *gl_vertexsplit;
splitsbysector_t *gl_splitsbysector;

// The map's plane heights in GL units.
static const float MAP_SCALE_F = 8388608.0f;

//
// Building
//

// A vertex's temporary list of sector numbers.
struct vertexsectors_t {
  int *list;
  int size;
};

// Adds a sector number to a vertex's list unless present.
static void AddToVertex(const sector_t *sec, int **list, int *size)
{
  const int secno = (int)(sec - sectors);
  for (int i = 0; i < *size; i++)
    if ((*list)[i] == secno)
      return;
  *list = (int *)Z_Realloc(*list, (*size + 1) * sizeof(**list), PU_STATIC, nullptr);
  (*list)[(*size)++] = secno;
}

// Adds a vertex record to a sector's list unless present.
static void AddToSplitBySector(vertexsplit_info_t *vi, splitsbysector_t *splitsbysector)
{
  for (int i = 0; i < splitsbysector->numsplits; i++)
    if (splitsbysector->splits[i] == vi)
      return;
  splitsbysector->splits = (vertexsplit_info_t **)Z_Realloc(
      splitsbysector->splits, (splitsbysector->numsplits + 1) * sizeof(*splitsbysector->splits), PU_STATIC, nullptr);
  splitsbysector->splits[splitsbysector->numsplits++] = vi;
}

static void AddSide(vertexsectors_t *vs, const sector_t *sec)
{
  if (!sec)
    return;
  AddToVertex(sec, &vs->list, &vs->size);
  if (sec->heightsec >= 0 && sec->heightsec < numsectors)
    AddToVertex(&sectors[sec->heightsec], &vs->list, &vs->size);
}

void glq_InitVertexData(void)
{
  if (!gl_seamless || gl_vertexsplit || numvertexes <= 0)
    return;

  std::vector<vertexsectors_t> vs(numvertexes, vertexsectors_t{nullptr, 0});
  for (int i = 0; i < numlines; i++) {
    const line_t *l = &lines[i];
    for (const vertex_t *v : {l->v1, l->v2}) {
      vertexsectors_t *s = &vs[v - vertexes];
      AddSide(s, l->frontsector);
      AddSide(s, l->backsector);
    }
  }

  size_t entries = 0;
  for (const vertexsectors_t &s : vs)
    if (s.size > 1)
      entries += s.size;
  // Sized from the records' own sizes: pointers are 8 bytes here.
  const size_t records = numvertexes * sizeof(vertexsplit_info_t);
  const size_t size = records + entries * (sizeof(sector_t *) + 2 * sizeof(float));
  byte *block = (byte *)Z_Malloc(size, PU_STATIC, nullptr);
  std::memset(block, 0, size);
  gl_vertexsplit = (vertexsplit_info_t *)block;

  byte *next = block + records;
  for (int i = 0; i < numvertexes; i++) {
    vertexsplit_info_t *vi = &gl_vertexsplit[i];
    vi->validcount = 255;
    vi->numheights = 0;
    if (vs[i].size < 2) {
      vi->numsectors = 0;
      continue;
    }
    vi->changed = vtrue;
    vi->numsectors = vs[i].size;
    vi->sectors = (sector_t **)next;
    next += vs[i].size * sizeof(sector_t *);
    vi->heightlist = (float *)next;
    next += 2 * vs[i].size * sizeof(float);
    for (int k = 0; k < vs[i].size; k++)
      vi->sectors[k] = &sectors[vs[i].list[k]];
  }

  gl_splitsbysector = (splitsbysector_t *)Z_Malloc(numsectors * sizeof(*gl_splitsbysector), PU_STATIC, nullptr);
  std::memset(gl_splitsbysector, 0, numsectors * sizeof(*gl_splitsbysector));
  for (int i = 0; i < numvertexes; i++) {
    vertexsplit_info_t *vi = &gl_vertexsplit[i];
    for (int k = 0; k < vi->numsectors; k++)
      AddToSplitBySector(vi, &gl_splitsbysector[vi->sectors[k] - sectors]);
  }

  for (int i = 0; i < numvertexes; i++) {
    glq_RecalcVertexHeights(&vertexes[i]);
    if (vs[i].list)
      Z_Free(vs[i].list);
  }
}

void glq_CleanVertexData(void)
{
  if (gl_splitsbysector) {
    for (int i = 0; i < numsectors; i++)
      if (gl_splitsbysector[i].splits)
        Z_Free(gl_splitsbysector[i].splits);
    Z_Free(gl_splitsbysector);
    gl_splitsbysector = nullptr;
  }
  if (gl_vertexsplit) {
    Z_Free(gl_vertexsplit);
    gl_vertexsplit = nullptr;
  }
}

void glq_UpdateSplitData(sector_t *sector)
{
  if (!gl_splitsbysector || !sector)
    return;
  const splitsbysector_t *s = &gl_splitsbysector[sector - sectors];
  for (int i = 0; i < s->numsplits; i++)
    s->splits[i]->changed = vtrue;
}

//
// Recomputing
//

// Into the ascending list, unless the value is there already.
static void AddHeight(vertexsplit_info_t *vi, float height)
{
  int i = 0;
  while (i < vi->numheights && vi->heightlist[i] < height)
    i++;
  if (i < vi->numheights && vi->heightlist[i] == height)
    return;
  std::memmove(&vi->heightlist[i + 1], &vi->heightlist[i], (vi->numheights - i) * sizeof(float));
  vi->heightlist[i] = height;
  vi->numheights++;
}

void glq_RecalcVertexHeights(const vertex_t *v)
{
  if (!gl_vertexsplit || !v || v < vertexes || v >= vertexes + numvertexes)
    return;
  vertexsplit_info_t *vi = &gl_vertexsplit[v - vertexes];
  if (vi->validcount == rendermarker)
    return;
  vi->validcount = rendermarker;
  if (!vi->changed)
    return;
  vi->changed = vfalse;
  vi->numheights = 0;
  for (int i = 0; i < vi->numsectors; i++) {
    AddHeight(vi, (float)vi->sectors[i]->ceilingheight / MAP_SCALE_F + 0.001f);
    AddHeight(vi, (float)vi->sectors[i]->floorheight / MAP_SCALE_F - 0.001f);
  }
  // Only the wall's own floor and ceiling: nothing to split at.
  if (vi->numheights <= 2)
    vi->numheights = 0;
}

//
// The edges
//

static void EdgeTexCoord(const GLWall *wall, vboolean detail, float u, float v)
{
  const GLTexture *t = wall->gltexture;
  if (detail && t && t->detail) {
    const float du = u * t->detail_width + t->detail->offsetx;
    const float dv = v * t->detail_height + t->detail->offsety;
    if (gl_arb_multitexture && GLEXT_glMultiTexCoord2fARB) {
      GLEXT_glMultiTexCoord2fARB(GL_TEXTURE0_ARB, u, v);
      GLEXT_glMultiTexCoord2fARB(GL_TEXTURE1_ARB, du, dv);
    } else {
      glapi.TexCoord2f(du, dv);
    }
    return;
  }
  glapi.TexCoord2f(u, v);
}

static const vertexsplit_info_t *EdgeHeights(const GLWall *wall, vboolean left)
{
  if (!gl_vertexsplit || !wall->seg || !wall->seg->linedef)
    return nullptr;
  const vertex_t *v = left ? wall->seg->linedef->v1 : wall->seg->linedef->v2;
  if (!v || v < vertexes || v >= vertexes + numvertexes)
    return nullptr;
  const vertexsplit_info_t *vi = &gl_vertexsplit[v - vertexes];
  return vi->numheights ? vi : nullptr;
}

static float EdgeFactV(const GLWall *wall)
{
  const float height = wall->ytop - wall->ybottom;
  return height == 0.0f ? 0.0f : (wall->vt - wall->vb) / height;
}

void glq_SplitLeftEdge(const GLWall *wall, vboolean detail)
{
  const vertexsplit_info_t *vi = EdgeHeights(wall, vtrue);
  if (!vi)
    return;
  const float factv = EdgeFactV(wall);
  int i = 0;
  while (i < vi->numheights && vi->heightlist[i] <= wall->ybottom)
    i++;
  for (; i < vi->numheights && vi->heightlist[i] < wall->ytop; i++) {
    const float h = vi->heightlist[i];
    EdgeTexCoord(wall, detail, wall->ul, wall->vt + factv * (h - wall->ytop));
    glapi.Vertex3f(wall->glseg->x1, h, wall->glseg->z1);
  }
}

void glq_SplitRightEdge(const GLWall *wall, vboolean detail)
{
  const vertexsplit_info_t *vi = EdgeHeights(wall, vfalse);
  if (!vi)
    return;
  const float factv = EdgeFactV(wall);
  int i = vi->numheights - 1;
  while (i > 0 && vi->heightlist[i] >= wall->ytop)
    i--;
  for (; i > 0 && vi->heightlist[i] > wall->ybottom; i--) {
    const float h = vi->heightlist[i];
    EdgeTexCoord(wall, detail, wall->ur, wall->vt + factv * (h - wall->ytop));
    glapi.Vertex3f(wall->glseg->x2, h, wall->glseg->z2);
  }
}
