// The OpenGL renderer's light and fog modes: a sector's light level becomes
// a brightness 0..1 sent as the vertex colour and, in some modes, a fog
// density that darkens with distance. Each mode is a row of functions
// installed into the pointers every drawing module calls.
#ifndef GL_LIGHT_H
#define GL_LIGHT_H

#include "gl_scene.h"
#include "r_defs.h"

typedef enum {
  gl_lightmode_krobel,
  gl_lightmode_hobrik,
  gl_lightmode_fogbased,
  gl_lightmode_shaders,
  gl_lightmode_last
} gl_lightmode_t;

// The modes' names on the settings screen, null-terminated.
extern const char *gl_lightmodes[];

typedef void (*glq_InitLightTable_f)(void);
typedef float (*glq_CalcLightLevel_f)(int lightlevel);
typedef float (*glq_CalcFogDensity_f)(sector_t *sector, int lightlevel, GLDrawItemType type);

typedef struct {
  int use_hwgamma;  // brightens through the display's gamma ramp
  int rellight;     // the fake-contrast light step
  glq_InitLightTable_f Init;
  glq_CalcLightLevel_f GetLight;
  glq_CalcLightLevel_f Get2DLight;  // for 2-D drawing, the textured automap
  glq_CalcFogDensity_f GetFog;
} GLLight;

extern const GLLight glq_light[gl_lightmode_last];

// The mode in force and what it installed.
extern int gl_lightmode;
extern int gl_rellight;
extern glq_CalcLightLevel_f glq_CalcLightLevel;
extern glq_CalcLightLevel_f glq_Calc2DLightLevel;
extern glq_CalcFogDensity_f glq_CalcFogDensity;

// Brightness by light level; the krobel rows by "usegamma", looked up as it
// stands at the time.
extern float lighttable_krobel[5][256];
extern float lighttable_hobrik[256];
extern float lighttable_fogbased[256];
// Fog densities by light level: row 1 of the hobrik mode, row 2 of the fog
// based one (row 0 unused).
extern float distfogtable[3][256];

extern int gl_fogenabled;           // GL fog is on
extern float gl_CurrentFogDensity;  // the density sent last, -1 none
extern int gl_distfog;              // the fog strength the tables come from

// The applier of "gl_lightmode": installs the row of gl_lightmode_default.
void M_ChangeLightMode(void);
// The applier of "gl_fog" (and of the fog colour): GL fog and the fog tables.
void M_ChangeAllowFog(void);
// Builds every mode's table.
void glq_InitLightTable(void);

void glq_InitLightTable_krobel(void);
void glq_InitLightTable_hobrik(void);
void glq_InitLightTable_fogbased(void);
float glq_CalcLightLevel_krobel(int lightlevel);
float glq_CalcLightLevel_hobrik(int lightlevel);
float glq_CalcLightLevel_fogbased(int lightlevel);
float glq_CalcLightLevel_shaders(int lightlevel);
float glq_CalcFogDensity_krobel(sector_t *sector, int lightlevel, GLDrawItemType type);
float glq_CalcFogDensity_hobrik(sector_t *sector, int lightlevel, GLDrawItemType type);
float glq_CalcFogDensity_fogbased(sector_t *sector, int lightlevel, GLDrawItemType type);

// Before an item is drawn: fog on with the density (sent when it changed),
// or off for 0.
void glq_SetFog(float fogdensity);
void gl_EnableFog(int on);
// The GL colour of an item.
void glq_StaticLightAlpha(float light, float alpha);

#endif
