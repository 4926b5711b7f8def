// Stand-ins for the parts of the OpenGL renderer that are not built yet:
// the shader program, detail textures, the menu pictures' replacements
// and the progress bar. They keep the calls
// of the real modules in their places and supply nothing. Each declaration
// moves to its own module's header, and its body out of gl_standin.cpp,
// when that module is built.
#ifndef GL_STANDIN_H
#define GL_STANDIN_H

#include "m_fixed.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

struct gl_texture_s;

struct GLWall;
struct GLSeg;

// The shader program of the shader light mode: it cannot be set up yet, so
// that mode falls back to the first one.
typedef struct glsl_shader_s glsl_shader_t;
extern glsl_shader_t *sh_main;
vboolean glsl_Init(void);
void glsl_SetActiveShader(glsl_shader_t *shader);
void glsl_SetLightLevel(float lightlevel);

// Detail textures: a detail's size and offsets, in repetitions over the
// base texture's texels.
typedef struct detail_s {
  unsigned int texid;  // 0 none
  int texture_num;
  float width, height;
  float offsetx, offsety;
} detail_t;
extern int render_usedetail;
extern int details_count;
// The second pass of detail textures without multitexturing, and the
// masked walls' detail drawn over the stencil.
void glq_DrawDetail_NoARB(void);
void glq_DrawWallDetail_NoARB(struct GLWall *wall);
int dicmp_wall_detail(const void *a, const void *b);
void glq_InitDetail(void);
void M_ChangeUseDetail(void);
void glq_ParseDetail(void);
void glq_SetTexDetail(struct gl_texture_s *t);
extern int scene_has_details;
void glq_EnableDetail(int enable);
void glq_InitFrameDetails(void);
void glq_PreprocessDetail(void);
vboolean glq_IsDetailVisible(float x, float y, float x1, float y1, float x2, float y2);
void glq_BindDetailARB(struct gl_texture_s *t, int enable);
void glq_DrawWallWithDetail(struct GLWall *wall);

// The menu pictures' replacements and the progress bar.
void glq_PrecacheGUIPatches(void);
vboolean glq_ProgressStart(void);
void glq_ProgressUpdate(const char *caption, int done, int total);
void glq_ProgressEnd(void);



// The OpenGL melt: the old and new frames as textures, one melt step drawn
// with the column offsets the video layer's wipe advanced, and the textures'
// release.
void glq_wipe_StartScreen(void);
void glq_wipe_EndScreen(void);
void glq_wipe_doMelt(int ticks, int *y_lookup);
void glq_wipe_exitMelt(void);

#endif
