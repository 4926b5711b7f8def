// The shader program of the shader light mode: a vertex and a fragment
// program read from files in the "shaders" folder beside the executable or
// from the engine's own lumps, made current around the scene's surfaces and
// given each surface's light level.
#ifndef GL_SHADER_H
#define GL_SHADER_H

#include "vtypes.h"

typedef struct GLShader_s {
  char name[256];  // left empty
  unsigned int hShader;                // the program object
  unsigned int hVertProg, hFragProg;   // its shader objects
  int lightlevel_index;                // the location of "lightlevel"
} GLShader;

// The loaded program, or null; the program made current last.
extern GLShader *sh_main;
extern GLShader *active_shader;

// Loads the program of "glvp" and "glfp" once; true when it is there. False,
// with a warning, without shader support.
vboolean glsl_Init(void);
// In the shader light mode only: makes the program current (null: the fixed
// pipeline) when it is not already.
void glsl_SetActiveShader(GLShader *shader);
// The light level (0..1) of the surfaces drawn next.
void glsl_SetLightLevel(float lightlevel);
// Whether the shader light mode draws with the program.
vboolean glsl_IsActive(void);
// Compiles and links the program of a vertex and a fragment program's
// sources (by name: "%s/shaders/<name>.txt" beside the executable, else the
// upper-cased lump among the engine's own); null when a source is missing
// or the program does not link, which logs the link log.
GLShader *glq_LoadShader(const char *vpname, const char *fpname);
// Forgets the program without deleting it: for a new context, which does
// not hold it.
void glsl_Forget(void);

#endif
