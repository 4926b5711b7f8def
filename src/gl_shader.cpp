// The shader program of the shader light mode.
//
// Sources come as text: a file of that name in the "shaders" folder beside
// the executable wins over the lump of the engine's own resource file, one
// program at a time, so a user can replace either alone. Compile errors
// reach the log only through the program's link log.

#include "gl_shader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "SDL/i_sysfile.h"
#include "gl_api.h"
#include "gl_light.h"
#include "gl_main.h"
#include "lprintf.h"
#include "w_wad.h"
#include "z_zone.h"

GLShader *sh_main;
GLShader *active_shader;

// A source file larger than this is no shader: it is refused rather than
// read whole.
#define SHADER_SOURCE_MAX (1 << 20)
#define SHADER_LOG_MAX 2048

// The text of a program from its file, else from its lump, NUL-ended in a
// zone block in *out; its length, 0 (and no block) when neither has one.
static int ReadLump(const char *filename, const char *lumpname, char **out)
{
  *out = NULL;
  FILE *f = fopen(filename, "r");
  if (f) {
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
      size = ftell(f);
    if (size < 0 || size > SHADER_SOURCE_MAX || fseek(f, 0, SEEK_SET) != 0) {
      lprintf(LO_WARN, "ReadLump: '%s' cannot be read as a shader source\n", filename);
      fclose(f);
      return 0;
    }
    char *text = (char *)Z_Malloc((size_t)size + 1, PU_STATIC, NULL);
    // Text mode may deliver fewer bytes than the size.
    const size_t n = fread(text, 1, (size_t)size, f);
    text[n] = 0;
    fclose(f);
    if (!n) {
      Z_Free(text);
      return 0;
    }
    *out = text;
    return (int)n;
  }

  char name[9] = {0};
  for (int i = 0; i < 8 && lumpname[i]; i++)
    name[i] = (char)toupper((unsigned char)lumpname[i]);
  const int lump = W_CheckNumForName(name, ns_turvel);
  if (lump < 0)
    return 0;
  const int len = W_LumpLength(lump);
  if (len <= 0)
    return 0;
  char *text = (char *)Z_Calloc((size_t)len + 1, 1, PU_STATIC, NULL);
  memcpy(text, W_CacheLumpNum(lump), (size_t)len);
  W_UnlockLumpNum(lump);
  *out = text;
  return len;
}

static std::string SourcePath(const char *name)
{
  return std::string(I_VornExeDir()) + "/shaders/" + name + ".txt";
}

GLShader *glq_LoadShader(const char *vpname, const char *fpname)
{
  char *vp_text, *fp_text;
  const GLint vp_len = ReadLump(SourcePath(vpname).c_str(), vpname, &vp_text);
  const GLint fp_len = ReadLump(SourcePath(fpname).c_str(), fpname, &fp_text);

  GLShader *shader = NULL;
  if (vp_len && fp_len) {
    const GLhandleARB vp = GLEXT_glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    const GLhandleARB fp = GLEXT_glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    const GLcharARB *vp_src = vp_text, *fp_src = fp_text;
    GLEXT_glShaderSourceARB(vp, 1, &vp_src, &vp_len);
    GLEXT_glShaderSourceARB(fp, 1, &fp_src, &fp_len);
    GLEXT_glCompileShaderARB(vp);
    GLEXT_glCompileShaderARB(fp);
    const GLhandleARB prog = GLEXT_glCreateProgramObjectARB();
    GLEXT_glAttachObjectARB(prog, vp);
    GLEXT_glAttachObjectARB(prog, fp);
    GLEXT_glLinkProgramARB(prog);

    char log[SHADER_LOG_MAX] = {0};
    GLint linked = 0;
    GLEXT_glGetInfoLogARB(prog, SHADER_LOG_MAX, NULL, log);
    log[SHADER_LOG_MAX - 1] = 0;
    GLEXT_glGetObjectParameterivARB(prog, GL_OBJECT_LINK_STATUS_ARB, &linked);

    if (!linked) {
      lprintf(LO_ERROR, "glq_LoadShader: Error compiling shader \"%s+%s\": %s\n", vpname, fpname, log);
      GLEXT_glDeleteObjectARB(prog);
      GLEXT_glDeleteObjectARB(vp);
      GLEXT_glDeleteObjectARB(fp);
    } else {
      lprintf(LO_INFO, "glq_LoadShader: Shader \"%s+%s\" compiled OK: %s\n", vpname, fpname, log);
      shader = (GLShader *)Z_Calloc(1, sizeof(*shader), PU_STATIC, NULL);
      shader->hShader = prog;
      shader->hVertProg = vp;
      shader->hFragProg = fp;
      shader->lightlevel_index = GLEXT_glGetUniformLocationARB(prog, "lightlevel");
      GLEXT_glUseProgramObjectARB(prog);
      GLEXT_glUniform1iARB(GLEXT_glGetUniformLocationARB(prog, "tex"), 0);
      GLEXT_glUseProgramObjectARB(0);
    }
  }
  Z_Free(vp_text);
  Z_Free(fp_text);
  return shader;
}

vboolean glsl_Init(void)
{
  if (!gl_arb_shader_objects) {
    lprintf(LO_WARN, "glsl_Init: shaders expects OpenGL 2.0\n");
    return vfalse;
  }
  // Each change into the shader mode comes here: one program serves them
  // all.
  if (!sh_main)
    sh_main = glq_LoadShader("glvp", "glfp");
  return sh_main != NULL;
}

void glsl_SetActiveShader(GLShader *shader)
{
  if (gl_lightmode != gl_lightmode_shaders || shader == active_shader)
    return;
  GLEXT_glUseProgramObjectARB(shader ? shader->hShader : 0);
  active_shader = shader;
}

void glsl_SetLightLevel(float lightlevel)
{
  if (sh_main)
    GLEXT_glUniform1fARB(sh_main->lightlevel_index, lightlevel);
}

vboolean glsl_IsActive(void)
{
  return gl_lightmode == gl_lightmode_shaders && sh_main;
}

void glsl_Forget(void)
{
  Z_Free(sh_main);
  sh_main = active_shader = NULL;
}
