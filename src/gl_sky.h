// The OpenGL sky: sky walls queued by the wall builder, and the four ways of
// painting them (setting "gl_skymode"): a box of faces named by "skybox"
// definitions, a dome of textured strips, one screen quad, or the walls
// themselves with screen-generated coordinates.
#ifndef GL_SKY_H
#define GL_SKY_H

#include "gl_scene.h"
#include "r_defs.h"
#include "vtypes.h"

// The sky mode in effect ("gl_skymode" chooses it, auto follows mouse look).
enum { skytype_auto, skytype_none, skytype_standard, skytype_skydome, skytype_screen };
extern int gl_drawskys;

typedef struct {
  byte r, g, b;
} PalEntry_t;

// The frame's sky.
typedef struct {
  int index;      // texture number the dome was last built for, -1 none
  unsigned type;  // bit 1: a ceiling sky was seen this frame, bit 2 a floor sky
  GLWall wall;    // the frame's first sky wall: texture, offsets, kind
  float x_scale, y_scale, x_offset, y_offset;
  PalEntry_t FloorSkyColor[2];    // normal, under invulnerability
  PalEntry_t CeilingSkyColor[2];
  side_t *side;  // the sidedef whose line transferred the sky, or NULL
} SkyBoxParams_t;
extern SkyBoxParams_t SkyBox;

// The dome's geometry: caps (untextured fans) and strips per half.
typedef struct {
  int mode;
  int vertexcount;
  int vertexindex;
  int use_texture;
} GLSkyLoopDef;

typedef struct {
  float x, y, z, u, v;
  byte r, g, b, a;
} GLSkyVertex;

typedef struct {
  unsigned int id;  // GL buffer, 0 none
  int rows, columns;
  int loopcount;
  GLSkyLoopDef *loops;
  GLSkyVertex *data;
} GLSkyVBO;
// [0] normal colours, [1] those of invulnerability.
extern GLSkyVBO sky_vbo[2];
extern float y_offset_saved;

void glq_InitSky(void);
void glq_InitFrameSky(void);
// The sky part of a wall. `sky1`, `sky2`: the sky values of the sectors on
// either side (the top bit set names a line transferring the sky; a value
// naming no line is none); `skytype` 1 a ceiling, 2 a floor sky.
void glq_AddSkyTexture(GLWall *wall, int sky1, int sky2, int skytype);
void glq_GetScreenSkyScale(GLWall *wall, float *scale_x, float *scale_y);
void glq_BuildSky(int rows, int columns, const SkyBoxParams_t *sky, int cm);

// True when a box was drawn.
vboolean glq_DrawBoxSkyBox(void);
void glq_DrawDomeSkyBox(void);
void glq_DrawScreenSkybox(void);
// The sky walls among the wall passes (modes none and standard).
void glq_DrawStripsSky(void);

// Sky boxes, from "skybox" definitions.
typedef struct {
  char name[9];
  int fliptop;
  char faces[6][9];  // a three-face box leaves the last three empty
} box_skybox_t;
extern box_skybox_t *BoxSkybox_default;
// Reads one definition after its keyword from the open script; a malformed
// one is dropped with a warning.
void glq_ParseSkybox(void);
int R_BoxSkyboxNumForName(const char *name);
// The level's box: the first whose name is that of wall texture `texture`.
void R_SetBoxSkybox(int texture);
box_skybox_t *R_GetBoxSkybox(int index);
vboolean glq_BindFace(box_skybox_t *box, int index);
// Forgets every box (between runs of the definitions reader's tests).
void glq_ClearBoxSkyboxes(void);

#endif
