// OpenGL seamless walls: where a wall's vertical edge passes a height at
// which another wall or plane meets the same map vertex, the edge gets an
// extra vertex there, so that neighbouring polygons share their vertices
// and no T-junction cracks show.
#ifndef GL_VERTEX_H
#define GL_VERTEX_H

#include "r_defs.h"
#include "vtypes.h"

struct GLWall;

// Follows "render_precise" in the OpenGL mode.
extern int gl_seamless;

// One per map vertex.
typedef struct {
  vboolean changed;    // the heights must be recomputed
  int numheights;      // 0 when the vertex needs no splitting
  int numsectors;      // 0 for a vertex of a single sector
  sector_t **sectors;  // the sectors touching the vertex
  float *heightlist;   // ascending, GL units; room for 2 x numsectors
  byte validcount;     // the frame stamp of the last recomputation
} vertexsplit_info_t;

// One per sector: the vertices it touches.
typedef struct {
  int numsplits;
  vertexsplit_info_t **splits;
} splitsbysector_t;

extern vertexsplit_info_t *gl_vertexsplit;
extern splitsbysector_t *gl_splitsbysector;

// Builds the data of the current level; nothing when seamless walls are
// off or the data exists.
void glq_InitVertexData(void);
void glq_CleanVertexData(void);
// A floor or ceiling of the sector moved: its vertices are recomputed when
// next drawn.
void glq_UpdateSplitData(sector_t *sector);
// At most once per frame, and only after one of its sectors moved.
void glq_RecalcVertexHeights(const vertex_t *v);
// The extra vertices of a wall's left edge (the linedef's first vertex,
// going up) and right edge (its second vertex, going down), into the
// triangle fan being drawn.
void glq_SplitLeftEdge(const struct GLWall *wall, vboolean detail);
void glq_SplitRightEdge(const struct GLWall *wall, vboolean detail);

#endif
