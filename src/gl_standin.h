// Stand-ins for the parts of the OpenGL renderer that are not built yet:
// the shader program, the sky and sky boxes, detail textures,
// high-resolution replacements and the progress bar, upscaling, shadows,
// automap icons, display lists, wall edge splitting, fake sectors and
// flooded planes. They keep the calls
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

// The sky and sky boxes.
typedef struct {
  char name[9];
  int fliptop;
  char faces[6][9];
} box_skybox_t;
extern box_skybox_t *BoxSkybox_default;
void glq_InitSky(void);
void glq_ParseSkybox(void);
box_skybox_t *R_GetBoxSkybox(int index);
// The sky of a frame: queues no sky wall and draws no sky yet. `sky1` and
// `sky2` are the sector's sky specials; kind 1 a ceiling, 2 a floor sky.
void glq_InitFrameSky(void);
void glq_AddSkyTexture(struct GLWall *wall, int sky1, int sky2, int skytype);
// The sky walls asked for since the last frame's set-up, by kind (1
// ceiling, 2 floor): until sky walls are queued, the only trace of them.
extern int glq_skywalls_asked[3];
// Whether a box sky was drawn.
vboolean glq_DrawBoxSkyBox(void);
void glq_DrawDomeSkyBox(void);
void glq_DrawScreenSkybox(void);
void glq_DrawStripsSky(void);

// Detail textures.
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

// High-resolution replacements and the progress bar.
extern unsigned int gl_has_hires;
vboolean glq_LoadHiresTex(struct gl_texture_s *t, int cm);
void glq_InitHiRes(void);
void glq_HiRes_BuildTables(void);
void glq_PrecacheGUIPatches(void);
vboolean glq_ProgressStart(void);
void glq_ProgressUpdate(const char *caption, int done, int total);
void glq_ProgressEnd(void);

// Upscaling: returns the buffer to upload and its size.
byte *glq_HQResize(struct gl_texture_s *t, byte *buffer, int width, int height, int *out_width,
                   int *out_height);

// Shadows: no thing casts one yet.
void glq_InitShadows(void);
void glq_ProcessThingShadow(mobj_t *thing);
void glq_RenderShadows(void);
// Automap icons.
void glq_InitMapPics(void);

// Wall edge splitting: no edge is split yet.
void glq_SplitLeftEdge(const struct GLWall *wall, vboolean detail);
void glq_SplitRightEdge(const struct GLWall *wall, vboolean detail);
void glq_RecalcVertexHeights(const vertex_t *v);

// Fake sectors and flooded planes: no groups, and flooded planes are
// queued but drawn as nothing (an empty strip).
void glq_PreprocessFakeSectors(void);
void glq_SetupFloodStencil(struct GLWall *wall);
void glq_SetupFloodedPlaneCoords(struct GLWall *wall, float v[4][3], float t[4][2]);
void glq_SetupFloodedPlaneLight(struct GLWall *wall);
void glq_ClearFloodStencil(struct GLWall *wall);

// The automap's OpenGL lines and icons.
void glq_DrawMapLines(void);
void glq_DrawNiceThings(int fx, int fy, int fw, int fh);

// The OpenGL melt: the old and new frames as textures, one melt step drawn
// with the column offsets the video layer's wipe advanced, and the textures'
// release.
void glq_wipe_StartScreen(void);
void glq_wipe_EndScreen(void);
void glq_wipe_doMelt(int ticks, int *y_lookup);
void glq_wipe_exitMelt(void);

#endif
