// Detail textures: small repeating pictures laid over wall textures and
// flats at a finer scale, modulating their colours doubled (mid-grey leaves
// the base as it is), from the "detail" blocks of the definitions lumps.
// Drawn in the same pass on texture unit 1 with multitexturing, or in a
// blended pass after the scene without it; walls beyond
// "gl_detail_maxdist" get none.
#ifndef GL_DETAIL_H
#define GL_DETAIL_H

#include "gl_2d.h"
#include "gl_scene.h"
#include "vtypes.h"

// One definition: its picture, the wall texture or flat lump it belongs to,
// the base texels one repetition covers, and its offsets in repetitions.
typedef struct detail_s {
  unsigned int texid;  // 0: the texture is listed without a picture of its own
  int texture_num;
  float width, height;
  float offsetx, offsety;
} detail_t;

enum { TAG_DETAIL_WALL, TAG_DETAIL_FLAT, TAG_DETAIL_MAX };

// Entry 0 is the walls' default, 1 the flats', then one per texture.
extern detail_t *details;
extern int details_count, details_size;

extern int render_usedetail;  // in use (the OpenGL mode and the setting)
extern float gl_detail_maxdist_sqrt;
extern int scene_has_details;
extern int last_detail_texid;

// Makes a detail picture's texture from packed RGBA texels; 0 on failure.
// The definitions fuzz target replaces it to run the reader without GL.
extern unsigned int (*glq_UploadDetail)(const byte *rgba, int width, int height);

// Reads one "detail" block; the keyword has just been read.
void glq_ParseDetail(void);
// The definition of a wall texture or flat, at its registration.
void glq_SetTexDetail(GLTexture *gltexture);
void glq_InitDetail(void);
void glq_ShutdownDetail(void);
// The applier of "gl_allow_detail_textures".
void M_ChangeUseDetail(void);
// At level preprocessing: unit 1 reads the flats' coordinates and doubles.
void glq_PreprocessDetail(void);

// Texturing and coordinates of unit 1, with multitexturing in use.
void glq_EnableDetail(int enable);
void glq_InitFrameDetails(void);
void glq_BindDetailARB(GLTexture *gltexture, int enable);
void glq_BindDetail(GLTexture *gltexture, int enable);
// Whether a wall from (x1, y1) to (x2, y2) is near enough the camera at
// (x, y) for detail, all in GL units.
vboolean glq_IsDetailVisible(float x, float y, float x1, float y1, float x2, float y2);

void glq_DrawWallWithDetail(GLWall *wall);
void glq_DrawTriangleStripARB(GLWall *wall, gl_strip_coords_t *c1, gl_strip_coords_t *c2);
void glq_DrawWallDetail_NoARB(GLWall *wall);
void glq_DrawFlatDetail_NoARB(GLFlat *flat);
void glq_DrawDetail_NoARB(void);
void glq_DrawItemsSortByDetail(GLDrawItemType itemtype);
int dicmp_wall_detail(const void *a, const void *b);

#endif
