// Stand-ins for the parts of the OpenGL renderer that are not built yet:
// light and fog modes, the sky and sky boxes, detail textures,
// high-resolution replacements and the progress bar, upscaling, shadows,
// automap icons, the 3-D scene's draw lists and display lists, the level
// preprocessing and the textured automap. They keep the calls
// of the real modules in their places and supply nothing. Each declaration
// moves to its own module's header, and its body out of gl_standin.cpp,
// when that module is built.
#ifndef GL_STANDIN_H
#define GL_STANDIN_H

#include "m_fixed.h"
#include "r_defs.h"
#include "vtypes.h"

struct gl_texture_s;

// Light and fog modes.
extern int gl_lightmode;  // the mode in force
extern const char *gl_lightmodes[];  // the modes' names on the settings screen
void glq_InitLightTable(void);
void M_ChangeLightMode(void);
void M_ChangeAllowFog(void);
// Sets the GL colour of an item.
void glq_StaticLightAlpha(float light, float alpha);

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

// Detail textures.
extern int render_usedetail;
void glq_InitDetail(void);
void M_ChangeUseDetail(void);
void glq_ParseDetail(void);
void glq_SetTexDetail(struct gl_texture_s *t);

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

// Shadows and automap icons.
void glq_InitShadows(void);
void glq_InitMapPics(void);

// The 3-D scene's draw lists and display lists.
void glq_ResetDrawInfo(void);
void glq_CleanDisplayLists(void);

// The level preprocessing and the textured automap.
extern vboolean gl_preprocessed;
void glq_PreprocessLevel(void);
void glq_ResetTexturedAutomap(void);
// Builds the textured automap's subsector loops when "map_textured" is on.
void glq_ProcessTexturedMap(void);

// The automap's OpenGL drawing: the textured floors of the frame, the
// queued lines, and the icon list of players, things and marks.
struct player_s;
void glq_MapDrawSubsectors(struct player_s *plr, int fx, int fy, fixed_t mx, fixed_t my, int fw, int fh,
                           fixed_t scale);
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
