// The OpenGL renderer's map preprocessing: once per level the floors and
// ceilings of every sector are triangulated into loops of one vertex array
// (carved out of the BSP, or taken from GL-node subsectors), and the GL
// coordinates of segs and linedefs and the per-frame stamps are made.
#ifndef GL_PREPROCESS_H
#define GL_PREPROCESS_H

#include "gl_scene.h"
#include "p_maputl.h"
#include "vtypes.h"

// One vertex of the flats: x, z the map point in GL units, y 0 (the plane's
// height is applied when drawing), u, v map x / 64 and -(map y) / 64 in map
// units, one repeat a flat.
typedef struct {
  float x, y, z;
  float u, v;
} vbo_xyz_uv_t;

extern vbo_xyz_uv_t *flats_vbo;
extern int glq_num_vertexes, glq_max_vertexes;
extern unsigned int flats_vbo_id;  // the GL buffer of the array, 0 none
// Points GL's vertex and texture-coordinate arrays at the flat vertices
// (binding their buffer when there is one).
void glq_SetFlatArrays(void);

// A loop of flats_vbo, drawn as one primitive (always a triangle fan).
typedef struct {
  int index;  // the subsector it came from
  int mode;
  int vertexcount;
  int vertexindex;
} GLLoopDef;

// The sector's texture coordinates were shifted into one tile: its flats
// may be drawn with clamped textures.
#define GLSECTOR_CLAMPED 1

typedef struct {
  int loopcount;
  GLLoopDef *loops;
  int flags;
} GLSector;

typedef struct {
  int loopcount;
  GLLoopDef *loops;
} GLMapSubsector;

extern GLSector *sectorloops;          // one per sector
extern GLMapSubsector *subsectorloops;  // one per subsector, for the textured automap
extern GLSeg *gl_segs;                  // one per seg
extern GLSeg *gl_lines;                 // one per linedef
// Frame stamps of the wall code: one byte per seg, and per linedef side.
extern byte *segrendered;
extern byte *linerendered[2];

// While set, carved loops go to subsectorloops and no subsector is skipped.
extern int triangulate_subsectors;
extern vboolean gl_preprocessed;

// The level's entry point: at the end of its set-up, after demo skipping,
// and after a change of window mode or resolution.
void glq_PreprocessLevel(void);
void glq_PreprocessSectors(void);
void glq_PreprocessSegs(void);
// The subsector loops of the textured automap, when it is on and they are
// not built yet.
void glq_ProcessTexturedMap(void);

void glq_CarveFlats(int bspnode, int numdivlines, const divline_t *divlines);
void glq_GetSubSectorVertices(void);
void glq_MarkSectorsForClamp(void);
// Room for count more vertices.
void glq_AddGlobalVertexes(int count);

// The carver's points: fixed-point map coordinates.
typedef struct {
  fixed_t x, y;
} glq_point_t;

// Kept on the line or to its right, seen along (dx, dy).
vboolean glq_PointOnSide(const glq_point_t *p, const divline_t *d);
// The crossing of the edge s..e with the line d, truncated to whole fixed
// units and held inside their range; the end kept by d when the edge runs
// along it.
void glq_CalcIntersectionVertex(const glq_point_t *s, const glq_point_t *e, const divline_t *d,
                                glq_point_t *i);
// Clips the convex polygon by each line in turn, keeping what lies on or to
// the right of all of them; then merges consecutive equal points. The
// polygon is rewritten in place and may end empty.
void glq_FlatEdgeClipper(int *numpoints, glq_point_t **points, int numclippers, const divline_t *clippers);

#endif
